// A level mouth whose walls turn away from its ends: the characteristics of a Thompson boundary keep the flood beside
// the ends at the mouth's own speeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "frame/format.h"
#include "irregular_channel.h"

namespace quirval::test {
namespace {

struct Speeds {
  double beside_ends = 0;  ///< the largest within 100 m of an end of the mouth, m/s
  double mouth_mean = 0;   ///< the largest mean over the mouth's points, m/s
};

/// A flood of 4 m in 3 hours through 300 m of the west side of a basin 3 km by 1 km, 6 m deep, on irregular cells of
/// 12.5 m, beyond whose ends the walls turn 45° away from the mouth.
Speeds flood(const std::string& steering) {
  constexpr double cell = 12.5, time_step = 15;
  Triangulation mesh = triangulate({.nx = static_cast<int>(3000 / cell),
                                    .ny = static_cast<int>(1000 / cell),
                                    .dx = cell,
                                    .dy = cell,
                                    .jitter = 0.2,
                                    .shuffle = true,
                                    .random_diagonals = true});
  const auto shore = [](double y) { return std::max(0.0, 300 - y) + std::max(0.0, y - 600); };
  for (std::size_t p = 0; p < mesh.x.size(); ++p) mesh.x[p] += shore(mesh.y[p]) * (1 - mesh.x[p] / 3000);
  const FlowCase basin(
      std::move(mesh), [](double, double) { return -6.0; },
      [&](double x, double y) {
        return std::abs(x - shore(y)) < 1e-6 && y >= 300 && y <= 600 ? level_codes : wall_codes;
      });
  const Outcome outcome =
      basin.run(compose("TIME STEP = {}\nGRAPHIC PERIOD = {}\nLISTING PERIOD = 1000000\n{}{}", time_step,
                        static_cast<int>(300 / time_step), basin_flood_keywords(), steering));
  if (!outcome.correct()) throw std::runtime_error(outcome.tail());
  const Results results = read_results();
  Speeds speeds;
  for (const auto& step : results.steps) {
    const std::vector<double>&u = step.at("VELOCITY U"), &v = step.at("VELOCITY V");
    double sum = 0;
    int count = 0;
    for (std::size_t p = 0; p < u.size(); ++p) {
      const double x = results.x[p], y = results.y[p], speed = std::hypot(u[p], v[p]);
      if (std::abs(x) < 1e-6 && y >= 300 && y <= 600) {
        sum += speed;
        ++count;
      }
      if (std::min(std::hypot(x, y - 300), std::hypot(x, y - 600)) < 100)
        speeds.beside_ends = std::max(speeds.beside_ends, speed);
    }
    if (count > 0) speeds.mouth_mean = std::max(speeds.mouth_mean, sum / count);
  }
  return speeds;
}

// With the level held as read the points beside the ends ran to 24.8 m/s, four times the mouth's mean.
TEST(TurnedMouth, ThompsonKeepsTheSpeedsBesideItsEndsWithinTwiceTheMouthsMean) {
  const Speeds speeds = flood("LIQUID BOUNDARY OPTIONS = 2\n");
  EXPECT_GT(speeds.mouth_mean, 0.3);
  EXPECT_LT(speeds.beside_ends, 2 * speeds.mouth_mean);
}

}  // namespace
}  // namespace quirval::test
