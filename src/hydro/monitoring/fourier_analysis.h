// The least-squares fit of Σ amplitude · cos(2πt / period − phase) to the free surface at every point.
#pragma once

#include <span>
#include <vector>

#include "hydro/setup/flow_settings.h"
#include "library/objects/vector.h"

namespace quirval::hydro {

class FourierAnalysis {
 public:
  /// The settings must outlive this object. Stops unless their window spans at least one time step.
  FourierAnalysis(const MonitoringSettings& settings, int npoin, double time_step);

  /// Takes the surface h + zf as a sample if `time` lies in the window, and solves when the window or the run ends.
  void fourier_analysis(double time, double time_step, std::span<const double> h, std::span<const double> zf,
                        bool last_step);

  /// m, and degrees from 0 up to 360. Both are 0 until the fit is solved.
  Vector& ampl(int period) { return ampl_[period]; }
  Vector& phas(int period) { return phas_[period]; }

  void print_listed_points() const;

 private:
  void take_sample(double time, std::span<const double> h, std::span<const double> zf);
  void solve();

  const MonitoringSettings& settings_;
  int count_;
  std::vector<Vector> ampl_, phas_;
  Vector projections_;                         ///< (point, k): on the cosines, then on the sines
  std::vector<double> basis_;                  ///< the cosines and the sines at one time
  std::vector<double> fourier_normal_matrix_;  ///< the sums of their products
  int samples_ = 0;
  bool solved_ = false;
};

}  // namespace quirval::hydro
