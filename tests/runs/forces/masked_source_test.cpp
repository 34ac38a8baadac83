// A source at the foot of a dry dyke whose elements are masked: it brings the water and the dye it is given.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double discharge = 1.0, dye = 10.0, duration = 120.0;

struct Treatment {
  const char* name;
  std::string steering;

  friend void PrintTo(const Treatment& row, std::ostream* out) { *out << row.name; }
};

class MaskedSource : public testing::TestWithParam<Treatment> {};

// A closed basin of 200 m by 100 m under 0.5 m of still water, its western 45 m a dyke that stands 4 m high and dry,
// the source on the dyke's foot. The masked elements keep the storage of their points, so the source's point holds
// water over its whole area: spread over its wet share alone, the source brought as much more water as that share is
// smaller.
TEST_P(MaskedSource, BringsTheWaterAndTheDyeItIsGiven) {
  const Treatment& row = GetParam();
  const FlowCase basin(
      triangulate({.nx = 20, .ny = 10, .dx = 10.0, .dy = 10.0, .jitter = 0.2, .random_diagonals = true}),
      [](double x, double) { return x < 45.0 ? 4.0 : 0.0; });
  const Triangulation& mesh = basin.triangulation();
  std::size_t foot = 0;
  for (std::size_t p = 0; p < mesh.x.size(); ++p)
    if (std::hypot(mesh.x[p] - 50.0, mesh.y[p] - 50.0) < std::hypot(mesh.x[foot] - 50.0, mesh.y[foot] - 50.0)) foot = p;
  const Outcome outcome = basin.run(compose(
      "TIME STEP = 2.\nDURATION = {}\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 0.5\n"
      "TIDAL FLATS OPTION = 2\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n"
      "ABSCISSAE OF THE SOURCES = {}\nORDINATES OF THE SOURCES = {}\nDISCHARGES OF THE SOURCES = {}\n"
      "NUMBER OF TRACERS = 1\nNAMES OF THE TRACERS = 'DYE             G/L'\nVALUES OF THE TRACERS AT THE SOURCES = {}\n"
      "DIFFUSION OF TRACERS = NO\nTYPE OF ADVECTION = 1 ; 5 ; 14 ; 1\nMASS BALANCE = YES\n"
      "GRAPHIC PERIOD = 1000\nGRAPHIC VARIABLES = 'H,T1'\n{}",
      duration, mesh.x[foot], mesh.y[foot], discharge, dye, row.steering));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  ASSERT_EQ(results.times.back(), duration);
  const std::vector<double>&h0 = results.steps.front().at("WATER DEPTH"), &h = results.steps.back().at("WATER DEPTH"),
        &t = results.steps.back().at("DYE");
  std::vector<double> content(h.size());
  for (std::size_t p = 0; p < h.size(); ++p) content[p] = h[p] * t[p];
  const double brought = discharge * duration;
  EXPECT_NEAR((basin.integral(h) - basin.integral(h0)) / brought, 1.0, 1e-9);
  EXPECT_NEAR(basin.integral(content) / (brought * dye), 1.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Treatments, MaskedSource,
                         testing::Values(Treatment{"WaveEquation", ""},
                                         Treatment{"Coupled", "TREATMENT OF THE LINEAR SYSTEM = 1\nSOLVER = 7\n"}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quirval::test
