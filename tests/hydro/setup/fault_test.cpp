/*
 * Compares the uplift of a rectangular fault with published values, then checks that it stays
 * finite where the plane cuts the surface.
 */
#include "hydro/setup/fault.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace quirval::hydro {
namespace {

constexpr double degree = std::numbers::pi / 180;

TEST(Fault, GivesThePublishedUplift) {  // Okada (1985), table 2
  const FaultPlane inclined{3, 2, 4, 70 * degree}, upright{3, 2, 4, 90 * degree};
  // The tolerance is half a unit of the last published digit.
  EXPECT_NEAR(strike_slip_uplift(inclined, 0.5, 3), -2.747e-3, 5e-7);
  EXPECT_NEAR(dip_slip_uplift(inclined, 0.5, 3), -3.564e-2, 5e-6);
  EXPECT_NEAR(strike_slip_uplift(upright, 0.5, 3), -5.0398e-3, 1e-6);
  EXPECT_NEAR(dip_slip_uplift(upright, 0.5, 3), -4.7952e-2, 1e-6);
}

TEST(Fault, IsFiniteOnTheTraceOfAFaultThatReachesTheSurface) {
  for (const double dip : {70 * degree, 90 * degree})
    for (const double x : {-3.0, -1.5, 0.0, 1.5}) {
      // A plane of width 2 reaches the surface when its depth is 2 sin(dip), and its trace then
      // lies at 2 cos(dip).
      const FaultPlane fault{3, 2, 2 * std::sin(dip), dip};
      EXPECT_TRUE(std::isfinite(strike_slip_uplift(fault, x, 2 * std::cos(dip))));
      EXPECT_TRUE(std::isfinite(dip_slip_uplift(fault, x, 2 * std::cos(dip))));
    }
}

}  // namespace
}  // namespace quirval::hydro
