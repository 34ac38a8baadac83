// Frictionless water beside dry land, where the flats hold each dry point at the velocity of the water beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double g = 9.81;

struct Scheme {
  std::string label, steering;
};

void PrintTo(const Scheme& row, std::ostream* os) { *os << row.label; }
std::string label(const testing::TestParamInfo<Scheme>& row) { return row.param.label; }

const std::string coupled = "TREATMENT OF THE LINEAR SYSTEM = 1\n";
const Scheme defaults{"defaults", ""}, coupled_system{"coupled", coupled},
    quasi_bubble{"quasi_bubble", "DISCRETISATIONS OF THE UNKNOWNS = 12;11;11;11\nTREATMENT OF NEGATIVE DEPTHS = 1\n"},
    quadratic{"quadratic",
              coupled + "DISCRETISATIONS OF THE UNKNOWNS = 13;11;11;11\nTREATMENT OF NEGATIVE DEPTHS = 1\n"},
    smoothed{"negative_depths_1", "TREATMENT OF NEGATIVE DEPTHS = 1\n"};

Results run_from(const FlowCase& flow, const Field& bottom, const Field& depth, const std::string& steering) {
  flow.write_fields("Q2DPRE", {{"VELOCITY U      M/S", [](double, double) { return 0.0; }},
                               {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                               {"WATER DEPTH     M", depth},
                               {"BOTTOM          M", bottom}});
  const Outcome outcome = flow.run(
      "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\n"
      "LAW OF BOTTOM FRICTION = 0\nGRAPHIC VARIABLES = 'U,V,H'\n" +
      steering);
  if (!outcome.correct()) throw std::runtime_error(outcome.tail());
  return read_results();
}

class DamBreakOntoADryFlat : public testing::TestWithParam<Scheme> {};

// A dam 1 m deep at x = 50 m breaks onto a flat dry bed, no friction. By Ritter's solution the depth h stands at
// x = 50 + (2 c0 − 3 √(g h)) t, c0 = √(g h0): no water outruns 2 c0, and a depth of 5 cm has gone 41.6 m after 10 s.
// Held at rest, the dry points ahead took most of the speed of the water that reached them, and it had gone 20 m.
TEST_P(DamBreakOntoADryFlat, RunsBehindRittersFrontButNeverAhead) {
  const FlowCase flat(triangulate({.nx = 150, .ny = 4, .dx = 1, .dy = 1, .jitter = 0.2, .random_diagonals = true}),
                      [](double, double) { return 0.0; });
  const Results r = run_from(
      flat, [](double, double) { return 0.0; }, [](double x, double) { return x < 50 ? 1.0 : 0.0; },
      "TIME STEP = 0.05\nNUMBER OF TIME STEPS = 200\nGRAPHIC PERIOD = 200\n" + GetParam().steering);
  const double c0 = std::sqrt(g), t = r.times.back();
  const auto reached = [&](double depth) {
    double x = 0;
    const std::vector<double>& h = r.last("WATER DEPTH");
    for (std::size_t i = 0; i < h.size(); ++i)
      if (h[i] > depth) x = std::max(x, r.x[i]);
    return x - 50;
  };
  const auto ritter = [&](double depth) { return (2 * c0 - 3 * std::sqrt(g * depth)) * t; };
  EXPECT_GT(reached(0.05), 0.55 * ritter(0.05));
  EXPECT_LT(reached(1e-3), ritter(1e-3) + 1.0);
  const std::vector<double>& u = r.last("VELOCITY U");
  const std::vector<double>& v = r.last("VELOCITY V");
  for (std::size_t i = 0; i < u.size(); ++i) ASSERT_LT(std::hypot(u[i], v[i]), 2 * c0) << "at x = " << r.x[i];
}

INSTANTIATE_TEST_SUITE_P(Flats, DamBreakOntoADryFlat,
                         testing::Values(defaults, coupled_system, quasi_bubble, quadratic, smoothed), label);

class StillWaterBesideADryBank : public testing::TestWithParam<Scheme> {};

// Still water half a metre deep at the toe of a bank that rises 1 in 10, no friction: every point, wet or dry,
// stays at rest, and the surface stays level, whatever the flats' treatment.
TEST_P(StillWaterBesideADryBank, StaysAtRestExactly) {
  const auto bed = [](double, double y) { return y < 10 ? -1.0 : -1.0 + 0.1 * (y - 10); };
  const FlowCase bank(triangulate({.nx = 25, .ny = 20, .dx = 2, .dy = 1, .jitter = 0.2, .random_diagonals = true}),
                      bed);
  const Results r = run_from(
      bank, bed, [&](double x, double y) { return std::max(0.0, -0.5 - bed(x, y)); },
      "TIME STEP = 0.1\nNUMBER OF TIME STEPS = 50\nGRAPHIC PERIOD = 50\n" + GetParam().steering);
  const std::vector<double>& u = r.last("VELOCITY U");
  const std::vector<double>& v = r.last("VELOCITY V");
  const std::vector<double>& h = r.last("WATER DEPTH");
  for (std::size_t i = 0; i < u.size(); ++i) {
    ASSERT_EQ(std::hypot(u[i], v[i]), 0.0) << "at y = " << r.y[i];
    ASSERT_NEAR(h[i], std::max(0.0, -0.5 - bed(r.x[i], r.y[i])), 1e-12) << "at y = " << r.y[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Flats, StillWaterBesideADryBank,
                         testing::Values(defaults, coupled_system, quasi_bubble, quadratic, smoothed,
                                         Scheme{"negative_depths_0", "TREATMENT OF NEGATIVE DEPTHS = 0\n"},
                                         Scheme{"porosity", "TIDAL FLATS OPTION = 3\n"},
                                         Scheme{"masked", "TIDAL FLATS OPTION = 2\n"}),
                         label);

}  // namespace
}  // namespace quirval::test
