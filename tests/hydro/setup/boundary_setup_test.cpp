#include "hydro/setup/boundary_setup.h"

#include <gtest/gtest.h>

#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {
namespace {

using namespace hydro;
using enum BoundaryType;

/// Quadratic velocities and tracer on two cells: six boundary points, and a middle after each of them.
class QuadraticBoundary : public testing::Test {
 protected:
  QuadraticBoundary() {
    settings.schemes.velocity.elm = settings.schemes.tracers.elm = Discretisation::quadratic;
    settings.tracers.list.resize(1);
    state = allocate_flow_state(settings, mesh);
  }

  FeMesh mesh = rectangle_mesh({.nx = 2, .ny = 1}, {.elm = Discretisation::quadratic});
  FlowSettings settings;
  FlowState state;
};

TEST_F(QuadraticBoundary, MiddlesTakeTheStrongerTypeAndTheMeanOfTheirEnds) {
  const int n = mesh.npbound;
  ASSERT_EQ(n, 6);
  ASSERT_EQ(std::ssize(state.boundary.liubor), 2 * n);
  // The types at the ends of each side, and what its middle must get: a wall beats a prescribed value, free beats a
  // prescribed value, a prescribed velocity beats free, and no slip beats everything but a wall.
  const BoundaryType u[] = {wall, prescribed, free, prescribed_velocity, adhesion, prescribed};
  const BoundaryType middle_of_u[] = {wall, free, prescribed_velocity, adhesion, adhesion, wall};
  BoundaryValues& b = state.boundary;
  TracerBoundaryValues& tracer = state.tracers[0].boundary;
  for (int k = 0; k < n; ++k) {
    b.liubor[k] = u[k];
    b.livbor[k] = prescribed;
    b.ubor(k, 0) = b.ubor(k, 1) = 2.0 * k;
    b.vbor(k, 0) = b.vbor(k, 1) = 1.0;
    state.friction.chbord[k] = 10.0 * k;
    tracer.litbor[k] = k % 2 == 0 ? prescribed : free;
    tracer.tbor[k] = 3.0;
    tracer.atbor[k] = k;
  }
  complim(state, mesh);

  for (int k = 0; k < n; ++k) {
    const int next = mesh.boundary.next(k), middle = n + k;
    ASSERT_EQ(next, (k + 1) % n);
    EXPECT_EQ(b.liubor[middle], middle_of_u[k]) << k;
    EXPECT_EQ(b.livbor[middle], prescribed) << k;
    const bool velocity_kept = middle_of_u[k] == prescribed || middle_of_u[k] == prescribed_velocity;
    const double mean_u = 0.5 * (2.0 * k + 2.0 * next);
    EXPECT_EQ(b.ubor(middle, 0), velocity_kept ? mean_u : 0.0) << k;
    EXPECT_EQ(b.ubor(middle, 1), b.ubor(middle, 0)) << k;
    EXPECT_EQ(b.vbor(middle, 0), 1.0) << k;
    EXPECT_EQ(b.vbor(middle, 1), 1.0) << k;
    // Only walls keep a wall coefficient.
    EXPECT_EQ(state.friction.chbord[middle], middle_of_u[k] == wall ? 5.0 * (k + next) : 0.0) << k;
    // Tracer: a prescribed end and a free end give a free middle.
    EXPECT_EQ(tracer.litbor[middle], free) << k;
    EXPECT_EQ(tracer.atbor[middle], 0.5 * (k + next)) << k;
    // A prescribed tracer value stays only where the tracer is prescribed.
    EXPECT_EQ(tracer.tbor[k], k % 2 == 0 ? 3.0 : 0.0) << k;
  }
  // The ends themselves keep what the file gave them.
  for (int k = 0; k < n; ++k) EXPECT_EQ(b.liubor[k], u[k]);
}

}  // namespace
}  // namespace quirval::test
