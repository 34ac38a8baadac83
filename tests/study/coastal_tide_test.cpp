/*
 * Reads a tide of one wave from a small file and compares its level at two times with a cosine
 * worked out by hand. The reader yields nothing until the tide file's slot has been filled and
 * opened, so that check comes first.
 */
#include "study/coastal_tide.h"

#include <cmath>

#include "support/listing_capture.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

TEST(CoastalTide, IsRampedAndDropsTheMinutes) {
  ScratchDirectory directory;
  ListingCapture listing;
  // The results fit an amplitude of 1.5 + 0.5 = 2 and a phase of 290 + 10 = 300 degrees, which the
  // seventh speed, 30 degrees an hour, reaches at 10 h. Counting the 45 minutes would turn the
  // wave by a further 22.5 degrees.
  write_file(
      "tide",
      "1 2 3 4 5 6 7 8 9\n13.4 13.9 15 15 28.4 29 30 30.1 57.4\n1\n7\n0.5\n10\n1\n      1  1.500\n        290.00\n"
      "2001 1 1 10 45 0\n");
  hydro::FlowFiles files("FLOW", hydro::flow_file_slots);
  EXPECT_FALSE(read_coastal_tide(files, {}));
  files[hydro::FlowFile::q2dfo1].file_path = "tide";
  files[hydro::FlowFile::q2dfo1].open("tide");
  const hydro::StudyTide tide = read_coastal_tide(files, {}).value();
  // Two hours turn the wave by 60 degrees, and 2 cos 60° = 1, so the ramp is complete by then.
  EXPECT_NEAR(tide.level(0, 7200), 1.0, 1e-6);  // S2 has turned by 60° since its crest at 10 h
  // At 120 s a degree, 1250 s is about 10.4 degrees. The factor before the cosine is 1 instead of
  // 2, so the ramp stands at one half.
  EXPECT_NEAR(tide.level(0, 1250), std::cos(1250 / 120.0 * 0.0174533), 1e-6);
  EXPECT_TRUE(tide.takes_level(14) && !tide.takes_level(15) && tide.takes_level(528) && !tide.takes_level(658));
}

}  // namespace
}  // namespace quirval::test
