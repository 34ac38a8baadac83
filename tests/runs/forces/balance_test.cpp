// Each force of the momentum equations against the slope of the surface that holds it, in the real program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

// Runs small channels and basins to a steady state and compares the rise of their surface, or the
// velocity at their inlet, with a value worked out by hand. Each test joins fragments of steering,
// one for the numerical scheme and one for the force, and hands them to settle, which adds the
// common settings and returns the results. The rises and velocities are then read at single mesh
// points, so the meshes they are read from must stay regular. Rises are signed, east minus west
// and north minus south, so a head lost by the eastward current is negative.
constexpr double g = 9.81;

Field uniform(double value) {
  return [value](double, double) { return value; };
}

// Coordinates are compared exactly. That works on strip(), whose points are not jittered and lie
// at whole metres; on a jittered mesh most lookups would end in the exception.
double value_at(const Results& results, const std::string& name, double x, double y) {
  for (std::size_t point = 0; point < results.x.size(); ++point)
    if (results.x[point] == x && results.y[point] == y) return results.last(name)[point];
  throw std::runtime_error(compose("no point at {} {}", x, y));
}

/// 400 m by 40 m, centred on the origin.
Triangulation strip() { return triangulate({.nx = 20, .ny = 4, .dx = 20, .dy = 10, .x0 = -200, .y0 = -20}); }

// Only x is tested, so the corner points of both ends take the open codes, not those of the wall.
BoundaryCodes open_ends(double x, double) { return x == -200 ? discharge_codes : x == 200 ? level_codes : wall_codes; }

/// On the axis, from x = −reach to x = reach. The weights remove the saw-tooth that linear velocities let stand.
double rise_along(const Results& results, double reach = 100) {
  // A saw-tooth of ±a from point to point gives 0.25 (−a + 2a − a) = 0, while a straight slope
  // passes unchanged. The offset of 20 m is the cell length of strip(), so `reach` must be a
  // multiple of 20 and at most 180.
  const auto level = [&](double x) {
    const auto at = [&](double dx) { return value_at(results, "FREE SURFACE", x + dx, 0); };
    return 0.25 * (at(-20) + 2 * at(0) + at(20));
  };
  return level(reach) - level(-reach);
}

double rise_across(const Results& results) {
  return value_at(results, "FREE SURFACE", 0, 20) - value_at(results, "FREE SURFACE", 0, -20);
}

/// The steady state. Without friction and diffusion unless `steering` asks for them.
Results settle(const FlowCase& flow, const std::string& steering) {
  // 120 steps of 60 s make 7200 s, some 80 crossings of the 400 m strip by a wave at √(g · 2) =
  // 4.4 m/s. The graphic period equals the number of steps, so the last record is the end of the
  // run. A test that changes one must change both.
  const Outcome outcome = flow.run(
      "TIME STEP = 60.\nNUMBER OF TIME STEPS = 120\nGRAPHIC PERIOD = 120\nLISTING PERIOD = 1000\n"
      "IMPLICITATION FOR DEPTH = 1.\nIMPLICITATION FOR VELOCITY = 1.\nSOLVER ACCURACY = 1.E-10\n"
      "MAXIMUM ITERATIONS = 1000\nLAW OF BOTTOM FRICTION = 0\nDIFFUSION OF VELOCITY = NO\n"
      "TREATMENT OF NEGATIVE DEPTHS = 1\nGRAPHIC VARIABLES = 'U,V,H,S'\n" +
      steering);
  if (!outcome.correct()) throw std::runtime_error(steering + outcome.tail());
  return read_results();
}

/// 0.5 m/s in 2 m of water.
const std::string current = "PRESCRIBED FLOWRATES = 40.;40.\nPRESCRIBED ELEVATIONS = 0.;0.\n";
/// The slope that a current needs is steeper by 1 / (1 − Fr²), because the water gains speed as it falls.
constexpr double steepening = 1 / (1 - 0.25 / (g * 2));

// Each fragment ends its line, so they can be joined in any order, provided that the test's own
// text, which may lack the line break, comes last.
const std::string wave = "TREATMENT OF THE LINEAR SYSTEM = 2\n";
const std::string coupled = "TREATMENT OF THE LINEAR SYSTEM = 1\n";
const std::string bubble = "DISCRETISATIONS OF THE UNKNOWNS = 12;11;11;11\n";
const std::string quadratic = "DISCRETISATIONS OF THE UNKNOWNS = 13;11;11;11\n";
const std::string masked = "TIDAL FLATS OPTION = 2\n";
const std::string porous = "TIDAL FLATS OPTION = 3\n";

