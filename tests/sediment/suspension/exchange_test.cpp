/*
 * Tests the parts of the exchange between water and bed one at a time, without stepping through
 * time. The closed forms of the vertical profiles are set against numerical integration, and
 * concentrations, dispersion and erosion fluxes against formulas worked out beside the checks. The
 * layer and consolidation tests follow kilograms of mud per square metre from layer to layer. A
 * test that needs a bed builds its own Channel and sets flow and masses before the call under
 * test, so no state passes from one case to the next.
 */
#include "sediment/suspension/bed_exchange.h"
#include "sediment/suspension/channel.h"
#include "sediment/suspension/dispersion.h"
#include "sediment/suspension/equilibrium.h"
#include "sediment/suspension/mud/consolidation.h"
#include "sediment/suspension/mud/mud_layers.h"
#include "sediment/suspension/profile_laws.h"

namespace quirval::test {
namespace {

/// ∫ f dz from a to 1, by Simpson's rule in ln z.
template <class Function>
double over_column(double a, Function f) {
  // Simpson's rule needs an even number of intervals.
  constexpr int intervals = 2000;
  const double step = -std::log(a) / intervals;
  double sum = 0.0;
  for (int i = 0; i <= intervals; ++i) {
    const double z = a * std::exp(i * step);
    // The weights run 1, 4, 2, 4, ..., 4, 1. The last factor z is there because dz = z d(ln z).
    sum += (i == 0 || i == intervals ? 1 : 2 + 2 * (i % 2)) * f(z) * z;
  }
  return sum * step / 3.0;
}

TEST(ProfileLaws, AgreeWithQuadratureOfTheProfiles) {
  constexpr double a = 0.01;
  // The reference level of 0.02 m is a = 0.01 of the depth, the lower end of the integrals.
  const WaterColumn column = {.depth = 2.0, .zref = 2.0 * a, .shear_velocity = 0.05};
  for (const double rouse : {0.1, 0.5, 1.0, 2.0}) {
    const auto profile = [&](double z) { return std::pow(z / a, -rouse); };
    // The logarithmic speed divided by its mean over the depth: the integral of ln(30 z / a) from
    // 0 to 1 is ln(30 / a) − 1.
    const auto current = [&](double z) { return std::log(30.0 * z / a) / (std::log(30.0 / a) - 1.0); };
    // The Rouse number is ws / (0.4 u*), so 1.0 stands for 0.02 m/s. At 1.0 the integral of the
    // power law is a logarithm, and the general formula would divide by zero.
    const double ws = rouse * 0.4 * 0.05, load = over_column(a, profile);
    const double flux = over_column(a, [&](double z) { return profile(z) * current(z); });
    EXPECT_NEAR(suspension_rouse(column, ws, 1e-10) * load, 1.0, 1e-9) << rouse;
    EXPECT_NEAR(conv_factor(column, 0.0, ws), flux / load, 1e-9) << rouse;
  }
  // By hand, for a Rouse number of 0.5: the load is 0.1 · 2 · (1 − 0.1) = 0.18, and 1 / 0.18 =
  // 5.555556.
  EXPECT_NEAR(suspension_rouse(column, 0.01, 1e-10), 5.555556, 1e-6);
  EXPECT_NEAR(suspension_rouse(column, 0.04, 1e-10), 101.0101, 1e-4);
  EXPECT_NEAR(conv_factor(column, 0.0, 0.01), 0.930304, 1e-6);
  // Water shallower than the reference level has no profile to integrate, so the ratio must be
  // exactly 1.
  EXPECT_EQ(suspension_rouse({.depth = 0.01, .zref = 0.02, .shear_velocity = 0.05}, 0.01, 1e-10), 1.0);
}

TEST(ProfileLaws, BetaFactorStartsFromTheEquilibriumProfileAndNeverEmptiesTheColumn) {
  SedimentSettings settings = fine_sand();
  settings.friction.friction_coefficient = 0.02;
  const GrainClass sand = {.diameter = 2e-4, .d90 = 2e-4, .settling_velocity = 0.02};
  const double peclet = 15.0 * 0.02 / 0.065;
  // A profile that falls off as exp(−Pe z) has a bottom concentration of Pe / (1 − exp(−Pe)) times
  // its mean, here 4.615 / 0.990 = 4.66.
  EXPECT_NEAR(suspension_betafactor({.depth = 2.0, .speed = 1.0}, sand, settings, 1e-4),
              peclet / (1.0 - std::exp(-peclet)), 0.01);
  // In 1e4 s the grains would fall 200 m through 2 m of water, so the factor has to come down to
  // 0.01 or less.
  EXPECT_LE(suspension_betafactor({.depth = 2.0, .speed = 1.0}, sand, settings, 1e4) * 0.02 * 1e4, 2.0 + 1e-12);
  EXPECT_EQ(suspension_betafactor({.depth = 2.0, .speed = 0.3}, sand, settings, 1.0), 1.0);
}

TEST(Equilibrium, FollowsEachFormulaAndTheShareOfTheClass) {
  using enum ReferenceConcentration;
  // d = 0.2 mm under 3 N/m²: θ = 0.926698, D* = 5.059190, Ucr = 0.373083 m/s.
  const double x = std::pow(0.926698 - 0.05, 1.75);
  // Three of the formulas are multiplied by the 0.25 share of the class. Bijker's is not, because
  // the class's own bedload of 1e-5, a quarter of the total, already holds the share.
  const std::pair<ReferenceConcentration, double> cases[] = {
      {zyserman_fredsoe, 0.25 * 0.331 * x / (1.0 + 0.72 * x)},
      {bijker, 1e-5 / (6.34 * std::sqrt(0.003) * 0.02)},
      {van_rijn, 0.25 * 0.015 * 2e-4 * std::pow(0.926698 / 0.05 - 1.0, 1.5) / (std::pow(5.059190, 0.3) * 0.025)},
      {soulsby_van_rijn, 0.25 * 0.012 * 2e-4 * std::pow(5.059190, -0.6) * std::pow(1.0 - 0.373083, 2.4) /
                             std::pow(0.0032373, 1.2) / 2.0}};
  for (const auto& [icq, expected] : cases) {
    SedimentSettings settings = fine_sand();
    settings.suspension.icq = icq;
    // The class under test is the second, so that mixing up class indices or using the total
    // bedload would show.
    settings.classes = {{.initial_fraction = 0.75},
                        {.diameter = 2e-4, .d90 = 2e-4, .critical_shields = 0.05, .initial_fraction = 0.25}};
    Channel channel(settings);
    channel.set_flow(1.0, 3.0);
    channel.state.bedload.total.norm.fill(4e-5);
    channel.state.bedload.of_class[1].norm.fill(1e-5);
    BedExchange exchange(channel.mesh);
    reference_elevation(exchange.zref, channel.state.shear, icq);
    equilibrium_concentration(exchange.cstaeq, channel.state, settings, exchange.zref, 1);
    EXPECT_NEAR(exchange.cstaeq[3] / expected, 1.0, 1e-4) << static_cast<int>(icq);
  }
}

TEST(Equilibrium, BijkerNeedsBedload) {
  Channel channel(fine_sand());
  channel.settings.suspension.icq = ReferenceConcentration::bijker;
  channel.settings.bedload.charr = false;
  EXPECT_TRUE(stops_with("ERROR ON CHARR", [&] { start_at_equilibrium(channel.state, channel.settings, 0); }));
}

TEST(Dispersion, HasItsAxesAlongAndAcrossTheCurrent) {
  Channel channel(fine_sand());
  // With v = 0.8 added below, the velocity (0.6, 0.8) has length 1 and its components are the
  // cosines of its direction. A stress of 2.5 N/m² gives u* = √(2.5 / 1000) = 0.05 m/s.
  channel.set_flow(0.6, 2.5);
  channel.state.water.v2d.fill(0.8);
  Vector disp = zero_vector("DISP", Discretisation::linear, channel.mesh.disc_table, 3);
  suspension_dispersion(disp, channel.state, channel.settings, nullptr);
  const double xx = disp(0, 0), yy = disp(0, 1), xy = disp(0, 2), scale = 0.05 * Channel::depth;
  // The tensor applied to the direction of the flow must return it times 6 u* h. The trace of 6.6
  // u* h then leaves 0.6 u* h across the flow.
  EXPECT_NEAR(xx * 0.6 + xy * 0.8, 6.0 * scale * 0.6, 1e-14);
  EXPECT_NEAR(xy * 0.6 + yy * 0.8, 6.0 * scale * 0.8, 1e-14);
  EXPECT_NEAR(xx + yy, 6.6 * scale, 1e-14);

  channel.settings.suspension.dispersion_option = DispersionOption::from_flow;
  EXPECT_TRUE(stops_with("OPTION 3", [&] { suspension_dispersion(disp, channel.state, channel.settings, nullptr); }));
}

TEST(MixedBed, ErodesAsSandOrAsMudByItsComposition) {
  // One share for each regime: below 0.3 the bed erodes as sand, above 0.5 as mud, and between
  // them as a blend.
  for (const double mud_share : {0.2, 0.4, 0.6}) {
    Channel channel(sand_and_mud());
    SedimentState& state = channel.state;
    channel.set_flow(1.0, 2.0);
    state.mud.mud_mass[0].fill(50.0 * mud_share);
    state.mud.sand_mass[0].fill(50.0 * (1.0 - mud_share));
    BedExchange exchange(channel.mesh);
    erosion_flux(exchange, state, channel.settings, sand_class);

    const double as_sand = channel.settings.classes[sand_class].settling_velocity * exchange.cstaeq[0];
    const auto as_mud = [](double critical) { return 1e-4 / 2650.0 * (2.0 / critical - 1.0); };
    // A share of 0.4 lies halfway between 0.3 and 0.5, so both the two fluxes and the two critical
    // stresses are averaged with equal weights.
    const double blend = 0.5 * (as_sand + as_mud(0.5 * (channel.settings.sand_critical_stress() + 0.25)));
    const double total = mud_share < 0.3 ? as_sand : mud_share > 0.5 ? as_mud(0.25) : blend;
    EXPECT_NEAR(exchange.fluer[0] / total, 1.0 - mud_share, 1e-12);
    erosion_flux(exchange, state, channel.settings, mud_class);
    EXPECT_NEAR(exchange.fluer[0] / total, mud_share, 1e-12);
  }
}

TEST(MudLayers, GiveFromTheTopAndTakeEveryDeposit) {
  Channel channel(layered_mud(3), 0.3);  // 10, 20 and 30 kg/m²
  MudBed& bed = channel.state.mud;
  const auto lay = [&](double mass) { return suspension_evol_coh(bed, channel.settings, 0, 4, mass / 2650.0); };
  // Takes 10 and 20 kg/m² from the upper layers and 15 from the third: 0.1 + 0.1 + 15 / 300 = 0.25
  // m.
  EXPECT_NEAR(lay(-45.0), -0.25, 1e-14);
  EXPECT_NEAR(lay(1e-9), 1e-11, 1e-20);
  EXPECT_NEAR(bed.mud_mass[0][4], 1e-9, 1e-20);
  // The bed holds 15 + 1e-9 kg/m², so this asks for 4e-9 too much. Such a rounding excess is let
  // through and leaves exact zeros, while the 1e-6 asked of the empty bed below must stop.
  EXPECT_NEAR(lay(-15.0 - 5e-9), -0.05, 1e-10);
  EXPECT_EQ(bed.mud_mass[2][4], 0.0);
  EXPECT_TRUE(stops_with("ALL LAYERS EMPTY, NODE I= 5", [&] { lay(-1e-6); }));
}

TEST(Consolidation, MovesTheSandOfAMixedBedWithItsMud) {
  SedimentSettings settings = sand_and_mud();
  settings.mud.consolidation = true;
  // At 2 per second a step of 1 s would move twice what the layer holds, so the transfer is
  // limited to the whole layer.
  settings.mud.mass_transfer[0] = 2.0;
  Channel channel(settings, 2.0 / 9.0);
  tassement(channel.state, settings);
  EXPECT_EQ(channel.state.layers.avail(0, 0, mud_class), 0.0);
  EXPECT_NEAR(channel.state.mud.sand_mass[1][0], 2650.0 * 0.2 / 9.0, 1e-11);
  // The 10 kg/m² of mud shrink from 0.1 m at 100 kg/m³ to 0.05 m at 200. The sand keeps its volume
  // and adds nothing.
  EXPECT_NEAR(channel.state.evolution.settlement[0], 10.0 / 200.0 - 10.0 / 100.0, 1e-14);
}

TEST(Consolidation, GibsonFollowsTheHinderedSettlingOfTheTopLayer) {
  struct Case {
    int step;
    double limit, room;
  };
  // Between two layers the flux is ws (1 − φ) (1 − C / Cmax)^n C1 C2 / (C2 − C1); the effective stress is negligible.
  for (const Case& c : {Case{11000, 400.0, 0.75}, Case{11001, 400.0, 5.0 / 6.0}, Case{1, 50.0, 0.0}}) {
    SedimentSettings settings = layered_mud(2);
    settings.mud.consolidation = true;
    settings.mud.consolidation_model = ConsolidationModel::gibson;
    // The room is 1 − 100 / Cmax: 0.75 for 400 and 0 once the layer is denser than the limit of
    // 50. At step 11001 the expected 5/6 means a Cmax of 600, so conc_limit_1 no longer counts.
    settings.mud.conc_limit_1 = c.limit;
    Channel channel(settings, 0.2);
    channel.state.clock.step = c.step;
    tassement(channel.state, settings);
    // The factor 200 is C1 C2 / (C2 − C1) = 100 · 200 / 100. In the first case about 0.0505 kg/m²
    // moves in the step of 1 s.
    const double moved = 1e-3 * (1.0 - 100.0 / 2650.0) * std::pow(c.room, 4.65) * 200.0;
    EXPECT_NEAR(channel.state.mud.mud_mass[0][0], 10.0 - moved, 1e-9);
    EXPECT_NEAR(channel.state.mud.mud_mass[1][0], 20.0 + moved, 1e-9);
  }
}

}  // namespace
}  // namespace quirval::test
