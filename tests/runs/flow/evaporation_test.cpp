// Evaporation stronger than the water: it takes what is there and no more, and the balance says how much it was asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame/files/file_table.h"
#include "frame/format.h"
#include "frame/morevan/geometry.h"
#include "support/cases/flow_case.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

constexpr double length = 200, width = 100;   // m
constexpr double duration = 1800;             // s
constexpr double evaporation = 20.0 / 86400;  // 20 m a day, m/s: 0.417 m over the run

/// A closed basin, 5 cm deep at its west wall and 60 cm at its east wall, on a mesh as a mesher leaves it.
FlowCase sloping_basin() {
  return {
      triangulate({.nx = 20, .ny = 10, .dx = 10, .dy = 10, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double x, double) { return -0.05 - 0.55 * x / length; }};
}

TEST(Evaporation, TakesNoMoreThanTheWaterThereIs) {
  const FlowCase basin = sloping_basin();
  const std::vector<double>& x = basin.triangulation().x;
  std::vector<double> start(x.size()), most(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    start[i] = 0.05 + 0.55 * x[i] / length;
    most[i] = std::min(start[i], evaporation * duration);
  }
  // Each point loses the same depth while it holds water, so the surface stays level and nothing flows: each gives
  // its depth or the evaporation of the run, whichever is less.
  const double initial = basin.integral(start), can_take = basin.integral(most);
  ASSERT_LT(initial, evaporation * duration * length * width);  // more is asked than the basin holds
  const std::string common = compose(
      "DURATION = {}\nGRAPHIC PERIOD = 1\nLISTING PERIOD = 1000\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\n"
      "INITIAL ELEVATION = 0.\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\nMASS BALANCE = YES\n"
      "RAIN = YES\nRAIN RATE = -20000.\nGRAPHIC VARIABLES = 'U,V,H'\n",
      duration);
  const std::string volumes = "EQUATIONS = 'SAINT-VENANT FV'\nVARIABLE TIME STEP = YES\nFINITE VOLUME SCHEME = ";
  // Without the control of the fluxes, the water that the shore's surface drives off its drying points goes below
  // their beds, as it does without evaporation: those treatments keep no depth positive.
  const std::string smoothing = "TIME STEP = 20.\nSOLVER ACCURACY = 1.E-12\nTREATMENT OF NEGATIVE DEPTHS = ";
  const std::vector<std::string> treatments{"TIME STEP = 20.\n",
                                            "TIME STEP = 60.\n",
                                            "TIME STEP = 20.\nTREATMENT OF THE LINEAR SYSTEM = 2\n",
                                            "TIME STEP = 20.\nTIDAL FLATS OPTION = 2\n",
                                            "TIME STEP = 20.\nTIDAL FLATS OPTION = 3\n",
                                            smoothing + "1\n",
                                            smoothing + "0\n",
                                            volumes + "0\n",
                                            volumes + "1\n",
                                            volumes + "2\n",
                                            volumes + "5\n"};
  for (const std::string& treatment : treatments) {
    const Outcome outcome = basin.run(common + treatment);
    ASSERT_TRUE(outcome.correct()) << treatment << outcome.tail();
    double lowest = 0;
    for (const auto& step : read_results().steps) lowest = std::min(lowest, std::ranges::min(step.at("WATER DEPTH")));
    EXPECT_GE(treatment.starts_with(smoothing) ? 0 : lowest, 0) << treatment;
    EXPECT_LT(std::abs(outcome.value_after("RELATIVE ERROR CUMULATED ON VOLUME:")), 1e-12) << treatment;

    const double asked = outcome.value_after("EVAPORATION ASKED FOR       :");
    const double taken = outcome.value_after("EVAPORATION TAKEN           :");
    EXPECT_NEAR(asked, evaporation * duration * length * width, 1e-6 * asked) << treatment;
    // The finite volumes take the rain after the faces, from what each cell then holds, and nothing flows. The finite
    // elements take it from the depth at the start of the step, and move a little water between the shore and the
    // deep; what reaches a drying point within a step waits for the next. Listed to 7 digits.
    const double flows = treatment.starts_with("EQUATIONS") ? 1e-6 : 5e-3;
    EXPECT_NEAR(taken, can_take, flows * can_take) << treatment;
    EXPECT_NEAR(outcome.value_after("VOLUME ADDED BY SOURCE TERM   :"), -taken, 1e-6 * taken) << treatment;
    EXPECT_NEAR(outcome.value_after("FINAL VOLUME                :"), initial - taken, 1e-6 * initial) << treatment;
  }
}

TEST(Evaporation, DriesTheBanksOfTheRiverExample) {
  const ScratchDirectory scratch;
  const Outcome outcome =
      run_example("river", "TIME STEP = 20.\nGRAPHIC PERIOD = 1\nRAIN = YES\nRAIN RATE = -20000.\n");
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  double lowest = 0;
  for (const auto& step : read_results().steps) lowest = std::min(lowest, std::ranges::min(step.at("WATER DEPTH")));
  EXPECT_GE(lowest, 0);
  EXPECT_LT(std::abs(outcome.value_after("RELATIVE ERROR CUMULATED ON VOLUME:")), 1e-12);
  // The outfall gives 1 m³/s; the banks and the island cannot give the 0.417 m that is asked of them.
  const double taken = outcome.value_after("EVAPORATION TAKEN           :");
  EXPECT_LT(taken, 0.95 * outcome.value_after("EVAPORATION ASKED FOR       :"));
  EXPECT_NEAR(outcome.value_after("VOLUME ADDED BY SOURCE TERM   :"), duration - taken, 1e-6 * taken);
}

// A flat basin 10 cm deep that evaporates 20 m a day, with a dye of 10 g/L: nothing flows, so each point keeps its dye
// while its water leaves, h T = 10 g/L × 0.1 m, up to the last film. The solves leave the depths level to some 5e-4 of
// themselves, and as much water moves between the points.
TEST(Evaporation, LeavesTheDyeBehindAsThePointsDry) {
  const double start = 0.1, dye = 10;
  const FlowCase basin(
      triangulate({.nx = 10, .ny = 5, .dx = 10, .dy = 10, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [start](double, double) { return -start; });
  const std::string common = compose(
      "DURATION = 480\nGRAPHIC PERIOD = 1\nLISTING PERIOD = 1000\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\n"
      "INITIAL ELEVATION = 0.\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\nRAIN = YES\n"
      "RAIN RATE = -20000.\nGRAPHIC VARIABLES = 'U,V,H,T1'\nNUMBER OF TRACERS = 1\n"
      "NAMES OF THE TRACERS = 'DYE             G/L'\nINITIAL VALUES OF THE TRACERS = {}\n",
      dye);
  for (const std::string treatment :
       {"TIME STEP = 20.\n", "TIME STEP = 60.\n", "TIME STEP = 20.\nIMPLICITATION FOR TRACERS = 1.\n",
        "TIME STEP = 20.\nTYPE OF ADVECTION = 1;5;2\n", "TIME STEP = 20.\nTYPE OF ADVECTION = 1;5;14\n",
        "TIME STEP = 20.\nTIDAL FLATS OPTION = 2\n"}) {
    SCOPED_TRACE(treatment);
    const Outcome outcome = basin.run(common + treatment);
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    int compared = 0;
    for (const auto& step : read_results().steps) {
      const std::vector<double>&h = step.at("WATER DEPTH"), &t = step.at("DYE");
      for (std::size_t i = 0; i < h.size(); ++i) {
        if (h[i] < 1e-3) continue;
        EXPECT_NEAR(h[i] * t[i], start * dye, 1e-3 * start * dye) << "depth " << h[i];
        ++compared;
      }
    }
    EXPECT_GT(compared, 300);
  }
}

/// The value after `label` in the final balance of the tracer of this name.
double final_tracer_value(const Outcome& outcome, const std::string& name, const std::string& label) {
  const std::size_t start = outcome.listing.rfind("FINAL BALANCE OF " + name);
  if (start == std::string::npos) throw std::runtime_error("the listing lacks the final balance of " + name);
  const std::size_t end = outcome.listing.find("FINAL BALANCE OF", start + 1);
  return Outcome{.listing = outcome.listing.substr(start, end == std::string::npos ? end : end - start)}.value_after(
      label);
}

/// The final relative error of the balance of the tracer of this name.
double final_tracer_error(const Outcome& outcome, const std::string& name) {
  return final_tracer_value(outcome, name, "RELATIVE ERROR                    :");
}

// A basin 0.5 m deep at its west wall and 1 m at its east that no run here dries, under rain or evaporation of 20 m a
// day, with two tracers: the rain brings 5 g/L of the first and none of the second. The surface stays level and
// nothing flows, so each point holds h T = h0 T0 + R t Tr: evaporation concentrates the tracers by h0 / h, and rain
// dilutes them towards its own values. The tracer that evaporation leaves in a point's water stays in that point, not
// in the deeper points beside it; the rain's dilution follows from the share of the water that the rain makes, which
// a weighting of the times over the step's depths would miss by some (R dt / h)² at every step.
TEST(Evaporation, ConcentratesAndRainDilutesTheTracersOfAStillBasinExactly) {
  constexpr double west = 0.5, east = 1.0, run = 480;
  constexpr double first = 10, second = 4, first_in_rain = 5;
  const FlowCase basin(
      triangulate({.nx = 20, .ny = 5, .dx = 10, .dy = 10, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [=](double x, double) { return -west - (east - west) * x / length; });
  for (const double rate : {20000.0, -20000.0}) {
    struct Row {
      const char* scheme;
      bool conserves;
    };
    for (const auto& [scheme, conserves] : {Row{"1", false}, Row{"2", false}, Row{"3", true}, Row{"5", true},
                                            Row{"6", false}, Row{"7", false}, Row{"13", true}, Row{"14", true}}) {
      SCOPED_TRACE(compose("rain rate {}, tracer scheme {}", rate, scheme));
      const Outcome outcome = basin.run(
          compose("DURATION = {}\nTIME STEP = 20.\nGRAPHIC PERIOD = 1\nLISTING PERIOD = 1000\n"
                  "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 0.\nLAW OF BOTTOM FRICTION = 3\n"
                  "FRICTION COEFFICIENT = 40.\nRAIN = YES\nRAIN RATE = {}\nMASS BALANCE = YES\n"
                  "GRAPHIC VARIABLES = 'U,V,H,T1,T2'\nNUMBER OF TRACERS = 2\n"
                  "NAMES OF THE TRACERS = 'DYE             G/L';'SALT            G/L'\n"
                  "INITIAL VALUES OF THE TRACERS = {};{}\nVALUES OF THE TRACERS IN THE RAIN = {};0.\n"
                  "TYPE OF ADVECTION = 1;5;{}\n",
                  run, rate, first, second, first_in_rain, scheme));
      ASSERT_TRUE(outcome.correct()) << outcome.tail();
      const Results results = read_results();
      const double rain = rate / 1000 / 86400, fallen = std::max(rain, 0.0);
      double worst = 0, uneven = 0;
      for (std::size_t step = 0; step < results.steps.size(); ++step) {
        const double t = results.times[step];
        const std::vector<double>&h = results.steps[step].at("WATER DEPTH"), &dye = results.steps[step].at("DYE"),
              &salt = results.steps[step].at("SALT");
        for (std::size_t i = 0; i < h.size(); ++i) {
          const double h0 = west + (east - west) * results.x[i] / length;
          const double dye_held = h0 * first + fallen * t * first_in_rain, salt_held = h0 * second;
          uneven = std::max(uneven, std::abs(h[i] - h0 - rain * t) / (h0 + rain * t));
          worst = std::max(
              {worst, std::abs(h[i] * dye[i] - dye_held) / dye_held, std::abs(h[i] * salt[i] - salt_held) / salt_held});
        }
      }
      // The solves leave the depths level to some 1e-6 of themselves, and as much water moves between the points: the
      // tracers are held as exactly as the water is, and the schemes that do not conserve miscount no more than the
      // water that moves.
      ASSERT_LT(uneven, 2e-6);
      EXPECT_LT(worst, 2 * uneven);
      for (const char* name : {"DYE", "SALT"})
        EXPECT_LT(std::abs(final_tracer_error(outcome, name)), conserves ? 1e-11 : uneven) << name;
    }
  }
}

// Rain of 100 mm a day for an hour on a dry, flat bed whose tracer reads 10 g/L: nothing flows, and every film is rain
// of 5 g/L, however thin, the first ones too, thinner than any depth that a source term may divide by, and those that
// the masking of dry elements leaves out of the solve.
TEST(Evaporation, RainOnDryLandIsRain) {
  const FlowCase land(
      triangulate({.nx = 10, .ny = 5, .dx = 10, .dy = 10, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double, double) { return 0.0; });
  struct Row {
    const char* scheme;
    const char* flats;
  };
  for (const auto& [scheme, flats] :
       {Row{"1", "1"}, Row{"2", "1"}, Row{"7", "1"}, Row{"14", "1"}, Row{"1", "2"}, Row{"14", "2"}}) {
    SCOPED_TRACE(compose("tracer scheme {}, tidal flats option {}", scheme, flats));
    const Outcome outcome = land.run(compose(
        "DURATION = 3600\nTIME STEP = 20.\nGRAPHIC PERIOD = 10\nLISTING PERIOD = 1000\n"
        "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 0.\nLAW OF BOTTOM FRICTION = 3\n"
        "FRICTION COEFFICIENT = 40.\nRAIN = YES\nRAIN RATE = 100.\nMASS BALANCE = YES\n"
        "GRAPHIC VARIABLES = 'U,V,H,T1'\nNUMBER OF TRACERS = 1\nNAMES OF THE TRACERS = 'DYE             G/L'\n"
        "INITIAL VALUES OF THE TRACERS = 10.\nVALUES OF THE TRACERS IN THE RAIN = 5.\nTYPE OF ADVECTION = 1;5;{}\n"
        "TIDAL FLATS OPTION = {}\n",
        scheme, flats));
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    const Results results = read_results();
    for (std::size_t step = 1; step < results.steps.size(); ++step)
      for (const double value : results.steps[step].at("DYE")) ASSERT_NEAR(value, 5, 1e-9) << results.times[step];
    EXPECT_LT(std::abs(final_tracer_error(outcome, "DYE")), 1e-11);
  }
}

/// The area of each point of the results' mesh: a third of that of each of its triangles.
std::vector<double> point_areas(const Results& results) {
  FileDescriptor file = open_file("Q2DRES", FileAction::read, "MOREVAND");
  const FileConnectivity mesh = read_connectivity(file.morevan());
  std::vector<double> areas(results.x.size(), 0.0);
  const std::vector<double>&x = results.x, &y = results.y;
  for (std::size_t e = 0; e + 2 < mesh.ikles.size(); e += 3) {
    const int a = mesh.ikles[e], b = mesh.ikles[e + 1], c = mesh.ikles[e + 2];
    const double third = std::abs((x[b] - x[a]) * (y[c] - y[a]) - (x[c] - x[a]) * (y[b] - y[a])) / 6;
    for (const int point : {a, b, c}) areas[point] += third;
  }
  return areas;
}

/// What the river and its points hold of the dye of its outfall, 1 m³/s of 10 g/L into a river that brings none, over
/// the records: the most over the dye brought by then, and the highest value of a point deeper than `deep`.
struct DyeHeld {
  double most_over_brought = 0;  ///< in the river
  double most_at_a_point = 0;    ///< at one point, with its area
  double deep_value = 0;         ///< g/L
};

DyeHeld outfall_dye_held(double deep = 0.5) {
  const Results results = read_results();
  const std::vector<double> areas = point_areas(results);
  DyeHeld held;
  for (std::size_t step = 1; step < results.steps.size(); ++step) {
    const std::vector<double>&h = results.steps[step].at("WATER DEPTH"), &t = results.steps[step].at("DYE");
    double dye = 0;
    for (std::size_t i = 0; i < h.size(); ++i) {
      dye += h[i] * t[i] * areas[i];
      held.most_at_a_point = std::max(held.most_at_a_point, h[i] * t[i] * areas[i] / (10 * results.times[step]));
      if (h[i] > deep) held.deep_value = std::max(held.deep_value, t[i]);
    }
    held.most_over_brought = std::max(held.most_over_brought, dye / (10 * results.times[step]));
  }
  return held;
}

// The river's banks evaporate 20 m a day while water runs onto them: films that dry, wet again and dry. Evaporation
// takes water and none of the dye, and the dye of a film too thin to hold it stays on the bed, which the balance books
// with the source terms. The edge schemes carry the dye with the water that the flow moves, so their balance closes
// as it does without evaporation. The finite element schemes carry it by the velocity at the points, all but still on
// a film while the continuity's discharges run through it: there the water that evaporates was replaced by water that
// flowed in, and leaves the dye that water brought: taken at the film's own value, which evaporation had raised the
// step before, it would multiply the film's dye at every step. That dye stays in the film: spread over the deeper
// points beside it, it would be multiplied by their depths. In no case may a point hold more dye than the outfall has
// brought.
TEST(Evaporation, LeavesNoPointOfTheBanksMoreDyeThanTheRiverBrought) {
  struct Row {
    const char* scheme;
    const char* step;
    bool conserves;
  };
  for (const auto& [scheme, step, conserves] : {Row{"13", "3.", true}, Row{"13", "20.", true}, Row{"14", "3.", true},
                                                Row{"14", "20.", true}, Row{"1", "3.", false}, Row{"1", "20.", false},
                                                Row{"2", "3.", false}, Row{"6", "3.", false}, Row{"7", "3.", false}}) {
    SCOPED_TRACE(compose("scheme {}, {} s steps", scheme, step));
    const ScratchDirectory scratch;
    const Outcome outcome =
        run_example("river", compose("TIME STEP = {}\nGRAPHIC PERIOD = 1\nRAIN = YES\nRAIN RATE = -20000.\n"
                                     "TYPE OF ADVECTION = 1;5;{};1\nMASS BALANCE = YES\n",
                                     step, scheme));
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    EXPECT_LE(outfall_dye_held().most_at_a_point, 1.0);
    if (!conserves) continue;
    EXPECT_LT(std::abs(outcome.value_after("RELATIVE ERROR                    :")), 1e-11);
    // The outfall's 1 m³/s of 10 g/L, less what the beds keep.
    EXPECT_LE(outcome.value_after("QUANTITY CREATED BY SOURCE TERM   :"), 18000 * (1 + 1e-7));
  }
}

/// The least, over the steps, of the dye lost since the start by the balances of the steps: below 0, dye made.
double least_loss_so_far(const Outcome& outcome, const std::string& name) {
  const std::string header = "BALANCE OF " + name, lost = "TOTAL QUANTITY LOST               :";
  double so_far = 0, least = 0;
  int steps = 0;
  for (std::size_t at = outcome.listing.find(header); at != std::string::npos;
       at = outcome.listing.find(header, at + 1)) {
    if (outcome.listing.compare(at - 6, 6, "FINAL ") == 0) break;
    const std::size_t line = outcome.listing.find(lost, at);
    if (line == std::string::npos) break;
    so_far += std::stod(outcome.listing.substr(line + lost.size(), 40));
    least = std::min(least, so_far);
    ++steps;
  }
  if (steps == 0) throw std::runtime_error("the listing lacks the balances of the steps of " + name);
  return least;
}

// The sloping basin evaporates dry under a dye of 10 g/L, its shore's water running down to the deep as the films
// dry. Closed, it holds at each step the dye it held at the start, less what the beds keep. The characteristics
// conserve only as closely as they interpolate: where the shore's water moves, a step may gain a millionth of the dye
// (1.5e-6 at 5 s steps), but a film's raised value carried into deeper water would make a part in ten.
TEST(Evaporation, TheCharacteristicsMakeNoDyeOnAShoreThatDries) {
  const FlowCase basin = sloping_basin();
  for (const char* step : {"20.", "5."}) {
    SCOPED_TRACE(compose("{} s steps", step));
    const Outcome outcome = basin.run(
        compose("DURATION = {}\nTIME STEP = {}\nGRAPHIC PERIOD = 1000\nLISTING PERIOD = 1\n"
                "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 0.\nLAW OF BOTTOM FRICTION = 3\n"
                "FRICTION COEFFICIENT = 40.\nMASS BALANCE = YES\nRAIN = YES\nRAIN RATE = -20000.\n"
                "GRAPHIC VARIABLES = 'U,V,H,T1'\nNUMBER OF TRACERS = 1\nNAMES OF THE TRACERS = 'DYE             G/L'\n"
                "INITIAL VALUES OF THE TRACERS = 10.\nDIFFUSION OF TRACERS = NO\nTYPE OF ADVECTION = 1;5;1\n",
                duration, step));
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    const double initial = final_tracer_value(outcome, "DYE", "INITIAL QUANTITY                  :");
    EXPECT_GE(least_loss_so_far(outcome, "DYE"), -1e-5 * initial);
  }
}

// The river's banks evaporate 20 m a day: evaporation takes water and leaves its dye, so a film's value rises, but the
// film holds little water and the river holds no more dye than the outfall's 1 m³/s of 10 g/L has brought, less what
// has left. The edge schemes hold it to round-off. The characteristics carry the dye by its values at the feet: taken
// as they are, a film's raised value would go to the deep point beside it with that point's depth of water, and make
// dye at every step. Carried in no more than the water that the film holds, it makes none, and the river holds what it
// holds without evaporation, where the characteristics make up to a tenth of the dye of the first minutes, as the
// river starts to flow: that is the bound, give or take 1 % of the dye brought for a start that evaporation changes a
// little (0.2 % at 3 s steps). Water more than 0.5 m deep, more than the 0.42 m that the run evaporates,
// is never a film's, and mixes the films' water into far more of its own: it holds no more than the outfall's 10 g/L.
TEST(Evaporation, MakesNoDyeInTheRiverExample) {
  struct Row {
    const char* scheme;
    const char* step;
    bool conserves;
  };
  const std::string evaporating = "RAIN = YES\nRAIN RATE = -20000.\n";
  const auto run = [](const Row& row, const std::string& rain) {
    return run_example("river", compose("TIME STEP = {}\nGRAPHIC PERIOD = 1\nTYPE OF ADVECTION = 1;5;{};1\n"
                                        "MASS BALANCE = YES\n{}",
                                        row.step, row.scheme, rain));
  };
  for (const Row& row : {Row{"1", "3.", false}, Row{"1", "20.", false}, Row{"13", "3.", true}, Row{"13", "20.", true},
                         Row{"14", "3.", true}, Row{"14", "20.", true}}) {
    SCOPED_TRACE(compose("scheme {}, {} s steps", row.scheme, row.step));
    double made_without = 1, start_differs = 1e-9;
    if (!row.conserves) {
      const ScratchDirectory scratch;
      ASSERT_TRUE(run(row, "").correct());
      made_without = outfall_dye_held().most_over_brought;
      start_differs = 0.01;
      ASSERT_LT(made_without, 1.2);
    }
    const ScratchDirectory scratch;
    const Outcome outcome = run(row, evaporating);
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    const DyeHeld held = outfall_dye_held();
    EXPECT_LE(held.most_over_brought, made_without + start_differs);
    EXPECT_LE(held.deep_value, 10.0);
    const double brought = final_tracer_value(outcome, "DYE", "QUANTITY CREATED BY SOURCE TERM   :");
    EXPECT_GE(final_tracer_value(outcome, "DYE", "TOTAL QUANTITY LOST               :"), -1e-11 * brought);
    if (row.conserves) {
      EXPECT_LT(std::abs(final_tracer_error(outcome, "DYE")), 1e-11);
    }
  }
}

}  // namespace
}  // namespace quirval::test
