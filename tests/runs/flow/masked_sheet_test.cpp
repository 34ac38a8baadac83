// What each treatment of tidal flats makes of a thin sheet of water left on a slope above a lake.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

// A basin of 200 m by 50 m in 80 by 20 jittered cells, walls all round, a hump 2 exp(−r²/20²) m at its centre, the
// lake at 1 m and a sheet over every point whose bed stands above it, Strickler 40, steps of 1 s, 300 s. On the hump's
// flanks, which slope by up to 0.086, such a sheet runs down at K h^(2/3) √S: 1.6 m/s at 5 cm, 0.7 at 2 cm, 0.34 at
// 5 mm, so that in 300 s it would cross the hump (20 m) many times. Masked dry elements (option 2) take out every
// triangle whose mean surface is not MINIMUM DEPTH above its highest bed point, and every triangle above it: on a slope
// that rises across a triangle by more than about one and a half times the sheet's depth, that is the whole sheet,
// which then stands still. The corrected gradients (options 1 and 3) let it drain.
struct Row {
  int option;
  double sheet;  ///< m
};

class MaskedSheet : public testing::TestWithParam<Row> {};

TEST_P(MaskedSheet, DrainsUnlessItsElementsAreMasked) {
  const auto [option, sheet] = GetParam();
  const Field hump = [](double x, double y) {
    const double r2 = (x - 100.0) * (x - 100.0) + (y - 25.0) * (y - 25.0);
    return 2.0 * std::exp(-r2 / 400.0);
  };
  const FlowCase basin(triangulate({.nx = 80, .ny = 20, .dx = 2.5, .dy = 2.5, .jitter = 0.2, .random_diagonals = true}),
                       hump);
  const Field zero = [](double, double) { return 0.0; };
  const Field depth = [&, sheet = sheet](double x, double y) {
    const double z = hump(x, y);
    return z < 1.0 ? 1.0 - z : sheet;
  };
  basin.write_fields("Q2DPRE", {{"VELOCITY U      M/S", zero},
                                {"VELOCITY V      M/S", zero},
                                {"WATER DEPTH     M", depth},
                                {"BOTTOM          M", hump}});
  const Outcome outcome = basin.run(compose(
      "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'p'\nLAW OF BOTTOM FRICTION = 3\n"
      "FRICTION COEFFICIENT = 40.\nTIDAL FLATS = YES\nTIDAL FLATS OPTION = {}\nTIME STEP = 1.\nDURATION = 300.\n"
      "GRAPHIC PERIOD = 300\nGRAPHIC VARIABLES = 'H,B'\n",
      option));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  const auto high_water = [&](std::size_t step) {
    std::vector<double> h = results.steps[step].at("WATER DEPTH");
    const std::vector<double>& z = results.steps[step].at("BOTTOM");
    for (std::size_t i = 0; i < h.size(); ++i)
      if (z[i] < 1.2) h[i] = 0.0;
    return basin.integral(h);
  };
  const double start = high_water(0), end = high_water(results.steps.size() - 1);
  ASSERT_GT(start, 0.0);
  if (option == 2) {
    EXPECT_NEAR(end / start, 1.0, 1e-6) << "masked, the sheet stands still";
  } else {
    EXPECT_LT(end / start, 0.5) << "the sheet drains";
  }
}

INSTANTIATE_TEST_SUITE_P(Options, MaskedSheet,
                         testing::Values(Row{1, 0.05}, Row{3, 0.05}, Row{2, 0.005}, Row{2, 0.02}, Row{2, 0.05}),
                         [](const auto& row) {
                           return compose("Option{}Sheet{}mm", row.param.option,
                                          static_cast<int>(std::lround(row.param.sheet * 1000)));
                         });

}  // namespace
}  // namespace quirval::test
