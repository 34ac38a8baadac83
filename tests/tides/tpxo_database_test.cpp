/*
 * Checks the reader of binary tide files against small files that the tests make themselves. The
 * support code turns a formula for each constituent into the bytes of a file, the fixture writes
 * them to disk and reads them back, and the tests compare interpolated values with the formula.
 * The last test feeds in files that must be refused.
 */
#include "support/listing_capture.h"
#include "support/scratch_directory.h"
#include "support/tpxo_files.h"
#include "tides/tpxo/database.h"

namespace quirval::test {
namespace {

using namespace tides;

class TpxoFiles : public testing::Test {
 protected:
  static ByteStream file_of(const std::string& bytes) {
    write_file("BASE", bytes);
    return {"BASE", FileAction::read};
  }

  // The stream ends with this function and later calls overwrite BASE, so a field has to hold its
  // amplitudes itself.
  static TpxoField levels_of(const std::string& bytes) {
    ByteStream file = file_of(bytes);
    return tpxo_read_elevations(file);
  }

  /// The last constituent of two, or nothing.
  static std::optional<Complex> at(const TpxoField& field, double longitude, double latitude) {
    // Wherever values are compared, the first constituent is left at its defaults, so a reader
    // that steps wrongly from one constituent to the next shows up in the second.
    std::array<Complex, 2> amplitudes;
    if (!field.tpxo_interpolate({longitude, latitude}, amplitudes)) return std::nullopt;
    return amplitudes[1];
  }

  ScratchDirectory directory_;
};

// Linear in both coordinates, so bilinear interpolation returns it up to rounding: plane(-3, 47)
// is 31.1 + 53i. The real part stays above 23 on the regional grid, so the tests can divide by it.
Complex plane(double longitude, double latitude) { return {20 + longitude + 0.3 * latitude, latitude - 2 * longitude}; }

TEST_F(TpxoFiles, ALinearFieldComesBackOnEveryGridInBothByteOrders) {
  for (const std::endian order : {std::endian::big, std::endian::little}) {
    const auto twice = [](double longitude, double latitude) { return 2.0 * plane(longitude, latitude); };
    const TpxoDatabase database{.waves = {{"m2"}, {"s2", plane, plane, twice}}, .byte_order = order};
    const TpxoField levels = levels_of(tpxo_elevations(database));
    ByteStream file = file_of(tpxo_transports(database));
    const TpxoTransports transports = tpxo_read_transports(file, {{8, 6, 44, 50, -10, -2}, {"m2", "s2"}});
    for (const auto& [longitude, latitude] : {LonLat{-9.4, 44.6}, {-6.25, 47.1}, {-3.0, 49.0}}) {
      const Complex exact = plane(longitude, latitude);
      EXPECT_LT(std::abs(at(levels, longitude, latitude).value() / exact - 1.0), 1e-6);
      EXPECT_LT(std::abs(at(transports.u, longitude + 360, latitude).value() / exact - 1.0), 1e-6);
      EXPECT_LT(std::abs(at(transports.v, longitude, latitude).value() / exact - 2.0), 1e-6);
    }
    // The u nodes lie on whole longitudes, the last at -3. A point on the east edge takes that
    // node's value and is not extrapolated.
    EXPECT_LT(std::abs(at(transports.u, -2, 47).value() - plane(-3, 47)), 1e-5);
  }
}

// Elevation nodes lie at cell centres, from -9.5 to -2.5 and from 44.5 to 49.5. A point up to half
// a cell outside them takes the nearest node; farther out there is no value.
TEST_F(TpxoFiles, TheEdgesOfARegionalGridNeverSeeTheFarSide) {
  const TpxoField levels = levels_of(tpxo_elevations({{{"m2"}, {"s2", plane}}}));
  EXPECT_LT(std::abs(at(levels, -9.9, 44.1).value() - plane(-9.5, 44.5)), 1e-5);
  EXPECT_LT(std::abs(at(levels, -2.0, 49.9).value() - plane(-2.5, 49.5)), 1e-5);
  EXPECT_FALSE(at(levels, -1.9, 47));
  EXPECT_FALSE(at(levels, -5, 50.1));
}

TEST_F(TpxoFiles, AGlobalGridJoinsAtItsSeam) {
  // The remainder turns 359.5 into -0.5, so the nodes beside the seam hold -0.5 and 0.5, and
  // longitude 0 must give 0.
  const auto signed_longitude = [](double longitude, double) { return Complex(std::remainder(longitude, 360), 1); };
  const TpxoField levels =
      levels_of(tpxo_elevations({.waves = {{"m2"}, {"s2", signed_longitude}}, .west = 0, .east = 360}));
  for (const double longitude : {-5.0, 0.0, 10.0}) EXPECT_NEAR(at(levels, longitude, 47)->real(), longitude, 1e-6);
}

TEST_F(TpxoFiles, LandIsLeftOut) {
  // Zero amplitudes count as land. The weights of the wet nodes are scaled up to one, so a point
  // in a cell that touches this node gets exactly 3, while at -4.4 all four nodes are land.
  const auto one_node = [](double longitude, double latitude) { return longitude == -5.5 && latitude == 46.5 ? 3 : 0; };
  const TpxoField levels = levels_of(tpxo_elevations({{{"m2"}, {"s2", one_node}}}));
  EXPECT_EQ(at(levels, -4.6, 47.3), Complex(3.0));
  EXPECT_FALSE(at(levels, -4.4, 47.3));
}

TEST_F(TpxoFiles, BadFilesAreRefused) {
  const TpxoDatabase database{{{"m2", plane}, {"s2", plane}}};
  const std::string good = tpxo_elevations(database);
  const std::pair<std::string, const char*> cases[] = {
      {"", "DOES NOT HAVE THE HEADER"},
      {std::string(200, 'x'), "DOES NOT HAVE THE HEADER"},
      {good.substr(0, good.size() - 9), "CONSTITUENT 2 IS MISSING"},
      {tpxo_transports(database), "CONSTITUENT 1 IS MISSING"},
      {tpxo_elevations({std::vector<TpxoWave>(30, {"m2"})}), "HOLDS 30 CONSTITUENTS"},
  };
  for (const auto& row : cases) EXPECT_TRUE(stops_with(row.second, [&] { levels_of(row.first); }));
  ByteStream file = file_of(tpxo_transports(database));
  // The sizes and limits match the file; the order of the names alone is enough for a refusal.
  EXPECT_TRUE(stops_with("DOES NOT HAVE THE GRID", [&] {
    tpxo_read_transports(file, {{8, 6, 44, 50, -10, -2}, {"s2", "m2"}});
  }));
}

}  // namespace
}  // namespace quirval::test
