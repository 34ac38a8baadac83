// Input that cannot mean what it says: each slip, made in a copy of an example, stops before the first step with a
// message that names what is wrong, and a non-zero status.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/cases/flow_case.h"
#include "support/project_paths.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

struct Slip {
  const char* name;
  std::string steering;  ///< added after the example's own
  std::string message;   ///< what the listing must say
  const char* example = "river";
  std::function<void()> damage = {};     ///< what it does to the example's files
  std::vector<std::string> absent = {};  ///< what the listing must not say
};

/// Replaces the first `from` in the file by `to`.
std::function<void()> replace_in(std::string file, std::string from, std::string to) {
  return [file = std::move(file), from = std::move(from), to = std::move(to)] {
    std::string text = read_file(file);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " is not in " << file;
    write_file(file, text.replace(at, from.size(), to));
  };
}

/// Cuts a MOREVAN file just before its first time record, after its coordinates.
void cut_before_first_step(const std::string& file) {
  const std::string bytes = read_file(file);
  std::size_t at = 0;
  std::vector<std::string_view> records;
  const auto next_record = [&] {
    std::uint32_t length = 0;
    std::memcpy(&length, bytes.data() + at, 4);
    records.emplace_back(bytes.data() + at + 4, length);
    at += length + 8;
  };
  for (int k = 0; k < 2; ++k) next_record();  // title, counts of variables
  std::int32_t variables = 0;
  std::memcpy(&variables, records.back().data(), 4);
  for (int k = 0; k < variables + 1; ++k) next_record();  // names, parameters
  std::int32_t dated = 0;
  std::memcpy(&dated, records.back().data() + 36, 4);
  for (int k = 0; k < (dated == 1 ? 6 : 5); ++k) next_record();  // date, sizes, ikle, ipobo, x, y
  std::filesystem::resize_file(file, at);
}

/// Makes the value of the last record of a MOREVAN file at `point` (1-based) not a number: in a geometry, the bottom.
void poison_last_record(const std::string& file, int point) {
  std::string bytes = read_file(file);
  std::size_t at = 0, last = 0, before = 0;
  while (at < bytes.size()) {
    before = last;
    last = at;
    std::uint32_t length = 0;
    std::memcpy(&length, bytes.data() + at, 4);
    at += length + 8;
  }
  std::uint32_t time_length = 0;  // the time record before it gives the precision
  std::memcpy(&time_length, bytes.data() + before, 4);
  char* value = bytes.data() + last + 4 + time_length * static_cast<std::size_t>(point - 1);
  if (time_length == 4) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(value, &nan, 4);
  } else {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(value, &nan, 8);
  }
  write_file(file, bytes);
}

/// Puts the river's geometry in place of the example's file.
std::function<void()> river_mesh_as(const std::string& file) {
  return [=] { write_file(file, read_file((source_directory() / "examples" / "river" / "Q2DGEO").string())); };
}

class RefusedInput : public testing::TestWithParam<Slip> {};

TEST_P(RefusedInput, StopsBeforeTheFirstStepNamingWhatIsWrong) {
  const Slip& slip = GetParam();
  const ScratchDirectory scratch;
  const Outcome outcome = run_example(slip.example, slip.steering, {}, slip.damage);
  EXPECT_EQ(outcome.status, 2) << outcome.tail();
  EXPECT_TRUE(outcome.says(slip.message)) << outcome.tail();
  EXPECT_FALSE(outcome.says("ITERATION        1 ")) << "the run took a step";
  for (const std::string& text : slip.absent) EXPECT_FALSE(outcome.says(text)) << outcome.tail();
}

