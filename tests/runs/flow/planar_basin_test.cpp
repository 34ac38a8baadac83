// Thacker's planar solution in a paraboloid: a plane surface that tilts as the wet disc's centre orbits the basin's,
// the shoreline moving over the dry bed all round, by finite elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

using std::numbers::pi;
constexpr double g = 9.81, h0 = 0.1, radius = 1.0, eta = 0.5;  // bed −h0 (1 − r²/a²), orbit η of the wet disc
const double omega = std::sqrt(2 * g * h0) / radius;

double bed(double x, double y) { return -h0 * (1 - (x * x + y * y) / (radius * radius)); }

/// h = max(0, η h0 / a² (2 x cos ωt + 2 y sin ωt − η) − z), with u = −η ω sin ωt, v = η ω cos ωt where wet.
double exact_depth(double x, double y, double t) {
  return std::max(
      0.0,
      eta * h0 / (radius * radius) * (2 * x * std::cos(omega * t) + 2 * y * std::sin(omega * t) - eta) - bed(x, y));
}

struct Basin {
  std::string label;
  double cell;  ///< m
  std::string steering;
};

void PrintTo(const Basin& row, std::ostream* os) { *os << row.label; }

/// The relative L1 error of the depth after one period, on a 4 m square of irregular cells, no friction, 400 steps a
/// period.
double error_after_one_period(const Basin& row) {
  const int cells = static_cast<int>(std::lround(4 / row.cell));
  const FlowCase basin(triangulate({.nx = cells,
                                    .ny = cells,
                                    .dx = row.cell,
                                    .dy = row.cell,
                                    .x0 = -2,
                                    .y0 = -2,
                                    .jitter = 0.2,
                                    .random_diagonals = true}),
                       bed);
  basin.write_fields(
      "Q2DPRE", {{"VELOCITY U      M/S", [](double, double) { return 0.0; }},
                 {"VELOCITY V      M/S", [](double x, double y) { return exact_depth(x, y, 0) > 0 ? eta * omega : 0; }},
                 {"WATER DEPTH     M", [](double x, double y) { return exact_depth(x, y, 0); }},
                 {"BOTTOM          M", [](double x, double y) { return bed(x, y); }}});
  constexpr int steps = 400;
  const double period = 2 * pi / omega;
  const Outcome outcome = basin.run(
      compose("COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nLAW OF BOTTOM FRICTION = 0\n"
              "TIME STEP = {F12.8}\nNUMBER OF TIME STEPS = {}\nGRAPHIC PERIOD = {}\nLISTING PERIOD = 100000\n{}",
              period / steps, steps, steps, row.steering));
  if (!outcome.correct()) throw std::runtime_error(outcome.tail());
  const Results results = read_results();
  const std::vector<double>& h = results.last("WATER DEPTH");
  std::vector<double> gap(h.size()), exact(h.size());
  for (std::size_t p = 0; p < h.size(); ++p) {
    exact[p] = exact_depth(results.x[p], results.y[p], results.times.back());
    gap[p] = std::abs(h[p] - exact[p]);
  }
  return basin.integral(gap) / basin.integral(exact);
}

class PlanarBasin : public testing::TestWithParam<Basin> {};

// The shoreline moves over dry points that the flats hold at the velocity of the water beside them: held at rest, the
// flood would stall at its edge whatever the cells.
TEST_P(PlanarBasin, FollowsTheTiltingPlaneForAPeriod) { EXPECT_LT(error_after_one_period(GetParam()), 0.12); }

INSTANTIATE_TEST_SUITE_P(Defaults, PlanarBasin,
                         testing::Values(Basin{"cells004", 0.04, ""}, Basin{"cells002", 0.02, ""},
                                         Basin{"cells004_coupled", 0.04, "TREATMENT OF THE LINEAR SYSTEM = 1\n"}),
                         [](const testing::TestParamInfo<Basin>& row) { return row.param.label; });

const std::string edges = "TYPE OF ADVECTION = 14;5;1;1\n";
// Upwound by half an element, as by default, the depth takes a streamline diffusion whose error falls with the cells;
// on the coarsest it is left centred, which this flow, slow for its waves, does not need upwound.
const std::string centred_depth = "SUPG OPTION = 2;0\n";

INSTANTIATE_TEST_SUITE_P(EdgeSchemeVelocity, PlanarBasin,
                         testing::Values(Basin{"cells008_centred_depth", 0.08, edges + centred_depth},
                                         Basin{"cells004", 0.04, edges}, Basin{"cells002", 0.02, edges},
                                         Basin{"cells004_coupled", 0.04,
                                               edges + "TREATMENT OF THE LINEAR SYSTEM = 1\n"}),
                         [](const testing::TestParamInfo<Basin>& row) { return row.param.label; });

}  // namespace
}  // namespace quirval::test
