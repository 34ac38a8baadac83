// What the flow exchanges with a groundwater program that drives it.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

/// Unless it is coupled, it holds nothing and does nothing.
class GroundwaterExchange {
 public:
  void groundwater_allocate(int npoin, bool coupled) {
    infiltration_.assign(coupled ? npoin : infiltration_.size(), 0.0);
    depth_.assign(infiltration_.size(), 0.0);
  }

  void groundwater_store_depth(std::span<const double> h) { std::copy_n(h.begin(), depth_.size(), depth_.begin()); }
  std::span<const double> groundwater_get_depth() const { return depth_; }

  /// The water that each node receives, m³/s: weight · a + (1 − weight) · b.
  void groundwater_set_infiltration(std::span<const double> a, std::span<const double> b, double weight) {
    for (std::size_t i = 0; i < infiltration_.size(); ++i) infiltration_[i] = weight * a[i] + (1.0 - weight) * b[i];
  }

  void groundwater_add_infiltration(ForcingFields& forcing, const Vector& unsv2d) const {
    if (!infiltration_.empty()) forcing.point_sources_on = true;
    for (int i = 0; i < std::ssize(infiltration_); ++i) forcing.smh[i] += infiltration_[i] * unsv2d[i];
  }

 private:
  std::vector<double> infiltration_;
  std::vector<double> depth_;  ///< m
};

}  // namespace quirval::hydro
