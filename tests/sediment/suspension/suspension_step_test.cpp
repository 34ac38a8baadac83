/*
 * Runs the whole suspension step over many time steps in the test channel and checks what must
 * hold at the end: equilibrium, conservation of mass, the rigid bed and the order of the mud
 * layers. A small driver loop stands in for the rest of the module: it advances the clock, applies
 * each evolution to the bottom and calls the consolidation when it is switched on. The expected
 * values are closed forms or sums that can be redone by hand. Flow, boundaries and initial
 * concentrations have to be set before the loop starts.
 */
#include "sediment/suspension/suspension_step.h"

#include "library/objects/sums.h"
#include "sediment/suspension/channel.h"
#include "sediment/suspension/equilibrium.h"
#include "sediment/suspension/mud/consolidation.h"

namespace quirval::test {
namespace {

/// Steps of 1 s. The bottom follows the bed; the flow does not notice.
void run(Channel& channel, int steps) {
  SedimentState& state = channel.state;
  TracingContext tracing;
  SuspensionStep suspension(state, channel.settings, channel.mesh, tracing);
  // The erodible thickness has to follow each change of the bottom, or the next step would limit
  // erosion by a bed that is no longer there.
  const auto move_bottom = [&](const Vector& evolution) {
    for (int point = 0; point < evolution.size(); ++point) state.zf[point] += evolution[point];
    set_erodible_thickness(state);
  };
  state.clock.number_of_steps = steps;
  for (state.clock.step = 1; state.clock.step <= steps; ++state.clock.step) {
    state.clock.last_subiteration = state.clock.step == steps;
    suspension.suspension_main({});
    // The suspension's evolution is applied before the consolidation runs, so tassement starts
    // from an up-to-date bed. Its settlement is a separate field and is added on its own.
    move_bottom(state.suspension.evolution);
    if (!channel.settings.mud.consolidation) continue;
    tassement(state, channel.settings);
    move_bottom(state.evolution.settlement);
  }
}

void expect_everywhere(const Vector& field, double value, double tolerance) {
  // If the smallest and the largest value are both within the tolerance, so is every value between
  // them.
  EXPECT_NEAR(std::ranges::min(field), value, tolerance);
  EXPECT_NEAR(std::ranges::max(field), value, tolerance);
}

// ρ g U² / (K² h^(1/3)) = 9810 / (2500 · 1.259921) = 3.114481.
constexpr double channel_stress = 3.114481;  // N/m², under 1 m/s with a Strickler coefficient of 50

TEST(SuspensionStep, KeepsAUniformChannelAtEquilibrium) {
  using enum AdvectionScheme;
  for (const AdvectionScheme scheme :
       {characteristics, supg, upwind, conservative_psi, psi, implicit_n, positive_upwind})
    for (const bool corrected : {false, true}) {
      SCOPED_TRACE(compose("scheme {}, corrected {}", scheme, corrected));
      SedimentSettings settings = fine_sand();
      settings.suspension.advection_scheme = scheme;
      settings.suspension.convection_correction = corrected;
      settings.suspension.equilibrium_inflow = true;
      Channel channel(settings);
      channel.open_ends();
      channel.set_flow(1.0, channel_stress);
      // Needs the flow set above, since the equilibrium concentration follows from the stress on
      // the bed.
      start_at_equilibrium(channel.state, settings, 0);
      run(channel, 20);
      expect_everywhere(channel.state.cs[0], 2.43399e-4, 2.4e-9);
      expect_everywhere(channel.state.zf, 0.0, 1e-8);
      // Without the correction the flux is depth times speed times concentration, 2 m · 1 m/s · C.
      // The corrected one carries a further factor for the shape of the profiles.
      if (!corrected) expect_everywhere(channel.state.suspension.total.norm, 2.0 * 2.43399e-4, 4.8e-9);
    }
}

TEST(SuspensionStep, BalancesWhatClearWaterTakesFromTheBed) {
  for (SedimentSettings settings : {fine_sand(), layered_mud(2), sand_and_mud()}) {
    settings.output.mass_balance = true;
    Channel channel(settings);
    channel.open_ends();
    channel.set_flow(1.0, channel_stress);
    run(channel, 100);
    // The last class is the sand in the first case and the mud in the other two. Erosion counts as
    // a negative deposit.
    const double eroded = -channel.state.class_deposit_cumul.back();
    // Without real erosion the balance below would hold trivially, and its tolerance is a share of
    // this amount.
    EXPECT_GT(eroded, 0.1);
    EXPECT_LT(channel.listed("ENTERED THROUGH LIQ. BND. :"), 0.0);
    EXPECT_NEAR(channel.listed("LOST                :"), 0.0, 0.01 * eroded);
  }
}

TEST(SuspensionStep, NeverErodesSandBelowTheRigidBed) {
  Channel channel(fine_sand(), 1e-5);
  // The stress erodes but nothing is carried away, and the walls stay closed, so what leaves the
  // bed must be found in the water above it.
  channel.set_flow(0.0, channel_stress);
  run(channel, 10);
  EXPECT_GE(std::ranges::min(channel.state.zf), -1e-5 - 1e-15);
  EXPECT_LT(channel.state.zf[0], -1e-7);
  // A bed volume holds 0.6 of solids: if the whole 1e-5 m went, the concentration would be 0.6 ·
  // 1e-5 / 2 = 3e-6.
  expect_everywhere(channel.state.cs[0], -0.6 * channel.state.zf[0] / Channel::depth, 1e-12);
}

TEST(SuspensionStep, MudSettlesInStillWater) {
  SedimentSettings settings = layered_mud(2);
  settings.classes[0].initial_concentration = 1e-3;
  Channel channel(settings, 0.2);
  run(channel, 200);
  // Settling is implicit in time: each step of 1 s divides the concentration by 1 + ws dt / h =
  // 1.0005, which leaves about 0.905 of it after 200 steps.
  const double expected = 1e-3 / std::pow(1.0 + 1e-3 / Channel::depth, 200);
  expect_everywhere(channel.state.cs[0], expected, 1e-5 * expected);
  // About 0.504 kg/m², laid on the 10 kg/m² of the top layer at 100 kg/m³, which raises the bed by
  // some 5 mm.
  const double settled = 2650.0 * Channel::depth * (1e-3 - channel.state.cs[0][0]);
  expect_everywhere(channel.state.mud.mud_mass[0], 10.0 + settled, 1e-8 * settled);
  expect_everywhere(channel.state.zf, settled / 100.0, 1e-10);
}

TEST(SuspensionStep, AThinMudBedErodesLayerByLayerUntilItIsEmpty) {
  // Under 1.5 N/m², 0.01, 0.02 and 0.03 kg/m² go at 5, 2 and 1 times 1e-4 kg/m²/s: in 20, 100 and 300 s.
  const std::pair<int, double> cases[] = {{10, 0.005}, {70, 0.02}, {220, 0.04}, {450, 0.06}};
  SedimentHooks hooks;
  hooks.set_initial_mud_layers = [](SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh) {
    uniform_mud_layers(state, settings, mesh);
    // At 100, 200 and 300 kg/m³, layers of 1e-4 m weigh 0.01, 0.02 and 0.03 kg/m².
    for (Vector& thickness : state.layers.thickness) thickness.fill(1e-4);
  };
  for (const auto& [seconds, eroded] : cases) {
    Channel channel(layered_mud(3), 3e-4, hooks);
    channel.set_flow(0.0, 1.5);
    run(channel, seconds);
    EXPECT_NEAR(bed_mass(channel.state.mud.mud_mass, channel.state.areas.volu2d) / Channel::area, 0.06 - eroded, 1e-9);
    expect_everywhere(channel.state.cs[0], eroded / 2650.0 / Channel::depth, 1e-11);
  }
}

TEST(SuspensionStep, DoesNotUndoTheConsolidation) {
  SedimentSettings settings = layered_mud(2);
  settings.mud.consolidation = true;
  Channel channel(settings, 0.2);
  run(channel, 1000);
  // Each step passes on a thousandth of the top layer: 10 · 0.999^1000 = 3.676954 kg/m². The 6.323
  // kg/m² that moved shrink from 1/100 to 1/200 m³ per kg, which lowers the bed by 0.0316 m.
  expect_everywhere(channel.state.mud.mud_mass[0], 3.676954, 3.7e-6);
  expect_everywhere(channel.state.zf, -0.0316152, 3.2e-8);
}

}  // namespace
}  // namespace quirval::test
