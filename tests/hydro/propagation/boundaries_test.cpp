/*
 * Sets types and values at the boundary points of a small rectangular flow, runs the boundary
 * treatment and compares what it leaves in the shared state. Most tests go through propin, which
 * turns the types of points into kinds of condition and masks of segments; keep_end_velocities
 * then works from those masks and normals, so it has to follow propin. The last test drives the
 * Thompson boundaries, which trace the flow back along a streamline.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "flow_fixture.h"
#include "hydro/boundaries/boundary_types.h"
#include "hydro/boundaries/thompson.h"
#include "library/objects/sums.h"
#include "support/listing_capture.h"

namespace quirval::test {
namespace {

using namespace hydro;
using enum BoundaryType;

TEST(BoundaryTypes, AFreeExitFollowsTheRegime) {
  // The east side has 3 segments, of the 14 that the 4 × 3 cells have; the celerity is 4.43 m/s.
  const struct {
    double u, incident_segments;
    bool warns;
  } cases[] = {{1.0, 3, false}, {5.0, 0, false}, {-5.0, 0, true}};
  // At a depth of 2 m the celerity is √(9.81 × 2) = 4.43 m/s. An outflow of 1 m/s is slower than
  // the waves, so the three segments take an incident wave. At 5 m/s it is faster, and they are
  // left free. At −5 m/s the flow enters faster than the waves, which brings the warnings.
  for (const auto& [u, incident_segments, warns] : cases) {
    SmallFlow flow;
    flow.open(4.0, free, free);
    flow.state.flow.u.fill(u);
    ListingCapture listing;
    propin(flow.state, flow.settings, flow.mesh, true);
    const BoundaryMasks& mask = flow.state.conditions.mask;
    // Here the sum of a mask counts its segments, so the walls come to 14 − 3 = 11.
    EXPECT_EQ(ixor_sum(mask.incident_wave), incident_segments);
    EXPECT_EQ(ixor_sum(mask.free_u), 3);
    EXPECT_EQ(ixor_sum(mask.free_v), 3 - incident_segments);
    EXPECT_EQ(ixor_sum(mask.not_wall), 3);
    EXPECT_EQ(ixor_sum(mask.wall_h), 11);
    EXPECT_EQ(listing.contains("ENTERING FREE VELOCITY"), warns);
    EXPECT_EQ(listing.contains("AND SUPERCRITICAL FLOW"), warns);
  }
}

TEST(BoundaryTypes, TheTwoEndsDecideASegment) {
  using Kind = ConditionKind;
  // The kind of a point goes with its own type, that of a segment with both ends in their order:
  // the first two rows swap prescribed and adhesion, and the segment changes from Dirichlet to
  // Neumann.
  const struct {
    BoundaryType start, end;
    Kind point, u, v;
  } cases[] = {{prescribed, adhesion, Kind::dirichlet, Kind::dirichlet, Kind::dirichlet},
               {adhesion, prescribed, Kind::dirichlet, Kind::neumann, Kind::neumann},
               {prescribed_velocity, free, Kind::dirichlet, Kind::free, Kind::free},
               {free, adhesion, Kind::free, Kind::neumann, Kind::free},
               {replaced, adhesion, Kind::free, Kind::free, Kind::incident_wave},
               {replaced, wall, Kind::free, Kind::neumann, Kind::neumann}};
  for (const auto& [start, end, point, u, v] : cases) {
    SmallFlow flow;
    BoundaryValues& boundary = flow.state.boundary;
    boundary.liubor[1] = boundary.livbor[1] = start;
    boundary.liubor[2] = boundary.livbor[2] = end;
    propin(flow.state, flow.settings, flow.mesh, false);
    EXPECT_EQ(flow.state.conditions.limpro.u[1], point);
    EXPECT_EQ(flow.state.conditions.segment_limpro.u[1], u);
    EXPECT_EQ(flow.state.conditions.segment_limpro.v[1], v);
  }
}

TEST(BoundaryTypes, RefusesAnUnknownType) {
  SmallFlow flow;
  // A velocity type means nothing for a depth, so propin must stop; index 2 is printed as point 3.
  flow.state.boundary.lihbor[2] = prescribed_velocity;
  EXPECT_TRUE(stops_with("PROPIN: BOUNDARY POINT    3 UNKNOWN PARAMETER FOR H",
                         [&] { propin(flow.state, flow.settings, flow.mesh, false); }));
}

// A discharge enters at the single point (0, 2) of the west side, between the wall points (0, 1) and (0, 3). The
// wall beyond (0, 1) goes on in line with the inlet, and the velocity across the segment to it falls to nothing there;
// at (0, 3) the wall turns east, or opens north-east, and the velocity runs on along it.
TEST(BoundaryTypes, AnInletsEndVelocityRunsOnAlongAWallThatTurns) {
  const struct {
    double beyond_y;  ///< of the wall point beyond the corner, east of it
    double u, v;      ///< at the corner
  } cases[] = {{3.0, 1.0, 0.0}, {4.0, 0.5, 0.5}};
  // At (0, 3) the inlet's velocity (1, 0) is projected on the wall that leaves it. With y = 3 that
  // wall runs along (1, 0) and the velocity is kept whole. With y = 4 it runs along (1, 1) / √2,
  // where the component is 1 / √2, which gives (0.5, 0.5).
  for (const auto& [beyond_y, u, v] : cases) {
    SmallFlow flow;
    const auto at = [&](double x, double y) {
      for (int k = 0; k < flow.mesh.npbound; ++k)
        if (const int node = flow.mesh.boundary.nbor[k]; flow.mesh.x[node] == x && flow.mesh.y[node] == y) return k;
      throw std::logic_error("no such boundary point");
    };
    BoundaryValues& boundary = flow.state.boundary;
    const int inlet = at(0, 2);
    boundary.lihbor[inlet] = free;
    boundary.liubor[inlet] = boundary.livbor[inlet] = prescribed;
    boundary.numliq[inlet] = 0;
    boundary.liquid_boundary_count = 1;
    boundary.ubor[inlet] = 1.0;
    boundary.vbor[inlet] = 0.0;
    // The point is looked up by its old place before it is moved; with y = 4, a later at(1, 3)
    // would throw.
    flow.mesh.y[flow.mesh.boundary.nbor[at(1, 3)]] = beyond_y;
    propin(flow.state, flow.settings, flow.mesh, false);
    const PropagationConditions& conditions = flow.state.conditions;
    EXPECT_EQ(ixor_sum(conditions.mask.liquid_end), 2);

    Vector end_u = boundary.ubor, end_v = boundary.vbor;
    keep_end_velocities(end_u, end_v, boundary, conditions.clu, conditions.clv, flow.state.flow.u, flow.state.flow.v,
                        conditions.mask.liquid_end, flow.mesh);
    for (int k = 0; k < flow.mesh.npbound; ++k) {
      const auto [expected_u, expected_v] = k == inlet        ? std::pair{1.0, 0.0}
                                            : k == at(0, 3.0) ? std::pair{u, v}
                                                              : std::pair{0.0, 0.0};
      EXPECT_NEAR(end_u[k], expected_u, 1e-15) << k;
      EXPECT_NEAR(end_v[k], expected_v, 1e-15) << k;
    }
  }
}

TEST(Thompson, KeepsAUniformFlowAndTakesTheTracerOnlyWhereItEnters) {
  FlowSettings settings;
  settings.boundaries.liquid_boundary_option.assign(2, LiquidBoundaryOption::thompson);
  settings.tracers.list.resize(1);
  SmallFlow flow(settings);
  flow.open(0.0, free, free);
  flow.open(4.0, free, free);
  flow.state.flow.u.fill(0.7);
  TracerFields& tracer = flow.state.tracers[0];
  tracer.t = sample(flow.mesh, Discretisation::linear, [](double x, double) { return x; });

  ListingCapture listing;
  TracingContext context;
  Streamline streamline(flow.mesh, context);
  ThompsonBoundaries thompson(flow.settings, flow.mesh, flow.state, streamline);
  thompson.boundary_values_from_interior();
  // Filled after the interior values are taken, so that 9 is what the boundary offers when thomps
  // runs.
  tracer.boundary.tbor.fill(9.0);
  thompson.thomps();

  for (const double x : {0.0, 4.0})
    flow.along(x, [&](int k) {
      EXPECT_NEAR(flow.state.boundary.hbor[k], 2.0, 1e-12);
      EXPECT_NEAR(flow.state.boundary.ubor[k], 0.7, 1e-12);
      EXPECT_NEAR(flow.state.boundary.vbor[k], 0.0, 1e-12);
      // The flow enters at x = 0, where the 9 is kept, and leaves at x = 4. There the tracer comes
      // from 0.7 m/s × 0.5 s = 0.35 m upstream, and as it equals x inside, the result is 3.65.
      EXPECT_NEAR(tracer.boundary.tbor[k], x == 0.0 ? 9.0 : 4.0 - 0.7 * 0.5, 1e-12);
    });
}

}  // namespace
}  // namespace quirval::test
