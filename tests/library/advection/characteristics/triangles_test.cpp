/*
 * Traces points through triangle meshes and compares feet, flags and interpolated values with
 * answers that can be worked out by hand. Most cases build a basin of 100 m by 100 m, sample a
 * velocity on it and run either the field interface, which starts from the mesh points, or the
 * tracer on chosen points. A carried coordinate comes back as the coordinate of the foot, which
 * makes the path itself visible. The remaining cases call the interpolation or a kernel directly
 * with hand-made barycentric weights, to reach states that locating a point would not produce.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "library/advection/characteristics/characteristic_advection.h"
#include "library/advection/characteristics/interpolate.h"
#include "library/advection/characteristics/kernels/kernels.h"
#include "library/advection/tracing_basin.h"

namespace quirval::test {
namespace {

using enum Discretisation;
constexpr auto forward = TracingDirection::forward;

TEST(Triangles, UniformFlowGivesTheExactFootOrTheCrossingOfTheOpenSide) {
  for (const Discretisation elm : {linear, quasi_bubble, quadratic}) {
    TracingBasin basin({.open = true, .elm = elm});
    const Vector u = basin.uniform(1.0, elm), v = basin.uniform(0.5, elm);
    const Vector x = basin.field([](double px, double) { return px; }, elm);
    const Vector y = basin.field([](double, double py) { return py; }, elm);
    Vector foot_x = x, foot_y = y;
    charac(basin.streamline, {.u = u, .v = v, .dt = 17.0}, {x, foot_x});
    charac(basin.streamline, {.u = u, .v = v, .dt = 17.0}, {y, foot_y});
    for (int i = 0; i < x.size(); ++i) {
      // A backward trace ends after 17 s or where it meets the open side x = 0 or y = 0. From (10,
      // 40) the limits are 17, 10 and 80 s, so the foot is (0, 35).
      const double time_inside = std::min({17.0, x[i], y[i] / 0.5});
      ASSERT_NEAR(foot_x[i], x[i] - time_inside, 1e-9) << code_of(elm) << " point " << i;
      ASSERT_NEAR(foot_y[i], y[i] - 0.5 * time_inside, 1e-9) << code_of(elm) << " point " << i;
    }
    const std::string& text = basin.listing.text();
    // The whole listing is compared, so the second call on the same streamline must not print the
    // line again.
    EXPECT_EQ(text, " USING STREAMLINE VERSION 6.3 FOR CHARACTERISTICS\n");
  }
}

TEST(Triangles, AWallKeepsTheTangentialMotionAndACornerHolds) {
  TracingBasin basin({});
  TracedPoints points = basin.points({{20.0, 97.0}, {95.0, 98.0}});
  // The first point meets the wall y = 100 after 6 s, yet still covers its full 17 m along x, from
  // 20 to 37. The second would pass both walls and is held where they meet.
  basin.streamline.scaract({.u = basin.uniform(1.0), .v = basin.uniform(0.5), .dt = 17.0, .direction = forward},
                           points);
  EXPECT_NEAR(points.positions[0].x, 37.0, 1e-9);
  EXPECT_NEAR(points.positions[0].y, 100.0, 1e-9);
  EXPECT_NEAR(points.positions[1].x, 100.0, 1e-9);
  EXPECT_NEAR(points.positions[1].y, 100.0, 1e-9);
  EXPECT_TRUE(points.feet[0].in_domain() && points.feet[1].in_domain());
}

TEST(Triangles, AParticleThatLeavesStaysLostAndAPointWithoutElementReadsZero) {
  TracingBasin basin({.open = true});
  TracedPoints points = basin.points({{90.0, 40.0}});
  // An empty foot names no element. Such a point must pass through the tracer untouched and get
  // the value 0, while the carried field is 7 everywhere.
  points.add({50.0, 50.0}, {});
  const Vector seven = basin.uniform(7.0);
  Vector values = allvec("VALUES", 2);
  // The first pass reaches x = 100 after 10 s, at y = 40 + 0.5 * 10 = 45. The second reverses the
  // flow with the same points, which would bring the particle back inside if its lost flag were
  // not respected.
  for (const double speed : {1.0, -1.0}) {
    basin.streamline.scaract(
        {.u = basin.uniform(speed), .v = basin.uniform(speed / 2), .dt = 17.0, .direction = forward}, points,
        {seven, values});
    EXPECT_TRUE(points.feet[0].lost);
    EXPECT_NEAR(points.positions[0].x, 100.0, 1e-9);
    EXPECT_NEAR(points.positions[0].y, 45.0, 1e-9);
    EXPECT_EQ(values[1], 0.0);
  }
}

TEST(Triangles, AMaskedTableReplacesTheNeighbours) {
  // Without jitter the grid has vertices at exactly x = 50, which the equality test below relies
  // on.
  TracingBasin basin({.jitter = 0.0});
  // A copy, so that the table of the mesh stays as it was and the marks reach the tracer through
  // the ifabor argument alone.
  IntVector ifamas = basin.mesh.ifabor;
  // Side k runs from vertex k to the next one. Both triangles that share a side on x = 50 are
  // visited, so the line is marked from either side.
  for (int e = 0; e < basin.mesh.nelem; ++e)
    for (int k = 0; k < 3; ++k)
      if (const Cell& cell = basin.streamline.mesh().cell(e); cell.x[k] == 50.0 && cell.x[(k + 1) % 3] == 50.0)
        ifamas(e, k) = liquid_side;
  TracedPoints points = basin.points({{61.0, 42.0}});
  // The backward path would end at 61 - 17 = 44, but the marked line stops it at 50. Unlike the
  // forward case above, leaving through a liquid side does not mark the foot as lost.
  basin.streamline.scaract({.u = basin.uniform(1.0), .v = basin.uniform(0.0), .dt = 17.0, .ifabor = &ifamas}, points);
  EXPECT_NEAR(points.positions[0].x, 50.0, 1e-9);
  EXPECT_FALSE(points.feet[0].lost);
}

// Returns the largest distance between a traced foot and the exact one. The flow turns at one
// radian per second about (50, 50), so a backward trace over dt = angle lowers the polar angle by
// just that much and keeps the radius. Radii up to 40 keep the circles clear of the walls at 50.
double rotation_error(int cells) {
  TracingBasin basin({.cells = cells});
  const double angle = std::numbers::pi / 5;
  const Vector u = basin.field([](double, double y) { return 50.0 - y; });
  const Vector v = basin.field([](double x, double) { return x - 50.0; });
  double worst = 0.0;
  for (const double radius : {10.0, 20.0, 30.0, 40.0}) {
    for (double start = 0.1; start < 6.2; start += 0.2) {
      TracedPoints point = basin.points({{50 + radius * std::cos(start), 50 + radius * std::sin(start)}});
      basin.streamline.scaract({.u = u, .v = v, .dt = angle}, point);
      worst = std::max(worst, std::hypot(point.positions[0].x - 50 - radius * std::cos(start - angle),
                                         point.positions[0].y - 50 - radius * std::sin(start - angle)));
    }
  }
  return worst;
}

TEST(Triangles, SolidRotationIsFirstOrder) {
  const double coarse = rotation_error(40), fine = rotation_error(80);
  RecordProperty("error_m", std::to_string(coarse));
  EXPECT_LT(coarse, 0.6);
  // Halving the cells should halve the error. The band from 1.5 to 2.5 also rejects a ratio of 4,
  // which second order would give.
  EXPECT_NEAR(coarse / fine, 2.0, 0.5);
}

TEST(Triangles, EachKernelReadsThePointsOfItsOwnVelocity) {
  // The velocity is 0 at the vertices and 1 at the other points, so a linear reading would not move anything. Backward,
  // a trace takes the velocity of its start alone.
  for (const auto& [elm, expected] : {std::pair{quasi_bubble, 3 * 0.2}, {quadratic, 4 * (0.15 + 0.06 + 0.1)}}) {
    TracingBasin basin({.elm = elm});
    Vector u = basin.uniform(1.0, elm);
    // The vertices come first in the numbering, so this clears them and leaves 1 at the centres or
    // mid-sides that follow.
    std::fill_n(u.begin(), basin.mesh.npoin, 0.0);
    const Vector zero = basin.uniform(0.0, elm);
    // At these weights the bubble function is three times the smallest weight, 0.6, and the
    // quadratic mid-side functions add up to 4 * (0.5 * 0.3 + 0.3 * 0.2 + 0.2 * 0.5) = 1.24. Over
    // 0.1 s the point therefore moves 0.06 or 0.124.
    const Foot start{.shp = {0.5, 0.3, 0.2}, .elt = 210};
    // With zero viscosity the random walk has no noise to add, so both kernels must give the same
    // displacement.
    for (const bool stochastic : {false, true}) {
      TracedPoints point;
      point.add(basin.streamline.mesh().position(start), start);
      const double x = point.positions[0].x;
      trace_triangles(basin.streamline.mesh(),
                      {.u = u,
                       .v = zero,
                       .dt = 0.1,
                       .direction = TracingDirection::backward,
                       .stochastic = stochastic,
                       .visc = &zero},
                      elm, basin.context.random, {.points = point});
      EXPECT_NEAR(x - point.positions[0].x, 0.1 * expected, 1e-12);
    }
  }
}

TEST(Interpolation, ReproducesThePolynomialsOfEachElement) {
  for (const Discretisation elm : {linear, quasi_bubble, quadratic}) {
    TracingBasin basin({.elm = elm});
    // The second-degree terms are added for the quadratic element alone, since the other two
    // reproduce no more than linear functions.
    const auto exact = [&](double x, double y) {
      return 1 + 0.02 * x - 0.03 * y + (elm == quadratic ? 1e-4 * (x * x - 2 * x * y + 3 * y * y) : 0.0);
    };
    const Vector field = basin.field(exact, elm);
    for (int i = 0; i < 300; ++i) {
      const double x = 100 * basin.context.random.uniform(), y = 100 * basin.context.random.uniform();
      ASSERT_NEAR(value_at(basin.streamline.mesh(), field, basin.points({{x, y}}).feet[0]), exact(x, y), 1e-12);
    }
  }
}

// With the depths given, a vertex gives the water that reaches a point no more than its own water holds. A film of 1 mm
// at 100 beside water 1 m deep at 0 gives a point 1 m deep, whose foot lies halfway between them, 0.05 / 0.5005 of
// it, not the plain 50; a film point takes the plain value, and so does a foot whose vertices are all dry.
TEST(Interpolation, ByTheDepthsAVertexGivesNoMoreThanItsWater) {
  const TracingBasin basin({});
  const TracingMesh& mesh = basin.streamline.mesh();
  const Vertices& corners = mesh.vertices(0);
  // Point 0 is passed over when it is a corner of triangle 0, because its own depth, set below,
  // would otherwise replace the depth of that corner.
  const int point = corners[0] == 0 || corners[1] == 0 || corners[2] == 0 ? mesh.npoin() - 1 : 0;
  struct Row {
    std::array<double, 3> depths, values, shp;
    double own, expected;
  };
  // In the first row equal depths cancel: 0.5 * 100 + 0.2 * 4 = 50.8. In the fifth the receiving
  // point is dry, so there is no depth to cap by, and the one wet vertex gives 3 where the plain
  // value would be 6.2. In the last, counting the weight -1e-9 of the deep vertex would turn 100
  // into about 100.0001, so a negative weight must contribute nothing.
  for (const Row& row : {
           Row{{1, 1, 1}, {100, 0, 4}, {0.5, 0.3, 0.2}, 1, 50.8},             // one depth: plain
           Row{{0.001, 1, 2}, {100, 0, 0}, {0.5, 0.5, 0}, 1, 0.05 / 0.5005},  // a film beside deep water
           Row{{0.001, 1, 2}, {100, 0, 0}, {0.5, 0.5, 0}, 0.001, 50},         // the film's own point
           Row{{0, 1, 2}, {7, 3, 3}, {0.5, 0.25, 0.25}, 1, 3},                // a dry point's old value
           Row{{0, 0.5, 0}, {7, 3, 9}, {0.2, 0.4, 0.4}, 0, 3},                // a point to be wetted
           Row{{0, 0, -1e-3}, {7, 3, 9}, {0.2, 0.4, 0.4}, 1, 6.2},            // all dry: plain
           Row{{0.001, 2, 2}, {100, 0, 0}, {1 + 1e-9, -1e-9, 0}, 1, 100},     // a foot on an edge
       }) {
    // The other points hold depth 5 and value -1, so reading a vertex outside triangle 0 would
    // show in the result.
    Vector depths = basin.uniform(5.0), values = basin.uniform(-1.0), at_feet = basin.uniform(0.0);
    for (int k = 0; k < 3; ++k) {
      depths[corners[k]] = row.depths[k];
      values[corners[k]] = row.values[k];
    }
    depths[point] = row.own;
    const Foot foot{.shp = row.shp, .elt = 0};
    // The single foot belongs to mesh point number point, which is where its depth is looked up
    // and its value stored.
    ixor_interp(mesh, {.values = values, .at_feet = at_feet, .weights = depths}, {&foot, 1}, nullptr, point);
    EXPECT_NEAR(at_feet[point], row.expected, 1e-12) << row.own << " " << row.shp[0];
  }
}

TEST(Triangles, OneTracingServesFieldsOfDifferentSizes) {
  TracingBasin basin({.open = true, .elm = quasi_bubble});
  const auto ramp = [](double x, double) { return x; };
  Vector depth = basin.field(ramp), speed = basin.field(ramp, quasi_bubble), htild = depth, utild = speed;
  // The blocks hold pointers, so the results land in htild and utild. The first pair has vertex
  // values only and the second also has centres, which gives ftild two different lengths.
  Block fn("FN", {&depth, &speed}), ftild("FTILD", {&htild, &utild});
  charac(basin.streamline, {.u = basin.uniform(1.0), .v = basin.uniform(0.0), .dt = 3.0}, {fn, ftild});
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < fn[k].size(); ++i) ASSERT_NEAR(ftild[k][i], std::max(fn[k][i] - 3.0, 0.0), 1e-9);
}

TEST(Triangles, BadInputStopsWithAMessage) {
  TracingBasin basin({.elm = quasi_bubble});
  const Vector one = basin.uniform(1.0);
  Vector result = one, bubble = basin.uniform(1.0, quasi_bubble);
  // Neither an undefined, an infinite nor an absurdly large speed may keep the tracer looping;
  // each must end in a message that counts points from 1.
  for (const double speed : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e12})
    EXPECT_TRUE(stops_with("CHARACTERISTIC OF POINT 1\n", [&] {
      charac(basin.streamline, {.u = basin.uniform(speed), .v = one, .dt = 1.0}, {one, result});
    }));
  EXPECT_TRUE(stops_with("AND VISCOSITY NOT GIVEN",
                         [&] { charac(basin.streamline, {.u = one, .v = one, .stochastic = true}, {}); }));
  EXPECT_TRUE(stops_with("WRONG DISCRETISATION OF VELOCITY:10", [&] {
    charac(basin.streamline, {.u = zero_vector("U", per_triangle, basin.mesh.disc_table), .v = one}, {});
  }));
  const CarriedField mixed[] = {{bubble, result, quasi_bubble}, {bubble, result, quadratic}};
  EXPECT_TRUE(
      stops_with("CANNOT BE MIXED", [&] { charac(basin.streamline, {.u = one, .v = one}, CarriedFields(mixed)); }));
  Block none("NONE"), single("SINGLE", {&result});
  EXPECT_TRUE(stops_with("WRONG BLOCK OF VARIABLES:      0     1", [&] { CarriedFields(none, single); }));
  EXPECT_TRUE(stops_with("NOT IN ELEMENT 4", [&] {
    value_at(basin.streamline.mesh(), bubble, {.shp = {1.5, -0.25, -0.25}, .elt = 3});
  }));

  // The random walk names its own kernel, without the case and the weights of the sub-triangles.
  const Vector zero = basin.uniform(0.0);
  // Adding the foot directly skips the search for an element, so weights that lie outside triangle
  // 3, numbered 4 in the message, reach the kernel.
  TracedPoints outside;
  outside.add({}, {.shp = {1.5, -0.25, -0.25}, .elt = 3});
  EXPECT_TRUE(
      stops_with(" SCHAR11_STO: POINT 1\n NOT IN ELEMENT 4\n SHP(1,IPLOT)=1.5\n SHP(2,IPLOT)=-0.25\n"
                 " SHP(3,IPLOT)=-0.25\n EPSILO=-1e-06 IPID=0\n\n",
                 [&] {
                   trace_triangles(basin.streamline.mesh(),
                                   {.u = bubble, .v = bubble, .dt = 1.0, .stochastic = true, .visc = &zero},
                                   quasi_bubble, basin.context.random, {.points = outside});
                 }));

  // A side code that means nothing; the random walk reports it as the linear kernel does.
  IntVector nonsense = basin.mesh.ifabor;
  for (int e = 0; e < basin.mesh.nelem; ++e)
    for (int k = 0; k < 3; ++k) nonsense(e, k) = -5;
  // The velocity is linear here although the basin has quasi-bubble points, so both runs must name
  // the linear kernel.
  for (const bool stochastic : {false, true}) {
    TracedPoints point = basin.points({{50.0, 50.0}});
    EXPECT_TRUE(stops_with("UNEXPECTED CASE IN SCHAR11\n IEL=-5\n", [&] {
      basin.streamline.scaract(
          {.u = one, .v = one, .dt = 17.0, .ifabor = &nonsense, .stochastic = stochastic, .visc = &zero}, point);
    })) << stochastic;
  }
}

}  // namespace
}  // namespace quirval::test
