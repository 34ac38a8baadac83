/*
 * Checks how rescue_dunaris completes a starting record that lacks some of the rows a run wants.
 * The helper fills a small state with uniform fields and flags the rows wanted and found; each
 * test then calls rescue, which changes the state in place, and compares single points and the
 * listing. Point 4, whose depth is negative when the depth was found, shows the clipping, and the
 * other points show the plain case.
 */
#include "sediment/driver/input/stored_fields.h"

#include <gtest/gtest.h>

#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {
namespace {

using namespace sediment;
using Row = OutputRows;

/// A record that held the rows `found` of the flow and of the waves: a surface at 3 m over a bottom at 1 m, with a
/// depth of 2 m that is negative at one point.
struct StartingRecord {
  explicit StartingRecord(std::initializer_list<int> found_rows, BedloadFormula icf = BedloadFormula::bijker) {
    settings.bedload.icf = icf;
    state = allocate_sediment_state(settings, mesh);
    wanted.assign(Row(settings).count(), false);
    // Copied while all flags are still false, so both have one flag per row; only then are the
    // wanted rows set.
    found = wanted;
    for (const int row : {Row::h, Row::z, Row::zf, Row::hw, Row::tw, Row::thetaw}) wanted[row] = true;
    for (const int row : found_rows) found[row] = true;
    state.water.z.fill(found[Row::z] ? 3.0 : 0.0);
    // A missing bottom holds 7 m, a value no test expects, so an untouched bottom cannot pass for
    // a rebuilt one.
    state.zf.fill(found[Row::zf] ? 1.0 : 7.0);
    state.water.hn.fill(found[Row::h] ? 2.0 : 0.0);
    state.water.hn[4] = found[Row::h] ? -0.5 : 0.0;
    state.waves.hw.fill(1.5);
    state.waves.tw.fill(8.0);
    state.waves.thetaw.fill(30.0);
  }

  void rescue() { rescue_dunaris(state, settings, wanted, found); }

  FeMesh mesh = rectangle_mesh();
  SedimentSettings settings;
  SedimentState state;
  RowFlags wanted, found;
};

TEST(StartingRecord, RebuildsTheDepthOrTheBottomFromTheOtherTwo) {
  const ListingCapture listing;
  StartingRecord without_depth({Row::z, Row::zf});
  without_depth.rescue();
  EXPECT_EQ(without_depth.state.water.hn[4], 2.0);
  EXPECT_TRUE(listing.contains("WATER DEPTH COMPUTED WITH BATHYMETRY\n  AND SURFACE ELEVATION"));

  StartingRecord without_bottom({Row::z, Row::h});
  without_bottom.rescue();
  // Point 4 starts at -0.5 m. Raised to 0 it gives a bottom of 3 - 0 = 3 m, where the raw depth
  // would give 3.5 m; point 5 gives 3 - 2 = 1 m.
  EXPECT_EQ(without_bottom.state.water.hn[4], 0.0) << "a negative depth is raised to 0 before the bottom is rebuilt";
  EXPECT_EQ(without_bottom.state.zf[4], 3.0);
  EXPECT_EQ(without_bottom.state.zf[5], 1.0);

  StartingRecord depth_alone({Row::h});
  depth_alone.rescue();
  EXPECT_EQ(depth_alone.state.zf[5], 0.0);
  EXPECT_TRUE(listing.contains("BOTTOM TOPOGRAPHY NOT FOUND\n IT IS SET TO ZERO"));
  EXPECT_TRUE(listing.contains("PREVIOUS CALCULATION WITHOUT NON ERODIBLE\n BOTTOM"));

  EXPECT_TRUE(stops_with("WATER DEPTH UNABLE TO BE COMPUTED", [] { StartingRecord({Row::zf}).rescue(); }));
}

TEST(StartingRecord, CalmsTheMissingWavesOnlyForAFormulaThatTakesThem) {
  const ListingCapture listing;
  StartingRecord without_waves({Row::h, Row::z, Row::zf, Row::tw});
  without_waves.rescue();
  const WaveFields& waves = without_waves.state.waves;
  EXPECT_EQ(waves.hw[3], 0.0);
  EXPECT_EQ(waves.tw[3], 8.0);
  EXPECT_EQ(waves.thetaw[3], 90.0) << "an angle of zero counted from the x axis";
  EXPECT_TRUE(listing.contains("PREVIOUS COMPUTATION WITHOUT WAVE ANGLE : IT IS FIXED TO ZERO"));
  EXPECT_FALSE(listing.contains("WAVE PERIOD"));

  // The wave rows are wanted and missing here as well, but this formula takes no waves, so the
  // filled values stay as they were.
  StartingRecord current_alone({Row::h, Row::z, Row::zf}, BedloadFormula::meyer_peter);
  current_alone.rescue();
  EXPECT_EQ(current_alone.state.waves.hw[3], 1.5);
  EXPECT_EQ(current_alone.state.waves.thetaw[3], 30.0);
}

}  // namespace
}  // namespace quirval::test
