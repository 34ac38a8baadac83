/*
 * Checks the balances of bed, suspension, boundaries and control sections on a small channel. Each
 * test writes uniform or simple fields and fluxes straight into the channel's state, sets the
 * clock, and calls the balance without running any transport. The results are read back from the
 * listing, from the totals returned or from a file. BedBalance and SuspensionBalance are built
 * from the state first, so what it holds at that moment is their starting point.
 */
#include "sediment/balances/bed_balance.h"
#include "sediment/balances/boundary_totals.h"
#include "sediment/balances/section_fluxes.h"
#include "sediment/balances/suspension_balance.h"
#include "sediment/suspension/channel.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

TEST(BedBalance, ClosesOnInflowAndDepositAndIgnoresAnEarlierRun) {
  SedimentSettings settings = fine_sand();
  settings.classes = {{.initial_fraction = 0.5}, {.initial_fraction = 0.5}};
  Channel channel(settings);
  SedimentState& state = channel.state;
  channel.open_ends();
  // An evolution left by an earlier run must be in place before the balance is built, so that only
  // the growth beyond 0.5 counts.
  state.evolution.esomt.fill(0.5);
  BedBalance balance(state);

  // 3 points let in 0.2 m³/s of grains each and 1.8 m³ settle: 4 m³ of bed in each step.
  for (int k = 0; k < channel.mesh.npbound; ++k) state.flbcla[1][k] = state.boundary.numliq[k] == 0 ? -0.2 : 0.0;
  state.bedload.class_evolution[1].fill(1.0 / Channel::area);
  state.suspension.class_evolution[0].fill(3.0 / Channel::area);
  state.evolution.e.fill(4.0 / Channel::area);
  state.class_deposit_step[0] = 1.8;
  state.clock.bedload_due = true;
  balance.bilan_dunaris(state, settings);
  EXPECT_FALSE(channel.listing.contains("MASS-BALANCE"));

  state.evolution.esomt.fill(0.5 + 8.0 / Channel::area);
  state.class_deposit_cumul[0] = 3.6;
  state.clock.step = state.clock.number_of_steps;
  state.clock.last_subiteration = true;
  balance.bilan_dunaris(state, settings);
  EXPECT_TRUE(channel.listing.contains(" BOUNDARY   1 BEDLOAD FLUX =     1.000000      ( M3/S  >0 = ENTERING )\n"));
  EXPECT_NEAR(channel.listed("CUMULATED EVOLUTIONS :"), 8.0, 1e-6);
  EXPECT_NEAR(channel.listed("ENTERED THE DOMAIN  :"), 2.0, 1e-6);
  const std::string& text = channel.listing.text();
  // The count keeps the loop from passing on a listing without any such line.
  int balances = 0;
  for (auto at = text.find("LOST VOLUME"); at != std::string::npos; at = text.find("LOST VOLUME", at + 1), ++balances)
    EXPECT_NEAR(std::stod(text.substr(text.find(':', at) + 1)), 0.0, 1e-10);
  EXPECT_EQ(balances, 4);
}

TEST(SuspensionBalance, CountsSourcesWithAnyLumping) {
  for (const double lumping : {1.0, 0.3}) {
    Channel channel(fine_sand());
    SedimentState& state = channel.state;
    // Built before the concentration is set, so the balance starts from an empty channel.
    SuspensionBalance balance(state, channel.settings, state.water.hn, 0);
    state.cs[0] = sample(channel.mesh, Discretisation::linear, [](double x, double) { return 1e-5 * x; });
    state.suspension.class_evolution[0].fill(1e-3);
    state.clock.last_subiteration = true;
    balance.suspension_bilan(
        state, channel.settings, channel.mesh,
        {.flbtra = state.flbcla[0], .depth = state.water.hn, .source_volume = 3.5, .lumping = lumping});
    EXPECT_NEAR(channel.listed("AT TIME T+DT :"), 2.0, 1e-6);
    EXPECT_NEAR(state.class_deposit_cumul[0], 1.2, 1e-12);
    // The source brings 3.5 m³; 2.0 stay in suspension and 1.2 settle, which leaves 0.3.
    EXPECT_NEAR(channel.listed("ERROR ON VOLUME             :"), 0.3, 1e-6);
  }
}

