/*
 * Checks the values that a boundary file, keywords and a file of time series give to the open ends
 * of a small channel, and the test that decides when a frozen flow is computed again. Channel
 * writes the boundary lines, reads them, then numbers the liquid boundaries; after that conlit
 * fills in the values for given times, split by the class fractions of the active layer. A
 * contradictory input must stop the run, some of it already while the Channel is built.
 */
#include "sediment/driver/input/boundary_values.h"

#include <gtest/gtest.h>

#include "frame/text/text_input.h"
#include "sediment/driver/output/bed_watch.h"
#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

using namespace sediment;

/// A channel 2 m wide whose active layer holds 0.3 and 0.7 of two classes. Its east end is liquid boundary 1 and its
/// west end 2; each is given by the first nine columns of its lines.
struct Channel {
  Channel(const std::string& west, const std::string& east, std::vector<double> discharges = {}) {
    // Set before the boundaries are numbered, because a discharge that contradicts the boundary
    // type is refused there.
    settings.bedload.boundary_solid_discharges = std::move(discharges);
    std::string lines;
    for (int k = 0; k < mesh.npbound; ++k) {
      const int point = mesh.boundary.nbor[k];
      const double x = mesh.x[point];
      // After the nine chosen columns come two unused zeros and the numbers of the point and of
      // the boundary point, both from 1. Points on neither end are walls.
      lines += compose("{} 0 0 {} {}\n", x == 0 ? west : x == 4 ? east : "2 2 2 0 0 0 0 0 9.", point + 1, k + 1);
      if (x == 0) inlet[static_cast<int>(mesh.y[point])] = k;
      if (x == 4) outlet = k;
    }
    TextInput file("DNRCLI", lines);
    leclis(file, mesh, state.boundary);
    number_liquid_boundaries(state.boundary, mesh, settings);
    state.layers.fractions[0][0].fill(0.3);
    state.layers.fractions[1][0].fill(0.7);
  }

  // The times of one call share one forcing, and the next call builds a new one, so changed
  // settings or a newly opened file take effect. The boundary values stay in the state between
  // calls.
  void conlit(std::initializer_list<double> times) {
    BoundaryForcing forcing(settings, mesh, state.boundary, dnrliq);
    for (const double time : times) forcing.conlit(state.boundary, state.layers, time);
  }

  FeMesh mesh = rectangle_mesh({.nx = 4, .ny = 2});
  SedimentSettings settings = {.classes = {{}, {}}};
  SedimentState state = allocate_sediment_state(settings, mesh);
  FileDescriptor dnrliq;
  std::array<int, 3> inlet = {};
  int outlet = 0;
};

// In the eighth column 5 holds the bed, at the evolution of the ninth column, and 4 leaves it
// free, so that the 0.1 of `free_end` is not used.
const std::string free_end = "5 4 4 0 0 0 0 4 0.1", level_end = "4 5 5 0 0 0 0 5 0.1";

TEST(SedimentBoundaries, APrescribedEvolutionIsSharedOutOnce) {
  const ListingCapture listing;
  Channel channel(level_end, free_end);
  // Two times are needed: 0.1 shared by 0.3 gives 0.03, and sharing the result again at the second
  // time would give 0.009.
  channel.conlit({0.0, 1.0});
  const BoundaryValues& boundary = channel.state.boundary;
  EXPECT_EQ(boundary.liquid_boundary_count, 2);
  EXPECT_DOUBLE_EQ(boundary.ebor[0][channel.inlet[1]], 0.03);
  EXPECT_DOUBLE_EQ(boundary.ebor[1][channel.inlet[1]], 0.07);
  EXPECT_EQ(boundary.liqbor[channel.inlet[1]], BoundaryType::free);
  EXPECT_EQ(boundary.ebor[0][channel.outlet], 0.0);
}