TEST(ForceBalance, TheRotationOfTheEarthRaisesTheRightBank) {
  const FlowCase channel(strip(), uniform(-2), open_ends);
  // From g ∂η/∂y = −f u over the width of 40 m: −2.04e-4 m. The tolerance takes −expected because
  // a negative one could not be met.
  const double expected = -1e-4 * 0.5 * 40 / g;
  for (const std::string& scheme : {wave, coupled, bubble, coupled + quadratic, masked, porous})
    EXPECT_NEAR(rise_across(settle(channel, scheme + current + "CORIOLIS = YES\nCORIOLIS COEFFICIENT = 1.E-4")),
                expected, 0.02 * -expected)
        << scheme;
}

TEST(ForceBalance, RoughWallsCostHead) {
  const FlowCase channel(strip(), uniform(-2), open_ends);
  const std::string rough_walls = current +
                                  "DIFFUSION OF VELOCITY = YES\nVELOCITY DIFFUSIVITY = 5.\nWALL TURBULENCE REGIME = 2\n"
                                  "LAW OF WALL FRICTION = 2\nWALL FRICTION COEFFICIENT = 40.";
  // Over the 200 m between the two levels, the drag of both walls, 2 h g u² / C² per metre, is
  // held by g h · 40 times the slope, so the depth cancels: about −1.58e-3 m.
  const double expected = -200 * 2 * 0.25 / (40 * 40) / 40 * steepening;  // two walls, each with the stress g u² / C²
  for (const std::string& scheme : {wave, coupled, coupled + bubble, coupled + quadratic, masked})
    EXPECT_NEAR(rise_along(settle(channel, scheme + rough_walls)), expected, 0.03 * -expected) << scheme;
}

TEST(ForceBalance, APierCostsHead) {
  const FlowCase channel(strip(), uniform(-2), open_ends);
  // The saw-tooth is largest at the pier, so the levels are taken far from it.
  const double expected = -1.34 * 0.25 / 40 / g * steepening;
  // The expected loss has no length in it, so a wider reach leaves it unchanged. At 160 the
  // weights read points up to x = ±180, still one cell inside the open ends.
  for (const std::string& scheme : {wave, coupled, bubble})
    EXPECT_NEAR(rise_along(settle(channel, scheme + current + "VERTICAL STRUCTURES = YES"), 160), expected,
                0.03 * -expected)
        << scheme;
}

TEST(ForceBalance, WavesPileWaterUp) {
  const FlowCase basin(strip(), uniform(-2));
  // The components differ in sign and size, so an exchange of the two or a lost sign would show.
  // The surface balances them as g ∂η/∂x = FX: 2.04e-3 m along and −1.22e-3 m across, whatever the
  // depth.
  basin.write_fields("Q2DBI1", {{"FORCE FX", uniform(1e-4)}, {"FORCE FY", uniform(-3e-4)}}, {0.0}, true);
  for (const std::string& scheme : {wave, coupled + bubble, coupled + quadratic}) {
    const Results results = settle(basin, scheme + "WAVE-DRIVEN CURRENTS = YES\nBINARY DATA FILE 1 = 'Q2DBI1'");
    EXPECT_NEAR(rise_along(results), 1e-4 * 200 / g, 1e-6) << scheme;
    EXPECT_NEAR(rise_across(results), -3e-4 * 40 / g, 1e-6) << scheme;
  }
}

TEST(ForceBalance, SaltWaterStandsLower) {
  const FlowCase basin(strip(), uniform(-2));
  basin.write_fields("Q2DPRE", {{"VELOCITY U      M/S", uniform(0)},
                                {"VELOCITY V      M/S", uniform(0)},
                                {"WATER DEPTH     M", uniform(2)},
                                {"BOTTOM          M", uniform(-2)},
                                {"SALT            G/L", [](double x, double) { return 10 + x / 20; }}});
  const std::string salty =
      "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nNUMBER OF TRACERS = 1\n"
      "NAMES OF THE TRACERS = 'SALT            G/L'\nDIFFUSION OF TRACERS = NO\nDENSITY EFFECTS = YES\n"
      "WATER DENSITY = 1000.";
  // The salt runs from 5 g/l at x = −100 to 15 at x = 100, a difference of 10 that makes 7.5 kg/m³
  // of density, hence −0.0075 m. The 2 is the uniform depth and must follow it.
  const double expected = -0.5 * 2 * (0.75 * 10) / 1000;  // −h Δρ / 2ρ
  for (const std::string& scheme : {wave, coupled + bubble, masked})
    EXPECT_NEAR(rise_along(settle(basin, scheme + salty)), expected, 0.02 * -expected) << scheme;
}

