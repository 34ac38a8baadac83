/*
 * Checks how floats are released, moved, removed and written to file, and how drifts are shown
 * over a schedule of steps. The flows are uniform, so each expected place is the start plus speed
 * times time, and a float that crosses an open side is dropped. Drogues owns the set of floats,
 * which the tests fill through floats() before derive moves them and writes those steps that the
 * period selects. Drifts takes its schedule from a hook and is asked for its result after each
 * step.
 */
#include <gtest/gtest.h>

#include "frame/text/text_output.h"
#include "library/advection/particles/drifts.h"
#include "library/advection/particles/drogues.h"
#include "library/advection/tracing_basin.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

// The file pads the names of its variables to 32 characters, so a name of one letter needs 31
// blanks.
const std::string blanks(31, ' ');

TEST(Floats, AreMovedDroppedAndWritten) {
  TracingBasin basin({.open = true});
  const ScratchDirectory directory;
  // Declared after directory, so the file is closed before the directory goes.
  TextOutput file("Q2DFLO");
  Drogues drogues(basin.streamline, {.drogue_capacity = 4, .drogue_period = 3}, &file);
  // Tags may repeat: the second and third floats leave together, and the first stays.
  for (const auto& [tag, x] : {std::pair{7, 10.0}, {7, 85.0}, {8, 86.0}, {9, 20.0}})
    drogues.floats().add_particle(tag, Coordinates{x, 30.0});
  const Vector u = basin.uniform(1.0), v = basin.uniform(0.25);
  // With a period of 3, steps 1 and 3 are written, and 2 and 4 are not. The time 3600 is padded to
  // 12 characters; 1e7 needs 13 and must still appear in full.
  for (int step = 1; step <= 4; ++step) drogues.derive({.u = u, .v = v, .dt = 10.0}, {step, step == 1 ? 3600.0 : 1e7});

  EXPECT_EQ(read_file("Q2DFLO"),
            "TITLE = \"DROGUES FILE\"\n"
            "VARIABLES = \"LABELS\",\"X" +
                blanks + "\",\"Y" + blanks +
                "\",\"COLOUR\"\n"
                "ZONE DATAPACKING=POINT, T=\"G_   3600.0000 seconds\", I=   4, SOLUTIONTIME=   3600.0000\n"
                "     7,     20.00000000,     32.50000000, 1\n"
                "     7,     95.00000000,     32.50000000, 1\n"
                "     8,     96.00000000,     32.50000000, 1\n"
                "     9,     30.00000000,     32.50000000, 1\n"
                "ZONE DATAPACKING=POINT, T=\"G_10000000.0000 seconds\", I=   2, SOLUTIONTIME=10000000.0000\n"
                "     7,     40.00000000,     37.50000000, 1\n"
                "     9,     50.00000000,     37.50000000, 1\n");
}

TEST(Floats, InPrismsHaveAHeight) {
  TracingBasin basin({.cells = 5});
  const ListingCapture french(Language::french);
  std::vector<double> elevations;
  // One full plane of npoin heights after another, from the bottom at −4 to the surface at 2.
  for (const double z : {-4.0, 0.0, 2.0}) elevations.insert(elevations.end(), basin.mesh.npoin, z);
  const ScratchDirectory directory;
  TextOutput file("Q2DFLO");
  const PrismGrid grid{.axis = ThirdAxis::elevation, .nplan = 3, .elevations = elevations};
  Drogues drogues(basin.streamline, {.drogue_capacity = 2, .grid = grid}, &file);
  ParticleSet& floats = drogues.floats();
  EXPECT_TRUE(stops_with("BELOW THE BOTTOM", [&] { floats.add_particle(1, Coordinates{50, 50, -4.1}); }));
  EXPECT_TRUE(stops_with("FLOAT     1 ABOVE FREE SURFACE", [&] { floats.add_particle(1, Coordinates{50, 50, 2.1}); }));
  floats.add_particle(1, Coordinates{0.0, 0.0, 0.0});
  // A float exactly on the middle plane belongs to the layer above it, counted from 0. The two
  // refused releases have left nothing in the set, so this float is the first.
  EXPECT_EQ(floats.particles[0].foot.eta, 1);

  Vector u = allvec("U", 3 * basin.mesh.npoin), w = u;
  u.fill(1.0);
  // In 10 s the float sinks 0.5 m from the middle plane, so it has to change from the upper layer
  // to the lower one.
  w.fill(-0.05);
  drogues.derive({.u = u, .v = u, .dt = 10.0, .w = &w}, {1, 10.0});
  EXPECT_TRUE(read_file("Q2DFLO").starts_with("TITLE = \"FICHIER DES FLOTTEURS\"\n"));
  EXPECT_NE(read_file("Q2DFLO").find("\",\"COTE Z          M               \",\"COLOUR\"\n"), std::string::npos);
  EXPECT_TRUE(read_file("Q2DFLO").ends_with("     1,     10.00000000,     10.00000000,     -0.50000000, 1\n"));
}