INSTANTIATE_TEST_SUITE_P(
    Examples, RefusedInput,
    testing::Values(
        Slip{"UnknownGraphicVariable", "GRAPHIC VARIABLES = 'U,V,H,ZZZ'",
             "GRAPHIC VARIABLES: THERE IS NO VARIABLE ZZZ IN THIS COMPUTATION (LIST: U,V,H,ZZZ)"},
        Slip{"UnknownListingVariable", "LISTING VARIABLES = 'U,XYZ'", "LISTING VARIABLES: THERE IS NO VARIABLE XYZ"},
        Slip{"MisspeltModule", "COUPLING WITH = 'DUNARSI'", "KEY-WORD COUPLING WITH: UNKNOWN MODULE DUNARSI"},
        Slip{"InfiniteStrickler", "FRICTION COEFFICIENT = 0.",
             "KEY-WORD FRICTION COEFFICIENT = 0 WITH THE LAW OF BOTTOM FRICTION 3: AN INFINITE FRICTION"},
        Slip{"ThreeFlowratesForTwoBoundaries", "PRESCRIBED FLOWRATES = 0. ; 200. ; 10.",
             "KEY-WORD PRESCRIBED FLOWRATES: 3 VALUES FOR THE 2 LIQUID BOUNDARIES OF THE MESH, WHICH TAKE AT MOST 2"},
        Slip{"UnknownFiniteVolumeScheme", "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = 7",
             "ACCEPTED VALUES: FROM 0 TO 6"},
        Slip{"UnknownBreachTrigger", "",
             "FOR THE BREACH 1\n          UNKNOWN TRIGGER OPTION 9 (1: TIME, 2: MEAN LEVEL, 3: TEST POINT)", "polder",
             replace_in("Q2DBRC", "a point\n1\n", "a point\n9\n")},
        Slip{"ColumnForAThirdBoundary", "LIQUID BOUNDARIES FILE = 'Q2DIMP'",
             "FILE Q2DIMP: COLUMN Q(3) MATCHES NOTHING: 2 LIQUID BOUNDARIES AND 1 TRACERS IN THIS COMPUTATION", "river",
             [] { write_file("Q2DIMP", "T Q(2) Q(3)\ns m3/s m3/s\n0. 200. 10.\n4000. 200. 10.\n"); }},
        Slip{"GeometryCutBeforeItsBottom", "",
             "GEOMETRY FILE Q2DGEO: ITS HEADER NAMES 1 VARIABLE(S), BOTTOM FIRST, BUT IT ENDS BEFORE THEIR FIRST TIME "
             "RECORD",
             "river", [] { cut_before_first_step("Q2DGEO"); }},
        Slip{"PeakFrequencyFarAboveEveryFrequency", "",
             "KEY-WORD BOUNDARY PEAK FREQUENCY = 1e+300: THE SPECTRUM HAS NO ENERGY AT ANY OF THE FREQUENCIES COMPUTED",
             "beach", [] { write_file("ODKCAS", read_file("ODKCAS") + "\nBOUNDARY PEAK FREQUENCY = 1.E300\n"); }},
        Slip{"NegativePeakFrequency", "", "KEY-WORD BOUNDARY PEAK FREQUENCY = -0.1: THE SPECTRUM HAS NO ENERGY",
             "beach", [] { write_file("ODKCAS", read_file("ODKCAS") + "\nBOUNDARY PEAK FREQUENCY = -0.1\n"); }},
        // A spectrum of height −1 m was the spectrum of 1 m.
        Slip{"NegativeWaveHeight", "", "KEY-WORD BOUNDARY HM0: VALUE -1 IS NOT POSSIBLE", "beach",
             [] { write_file("ODKCAS", read_file("ODKCAS") + "\nBOUNDARY HM0 = -1.\n"); }},
        // An English listing stays English while the reader tries the steering file in French.
        Slip{.name = "RealForAnInteger",
             .steering = "GRAPHIC PERIOD = 60.5",
             .message = "INTEGER EXPECTED : \n GRAPHIC PERIOD = 60.5",
             .absent = {"ERREUR", "INCONNU", "ARRET", "FICHIER"}},
        Slip{.name = "MisspeltKeyword",
             .steering = "GRAPHIC PERIODE = 60",
             .message = "THE KEY-WORD       : GRAPHIC PERIODE IS UNKNOWN",
             .absent = {"ERREUR", "INCONNU", "ARRET", "FICHIER"}},
        Slip{"EmptySteeringFile", "", "THE STEERING FILE Q2DCAS IS EMPTY", "river",
             [] { write_file("Q2DCAS", "\n  \n"); }},
        Slip{"DirectoryForTheResults", "",
             "FILE Q2DRES (NAMED IN THE STEERING FILE: Q2DRES) IS A DIRECTORY, NOT A FILE", "river",
             [] { std::filesystem::create_directory("Q2DRES"); }},
        Slip{"BottomNotANumber", "", "GEOMETRY FILE Q2DGEO: VARIABLE BOTTOM IS NaN AT POINT 10", "river",
             [] { poison_last_record("Q2DGEO", 10); }},
        Slip{"SedimentOnAnotherMesh", "",
             "THE MESH OF DUNARIS, FILE DNRGEO (3025 POINTS, 288 ON THE BOUNDARY)\n IS NOT THAT OF THE FLOW, FILE "
             "Q2DGEO (1089 POINTS, 256 ON THE BOUNDARY)",
             "dune", river_mesh_as("DNRGEO")},
        Slip{"WavesOnAnotherMesh", "",
             "THE WAVE MESH (FILE ODKGEO) HAS 3025 POINTS AND THE FLOW MESH (FILE Q2DGEO) 806", "beach",
             river_mesh_as("ODKGEO")}),
    [](const auto& row) { return std::string(row.param.name); });

