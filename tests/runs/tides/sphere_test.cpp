// A mesh given in longitudes and latitudes holds the water that the sphere holds, wherever its projection's origin
// stands, and a source raises that water by what it gives.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "frame/format.h"
#include "frame/numerics/mercator.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double degree = std::numbers::pi / 180.0;
constexpr double radius = mercator_earth_radius;  ///< of the sphere that the projection maps, m
constexpr double west = 0.0, east = 6.0 * degree, south = 43.0 * degree, north = 51.0 * degree;
constexpr double depth = 20.0, discharge = 1e6, duration = 3600.0;

double isometric(double latitude) { return std::log(std::tan(std::numbers::pi / 4.0 + latitude / 2.0)); }

// 30 by 40 cells of 0.2°, jittered, with random diagonals: 0 to 6°E, 43 to 51°N, 20 m deep and still. The sphere holds
// R² Δλ (sin φ₂ − sin φ₁) h. A source of 1e6 m³/s gives 3.6e9 m³ in an hour. The water of the results is summed on the
// sphere, where an area of the plane of Mercator's projection, dX dY, stands for cos²φ dX dY.
TEST(MeshOnTheSphere, HoldsTheSpheresWaterAndWhatASourceGives) {
  const Triangulation cells = triangulate({.nx = 30,
                                           .ny = 40,
                                           .dx = (east - west) / 30,
                                           .dy = (north - south) / 40,
                                           .x0 = west,
                                           .y0 = south,
                                           .jitter = 0.2,
                                           .random_diagonals = true});
  const double sphere = radius * radius * (east - west) * (std::sin(north) - std::sin(south)) * depth;
  for (const double origin : {0.0, 47.0}) {
    SCOPED_TRACE(origin);
    const FlowCase basin(cells, [](double, double) { return -depth; });
    const auto mercator_x = [&](double longitude) { return radius * longitude; };
    const auto mercator_y = [&](double latitude) {
      return radius * (isometric(latitude) - isometric(origin * degree));
    };
    const Outcome outcome =
        basin.run(compose(R"(SPHERICAL COORDINATES = YES
SPATIAL PROJECTION TYPE = 3
LATITUDE OF THE ORIGIN = {}
INITIAL CONDITIONS = 'CONSTANT ELEVATION'
INITIAL ELEVATION = 0.
LAW OF BOTTOM FRICTION = 0
TIME STEP = 300.
DURATION = {}
GRAPHIC PERIOD = 12
GRAPHIC VARIABLES = 'H'
MASS BALANCE = YES
ABSCISSAE OF THE SOURCES = {}
ORDINATES OF THE SOURCES = {}
DISCHARGES OF THE SOURCES = {}
)",
                          origin, duration, mercator_x(3.0 * degree), mercator_y(47.0 * degree), discharge));
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    EXPECT_NEAR(outcome.value_after("INITIAL VOLUME              :") / sphere, 1.0, 1e-4);

    // Each triangle is straight in the plane of the projection, and weighs its area there by cos²φ, the mean of its
    // corners' values.
    const Results results = read_results();
    ASSERT_NEAR(results.times.back(), duration, 1e-9);
    const auto water = [&](const std::vector<double>& h) {
      double sum = 0.0;
      for (const auto [a, b, c] : cells.triangles) {
        const auto x = [&](int p) { return mercator_x(cells.x[p]); };
        const auto y = [&](int p) { return mercator_y(cells.y[p]); };
        const double area = 0.5 * ((x(b) - x(a)) * (y(c) - y(a)) - (x(c) - x(a)) * (y(b) - y(a)));
        double scale = 0.0;
        for (const int p : {a, b, c}) scale += std::pow(std::cos(cells.y[p]), 2) / 3.0;
        sum += area * scale * (h[a] + h[b] + h[c]) / 3.0;
      }
      return sum;
    };
    const double start = water(results.steps.front().at("WATER DEPTH"));
    EXPECT_NEAR(start / sphere, 1.0, 1e-5);
    EXPECT_NEAR((water(results.last("WATER DEPTH")) - start) / (discharge * duration), 1.0, 1e-6);
  }
}

}  // namespace
}  // namespace quirval::test
