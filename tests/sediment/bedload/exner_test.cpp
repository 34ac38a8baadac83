/*
 * Checks the evolution of the bed against exact balances, with and without finite volumes. All the
 * tests use a discharge that is a pure fifth power of the velocity, so that a velocity can be
 * chosen for a wanted discharge and the speed of a bump is known. Each sets the boundaries and
 * time step first, then the flow, then moves the bed. The factor 0.6 that recurs turns a volume of
 * grains into the volume of bed they fill.
 */
#include "basin.h"

namespace quirval::test {
namespace {

/// The parameter chooses finite volumes.
class Exner : public testing::TestWithParam<bool> {
 protected:
  /// Engelund and Hansen with Chézy's law and no effect of the slope: q = a U⁵.
  static SedimentSettings fifth_power() {
    SedimentSettings settings = sands({5e-4});
    settings.friction.friction_law = FrictionLaw::chezy;
    settings.bedload = {.icf = BedloadFormula::engelund_hansen,
                        .slope_formula = SlopeFormula::none,
                        .deviation_formula = DeviationFormula::none,
                        .finite_volumes = GetParam()};
    return settings;
  }
  // Holds the friction coefficient 50 of Basin and the diameter of fifth_power(); it must change
  // with them.
  const double a = 0.05 / (std::sqrt(9.81) * 50.0 * 50.0 * 50.0 * 1.65 * 1.65 * 5e-4);
};

INSTANTIATE_TEST_SUITE_P(BothSchemes, Exner, testing::Bool());

TEST_P(Exner, GivesTheDivergenceOfALinearDischarge) {
  Basin basin(fifth_power());
  const Field qx = [](double x, double y) { return 1e-4 * (2.0 + 0.3 * x - 0.1 * y); };
  const Field qy = [](double x, double y) { return 1e-4 * (-1.0 + 0.2 * x + 0.4 * y); };
  const auto velocity = [&](const Field& q) {
    // Inverts q = a U⁵: U = (|q| / a)^0.2, so each component of the velocity is that of q divided
    // by (a |q|⁴)^0.2. The discharge is then exactly linear in x and y.
    return [&](double x, double y) { return q(x, y) / std::pow(a * std::pow(std::hypot(qx(x, y), qy(x, y)), 4), 0.2); };
  };
  basin.set_flow(velocity(qx), velocity(qy));
  basin.state.clock.subiteration_dt = 10.0;
  basin.move_bedload();
  const IntVector& boundary = basin.mesh.boundary.nbor;
  for (int point = 0; point < basin.mesh.npoin; ++point) {
    // At the walls the flux is cut off, so the evolution there is not that of the divergence.
    if (std::ranges::count(boundary, point) > 0) continue;
    // The divergence is (0.3 + 0.4) 1e-4, which lowers the bed by 1.17 mm in 10 s.
    EXPECT_NEAR(basin.state.bedload.evolution[point], -10.0 * 0.7e-4 / 0.6, 1e-12);
  }
  EXPECT_NEAR(basin.integral(basin.state.zf), 0.0, 1e-13);
}

TEST_P(Exner, TakesInAPrescribedDischargeOrEvolution) {
  Basin fed(fifth_power());
  fed.state.boundary.liqbor[3] = BoundaryType::prescribed;
  fed.state.boundary.qbor[0][3] = 0.003;
  fed.set_flow(constant(1.0));
  fed.move_bedload();
  // In 1 s 0.003 m³ of grains enter and fill 0.005 m³ of bed; the flux through the boundary is
  // counted negative inwards.
  EXPECT_NEAR(fed.integral(fed.state.zf), 0.003 / 0.6, 1e-13);
  EXPECT_EQ(fed.state.flbcla[0][3], -0.003);

  Basin raised(fifth_power(), {.nx = 10});
  raised.open_ends(10.0);
  raised.state.boundary.ebor[0].fill(0.01);
  raised.set_flow(constant(1.0));
  raised.move_bedload();
  // Points 11 and 21 are the two ends of the second row. The evolution is given on the whole
  // boundary but is imposed only where the flow enters.
  EXPECT_NEAR(raised.state.zf[11], 0.01, 1e-14);
  EXPECT_NEAR(raised.state.zf[21], 0.0, 1e-14);
  EXPECT_NEAR(0.6 * raised.integral(raised.state.zf), -sum_values(raised.state.flbcla[0]), 1e-13);
}

TEST_P(Exner, MovesALowBumpAtTheKinematicSpeed) {
  const Field bump = [](double x, double) {
    return std::abs(x - 30.0) < 10.0 ? 0.01 * std::pow(std::cos((x - 30.0) * 0.05 * std::numbers::pi), 2) : 0.0;
  };
  Basin basin(fifth_power(), {.nx = 80, .ny = 2}, bump);
  basin.open_ends(80.0);
  basin.state.clock.subiteration_dt = 100.0;
  const auto centroid = [&] {
    return sum_xyz(basin.state.zf, basin.mesh.x, basin.state.areas.volu2d) / basin.integral(basin.state.zf);
  };
  const double start = centroid();
  WaterFields& water = basin.state.water;
  for (int step = 0; step < 200; ++step) {
    // A unit discharge of 2 m²/s under a level surface: the flow quickens over the bump, and this
    // is what makes it travel. The velocities are written directly, so the shear stress must be
    // renewed before the move.
    for (int point = 0; point < basin.mesh.npoin; ++point)
      water.unorm[point] = water.u2d[point] = 2.0 / (2.0 - basin.state.zf[point]);
    tob_dunaris(basin.state, basin.settings, {});
    basin.move_bedload();
  }
  // At U = 1 m/s and h = 2 m the speed is dq/dz / 0.6 = 5 a / (0.6 · 2), or 3.9e-4 m/s. In 20000 s
  // the bump travels about 7.8 m and stays clear of the ends.
  EXPECT_NEAR((centroid() - start) / 20000.0 / (5.0 * a / (0.6 * 2.0)), 1.0, 0.03);
}

TEST_P(Exner, NeverDigsIntoTheRigidBed) {
  Basin basin(fifth_power(), island_basin, constant(0.0), 1e-3);
  basin.set_flow(constant(1.0));
  basin.state.clock.subiteration_dt = 4.0;
  for (int step = 0; step < 50; ++step) {
    basin.move_bedload();
    ASSERT_GE(std::ranges::min(basin.state.zf), -1e-3 - 1e-12);
  }
  // Shows that the millimetre of sand was really used up, so the limit was put to the test.
  EXPECT_LT(std::ranges::min(basin.state.zf), -0.999e-3);
  EXPECT_NEAR(basin.integral(basin.state.zf), 0.0, 1e-13);
}

TEST_P(Exner, LosesNothingToDryPoints) {
  SedimentSettings settings = fifth_power();
  settings.tidal_flats_option = TidalFlatsOption::masked_elements;
  Basin basin(settings, {.nx = 6});
  basin.set(basin.state.masks.maskpt, [](double x, double) { return x < 4.5 ? 1.0 : 0.0; });
  basin.state.masks.maskel = sample(basin.mesh, Discretisation::per_triangle, [](double x, double) { return x < 4.0; });
  basin.set_flow(constant(1.0));
  basin.move_bedload();
  // In rows of seven points, point 11 is the last wet one, at x = 4, and point 12 the first dry
  // one. The sand that arrives must stay at the wet point.
  EXPECT_GT(basin.state.zf[11], 0.0);
  EXPECT_EQ(basin.state.zf[12], 0.0);
  EXPECT_NEAR(basin.integral(basin.state.zf), 0.0, 1e-14);
}

}  // namespace
}  // namespace quirval::test