TEST(InflowProfile, FollowsTheRootOfTheDepth) {
  // The water is 4 m deep at y = −20 and 1 m at y = 20, so the roots of the depth, and with them
  // the velocities, stand as 2 to 1.
  const FlowCase channel(
      strip(), [](double, double y) { return -2.5 + 0.075 * y; }, open_ends);
  for (const int profile : {4, 5}) {
    const Results results = settle(channel, current + compose("VELOCITY PROFILES = {};{}", profile, profile));
    EXPECT_NEAR(value_at(results, "VELOCITY U", -200, -20) / value_at(results, "VELOCITY U", -200, 20), 2, 0.01);
    double discharge = 0;  // exact for a depth and a velocity that are linear on each segment
    for (double y = -20; y < 20; y += 10) {
      const auto at = [&](const char* name, double dy) { return value_at(results, name, -200, y + dy); };
      const double u0 = at("VELOCITY U", 0), u1 = at("VELOCITY U", 10);
      // Integral of the product of two linear functions over 10 m. With h = 2 and u = 0.5
      // throughout, a segment gives 10 · (3 + 3) / 6 = 10, and the four together 40.
      discharge += 10 * (at("WATER DEPTH", 0) * (2 * u0 + u1) + at("WATER DEPTH", 10) * (u0 + 2 * u1)) / 6;
    }
    EXPECT_NEAR(discharge, 40, 0.01);
  }
}

TEST(InflowProfile, ComesFromTheBoundaryConditionsFile) {
  const FlowCase channel(strip(), uniform(-2), open_ends);
  // The text is kept as first read, so each row replaces the inflow lines afresh and not those
  // that the row before left.
  const std::string conditions = read_file("Q2DCLI"), inflow = "4 5 5 0 0 0";
  struct Row {
    std::string line;
    int profile;
    double u, v;
  };
  // A discharge scales the velocities of the file; a prescribed velocity takes them as they are.
  for (const auto& [line, profile, u, v] : {Row{"4 5 5 0 4 1", 2, 0.5, 0.125},
                                            {"4 5 5 0 4 1", 3, 0.5, 0},
                                            {"4 6 6 0 0.3 0.1", 2, 0.3, 0.1},
                                            {"4 6 6 0 0.3 0.1", 3, 0.3, 0},
                                            {"4 6 6 0 0.3 0.1", 1, 0.2, 0}}) {
    std::string changed = conditions;
    // The search starts again from the beginning each time and ends because no replacement
    // contains `inflow`; a row that did would loop for ever.
    for (std::size_t place; (place = changed.find(inflow)) != changed.npos;)
      changed.replace(place, inflow.size(), line);
    write_file("Q2DCLI", changed);
    const Results results = settle(
        channel, current + compose("PRESCRIBED VELOCITIES = 0.2;0.2\nVELOCITY PROFILES = {};{}", profile, profile));
    // For the discharge, 40 m³/s through 40 m by 2 m needs u = 0.5, and the file's 4 to 1 then
    // gives v = 0.125. Profile 3 drops v, and profile 1 takes the 0.2 of the steering.
    EXPECT_NEAR(value_at(results, "VELOCITY U", -200, 0), u, 2e-3) << line << ", profile " << profile;
    EXPECT_NEAR(value_at(results, "VELOCITY V", -200, 0), v, 2e-3) << line << ", profile " << profile;
  }
}

TEST(ForceBalance, NothingMovesAroundAnIsland) {
  // The bed rises to 2 m at the centre and crosses level 0 where the exponential is 0.5, at a
  // radius of 16.7 m, about two cells.
  const FlowCase lake(triangulate({.nx = 12, .ny = 12, .dx = 8, .dy = 8, .x0 = -48, .y0 = -48, .jitter = 0.2}),
                      [](double x, double y) { return -2 + 4 * std::exp(-(x * x + y * y) / 400); });
  for (const std::string& flats : {masked, porous})
    for (const std::string& scheme : {wave, coupled, bubble, coupled + bubble, coupled + quadratic}) {
      // These keys repeat ones that settle has already written and must follow them; the graphic
      // period again matches the number of steps.
      const Results results =
          settle(lake, flats + scheme + "TIME STEP = 1.\nNUMBER OF TIME STEPS = 20\nGRAPHIC PERIOD = 20");
      for (const char* name : {"VELOCITY U", "VELOCITY V"})
        EXPECT_TRUE(std::ranges::all_of(results.last(name), [](double u) { return std::abs(u) < 1e-8; }))
            << flats << scheme;
    }
}

}  // namespace
}  // namespace quirval::test
