/*
 * Runs a small reach with DELWAQ output switched on and checks the files it leaves behind. Binary
 * files are read into records of four-byte words, which a test takes as integers or converts to
 * floats. One test moves the flow of each exchange between cells and compares the result with the
 * next recorded volumes; the other checks that a run stopped at a steady state still writes its
 * description.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <numeric>

#include "reach.h"

namespace quirval::test {
namespace {

/// The records of a little-endian file, as words of four bytes.
std::vector<std::vector<std::int32_t>> records_of(const std::string& file) {
  const std::string bytes = read_file(file);
  std::size_t place = 0;
  const auto word = [&] {
    std::uint32_t value = 0;
    for (int k = 0; k < 4; ++k) value |= std::uint32_t{static_cast<unsigned char>(bytes.at(place++))} << 8 * k;
    return static_cast<std::int32_t>(value);
  };
  std::vector<std::vector<std::int32_t>> records;
  while (place < bytes.size()) {
    // A record starts with its length in bytes and ends with one more word, which is dropped. The
    // algorithm copies the lambda, but place is captured by reference, so the reading position
    // still advances.
    std::ranges::generate(records.emplace_back(word() / 4), word);
    word();
  }
  return records;
}

double real(std::int32_t word) { return std::bit_cast<float>(word); }

const std::string delwaq_steering =
    small_reach_steering +
    "COUPLING WITH = 'DELWAQ'\nDELWAQ PERIOD = 3\nTIME STEP = 2.\nDELWAQ VOLUMES FILE = 'VOL'\n"
    "DELWAQ AREAS FILE = 'ARE'\nDELWAQ FLOWS FILE = 'FLO'\nDELWAQ SURFACES FILE = 'SRF'\n"
    "DELWAQ POINTERS FILE = 'POI'\nDELWAQ LENGTHS FILE = 'LEN'\nDELWAQ DESCRIPTION FILE = 'HYD'\n";

TEST(Delwaq, FlowsAccountForTheVolumeOfEveryCell) {
  const FlowCase reach = small_reach();
  const Outcome outcome = reach.run(delwaq_steering);
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const auto volumes = records_of("Q2DDL1"), flows = records_of("Q2DDL3"), pointers = records_of("Q2DDL6");
  ASSERT_EQ(volumes.size(), 5U);
  for (std::size_t period = 0; period < 4; ++period) {
    EXPECT_EQ(volumes[period][0], 6 * static_cast<int>(period));
    std::vector<double> volume;  // by the number of the cell, which starts after the time stamp
    std::ranges::transform(volumes[period], std::back_inserter(volume), real);
    for (std::size_t exchange = 0; exchange < pointers.size(); ++exchange) {
      // A period is 3 steps of 2 s, hence 6 s of flow. Word 0 is the time stamp, so exchange 0
      // stands at word 1.
      const double moved = 6 * real(flows[period].at(1 + exchange));
      // A number of 0 or below names no cell, so there is no volume to take the water from.
      if (pointers[exchange][0] > 0) volume.at(pointers[exchange][0]) -= moved;
      volume.at(pointers[exchange][1]) += moved;
    }
    for (std::size_t cell = 1; cell < volume.size(); ++cell)
      EXPECT_NEAR(real(volumes[period + 1][cell]), volume[cell], 1e-5 * std::max(volume[cell], 1.0)) << cell;
  }
  const std::vector<std::int32_t> surfaces = records_of("Q2DDL5").at(1);
  EXPECT_NEAR(std::transform_reduce(surfaces.begin(), surfaces.end(), 0.0, std::plus(), real), 240 * 60, 1e-2);
}

TEST(Delwaq, ASteadyStopStillWritesTheDescription) {
  const FlowCase reach = small_reach();
  const Outcome outcome = reach.run(delwaq_steering + "PRESCRIBED FLOWRATES = 0.;0.\nSTOP AT STEADY STATE = YES");
  EXPECT_TRUE(outcome.correct() && outcome.says("STEADY STATE REACHED")) << outcome.tail();
  EXPECT_NE(read_file("Q2DL11").find("VOL"), std::string::npos);
}

}  // namespace
}  // namespace quirval::test
