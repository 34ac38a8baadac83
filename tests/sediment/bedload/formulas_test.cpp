/*
 * Checks the parts of the bedload discharge against values worked out beforehand, closed forms or
 * a quadrature: complete formulas in a uniform channel, then friction, waves, roughness, slope and
 * hiding on their own. Where a Basin is used, set_flow turns velocity, depth and friction into
 * shear stress, and the discharge is computed from that, so a test changes its settings and fields
 * first. Inputs that cannot be computed must stop the run with a message that names the point or
 * option, points being counted from 1.
 */
#include <numbers>

#include "basin.h"
#include "sediment/bedload/formulas/wave_formulas.h"
#include "sediment/bedload/hiding.h"
#include "sediment/bedload/roughness.h"

namespace quirval::test {
namespace {

using std::numbers::pi;

// Fixes the threshold of motion and lets the whole shear stress act on the grains.
SedimentSettings medium_sand(BedloadFormula icf) {
  SedimentSettings settings = sands({5e-4});
  settings.classes[0].critical_shields = 0.047;
  settings.friction.skin_friction_option = SkinFriction::total;
  settings.bedload.icf = icf;
  return settings;
}

TEST(BedloadFormulas, GiveTheValuesWorkedOutForAUniformChannel) {
  struct Row {
    int icf;
    double bed, suspended;
  };
  for (const Row& row : std::initializer_list<Row>{{1, 7.065749e-05, 0.0},
                                                   {2, 7.115350e-05, 0.0},
                                                   {3, 5.565759e-04, 0.0},
                                                   {4, 2.766838e-05, 1.996681e-05},
                                                   {5, 5.013323e-05, 1.378911e-04},
                                                   {6, 4.416093e-05, 0.0},
                                                   {7, 7.007239e-05, 0.0},
                                                   {8, 1.030389e-03, 2.191998e-03},
                                                   {9, 1.080318e-04, 0.0},
                                                   {30, 6.633956e-05, 0.0}}) {
    SCOPED_TRACE(row.icf);
    SedimentSettings settings = medium_sand(BedloadFormula{row.icf});
    // Only formulas 8 and 9 are run with waves, whose fields must be filled before the discharge
    // is computed.
    settings.wave_effects = row.icf == 8 || row.icf == 9;
    Basin basin(settings);
    if (settings.wave_effects) {
      basin.state.waves.uw.fill(1.3);
      basin.state.waves.tw.fill(6.0);
      basin.state.waves.thetaw.fill(60.0);
    }
    basin.set_flow(constant(1.0));
    // Computes the discharge on the bed as it was built; the bottom is not moved.
    basin.bedload.initial_discharges(basin.state, {});
    const double total = row.bed + row.suspended;
    // With the coefficient 50 as Strickler's, cf = 2 · 9.81 / (50² · 2^(1/3)) = 0.00623, and half
    // of this times 1000 kg/m³ at 1 m/s gives 3.114 N/m².
    EXPECT_NEAR(basin.state.shear.tob[0], 3.114481, 1e-6);
    EXPECT_NEAR(basin.state.bedload.total.x[0], total, 1e-6 * total);
    // The tolerance is taken from the total, since a relative one would be zero for the formulas
    // without suspension.
    EXPECT_NEAR(basin.state.suspension.of_class[0].norm[0], row.suspended, 1e-6 * total);
  }
}

TEST(BedloadFormulas, RefuseWhatCannotBeComputed) {
  // Formula 8 exists but is asked for here without turning the waves on.
  for (const auto& row : {std::pair{10, "TRANSPORT FORMULA UNKNOWN:    10"}, {0, "IN QSFORM"}, {8, "WITHOUT WAVES"}}) {
    Basin basin(medium_sand(BedloadFormula{row.first}));
    EXPECT_TRUE(stops_with(row.second, [&] { basin.move_bedload(); }));
  }
  Basin basin(sands({5e-4}));
  basin.state.boundary.liebor[2] = BoundaryType::replaced;
  EXPECT_TRUE(stops_with("POINT        3 LITBOR=        1 ?", [&] { basin.move_bedload(); }));
  // The zero coefficient already stops the run in set_flow, before a discharge is computed.
  basin.state.shear.chestr[4] = 0.0;
  EXPECT_TRUE(stops_with("COEFRO AU POINT 5", [&] { basin.set_flow(constant(1.0)); }));
}

TEST(BedShearStress, LawsAgreeAndTheGrainsTakeTheirShare) {
  SedimentSettings settings = sands({5e-4});
  Basin basin(settings);
  ShearFields& shear = basin.state.shear;
  const double depth = 2.0, ksp = 3.0 * 5e-4;
  // Recomputes the friction for a law with the same coefficient everywhere, and returns it at
  // point 1, the point whose depth the test changes. The law stays in the settings afterwards.
  const auto friction_with = [&](FrictionLaw law, double coefficient) {
    basin.settings.friction.friction_law = law;
    shear.chestr.fill(coefficient);
    basin.set_flow(constant(1.0));
    return shear.cf[1];
  };
  // Chezy's C is Strickler's K times h^(1/6), and Manning's n is 1 / K. Below the depth threshold the laws take it.
  const double strickler = friction_with(FrictionLaw::strickler, 50.0);
  EXPECT_NEAR(friction_with(FrictionLaw::chezy, 50.0 * std::pow(depth, 1.0 / 6.0)) / strickler, 1.0, 1e-14);
  EXPECT_NEAR(friction_with(FrictionLaw::manning, 1.0 / 50.0) / strickler, 1.0, 1e-14);
  basin.state.water.hn[1] = 1e-3;
  const double shallow = friction_with(FrictionLaw::manning, 1.0 / 50.0);
  // The friction varies as h^(-1/3). A depth of 1 mm is taken as the threshold of 1 cm, so the
  // ratio is the cube root of 200, 5.85, and not that of 2000, 12.6.
  EXPECT_NEAR(shallow / strickler, std::cbrt(depth / 0.01), 1e-14);

  // A roughness of 12 / 11.036 times that of the grains makes the whole friction that of the grains.
  basin.state.water.hn.fill(depth);
  for (const SkinFriction option : {SkinFriction::flat_bed, SkinFriction::ripples}) {
    basin.settings.friction.skin_friction_option = option;
    // The law takes the logarithm of 11.036 h over the coefficient, which here equals 12 h / ksp.
    // The roughness read back with the factor 12 is therefore that of the grains, and their share
    // mu is 1.
    friction_with(FrictionLaw::nikuradse, ksp * 11.036 / 12.0);
    EXPECT_NEAR(shear.ks[1], ksp, 1e-15);
    EXPECT_NEAR(shear.mu[1], 1.0, 1e-13);
    friction_with(FrictionLaw::nikuradse, 10.0 * ksp * 11.036 / 12.0);
    EXPECT_NEAR(shear.ks[1], 10.0 * ksp, 1e-14);
    EXPECT_LT(shear.mu[1], 0.8);
    // The water is shallower than the grains are rough: 11.036 · 0.00075 / 0.1 = 0.083 would have
    // a negative logarithm. The expected friction has the argument held at 1.001, and the grains
    // take no share.
    basin.state.water.hn[1] = 0.5 * ksp;
    friction_with(FrictionLaw::nikuradse, 0.1);
    EXPECT_NEAR(shear.cf[1], 2.0 * std::pow(0.4 / std::log(1.001), 2), 1e-6);
    EXPECT_EQ(shear.mu[1], 0.0);
    // Restores the depth for the next option.
    basin.state.water.hn.fill(depth);
  }
  EXPECT_TRUE(stops_with("UNKNOWN LAW OF BOTTOM FRICTION:      6", [&] { friction_with(FrictionLaw{6}, 1.0); }));
  basin.settings.friction.roughness_predictor = true;
  basin.settings.friction.roughness_predictor_option = 2;
  EXPECT_TRUE(stops_with("UNEXPECTED VALUE:     2", [&] { friction_with(FrictionLaw::nikuradse, 1.0); }));
}

TEST(BijkerTable, HoldsThePublishedValuesAndInterpolates) {
  const BijkerTable table;
  // The case b = 0.875 lies halfway between 0.4806 at 0.75 and zero at 1, hence 0.2403. Beyond a =
  // 15 the value is zero, and as the tolerance is then zero too, it must be exact.
  for (const auto& [a, b, f] : std::initializer_list<std::array<double, 3>>{{0.0, 0.75, 0.4806},
                                                                            {0.0, 1e-7, 553800.0},
                                                                            {1.0, 0.1, 2.702},
                                                                            {2.0, 0.0016, 1.727},
                                                                            {15.0, 0.75, 0.02236},
                                                                            {0.0, 0.875, 0.2403},
                                                                            {15.1, 0.5, 0.0}})
    EXPECT_NEAR(table.tbijfr(a, b, 0), f, 1e-12 * f);
  EXPECT_TRUE(stops_with("NOEUD =     7", [&] { table.tbijfr(-1.0, 0.1, 6); }));
}

TEST(WaveKinematics, OrbitalVelocityFollowsTheDispersionRelation) {
  for (double kh = 0.05; kh < 9.0; kh *= 1.2) {
    // The period is derived from the chosen kh by ω² = g k tanh(kh) in 5 m of water, so the wave
    // number is known exactly and the velocity π H / (T sinh kh) can be checked without solving
    // for it.
    const double period = 2.0 * pi / std::sqrt(9.81 * kh / 5.0 * std::tanh(kh));
    EXPECT_NEAR(orbital_velocity(1.0, period, 5.0, 9.81) * period * std::sinh(kh) / pi, 1.0, 1e-3) << kh;
  }
  // Here kh is about 11, beyond the range of the loop, and the velocity is cut to exactly zero.
  // Zero depth gives zero as well, not a division by zero.
  EXPECT_EQ(orbital_velocity(1.0, 2.0, 11.0, 9.81), 0.0);
  EXPECT_EQ(orbital_velocity(1.0, 8.0, 0.0, 9.81), 0.0);
}

TEST(WaveKinematics, MomentsMatchAQuadratureOverThePeriod) {
  constexpr int samples = 64;
  for (const double phi : {0.0, 0.6, 2.0, -1.1}) {
    VelocityMoments mean;
    // Equally spaced samples over a period integrate these powers of a sine, up to the fourth,
    // exactly but for rounding.
    for (int k = 0; k < samples; ++k) {
      const double wave = 0.8 * std::sin(2.0 * pi * k / samples);
      const double u = 0.5 + wave * std::cos(phi), v = wave * std::sin(phi), square = u * u + v * v;
      mean = {mean.along + square * u / samples, mean.across + square * v / samples,
              mean.fourth + square * square / samples};
    }
    const VelocityMoments moments = velocity_moments(0.5, 0.8, phi);
    EXPECT_NEAR(moments.along, mean.along, 1e-12);
    EXPECT_NEAR(moments.across, mean.across, 1e-12);
    // The fourth moment is compared only where the waves run along the current.
    if (phi != 0.0) continue;
    EXPECT_NEAR(moments.fourth, mean.fourth, 1e-12);
  }
}

TEST(BedRoughness, PredictorsGiveTheValuesWorkedOutForEachRegime) {
  // The roughness does not grow steadily with the orbital velocity: it rises from 0.15 to 0.5 m/s
  // and is lower again at 1.5 m/s, so the three values fall on different branches.
  for (const auto& [uw, height] : {std::pair{0.15, 0.02342639}, {0.5, 0.05971994}, {1.5, 0.01499667}})
    EXPECT_NEAR(ripple_roughness_waves(uw, 4.0, 0.1, 3e-4, {}), height, 1e-6 * height);
  for (const auto& [diameter, combined] : {std::pair{3.5e-05, 0.007034913}, {8e-05, 0.1103811}, {0.001, 0.09795784}})
    EXPECT_NEAR(bedform_roughness_current(0.6, 5.0, diameter, {}).combined, combined, 1e-6 * combined);
}

TEST(BedSlope, ChangesTheDischargeAndTurnsEachClassByItsSize) {
  SedimentSettings settings = sands({2e-4, 8e-4});
  const Field plane = [](double x, double y) { return 0.1 * x + 0.05 * y; };
  // Both basins have the same depth and velocity, hence the same shear stress, so the discharges
  // differ by the slope alone.
  Basin sloping(settings, island_basin, plane), level(settings);
  for (Basin* basin : {&sloping, &level}) {
    basin->set_flow(constant(1.0));
    basin->bedload.bedload_main(basin->state, {});
  }
  for (const int grain : {0, 1}) {
    const SolidDischarge& discharge = sloping.state.bedload.of_class[grain];
    // The pull of gravity against the shear stress grows with the diameter: 0.69 for 0.2 mm and
    // 2.77 for 0.8 mm.
    const double pull = 2.0 / 3.0 * 1650.0 * 9.81 * settings.classes[grain].diameter / 3.114481;
    // Uphill at 0.1 the discharge is 0.87 of that on a level bed, for both classes.
    EXPECT_NEAR(discharge.norm[7] / level.state.bedload.of_class[grain].norm[7], 1.0 - 1.3 * 0.1, 1e-12);
    // The load turns down the cross slope, by a tangent of 0.037 for the fine class and 0.19 for
    // the coarse one.
    EXPECT_NEAR(discharge.y[7] / discharge.x[7], -0.05 * pull / (1.0 - 0.1 * pull), 1e-7);
  }
}

TEST(BedSlope, SoulsbyRaisesTheThresholdUphillAndBendsTurnTheLoadInwards) {
  SedimentSettings settings = sands({5e-4});
  settings.bedload.slope_formula = SlopeFormula::soulsby;
  Basin basin(settings);
  basin.set_flow(constant(1.0));
  TransportDirection current(basin.mesh), direction(basin.mesh);
  follow_current(current, basin.state.water.u2d, basin.state.water.v2d);
  NodalGradient slope(basin.mesh);
  slope.x.fill(std::tan(0.2));
  bedload_effpnt(direction, current, slope, 5e-4, basin.state, settings, basin.mesh);
  // The flow climbs a slope of 0.2 radians with a friction angle of 35 degrees, so the threshold
  // rises by a factor of 1.26.
  EXPECT_NEAR(direction.coefpn[0], std::sin(35.0 * pi / 180.0 + 0.2) / std::sin(35.0 * pi / 180.0), 1e-12);

  // In a bend of radius R the surface rises outwards by U² / (g R), and Engelund's angle has the tangent 7 h / R.
  slope.x.fill(0.0);
  slope.y.fill(1.0 / (9.81 * 100.0));
  secondary_current_deviation(current, slope, basin.state, settings, basin.mesh);
  // The slope passed in is now that of the water surface. The load turns against its rise, to the
  // inside of the bend, with a tangent of 0.14.
  EXPECT_NEAR(current.salfa[0] / current.calfa[0], -7.0 * 2.0 / 100.0, 1e-12);
}

TEST(Hiding, SheltersFineGrains) {
  Vector mean = allvec("MEAN", 1), factor = allvec("FACTOR", 1);
  mean.fill(1.0);
  // The mean diameter is 1, so the diameter is itself the ratio. For formula 1, 19 gives (log 19 /
  // log 361)² = 0.25. At 0.01 the logarithm of 0.19 would be negative, and the expected value is
  // (log10 19 / 0.01)², with the divisor held at 0.01. The others are 0.85 / 0.25 and 2^0.85.
  for (const auto& [formula, ratio, expected] :
       {std::tuple{1, 1.0, 1.0}, {1, 19.0, 0.25}, {1, 0.01, 16352.11}, {2, 0.25, 3.4}, {4, 2.0, 1.802501}}) {
    bedload_hiding_factor(factor, mean, HidingFormula{formula}, {.diameter = ratio});
    EXPECT_NEAR(factor[0], expected, 1e-6 * expected);
  }
}

}  // namespace
}  // namespace quirval::test
