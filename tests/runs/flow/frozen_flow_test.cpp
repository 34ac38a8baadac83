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

// A current along a channel whose bed slopes across it, 0.5 m deep on one bank and 5 m on the other, carries a dye
// that rises along and across it. The characteristics interpolate the dye at each foot as it stands, which holds a
// linear field exactly whatever the depths around the foot: a weight by depth would draw it toward the deep bank.
TEST(FrozenFlow, CarriesALinearDyeOverABedThatSlopesAcrossTheCurrentExactly) {
  constexpr double speed = 0.5, width = 40.0;
  const auto depth = [](double y) { return 0.5 + 4.5 * (y + 0.5 * width) / width; };
  FlowCase channel(
      triangulate({.nx = 20, .ny = 8, .dx = 5, .dy = 5, .x0 = -50, .y0 = -20, .jitter = 0.2, .random_diagonals = true}),
      [&](double, double y) { return -depth(y); });
  channel.write_fields("Q2DPRE", {{"VELOCITY U      M/S", [](double, double) { return speed; }},
                                  {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                                  {"WATER DEPTH     M", [&](double, double y) { return depth(y); }},
                                  {"BOTTOM          M", [&](double, double y) { return -depth(y); }},
                                  {"DYE             G/L", [](double x, double y) { return x + 2 * y + 100; }}});
  const Outcome outcome = channel.run(
      "PROPAGATION = NO\nADVECTION OF VELOCITY = NO\nLAW OF BOTTOM FRICTION = 0\nTIME STEP = 4.\n"
      "NUMBER OF TIME STEPS = 10\nGRAPHIC PERIOD = 10\nLISTING PERIOD = 10\nCOMPUTATION CONTINUED = YES\n"
      "PREVIOUS COMPUTATION FILE = 'Q2DPRE'\nGRAPHIC VARIABLES = 'U,V,H,T1'\nNUMBER OF TRACERS = 1\n"
      "NAMES OF THE TRACERS = 'DYE             G/L'\nDIFFUSION OF TRACERS = NO\nTYPE OF ADVECTION = 1;5;1;1\n");
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();
  const double t = results.times.back();
  int compared = 0;
  for (std::size_t p = 0; p < results.x.size(); ++p) {
    const double x = results.x[p], y = results.y[p];
    // The west wall's points take their own values at feet beyond it, and what they carry spreads downstream.
    if (x < 0.0) continue;
    EXPECT_NEAR(results.last("DYE")[p], x - speed * t + 2 * y + 100, 1e-9) << x << ", " << y;
    ++compared;
  }
  EXPECT_GT(compared, 80);
}

}  // namespace
}  // namespace quirval::test
