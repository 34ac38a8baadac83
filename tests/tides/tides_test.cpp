/*
 * Runs the tides on a small rectangular sea, from files that the tests write themselves. A test
 * sets up the fixture's database, settings and boundary arrays, then start builds a Tides from
 * them and prescribe lets it fill hbor, ubor, vbor and the state. Changes to the settings must
 * therefore come before start or prescribe_afresh. The expected values are worked out by hand from
 * simple amplitudes and phases.
 */
#include "tides/tides.h"

#include <numeric>

#include "frame/text/text_input.h"
#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"
#include "support/scratch_directory.h"
#include "support/tpxo_files.h"
#include "tides/listed/harmonic_tide.h"
#include "tides/tpxo/tpxo_tide.h"

namespace quirval::test {
namespace {

using namespace tides;

// No expected result equals this value, so finding it again shows that a point was left alone.
constexpr double untouched = -77.0;

/// A sea of 4 × 3 cells, in degrees, 10 m deep and open all round. Boundary point k has the colour k + 1.
class Sea : public testing::Test {
 protected:
  Sea() { std::iota(bndcol.begin(), bndcol.end(), 1); }

  static FileDescriptor file_of(const std::string& name, const std::string& bytes) {
    write_file(name, bytes);
    return open_file(name, FileAction::read);
  }

  void use(const TpxoDatabase& database) {
    q2dbb1 = file_of("Q2DBB1", tpxo_elevations(database));
    q2dbb2 = file_of("Q2DBB2", tpxo_transports(database));
    settings.tidal_database = TidalDatabase::tpxo;
  }

  void use(TidalDatabase database, const std::string& text) {
    q2dhar = file_of("Q2DHAR", text);
    settings.tidal_database = database;
  }

  BoundaryView boundary() const { return {mesh.boundary.nbor, lihbor, liubor, numliq, bndcol, zf}; }
  Tides start() { return {settings, {.date = origin}, {q2dhar, q2dbb1, q2dbb2}, mesh}; }
  void prescribe(Tides& tides, double time) {
    tides.bord_tidal_bc(time, 0.0, boundary(), {hbor, ubor, vbor}, {h, u, v});
  }
  // Each call builds a new Tides, so nothing it read or computed carries over. The fixture's own
  // arrays do keep their earlier results.
  void prescribe_afresh(double time) {
    Tides tides = start();
    prescribe(tides, time);
  }

