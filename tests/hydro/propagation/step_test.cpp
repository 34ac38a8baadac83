/*
 * Runs one propagation step, the depth average and the friction terms on a small mesh of still
 * water, and compares the results with volumes and coefficients worked out by hand. The tests of
 * the whole step open boundaries and set their values on the fixture first, then call `step`, and
 * read fluxes and depths from the same state, which the step has changed in place. The other tests
 * call a single routine on fields they fill themselves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "flow_fixture.h"
#include "hydro/boundaries/boundary_types.h"
#include "hydro/propagation/propagation_step.h"
#include "hydro/propagation/step_inputs.h"
#include "library/objects/sums.h"
#include "support/listing_capture.h"

namespace quirval::test {
namespace {

using namespace hydro;

// The accuracy of 1e-13 is tighter than the 1e-11 allowed on the volume balance, so what remains
// of the solver's residual does not hide an error of the scheme.
FlowSettings exact_solver(LinearSystem solsys) {
  FlowSettings settings;
  settings.flats.option = TidalFlatsOption::none;
  settings.propagation.solsys = solsys;
  settings.propagation.solver = {
      .solver_choice = SolverChoice::gmres, .max_iterations = 500, .krylov_dimension = 8, .accuracy = 1e-13};
  return settings;
}

// `propin` has to come before `propag`, since it prepares the boundary conditions in the state
// that the step then reads.
void step(SmallFlow& flow) {
  const FlowHooks hooks;
  SolverWorkspace workspace;
  propin(flow.state, flow.settings, flow.mesh, false);
  PropagationStep(flow.settings, hooks, flow.mesh, flow.state, workspace).propag();
}

TEST(Propagation, TheBoundaryFluxesAndTheRainAccountForTheVolume) {
  for (const LinearSystem solsys : {LinearSystem::coupled, LinearSystem::wave_equation}) {
    FlowSettings settings = exact_solver(solsys);
    settings.forcing.rain = true;
    settings.propagation.wave_equation_theta = 0.5;
    SmallFlow flow(settings, {.jitter = 0.2});
    flow.open(0.0, BoundaryType::free, BoundaryType::prescribed_velocity);
    flow.open(4.0, BoundaryType::prescribed, BoundaryType::free);
    flow.state.boundary.hbor.fill(1.9);
    flow.along(0.0, [&](int k) { flow.state.boundary.ubor[k] = 0.3; });
    flow.state.forcing.pluie.fill(1e-3);
    step(flow);

    // The rest volume is 24: 2 m of water over an area of 12, the same area that multiplies the
    // rain below.
    const double gain = dots(flow.state.flow.h, flow.state.masses.volu2d) - 24.0;
    EXPECT_NEAR(flow.state.fluxes.rain_volume, 12 * 1e-3 * 0.5, 1e-15);
    // `flbor` counts positive outwards, so its sum times the step of 0.5 s is taken off the 6e-3
    // of rain.
    EXPECT_NEAR(gain, 6e-3 - 0.5 * ixor_sum(flow.state.fluxes.flbor), 1e-11);
    flow.along(4.0, [&](int k) { EXPECT_NEAR(flow.state.flow.h[flow.mesh.boundary.nbor[k]], 1.9, 1e-12); });
  }
}

// The expected flux uses 0.2, midway between the two imposed velocities 0.1 and 0.3, times the
// depth 2.0. The two sides must carry it with opposite signs, so that the pair neither creates nor
// loses water.
TEST(Propagation, WhatLeavesOneSideOfAWeirEntersTheOther) {
  SmallFlow flow(exact_solver(LinearSystem::wave_equation));
  flow.open(0.0, BoundaryType::free, BoundaryType::prescribed_velocity);
  flow.open(4.0, BoundaryType::free, BoundaryType::prescribed_velocity);
  flow.along(0.0, [&](int k) { flow.state.boundary.ubor[k] = 0.1; });
  flow.along(4.0, [&](int k) { flow.state.boundary.ubor[k] = 0.3; });
  constexpr int east = 5, west = 13;  // both at y = 1
  flow.state.boundary.weir_pairs = {{east, west}};
  step(flow);
  const double theta_u = flow.settings.propagation.velocity_implicitation;
  EXPECT_NEAR(flow.state.fluxes.flbor[east], theta_u * 2.0 * 0.2, 1e-14);
  EXPECT_NEAR(flow.state.fluxes.flbor[west], -theta_u * 2.0 * 0.2, 1e-14);
}

// With the old depth at 2.0 and a weight of 0.55, point 0 gets 0.9 + 1.65 = 2.55. Point 1 would
// get 0.9 - 1.65 = -0.75 and is cut to zero.
TEST(Propagation, TheDepthThatPropagatesIsNeverNegativeUnlessConstant) {
  SmallFlow flow;
  FlowFields& fields = flow.state.flow;
  flow.settings.schemes.subiterations = 2;
  flow.settings.propagation.depth_implicitation = 0.55;
  flow.settings.schemes.depth.advection_type = AdvectionScheme::supg;
  fields.h[0] = 3.0;
  fields.h[1] = -3.0;
  hpropa(fields, flow.settings);
  const double theta_h = flow.settings.propagation.depth_implicitation;
  EXPECT_DOUBLE_EQ(fields.hprop[0], (1 - theta_h) * fields.hn[0] + theta_h * 3.0);
  EXPECT_EQ(fields.hprop[1], 0.0);
  // A linearised run takes the given constant instead of the average, and the cut at zero does not
  // apply to it.
  flow.settings.propagation.linearised_propagation = true;
  flow.settings.propagation.linearisation_depth = -1.0;
  hpropa(fields, flow.settings);
  EXPECT_EQ(fields.hprop[1], -1.0);
}

TEST(FrictionTerm, HoldsAThinFilmAtRest) {
  SmallFlow flow;
  FlowFields& fields = flow.state.flow;
  Vector coefficient = fields.u;
  flow.state.friction.cf.fill(0.01);
  fields.u[0] = 3.0;
  fields.v[0] = 4.0;
  for (const FrictionDepth depth : {FrictionDepth::averaged, FrictionDepth::nodal}) {
    FrictionTerm(depth, flow.mesh, flow.state)
        .fricti(flow.state.friction.cf, fields.h, fields.u, fields.v, coefficient);
    // The speed is 5, from 3 and 4, so the coefficient is -0.5 × 0.01 × 5 / 2 = -0.0125. Point 1
    // is at rest in deep water and gets none.
    EXPECT_NEAR(coefficient[0], -0.0125, 1e-15);
    EXPECT_EQ(coefficient[1], 0.0);
  }
  fields.h[1] = 0.015;
  FrictionTerm(FrictionDepth::nodal, flow.mesh, flow.state)
      .fricti(flow.state.friction.cf, fields.h, fields.u, fields.v, coefficient);
  // In a film of 0.015 the point still has no velocity, yet the friction acts as if it moved at
  // sqrt(9.81 × 0.0075), about 0.27, which gives about -0.09.
  EXPECT_NEAR(coefficient[1], -0.005 * std::sqrt(9.81 * 0.0075) / 0.015, 1e-14);
}

TEST(FrictionTerm, TheDragOfOneStructureIsSpreadOverItsZone) {
  SmallFlow flow({}, {.nx = 8, .dx = 3.0});
  flow.state.flow.un.fill(2.0);
  Vector drag_u = flow.state.flow.u, drag_v = drag_u;
  dragfo(drag_u, drag_v, flow.state, flow.mesh);
  // Weighting by the area of each point turns the nodal drag back into one total, -2.68, however
  // many points share it.
  EXPECT_NEAR(dots(drag_v, flow.state.masses.volu2d), -1.34 * 2.0, 1e-13);
  EXPECT_EQ(drag_u[4], 0.0);

  // Moving the mesh to x = 100 leaves the zone without any area to spread the drag over, and the
  // call must stop.
  const SmallFlow far({}, {.x0 = 100.0});
  drag_u = drag_v = far.state.flow.u;
  EXPECT_TRUE(stops_with("AREA OF ZONE EQUAL TO ZERO", [&] { dragfo(drag_u, drag_v, far.state, far.mesh); }));
}

}  // namespace
}  // namespace quirval::test
