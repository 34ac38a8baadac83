// A level mouth whose end points are coded as the walls beside it, the walls turning from it, under a tide that fills
// and empties the basin through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "frame/format.h"
#include "irregular_channel.h"

namespace quirval::test {
namespace {

struct Row {
  std::string name;
  double turn = 0;  ///< degrees by which the walls turn from the mouth at its ends
  int tracer_scheme = 13;
  int treatment = 2;  ///< of the linear system: 1 the depth and the velocities solved together, 2 the wave equation
  double depth_weight = 0;  ///< `IMPLICITATION FOR DEPTH`; 0 leaves the default
};

/// A basin 3 km by 1 km and 6 m deep in irregular cells of 25 m, a mouth over 300 m of its west side whose end points
/// are walls, and a tide of 2 m over six hours that brings a dye of 1 g/L in and takes it out again.
struct Tide {
  double largest_speed = 0;  ///< within 60 m of the mouth's ends, over every written step, m/s
  double mean_speed = 0;     ///< through the mouth at the tide's fastest rise, if the basin rose with it, m/s
  double volume_error = 0;   ///< the balance's relative error cumulated on the volume
  double dye_lost = 0, dye_entered = 0, dye_low = 0, dye_high = 0;
};

Tide tide_through(const Row& row) {
  constexpr double depth = 6, amplitude = 2, period = 21600, cell = 25;
  const FlowCase basin(
      turned_mouth_basin(cell, row.turn), [](double, double) { return -depth; },
      [](double x, double y) {
        return x == 0 && y > 300 && y < 600 ? BoundaryCodes{5, 4, 4, 5} : wall_codes;
      });
  const Outcome outcome = basin.run(
      compose(
          "TIME STEP = 30\nGRAPHIC PERIOD = 10\nLISTING PERIOD = 1000000\n{}TYPE OF ADVECTION = 1;5;{};1\n"
          "TREATMENT OF THE LINEAR SYSTEM = {}\nNUMBER OF TRACERS = 1\nNAMES OF THE TRACERS = 'DYE             G/L'\n"
          "PRESCRIBED TRACER VALUES = 1.\nINITIAL VALUES OF THE TRACERS = 0.\nDIFFUSION OF TRACERS = NO\n"
          "GRAPHIC VARIABLES = 'U,V,H,T1'\n",
          basin_flood_keywords(period), row.tracer_scheme, row.treatment) +
      (row.depth_weight > 0 ? compose("IMPLICITATION FOR DEPTH = {}\n", row.depth_weight) : std::string()));
  EXPECT_TRUE(outcome.correct()) << outcome.tail();
  if (!outcome.correct()) return {};
  const Results results = read_results();

  Tide tide;
  const double area = basin.integral(std::vector<double>(results.x.size(), 1.0));
  tide.mean_speed = area * amplitude * 2 * std::numbers::pi / period / (300 * depth);
  tide.dye_low = 1, tide.dye_high = 0;
  for (const auto& step : results.steps) {
    const std::vector<double>&u = step.at("VELOCITY U"), &v = step.at("VELOCITY V"), &dye = step.at("DYE");
    for (std::size_t p = 0; p < u.size(); ++p) {
      tide.dye_low = std::min(tide.dye_low, dye[p]);
      tide.dye_high = std::max(tide.dye_high, dye[p]);
      for (const double end : {300.0, 600.0})
        if (std::hypot(results.x[p], results.y[p] - end) <= 60)
          tide.largest_speed = std::max(tide.largest_speed, std::hypot(u[p], v[p]));
    }
  }
  tide.volume_error = outcome.value_after("RELATIVE ERROR CUMULATED ON VOLUME:");
  tide.dye_lost = outcome.value_after("TOTAL QUANTITY LOST               :");
  tide.dye_entered = outcome.value_after("QUANTITY ENTERED THROUGH LIQ. BND.:");
  return tide;
}

class WalledMouth : public testing::TestWithParam<Row> {};

// The water that the mouth's end points carry across the segments to the wall points at its ends passes in and out
// with the tide: the volume's balance closes to round-off, the dye's too by the conservative schemes, and the dye stays
// within what enters and what stood there. Where that segment let nothing through, the flood squeezed past the end
// points, beyond twice the mouth's mean speed where the walls turn 30° from it; under the coupled system, where its
// share was taken at the last step's velocities alone, the wall point beside each end ran away. Where the walls turn
// 45° or 60°, the wall point at each end kept the end point's velocity and ran along the wall with it, and the two
// drove each other to several times the tide's speed.
TEST_P(WalledMouth, PassesTheTideAcrossItsEndsAndKeepsTheBalances) {
  const Tide tide = tide_through(GetParam());
  EXPECT_LT(tide.largest_speed, 2 * tide.mean_speed) << "mean speed through the mouth " << tide.mean_speed;
  EXPECT_LT(std::abs(tide.volume_error), 1e-12);
  EXPECT_GT(tide.dye_entered, 0);
  EXPECT_LT(std::abs(tide.dye_lost), 1e-12 * tide.dye_entered);
  EXPECT_GE(tide.dye_low, -1e-9);
  EXPECT_LE(tide.dye_high, 1 + 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Rows, WalledMouth,
                         testing::Values(Row{"Turn10Edges", 10, 13}, Row{"Turn30Edges", 30, 13},
                                         Row{"Turn30Psi", 30, 5}, Row{"Turn30NScheme", 30, 4},
                                         Row{"Turn30Coupled", 30, 13, 1}, Row{"Turn45Edges", 45, 13},
                                         Row{"Turn45Coupled", 45, 13, 1}, Row{"Turn60Edges", 60, 13},
                                         Row{"Turn60Coupled", 60, 13, 1}, Row{"Turn45EdgesWeight055", 45, 13, 2, 0.55},
                                         Row{"Turn45CoupledWeight055", 45, 13, 1, 0.55},
                                         Row{"Turn60CoupledWeight055", 60, 13, 1, 0.55}),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace quirval::test