// A liquid-boundaries series that ends before the run does stops the run at the step that needs what it lacks,
// naming the time and the column, and the steps before stay in the results.
TEST(RefusedSeries, ThatEndsBeforeTheRunStopsAtTheStepItEnds) {
  const ScratchDirectory scratch;
  const Outcome outcome = run_example("river", "LIQUID BOUNDARIES FILE = 'Q2DIMP'\nGRAPHIC PERIOD = 1\n", {}, [] {
    write_file("Q2DIMP", "T Q(2) SL(1)\ns m3/s m\n0. 200. 2.4\n30. 200. 2.4\n");
  });
  EXPECT_EQ(outcome.status, 2) << outcome.tail();
  EXPECT_TRUE(outcome.says("T=33 OUT OF RANGE\n OF THE FILE OF LIQUID BOUNDARIES\n ITS COLUMN ")) << outcome.tail();
  EXPECT_TRUE(outcome.says(" IS GIVEN FROM T=0 TO T=30 S")) << outcome.tail();
  const std::vector<double> times = read_results("Q2DRES", "MOREVAND").times;
  ASSERT_FALSE(times.empty());
  EXPECT_EQ(times.back(), 30.0);
}

// A count that sizes an allocation beyond what the machine holds is refused before anything is allocated: under a
// limit of 4 GB of address space, the allocation would have stopped the run with no word of the keyword.
struct Count {
  const char* name;
  std::string steering;
  std::string message;
  const char* example = "river";
  const char* steering_file = "Q2DCAS";  ///< where `steering` goes
};

// The address sanitizer reserves terabytes of shadow memory, which a limit of address space forbids: under it, its
// own largest allocation stands for the limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* memory_limit = "export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}max_allocation_size_mb=4000";
#else
constexpr const char* memory_limit = "ulimit -v 4000000";
#endif

class RefusedCount : public testing::TestWithParam<Count> {};

TEST_P(RefusedCount, BeyondThePhysicalMemoryNamingTheKeyword) {
  const Count& count = GetParam();
  const ScratchDirectory scratch;
  const Outcome outcome = run_example(
      count.example, "", {},
      [&] { write_file(count.steering_file, read_file(count.steering_file) + "\n" + count.steering); }, memory_limit);
  EXPECT_EQ(outcome.status, 2) << outcome.tail();
  EXPECT_TRUE(outcome.says(count.message)) << outcome.tail();
  EXPECT_TRUE(outcome.says("GB OF PHYSICAL MEMORY OF THIS MACHINE")) << outcome.tail();
  EXPECT_FALSE(outcome.says("NOT ENOUGH MEMORY")) << outcome.tail();
}

