// A sharp dye front carried round a closed basin by the weak characteristics at Courant numbers up to 5: the dye stays
// within the range it started with, and its content, which a flow without divergence keeps, moves no more than the
// strong form's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

using std::numbers::pi;
// Turns a disc of dye in a fixed eddy and compares two runs of the program for each row, whose
// steering differs only in the option of the characteristics. Bed, depth, velocity and dye go into
// one file from which both runs continue, so a difference between their results comes from that
// option alone. The range is checked on the weak run, the content on both.
constexpr double side = 1000, strength = 0.2 * side / pi;

double bottom(double x, double y) { return -5 + 1.5 * std::cos(pi * x / side) * std::cos(pi * y / side); }
// The factor before the sine comes to 0.2, so the speed peaks at 0.2 m/s. The x-derivative of u
// cancels the y-derivative of v, and u vanishes at x = 0 and 1000 as v does at y = 0 and 1000, so
// no dye is carried through the walls.
double turning_u(double x, double y) {
  return strength * pi / side * std::sin(pi * x / side) * std::cos(pi * y / side);
}
double turning_v(double x, double y) {
  return -strength * pi / side * std::cos(pi * x / side) * std::sin(pi * y / side);
}
/// A disc of dye 150 m across at (500, 250), with no transition.
double disc(double x, double y) { return std::hypot(x - 500, y - 250) < 150 ? 1.0 : 0.0; }

struct Front {
  std::string name;
  double dt;
  std::string steering;
};

class WeakFront : public testing::TestWithParam<Front> {};

TEST_P(WeakFront, StaysInItsRangeAndKeepsItsContentAsTheStrongFormDoes) {
  const Front& front = GetParam();
  const FlowCase flow(
      triangulate({.nx = 40, .ny = 40, .dx = 25, .dy = 25, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      bottom);
  flow.write_fields("Q2DPRE", {{"VELOCITY U      M/S", turning_u},
                               {"VELOCITY V      M/S", turning_v},
                               {"WATER DEPTH     M", [](double x, double y) { return -bottom(x, y); }},
                               {"BOTTOM          M", bottom},
                               {"DYE             G/L", disc}});
  const auto run = [&](const std::string& form) {
    const Outcome outcome = flow.run(compose(
        "TIME STEP = {F8.3}\nDURATION = 21600.\nGRAPHIC PERIOD = {}\nLISTING PERIOD = 100000\n"
        "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nPROPAGATION = NO\n"
        "ADVECTION OF VELOCITY = NO\nLAW OF BOTTOM FRICTION = 0\nNUMBER OF TRACERS = 1\nNAMES OF THE TRACERS = 'DYE             G/L'\n"
        "TYPE OF ADVECTION = 1;5;1;1\nGRAPHIC VARIABLES = 'U,V,H,T1'\n{}{}",
        front.dt, std::lround(21600 / front.dt), front.steering, form));
    // A fatal ASSERT returns void and cannot stand in a lambda that returns a value; the exception
    // ends the test instead.
    if (!outcome.correct()) throw std::runtime_error(outcome.tail());
    return read_results();
  };
  const Results strong = run("CHARACTERISTICS OPTION = 1\n"), weak = run("CHARACTERISTICS OPTION = 2\n");
  // Both runs start from the same file, so this one integral serves as the reference for both
  // changes.
  const double start = flow.integral(weak.steps.front().at("DYE"));
  for (std::size_t step = 0; step < weak.steps.size(); ++step) {
    const std::vector<double>& dye = weak.steps[step].at("DYE");
    ASSERT_GE(*std::ranges::min_element(dye), -1e-12) << "at " << weak.times[step] << " s";
    ASSERT_LE(*std::ranges::max_element(dye), 1 + 1e-12) << "at " << weak.times[step] << " s";
  }
  const double weak_change = flow.integral(weak.last("DYE")) / start - 1;
  const double strong_change = flow.integral(strong.last("DYE")) / start - 1;
  // The strong form sets the limit, but not below 1 %: if it moved the content by 3 %, the weak
  // form may move it by 3 %; if by 0.2 %, by 1 %.
  EXPECT_LE(std::abs(weak_change), std::max(std::abs(strong_change), 0.01));
}

// In cells of 25 m the peak speed gives Courant numbers of 0.2 · 60 / 25 = 0.48, 4.8 at 600 s and
// 0.96 at 120 s.
INSTANTIATE_TEST_SUITE_P(Steps, WeakFront,
                         testing::Values(Front{"Courant05", 60, ""}, Front{"Courant5", 600, ""},
                                         Front{"QuasiBubble", 120, "DISCRETISATIONS OF THE UNKNOWNS = 12;11\n"},
                                         Front{"HalfLumped", 120, "MASS-LUMPING OF WEAK CHARACTERISTICS = 0.5\n"}),
                         [](const testing::TestParamInfo<Front>& row) { return row.param.name; });

}  // namespace
}  // namespace quirval::test
