// Every main option runs, alone and with those that share its code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "frame/format.h"
#include "reach.h"
#include "support/project_paths.h"

namespace quirval::test {
namespace {

// Runs a small reach under many steering settings and checks that each run ends correctly with
// sound results, or stops with the message expected of it. The constants here are fragments of
// steering text that the tests add after the common steering and put together with one another.
// Each fragment ends with a newline so that another can follow it, whereas the last piece of a row
// may go without. Most rows pass through expect_sound, which runs them one by one and reads the
// results of each before the next. The later tests compare whole fields between runs instead:
// across solvers, languages and restarts.
const std::string coupled = "TREATMENT OF THE LINEAR SYSTEM = 1\n";
const std::string smoothed = "TREATMENT OF NEGATIVE DEPTHS = 1\n";
// Steps of 0.2 s over 2.4 s make 12 steps.
const std::string volumes = "EQUATIONS = 'SAINT-VENANT FV'\nTIME STEP = 0.2\nDURATION = 2.4\n";
// The tracer starts at 1 and enters at 3, so a sound run stays below the bound of 5 that
// expect_sound puts on every field. T1 is among the graphic variables so that the tracer reaches
// the results and is checked too.
const std::string dye =
    "NUMBER OF TRACERS = 1\nINITIAL VALUES OF THE TRACERS = 1.\nPRESCRIBED TRACER VALUES = 3.;3.\n"
    "TRACER DIFFUSIVITY = 0.1\nGRAPHIC VARIABLES = 'U,V,H,T1'\n";

// Fills the single {} of the pattern with each value in turn: "SOLVER = {}" with 3, 4, 6 gives
// three rows. Fragments joined in front of the pattern become part of it, so they must hold no
// braces of their own.
std::vector<std::string> for_values(const std::string& pattern, std::initializer_list<int> values) {
  std::vector<std::string> rows;
  for (const int value : values) rows.push_back(compose(pattern, value));
  return rows;
}

/// Every value of every step is finite.
bool all_finite(const Results& results) {
  // With no steps at all this is true, so the tests that call it check the times of the results as
  // well. Unlike expect_sound, it looks at every step and not just the last.
  return std::ranges::all_of(results.steps, [](const auto& step) {
    return std::ranges::all_of(step, [](const auto& field) {
      return std::ranges::all_of(field.second, [](double value) { return std::isfinite(value); });
    });
  });
}

/// The flow has started, and nothing has run away.
void expect_sound(const FlowCase& reach, const std::vector<std::string>& rows) {
  for (const std::string& row : rows) {
    const Outcome outcome = reach.run(small_reach_steering + row);
    // An EXPECT, not an ASSERT, so that one failing row does not hide the rows after it. The row
    // is skipped before its results are read, since a failed run may have left none of its own.
    EXPECT_TRUE(outcome.correct()) << row << outcome.tail();
    if (!outcome.correct()) continue;
    const Results results = read_results();
    // The bound also catches NaN, for which the comparison is false. It holds for every variable
    // written, whatever its unit, so a row that adds a graphic variable above 5 would fail here.
    for (const auto& [name, values] : results.steps.back())
      EXPECT_TRUE(std::ranges::all_of(values, [](double value) { return std::abs(value) < 5; })) << row << "\n" << name;
    EXPECT_GT(std::ranges::max(results.last("VELOCITY U")), 0.05) << row;
  }
}

// Varies one place of the advection list at a time: the first place alone, then the first with the
// coupled system, then the third with a tracer present. The last call takes settings that are not
// a numbered scheme, one row each.
TEST(Options, AdvectionSchemes) {
  const FlowCase reach = small_reach(0.5);
  expect_sound(reach, for_values("TYPE OF ADVECTION = {};5;1;1", {1, 3, 4, 5, 6, 13, 14}));
  expect_sound(reach, for_values(coupled + "TYPE OF ADVECTION = {};5;1;1", {1, 2, 3, 5, 6, 7, 14}));
  expect_sound(reach, for_values(dye + "TYPE OF ADVECTION = 1;5;{};1", {1, 2, 3, 4, 5, 6, 7, 13, 14}));
  expect_sound(reach,
               for_values(coupled + smoothed + "TYPE OF ADVECTION = 2;5;1;1\nSUPG OPTION = {};1;1;1", {0, 1, 2}));
  expect_sound(reach, {dye + "CHARACTERISTICS OPTION = 2", "NUMBER OF SUB-ITERATIONS = 3", "ADVECTION = NO",
                       "VARIABLE TIME STEP = YES\nDURATION = 12.", "LIQUID BOUNDARY OPTIONS = 2;2"});
}

TEST(Options, EquationsAndDiscretisations) {
  const FlowCase reach = small_reach(0.5);
  expect_sound(reach, for_values(coupled + smoothed + "DISCRETISATIONS OF THE UNKNOWNS = {};11;11;11", {12, 13}));
  // Only the third place changes to 13. This string is used twice: with the extra settings below
  // it has to run, and without them it has to be refused.
  const std::string quadratic_dye = dye + "DISCRETISATIONS OF THE UNKNOWNS = 11;11;13;11\n";
  expect_sound(reach,
               {dye + "DISCRETISATIONS OF THE UNKNOWNS = 11;11;12;11",
                quadratic_dye + "MASS BALANCE = NO\nDIFFUSION OF TRACERS = NO\nMASS-LUMPING ON H = 0.\n" + smoothed});
  // Goes through run and not expect_sound, because here the message is the expected outcome and
  // there are no results to judge.
  EXPECT_TRUE(reach.run(small_reach_steering + quadratic_dye).says("NO QUADRATIC TRACER WITH THIS OPTION"));
  expect_sound(reach, {coupled + "EQUATIONS = 'BOUSSINESQ'", coupled + "CELERITY SCALING = YES",
                       smoothed + "LINEARISED PROPAGATION = YES\nLINEARISATION DEPTH = 2.",
                       "INITIAL GUESS FOR DEPTH = 2\nINITIAL GUESS FOR VELOCITY = 2", "VELOCITY DIFFUSION OPTION = 2"});
}

// Runs 100 steps of 10 s, so 1000 s, for the entering value of 3 to replace the initial 1 near the
// inlet. Every point with x below 30 is checked, over the whole width: one that still held 1% of
// the initial water would stand at 2.98 and fail the tolerance of 0.01.
TEST(Options, AQuadraticTracerEntersThroughTheWholeInlet) {
  const FlowCase reach = small_reach(0.5);
  ASSERT_TRUE(reach
                  .run(small_reach_steering + dye + smoothed +
                       "DISCRETISATIONS OF THE UNKNOWNS = 11;11;13;11\nMASS BALANCE = NO\nDIFFUSION OF TRACERS = NO\n"
                       "MASS-LUMPING ON H = 0.\nTIME STEP = 10.\nNUMBER OF TIME STEPS = 100")
                  .correct());
  const Results results = read_results();
  for (std::size_t p = 0; p < results.x.size(); ++p)
    if (results.x[p] < 30) {
      EXPECT_NEAR(results.last("TRACER 1")[p], 3, 0.01);
    }
}

TEST(Options, FrictionTurbulenceAndForcing) {
  const FlowCase reach = small_reach();
  expect_sound(reach, for_values("LAW OF BOTTOM FRICTION = {}\nFRICTION COEFFICIENT = 0.03", {0, 1, 4, 5, 7}));
  expect_sound(reach, for_values("LAW OF WALL FRICTION = {}\nWALL FRICTION COEFFICIENT = 0.03", {1, 4, 5, 6, 7}));
  expect_sound(reach, for_values(dye + "TURBULENCE MODEL = {}", {1, 2, 3, 4}));
  expect_sound(reach, for_values("VELOCITY PROFILES = 1;{}", {4, 5}));
  expect_sound(reach, {"LAW OF BOTTOM FRICTION = 2", "WALL TURBULENCE REGIME = 1", "VEGETATION FRICTION = YES",
                       "DEPTH IN THE FRICTION TERM = 2", "CORIOLIS = YES\nCORIOLIS COEFFICIENT = 1.E-4",
                       dye + "DENSITY EFFECTS = YES", "BOTTOM SMOOTHINGS = 2"});
}

// Takes each tidal flat option twice, with a tracer and with the coupled system, then the tracer
// schemes 13 and 14 under scheme 14 in the first place, and last the settings for thin or negative
// depths.
TEST(Options, TidalFlats) {
  const FlowCase reach = small_reach();
  expect_sound(reach, for_values(dye + smoothed + "TIDAL FLATS OPTION = {}", {1, 2, 3}));
  expect_sound(reach, for_values(coupled + smoothed + "TIDAL FLATS OPTION = {}", {1, 2, 3}));
  expect_sound(reach, for_values(dye + "TYPE OF ADVECTION = 14;5;{};1", {13, 14}));
  expect_sound(reach, {"TREATMENT OF NEGATIVE DEPTHS = 0", "THIN LAYER THRESHOLD = 0.05",
                       smoothed + "DEPTH CLIPPING = YES\nMINIMUM DEPTH = 0.01"});
}

TEST(Options, FiniteVolumeSchemes) {
  const FlowCase reach = small_reach();
  expect_sound(reach, for_values(volumes + "FINITE VOLUME SCHEME = {}", {0, 1, 2, 3, 4, 5, 6}));
  expect_sound(reach, for_values(volumes + dye + "FINITE VOLUME SCHEME = {}", {1, 2}));
  // A tracer with finite volumes runs in the row above; adding rain to it must bring this message.
  EXPECT_TRUE(reach.run(small_reach_steering + volumes + dye + "RAIN = YES").says("NO RAIN WITH TRACERS"));
}

TEST(Options, TheWayOfSolvingDoesNotChangeTheAnswer) {
  const FlowCase reach = small_reach(0.5);
  for (const std::string& system : {smoothed, smoothed + coupled}) {
    const std::string steering = small_reach_steering + system;
    ASSERT_TRUE(reach.run(steering).correct());
    // The reference is taken afresh for each system, so a row is compared only with the same
    // equations solved the default way; the two systems are not compared with each other. It is
    // read into memory before the next run writes its results.
    const Results expected = read_results();
    std::vector<std::string> rows = for_values("SOLVER = {}", {3, 4, 6});
    if (system == smoothed) rows.emplace_back("SOLVER = 8");  // the direct solver takes one unknown
    rows.insert(rows.end(), {"MATRIX STORAGE = 1", "PRECONDITIONING = 14", "PRECONDITIONING = 0", "MASS BALANCE = NO"});
    for (const std::string& row : rows) {
      const Outcome outcome = reach.run(steering + row);
      ASSERT_TRUE(outcome.correct()) << system << row << outcome.tail();
      const Results results = read_results();
      // The largest difference at any point, in depth or velocity, at the last step.
      double gap = 0;
      for (const char* name : {"WATER DEPTH", "VELOCITY U"})
        for (std::size_t p = 0; p < results.x.size(); ++p)
          gap = std::max(gap, std::abs(results.last(name)[p] - expected.last(name)[p]));
      EXPECT_LT(gap, 1e-8) << system << row;
    }
  }
}

/// The text quoted after `key` = at or after `at`, with its doubled quotes made single; `at` moves past it.
std::string quoted_after(const std::string& text, const std::string& key, std::size_t& at) {
  // The key must be followed exactly by " = '", which is why "\nNOM" does not match a line that
  // begins with NOM1. The newline in the key ties it to the start of a line.
  at = text.find(key + " = '", at);
  // The caller tells the end of the text by `at` being npos, not by the empty string, which a
  // quoted empty value would give as well.
  if (at == std::string::npos) return {};
  std::string value;
  // The 4 skips the space, the equals sign, the space and the opening quote.
  for (at += key.size() + 4; at < text.size(); ++at) {
    // A lone quote ends the value, and a doubled one counts as text: D''EAU gives D'EAU, the
    // second quote being skipped by the extra step below. On return `at` rests on the closing
    // quote, so the next search goes on from there.
    if (text[at] == '\'' && text.compare(at, 2, "''") != 0) break;
    value += text[at];
    if (text[at] == '\'') ++at;
  }
  return value;
}

/// The same steering in French: each keyword under its French name from the flow's dictionary, YES and NO as OUI and
/// NON.
std::string in_french(const std::string& english) {
  std::ifstream file(source_directory() / "dictionaries" / "Q2DDICO", std::ios::binary);
  const std::string dictionary{std::istreambuf_iterator<char>(file), {}};
  std::map<std::string, std::string> french;
  for (std::size_t at = 0;;) {
    const std::string name = quoted_after(dictionary, "\nNOM", at);
    if (at == std::string::npos) break;
    // The map goes from the English name to the French one. NOM is read first and NOM1 searched
    // from where it ended, so each entry of the dictionary must give them in that order.
    french[quoted_after(dictionary, "\nNOM1", at)] = name;
  }
  std::istringstream lines(english);
  std::string translated;
  for (std::string line; std::getline(lines, line);) {
    // Each line of the steering must hold " = ". Only the first one splits it, so a value may
    // contain another.
    const std::size_t equals = line.find(" = ");
    std::string value = line.substr(equals + 3);
    if (value == "YES" || value == "NO") value = value == "YES" ? "OUI" : "NON";
    // `at` throws for a keyword the dictionary lacks, so a missing translation fails the test and
    // is not passed on in English. Values other than YES and NO are copied unchanged, quotes
    // included.
    translated += french.at(line.substr(0, equals)) + " = " + value + "\n";
  }
  return translated;
}

TEST(Options, AFrenchSteeringFileGivesTheSameResults) {
  const FlowCase reach = small_reach(0.5);
  const std::string steering = "GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\n" +
                               small_reach_steering + dye + "TYPE OF ADVECTION = 1;5;1;1\nMASS BALANCE = YES\n";
  write_file("Q2DCAS", steering);
  ASSERT_TRUE(run_program().correct());
  const Results english = read_results();

  // Written only now, after the English run, and read by the second one. That run must close with
  // the French message and must not fall back to another language.
  write_file("CONFIG", "1\n6\n");
  write_file("Q2DCAS", in_french(steering));
  const Outcome outcome = run_program();
  ASSERT_TRUE(outcome.says("FIN NORMALE DU PROGRAMME")) << outcome.tail();
  EXPECT_FALSE(outcome.says("TRYING ANOTHER LANGUAGE"));
  const Results french = read_results();
  // The variables in the results are named in French too, so each field is looked up under its own
  // name on either side.
  const std::pair<const char*, const char*> names[] = {{"VELOCITY U", "VITESSE U"},
                                                       {"VELOCITY V", "VITESSE V"},
                                                       {"WATER DEPTH", "HAUTEUR D'EAU"},
                                                       {"TRACER 1", "TRACEUR 1"}};
  ASSERT_EQ(french.times, english.times);
  for (const auto& [name, nom] : names) {
    double gap = 0;
    for (std::size_t p = 0; p < english.x.size(); ++p)
      gap = std::max(gap, std::abs(french.last(nom)[p] - english.last(name)[p]));
    EXPECT_LT(gap, 1e-8) << name;
  }
}

/// Copies the flow's mesh to the other modules, with their steering files.
void add_module(const std::string& prefix, const std::string& steering) {
  // The flow's files must already be there, as copy throws otherwise; the callers build the reach
  // first. Overwriting lets a test call this again for the same module.
  std::filesystem::copy("Q2DGEO", prefix + "GEO", std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy("Q2DCLI", prefix + "CLI", std::filesystem::copy_options::overwrite_existing);
  write_file(prefix + "CAS", "GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\n" + steering);
}

TEST(Options, CouplingWithWavesAndSediment) {
  const FlowCase reach = small_reach(0.5);
  add_module("ODK",
             "WAVE TIME STEP = 1.\nNPLAN = 12\nFREQUENCY COUNT = 8\nMIN FREQUENCY = 0.1\n"
             "FREQUENCY RATIO = 1.15\nINITIAL SPECTRUM TYPE = 6\nINITIAL HM0 = 0.5\n"
             "INITIAL PEAK FREQUENCY = 0.15\nSOURCE TERMS = YES\nBREAKING OPTION = 1\n"
             "GRAPHIC VARIABLES = 'HM0,DMOY,FX,FY'\n");
  add_module("DNR", "GRAIN DIAMETERS = 5.E-4\nBEDLOAD FORMULA = 1\nGRAPHIC VARIABLES = 'H,B,E'\n");
  // The waves run alone first, then with the sediment. The bed results read after the loop
  // therefore come from the second pass, the only one that names DUNARIS.
  for (const char* modules : {"ONDRAKE", "ONDRAKE,DUNARIS"}) {
    SCOPED_TRACE(modules);
    expect_sound(reach, {compose("COUPLING WITH = '{}'\nWAVE-DRIVEN CURRENTS = YES", modules)});
    const Results waves = read_results("ODKRES");
    EXPECT_TRUE(all_finite(waves));
    EXPECT_EQ(waves.times.back(), 12.0);
    EXPECT_GT(std::ranges::max(waves.last("WAVE HEIGHT HM0")), 0.1);
  }
  const Results bed = read_results("DNRRES");
  EXPECT_TRUE(all_finite(bed));
  EXPECT_EQ(bed.times.back(), 12.0);
}

TEST(Options, TheWavesGoOnFromARestartWithOrWithoutTheFlow) {
  const FlowCase reach = small_reach(0.5);
  const std::string waves =
      "WAVE TIME STEP = 1.\nNPLAN = 12\nFREQUENCY COUNT = 8\nMIN FREQUENCY = 0.1\nFREQUENCY RATIO = 1.15\n"
      "INITIAL SPECTRUM TYPE = 6\nINITIAL HM0 = 0.5\nINITIAL PEAK FREQUENCY = 0.15\nSOURCE TERMS = YES\n"
      "BREAKING OPTION = 1\nGRAPHIC VARIABLES = 'HM0'\nNUMBER OF WAVE STEPS = 12\nWRITE GLOBAL RESULT = YES\n"
      "GLOBAL RESULT FILE = 'ODKRBI'\n";
  const std::string coupling = "COUPLING WITH = 'ONDRAKE'\nGRAPHIC PERIOD = 12\n";
  add_module("ODK", waves);
  ASSERT_TRUE(reach.run(small_reach_steering + coupling).correct());
  const std::vector<double> fresh = read_results("ODKRES").steps.front().at("WAVE HEIGHT HM0");
  // Renaming keeps the state of the first run out of the way of the later ones, which write ODKRBI
  // and Q2DRES again, and gives both restarts the same files to start from.
  std::filesystem::rename("ODKRBI", "ODKPRE");
  std::filesystem::rename("Q2DRES", "Q2DPRE");

  // The flow from rest, or continued from the time at which the waves were kept.
  const struct {
    std::string flow;
    double start;
  } cases[] = {{"", 0}, {"COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\n", 12}};
  std::vector<std::vector<double>> kept;
  for (const auto& [flow, start] : cases) {
    SCOPED_TRACE(flow);
    add_module("ODK", waves + "NEXT COMPUTATION = YES\nPREVIOUS COMPUTATION FILE = 'ODKPRE'\n");
    const Outcome outcome = reach.run(compose("{}{}{}", small_reach_steering, coupling, flow));
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    const Results resumed = read_results("ODKRES");
    // The 13 times run from the start through 12 steps of 1 s: 0 to 12 with the flow from rest, 12
    // to 24 with the flow continued.
    std::vector<double> times(13);
    for (int step = 0; step <= 12; ++step) times[step] = start + step;
    EXPECT_EQ(resumed.times, times);
    EXPECT_TRUE(all_finite(resumed));
    // The new global result holds a single time, the end of this run: 12 or 24.
    EXPECT_EQ(read_results("ODKRBI").times, std::vector{start + 12});
    EXPECT_FALSE(outcome.says("NO GLOBAL RESULT"));
    EXPECT_EQ(outcome.says("THE FLOW STARTS AT 0 S"), start == 0);
    kept.push_back(resumed.steps.front().at("WAVE HEIGHT HM0"));
  }
  // Both restarts must begin from exactly the same waves, whatever the flow does. Differing from
  // the fresh start shows that those waves came from the kept file and not from the initial
  // spectrum.
  EXPECT_EQ(kept[0], kept[1]);
  EXPECT_NE(kept[0], fresh);
}

}  // namespace
}  // namespace quirval::test
