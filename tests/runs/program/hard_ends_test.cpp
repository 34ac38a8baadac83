// Absurd values, a full disk, a cut results file and a killed run: what must survive a bad end.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"
#include "support/project_paths.h"

namespace quirval::test {
namespace {

const std::string still_water =
    "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\nTIME STEP = 1.\nNUMBER OF TIME STEPS = 3\n"
    "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 2.\n";
const std::string volumes = "EQUATIONS = 'SAINT-VENANT FV'\nVARIABLE TIME STEP = YES\n";

double flat(double, double) { return 0.0; }

/// 200 m by 40 m, with its south-west corner at (west, south).
Triangulation basin(double west = 0.0, double south = 0.0) {
  return triangulate({.nx = 10, .ny = 4, .dx = 20.0, .dy = 10.0, .x0 = west, .y0 = south});
}

/// Runs the program as `FlowCase::run` does, behind a command such as timeout, with the listing sent where it is
/// told. Returns the exit status.
int run_in_shell(const std::string& steering, const std::string& wrapper, const std::string& listing) {
  write_file("Q2DCAS", "GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\n" + steering);
  const std::string program = (program_directory() / "quirval").string();
  const int ending = std::system(compose("{} '{}' > {} 2>&1", wrapper, program, listing).c_str());
  return WIFEXITED(ending) ? WEXITSTATUS(ending) : 128 + WTERMSIG(ending);
}

TEST(AbsurdValues, ABlownUpFlowStopsInsteadOfTracingForHours) {
  const FlowCase flow(basin(), flat, [](double x, double) {
    return x == 0.0 ? discharge_codes : x == 200.0 ? level_codes : wall_codes;
  });
  const Outcome outcome = flow.run(still_water + "PRESCRIBED ELEVATIONS = 2.E9 ; 0.\nPRESCRIBED FLOWRATES = 0. ; 20.");
  EXPECT_EQ(outcome.status, 2);
  EXPECT_TRUE(outcome.says("THE COMPUTATION HAS DIVERGED")) << outcome.tail();
}

TEST(AbsurdValues, AValueBeyondSinglePrecisionStopsTheRunAndLeavesTheMeshReadable) {
  const FlowCase flow(basin(), flat);
  const Outcome outcome = flow.run(still_water + "INITIAL ELEVATION = 1.E300\nRESULTS FILE FORMAT = 'MOREVAN'");
  EXPECT_EQ(outcome.status, 2);
  EXPECT_TRUE(
      outcome.says("THE COMPUTATION HAS DIVERGED AT TIME 0 S: WATER DEPTH IS 1e+300 AT POINT 1, WHICH FILE "
                   "Q2DRES CANNOT STORE"))
      << outcome.tail();
  const Results results = read_results("Q2DRES", "MOREVAN");
  EXPECT_EQ(results.x.size(), 55u);
  EXPECT_TRUE(results.times.empty());
}

// A fixed time step far beyond the Courant condition stops the finite volumes at the first step that takes a depth
// below zero, before any value is lost, and the results stay readable up to the step before: here, at a Courant
// number of 31, the first step.
TEST(AbsurdValues, AFiniteVolumeRunThatBlowsUpStopsAtThatStep) {
  for (const int scheme : {0, 3, 4, 5, 6}) {
    SCOPED_TRACE(scheme);
    const FlowCase flow(basin(), [](double x, double) { return x < 100.0 ? 0.0 : 1.5; });
    const Outcome outcome = flow.run(
        still_water + compose("EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = {}\nTIME STEP = 20.\n"
                              "NUMBER OF TIME STEPS = 40\nGRAPHIC PERIOD = 1\nINITIAL CONDITIONS = 'CONSTANT DEPTH'\n"
                              "INITIAL DEPTH = 2.\n",
                              scheme));
    EXPECT_EQ(outcome.status, 2);
    EXPECT_TRUE(outcome.says("VOLFIN: THE FIXED TIME-STEP 20 S IS TOO LONG FOR THE EXPLICIT SCHEME")) << outcome.tail();
    const Results results = read_results();
    ASSERT_EQ(results.times, std::vector<double>{0.0});
    for (const auto& step : results.steps)
      for (const double h : step.at("WATER DEPTH")) ASSERT_TRUE(std::isfinite(h));
  }
}

TEST(AbsurdValues, AHugeCourantNumberCountsAsNineTenths) {
  const FlowCase flow(basin(), flat);
  ASSERT_TRUE(flow.run(still_water + volumes + "DESIRED COURANT NUMBER = 0.9").correct());
  const std::vector<double> times = read_results().times;
  ASSERT_TRUE(flow.run(still_water + volumes + "DESIRED COURANT NUMBER = 1.E300").correct());
  EXPECT_EQ(read_results().times, times);
}

TEST(AbsurdValues, AVanishingTimeStepIsRefused) {
  const Outcome outcome = FlowCase(basin(), flat).run(still_water + volumes + "DESIRED COURANT NUMBER = 1.E-300");
  EXPECT_EQ(outcome.status, 2);
  EXPECT_TRUE(outcome.says("TOO SMALL")) << outcome.tail();
}

// A variable finite-volume step that falls so low that it would need more than a billion steps to reach the end of
// the run, and under a millionth of what still water allows, stops the run, says what bounds it, and leaves the
// records written before readable. A Courant number of 1e-9 gave steps of 1e-9 s, an inflow that leaps to 1e30 m³/s
// at 50 s steps that the water to enter cut to 2e-10 s, and a velocity diffusivity of 1e12 m²/s steps of 1e-11 s:
// the first and the last ran on at that pace for ever.
TEST(AbsurdValues, AFiniteVolumeStepThatCollapsesStopsTheRun) {
  struct Row {
    int scheme;
    const char* courant;
    double leap;  ///< s, the time at which the inflow leaps
    const char* diffusivity;
    const char* bound;  ///< what the listing says bounds the step
  };
  const char *at_node = "IT IS BOUND AT NODE",
             *entering =
                 "IT IS BOUND BY THE WATER THAT ENTERS THROUGH THE LIQUID "
                 "BOUNDARIES",
             *diffusion = "IT IS BOUND BY THE DIFFUSION OF VELOCITY AT NODE";
  for (const auto& [scheme, courant, leap, diffusivity, bound] :
       {Row{1, "1.E-9", 0.0, "1.E-6", at_node}, Row{5, "1.E-9", 0.0, "1.E-6", at_node},
        Row{1, "0.9", 50.0, "1.E-6", entering}, Row{5, "0.9", 50.0, "1.E-6", entering},
        Row{1, "0.9", 0.0, "1.E12", diffusion}, Row{2, "0.9", 0.0, "1.E12", diffusion}}) {
    SCOPED_TRACE(compose("scheme {}, Courant number {}, diffusivity {}", scheme, courant, diffusivity));
    const FlowCase flow(basin(), flat, [](double x, double) { return x == 0.0 ? discharge_codes : wall_codes; });
    write_file("Q2DIMP", leap > 0.0 ? compose("T Q(1)\ns m3/s\n0 20\n{} 20\n{} 1e30\n300 1e30\n", leap, leap + 1e-3)
                                    : "T Q(1)\ns m3/s\n0 20\n300 20\n");
    const int status = run_in_shell(
        compose("{}FINITE VOLUME SCHEME = {}\nDESIRED COURANT NUMBER = {}\nTIME STEP = 1.\nDURATION = 300.\n"
                "GRAPHIC PERIOD = 1\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 2.\n"
                "LIQUID BOUNDARIES FILE = 'Q2DIMP'\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n"
                "VELOCITY DIFFUSIVITY = {}\n",
                volumes, scheme, courant, diffusivity),
        "timeout 20", "listing");
    const std::string listing = read_file("listing");
    EXPECT_EQ(status, 2) << listing.substr(listing.size() - std::min<std::size_t>(listing.size(), 1500));
    EXPECT_NE(listing.find("IS TOO SMALL EVER TO REACH THE END OF THE RUN\n AT"), std::string::npos);
    EXPECT_NE(listing.find(bound), std::string::npos);
    const Results results = read_results();
    ASSERT_GE(results.times.size(), leap > 0.0 ? 5u : 1u);
    EXPECT_LE(results.times.back(), leap + 1e-3);
    for (const auto& step : results.steps)
      for (const double h : step.at("WATER DEPTH")) ASSERT_TRUE(std::isfinite(h));
  }
}

// A run given a huge duration, to be stopped at its steady state or by hand, is not refused for steps that could never
// reach its end: at a duration of 1e9 s every step of under a second was, from the first on.
TEST(LongRuns, AFiniteVolumeRunGivenAHugeDurationRunsToItsSteadyState) {
  for (const int scheme : {0, 1, 2, 5}) {
    SCOPED_TRACE(compose("scheme {}", scheme));
    const FlowCase flow(basin(), flat, [](double x, double) {
      return x == 0.0 ? discharge_codes : x == 200.0 ? level_codes : wall_codes;
    });
    const int status = run_in_shell(
        compose("{}FINITE VOLUME SCHEME = {}\nDESIRED COURANT NUMBER = 0.9\nTIME STEP = 1.\nDURATION = 1.E9\n"
                "GRAPHIC PERIOD = 50\nLISTING PERIOD = 50\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\n"
                "INITIAL ELEVATION = 2.\nPRESCRIBED ELEVATIONS = 2. ; 0.\nPRESCRIBED FLOWRATES = 0. ; 20.\n"
                "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\nVELOCITY DIFFUSIVITY = 1.\n"
                "STOP AT STEADY STATE = YES\n",
                volumes, scheme),
        "timeout 60", "listing");
    const std::string listing = read_file("listing");
    ASSERT_EQ(status, 0) << listing.substr(listing.size() - std::min<std::size_t>(listing.size(), 1500));
    EXPECT_NE(listing.find("CORRECT END OF RUN"), std::string::npos);
    const Results results = read_results();
    ASSERT_GE(results.times.size(), 2u);
    // The water has come through: what enters leaves at the level boundary.
    EXPECT_GT(results.times.back(), 100.0);
  }
}

TEST(BadEnd, AFullDiskIsAnError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP();
  for (const std::string file : {"Q2DRES", "Q2DSEO"}) {
    const FlowCase flow(basin(), flat);
    write_file("Q2DSEC", "Sections\n1 0\nMIDDLE\n100. 40. 100. 0.\n");
    std::filesystem::create_symlink("/dev/full", file);
    const Outcome outcome = flow.run(still_water + "SECTIONS INPUT FILE = 'in'\nSECTIONS OUTPUT FILE = 'out'");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_TRUE(outcome.says("WRITE ERROR IN FILE " + file)) << outcome.tail();
    EXPECT_FALSE(outcome.says("CORRECT END OF RUN"));
  }
  EXPECT_EQ(run_in_shell(still_water, "", "/dev/full"), 2);
}

// A file-size limit of 8 KB stands for a disk that fills: the write past it fails, and the file keeps its mesh and
// the whole steps written before, for the scripts that read results as much as for a continued computation.
TEST(BadEnd, AFileThatCanGrowNoMoreKeepsTheStepsWrittenBefore) {
  const FlowCase flow(basin(), flat);
  const int status = run_in_shell(still_water + "NUMBER OF TIME STEPS = 100\nGRAPHIC PERIOD = 1\n",
                                  "trap '' XFSZ; ulimit -f 16;", "listing");
  const std::string listing = read_file("listing");
  EXPECT_EQ(status, 2) << listing;
  EXPECT_NE(listing.find("WRITE ERROR IN FILE Q2DRES: THE FILE HAS REACHED THE LARGEST SIZE ALLOWED"),
            std::string::npos)
      << listing;
  EXPECT_EQ(listing.find("CORRECT END OF RUN"), std::string::npos);
  EXPECT_LE(std::filesystem::file_size("Q2DRES"), 16u * 512u);

  const Results results = read_results();
  ASSERT_GE(results.times.size(), 2u);
  EXPECT_LT(results.times.size(), 101u);
  for (const auto& step : results.steps)
    for (const double h : step.at("WATER DEPTH")) ASSERT_NEAR(h, 2.0, 1e-9);
  const std::string script = (source_directory() / "scripts").string();
  EXPECT_EQ(std::system(compose("python3 -c \"import sys; sys.path.insert(0, '{}'); import morevan; "
                                "sys.exit(len(morevan.read('Q2DRES').steps) != {})\"",
                                script, results.times.size())
                            .c_str()),
            0);
}

TEST(BadEnd, ARunContinuesFromTheLastWholeStepOfACutFile) {
  const FlowCase flow(basin(), flat);
  ASSERT_TRUE(flow.run(still_water).correct());
  std::filesystem::rename("Q2DRES", "Q2DPRE");
  std::filesystem::resize_file("Q2DPRE", std::filesystem::file_size("Q2DPRE") - 101);
  const Outcome outcome = flow.run(still_water + "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'cut'");
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  EXPECT_TRUE(outcome.says("THE LAST RECORD OF Q2DPRE IS CUT SHORT: READING THE LAST WHOLE ONE, NUMBER     3"))
      << outcome.tail();
  EXPECT_EQ(read_results().times.back(), 2.0 + 3.0);
}

TEST(BadEnd, ARunStoppedByAnErrorContinuesFromItsLastStep) {
  const FlowCase flow(basin(), flat, [](double x, double) {
    return x == 0.0 ? discharge_codes : x == 200.0 ? level_codes : wall_codes;
  });
  const std::string series = "T Q(2) SL(1)\ns m3/s m\n0. 0. 2.\n2. 5. 2.\n";
  write_file("Q2DIMP", series);
  const std::string steering = still_water + "LIQUID BOUNDARIES FILE = 'Q2DIMP'\n";
  const Outcome stopped = flow.run(steering);
  EXPECT_EQ(stopped.status, 2);
  EXPECT_TRUE(stopped.says("T=3 OUT OF RANGE")) << stopped.tail();
  const Results first = read_results();
  ASSERT_EQ(first.times, (std::vector{0.0, 1.0, 2.0}));

  write_file("Q2DIMP", series + "90. 5. 2.\n");
  std::filesystem::rename("Q2DRES", "Q2DPRE");
  const Outcome outcome = flow.run(steering + "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'");
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results second = read_results();
  EXPECT_EQ(second.times, (std::vector{2.0, 3.0, 4.0, 5.0}));
  EXPECT_EQ(second.steps[0].at("VELOCITY U"), first.last("VELOCITY U"));
}

TEST(BadEnd, AKilledRunLeavesWholeStepsToContinueFrom) {
  const FlowCase flow(basin(), flat);
  const std::string endless =
      still_water + "NUMBER OF TIME STEPS = 100000000\nGRAPHIC PERIOD = 50\nLISTING PERIOD = 100000\n";
  ASSERT_EQ(run_in_shell(endless, "timeout -s KILL 2", "listing"), 128 + 9) << read_file("listing");
  const Results killed = read_results();
  ASSERT_GE(killed.times.size(), 2u);
  for (const auto& step : killed.steps)
    for (const double h : step.at("WATER DEPTH")) ASSERT_NEAR(h, 2.0, 1e-9);

  std::filesystem::rename("Q2DRES", "Q2DPRE");
  const Outcome outcome = flow.run(still_water + "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'cut'");
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  EXPECT_EQ(read_results().times.back(), killed.times.back() + 3.0);
}

}  // namespace
}  // namespace quirval::test