// The water that an inlet's end carries across the wall beside it enters at the wall point, with what it holds: that is
// the inlet's, and a wall point far from any liquid boundary still counts for none.
TEST(BoundaryTotals, GiveWhatCrossesAtAWallPointBesideAnEndToThatBoundary) {
  Channel channel(fine_sand());
  SedimentState& state = channel.state;
  channel.open_ends();
  const FeMesh& mesh = channel.mesh;
  Vector flux = state.flbcla[0];
  int inlet_points = 0, ends = 0, far = 0;
  for (int k = 0; k < mesh.npbound; ++k) {
    const int point = mesh.boundary.nbor[k];
    const double x = mesh.x[point], y = mesh.y[point];
    // Every point at x = 0 carries -1, the two ends included, although they lose their boundary
    // number below.
    flux[k] = x == 0.0 ? -1.0 : 0.0;
    if (x == 0.0 && (y == 0.0 || y == Channel::width)) {
      state.boundary.numliq[k] = no_liquid_boundary;  // the walls go on in line with the inlet
      ++ends;
    } else if (x == 0.0) {
      ++inlet_points;
    } else if (x == 0.5 * Channel::length && y == 0.0) {
      flux[k] = -5.0;  // beside no liquid boundary
      ++far;
    }
  }
  // The points are found by exact coordinates, so these counts show that the mesh has them.
  ASSERT_EQ(ends, 2);
  ASSERT_EQ(far, 1);
  EXPECT_DOUBLE_EQ(boundary_totals({&flux, 1}, state.boundary).of_boundary[0], -inlet_points);
  // With the boundary mesh given, the neighbours of a wall point are known: three points across
  // make -1 for the inlet without its ends and -3 with them. The -5 of the far point is left out
  // of the sum too.
  const BoundaryTotals totals = boundary_totals({&flux, 1}, state.boundary, &mesh.boundary);
  EXPECT_DOUBLE_EQ(totals.of_boundary[0], -(inlet_points + ends));
  EXPECT_DOUBLE_EQ(totals.of_boundary[1], 0.0);
  EXPECT_DOUBLE_EQ(totals.sum, -(inlet_points + ends));
}

TEST(SectionFluxes, CountTheWaterOnceWhenBedloadHasCallsOfItsOwn) {
  const ScratchDirectory directory;
  Channel channel(fine_sand());
  SedimentState& state = channel.state;
  channel.settings.output.title = "CHANNEL  ";
  channel.set_flow(1.0, 3.0);
  state.bedload.total.x.fill(1e-4);
  state.suspension.total.x.fill(1e-3);
  // Three sections from north to south, and one the other way.
  std::vector<ControlSection> sections = sections_between(std::vector{23, 1, 24, 2, 25, 3, 4, 26}, channel.mesh, "");
  for (int k = 0; k < 4; ++k) sections[k].name = compose("S{}", k + 1);
  TextOutput file("DNRSEO");
  SectionFluxes fluxes(sections, true, &file);

  // These five calls cover the same 5 s as the bedload call after them. At 40 m³/s that is 200 m³
  // of water; counted in both, it would be 400.
  for (int step = 0; step < 5; ++step) fluxes.flusec_dunaris(state, channel.settings, channel.mesh);
  state.clock = {.time = 5.0, .subiteration_dt = 5.0, .bedload_due = true, .last_subiteration = true};
  fluxes.flusec_dunaris(state, channel.settings, channel.mesh);
  EXPECT_NEAR(fluxes.records()[0].water.positive_volume, 200.0, 1e-12);
  EXPECT_NEAR(fluxes.records()[0].suspension.positive_volume, 0.1, 1e-15);
  // Bedload counts only in the call where it is due: 1e-4 m²/s over a width of 20 m for 5 s is
  // 0.01 m³, negative because section 4 runs the other way.
  EXPECT_NEAR(fluxes.records()[3].bedload.negative_volume, -0.01, 1e-15);
  EXPECT_TRUE(
      channel.listing.contains(" CONTROL SECTION NUMBER  4 (NAME S4)\n\n"
                               "     DISCHARGE:                    -40.00000    \n"));
  // Closed first, so that the whole text is on disk. It holds a single record, with the fourth
  // section on a second line, and the title has lost its trailing blanks.
  file.close();
  EXPECT_EQ(read_file("DNRSEO"),
            " TITLE = \"BEDLOAD DISCHARGES FOR CHANNEL\"\n VARIABLES = T S1 S2 S3 S4\n"
            "   5.0000000000000      2.00000000000000E-03  2.00000000000000E-03  2.00000000000000E-03\n"
            " -2.00000000000000E-03\n");
}

}  // namespace
}  // namespace quirval::test
