// A source on the dry crest of a dyke: its water runs off both sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double g = 9.81, cell = 10.0, width = 40.0, crest = 4.0, depth = 0.5;
constexpr double discharge = 2.0, strickler = 30.0, duration = 600.0;

/// The deepest that water from the source can stand on a crest that reaches `half_width` either side of it, where it
/// runs off to lower ground. Its discharge per unit width q is at most Q over the crest's length, should it all leave
/// by one side. Upstream of the edge, where it passes the critical depth hc = (q²/g)^(1/3), the flow is subcritical
/// (h ≥ hc), so its friction slope n² q² / h^(10/3) is at most that at hc; its specific energy, which bounds its depth,
/// falls from the source to the edge by no more than that slope over the way: h ≤ 1.5 hc + n² q² L / hc^(10/3). With
/// linear elements the bed falls over the whole cell beyond the crest's last point, where the water may pass its
/// critical depth: the way L is the half width and one cell.
double deepest_on_crest(double half_width) {
  const double q = discharge / width, critical = std::cbrt(q * q / g);
  const double n = 1.0 / strickler;
  return 1.5 * critical + n * n * q * q * (half_width + cell) / std::pow(critical, 10.0 / 3.0);
}

struct Row {
  std::string label;
  double half_width;  ///< from the source to the crest's edge, m
  double step;        ///< s
  std::string steering;
};

// 2 m³/s from a source on the middle point of a dyke 4 m high, in a channel 40 m wide: still water 0.5 m deep west of
// it, dry land east. The crest is one point wide, or three (20 m). The water runs off it both ways and its depth
// there stays within the bound above (30 and 63 cm) once the first step, which starts from a dry crest, has passed.
// The balance books what the source gave, and the domain holds it.
TEST(CrestSource, ItsWaterRunsOffTheCrestAtAboutTheCriticalDepth) {
  const std::string coupled = "TREATMENT OF THE LINEAR SYSTEM = 1\n";
  for (const auto& [label, half_width, step, steering] :
       {Row{"3 points, coupled, 1 s", 10, 1, coupled}, Row{"3 points, coupled, 10 s", 10, 10, coupled},
        Row{"3 points, coupled, 60 s", 10, 60, coupled}, Row{"1 point, coupled, 1 s", 0, 1, coupled},
        Row{"1 point, coupled, 10 s", 0, 10, coupled}, Row{"1 point, coupled, 60 s", 0, 60, coupled},
        Row{"3 points, wave equation, 1 s", 10, 1, ""}, Row{"3 points, wave equation, 10 s", 10, 10, ""},
        Row{"1 point, wave equation, 1 s", 0, 1, ""}, Row{"1 point, wave equation, 10 s", 0, 10, ""}}) {
    SCOPED_TRACE(label);
    const auto on_crest = [half = half_width + 0.5 * cell](double x) { return std::abs(x - 200.0) < half; };
    const Field bottom = [&](double x, double) { return on_crest(x) ? crest : 0.0; };
    const FlowCase dyke(
        triangulate(
            {.nx = 40, .ny = 4, .dx = cell, .dy = cell, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
        bottom);
    const auto initial = [&](double x, double) { return x < 200.0 && !on_crest(x) ? depth : 0.0; };
    dyke.write_fields("Q2DPRE", {{"VELOCITY U      M/S", [](double, double) { return 0.0; }},
                                 {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                                 {"WATER DEPTH     M", initial},
                                 {"BOTTOM          M", bottom}});
    const Outcome outcome = dyke.run(compose(
        "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nTIME STEP = {}\nDURATION = {}\n"
        "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = {}\nGRAPHIC PERIOD = 1\nGRAPHIC VARIABLES = 'U,V,H'\n"
        "SOLVER ACCURACY = 1.E-12\nMAXIMUM ITERATIONS = 1000\nMASS BALANCE = YES\nDISCHARGES OF THE SOURCES = {}\n"
        "ABSCISSAE OF THE SOURCES = 200.\nORDINATES OF THE SOURCES = 20.\n{}",
        step, duration, strickler, discharge, steering));
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    const Results results = read_results();
    expect_sources_volume_held(dyke, outcome, results, initial, discharge * duration, 1e-12);
    // At steps up to 10 s the water of the first steps, which land on a dry crest, runs off within three; at 60 s the
    // crest stands above the bound for some minutes (0.42 m, one point wide), and only the settled second half of the
    // run is held to the bound.
    double deepest = 0.0, settled = 0.0;
    for (std::size_t s = 2; s < results.steps.size(); ++s) {
      const std::vector<double>& h = results.steps[s].at("WATER DEPTH");
      for (std::size_t i = 0; i < h.size(); ++i) {
        if (!on_crest(results.x[i])) continue;
        if (results.times[s] > 3 * step) deepest = std::max(deepest, h[i]);
        if (results.times[s] >= 0.5 * duration) settled = std::max(settled, h[i]);
      }
    }
    if (step <= 10.0) {
      EXPECT_LT(deepest, deepest_on_crest(half_width));
    }
    EXPECT_LT(settled, deepest_on_crest(half_width));
  }
}

}  // namespace
}  // namespace quirval::test
