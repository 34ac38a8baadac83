// A basin much shorter than the tidal wave rises and falls with its mouth.
#include <gtest/gtest.h>

#include <cmath>

#include "frame/format.h"
#include "frame/numerics/constants.h"
#include "support/cases/flow_case.h"
#include "support/tpxo_files.h"

namespace quirval::test {
namespace {

/// S2 has an amplitude of 0.5 m and a lag of 60°, so the start at 2 h is at high water.
constexpr const char* basin = R"(
TIME STEP = 60.
DURATION = 43200.
GRAPHIC PERIOD = 30
LISTING PERIOD = 720
GRAPHIC VARIABLES = 'S'
INITIAL CONDITIONS = 'CONSTANT ELEVATION'
INITIAL ELEVATION = 0.5
LAW OF BOTTOM FRICTION = 3
FRICTION COEFFICIENT = 40.
SOLVER ACCURACY = 1.E-12
DATE OF TIME ZERO = 2012 ; 5 ; 17
HOUR OF TIME ZERO = 2 ; 0 ; 0
TIDAL BOUNDARY OPTION = 1
GEOGRAPHIC SYSTEM = 5
LATITUDE OF THE ORIGIN = 47.
LONGITUDE OF THE ORIGIN = -6.
)";

TEST(TidalBasin, TheHeadFollowsTheTideOfEachDatabase) {
  const FlowCase flow(
      triangulate({.nx = 10, .ny = 2, .dx = 200, .dy = 200}), [](double, double) { return -10.0; },
      [](double x, double) { return x == 0 ? level_codes : wall_codes; });
  const TpxoDatabase tpxo{{{"s2", uniform_wave(0.5, 60)}}};
  write_file("Q2DBB1", tpxo_elevations(tpxo));
  write_file("Q2DBB2", tpxo_transports(tpxo));
  std::string legos = "1\n1 24\n24 1 points\nS2\n";
  for (int point = 0; point < 24; ++point) legos += "-6 47 0.5 60 0 0 0 0\n";
  write_file("Q2DHAR", legos);

  for (const char* database :
       {"TIDAL DATA BASE = 2\nBINARY DATABASE 1 FOR TIDE = 'Q2DBB1'\nBINARY DATABASE 2 FOR TIDE = 'Q2DBB2'",
        "TIDAL DATA BASE = 3\nHARMONIC CONSTANTS FILE = 'Q2DHAR'"}) {
    SCOPED_TRACE(database);
    const Outcome outcome = flow.run(std::string(basin) + database);
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    const Results results = read_results();
    ASSERT_EQ(results.times.size(), 25u);
    for (std::size_t step = 0; step < results.times.size(); ++step) {
      const double hours = 2 + results.times[step] / 3600;
      EXPECT_NEAR(results.steps[step].at("FREE SURFACE").back(), 0.5 * std::cos((30 * hours - 60) * radians_per_degree),
                  0.01);
    }
  }
}

/// Degrees in [0, 360).
double turned(double degrees) { return degrees - 360 * std::floor(degrees / 360); }

/// The tide of harmonic constants at the mouth, `hours` after 17 May 2012 at 2 h UT, as the textbooks give it:
/// η = Σ f H cos(V0 + u + ω t − g), with the mean longitudes of Meeus (Astronomical Algorithms, 1998, chapters 22 and
/// 47) and the nodal corrections and speeds of Schureman (Manual of harmonic analysis and prediction of tides, 1958).
struct Wave {
  double amplitude, lag;  ///< m, degrees
};
double textbook_tide(const Wave& m2, const Wave& s2, const Wave& n2, const Wave& m4, double hours) {
  const double julian_day = 2456064.5 + 2.0 / 24;  // 17 May 2012, 2 h
  const double t = (julian_day - 2451545.0) / 36525;
  const double s = 218.3164477 + 481267.88123421 * t - 0.0015786 * t * t;       // moon
  const double h = 280.46646 + 36000.76983 * t + 0.0003032 * t * t;             // sun
  const double p = s - (134.9633964 + 477198.8675055 * t + 0.0087414 * t * t);  // lunar perigee
  const double node = (125.0445479 - 1934.1362891 * t + 0.0020754 * t * t) * radians_per_degree;
  const double sun_hour_angle = 180 + 15 * 2.0;
  const double f = 1.0004 - 0.0373 * std::cos(node) + 0.0002 * std::cos(2 * node), u = -2.14 * std::sin(node);
  const auto term = [&](const Wave& wave, double factor, double argument, double speed) {
    return factor * wave.amplitude * std::cos((turned(argument) + speed * hours - wave.lag) * radians_per_degree);
  };
  const double v_m2 = 2 * sun_hour_angle + 2 * h - 2 * s;
  return term(m2, f, v_m2 + u, 28.9841042) + term(s2, 1, 2 * sun_hour_angle, 30.0) +
         term(n2, f, 2 * sun_hour_angle + 2 * h - 3 * s + p + u, 28.4397295) +
         term(m4, f * f, 2 * (v_m2 + u), 57.9682084);
}

TEST(TidalBasin, TheMouthFollowsADatedHarmonicTide) {
  const FlowCase flow(
      triangulate({.nx = 10, .ny = 2, .dx = 200, .dy = 200}), [](double, double) { return -10.0; },
      [](double x, double) { return x == 0 ? level_codes : wall_codes; });
  const Wave m2{0.4, 100}, s2{0.15, 140}, n2{0.08, 80}, m4{0.03, 200};
  // Option 1 reads amplitudes and lags, option 7 the coefficients of the cosine and the sine.
  const auto amplitude_and_lag = [](const Wave& wave) { return compose("{} {} 0 0 0 0\n", wave.amplitude, wave.lag); };
  const auto coefficients = [](const Wave& wave) {
    const double lag = wave.lag * radians_per_degree;
    return compose("{} {} 0 0 0 0\n", wave.amplitude * std::cos(lag), wave.amplitude * std::sin(lag));
  };
  for (const auto& [option, line] : {std::pair{1, +amplitude_and_lag}, {7, +coefficients}}) {
    SCOPED_TRACE(compose("option {}", option));
    // One segment of the 24 boundary points, each with the same waves; the velocities are not used.
    std::string constants = "1\n1 24\n";
    for (int point = 0; point < 24; ++point)
      constants += compose("point {}\n", point + 1) + line(m2) + line(s2) + line(n2) + line(m4);
    write_file("Q2DHAR", constants);

    const Outcome outcome =
        flow.run(compose("{}TIDAL DATA BASE = 1\nHARMONIC CONSTANTS FILE = 'Q2DHAR'\nINITIAL ELEVATION = 0.\n"
                         "TIDAL BOUNDARY OPTION = {}",
                         basin, option));
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    const Results results = read_results();
    ASSERT_EQ(results.times.size(), 25u);
    // The first record is the initial state, at rest.
    double range = 0;
    for (std::size_t step = 1; step < results.times.size(); ++step) {
      const double level = textbook_tide(m2, s2, n2, m4, results.times[step] / 3600);
      range = std::max(range, std::abs(level));
      for (std::size_t point = 0; point < results.x.size(); ++point)
        if (results.x[point] == 0) {
          EXPECT_NEAR(results.steps[step].at("FREE SURFACE")[point], level, 1e-3);
        }
    }
    EXPECT_GT(range, 0.3);
  }
}

}  // namespace
}  // namespace quirval::test
