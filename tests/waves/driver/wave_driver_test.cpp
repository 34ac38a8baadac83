/*
 * Runs the wave module through its driver on a small basin and checks what it leaves behind: the
 * last spectrum, the result files and the listing. The fixture lays out the geometry and boundary
 * files, and each test adds its keywords to a common steering file. A run opens the module, builds
 * a driver from the flow at the start, advances it once per flow step and closes the files before
 * the test reads them. Several tests compare two runs that must agree exactly, so they need no
 * stored reference values.
 */
#include "waves/driver/wave_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "frame/files/file_table.h"
#include "frame/morevan/header.h"
#include "frame/morevan/writer.h"
#include "frame/numerics/constants.h"
#include "support/cases/flow_case.h"
#include "support/listing_capture.h"
#include "waves/output/global_spectrum.h"

namespace quirval::test {
namespace {

using namespace waves;
namespace fs = std::filesystem;

const std::string wind_sea =
    "WIND = YES\nUNIFORM WIND X = 15.\nSOURCE TERMS = YES\nSVENT = 2\nLINEAR GROWTH OPTION = 1\n"
    "WHITECAPPING OPTION = 1\nQUADRUPLET OPTION = 1\n";
const std::string saved = "WRITE GLOBAL RESULT = YES\nGLOBAL RESULT FILE = 'end'\n";
// The run reads ODKPRE whatever name is quoted here, so a test has to rename the ODKRBI of the
// earlier run before it resumes.
const std::string resumed = "NEXT COMPUTATION = YES\nPREVIOUS COMPUTATION FILE = 'end'\n";

/// A basin with fewer nodes than frequencies, under a steady flow.
class WaveRun : public testing::Test {
 protected:
  // Three cells by two give 4 × 3 nodes. NPLAN is 12 as well, so a 12 in the tests below may count
  // nodes or directions.
  static constexpr int npoin = 12;

  // Members are built before this body runs, so the flow case has already been set up when its
  // files are copied.
  WaveRun() {
    fs::copy("Q2DGEO", "ODKGEO");
    fs::copy("Q2DCLI", "ODKCLI");
  }

  // The test's keywords come after the common ones, and a later line wins: adding NPLAN = 24
  // replaces the 12 given here.
  static WaveModule open(const std::string& steering) {
    write_file("ODKCAS",
               "GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\nWAVE TIME STEP = 60.\n"
               "NPLAN = 12\nFREQUENCY COUNT = 25\nMIN FREQUENCY = 0.08\nPROPAGATION = NO\n" +
                   steering + "\n");
    return open_wave_module();
  }

  // The arrays are taken afresh at each call, so a test that changes or resizes u, v or h passes
  // the new values on with its next advance.
  FlowInput flow(double time, double time_step = 60.0) const { return {u, v, h, time, time_step}; }

  /// The last spectrum.
  std::vector<double> run(const std::string& steering, int calls, double time_step = 60.0, double start = 0.0) {
    // The driver is built at the same flow time as the first advance. A flow time is the start of
    // its step: one call at 0 s with a step of 60 s brings the waves to 60 s. With no calls, only
    // the opening and the initial state are exercised. The spectrum is copied out because the
    // driver ends with this function.
    WaveModule module = open(steering);
    WaveDriver driver(module, tracing, flow(start, time_step), output);
    for (int call = 0; call < calls; ++call) driver.advance(flow(start + call * time_step, time_step), output);
    driver.report_unfinished();
    close_files(module.files);
    const std::span<const double> values = driver.state().spectrum.values();
    return {values.begin(), values.end()};
  }

