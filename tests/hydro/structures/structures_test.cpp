/*
 * Runs culverts, tubes, weirs and breaches on a channel with a 1 m drop in water level and checks
 * the sources, boundary values or bed they leave. The fixture's readers parse a structure from
 * text held in memory, and the test hands the result to the routine that applies it to the shared
 * state. Culverts, tubes and interior weirs write to the state's list of sources, boundary weirs
 * to its boundary values and breaches to its bed. Interior weirs and breaches also keep their
 * history between calls, so the number and order of calls matter.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "hydro/structures/breaches.h"
#include "hydro/structures/conduits.h"
#include "hydro/structures/weirs.h"
#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {
namespace {

using namespace hydro;
constexpr double g = 9.81;

/// 5 × 3 points 10 m apart, numbered from 1 row by row: 3 m of water with tracer 7 in the west, 2 m with 1 in the east.
class Structures : public testing::Test {
 protected:
  Structures() {
    FlowSettings settings;
    settings.tracers.list.resize(1);
    state = allocate_flow_state(settings, mesh);
    state.clock.flow_time_step = 1.0;
    state.masses.v2dpar.fill(100.0);
    // The columns at x = 0 and 10 m are deep, those from 20 m on shallow. With 100 m² to a point,
    // a deep one holds 300 m³, which the limit on the culvert's discharge is checked against.
    for (int i = 0; i < mesh.npoin; ++i) {
      state.flow.h[i] = mesh.x[i] < 15.0 ? 3.0 : 2.0;
      state.tracers[0].t[i] = mesh.x[i] < 15.0 ? 7.0 : 1.0;
    }
  }

  Weirs read_weirs(WeirType type, const std::string& text) {
    TextInput input("Q2DSEU", text);
    return lecsng(input, {.weir_count = 1, .weir_type = type}, mesh, state);
  }
  Conduits<Conduit> read_culvert(const std::string& line) {
    // The 0.5 is the relaxation: the first step passes half of the steady discharge.
    TextInput input("Q2DSIP", "title\n0.5 9\nheading\n" + line);
    return lecsip(input, 1, mesh, state);
  }
  Conduits<Tube> read_tube(const std::string& line) {
    TextInput input("Q2DBUS", "title\n1\nheading\n" + line);
    return lecbus(input, 1, mesh, state);
  }
  /// One breach along the middle column.
  std::vector<Breach> read_breach(const std::string& opening, const std::string& line = "2\n#\n20 -1\n20 21\n") {
    // The default line runs from (20, -1) to (20, 21), past both banks, so it takes in the whole
    // middle column.
    TextInput input("Q2DBRC", "#\n1\n#\n5\n#\n#\n" + opening + "\n#\n" + line);
    return lecbreach(input, mesh, state.flow.zf);
  }

  ListingCapture listing;
  FeMesh mesh = rectangle_mesh({.nx = 4, .ny = 2, .dx = 10.0, .dy = 10.0});
  FlowState state;
  // Bound to a member of state. The constructor assigns a new value to the same object, so the
  // reference stays good.
  std::vector<NodeSource>& sources = state.forcing.structure_sources;
};

// Point 7 at 3 m feeds point 9 at 2 m through 2 m². The losses 0.5 + 0.5 + 1 make K = 2, so the
// steady discharge is 2 · √(2g · 1 / 2) = 6.264 m³/s.
TEST_F(Structures, CulvertRelaxesCarriesTheTracerAndSparesATenthOfTheWater) {
  auto culverts = read_culvert("7 9 0 60 0.5 0.5 1 1 2 0.5 0 0 0 90");
  siphon(culverts, g, state);
  constexpr double half = 0.5 * 6.2641839053;
  ASSERT_EQ(sources.size(), 2U);
  EXPECT_EQ(sources[0].node, 6);
  EXPECT_NEAR(sources[0].discharge, -half, 1e-9);
  EXPECT_NEAR(sources[1].discharge, half, 1e-9);
  EXPECT_NEAR(sources[1].u, 0.0, 1e-9);
  // The speed is half / 2 through the section, times cos 60° for the tilt of the outlet; the plan
  // angle of 90° turns it wholly along y.
  EXPECT_NEAR(sources[1].v, 0.25 * half, 1e-9);
  EXPECT_EQ(sources[1].tracer_values[0], 7.0);

  // Over 100 s even the first step's 3.13 m³/s would take 313 m³ from a point that holds 300, so
  // the discharge is cut to 0.9 · 300 / 100 = 2.7.
  state.clock.flow_time_step = 100.0;
  siphon(culverts, g, state);
  EXPECT_NEAR(sources[1].discharge, 2.7, 1e-12);
}

TEST_F(Structures, TubeJetFollowsTheWaterWhicheverEndComesFirst) {
  auto tubes = read_tube("9 7 0.5 0.5 1 1 2 1 0 0.5 0 0");
  buse(tubes, g, state);
  // Full, with its inlet's, line's and outlet's losses: K = 2 under a head of 1 m.
  EXPECT_NEAR(sources[0].discharge, 2.0 * std::sqrt(2 * g / 2.0), 1e-12);
  // The line names point 9 first, so source 0 is the receiving end; the jet still points east,
  // from 7 to 9.
  EXPECT_NEAR(sources[0].u, std::sqrt(2 * g / 2.0), 1e-12);

  // The level stays at 3.1 - 0.1 = 3 m, above the other end's 2 m, but no water covers the bed: a
  // difference in level alone must not drive a flow.
  state.flow.zf[6] = 3.1;
  state.flow.h[6] = -0.1;
  buse(tubes, g, state);
  EXPECT_EQ(sources[0].discharge, 0.0);
}

// Over the crest of 2.1 m the west side's 3 m gives 0.4 · √(2g) · 0.9^1.5 = 1.5128 m²/s,
// undisturbed by the east side's 2 m, which is below the crest. The third pair's crest of 4 m is
// above both levels, so that pair becomes a wall.
TEST_F(Structures, BoundaryWeirPrescribesItsDischargeOnBothSides) {
  const Weirs weirs =
      read_weirs(WeirType::boundary_conditions, "#\n1 0\n#\n#\n3\n#\n1 6 11\n#\n5 10 15\n#\n2.1 2.1 4\n#\n3*0.4\n");
  clsing(weirs, g, 1.0, mesh, state);
  weir_boundary_types(weirs, state);
  const BoundaryValues& boundary = state.boundary;
  const TracerBoundaryValues& tracer = state.tracers[0].boundary;
  const auto [a, b] = boundary.weir_pairs.at(1);
  EXPECT_EQ(mesh.boundary.nbor[a], 5);
  // Side A is the west edge and side B the east one: the water leaves A westwards, through its own boundary, and
  // comes into B westwards, as the outward normals of the two edges say, whichever way the lists run.
  EXPECT_NEAR(3.0 * boundary.ubor[a], -1.5127712319, 1e-9);
  // The unit discharge is divided by the depth of its own side, so the shallower side B runs
  // faster: 0.756 against 0.504 m/s.
  EXPECT_NEAR(2.0 * boundary.ubor[b], -1.5127712319, 1e-9);
  EXPECT_EQ(boundary.vbor[b], 0.0);
  EXPECT_EQ(boundary.liubor[b], BoundaryType::prescribed_velocity);
  // Water that leaves takes its own tracer along, so side A stays free; water that enters side B
  // has to be given side A's 7.
  EXPECT_EQ(tracer.litbor[a], BoundaryType::free);
  EXPECT_EQ(tracer.litbor[b], BoundaryType::prescribed);
  EXPECT_EQ(tracer.tbor[b], 7.0);
  for (const int dry : boundary.weir_pairs.at(2)) {
    EXPECT_EQ(boundary.lihbor[dry], BoundaryType::wall);
    EXPECT_EQ(tracer.litbor[dry], BoundaryType::wall);
  }
}

// A pair whose crest spills onto a side too shallow to carry its discharge passes what the upstream side lets out,
// whichever side that is and whatever the other side's own flux; other pairs pass the mean of their two sides, and
// nothing where either side carries less than 1e-4 m³/s.
TEST(WeirPairs, PassTheUpstreamSidesOutflowWhereTheCrestSpills) {
  struct Case {
    std::array<double, 2> outflow;
    bool spills;
    std::array<double, 2> passed;
  };
  // The mean of 12 out and 10 in is 11. Where the crest does not spill, a side at 0 blocks the
  // pair; where it spills but neither side lets water out, as with -2 and 0, nothing passes.
  for (const Case& c : {Case{{12.0, 0.0}, true, {12.0, -12.0}}, Case{{0.0, 12.0}, true, {-12.0, 12.0}},
                        Case{{12.0, -3.0}, true, {12.0, -12.0}}, Case{{12.0, 0.0}, false, {0.0, 0.0}},
                        Case{{12.0, -10.0}, false, {11.0, -11.0}}, Case{{-2.0, 0.0}, true, {0.0, 0.0}}}) {
    std::vector<double> outflow(c.outflow.begin(), c.outflow.end());
    balance_weir_pair(outflow, {0, 1}, c.spills);
    EXPECT_EQ(outflow[0], c.passed[0]) << c.outflow[0] << " " << c.outflow[1] << " " << c.spills;
    EXPECT_EQ(outflow[1], c.passed[1]) << c.outflow[0] << " " << c.outflow[1] << " " << c.spills;
  }
}

// Each row of a point gives x, y and the crest level, then side A's mesh point twice and side B's
// twice. The crest stands at x = 15, between the columns at 10 and 20 m.
const std::string interior_weir = "#\n1 0\n#\n#\n3\n15 0 2.1 2 2 3 3\n15 10 2.1 7 7 8 8\n15 20 2.1 12 12 13 13\n";

// Each call closes half of the gap to the steady discharge: 0.5, then 0.5 + 0.25 = 0.75. An end
// point takes half of one 10 m segment and the middle point half of two, hence 5 and 10 m.
TEST_F(Structures, InteriorWeirSharesItsRelaxedDischargeBetweenItsPoints) {
  Weirs weirs = read_weirs(WeirType::nodal_sources, interior_weir);
  for (const double reached : {0.5, 0.75}) {
    calcul_q_weir(weirs, mesh, state);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(sources[2 * i + 1].discharge, reached * (i == 1 ? 10.0 : 5.0) * 1.5127712319, 1e-6);
      EXPECT_EQ(sources[2 * i].discharge, -sources[2 * i + 1].discharge);
      EXPECT_NEAR(sources[2 * i + 1].tracer_values[0], 7.0, 1e-12);
    }
  }
}

TEST_F(Structures, InteriorWeirKeepsAUniformTracerWhereTheFlowTurns) {
  Weirs weirs = read_weirs(WeirType::nodal_sources, interior_weir);
  state.tracers[0].t.fill(4.0);
  // Lifts side B's mean level along the second segment to (2 + 4.5) / 2 = 3.25 m against 3 m, so
  // that segment runs from B to A while the first runs from A to B. The middle point gets both
  // signs, and its tracer must still come out as 4.
  state.flow.h[12] = 4.5;
  calcul_q_weir(weirs, mesh, state);
  ASSERT_LT(weirs.lines[0].segments[0].qp0 * weirs.lines[0].segments[1].qp0, 0.0);
  EXPECT_NEAR(sources[3].tracer_values[0], 4.0, 1e-12);
}

TEST_F(Structures, InteriorWeirWaterRunsDownTheCrest) {
  std::string text = interior_weir;
  // The second number of the header switches on the velocity along the crest; the header holds the
  // first match of the search.
  text.replace(text.find("1 0"), 3, "1 1");
  Weirs weirs = read_weirs(WeirType::nodal_sources, text);
  state.friction.nkfrot.assign(mesh.npoin, FrictionLaw::strickler);
  state.friction.chestr.fill(40.0);
  state.flow.h[6] = 2.99;  // side A falls northwards from its first point, 1 mm in 10 m; side B is level
  calcul_q_weir(weirs, mesh, state);
  // Strickler on the head of 2.995 m over the crest of 2.1 m: 40 · 0.895^(2/3) · √0.001, and no crossing part in y.
  const auto& [a, b] = weirs.lines[0].points[0].sides;
  EXPECT_NEAR(a.v, 40.0 * std::cbrt(0.895 * 0.895) * std::sqrt(0.001), 1e-12);
  EXPECT_EQ(b.v, 0.0);
}

// Trigger option 1 starts at time 0, lasts 100 s and ends at 1 m: at 50 s the bed is 5 + (1 - 5) ·
// 0.5 = 3 m.
TEST_F(Structures, BreachSinksLinearlyFromTimeZeroAndOnlyInItsBand) {
  state.flow.zf.fill(5.0);
  auto breaches = read_breach("1\n#\n0\n#\n100\n#\n1");
  for (const auto& [time, level] : {std::pair{0.0, 5.0}, {50.0, 3.0}, {101.0, 1.0}}) {
    // The result tells whether the bed changed, which at time 0 it has not yet.
    EXPECT_EQ(breach(breaches, time, state.flow), time > 0.0);
    for (int i = 0; i < mesh.npoin; ++i) EXPECT_DOUBLE_EQ(state.flow.zf[i], i % 5 == 2 ? level : 5.0);
  }
}

TEST_F(Structures, BreachTriggers) {
  const auto opens = [&](const std::string& opening) {
    // Reset for each case, since a breach that opened earlier has lowered the bed.
    state.flow.zf.fill(0.0);
    auto breaches = read_breach(opening);
    breach(breaches, 0.0, state.flow);
    return breach(breaches, 1.0, state.flow);
  };
  EXPECT_FALSE(opens("1\n#\n-1\n#\n0\n#\n-1"));
  EXPECT_TRUE(stops_with("UNKNOWN TRIGGER OPTION 4", [&] { opens("4\n#\n0\n#\n-1\n#\n1.5"); }));
  // Option 2 compares the water along the line, here 2 m, with the last number: 2.5 keeps the
  // breach shut, 1.5 opens it.
  EXPECT_FALSE(opens("2\n#\n0\n#\n-1\n#\n2.5"));
  EXPECT_FALSE(listing.contains("CREATION OF BREACH"));
  EXPECT_TRUE(opens("2\n#\n0\n#\n-1\n#\n1.5"));
  // Option 3 looks at a chosen point instead: point 1 stands at 3 m, over the 2.5 m that the line
  // does not reach.
  EXPECT_TRUE(opens("3\n#\n0\n#\n-1\n#\n1\n#\n2.5"));
  EXPECT_TRUE(listing.contains("CREATION OF BREACH :    1"));
  // The dry bed at 0 m is above the threshold of -3 m, but without water it must not trigger.
  state.flow.h.fill(0.0);
  EXPECT_FALSE(opens("2\n#\n0\n#\n-1\n#\n-3"));
}

TEST_F(Structures, BadFilesStopTheRun) {
  // The texts end at or just after the fault, so a reader that missed it would stop with another
  // message.
  const std::pair<const char*, const char*> weirs[] = {{"#\n2 0\n", "DIFFERENT FROM THE ONE GIVEN"},
                                                       {"#\n1\ntext\n", "WEIRS DATA FILE\n          AT LINE 2"},
                                                       {"#\n1 2\n", "FOR THE TANGENTIAL VELOCITY"},
                                                       {"#\n1 0\n#\n", "UNEXPECTED END OF FILE"},
                                                       {"#\n1 0\n#\n#\n1\n", "AT LEAST TWO POINTS"},
                                                       {"#\n1 0\n#\n#\n2000000000\n", "TOO SHORT"},
                                                       {"#\n1 0\n#\n#\n2\n#\n1 7\n", "POINT 7 IS NOT A BOUNDARY POINT"},
                                                       {"#\n1 0\n#\n#\n2\n#\n1 1\n", "COINCIDE"},
                                                       {"#\n1 0\n#\n#\n2\n#\n1 6\n#\n5 x\n", "FOR SIDE NUMBER 2"}};
  for (const auto& row : weirs)
    EXPECT_TRUE(stops_with(row.second, [&] { read_weirs(WeirType::boundary_conditions, row.first); }));
  EXPECT_TRUE(stops_with("NOT IMPLEMENTED", [&] { read_weirs(WeirType{3}, "#\n1 0\n"); }));
  EXPECT_TRUE(stops_with("POINT 16 IS NOT IN THE MESH", [&] { read_culvert("7 16 0 0 1 1 1 1 2 1 0 0 0 0"); }));
  // The discharge divides by the sum of the losses, so a sum of 0 has to be refused on reading.
  EXPECT_TRUE(stops_with("HEAD LOSSES MUST BE POSITIVE", [&] { read_culvert("7 9 0 0 0 0 0 0 2 0 0 0 0 0"); }));
  EXPECT_TRUE(stops_with(
      "POUR LE SIPHON 1", [&] { read_culvert("7 9 0"); }, Language::french));
  EXPECT_TRUE(stops_with("THE WIDTH MUST BE POSITIVE", [&] { read_tube("9 7 1 1 1 1 0 1 0 1 0 0"); }));
  EXPECT_TRUE(stops_with("FINAL LEVEL CANNOT BE READ", [&] { read_breach("1\n#\n0\n#\n100\n#\nx"); }));
  // Two equal points give a line without length or direction.
  EXPECT_TRUE(stops_with("DEFINITION OF BREACH", [&] { read_breach("1\n#\n0\n#\n1\n#\n1", "2\n#\n1 1\n1 1\n"); }));
}

}  // namespace
}  // namespace quirval::test
