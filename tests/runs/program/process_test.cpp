// How the program ends when its inputs are missing or wrong.
#include <gtest/gtest.h>

#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

FlowCase pond() {
  return {triangulate({}), [](double, double) { return -1.0; }};
}

TEST(Process, ReadsTheSteeringFileWithoutAConfiguration) {
  const FlowCase flow = pond();
  std::filesystem::remove("CONFIG");
  // The unknown keyword is the probe: the listing can name it only if the steering file was read,
  // even with CONFIG gone.
  const Outcome outcome = flow.run("NO SUCH KEYWORD = 1");
  EXPECT_EQ(outcome.status, 2);
  EXPECT_TRUE(outcome.says("THE KEY-WORD       : NO SUCH KEYWORD IS UNKNOWN")) << outcome.tail();
  EXPECT_FALSE(std::filesystem::exists("CONFIG"));
}

TEST(Process, RefusesBadInputWithAMessageAndStatusTwo) {
  struct Row {
    const char* steering;
    const char* missing_file;
    const char* message;
  };
  for (const auto& [steering, missing_file, message] : {Row{"", "Q2DGEO", "Q2DGEO"},
                                                        {"", "Q2DCLI", "Q2DCLI"},
                                                        {"GEOMETRY FILE FORMAT = 'MED'", "none", "MED"},
                                                        {"TIME STOP = 1.", "none", "TIME STOP"}}) {
    // Built anew for each row, so that a file removed for one row is not missing for the next.
    const FlowCase flow = pond();
    // Rows whose slip is in the steering pass "none": removing a file that does not exist returns
    // false without throwing, so their inputs stay whole.
    std::filesystem::remove(missing_file);
    const Outcome outcome = flow.run(std::string("LAW OF BOTTOM FRICTION = 0\n") + steering);
    EXPECT_EQ(outcome.status, 2) << message;
    EXPECT_TRUE(outcome.says(message)) << outcome.tail();
    // A refused run must not create the file it lacked, for instance by opening it for writing.
    EXPECT_FALSE(std::filesystem::exists(missing_file));
  }
}

TEST(Process, AFlowAloneSaysNothingOfCoupling) {
  const FlowCase flow = pond();
  const Outcome outcome = flow.run(
      "LAW OF BOTTOM FRICTION = 0\nTIME STEP = 1.\nNUMBER OF TIME STEPS = 2\nINITIAL DEPTH = 1.\n"
      "INITIAL CONDITIONS = 'CONSTANT DEPTH'");
  // A run that stopped early could lack the word merely for having ended too soon, so the check
  // below needs a complete one.
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  EXPECT_FALSE(outcome.says("COUPLED")) << outcome.listing.substr(0, 2000);
}

}  // namespace
}  // namespace quirval::test
