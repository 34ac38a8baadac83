/*
 * Checks how partly dry triangles get their surface and porosity, and how two treatments of small
 * or negative depths move water between points. The treatments are judged by their account: after
 * each, the volume gained at every point must equal what the segment fluxes in `flodel` carried
 * there over the time step.
 */
#include <gtest/gtest.h>

#include "flow_fixture.h"
#include "hydro/tidal_flats/depth_treatment.h"
#include "hydro/tidal_flats/dry_elements.h"
#include "library/objects/sums.h"

namespace quirval::test {
namespace {

using namespace hydro;
using Triple = std::array<double, 3>;

TEST(TidalFlats, SurfaceAndPorosityOfAPartlyDryTriangle) {
  const FeMesh mesh = rectangle_mesh({.nx = 1, .ny = 1});
  // Values are given by the local number of the corner and stored through `ikle`, because the
  // global numbers of the corners need not be 0, 1 and 2.
  const auto on_first_element = [&](const Triple& values) {
    Vector field = zero_vector("F", Discretisation::linear, mesh.disc_table);
    for (int k = 0; k < 3; ++k) field[mesh.ikle(0, k)] = values[k];
    return field;
  };
  // In the third case the surface stands at 1.5 over a bottom from 0 to 2, three quarters of the
  // way up, and the porosity is 0.75. The last two cases are wet or just covered everywhere: their
  // surface is kept and the porosity is 1.
  const struct {
    Triple bottom, depth, surface;
    double porosity;
  } cases[] = {{{2, 0, 1}, {0, 0.5, 0}, {1, 1, 1}, 0.3},
               {{0, 0.5, 1}, {0.6, 0, 0}, {0.6, 0.5, 0.5}, 0.6},
               {{1, 2, 0}, {0.5, 0, 1.5}, {1.5, 1.5, 1.5}, 0.75},
               {{0, 1, 2}, {2, 1, 0}, {2, 2, 2}, 1.0},
               {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}, 1.0}};
  for (const auto& [bottom, depth, expected_surface, expected_porosity] : cases) {
    const Vector zf = on_first_element(bottom), h = on_first_element(depth);
    Vector surface = h, zflats, porosity = zero_vector("P", Discretisation::per_triangle, mesh.disc_table);
    os<"X=X+Y">({.x = surface, .y = zf});
    corrsl(zflats, surface, zf, mesh);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(zflats(0, k), expected_surface[k]);
    poros(porosity, zf, h, mesh);
    EXPECT_DOUBLE_EQ(porosity[0], expected_porosity);
  }
}

/// The volume that each point has gained since `before` is what `flodel` brought it.
void expect_fluxes_explain(const Vector& before, const SmallFlow& flow) {
  const auto& [settings, mesh, state] = flow;
  std::vector<double> brought(mesh.npoin);
  // A positive flux goes from the first end of a segment to the second: 0.02 over a step of 0.5 s
  // takes 0.01 from one and gives it to the other.
  for (int s = 0; s < mesh.nsegment; ++s) {
    brought[mesh.segments.gloseg(s, 0)] -= state.fluxes.flodel[s] * state.clock.flow_time_step;
    brought[mesh.segments.gloseg(s, 1)] += state.fluxes.flodel[s] * state.clock.flow_time_step;
  }
  for (int i = 0; i < mesh.npoin; ++i)
    EXPECT_NEAR((state.flow.h[i] - before[i]) * state.masses.volu2d[i], brought[i], 1e-14);
}

TEST(TidalFlats, SmoothingSpreadsWhatLiesBelowTheThreshold) {
  FlowSettings settings;
  settings.flats.negative_depth_treatment = NegativeDepthTreatment::smoothing;
  settings.flats.negative_depth_threshold = -0.01;
  SmallFlow flow(settings, {.nx = 8, .jitter = 0.2});
  Vector& h = flow.state.flow.h;
  h[10] = -0.1;
  // This depth is negative but above the threshold of -0.01, so smoothing must leave it exactly as
  // it is.
  h[16] = -0.005;
  // The copy is taken after the negative depths are set, otherwise setting them would count as
  // water moved.
  const Vector before = h;
  flow.state.fluxes.flodel_done = true;
  DepthTreatment(flow.settings, flow.mesh, flow.state).flats_flux_correction();
  EXPECT_GT(h[10], -0.05);
  EXPECT_LT(h[12], 2.0);
  EXPECT_EQ(h[16], -0.005);
  expect_fluxes_explain(before, flow);
}

TEST(TidalFlats, APerchedFilmDrainsIntoItsWetNeighbours) {
  SmallFlow flow({}, {.jitter = 0.2});
  FlowFields& fields = flow.state.flow;
  // The raised bed puts the film's surface at 3.004, above the water around it. Point 13 holds the
  // same film on a bed that is not raised, so its neighbours stand higher and it must keep its
  // water.
  fields.zf[6] = 3.0;
  fields.h[6] = fields.h[13] = 0.004;  // the second is not perched
  const Vector before = fields.h;
  flow.state.fluxes.flodel_done = true;
  DepthTreatment(flow.settings, flow.mesh, flow.state).thin_layer_drainage(0.01);
  EXPECT_NEAR(fields.h[6], 0.0, 1e-17);
  EXPECT_EQ(fields.h[13], 0.004);
  expect_fluxes_explain(before, flow);
}

}  // namespace
}  // namespace quirval::test
