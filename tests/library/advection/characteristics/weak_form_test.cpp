#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "library/advection/characteristics/characteristic_advection.h"
#include "library/advection/characteristics/weak_form/weak_projection.h"
#include "library/advection/tracing_basin.h"

namespace quirval::test {
namespace {

using enum Discretisation;

/// Any first guess serves.
struct Projector {
  Projector(const FeMesh& mesh, int ngauss, double lumping)
      : unsv2d(zero_vector("UNSV2D", mesh.elm, mesh.disc_table)),
        projection(mesh, {ngauss, lumping, {.max_iterations = 200, .accuracy = 1e-13}}, unsv2d, workspace) {}

  Vector unsv2d;
  SolverWorkspace workspace;
  WeakProjection projection;
};

double rough(double x, double y) { return std::sin(7 * x + y * y); }

double content(const FeMesh& mesh, const Vector& field) {
  double sum = 0.0;
  for (int e = 0; e < mesh.nelem; ++e)
    for (int k = 0; k < 3; ++k) sum += mesh.surfac[e] / 3 * field[mesh.ikle(e, k)];
  return sum;
}

TEST(WeakForm, AtRestTheConsistentProjectionReturnsAnyField) {
  TracingBasin basin({.cells = 10});
  const Vector still = basin.uniform(0.0), field = basin.field(rough);
  for (const int ngauss : {3, 4, 6, 7, 12}) {
    Projector projector(basin.mesh, ngauss, 0.0);
    Vector result = still;
    charac(basin.streamline, {.u = still, .v = still, .dt = 1.0}, {field, result}, projector.projection, false);
    for (int i = 0; i < field.size(); ++i) ASSERT_NEAR(result[i], field[i], 1e-10) << ngauss;
  }
}

TEST(WeakForm, LumpingSmoothsAndKeepsTheContent) {
  TracingBasin basin({.cells = 10, .jitter = 0.0});
  const Vector still = basin.uniform(0.0);
  const Vector spike = basin.field([](double x, double y) { return x == 50.0 && y == 50.0 ? 1.0 : 0.0; });
  for (const double lumping : {0.4, 1.0}) {
    Projector projector(basin.mesh, 3, lumping);
    Vector result = still;
    charac(basin.streamline, {.u = still, .v = still, .dt = 1.0}, {spike, result}, projector.projection, false);
    EXPECT_NEAR(content(basin.mesh, result), 100.0, 1e-9);
    // The diagonal of the mass matrix is half the sum of its row.
    if (lumping == 1.0) {
      EXPECT_NEAR(*std::ranges::max_element(result), 0.5, 1e-12);
    }
  }
}

// A step from 0 to 1 moved by a third of a cell: the full mass matrix alone takes it to −0.28 and 1.19. Bounded,
// it stays within the range of the field, and keeps the content of the values at the feet, which the lumped
// projection keeps exactly.
TEST(WeakForm, AStepThatMovesStaysWithinItsRangeAndKeepsItsContent) {
  TracingBasin basin({.cells = 20});
  const Vector u = basin.uniform(0.3), v = basin.uniform(0.2);
  const Vector step = basin.field([](double x, double y) { return x + 0.5 * y > 60.0 ? 1.0 : 0.0; });
  for (const int ngauss : {3, 6, 12})
    for (const double lumping : {0.0, 0.5}) {
      SCOPED_TRACE(testing::Message() << ngauss << " points, lumping " << lumping);
      Projector lumped(basin.mesh, ngauss, 1.0), projector(basin.mesh, ngauss, lumping);
      Vector reference = step, result = step;
      charac(basin.streamline, {.u = u, .v = v, .dt = 5.0}, {step, reference}, lumped.projection, false);
      charac(basin.streamline, {.u = u, .v = v, .dt = 5.0}, {step, result}, projector.projection, false);
      EXPECT_GE(*std::ranges::min_element(result), -1e-12);
      EXPECT_LE(*std::ranges::max_element(result), 1 + 1e-12);
      EXPECT_NEAR(content(basin.mesh, result), content(basin.mesh, reference), 1e-9 * content(basin.mesh, step));
      // Less smeared than the lumped projection: more of the points are 0 or 1.
      // Where the field is uniform, rounding leaves the lumped solution a hair outside its range, with no room there.
      const Vector one = basin.uniform(1.0);
      Vector carried = one;
      charac(basin.streamline, {.u = u, .v = v, .dt = 5.0}, {one, carried}, projector.projection, false);
      for (const double value : carried) ASSERT_NEAR(value, 1.0, 1e-12);
      const auto sharp = [](const Vector& f) {
        return std::ranges::count_if(f, [](double x) { return x < 1e-3 || x > 1 - 1e-3; });
      };
      EXPECT_GT(sharp(result), sharp(reference));
    }
}

TEST(WeakForm, CarriesRicherFieldsToAllTheirPoints) {
  for (const Discretisation elm : {quasi_bubble, quadratic}) {
    TracingBasin basin({.cells = 10, .elm = elm});
    // A contraction towards x = 0 in one sub-step: the feet never meet a wall that changes x.
    const Vector u = basin.field([](double x, double) { return 0.01 * x; }), v = basin.uniform(0.0);
    Vector rich = basin.field([](double x, double y) { return x + y; }, elm), plain = basin.field(std::minus{});
    Vector rich_feet = basin.uniform(0.0, elm), plain_feet = v;
    Block fn("FN", {&rich, &plain}), ftild("FTILD", {&rich_feet, &plain_feet});
    Projector projector(basin.mesh, 6, 0.0);
    charac(basin.streamline, {.u = u, .v = v, .dt = 2.0}, {fn, ftild}, projector.projection, false);
    const Vector x = basin.field([](double px, double) { return px; }, elm);
    for (int k = 0; k < 2; ++k)
      for (int i = 0; i < fn[k].size(); ++i) ASSERT_NEAR(ftild[k][i], fn[k][i] - 0.02 * x[i], 1e-8);
  }
}

TEST(WeakForm, AtRestInPrismsOfUnevenHeight) {
  const Rectangle base{.jitter = 0.2};
  const FeMesh triangles = rectangle_mesh(base);
  const FeMesh prisms = rectangle_mesh(
      base, {.elm = prism, .nplan = 3, .elevation = [](double, double, int plane) { return plane * plane + 0.5; }});
  const ListingCapture listing;
  TracingContext context;
  Streamline streamline(triangles, context);
  const std::vector<double> levels{0.0, 0.25, 1.0}, still(prisms.npoin);
  std::vector<double> field, result(prisms.npoin);
  for (int i = 0; i < prisms.npoin; ++i) field.push_back(rough(i, i));

  Projector projector(prisms, 6, 0.0);
  const PrismGrid grid{.axis = ThirdAxis::sigma, .nplan = 3, .levels = levels, .elevations = prisms.z};
  charac(streamline, PrismTracing{grid, still, still, still, {}, 1.0}, CarriedField{field, result},
         projector.projection, false);
  for (int i = 0; i < prisms.npoin; ++i) ASSERT_NEAR(result[i], field[i], 1e-10);
}

}  // namespace
}  // namespace quirval::test
