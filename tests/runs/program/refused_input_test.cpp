// Input that cannot mean what it says: each slip, made in a copy of an example, stops before the first step with a
// message that names what is wrong, and a non-zero status.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/cases/flow_case.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

struct Slip {
  const char* name;
  std::string steering;  ///< added after the example's own
  std::string message;   ///< what the listing must say
  const char* example = "river";
  std::function<void()> damage = {};  ///< what it does to the example's files
};

/// Replaces the first `from` in the file by `to`.
std::function<void()> replace_in(std::string file, std::string from, std::string to) {
  return [=] {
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

class RefusedInput : public testing::TestWithParam<Slip> {};

TEST_P(RefusedInput, StopsBeforeTheFirstStepNamingWhatIsWrong) {
  const Slip& slip = GetParam();
  const ScratchDirectory scratch;
  const Outcome outcome = run_example(slip.example, slip.steering, {}, slip.damage);
  EXPECT_EQ(outcome.status, 2) << outcome.tail();
  EXPECT_TRUE(outcome.says(slip.message)) << outcome.tail();
  EXPECT_FALSE(outcome.says("ITERATION        1 ")) << "the run took a step";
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
             "beach", [] { write_file("ODKCAS", read_file("ODKCAS") + "\nBOUNDARY PEAK FREQUENCY = -0.1\n"); }}),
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
