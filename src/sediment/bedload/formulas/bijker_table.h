// Bijker's ratio of the suspended load to the bedload.
#pragma once

#include <array>

namespace quirval::sediment {

/// F(A, B) = 1.83 (I1 ln(33 / B) + I2), with Einstein's two integrals, to four digits on a fixed grid. A is the Rouse
/// number and B the roughness over the depth.
class BijkerTable {
 public:
  static constexpr int rouse_count = 15, roughness_count = 42;

  BijkerTable();

  /// Interpolates linearly; 0 beyond A = 15 and from B = 1 on. A negative A stops the run, which names the point.
  double tbijfr(double rouse, double relative_roughness, int point) const;

 private:
  std::array<std::array<double, roughness_count>, rouse_count> values_{};
};

}  // namespace quirval::sediment