  // Declared first, so that it is made before the other members and removed only after they are
  // destroyed.
  ScratchDirectory directory;
  ListingCapture listing;
  FeMesh mesh = rectangle_mesh({.x0 = -8, .y0 = 45});
  TideSettings settings{.tidal_bc_option = 1, .geo_system = GeoSystem::longitude_latitude};
  DateTime origin{2020, 1, 1, 6};
  FileDescriptor q2dhar, q2dbb1, q2dbb2;
  // The 5 × 4 points of the mesh make 20, of which 14 lie on the boundary. Boundary arrays have 14
  // entries and those over the mesh 20.
  std::vector<BoundaryType> lihbor = std::vector(14, BoundaryType::prescribed);
  std::vector<BoundaryType> liubor = std::vector(14, BoundaryType::prescribed_velocity);
  std::vector<int> numliq = std::vector(14, 0), bndcol = numliq;
  std::vector<double> hbor = std::vector(14, untouched), ubor = hbor, vbor = hbor;
  std::vector<double> zf = std::vector(20, -10.0), h = std::vector(20, untouched), u = h, v = h;
};

/// Colours 1 to 3 and 10 to 11. At file point p the levels of M2, S2, N2 and M4 are p times 0.8, 0.4, 0.2 and 0.1 m; u
/// and v are a half and a quarter of that.
std::string kvr_file(const std::function<double(int point, int wave)>& phase) {
  std::string text = "2 segments\n1 3\n10, 11\n";
  for (int point = 1; point <= 5; ++point) {
    text += "a point\n";
    for (int wave = 0; wave < 4; ++wave) {
      const double amplitude = point * 0.8 / (1 << wave), lag = phase(point, wave);
      text += compose("{} {} {} {} {} {}\n", amplitude, lag, amplitude / 2, lag, amplitude / 4, lag);
    }
  }
  // The five points that the colours need are complete, so the broken one after them must do no
  // harm.
  return text + "an incomplete point\n1 2 3\n";
}

double no_lag(int, int) { return 0.0; }

TEST_F(Sea, SchematicTidesAreSignedSums) {
  use(TidalDatabase::harmonic_constants, kvr_file(no_lag));
  settings.tidal_range_coefficient = 0.25;
  settings.sea_level_offset = 2.0;
  // At 9 m the bed is above the highest surface here, 2 + 0.25 · 3 · 1.5 = 3.125 m, so the point
  // is dry.
  zf[mesh.boundary.nbor[2]] = 9.0;
  liubor[1] = BoundaryType::free;
  numliq[10] = no_liquid_boundary;
  // The amplitudes 0.8, 0.4 and 0.2 of M2, S2 and N2 with the signs of each type: type 2 adds all
  // three, type 3 leaves out N2, type 4 has M2 alone, and types 5 and 6 subtract S2, and S2 and
  // N2.
  const std::pair<int, double> semidiurnal_sums[] = {{2, 1.4}, {3, 1.2}, {4, 0.8}, {5, 0.4}, {6, 0.2}};
  // 22357 s is half the period of the semidiurnal waves, which change sign, and a whole one of M4,
  // whose 0.1 stays.
  for (const auto& [type, sum] : semidiurnal_sums)
    for (const auto& [time, tide] : {std::pair{0.0, 0.1 + sum}, {22357.0, 0.1 - sum}}) {
      settings.tidal_bc_option = type;
      prescribe_afresh(time);
      for (const auto& [k, file_point] : {std::pair{0, 1}, {9, 4}}) {
        // 12 m is the depth of 10 m plus the offset of 2 m. The coefficient 0.25 scales levels,
        // and its root 0.5 scales velocities. For type 2 at time 0, file point 4 gives 12 + 0.25 ·
        // 4 · 1.5 = 13.5 m.
        EXPECT_NEAR(hbor[k], 12.0 + 0.25 * file_point * tide, 1e-12);
        EXPECT_NEAR(ubor[k], 0.5 * file_point * tide / 2, 1e-12);
        EXPECT_NEAR(vbor[k], 0.5 * file_point * tide / 4, 1e-12);
        const int point = mesh.boundary.nbor[k];
        EXPECT_EQ((std::array{h[point], u[point], v[point]}), (std::array{hbor[k], ubor[k], vbor[k]}));
      }
    }
  EXPECT_EQ(hbor[2], 0.0);
  // These stay as they were for three reasons: colour 5 is not in the file, the velocity at point
  // 1 is free, and point 10 belongs to no liquid boundary.
  for (const double value : {hbor[4], ubor[4], ubor[1], vbor[10]}) EXPECT_EQ(value, untouched);
}

TEST_F(Sea, SchematicPhasesAreTakenFromTheMiddlePoint) {
  // At point 2, M2, S2 and N2 lag by 60°, 100° and 140°. Each is measured from its own phase
  // there, so all three are at their crest at time 0 and add up to the full 1.4.
  use(TidalDatabase::harmonic_constants, kvr_file([](int point, int wave) { return 30.0 * point + 40.0 * wave; }));
  settings.tidal_bc_option = 2;
  prescribe_afresh(0.0);
  // At point 2, M4 lags by 180° and its reference by twice the 60° of M2.
  EXPECT_NEAR(hbor[1], 10.0 + 2 * (1.4 + 0.1 * 0.5), 1e-12);
}

TEST_F(Sea, DatedTidesFollowTheSky) {
  // At the origin M2 stands at 41.41° and S2 at 180°. Types 1 and 7 read these lines as the same waves.
  const double hours = 5.0, m2 = (41.41 + 28.9841042 * hours) * radians_per_degree;
  // A lag of 90° turns the cosine of S2 into a sine. Type 1 states it as amplitude and phase, .5
  // and 90, and type 7 as cosine and sine parts, 0 and .5.
  const double s2 = 0.5 * std::sin((180.0 + 30.0 * hours) * radians_per_degree);
  const std::pair<int, const char*> files[] = {
      {1, "1\n1 1\n\n1 0 1 0 0 0\n.5 90 0 0 .5 90\n0 0 0 0 0 0\n.2 0 0 0 0 0\n"},
      {7, "1\n1 1\n\n1 0 1 0 0 0\n0 .5 0 0 0 .5\n0 0 0 0 0 0\n.2 0 0 0 0 0\n"}};
  for (const auto& [type, text] : files) {
    TextInput file("Q2DHAR", text);
    HarmonicTide tide(file, {.tidal_bc_option = type}, {origin}, bndcol, {.equal_periods = false});
    const BoundaryTide& values = tide.bord_tide(3600 * hours, boundary());
    // M4 has twice the argument of M2 and the square of its nodal factor, 1.0055² = 1.011.
    EXPECT_NEAR(values.hbtide[0], 10 + 1.0055 * std::cos(m2) + s2 + 0.2 * 1.011 * std::cos(2 * m2), 1e-3);
    // The nodal factor applies to the velocity for type 1 but not for type 7.
    EXPECT_NEAR(values.ubtide[0], (type == 1 ? 1.0055 : 1.0) * std::cos(m2), 1e-3);
    EXPECT_NEAR(values.vbtide[0], s2, 1e-9);
  }
}

TEST_F(Sea, LegosAndTpxoGiveTheSameSolarTide) {
  const double hours = 2.5, wave = std::cos((30.0 * (6 + hours) - 40.0) * radians_per_degree);
  // Colour 2 is in both segments, and the values expected for it are those of the third point,
  // from the later one. The lag of 220° is 40° plus half a turn, hence the minus sign of v.
  use(TidalDatabase::legos_nea,
      "2\n1 2\n2 2\n3 2 word\n2MK6\n8*0\n8*0\n8*0\nS2\n8*9\n8*9\n-8 45 0.5 40\n0.25 40 0.125 220\n");
  zf[mesh.boundary.nbor[0]] = 99.0;
  prescribe_afresh(3600 * hours);
  EXPECT_NEAR(hbor[1], 10 + 0.5 * wave, 1e-9);
  EXPECT_NEAR(ubor[1], 0.25 * wave, 1e-9);
  EXPECT_NEAR(vbor[1], -0.125 * wave, 1e-9);
  EXPECT_EQ(hbor[0], 0.0);
  EXPECT_EQ(hbor[2], untouched);

  use({{{"s2", uniform_wave(0.5, 40), uniform_wave(2, 40), uniform_wave(1, 220)}}});
  settings.tidal_velocity_coefficient = 3.0;
  lihbor[3] = liubor[3] = BoundaryType::wall;
  prescribe_afresh(3600 * hours);
  EXPECT_NEAR(hbor[1], 10 + 0.5 * wave, 1e-6);
  // TPXO holds transports, so the velocity is the transport over the depth, times the coefficient
  // 3. At the dry point 0 the divisor is 0.1 m instead of a depth of 0.
  EXPECT_NEAR(ubor[1], 3 * 2 * wave / (10 + 0.5 * wave), 1e-6);
  EXPECT_NEAR(vbor[0], 3 * -wave / 0.1, 1e-5);
  EXPECT_EQ(hbor[3], untouched);
}

TEST_F(Sea, TheInitialSurfaceIsLevelOnABeach) {
  use({{{"s2", uniform_wave(0.5, 180), uniform_wave(1.8, 180), uniform_wave(2.4, 180)}}});
  settings.sea_level_offset = 4.0;
  constexpr std::array bed{-5.5, 0.5, 3.5, 4.4375, 6.0};  // from west to east, under a surface at 4.5 m
  // The transport is 3 m²/s, the length of 1.8 and 2.4, so depths of 10 m and 4 m give 0.3 and
  // 0.75 m/s. At 1 m the speed is held to 2 m/s instead of 3, and at 0.0625 m it is 0.
  constexpr std::array speed{0.3, 0.75, 2.0, 0.0, 0.0};
  for (int point = 0; point < mesh.npoin; ++point) zf[point] = bed[point % 5];
  Tides tides = start();
  tides.tpxo_initial_state(boundary(), {h, u, v});
  for (int point = 0; point < mesh.npoin; ++point) {
    EXPECT_NEAR(h[point], std::max(4.5 - zf[point], 0.0), 1e-12);
    EXPECT_NEAR(u[point], 0.6 * speed[point % 5], 1e-6);
    EXPECT_NEAR(v[point], 0.8 * speed[point % 5], 1e-6);
  }

  // Copied because prescribe writes to h as well. The boundary values at time 0 must join the
  // initial state without a jump, and without printing any message again.
  const std::vector<double> initial_depth = h;
  const std::string messages = listing.text();
  prescribe(tides, 0.0);
  for (int k = 0; k < mesh.npbound; ++k) EXPECT_NEAR(hbor[k], initial_depth[mesh.boundary.nbor[k]], 1e-12);
  EXPECT_TRUE(listing.contains("END OF TPXO INITIALISATION"));
  EXPECT_EQ(listing.text(), messages);
}

TEST_F(Sea, TheMeanSeaLevelSumsTheAmplitudes) {
  use({{{"m2", uniform_wave(5, 53)}, {"zz", uniform_wave(1, 90)}}});
  const std::vector x{-5.0, 5.0}, y{47.0, 47.0};
  const auto levels = tpxo_mean_sea_level({q2dbb1, q2dbb2, x, y, {GeoSystem::longitude_latitude}}, 2.0, -1.0);
  // 2 · (5 + 1): the lags of 53° and 90° do not reduce the sum. The second point, at 5° east, is
  // outside the grid, which ends at -2°, and gets the last argument.
  EXPECT_NEAR(levels[0], 12.0, 1e-6);
  EXPECT_EQ(levels[1], -1.0);
}

TEST_F(Sea, BadInputIsRefused) {
  using enum TidalDatabase;
  const struct {
    TidalDatabase database;
    int type;
    std::string file, message;
  } cases[] = {
      {harmonic_constants, 2, "", "PLEASE GIVE THE HARMONIC CONSTANTS FILE."},
      {not_given, 1, "", "INCORRECT DEFAULT VALUE FOR TIDAL DATA BASE."},
      {TidalDatabase{4}, 1, "", "TIDAL DATA BASE NOT TAKEN INTO ACCOUNT."},
      {tpxo, 1, "", "TPXO FILES NOT AVAILABLE"},
      {tpxo, 2, "", "WITH TPXO TIDAL DATA BASE"},
      {harmonic_constants, 2, "1\n1 2\n\n6*0\n6*0\n6*0\n6*0\n", "COLOUR 2 NEEDS POINT 2"},
      {harmonic_constants, 2, "1\n1 1\n\n6*0\n5*0\n6*0\n6*0\n", "READ ERROR AT POINT 1"},
      {harmonic_constants, 2, "1\n2 1\n", "THE LAST COLOUR (1)"},
      {legos_nea, 2, "0\n", "WITH LEGOS-NEA TIDAL DATA BASE"},
      {legos_nea, 1, "0\n1 48 word\n", "FILE GREATER THAN 47"},
      {legos_nea, 1, "0\n1 1 word\nm2\n8*0\n", "CONSTITUENT ID m2   IS NOT ALLOWED"},
      {legos_nea, 1, "0\n2 1 word\nM2\n8*0\n", "Q2DHAR"},
      {legos_nea, 1, "0\n2000000000 47 word\n", "Q2DHAR"},
  };
  for (const auto& row : cases) {
    // An empty text opens no file. The first row relies on this and must stay ahead of the rows
    // that open Q2DHAR, as the descriptor is kept from row to row.
    if (!row.file.empty()) use(row.database, row.file);
    settings.tidal_database = row.database;
    settings.tidal_bc_option = row.type;
    EXPECT_TRUE(stops_with(row.message, [&] { prescribe_afresh(0.0); }));
  }
}

}  // namespace
}  // namespace quirval::test
