// The flow without its propagation step: only the advection step acts on it.
#include <gtest/gtest.h>

#include <cmath>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double omega = 0.01;  ///< of the solid-body rotation, rad/s

/// A basin 100 m square, 2 m deep, turning as a solid body about its centre, with a dye that rises eastwards.
class TurningBasin : public FlowCase {
 public:
  TurningBasin()
      : FlowCase(
            triangulate({.nx = 20, .ny = 20, .dx = 5, .dy = 5, .x0 = -50, .y0 = -50, .jitter = 0.2, .shuffle = true}),
            [](double, double) { return -2.0; }) {
    write_fields("Q2DPRE", {{"VELOCITY U      M/S", [](double, double y) { return -omega * y; }},
                            {"VELOCITY V      M/S", [](double x, double) { return omega * x; }},
                            {"WATER DEPTH     M", [](double, double) { return 2.0; }},
                            {"BOTTOM          M", [](double, double) { return -2.0; }},
                            {"DYE             G/L", [](double x, double) { return x + 100; }}});
  }

  Results run_frozen(const std::string& advection, int steps, double time_step = 2.0) const {
    const Outcome outcome = run(compose(
        "PROPAGATION = NO\nLAW OF BOTTOM FRICTION = 0\nTIME STEP = {}\nNUMBER OF TIME STEPS = {}\nGRAPHIC PERIOD = {}\nLISTING PERIOD = {}\n"
        "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nGRAPHIC VARIABLES = 'U,V,H,T1'\n"
        "NUMBER OF TRACERS = 1\nNAMES OF THE TRACERS = 'DYE             G/L'\nDIFFUSION OF TRACERS = NO\n{}",
        time_step, steps, steps, steps, advection));
    EXPECT_TRUE(outcome.correct()) << outcome.tail();
    return read_results();
  }
};

/// The point from which the rotation brings water to (x, y) in `t`.
std::pair<double, double> foot(double x, double y, double t) {
  const double c = std::cos(omega * t), s = std::sin(omega * t);
  return {c * x + s * y, -s * x + c * y};
}

// Half a turn: the velocity and the depth stay as they were given; the dye turns with the water unless all advection
// is off.
TEST(FrozenFlow, KeepsTheCurrentThatCarriesTheTracers) {
  const TurningBasin basin;
  for (const char* advection : {"ADVECTION OF VELOCITY = NO", "ADVECTION = NO"}) {
    SCOPED_TRACE(advection);
    const Results results = basin.run_frozen(advection, 314, 1.0);
    const bool carried = std::string_view(advection) == "ADVECTION OF VELOCITY = NO";
    const double t = results.times.back();
    ASSERT_NEAR(t, 314, 1e-9);
    for (std::size_t p = 0; p < results.x.size(); ++p) {
      const double x = results.x[p], y = results.y[p];
      EXPECT_EQ(results.last("VELOCITY U")[p], results.steps.front().at("VELOCITY U")[p]);
      EXPECT_EQ(results.last("VELOCITY V")[p], results.steps.front().at("VELOCITY V")[p]);
      EXPECT_EQ(results.last("WATER DEPTH")[p], 2.0);
      // Five cells from the walls, which the feet of the outer points reach. The dye rises by 1 a metre: the water
      // arrives within a tenth of a cell of where the rotation brings it.
      if (std::hypot(x, y) > 25) continue;
      const double expected = carried ? foot(x, y, t).first + 100 : x + 100;
      EXPECT_NEAR(results.last("DYE")[p], expected, carried ? 0.5 : 1e-12) << x << ", " << y;
    }
  }
}

// By default the velocity is an advected variable as any other: a step of 10 s carries each component along the
// rotation, so that each point takes, unturned, the vector of the point a tenth of a radian behind it.
TEST(FrozenFlow, CarriesTheVelocityWhereItsAdvectionIsOn) {
  const TurningBasin basin;
  const Results results = basin.run_frozen("", 1, 10.0);
  int compared = 0;
  for (std::size_t p = 0; p < results.x.size(); ++p) {
    const double x = results.x[p], y = results.y[p];
    const double radius = std::hypot(x, y);
    if (radius > 25) continue;
    // Within a tenth of the change that the step makes.
    const double tolerance = 0.1 * omega * radius * 2 * std::sin(0.5 * omega * 10);
    const auto [xf, yf] = foot(x, y, 10.0);
    EXPECT_NEAR(results.last("VELOCITY U")[p], -omega * yf, tolerance) << x << ", " << y;
    EXPECT_NEAR(results.last("VELOCITY V")[p], omega * xf, tolerance) << x << ", " << y;
    ++compared;
  }
  EXPECT_GT(compared, 60);
}

}  // namespace
}  // namespace quirval::test