  ListingCapture listing;
  // The bed at -20 m and the depth of 20 m in h put the free surface at zero.
  FlowCase files{triangulate({.nx = 3, .ny = 2, .dx = 100, .dy = 100}), [](double, double) { return -20.0; }};
  std::vector<double> u = std::vector(npoin, 0.3), v = std::vector(npoin, 0.0), h = std::vector(npoin, 20.0);
  WaveOutput output;
  TracingContext tracing;
};

TEST_F(WaveRun, ARestartChangesNothing) {
  const std::vector<double> whole = run(wind_sea, 10);
  // Two runs in which no waves grew would also be equal, so the comparison below needs this check
  // first.
  ASSERT_GT(std::ranges::max(whole), 1e-4);
  // The number of wave steps sets when the global result is due. It has to match the five calls
  // for the file to hold the state at 300 s, where the resumed run starts.
  run(wind_sea + saved + "NUMBER OF WAVE STEPS = 5", 5);
  fs::rename("ODKRBI", "ODKPRE");
  // Equal to the last bit: the saved file must carry everything that the next step depends on.
  EXPECT_EQ(run(wind_sea + resumed, 5, 60.0, 300.0), whole);

  const Results stored = read_results("ODKPRE");
  EXPECT_EQ(stored.times, std::vector{300.0});
  // Each frequency has one record, with the 12 directions one after another and all the nodes
  // within each.
  EXPECT_EQ(stored.last("FREQUENCY 025").size(), 12u * npoin);
  EXPECT_EQ(stored.last("DEPTH")[npoin - 1], 20.0);
  // The current and the wind share one record in blocks of npoin values; the wind along x is the
  // third block and starts at 24. An exact 0.3 also shows that the file keeps double precision.
  EXPECT_EQ(stored.last("CURRENT-WIND")[0], 0.3);
  EXPECT_EQ(stored.last("CURRENT-WIND")[2 * npoin], 15.0);
  // No advance is made, so the sizes must be checked before the first step.
  EXPECT_TRUE(stops_with("BAD NUMBER OF PLANES", [&] { run(resumed + "NPLAN = 24", 0); }));
  EXPECT_TRUE(stops_with("BAD NUMBER OF FREQUENCIES", [&] { run(resumed + "FREQUENCY COUNT = 24", 0); }));
}

TEST_F(WaveRun, ARestartChangesNothingWithPropagationAndAVaryingWind) {
  // The file gives the winds on 12 points, and u and v merely serve as coordinates. The restart at
  // 300 s falls between the records at 250 and 400 s, so the resumed run has to find its place
  // inside the file. The north wind is quadratic in time, which makes the choice of records
  // visible: interpolation gives 2.375 m/s at 300 s, where the formula gives 2.25.
  RecordFile winds("ODKVEB", FileAction::write);
  create_dataset_morevan(winds, "GUST", "MOREVAN",
                         std::vector{variable_name("WIND ALONG X", "M/S"), variable_name("WIND ALONG Y", "M/S")});
  write_mesh_morevan(winds, Precision::r4, {.ikles = std::array{0, 1, 4}, .x = u, .y = v});
  for (const double time : {0.0, 130.0, 250.0, 400.0, 700.0}) {
    const std::vector east(npoin, 20.0 - time / 100.0), north(npoin, time * time / 4e4);
    write_step_morevan(winds, Precision::r4, time, std::array<std::span<const double>, 2>{east, north});
  }
  winds.close();
  // One faster node makes the current vary in space, so propagation has gradients to work on.
  u[5] = 0.5;

  for (const std::string depth : {"INFINITE DEPTH = NO\n", "INFINITE DEPTH = YES\n"}) {
    const std::string gust = wind_sea + depth +
                             "PROPAGATION = YES\nSTATIONARY WIND = NO\nBINARY WINDS FILE = 'w'\n"
                             "INITIAL SPECTRUM TYPE = 1\n";
    const std::vector<double> whole = run(gust, 10);
    ASSERT_GT(std::ranges::max(whole), 1e-6);
    run(gust + saved + "NUMBER OF WAVE STEPS = 5", 5);
    fs::rename("ODKRBI", "ODKPRE");
    EXPECT_EQ(run(gust + resumed, 5, 60.0, 300.0), whole) << depth;
  }
}

TEST_F(WaveRun, TheInitialSpectrumHasTheGivenDirectionInBothConventions) {
  std::vector<double> dirmoy(npoin), hm0(npoin), tpr5(npoin);
  // The output refers to the vectors of the test, which must therefore outlive the runs that fill
  // them.
  output = {.dirmoy = dirmoy, .hm0 = hm0, .tpr5 = tpr5};
  for (const bool trigonometric : {false, true}) {
    run(std::string("INITIAL SPECTRUM TYPE = 6\nINITIAL MAIN DIRECTION 1 = 30.\nTRIGONOMETRIC CONVENTION = ") +
            (trigonometric ? "YES" : "NO"),
        0);
    // The result file follows the convention of the steering file, but dirmoy is clockwise from
    // the y axis in both cases: 30° in the trigonometric convention becomes 90 - 30 = 60.
    EXPECT_NEAR(read_results("ODKRES").last("MEAN DIRECTION")[0], 30.0, 1e-6);
    EXPECT_NEAR(dirmoy[0], trigonometric ? 60.0 : 30.0, 1e-6);
  }
}

TEST_F(WaveRun, EveryDueRecordIsWrittenWithThreeStepsInACall) {
  const std::string steering =
      wind_sea + saved + "NUMBER OF WAVE STEPS = 10\nFIRST GRAPHIC PRINTOUT STEP = 1\nGRAPHIC PRINTOUT PERIOD = 4\n";
  run(steering, 5, 180.0);
  // Each call makes three steps of 60 s, and printouts are due at steps 1, 5, 9 and 13, most of
  // them inside a call. The global result is due at step 10, in the fourth call, and is saved when
  // that call ends, at step 12 or 720 s.
  EXPECT_EQ(read_results("ODKRES").times, (std::vector{60.0, 300.0, 540.0, 780.0}));
  EXPECT_EQ(read_results("ODKRBI").times, std::vector{720.0});
  EXPECT_FALSE(listing.contains("NO GLOBAL RESULT"));
  // Three calls make nine steps, one short of the ten after which the global result is due.
  run(steering, 3, 180.0);
  EXPECT_TRUE(listing.contains("WAVE STEP 9 OF 10"));
}

TEST_F(WaveRun, EachCallStartsFromTheFlowTimeAndCountsItsStepsFromTheStart) {
  struct Case {
    // All three are in seconds. With a wave step of 240 s and flow steps of 60 s, the first call
    // goes to 240 s, the next three have nothing to do, and the fifth goes on to 480 s.
    double wave_time_step, flow_time_step, start;
    int calls;
    std::vector<double> records;
    std::string last_header;  ///< the time and the number of the last step
  };
  // A step of 240 s reaches past the three calls at 60 s after it. Waves started cold under a flow at 90 s count
  // their steps from 90 s, not from a time that the flow never reaches.
  const Case cases[] = {
      {60.0, 60.0, 0.0, 2, {60.0, 120.0}, "     120.0000 SECONDES                            2IEME"},
      {240.0, 60.0, 0.0, 5, {240.0, 480.0}, "     480.0000 SECONDES                            2IEME"},
      {60.0,
       180.0,
       0.0,
       2,
       {60.0, 120.0, 180.0, 240.0, 300.0, 360.0},
       "     360.0000 SECONDES                            6IEME"},
      {60.0, 60.0, 90.0, 1, {150.0}, "     150.0000 SECONDES                            1IEME"},
  };
  for (const Case& given : cases) {
    run(wind_sea + "FIRST GRAPHIC PRINTOUT STEP = 1\nWAVE TIME STEP = " + std::to_string(given.wave_time_step),
        given.calls, given.flow_time_step, given.start);
    EXPECT_EQ(read_results("ODKRES").times, given.records) << given.last_header;
    EXPECT_TRUE(listing.contains(given.last_header)) << given.last_header;
  }
}

TEST_F(WaveRun, TheSedimentGetsTheSameDirectionInBothConventions) {
  std::vector<double> dirmoy(npoin), hm0(npoin), tpr5(npoin);
  output = {.dirmoy = dirmoy, .hm0 = hm0, .tpr5 = tpr5};
  // One dry node, to check that the depth is raised to the minimum of 0.09 m and that no output
  // variable divides by zero there.
  h[5] = 0.0;
  for (const bool trigonometric : {false, true}) {
    run(wind_sea + "GRAPHIC VARIABLES = '****'\nTRIGONOMETRIC CONVENTION = " + (trigonometric ? "YES" : "NO"), 4);
    const Results results = read_results("ODKRES");
    // The wind blows along x, which is 90° clockwise from the y axis and 0° in the trigonometric
    // convention.
    EXPECT_NEAR(dirmoy[0], 90.0, 1e-6);
    EXPECT_NEAR(results.last("MEAN DIRECTION")[0], trigonometric ? 0.0 : 90.0, 1e-6);
    EXPECT_EQ(results.last("WAVE HEIGHT HM0"), hm0);
    EXPECT_EQ(results.last("PEAK PERIOD TPR5"), tpr5);
    EXPECT_DOUBLE_EQ(results.last("WATER DEPTH")[5], 0.09);
    EXPECT_NEAR(results.last("CD")[0], (0.8 + 0.065 * 15.0) * 1e-3, 1e-9);
    EXPECT_EQ(results.steps.back().size(), 35u);
    for (const auto& [name, values] : results.steps.back())
      EXPECT_TRUE(std::ranges::all_of(values, [](double value) { return std::isfinite(value); })) << name;
  }
}

TEST_F(WaveRun, PointSpectraHaveTheirHeadersWhenTheFirstOutputStepIsJumped) {
  u.assign(npoin, 0.0);
  const std::vector<double> spectrum =
      run(wind_sea +
              "TITLE = 'BASIN'\nFIRST GRAPHIC PRINTOUT STEP = 1\nSPECTRUM POINT X = 190.\n"
              "SPECTRUM POINT Y = 105.\nPOINT RESULTS FILE = 'a'\nPOINT RESULTS FILE FORMAT = 'MOREVAND'\n"
              "SPECTRUM FILE = 'b'",
          2, 60.0, 600.0);
  const Results polar = read_results("ODKLEO");
  EXPECT_EQ(polar.times, (std::vector{660.0, 720.0}));
  // Nodes of the spectral mesh run through the 12 directions of one frequency before the next.
  // Index 15 is the second frequency, 0.08 × 1.1 = 0.088 Hz, at 90°, so the whole radius lies
  // along x.
  EXPECT_NEAR(polar.x[12 + 3], 0.088, 1e-15);
  // The point (190, 105) is moved to the nearest node, (200, 100). It is the seventh counted from
  // one, hence index 6 in the spectrum below.
  const std::vector<double>& bins = polar.last("F01 PT2D000007");
  ASSERT_EQ(bins.size(), 300u);
  double last_density = 0.0;
  for (int bin = 0; bin < 300; ++bin) {
    EXPECT_EQ(bins[bin], spectrum[bin * npoin + 6]);
    // Bins from 288 on belong to the 25th frequency. Their sum times the 30° bin width in radians
    // is the density that the text file should give on its last line.
    if (bin >= 288) last_density += bins[bin] * 30.0 * radians_per_degree;
  }

  const std::string text = read_file("ODKSPE");
  EXPECT_TRUE(text.starts_with("/BASIN" + std::string(67, ' ') +
                               "\n  1\nF01 PT2D000007  UNITE SI        \n0 0 0 0 0 0 0 0 0 0\n"
                               "TIME  =     660.00000\n0.8000E-01  "));
  // The text ends with a line break, so the search starts before it; the line kept still includes
  // that break.
  const std::string last_line = text.substr(text.rfind('\n', text.size() - 2) + 1);
  EXPECT_EQ(last_line.size(), 2u * 12 + 1) << "each value takes 12 columns";
  // The values are printed with four significant digits, which bounds how closely the two can
  // agree.
  EXPECT_NEAR(std::stod(last_line.substr(12)) / last_density, 1.0, 1e-3);

  // The spectral plane: the directions close into a circle, and the boundary runs round the lowest frequency, then
  // back round the highest.
  FileDescriptor polar_file = open_file("ODKLEO", FileAction::read, "MOREVAND");
  const MorevanHeader header = read_morevan_header(polar_file.records());
  EXPECT_EQ(std::tuple(header.nelem, header.npoin, header.ndp), std::tuple(288, 300, 4));
  std::vector<int> ikle(4 * 288), ipobo(300);
  // The records are read in file order: the connectivity must be taken before the boundary
  // numbers.
  polar_file.records().lit(ikle);
  polar_file.records().lit(ipobo);
  // The twelfth quadrangle joins direction 12 back to direction 1, and the thirteenth starts the
  // next ring. Each lists the next direction, its own direction, then the same two one ring out,
  // in reverse order: 14, 13, 25, 26.
  EXPECT_EQ(std::vector(ikle.begin() + 4 * 11, ikle.begin() + 4 * 13), (std::vector{1, 12, 24, 13, 14, 13, 25, 26}));
  for (int node = 1; node <= 12; ++node) EXPECT_EQ(ipobo[node - 1], node);
  EXPECT_EQ(ipobo[299], 13);
  EXPECT_EQ(ipobo[288], 24);
  EXPECT_EQ(std::ranges::count(ipobo, 0), 300 - 24);
}

TEST_F(WaveRun, ASecondComputationStartsAfreshAndPassesTheValidation) {
  run(wind_sea, 2);
  fs::copy("ODKRES", "ODKREF");
  WaveModule module = open(wind_sea + saved +
                           "NUMBER OF WAVE STEPS = 2\nVALIDATION = YES\nREFERENCE FILE = 'r'\n"
                           "REFERENCE FILE FORMAT = 'MOREVAND'");
  // The same module serves two drivers in turn, and the first goes one step too far. Anything left
  // of that run, in memory or in ODKRES, would make the file differ from the reference.
  for (const int calls : {3, 2}) {
    WaveDriver driver(module, tracing, flow(0.0), output);
    for (int call = 0; call < calls; ++call) driver.advance(flow(60.0 * call), output);
  }
  close_files(module.files);
  EXPECT_EQ(read_file("ODKRES"), read_file("ODKREF"));
  EXPECT_TRUE(listing.contains("VALIDATION PROCEDURE"));
}

TEST_F(WaveRun, CorrectsWhatDoesNotGoTogether) {
  const WaveModule module = open(
      "SVENT = 2\nCIMPLI = 1.2\nINFINITE DEPTH = YES\nGRAPHIC VARIABLES = 'HM0,VX,SXX,UWB'\n"
      "TRIGONOMETRIC CONVENTION = YES\nBOUNDARY MAIN DIRECTION 1 = 30.");
  // A wind input without wind is switched off with no stop, whereas wind without a wind input is
  // refused, as the table of refusals shows.
  EXPECT_EQ(module.settings.sources.wind_input.svent, WindInput::none);
  EXPECT_EQ(module.settings.sources.cimpli, 0.5);
  // 30° in the trigonometric convention is 60° clockwise from the y axis, or π/3 radians.
  EXPECT_DOUBLE_EQ(module.settings.boundary_spectrum.main_direction_1, 1.0471975511965979);
  EXPECT_EQ(module.settings.forcing.variable_names[2], "WIND ALONG X    M/S");
  EXPECT_EQ(written_names(module.outputs),
            (std::vector{variable_name("WAVE HEIGHT HM0", "M"), variable_name("BOTTOM VELOCITY", "M/S")}));
  EXPECT_TRUE(listing.contains("RADIATION STRESSES ARE NOT COMPUTED"));
  // The date is packed as year, month, day, hour and minute. Its twelve digits fit exactly in a
  // double.
  EXPECT_EQ(split_date(199912310745.0), (DateTime{1999, 12, 31, 7, 45, 0}));
}

TEST_F(WaveRun, ReadsAFrenchSteeringFile) {
  set_language(Language::french);
  write_file("ODKCAS",
             "FORMAT DU FICHIER DE GEOMETRIE = 'MOREVAND'\nNOMBRE DE DIRECTIONS = 36\nHM0 AUX LIMITES = 2.5\n");
  const WaveModule module = open_wave_module();
  EXPECT_EQ(module.settings.grid.nplan, 36);
  EXPECT_EQ(module.settings.boundary_spectrum.hm0, 2.5);
  EXPECT_EQ(module.outputs[1].name, variable_name("HAUTEUR HM0", "M"));
}

TEST_F(WaveRun, Refusals) {
  // Each row is the smallest steering text that leads to its message. With flow steps of 60 s, a
  // wave step of 25 s fails because neither is a multiple of the other. The largest int as
  // frequency count must be caught before any arithmetic on it overflows.
  const std::pair<std::string, const char*> cases[] = {
      {"SPECTRUM POINT X = 1.;2.\nSPECTRUM POINT Y = 1.;2.;3.", "THERE ARE HERE 2 ABCISSAE"},
      {"QUADRUPLET OPTION = 3", "INCOMPATIBILITY OF DEPTH AND"},
      {"GRAPHIC PRINTOUT PERIOD = 0", "GRAPHIC PRINTOUT PERIOD"},
      {"FREQUENCY RATIO = 1.", "FREQUENCY RATIO"},
      {"NEXT COMPUTATION = YES", "NEEDS THE FILE ODKPRE"},
      {"WRITE GLOBAL RESULT = YES", "NEEDS THE FILE ODKRBI"},
      {"VALIDATION = YES", "NEEDS THE FILE ODKREF"},
      {"FREQUENCY COUNT = 2147483647", "FREQUENCY COUNT"},
      {saved + wind_sea + "NPLAN = 3", "NPLAN MUST BE GREATER THAN 3"},
      {"TIDE = YES", "CURRENT/WATER LEVEL FILE CANNOT BE"},
      {"WAVE TIME STEP = 25.", "TIME STEPS ARE NOT MULTIPLE"},
      {"DIFFRACTION = 1", "DIFFRACTION IS NOT TAKEN"},
      {"WIND = YES", "SVENT NOT CORRECT"},
  };
  for (const auto& [steering, message] : cases)
    EXPECT_TRUE(stops_with(message, [&, &steering = steering] { run(steering, 1); })) << steering;
  EXPECT_TRUE(stops_with("NFMAX", [] { check_global_spectrum_fits({.nf = 201}, {}); }));

  // With the minimum depth at zero nothing raises a dry node, and a depth of exactly zero already
  // stops the run.
  WaveModule module = open("MIN WATER DEPTH = 0.");
  WaveDriver driver(module, tracing, flow(0.0), output);
  h[3] = 0.0;
  EXPECT_TRUE(stops_with("NEGATIVE WATER DEPTH", [&] { driver.advance(flow(0.0), output); }));
  h.push_back(1.0);
  EXPECT_TRUE(
      stops_with("HAS 12 POINTS AND THE FLOW MESH (FILE Q2DGEO) 13", [&] { driver.advance(flow(0.0), output); }));
}

}  // namespace
}  // namespace quirval::test
