#include <gtest/gtest.h>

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
  for (const auto& [u, incident_segments, warns] : cases) {
    SmallFlow flow;
    flow.open(4.0, free, free);
    flow.state.flow.u.fill(u);
    ListingCapture listing;
    propin(flow.state, flow.settings, flow.mesh, true);
    const BoundaryMasks& mask = flow.state.conditions.mask;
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
  flow.state.boundary.lihbor[2] = prescribed_velocity;
  EXPECT_TRUE(stops_with("PROPIN: BOUNDARY POINT    3 UNKNOWN PARAMETER FOR H",
                         [&] { propin(flow.state, flow.settings, flow.mesh, false); }));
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
  tracer.boundary.tbor.fill(9.0);
  thompson.thomps();

  for (const double x : {0.0, 4.0})
    flow.along(x, [&](int k) {
      EXPECT_NEAR(flow.state.boundary.hbor[k], 2.0, 1e-12);
      EXPECT_NEAR(flow.state.boundary.ubor[k], 0.7, 1e-12);
      EXPECT_NEAR(flow.state.boundary.vbor[k], 0.0, 1e-12);
      EXPECT_NEAR(tracer.boundary.tbor[k], x == 0.0 ? 9.0 : 4.0 - 0.7 * 0.5, 1e-12);
    });
}

}  // namespace
}  // namespace quirval::test
