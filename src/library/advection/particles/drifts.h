// Lagrangian drifts: how far the water at every node travels over chosen periods.
#pragma once

#include <span>
#include <vector>

#include "library/advection/characteristics/streamline.h"
#include "library/advection/particles/particle_hooks.h"

namespace quirval {

class Drifts {
 public:
  /// Asks `lagran` for the periods, unless there is no drift. Stops unless 1 ≤ start ≤ end in each.
  Drifts(Streamline& streamline, int drift_count, const ParticleHooks& hooks);

  /// What each drift takes as soon as the drifts are made, before any starts.
  static constexpr double bytes_each = sizeof(DriftPeriod) + sizeof(TracedPoints);

  /// Starts, moves and ends the drifts at this step. A drift whose start step was never computed is ignored.
  void derlag(const Vector& u, const Vector& v, double dt, int step);

  /// The displacement, m, over the drift that ended last: 0 before any has, and where the particle left the domain.
  const Vector& drift_x() const { return drift_x_; }
  const Vector& drift_y() const { return drift_y_; }

 private:
  void show(const TracedPoints& particles);

  Streamline* streamline_;
  std::vector<DriftPeriod> schedule_;
  std::vector<TracedPoints> particles_;  ///< one for each node, once the drift has started
  Vector drift_x_;
  Vector drift_y_;
};

}  // namespace quirval
