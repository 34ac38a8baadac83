// A current that runs against a dyke far too high for it: the crest stays dry, and the water piles up at its foot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/cases/flow_case.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

constexpr double g = 9.81, cell = 10.0;
// 0.5 m of water runs east at 1 m/s against a dyke 4 m high whose crest is three points wide, from x = 190 to 210 m;
// behind it still water as deep.
constexpr double crest_west = 190.0, crest_east = 210.0, crest = 4.0, depth = 0.5, speed = 1.0;

bool on_crest(double x) { return x > crest_west - 0.5 * cell && x < crest_east + 0.5 * cell; }

/// The depth behind the bore that the dyke sends back, from the jump's conservation of mass and momentum against a
/// wall: the water that arrives at `speed` is brought to rest.
double depth_behind_bore() {
  const auto arriving = [](double behind) {
    return (behind - depth) * std::sqrt(g * (behind + depth) / (2 * behind * depth));
  };
  double low = depth, high = 4 * depth;
  for (int k = 0; k < 60; ++k) (arriving(0.5 * (low + high)) < speed ? low : high) = 0.5 * (low + high);
  return 0.5 * (low + high);
}

struct Row {
  std::string label;
  bool irregular;
  std::string steering;
};

// Over 10 s the current could carry its water 10 m: the element fluxes of the continuity put up to 21 cm on the crest's
// first points, 3.5 m above the surface, where a current of 1 m/s can climb u²/2g = 5 cm. Every treatment of the
// flats, both linear systems and steps of 1 to 5 s keep the crest dry and the water, and the surface at the foot, where
// the current stops, stands within 10 cm of the bore's level: 2 to 7 cm above it on these cells, as masked dry
// elements leave it too.
TEST(Dyke, ACurrentAgainstADykeLeavesItsCrestDryAndPilesUpAtItsFoot) {
  const std::string coupled = "TREATMENT OF THE LINEAR SYSTEM = 1\n";
  const double bore = depth_behind_bore();
  for (const auto& [label, irregular, steering] :
       {Row{"regular", false, ""}, Row{"irregular", true, ""}, Row{"coupled", true, coupled},
        Row{"regular coupled", false, coupled}, Row{"porosity", true, "TIDAL FLATS OPTION = 3\n"},
        Row{"porosity coupled", true, coupled + "TIDAL FLATS OPTION = 3\n"},
        Row{"smoothing", true, "TREATMENT OF NEGATIVE DEPTHS = 1\n"},
        Row{"no treatment", true, "TREATMENT OF NEGATIVE DEPTHS = 0\n"},
        Row{"masked", true, "TIDAL FLATS OPTION = 2\n"}, Row{"2 s steps", true, "TIME STEP = 2.\n"},
        Row{"5 s steps", true, "TIME STEP = 5.\n"}, Row{"5 s steps coupled", true, coupled + "TIME STEP = 5.\n"}}) {
    SCOPED_TRACE(label);
    const Rectangle grid{.nx = 30,
                         .ny = 4,
                         .dx = cell,
                         .dy = cell,
                         .jitter = irregular ? 0.2 : 0.0,
                         .shuffle = irregular,
                         .random_diagonals = irregular};
    const Field bottom = [](double x, double) { return on_crest(x) ? crest : 0.0; };
    const FlowCase channel(triangulate(grid), bottom);
    channel.write_fields("Q2DPRE",
                         {{"VELOCITY U      M/S", [](double x, double) { return x < crest_west ? speed : 0.0; }},
                          {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                          {"WATER DEPTH     M", [](double x, double) { return on_crest(x) ? 0.0 : depth; }},
                          {"BOTTOM          M", bottom}});
    const Outcome outcome = channel.run(
        "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nTIME STEP = 1.\nDURATION = 10.\n"
        "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 30.\nGRAPHIC PERIOD = 1\nGRAPHIC VARIABLES = 'U,V,H,S'\n"
        "SOLVER ACCURACY = 1.E-12\nMAXIMUM ITERATIONS = 1000\nMASS BALANCE = YES\n" +
        steering);
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    EXPECT_LT(std::abs(outcome.value_after("RELATIVE ERROR CUMULATED ON VOLUME:")), 1e-10);

    const Results results = read_results();
    double wettest = 0.0;
    for (const auto& step : results.steps) {
      const std::vector<double>& h = step.at("WATER DEPTH");
      for (std::size_t i = 0; i < h.size(); ++i)
        if (on_crest(results.x[i])) wettest = std::max(wettest, h[i]);
    }
    EXPECT_LT(wettest, 1e-3);
    // The foot's points, the last before the crest, at the end: the bore has gone some 20 m back upstream.
    const std::vector<double>& surface = results.last("FREE SURFACE");
    double sum = 0.0, highest = 0.0;
    int count = 0;
    for (std::size_t i = 0; i < surface.size(); ++i) {
      if (results.x[i] < crest_west - 1.5 * cell || results.x[i] > crest_west - 0.5 * cell) continue;
      sum += surface[i];
      highest = std::max(highest, surface[i]);
      ++count;
    }
    EXPECT_NEAR(sum / count, bore, 0.1);
    EXPECT_LT(highest, bore + 0.15);
  }
}

// The same current against a step 50 m long, its crest dry and the land behind it dry and low. Shallow water sends the
// bore back from the step's face as from a wall, so a crest below the bore's level is overtopped, even one above the
// current's head, surface plus u²/2g, and one above it stays dry. Each crest lies a cell or more from the points of
// that level, on irregular cells, under both linear systems, with porosity and at steps of 5 s.
TEST(Dyke, ACurrentOvertopsAStepBelowItsBoresLevelAndNoHigher) {
  constexpr double step_west = 295.0, step_east = 355.0;
  const double bore = depth_behind_bore(), head = depth + speed * speed / (2 * g);
  struct Step {
    double crest;
    bool overtopped;
  };
  const Step steps[] = {
      {0.6 * depth, true}, {0.5 * (depth + head), true}, {0.5 * (head + bore), true}, {bore + 0.15, false}};
  const std::string coupled = "TREATMENT OF THE LINEAR SYSTEM = 1\nSOLVER = 7\n";
  for (const std::string& steering :
       {std::string{}, coupled, std::string{"TIDAL FLATS OPTION = 3\n"}, std::string{"TIME STEP = 5.\n"}}) {
    for (const Step& step : steps) {
      SCOPED_TRACE(steering + "crest " + std::to_string(step.crest));
      const Rectangle grid{
          .nx = 60, .ny = 4, .dx = cell, .dy = cell, .jitter = 0.2, .shuffle = true, .random_diagonals = true};
      const Field bottom = [level = step.crest](double x, double) {
        return x > step_west && x < step_east ? level : 0.0;
      };
      const FlowCase channel(triangulate(grid), bottom);
      channel.write_fields("Q2DPRE",
                           {{"VELOCITY U      M/S", [](double x, double) { return x < step_west - 5 ? speed : 0.0; }},
                            {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                            {"WATER DEPTH     M", [=](double x, double) { return x < step_west ? depth : 0.0; }},
                            {"BOTTOM          M", bottom}});
      const Outcome outcome = channel.run(
          "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nTIME STEP = 1.\nDURATION = 120.\n"
          "LAW OF BOTTOM FRICTION = 0\nGRAPHIC PERIOD = 5\nGRAPHIC VARIABLES = 'U,V,H'\nSOLVER ACCURACY = 1.E-12\n"
          "MAXIMUM ITERATIONS = 1000\nMASS BALANCE = YES\n" +
          steering);
      ASSERT_TRUE(outcome.correct()) << outcome.tail();
      EXPECT_LT(std::abs(outcome.value_after("RELATIVE ERROR CUMULATED ON VOLUME:")), 1e-10);
      const Results results = read_results();
      double on_crest = 0.0, behind = 0.0;
      for (const auto& fields : results.steps) {
        const std::vector<double>& h = fields.at("WATER DEPTH");
        for (std::size_t i = 0; i < h.size(); ++i) {
          if (results.x[i] > step_west + 5 && results.x[i] < step_east - 5) on_crest = std::max(on_crest, h[i]);
          if (results.x[i] > step_east + 10) behind = std::max(behind, h[i]);
        }
      }
      if (step.overtopped) {
        EXPECT_GT(on_crest, 0.05);
        EXPECT_GT(behind, 0.01);
      } else {
        EXPECT_LT(on_crest, 1e-3);
        EXPECT_LT(behind, 1e-3);
      }
    }
  }
}

// 2 m³/s for 200 s from a source on the dry land at the foot of a dyke 4 m high, still water 0.5 m deep on its far
// side: the water spreads over the land and none climbs the dyke. The balance books what the source gave, with the
// porosity of the drying triangles too, whose mass holds only their open share while the control of the fluxes puts
// the source's water on the whole area of its points.
TEST(Dyke, ASourceOnTheDryLandAtADykesFootStaysOnItsOwnSide) {
  constexpr double discharge = 2.0, duration = 200.0;
  const Field bottom = [](double x, double) { return x > 185 && x < 215 ? crest : 0.0; };
  const FlowCase land(
      triangulate(
          {.nx = 40, .ny = 4, .dx = cell, .dy = cell, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      bottom);
  const auto initial = [](double x, double) { return x < 185 ? depth : 0.0; };
  land.write_fields("Q2DPRE", {{"VELOCITY U      M/S", [](double, double) { return 0.0; }},
                               {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                               {"WATER DEPTH     M", initial},
                               {"BOTTOM          M", bottom}});
  for (const std::string steering : {"", "TIDAL FLATS OPTION = 3\n", "SOURCE OPTION = 2\nTIDAL FLATS OPTION = 3\n",
                                     "TREATMENT OF THE LINEAR SYSTEM = 1\nSOLVER = 7\n"}) {
    SCOPED_TRACE(steering);
    const Outcome outcome = land.run(
        "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nTIME STEP = 1.\nDURATION = 200.\n"
        "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 30.\nGRAPHIC PERIOD = 5\nGRAPHIC VARIABLES = 'U,V,H'\n"
        "SOLVER ACCURACY = 1.E-12\nMAXIMUM ITERATIONS = 1000\nMASS BALANCE = YES\nDISCHARGES OF THE SOURCES = 2.\n"
        "ABSCISSAE OF THE SOURCES = 220.\nORDINATES OF THE SOURCES = 20.\n" +
        steering);
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    EXPECT_NEAR(outcome.value_after("VOLUME ADDED BY SOURCE TERM   :"), discharge * duration,
                1e-9 * discharge * duration);
    EXPECT_LT(std::abs(outcome.value_after("RELATIVE ERROR CUMULATED ON VOLUME:")), 1e-10);
    const Results results = read_results();
    std::vector<double> start(results.x.size());
    for (std::size_t i = 0; i < start.size(); ++i) start[i] = initial(results.x[i], results.y[i]);
    EXPECT_NEAR(land.integral(results.last("WATER DEPTH")) - land.integral(start), discharge * duration,
                1e-9 * discharge * duration);
    double on_crest = 0.0;
    for (const auto& fields : results.steps) {
      const std::vector<double>& h = fields.at("WATER DEPTH");
      for (std::size_t i = 0; i < h.size(); ++i)
        if (results.x[i] > 185 && results.x[i] < 215) on_crest = std::max(on_crest, h[i]);
    }
    EXPECT_LT(on_crest, 1e-3);
  }
}

// examples/polder: the sea at 3 m and the polder at 0.5 m either side of a dyke 4 m high, a culvert under it, and a
// breach at 600 s that lowers 40 m of it to 1 m. The rest of the crest stays dry, before the breach and while the
// polder fills through it, at the example's steps of 2 s and at 8 s.
TEST(Dyke, ThePoldersDykeStaysDryWhereItStands) {
  for (const std::string steering : {"BREACHES = NO\nDURATION = 300.\nGRAPHIC PERIOD = 10\n", "GRAPHIC PERIOD = 50\n",
                                     "TIME STEP = 8.\nGRAPHIC PERIOD = 15\n"}) {
    SCOPED_TRACE(steering);
    const ScratchDirectory scratch;
    const Outcome outcome = run_example("polder", steering);
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    const Results results = read_results();
    double wettest = 0.0;
    for (const auto& step : results.steps) {
      const std::vector<double>&h = step.at("WATER DEPTH"), &bottom = step.at("BOTTOM");
      for (std::size_t i = 0; i < h.size(); ++i)
        if (bottom[i] > crest - 0.01) wettest = std::max(wettest, h[i]);
    }
    EXPECT_LT(wettest, 1e-3);
  }
}

}  // namespace
}  // namespace quirval::test
