// Runs that used to end correctly with a worthless result, or to stop late naming a kernel: each now ends right, or
// stops with a message that names the cause and leaves the records already written whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <regex>
#include <string>

#include "frame/format.h"
#include "support/cases/flow_case.h"
#include "support/project_paths.h"

namespace quirval::test {
namespace {

double flat(double, double) { return 0.0; }

/// A channel of 200 m by 40 m, meshed as a mesher would, fed 20 m³/s from the west and held at 2 m in the east.
FlowCase channel() {
  return FlowCase(
      triangulate(
          {.nx = 20, .ny = 4, .dx = 10.0, .dy = 10.0, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      flat, [](double x, double) { return x == 0.0     ? discharge_codes
                                          : x == 200.0 ? level_codes
                                                       : wall_codes; });
}

const std::string channel_flow =
    "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\nTIME STEP = 1.\nNUMBER OF TIME STEPS = 10\n"
    "GRAPHIC PERIOD = 1\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 2.\n"
    "PRESCRIBED ELEVATIONS = 2. ; 0.\nPRESCRIBED FLOWRATES = 0. ; 20.\n";
const std::string coupled = "TREATMENT OF THE LINEAR SYSTEM = 1\n";
const std::string dyed = "NUMBER OF TRACERS = 1\nNAMES OF THE TRACERS = 'DYE             G/L'\n";
const std::string delwaq =
    "COUPLING WITH = 'DELWAQ'\nDELWAQ PERIOD = 1\nDELWAQ VOLUMES FILE = 'VOL'\nDELWAQ AREAS FILE = 'ARE'\n"
    "DELWAQ FLOWS FILE = 'FLO'\nDELWAQ SURFACES FILE = 'SRF'\nDELWAQ POINTERS FILE = 'POI'\n"
    "DELWAQ LENGTHS FILE = 'LEN'\nDELWAQ DESCRIPTION FILE = 'HYD'\nTREATMENT OF NEGATIVE DEPTHS = 1\n";

struct Stop {
  const char* what;
  std::string keywords;
  std::string message;
  std::size_t records;  ///< whole records that the results file must hold when the run stops, or `some_records`
};

/// A run whose stop comes after a number of steps that nothing fixes in advance (an iterative solver cut short
/// drifts into it): the results file holds at least the first record, and every record it holds is whole.
constexpr std::size_t some_records = std::numeric_limits<std::size_t>::max();

/// Status 2, the message, no correct end, and the records before the stop whole and finite.
void expect_stop(const Outcome& outcome, const std::string& message, std::size_t records,
                 const std::string& format = "MOREVAND") {
  EXPECT_EQ(outcome.status, 2) << outcome.tail();
  EXPECT_TRUE(outcome.says(message)) << outcome.tail();
  EXPECT_FALSE(outcome.says("CORRECT END OF RUN"));
  // A refusal at set-up leaves at most an empty results file.
  if (records == 0 && (!std::filesystem::exists("Q2DRES") || std::filesystem::file_size("Q2DRES") == 0)) return;
  const Results results = read_results("Q2DRES", format);
  if (records == some_records)
    EXPECT_GE(results.times.size(), 1U);
  else
    EXPECT_EQ(results.times.size(), records);
  for (const auto& step : results.steps)
    for (const auto& [name, values] : step)
      EXPECT_TRUE(std::ranges::all_of(values, [](double v) { return std::isfinite(v); })) << name;
}

// Combinations that the kernels or the solvers cannot serve are refused before the first record is written.
TEST(WrongAnswers, EndWithAMessageThatNamesTheCause) {
  const Stop stops[] = {
      {"conjugate gradient on the coupled system", coupled + "SOLVER = 1\nPRECONDITIONING = 0\n",
       "KEY-WORDS SOLVER = 1 AND TREATMENT OF THE LINEAR SYSTEM = 1:\n THE SOLVERS 1 AND 2 NEED A SYMMETRIC SYSTEM", 0},
      {"conjugate residual on the coupled system", coupled + "SOLVER = 2\n",
       "KEY-WORDS SOLVER = 2 AND TREATMENT OF THE LINEAR SYSTEM = 1:", 0},
      {"conjugate gradient on an upwinded tracer", dyed + "SOLVER FOR TRACERS = 1\nTYPE OF ADVECTION = 1;5;2;1\n",
       "KEY-WORDS SOLVER FOR TRACERS = 1 AND TYPE OF ADVECTION = 1;5;2;1:", 0},
      {"conjugate gradient on a depth-weighted diffusion",
       dyed + "SOLVER FOR TRACERS = 1\nDIFFUSION OF TRACERS = YES\nTRACER DIFFUSION OPTION = 2\n",
       "KEY-WORDS SOLVER FOR TRACERS = 1 AND TRACER DIFFUSION OPTION = 2:", 0},
      {"conjugate gradient on upwinded k and epsilon",
       "TURBULENCE MODEL = 3\nSOLVER FOR K-EPSILON = 2\nTYPE OF ADVECTION = 1;5;1;2\n",
       "KEY-WORDS SOLVER FOR K-EPSILON = 2 AND TYPE OF ADVECTION = 1;5;1;2:", 0},
      {"direct solver on the coupled system", coupled + "SOLVER = 8\n",
       "KEY-WORDS SOLVER = 8 AND TREATMENT OF THE LINEAR SYSTEM = 1:", 0},
      {"quadratic velocity with the flux control on flats", coupled + "DISCRETISATIONS OF THE UNKNOWNS = 13;11;11;11\n",
       "KEY-WORDS DISCRETISATIONS OF THE UNKNOWNS = 13;11;11;11 AND TREATMENT OF NEGATIVE DEPTHS = 2:", 0},
      {"quadratic velocity with the flux control on masked flats",
       coupled + "DISCRETISATIONS OF THE UNKNOWNS = 13;11;11;11\nTIDAL FLATS OPTION = 2\n",
       "KEY-WORDS DISCRETISATIONS OF THE UNKNOWNS = 13;11;11;11 AND TREATMENT OF NEGATIVE DEPTHS = 2:", 0},
      {"quadratic velocity with the flux control on porous flats",
       coupled + "DISCRETISATIONS OF THE UNKNOWNS = 13;11;11;11\nTIDAL FLATS OPTION = 3\n",
       "KEY-WORDS DISCRETISATIONS OF THE UNKNOWNS = 13;11;11;11 AND TREATMENT OF NEGATIVE DEPTHS = 2:", 0},
      {"quadratic depth", coupled + "DISCRETISATIONS OF THE UNKNOWNS = 13;13;11;11\nTREATMENT OF NEGATIVE DEPTHS = 1\n",
       "KEY-WORD DISCRETISATIONS OF THE UNKNOWNS = 13;13;11;11:\n NO QUADRATIC DISCRETISATION FOR DEPTH", 0},
      {"quadratic tracers with the balance", dyed + "DISCRETISATIONS OF THE UNKNOWNS = 11;11;13;11\n",
       "KEY-WORDS DISCRETISATIONS OF THE UNKNOWNS = 11;11;13;11 AND MASS BALANCE = YES:", 0},
      {"quadratic tracers with diffusion", dyed + "DISCRETISATIONS OF THE UNKNOWNS = 11;11;13;11\nMASS BALANCE = NO\n",
       "KEY-WORDS DISCRETISATIONS OF THE UNKNOWNS = 11;11;13;11 AND DIFFUSION OF TRACERS = YES:", 0},
      {"quadratic tracers with a lumped mass",
       dyed + "DISCRETISATIONS OF THE UNKNOWNS = 11;11;13;11\nMASS BALANCE = NO\nDIFFUSION OF TRACERS = NO\n",
       "KEY-WORDS DISCRETISATIONS OF THE UNKNOWNS = 11;11;13;11 AND MASS-LUMPING ON H = 1:", 0},
      {"quadratic k and epsilon", "TURBULENCE MODEL = 3\nDISCRETISATIONS OF THE UNKNOWNS = 11;11;11;13\n",
       "KEY-WORD DISCRETISATIONS OF THE UNKNOWNS = 11;11;11;13:\n NO QUADRATIC DISCRETISATION FOR K AND EPSILON", 0},
      {"DELWAQ with a quadratic velocity", coupled + delwaq + "DISCRETISATIONS OF THE UNKNOWNS = 13;11;11;11\n",
       "WITH COUPLING WITH DELWAQ, KEY-WORD DISCRETISATIONS OF THE UNKNOWNS = 13;11;11;11:", 0},
      {"DELWAQ with a quadratic depth", delwaq + "DISCRETISATIONS OF THE UNKNOWNS = 11;13;11;11\n",
       "WITH COUPLING WITH DELWAQ, KEY-WORD DISCRETISATIONS OF THE UNKNOWNS = 11;13;11;11:", 0},
      {"frontal product on a mesh numbered as meshers do", "MATRIX-VECTOR PRODUCT = 2\n",
       "THE FRONTAL PRODUCT (MATRIX-VECTOR PRODUCT = 2) NEEDS THE POINTS NUMBERED BY", 0},
  };
  for (const auto& [what, keywords, message, records] : stops) {
    SCOPED_TRACE(what);
    const FlowCase flow = channel();
    expect_stop(flow.run(channel_flow + keywords), message, records);
  }
}

// A run whose depth leaves the limit values that it was given has failed: it writes the step that left them, says so
// and ends in error, with either treatment of the linear system.
TEST(WrongAnswers, ARunThatLeavesItsLimitValuesEndsInError) {
  for (const std::string& system : {std::string{}, coupled}) {
    SCOPED_TRACE(system);
    const FlowCase flow = channel();
    // The channel starts at 2 m and fills towards its inlet: within three steps its depth passes 2.001 m.
    const Outcome outcome = flow.run(channel_flow + system +
                                     "CONTROL OF LIMITS = YES\n"
                                     "LIMIT VALUES = -1.;2.001;-100.;100.;-100.;100.;-1000.;1000.\n");
    const Results results = read_results();
    expect_stop(outcome, "LIMIT VALUES TRESPASSED, QUIRVAL-2D IS STOPPED", results.times.size());
    ASSERT_GE(results.times.size(), 2U);
    EXPECT_LT(results.times.size(), 11U);
    EXPECT_GT(std::ranges::max(results.last("WATER DEPTH")), 2.001);
  }
}

// A previous computation that holds a value that is not a number, here in a field that no record would show, is
// refused where it is read: a run that started from it would spread it.
TEST(WrongAnswers, APreviousStateThatIsNotANumberIsRefused) {
  const FlowCase flow = channel();
  flow.write_fields("Q2DPRE", {{"VELOCITY U      M/S", flat},
                               {"VELOCITY V      M/S", flat},
                               {"WATER DEPTH     M", [](double, double) { return 2.0; }},
                               {"DYE             G/L",
                                [](double x, double y) { return x > 95.0 && x < 105.0 && y > 15.0 ? NAN : 1.0; }}});
  const Outcome outcome = flow.run(channel_flow + dyed +
                                   "GRAPHIC VARIABLES = 'U,V,H'\nCOMPUTATION CONTINUED = YES\n"
                                   "PREVIOUS COMPUTATION FILE = 'p'\n");
  expect_stop(outcome, "FILE Q2DPRE: DYE IS NaN AT POINT ", 0);
}

/// An example as a user starts from it, a copy of its folder, with further keywords at the end of its steering file.
/// Its results are in single precision.
Outcome run_example(const std::string& name, const std::string& keywords) {
  std::filesystem::copy(source_directory() / "dictionaries", ".");
  std::filesystem::copy(source_directory() / "examples" / name, ".", std::filesystem::copy_options::recursive);
  write_file("CONFIG", "2\n6\n");
  write_file("Q2DCAS", read_file("Q2DCAS") + "\n" + keywords);
  return run_program();
}

// The cases as they were met on the examples. The river's first solves leave the error minimisation, cut at three
// iterations, with residuals of 1.2 and above, where X = 0 would give 1, and each later guess is worse.
TEST(WrongAnswers, TheExamplesStopWithAMessageThatNamesTheCause) {
  const Stop stops[] = {
      {"conjugate gradient on the coupled system of the river",
       "TREATMENT OF THE LINEAR SYSTEM = 1\nPRECONDITIONING = 0\nDURATION = 300.\n",
       "KEY-WORDS SOLVER = 1 AND TREATMENT OF THE LINEAR SYSTEM = 1:", 0},
      // One iteration a step leaves an error that drifts until it ends above its initial residual three steps in a
      // row, some steps in; when depends on every detail of the step, so only the records before it are asked. (With
      // two or three, the river's flow may diverge first, and the run stops on a velocity that is no longer finite:
      // with two it did once the points of the inlet's bank that no neighbour lends a level took nothing in.)
      {"error minimisation cut short on the river",
       "SOLVER = 4\nMAXIMUM ITERATIONS = 1\nPRECONDITIONING = 0\nGRAPHIC PERIOD = 1\n",
       "SOLVE (IXOR): ERRMIN (SOLVER = 4) ENDED ABOVE ITS INITIAL RESIDUAL 3 TIMES IN A ROW", some_records},
  };
  for (const auto& [what, keywords, message, records] : stops) {
    SCOPED_TRACE(what);
    const ScratchDirectory directory;
    expect_stop(run_example("river", keywords), message, records, "MOREVAN");
  }

  // The PSI scheme for the velocity: water leaves a dry point of the banks in the first step, where no shorter step
  // would help. Which dry point goes first depends on every detail of the step; the message must name one that stands
  // where it says and holds no water at the start: its bed at or above the initial level of 2.4 m, nil depth there.
  SCOPED_TRACE("the PSI scheme for the velocity over the drying banks");
  const ScratchDirectory directory;
  const Outcome outcome = run_example("river", "TYPE OF ADVECTION = 5;5;14;1\n");
  expect_stop(outcome, "CVTRVF: WATER LEAVES POINT ", 1, "MOREVAN");
  const std::regex named(
      R"(CVTRVF: WATER LEAVES POINT (\d+) \(X = (-?\d+\.\d\d), Y = (-?\d+\.\d\d)\), WHICH HOLDS NONE\.)");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(outcome.listing, match, named)) << outcome.tail();
  const Results geometry = read_results("Q2DGEO", "MOREVAN");
  const std::size_t point = std::stoul(match[1].str()) - 1;
  ASSERT_LT(point, geometry.x.size());
  // Coordinates in single precision, printed to the centimetre.
  EXPECT_NEAR(geometry.x[point], std::stod(match[2].str()), 0.0051);
  EXPECT_NEAR(geometry.y[point], std::stod(match[3].str()), 0.0051);
  EXPECT_GE(geometry.steps.front().at("BOTTOM")[point], 2.4);
  const Results results = read_results("Q2DRES", "MOREVAN");
  ASSERT_EQ(results.times.front(), 0.0);
  EXPECT_EQ(results.steps.front().at("WATER DEPTH")[point], 0.0);
}

// The estuary at 180 s steps, six times its own: the conjugate gradient reaches its limit at most steps, and what it
// leaves unsolved follows the tide, from 2e-9 at slack water to 4e-5 on the flood, with runs of a few steps in which it
// grows tenfold after one solve that came out better than the rest. The fields stay within about a centimetre of
// those of a solver that converges, so the run must end, and with them. So must four tracers whose shared solver falls
// short of its accuracy by four different amounts, the same at every step, whatever their order.
TEST(WrongAnswers, ASolverThatFallsShortByAnAmountThatComesAndGoesLetsTheRunEnd) {
  const std::string estuary = "TIME STEP = 180.\nGRAPHIC PERIOD = 25\n";
  const auto run = [](const std::string& example, const std::string& keywords, bool cut_short = true) {
    const ScratchDirectory directory;
    const Outcome outcome = run_example(example, keywords);
    EXPECT_TRUE(outcome.correct()) << outcome.tail();
    EXPECT_EQ(outcome.says("EXCEEDING MAXIMUM ITERATIONS:"), cut_short);
    return read_results("Q2DRES", "MOREVAN");
  };
  const Results cut = run("estuary", estuary);
  const Results converged = run("estuary", estuary + "MAXIMUM ITERATIONS = 5000\n", false);
  ASSERT_EQ(cut.times.size(), 11U);
  ASSERT_EQ(converged.times.size(), cut.times.size());
  for (std::size_t k = 0; k < cut.times.size(); ++k) {
    const std::vector<double>& surface = cut.steps[k].at("FREE SURFACE");
    const std::vector<double>& reference = converged.steps[k].at("FREE SURFACE");
    for (std::size_t i = 0; i < surface.size(); ++i)
      ASSERT_LT(std::abs(surface[i] - reference[i]), 0.02) << "point " << i + 1 << " at " << cut.times[k] << " s";
  }
  run("river",
      "NUMBER OF TRACERS = 4\nNAMES OF THE TRACERS = 'T1';'T2';'T3';'T4'\n"
      "INITIAL VALUES OF THE TRACERS = 1.;0.;0.;1.\nPRESCRIBED TRACER VALUES = 0.;0.;0.;0.;0.;0.;1.;1.\n"
      "VALUES OF THE TRACERS AT THE SOURCES = 0.;10.;0.;0.\nDIFFUSION OF TRACERS = YES\nTRACER DIFFUSIVITY = 50.\n"
      "MAXIMUM ITERATIONS FOR TRACERS = 1\nSOLVER ACCURACY FOR TRACERS = 1.E-15\nDURATION = 30.\n");
}

// Without a treatment of tidal flats the depth goes below zero where land dries, and the run used to end correctly
// with depths of -1.2 m on the river and -3.0 m in the polder. Both start with dry land, so the first step stops them,
// once written, naming the point, the time and the depth. A reach that stays wet still runs to its end.
TEST(WrongAnswers, ARunWithoutTidalFlatsStopsWhereTheLandDries) {
  const std::string dries = " M AT POINT ";
  const std::string cure = "THE DOMAIN DRIES, WHICH TIDAL FLATS = NO CANNOT FOLLOW.\n SET TIDAL FLATS = YES.";
  const struct {
    const char* example;
    const char* time;  ///< of the first step, as the message gives it
  } stops[] = {{"river", "AT TIME     3.000000     S:"}, {"polder", "AT TIME     2.000000     S:"}};
  for (const auto& [example, time] : stops) {
    SCOPED_TRACE(example);
    const ScratchDirectory directory;
    const Outcome outcome = run_example(example, "TIDAL FLATS = NO\n");
    expect_stop(outcome, cure, 2, "MOREVAN");
    EXPECT_TRUE(outcome.says("THE WATER DEPTH IS   -")) << outcome.tail();
    EXPECT_TRUE(outcome.says(dries)) << outcome.tail();
    EXPECT_TRUE(outcome.says(std::string{time} + "\n " + cure)) << outcome.tail();
    EXPECT_LT(std::ranges::min(read_results("Q2DRES", "MOREVAN").last("WATER DEPTH")), -1e-6);
  }

  // The flume of the dune stays more than a metre deep.
  const ScratchDirectory directory;
  const Outcome outcome = run_example("dune", "TIDAL FLATS = NO\n");
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  EXPECT_GT(std::ranges::min(read_results("Q2DRES", "MOREVAN").last("WATER DEPTH")), 1.0);
}

// With dry elements masked, a flood still runs onto level dry ground: the dam break's front crosses the valley by
// finite elements, and the polder fills through its breach to the level of the sea, as they do with the other
// treatments of tidal flats. Before, the dam break did not move, and the polder rose only by its culvert, to 0.87 m.
// No depth goes below zero, and the water balance closes: the masks hold at the start of a step, and what runs
// towards a masked element within it drew the polder's dyke foot to -2.13 m while its breach opened (184 m³ that
// the volume counted as a hole), and the river's banks to -9 cm, before the negative depths were treated here too.
TEST(WrongAnswers, MaskedDryElementsLetAFloodOntoLevelGround) {
  const struct {
    const char* example;
    std::string keywords;
    bool (*fine)(const Results&);
  } cases[] = {
      {"dam-break",
       "EQUATIONS = 'SAINT-VENANT FE'\nVARIABLE TIME STEP = NO\nTIME STEP = 0.2\nDURATION = 30.\nGRAPHIC PERIOD = 150\n",
       [](const Results& results) {
         // The masks of the other treatments let the front reach 262 m; it starts at 148 m.
         double front = 0.0;
         const std::vector<double>& h = results.last("WATER DEPTH");
         for (std::size_t i = 0; i < h.size(); ++i)
           if (h[i] > 0.01) front = std::max(front, results.x[i]);
         return front > 240.0;
       }},
      {"polder", "GRAPHIC PERIOD = 15\n",
       [](const Results& results) {
         const std::vector<double>& surface = results.last("FREE SURFACE");
         for (std::size_t i = 0; i < surface.size(); ++i)
           if (results.x[i] > 400.0 && std::abs(surface[i] - 3.0) > 0.05) return false;
         return true;
       }},
      {"river", "GRAPHIC PERIOD = 10\n", [](const Results&) { return true; }},
  };
  for (const auto& [example, keywords, fine] : cases) {
    SCOPED_TRACE(example);
    const ScratchDirectory directory;
    const Outcome outcome = run_example(example, keywords + "TIDAL FLATS OPTION = 2\n");
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    const Results results = read_results("Q2DRES", "MOREVAN");
    EXPECT_TRUE(fine(results));
    for (std::size_t k = 0; k < results.times.size(); ++k)
      EXPECT_GE(std::ranges::min(results.steps[k].at("WATER DEPTH")), 0.0) << "at " << results.times[k] << " s";
    EXPECT_LT(std::abs(outcome.value_after("RELATIVE ERROR CUMULATED ON VOLUME:")), 1e-12);
    // The river's dye, counted over the unmasked triangles alone, seemed to lose 0.14 % of what entered.
    if (outcome.says("FINAL BALANCE OF DYE")) {
      EXPECT_LT(std::abs(outcome.value_after("     RELATIVE ERROR                    :")), 1e-12);
    }
  }
}

// Two frictionless basins at 5 m and 4 m, 50 m and 40 m long and 20 m wide, joined only by a weir of crest 4.5 m
// between the facing ends. However the weirs file lists its two sides, the water goes down from the high basin to the
// low one, and exactly as much as with the sides in the order that puts side B to the right of side A.
TEST(WrongAnswers, AWeirPassesWaterDownhillWhicheverWayItsSidesAreListed) {
  constexpr int nx = 10, ny = 2, gap = 5;
  const auto west = [](double x) { return x < 55.0; };
  const auto side_point = [](int row, int east) { return gap + 1 + east + row * (nx + 1); };
  // Side A on x = 50 m and side B on x = 60 m, each from the south unless `southward`.
  const auto side = [&](int east, bool southward) {
    std::string numbers;
    for (int k = 0; k <= ny; ++k) numbers += std::to_string(side_point(southward ? ny - k : k, east)) + " ";
    return numbers;
  };
  struct Listing {
    const char* what;
    std::string side_a, side_b;
  };
  const Listing listings[] = {
      {"A running north, B on its right", side(0, false), side(1, false)},
      {"the two lists exchanged", side(1, false), side(0, false)},
      {"both running south", side(0, true), side(1, true)},
      {"exchanged and running south", side(1, true), side(0, true)},
  };
  for (const std::string& equations :
       {std::string{},
        std::string{"EQUATIONS = 'SAINT-VENANT FV'\nVARIABLE TIME STEP = YES\nFINITE VOLUME SCHEME = 1\n"}}) {
    double natural = 0.0;
    for (const auto& [what, side_a, side_b] : listings) {
      SCOPED_TRACE(equations + what);
      const FlowCase basins(
          triangulate({.nx = nx, .ny = ny, .dx = 10.0, .dy = 10.0, .island = CellBlock{gap, 0, 1, ny}}), flat);
      const Field zero = flat;
      basins.write_fields("Q2DPRE", {{"VELOCITY U      M/S", zero},
                                     {"VELOCITY V      M/S", zero},
                                     {"WATER DEPTH     M", [&](double x, double) { return west(x) ? 5.0 : 4.0; }},
                                     {"BOTTOM          M", zero}});
      // Which list is the upstream side follows from the levels, so the exchanged lists give the same flow.
      write_file("Q2DSEU", compose("#\n1 0\n#\n#\n3\n#\n{}\n#\n{}\n#\n3*4.5\n#\n3*0.4\n", side_a, side_b));
      const Outcome outcome = basins.run(
          "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'p'\nLAW OF BOTTOM FRICTION = 0\n"
          "NUMBER OF WEIRS = 1\nTYPE OF WEIRS = 1\nWEIRS FILE = 'w'\nTIME STEP = 0.5\nDURATION = 20.\n"
          "GRAPHIC PERIOD = 1000\nGRAPHIC VARIABLES = 'H'\nSOLVER ACCURACY = 1.E-12\n" +
          equations);
      ASSERT_TRUE(outcome.correct()) << outcome.tail();

      const Results results = read_results();
      const auto content = [&](std::size_t step, bool western) {
        std::vector<double> h = results.steps[step].at("WATER DEPTH");
        for (std::size_t i = 0; i < h.size(); ++i) h[i] *= west(results.x[i]) == western ? 1.0 : 0.0;
        return basins.integral(h);
      };
      const std::size_t last = results.steps.size() - 1;
      const double gained = content(last, false) - content(0, false);
      EXPECT_NEAR(content(0, true) - content(last, true), gained, 1e-9 * std::abs(gained));
      // The high basin only falls and the low one only rises.
      const std::vector<double>& h = results.last("WATER DEPTH");
      for (std::size_t i = 0; i < h.size(); ++i) {
        EXPECT_LE(h[i], west(results.x[i]) ? 5.0 : 4.5) << i;
        EXPECT_GE(h[i], west(results.x[i]) ? 4.5 : 4.0) << i;
      }
      // 20 m of crest under a head of about 0.5 m pass some 6 m³/s: over 150 m³ in 20 s.
      EXPECT_GT(gained, 150.0);
      if (natural == 0.0) natural = gained;
      EXPECT_NEAR(gained / natural, 1.0, 1e-6);
    }
  }
}

}  // namespace
}  // namespace quirval::test
