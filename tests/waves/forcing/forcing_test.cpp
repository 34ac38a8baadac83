/*
 * Checks the conditions that drive the waves: parametric spectra, winds, currents and depths read
 * from files, boundary spectra and bottom smoothing. The spectrum tests build a single point and
 * measure its height, direction and spread. The forcing tests write small files whose fields
 * follow a known formula in time and space, start the forcing, move it to a later time and compare
 * the result with interpolation done by hand. Settings, files and hooks are shared by reference
 * within the fixture, so a test can change them after the forcing is built.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "frame/morevan/writer.h"
#include "frame/numerics/constants.h"
#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"
#include "support/scratch_directory.h"
#include "waves/constants.h"
#include "waves/forcing/boundary_spectra.h"
#include "waves/forcing/wave_forcing.h"
#include "waves/physics/bottom_smoothing.h"
#include "waves/physics/moments.h"
#include "waves/physics/parametric_spectrum.h"

namespace quirval::test {
namespace {

using namespace waves;

// One node is enough, because the spectrum depends only on local wind and depth. The default depth
// of 1000 m stands for deep water, and a negative wind blows towards -x.
Spectrum one_point(const SpectrumParameters& parameters, const SpectralGrid& grid, double wind = 0.0,
                   double depth = 1000.0) {
  Spectrum spectrum(1, grid);
  const double calm = 0.0;
  speini(parameters, grid, {{&wind, 1}, {&calm, 1}, {&depth, 1}}, spectrum);
  return spectrum;
}

struct SeaState {
  double hm0, direction, spread;
};

// Looks at node 0 alone, even when the spectrum has more nodes. The energy must be summed over
// directions before its variance is taken; the height is four times the root of that variance.
// Direction and spread come out in degrees.
SeaState analyse(const Spectrum& spectrum, const SpectralGrid& grid) {
  FrequencySpectrum energy(grid);
  energy.direction_integral(spectrum);
  DirectionalMoments moments;
  moments.integrate(spectrum, grid);
  const double m0 = energy.spectrum_variance(0);
  return {4.0 * std::sqrt(m0), moments.mean_direction(0) / radians_per_degree, moments.directional_spread(0, m0)};
}

TEST(ParametricSpectrum, HasTheGivenHeightDirectionAndSpread) {
  const SpectralGrid grid({});
  // √(2 (1 − m₁)), with m₁ = 128/45π for cos⁴, 2/3 for cos⁴(θ/2) and exp(−σ²/2) for the Gaussian.
  const std::tuple<SpreadingFunction, double, double> shapes[] = {{SpreadingFunction::cosine, 2.0, 24.92},
                                                                  {SpreadingFunction::half_angle_cosine, 2.0, 46.78},
                                                                  {SpreadingFunction::gaussian, 0.4, 22.47}};
  for (const auto& [shape, parameter, spread] : shapes) {
    // The peak factor reshapes the spectrum, but the height is prescribed, so the result must stay
    // at 2 m for every value.
    for (const double gamma : {1.0, 3.3, 7.0}) {
      const SpectrumParameters parameters{.type = SpectrumType::height,
                                          .spreading = shape,
                                          .hm0 = 2.0,
                                          .peak_factor = gamma,
                                          .main_direction_1 = 330.0 * radians_per_degree,
                                          .spread_1 = parameter};
      const SeaState sea = analyse(one_point(parameters, grid), grid);
      EXPECT_NEAR(sea.hm0, 2.0, 0.02);
      EXPECT_NEAR(sea.direction, 330.0, 1e-6);
      EXPECT_NEAR(sea.spread, spread, 0.1);
    }
  }
}

TEST(ParametricSpectrum, FollowsTheWindAndTheDepth) {
  const SpectralGrid grid({.min_frequency = 0.1});
  // At the peak: γ α g² (2π)⁻⁴ f⁻⁵ e^−1.25, times 8/3π for the lobe.
  const auto peak = [](double alpha) { return 3.3 * alpha * 0.0617473 * 1e5 * 0.286505 * 0.848826; };
  // About 12.75 m/s.
  const double developed = 0.13 * gravity / 0.1;  // the wind whose full sea peaks at 0.1 Hz
  // The indices are node, direction and frequency. With 24 directions of 15°, a wind along x falls
  // on direction 6 (90°) and the opposite wind on direction 18 (270°).
  EXPECT_NEAR(one_point({.type = SpectrumType::fetch_along_wind, .fetch = 1e7}, grid, developed)(0, 6, 0),
              peak(0.0084686), 1e-3);
  EXPECT_NEAR(one_point({.type = SpectrumType::phillips_along_wind}, grid, -5.0)(0, 18, 0), peak(0.0081), 1e-3);
  // Without wind this type falls back on the given direction, here 0, and on the constant α.
  EXPECT_NEAR(one_point({.type = SpectrumType::fetch_or_given}, grid)(0, 0, 0), peak(0.0081), 1e-3);
  // The weight belongs to the first lobe, which vanishes at 90° from its axis. The second lobe
  // holds the remaining 0.75, so about 30.1 is expected.
  EXPECT_NEAR(
      one_point({.type = SpectrumType::phillips, .main_direction_2 = half_pi, .weight_factor = 0.25}, grid)(0, 6, 0),
      0.75 * peak(0.0081), 1e-3);
  // With no wind to take a direction or a strength from, the spectrum stays empty and the call
  // does not fail.
  EXPECT_EQ(std::ranges::max(one_point({.type = SpectrumType::height_along_wind}, grid).values()), 0.0);

  const double deep = one_point({.type = SpectrumType::height}, grid)(0, 0, 0);
  for (const auto& [omega_h, factor] : {std::pair{0.5, 0.125}, {1.5, 0.875}, {2.5, 1.0}}) {
    // Inverts ω√(h/g) to find the depth for each dimensionless frequency: 0.5 gives about 6.21 m.
    // The expected factors are x²/2 up to 1, 1 - (2 - x)²/2 up to 2, and 1 beyond, so the three
    // values test one branch each.
    const double depth = gravity * power<2>(omega_h / (0.1 * two_pi));
    EXPECT_NEAR(one_point({.type = SpectrumType::height_tma}, grid, 0.0, depth)(0, 0, 0) / deep, factor, 1e-12);
  }
  EXPECT_TRUE(stops_with("UNKNOWN OPTION: 8", [&] { one_point({.type = SpectrumType{8}}, grid); }));
}

// The name fills 16 columns and the unit follows. Variables are looked up by this text, so the
// spacing counts.
const std::string velocity_u = "VELOCITY U      M/S", velocity_v = "VELOCITY V      M/S", depth = "WATER DEPTH     M";
const std::string wind_x = "WIND ALONG X    M/S", wind_y = "WIND ALONG Y    M/S";

class Forcing : public testing::Test {
 protected:
  /// Variable j holds (j + 1) t² + x at the time t.
  void give(WaveFile which, std::vector<std::string> names, const std::vector<double>& times, int npoin = 9) {
    // The path depends only on the slot, so a second call for the same slot replaces the file and
    // its open descriptor. A smaller npoin gives a file that does not match the mesh.
    const std::string path = compose("file{}", which);
    RecordFile file(path, FileAction::write);
    for (std::string& name : names) name.resize(32, ' ');
    create_dataset_morevan(file, "FORCING", "MOREVAN", names);
    const std::vector<double> x(mesh.x.begin(), mesh.x.begin() + npoin);
    write_mesh_morevan(file, Precision::r4, {.ikles = std::array{0, 1, 3}, .x = x, .y = x});
    for (const double time : times) {
      std::vector fields(names.size(), x);
      // Quadratic in time, so a linear interpolation between the wrong pair of records gives a
      // different value. The x term tells the nodes apart.
      for (std::size_t j = 0; j < names.size(); ++j)
        for (double& value : fields[j]) value += static_cast<double>(j + 1) * time * time;
      write_step_morevan(file, Precision::r4, time, std::vector<std::span<const double>>(fields.begin(), fields.end()));
    }
    file.close();
    files[which] = open_file(path, FileAction::read);
    files[which].file_path = path;
  }

  void start() { forcing.condiw(nullptr, state); }

  ListingCapture listing;
  ScratchDirectory directory;
  WaveSettings settings;
  WaveFiles files{"ONDRAKE", wave_file_slots};
  ForcingHooks hooks;
  // Nine nodes at unit spacing, so nodes 0, 1 and 2 have x = 0, 1 and 2. The gradient and the
  // forcing below use the mesh and must stay declared after it.
  FeMesh mesh = rectangle_mesh({.nx = 2, .ny = 2});
  NodalGradient gradient{mesh};
  WaveState state{9, {}};
  WaveMedium& medium = state.medium;
  WaveForcing forcing{settings, files, hooks, mesh, gradient};
};

TEST_F(Forcing, AVaryingWindIsInterpolatedAndResumed) {
  settings.forcing = {.wind = true, .stationary_wind = false, .wind_file = {.time_unit = 10.0, .time_shift = 1.5}};
  settings.forcing.variable_names[3] = "NORTH           M/S";
  give(WaveFile::odkveb, {"OTHER", wind_x, "NORTH           M/S"}, {0, 1, 2, 3, 4, 5});
  start();
  // File time is the run time over 10 plus 1.5. The start falls at 1.5, halfway between t² = 1 and
  // 4, which gives 2.5; the wind along x is the second variable, hence the factor 2.
  EXPECT_EQ(state.wind.u[1], 2 * 2.5 + 1);
  forcing.update_wind(5.0, state.wind);
  // 5 s is file time 2.0, the very end of the pair already held, so nothing new is read.
  EXPECT_FALSE(listing.contains("NEW RECORD"));
  // 20 s is file time 3.5. The pair moves from 1 and 2 to 3 and 4, and the mean of 9 and 16 is
  // 12.5.
  forcing.update_wind(20.0, state.wind);
  EXPECT_TRUE(listing.contains("JUMP OF 1 DATA RECORD"));
  EXPECT_EQ(state.wind.v[2], 3 * 12.5 + 2);
  // 36 s is file time 5.1, past the last record at 5.
  EXPECT_TRUE(stops_with("", [&] { forcing.update_wind(36.0, state.wind); }));

  // Resuming goes back in the file: 10 s is file time 2.5, and 15 s is 3.0, where t² is 9.
  state.wave_time = 10.0;
  forcing.resume(state);
  forcing.update_wind(15.0, state.wind);
  EXPECT_EQ(state.wind.u[0], 2 * 9.0);
}

TEST_F(Forcing, AConstantForcingTakesItsRecord) {
  settings.forcing = {.stationary_current = true, .wind = true, .stationary_record = 2};
  give(WaveFile::odkcob, {velocity_u, velocity_v, depth}, {1, 2, 3});
  give(WaveFile::odkveb, {wind_y, wind_x}, {5, 6});
  start();
  // The second record is taken from both files: time 2 for the current, so 2 × 4 = 8, and time 6
  // for the wind. The wind file lists y first, so the wind along x has the factor 2 and gives 72.
  EXPECT_EQ(medium.v[0], 8.0);
  EXPECT_EQ(medium.depth[1], 13.0);
  EXPECT_EQ(state.wind.u[0], 72.0);
}

TEST_F(Forcing, TheTideKeepsItsCurrentWhereverTheDepthComesFrom) {
  settings.forcing.tide = true;
  // At 3 s the current lies midway between the records at 2 and 4, so u is the mean of 4 and 16.
  const auto expect = [&](double expected_depth, double rate) {
    start();
    EXPECT_EQ(medium.u[2], 2.0);
    forcing.cormar(3.0, nullptr, medium);
    EXPECT_EQ(medium.u[0], 10.0);
    EXPECT_NEAR(medium.v_dx[4], 1.0, 1e-12);
    EXPECT_EQ(medium.depth[0], expected_depth);
    EXPECT_EQ(medium.depth_rate[0], rate);
  };
  give(WaveFile::odkcob, {velocity_u, velocity_v}, {0, 2, 4});
  expect(3.0, 0.0);
  // The level file stays in place for the last case too. Here t² runs from 0 to 64 over 8 s, which
  // gives 64 × 3/8 = 24 and a rate of 8.
  give(WaveFile::odkmab, {depth}, {0, 8});
  expect(24.0, 8.0);
  // A depth in the current file takes precedence over the level file: 3t² goes from 12 to 48 in 2
  // s, so the depth is 30 and the rate 18.
  give(WaveFile::odkcob, {velocity_u, velocity_v, depth}, {0, 2, 4});
  expect(30.0, 18.0);
}

// The start knows only the binary file of tidal currents; the updates read the formatted one when it is alone.
TEST_F(Forcing, TheTideFollowsAFormattedCurrentFileFromItsFirstUpdate) {
  settings.forcing.tide = true;
  give(WaveFile::odkcof, {velocity_u, velocity_v}, {0, 2, 4});
  start();
  EXPECT_EQ(medium.u[2], 0.0);
  forcing.cormar(3.0, nullptr, medium);
  EXPECT_EQ(medium.u[0], 10.0);
  EXPECT_EQ(medium.v[1], 21.0);
  EXPECT_EQ(medium.depth[0], 3.0);

  settings.forcing.current_file.format = ForcingFormat::user;
  // The hook brackets the requested time and fills u only; halfway between 2 and 6 the result is
  // 4.
  hooks.couuti = [](const ForcingRequest& request, FileDescriptor&, ForcingRecords& records) {
    records.t1 = request.time - 1.0;
    records.t2 = request.time + 1.0;
    records.earlier[0].assign(9, 2.0);
    records.later[0].assign(9, 6.0);
  };
  // A new object, because the first one already holds records from the formatted file.
  WaveForcing user_forcing{settings, files, hooks, mesh, gradient};
  user_forcing.condiw(nullptr, state);
  user_forcing.cormar(5.0, nullptr, medium);
  EXPECT_EQ(medium.u[4], 4.0);
}

TEST_F(Forcing, AStudyReadsItsOwnFormat) {
  settings.forcing = {.wind = true, .stationary_wind = false, .wind_file = {.format = ForcingFormat::user}};
  give(WaveFile::odkvef, {}, {});
  EXPECT_TRUE(stops_with("YOU ARE CALLING SUBROUTINE VENUTI", [&] { start(); }));
  // Only the later record of the second component is set, and the earlier one counts as zero. At 1
  // s, a quarter of the way to 4 s, the value is 8/4 = 2. The update must reuse these records: a
  // new request at 1 s would move their start.
  hooks.venuti = [](const ForcingRequest& request, FileDescriptor&, ForcingRecords& records) {
    records.t1 = request.time;
    records.t2 = request.time + 4.0;
    records.later[1].assign(9, 8.0);
  };
  start();
  forcing.update_wind(1.0, state.wind);
  EXPECT_EQ(state.wind.v[3], 2.0);
}

TEST_F(Forcing, RefusesBadFiles) {
  settings.forcing = {.wind = true, .stationary_wind = false};
  const auto refused = [&](std::string_view message) { return stops_with(message, [&] { start(); }); };
  // Each file replaces the one before it and has a single fault. The first begins at 1, after the
  // start of the run at 0, so there is no record to interpolate from.
  give(WaveFile::odkveb, {wind_x, wind_y}, {1, 2});
  EXPECT_TRUE(refused("THE FIRST RECORDING"));
  give(WaveFile::odkveb, {wind_x, wind_y}, {0, 0, 1});
  EXPECT_TRUE(refused("THE TIMES MUST INCREASE"));
  give(WaveFile::odkveb, {wind_x}, {0, 1});
  EXPECT_TRUE(refused("VARIABLE 2 NOT FOUND"));
  give(WaveFile::odkveb, {wind_x, wind_y}, {0, 1}, 6);
  EXPECT_TRUE(refused("IS DIFFERENT FROM THE GEOMETRY FILE"));
  // The file from the previous case is still there with too few points, so the format has to be
  // checked before the mesh.
  settings.forcing.wind_file.format = ForcingFormat{2};
  EXPECT_TRUE(refused("UNKNOWN INDICATOR OF FORMAT : 2"));
}

TEST_F(Forcing, TheBoundarySpectrumTurnsWithAVaryingWind) {
  settings.forcing = {.wind = true, .stationary_wind = false};
  settings.boundary_spectrum.type = SpectrumType::height_along_wind;
  std::vector<BoundaryRow> rows(8);
  // Only the first boundary node is prescribed. Its neighbour, node 1, must keep an empty
  // spectrum.
  rows[0].lihbor = BoundaryType::prescribed;
  BoundarySpectra spectra(settings, files, hooks, mesh, rows);
  state.wind.u.fill(5.0);
  // Directions are clockwise from the y axis: a wind of (5, 5) gives 45° and (5, -5) gives 135°.
  for (const auto& [north, direction] : {std::pair{5.0, 45.0}, {-5.0, 135.0}}) {
    state.wind.v.fill(north);
    spectra.limodk(1, state);
    EXPECT_NEAR(analyse(state.spectrum, state.grid).direction, direction, 1e-6);
    EXPECT_EQ(state.spectrum(1, 6, 10), 0.0);
  }

  settings.boundary_spectrum_modified_by_user = true;
  EXPECT_TRUE(stops_with("YOU DID NOT MODIFY THE BOUNDARY SPECTRUM", [&] { spectra.limodk(2, state); }));
  // The hook fills the whole spectrum with the step number, which shows both that it is called and
  // which step it receives.
  hooks.boundary_spectrum = [](const BoundaryRequest& request, Spectrum& spectrum) { spectrum.fill(request.step); };
  spectra.limodk(3, state);
  EXPECT_EQ(state.spectrum(0, 1, 1), 3.0);
}

TEST_F(Forcing, SmoothingHalvesASpikeInTheBottom) {
  state.zf[4] = 1.0;
  // Zero or negative counts leave the bottom alone and are reported as no modification.
  odr_corfon(state.zf, -2, mesh);
  odr_corfon(state.zf, 0, mesh);
  EXPECT_EQ(state.zf[4], 1.0);
  EXPECT_TRUE(listing.contains("ODR_CORFON : NO MODIFICATION OF BOTTOM"));
  odr_corfon(state.zf, 1, mesh);
  EXPECT_NEAR(state.zf[4], 0.5, 1e-12);
  EXPECT_TRUE(listing.contains("ODR_CORFON : 1 BOTTOM SMOOTHINGS"));

  // A uniform bottom must survive repeated smoothing, up to its edges: the weights at every node
  // have to add up to one.
  state.zf.fill(-7.5);
  odr_corfon(state.zf, 3, mesh);
  for (const double z : state.zf) EXPECT_NEAR(z, -7.5, 1e-12);
}

}  // namespace
}  // namespace quirval::test