INSTANTIATE_TEST_SUITE_P(
    Examples, RefusedCount,
    testing::Values(Count{"LagrangianDrifts", "NUMBER OF LAGRANGIAN DRIFTS = 2147483647",
                          "KEY-WORD NUMBER OF LAGRANGIAN DRIFTS = 2147483647: THIS WOULD NEED "},
                    Count{"WavePrivateArrays", "PRIVATE ARRAY COUNT = 2147483647",
                          "KEY-WORD PRIVATE ARRAY COUNT = 2147483647 ON THE 806 POINTS OF THE MESH: THIS WOULD NEED ",
                          "beach", "ODKCAS"},
                    Count{
                        "SortingProfilePoints",
                        "NUMBER OF CLASSES = 2\nGRAIN DIAMETERS = 5.E-4 ; 1.E-3\nINITIAL FRACTIONS = 0.5 ; 0.5\n"
                        "VERTICAL SORTING MODEL = 1\nSORTING PROFILE POINTS = 2147483647",
                        "KEY-WORD SORTING PROFILE POINTS = 2147483647 ON THE 1089 POINTS OF THE MESH: THIS WOULD NEED ",
                        "dune", "DNRCAS"}),
    [](const auto& row) { return std::string(row.param.name); });

struct Meant {
  const char* name;
  std::string steering;  ///< added after the example's own
  const char* example;
  std::function<void()> change = {};  ///< what it does to the example's files
};

class MeantInput : public testing::TestWithParam<Meant> {};

// Lists that name, or select by pattern, rows that only other runs have (tracers, classes, layers) are taken; so
// are separators and blanks in the coupling list, and a zone file that leaves its point numbers at 0.
TEST_P(MeantInput, RunsToItsEnd) {
  const Meant& meant = GetParam();
  const ScratchDirectory scratch;
  const Outcome outcome = run_example(meant.example, meant.steering + "\nDURATION = 2.\n", {}, meant.change);
  EXPECT_TRUE(outcome.correct()) << outcome.tail();
}

INSTANTIATE_TEST_SUITE_P(
    Examples, MeantInput,
    testing::Values(Meant{"TracerPatternWithoutTracers", "GRAPHIC VARIABLES = 'U,V,MAX*,T*,T2'", "dune"},
                    Meant{"ClassAndLayerRowsOfAnotherRun", "", "dune",
                          [] {
                            write_file("DNRCAS",
                                       read_file("DNRCAS") + "\nGRAPHIC VARIABLES = 'U,QS2,CS*,QSBL3,2ES,1A2,*A*'\n");
                          }},
                    Meant{"CouplingListWithSeparators", "COUPLING WITH = ' DUNARIS ; '", "dune"}),
    [](const auto& row) { return std::string(row.param.name); });

// The same number of points, other coordinates: the fields would be read point by point onto the wrong places.
TEST(RefusedPreviousComputation, OfAnotherMesh) {
  const std::string steering =
      "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\nTIME STEP = 1.\nNUMBER OF TIME STEPS = 2\n"
      "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 1.\n";
  const auto bed = [](double, double) { return 0.0; };
  std::string previous;
  {
    const FlowCase first(triangulate({.nx = 10, .ny = 4, .dx = 10.0, .dy = 10.0}), bed);
    ASSERT_TRUE(first.run(steering).correct());
    previous = read_file("Q2DRES");
  }
  const FlowCase second(triangulate({.nx = 10, .ny = 4, .dx = 10.0, .dy = 10.0, .jitter = 0.2}), bed);
  write_file("Q2DPRE", previous);
  const Outcome outcome = second.run(steering + "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'p'\n");
  EXPECT_EQ(outcome.status, 2) << outcome.tail();
  EXPECT_TRUE(outcome.says("PREVIOUS COMPUTATION FILE Q2DPRE IS OF ANOTHER MESH THAN GEOMETRY FILE Q2DGEO: ITS POINT"))
      << outcome.tail();

  const Outcome own = second.run(steering);  // a previous computation of its own mesh is taken
  ASSERT_TRUE(own.correct()) << own.tail();
  std::filesystem::rename("Q2DRES", "Q2DPRE");
  EXPECT_TRUE(second.run(steering + "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'p'\n").correct());
}

}  // namespace
}  // namespace quirval::test