TEST(SedimentBoundaries, ASolidDischargeFollowsItsProfile) {
  const ListingCapture listing;
  Channel channel("4 5 5 2. 0 0 0 4 0", free_end);
  channel.conlit({0.0});
  EXPECT_NEAR(channel.state.boundary.qbor[1][channel.inlet[1]], 0.7 * 2.0, 1e-14) << "the profile itself";
  // Discharges are listed by liquid boundary, so the 3.0 belongs to the west end.
  channel.settings.bedload.boundary_solid_discharges = {0.0, 3.0};
  channel.conlit({0.0});
  // The uniform profile spreads 3.0 over a width of 2 m. The middle point stands for two half
  // segments and gets 1.5, each corner for one and gets 0.75; the first class takes 0.3 of each.
  for (int y = 0; const double share : {0.75, 1.5, 0.75})
    EXPECT_NEAR(channel.state.boundary.qbor[0][channel.inlet[y++]], 0.3 * share, 1e-14);

  // A profile of zeros cannot be scaled to a discharge.
  channel.state.boundary.q2bor.fill(0.0);
  EXPECT_TRUE(stops_with("GIVE A SOLID DISCHARGE PROFILE", [&] { channel.conlit({0.0}); }));
  EXPECT_TRUE(stops_with("ON A WALL", [] { Channel("4 5 5 2. 0 0 0 2 0", free_end); }));
}

// Column 2 = 5 beside column 8 = 5 is what a copy of the flow's file gives an inlet: the held bed leaves the solid
// discharge free, and a discharge given for that boundary, which would not enter, stops the run.
TEST(SedimentBoundaries, AHeldBedTakesNoSolidDischarge) {
  const ListingCapture listing;
  const std::string held_and_fed = "4 5 5 2. 0 0 0 5 0.1";
  // In the accepted lists the held west end, boundary 2, has no entry or a zero; the 3.0 is for
  // the east end.
  for (const std::vector<double>& discharges : {std::vector<double>{}, {3.0}, {3.0, 0.0}}) {
    Channel channel(held_and_fed, free_end, discharges);
    channel.conlit({0.0});
    EXPECT_EQ(channel.state.boundary.liqbor[channel.inlet[1]], BoundaryType::free);
    EXPECT_EQ(channel.state.boundary.qbor[0][channel.inlet[1]], 0.0);
    EXPECT_DOUBLE_EQ(channel.state.boundary.ebor[0][channel.inlet[1]], 0.03);
  }
  EXPECT_TRUE(stops_with("WHERE THE BED IS HELD", [&] { Channel(held_and_fed, free_end, {0.0, 3.0}); }));
}

TEST(SedimentBoundaries, TheFileOfConcentrationsReplacesTheKeyword) {
  const ScratchDirectory directory;
  const ListingCapture listing;
  Channel channel(level_end, free_end);
  // The list runs through the classes of boundary 1, then those of boundary 2. The fourth value is
  // absent and counts as zero.
  channel.settings.suspension = {.on = true, .boundary_concentrations = {0.1, 0.2, 0.3}};
  channel.conlit({0.0});
  const PerClass& cbor = channel.state.boundary.cbor;
  EXPECT_EQ(cbor[1][channel.outlet], 0.2);
  EXPECT_EQ(cbor[0][channel.inlet[0]], 0.3);
  EXPECT_EQ(cbor[1][channel.inlet[0]], 0.0);

  write_file("DNRLIQ", "T CG(2)\ns kg/m3\n0 0\n10 5.3\n");
  channel.dnrliq = open_file("DNRLIQ", FileAction::read);
  channel.dnrliq.file_path = "DNRLIQ";
  channel.conlit({5.0});
  // Halfway between 0 and 5.3 the file gives 2.65 kg/m³, which over a grain density of 2650 kg/m³
  // is a volume share of 1e-3. Boundary 1 has no column and keeps the 0.2 of the keyword.
  EXPECT_DOUBLE_EQ(cbor[1][channel.inlet[0]], 1e-3);
  EXPECT_EQ(cbor[1][channel.outlet], 0.2);
  // A time past the last line of the file stops the run; the series is not extended.
  EXPECT_TRUE(stops_with("OUT OF RANGE", [&] { channel.conlit({10.002}); }));
}

TEST(ConstantFlow, ThawsOnceTheBedHasMovedByItsShareOfTheDepth) {
  Vector depth = allvec("H", 2), evolution = depth;
  depth.fill(2.0);
  evolution.fill(0.0);
  evolution[1] = -0.05;
  ConstantFlowTest test(depth, 0.05);
  // The limit is 0.05 · 2 m = 0.1 m, and each call adds 0.05 m of erosion, counted by its size.
  // The second call only reaches the limit, the third passes it and thaws the flow, and the count
  // then starts afresh.
  for (const bool frozen : {true, true, false, true}) EXPECT_EQ(test.keeps_frozen(true, evolution, depth), frozen);
  // A flow that is not to be frozen is computed whatever the bed has done.
  EXPECT_FALSE(test.keeps_frozen(false, evolution, depth));
}

}  // namespace
}  // namespace quirval::test