TEST(Floats, ReleaseAndRemoval) {
  TracingBasin basin({});
  ParticleSet set(basin.streamline, 3);
  EXPECT_TRUE(stops_with("OUT OF THE DOMAIN", [&] { set.add_particle(1, Coordinates{100.001, 50.0}); }));
  // A point on the side itself still counts as inside.
  set.add_particle(1, Coordinates{100.0, 50.0});
  set.add_particle(2, Foot{.shp = {0.0, 1.0, 0.0}, .elt = 17});
  // All the weight is on vertex 1 of element 17, so the position must be exactly that of the mesh
  // point there.
  EXPECT_EQ(set.particles[1].position.x, basin.mesh.x[basin.mesh.ikle(17, 1)]);
  set.add_particle(3, Coordinates{5.0, 5.0});
  EXPECT_TRUE(stops_with("GREATER THAN:\n 3", [&] { set.add_particle(4, Coordinates{5.0, 5.0}); }));
  // Removing a tag that no float has changes nothing.
  set.del_particle(99);
  set.del_particle(1);
  ASSERT_EQ(set.size(), 2);
  EXPECT_EQ(set.particles[0].tag, 2);
  EXPECT_TRUE(stops_with("AT LEAST 1: 0", [&] { Drogues(basin.streamline, {.drogue_period = 0}, nullptr); }));
}

TEST(Floats, TheRandomWalkSpreadsWithTheViscosityOverTheSchmidtNumber) {
  TracingBasin basin({});
  constexpr int count = 20000;
  Drogues drogues(basin.streamline, {.drogue_capacity = count, .stochastic = true}, nullptr);
  const Foot centre = basin.points({{50.0, 50.0}}).feet[0];
  for (int tag = 0; tag < count; ++tag) drogues.floats().add_particle(tag, centre);
  const Vector still = basin.uniform(0.0), visc = basin.uniform(0.3);
  for (int step = 1; step <= 10; ++step) drogues.derive({.u = still, .v = still, .dt = 4.0, .visc = &visc}, {step});

  double xx = 0.0, yy = 0.0, xy = 0.0;
  for (const Particle& particle : drogues.floats().particles) {
    const double x = particle.position.x - 50, y = particle.position.y - 50;
    xx += x * x / count;
    yy += y * y / count;
    xy += x * y / count;
  }
  // 2 · 0.3 · 40 s / 0.72 = 33.3 m², a spread of 5.8 m. The sides are 50 m away, more than eight
  // times that, so the sums above may divide by the full count.
  const double variance = 2 * 0.3 * 40.0 / 0.72;
  RecordProperty("variance_ratios", compose("{F6.4} {F6.4}", xx / variance, yy / variance));
  EXPECT_NEAR(xx / variance, 1.0, 0.05);
  EXPECT_NEAR(yy / variance, 1.0, 0.05);
  EXPECT_NEAR(xy / variance, 0.0, 0.05);
}

// The hook keeps its own copy of the periods, so the argument may be a temporary. The schedule
// must have room for them all, as copy does not check.
ParticleHooks with_schedule(const std::vector<DriftPeriod>& periods) {
  return {.lagran = [periods](std::span<DriftPeriod> schedule) { std::ranges::copy(periods, schedule.begin()); }};
}

TEST(Drifts, TheOneThatEndedLastIsShown) {
  TracingBasin basin({.open = true});
  Drifts drifts(basin.streamline, 4, with_schedule({{2, 5}, {1, 3}, {4, 5}, {7, 7}}));
  const Vector u = basin.uniform(1.0), v = basin.uniform(0.0);
  // A drift covers (last − first) steps of 4 m: 8 m for {1, 3} and 12 m for {2, 5}. At step 5 the
  // drift {4, 5} ends too, with 4 m, and the one earlier in the schedule is shown. The last one
  // starts and ends at step 7, so it shows 0.
  const double shown[] = {0, 0, 8, 8, 12, 12, 0};
  for (int step = 1; step <= 7; ++step) {
    drifts.derlag(u, v, 4.0, step);
    for (int node = 0; node < basin.mesh.npoin; ++node) {
      // A drift that went past the side at x = 100 is shown as 0, not as the part covered inside.
      const bool left = basin.mesh.x[node] + shown[step - 1] > 100.0;
      ASSERT_NEAR(drifts.drift_x()[node], left ? 0.0 : shown[step - 1], 1e-9) << "step " << step;
      ASSERT_NEAR(drifts.drift_y()[node], 0.0, 1e-9);
    }
  }
}

TEST(Drifts, NeedAValidSchedule) {
  TracingBasin basin({.cells = 2});
  EXPECT_TRUE(stops_with("YOU CALL SUBROUTINE LAGRAN", [&] { Drifts(basin.streamline, 1, {}); }));
  // Steps count from 1, and a drift may not end before it starts.
  for (const DriftPeriod period : {DriftPeriod{0, 3}, {4, 3}})
    EXPECT_TRUE(stops_with("DRIFT 1 RUNS FROM STEP", [&] { Drifts(basin.streamline, 1, with_schedule({period})); }));
}

}  // namespace
}  // namespace quirval::test
