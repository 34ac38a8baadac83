// A steering file whose lines run past column 72, where its records end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "frame/format.h"
#include "support/cases/flow_case.h"
#include "support/project_paths.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

TEST(LongLines, AValueThatColumn72CutsStopsTheRunAndACutInBlanksRuns) {
  const std::string inflow = "PRESCRIBED FLOWRATES = 0. ; 200.";
  const std::string example = read_file(source_directory() / "examples" / "river" / "Q2DCAS");
  const std::size_t place = example.find(inflow);
  ASSERT_NE(place, std::string::npos);
  const int line = int(std::count(example.begin(), example.begin() + long(place), '\n')) + 1;
  const auto with_blanks = [&](int blanks) {
    return "PRESCRIBED FLOWRATES = 0. ;" + std::string(blanks, ' ') + "200.  / m3/s, from the bridge upstream";
  };
  const struct {
    std::string statement;
    std::string cut;  ///< the value that the cut splits; empty where it falls in blanks
  } cases[] = {
      {with_blanks(44), "200."},  // 2 in column 72
      {with_blanks(43), "200."},  // 20 up to column 72
      {with_blanks(40), ""},      // the value ends in column 71, and the cut falls in the comment's blanks
  };
  for (const auto& [statement, cut] : cases) {
    SCOPED_TRACE(statement);
    const ScratchDirectory directory;
    std::filesystem::copy(source_directory() / "dictionaries", ".");
    std::filesystem::copy(source_directory() / "examples" / "river", ".");
    write_file("CONFIG", "2\n6\n");
    std::string steering = example;
    steering.replace(place, inflow.size(), statement);
    write_file("Q2DCAS", steering + "\nDURATION = 30.\n");
    const Outcome outcome = run_program();
    if (cut.empty()) {
      ASSERT_TRUE(outcome.correct()) << outcome.tail();
      EXPECT_NEAR(outcome.value_after("FLUX BOUNDARY    2:"), 200, 1e-9);
      continue;
    }
    EXPECT_NE(outcome.status, 0);
    EXPECT_TRUE(outcome.says(compose("FILE Q2DCAS, LINE {}: COLUMN 72 CUTS {} IN TWO.", line, cut))) << outcome.tail();
    EXPECT_FALSE(outcome.says("CORRECT END OF RUN"));
  }
}

}  // namespace
}  // namespace quirval::test
