/*
 * Checks one time step of a tracer, with its advection, diffusion and sources, against exact
 * solutions and against balances of content. Channel holds the mesh, the flow and the boundary
 * data; its run repeats the sequence of classifying the boundary, copying the old value, tracing
 * characteristics if the scheme needs them, setting the boundary values and calling cvdftr. The
 * later tests go below that level: edge fluxes, the limiting of depths and the positive scheme are
 * each called on a single triangle, where the result can be worked out by hand.
 */
#include "library/advection/tracers/tracer_step.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frame/format.h"
#include "library/advection/characteristics/characteristic_advection.h"
#include "library/advection/edges/edge_advection.h"
#include "library/advection/edges/positive_depths.h"
#include "library/elements/vectors/vector.h"
#include "library/objects/sums.h"
#include "library/objects/vector_ops.h"
#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {
namespace {

using enum AdvectionScheme;
using Function = std::function<double(double x, double y)>;
using std::numbers::pi;
constexpr Discretisation linear = Discretisation::linear;

Function uniform(double value) {
  return [value](double, double) { return value; };
}

/// Water 1 m deep that flows along x. If the ends are `open`, the value 1 or 0 is prescribed at x = 0.
struct Channel {
  Channel(const Rectangle& shape, const Function& velocity, const Function& start, bool open = false,
          double entering = 0)
      : mesh(rectangle_mesh(shape, {.storage = {.mode = StorageMode::by_segment}})),
        u(field(velocity)),
        value(field(start)) {
    // Each entry is the integral of a point's basis function, the area that the point stands for;
    // the entries add up to the area of the mesh.
    vector(areas, '=', "MASBAS", linear, {}, mesh);
    os<"X=1/Y">({.x = inverse_areas, .y = areas});
    const Vector nothing = zero_vector("EDGE", Discretisation::boundary_linear, mesh.disc_table);
    flbor = flbtra = nothing;
    boundary = {.tbor = nothing, .atbor = nothing, .btbor = nothing};
    boundary.tbor.fill(entering);
    conditions = {std::vector<ConditionKind>(mesh.npbound), {nothing, nothing, nothing, nothing, nothing}};
    for (int k = 0; k < mesh.npbound; ++k) {
      const double x = mesh.x[mesh.boundary.nbor[k]];
      // The ends are found by exact comparison, so their points must lie at exactly x = 0 and nx ·
      // dx, even in a mesh with jitter. Without open, the whole boundary is wall.
      const bool inlet = open && x == 0, outlet = open && x == shape.nx * shape.dx;
      boundary.litbor.push_back(inlet ? BoundaryType::prescribed : outlet ? BoundaryType::free : BoundaryType::wall);
    }
  }

  Vector field(const Function& function) const { return sample(mesh, linear, function); }

  // The depth is the same 1 m before and after the step. The result points to flbor of this
  // channel, so it must not outlive it.
  CarryingFlow flow(double dt) const {
    return {
        .h = one, .hn = one, .u = u, .v = zero, .dt = dt, .v2dpar = areas, .unsv2d = inverse_areas, .flbor = &flbor};
  }

  void classify(AdvectionScheme scheme) {
    // This has to come before the integral below, which uses the mask not_wall of the conditions
    // to leave the walls out of the boundary discharge.
    diffin(conditions, boundary, value, {u, zero}, scheme, mesh);
    vector(flbor, '=', "FLUBDF", Discretisation::boundary_linear,
           {.f = one, .u = u, .v = zero, .maskel = conditions.masktr.not_wall}, mesh);
  }

  /// Returns what the implicit source has created.
  double run(TracerOptions options, int steps, double dt, const Vector* implicit_source = nullptr) {
    // Overrides the solver of the caller for all tests: the balances are checked to 1e-9 and
    // finer, so the linear systems must be solved more tightly than that.
    options.solver = {.solver_choice = SolverChoice::gmres, .krylov_dimension = 10, .accuracy = 1e-13};
    SolverWorkspace workspace;
    TracerStep step(options, mesh, workspace);
    TracingContext tracing;
    Streamline streamline(mesh, tracing);
    Vector old = value, advected = value;
    // The blocks hold pointers, so they see each new content of old and advected without being
    // rebuilt.
    Block from("FROM", {&old}), to("TO", {&advected});
    double created = 0;
    for (int k = 0; k < steps; ++k) {
      classify(options.scheme);
      os<"X=Y">({.x = old, .y = value});
      // Characteristics are traced before the step, from old into advected. For the other schemes
      // the advection takes place within cvdftr.
      if (options.scheme == characteristics) charac(streamline, {.u = u, .v = zero, .dt = dt}, {from, to});
      diffcl(boundary, advected, options.scheme, mesh);
      // The amounts are summed over the steps, so that a caller can set them against the change of
      // content over the whole run.
      created +=
          step.cvdftr({value, old, advected, zero, boundary, conditions, one, zero, flbtra, implicit_source}, flow(dt));
    }
    return created;
  }

  // The sum of value times area; as the water is 1 m deep, this is also the amount of tracer in
  // it.
  double content() const { return dots(value, areas); }

  // Members are initialised in this order: the mesh before the fields sampled on it, and zero
  // before the areas that start as copies of it.
  const FeMesh mesh;
  const Vector u, one = field(uniform(1)), zero = field(uniform(0));
  Vector value, areas = zero, inverse_areas = zero, flbor, flbtra;
  TracerBoundaryValues boundary;
  TracerConditions conditions;
};

TEST(TracerStep, AGaussianTravelsAndSpreadsAsEachSchemePredicts) {
  // A scheme of diffusivity ν lowers the peak to 5 / √(25 + 2νt), with ν = u Δx (1 − Courant number) / 2 if explicit.
  const double upwind_peak = 5 / std::sqrt(25 + 40 * 0.75), implicit_peak = 5 / std::sqrt(25 + 40.0);
  const std::pair<TracerOptions, double> rows[] = {
      {{.scheme = characteristics}, upwind_peak},
      {{.scheme = upwind, .lumping = 1}, upwind_peak},
      {{.scheme = conservative_psi, .lumping = 1}, upwind_peak},
      {{.scheme = positive_n}, upwind_peak},
      {{.scheme = psi, .lumping = 1}, upwind_peak},
      {{.scheme = implicit_n, .theta = 0.5, .lumping = 1}, implicit_peak},
      {{.scheme = supg, .supg_option = SupgOption::modified, .theta = 0.5}, 0.996},
      {{.scheme = supg, .supg_option = SupgOption::classical, .theta = 0.5}, 0.996}};
  for (const auto& [options, peak] : rows) {
    // The starting curve has a variance of 25 and a peak of 1 at x = 25, which gives the 5 and the
    // 25 in the formula for the peak.
    Channel channel(
        {.nx = 100, .ny = 20}, uniform(1), [](double x, double) { return std::exp(-(x - 25) * (x - 25) / 50); }, true);
    // 160 steps of 0.25 s at 1 m/s carry the centre from 25 to 65, so the curve is still well
    // inside the open ends.
    channel.run(options, 160, 0.25);
    double moment = 0, middle_peak = 0;
    for (int i = 0; i < channel.mesh.npoin; ++i) {
      // Weighted by area, so that moment over content is the centre of mass; a wrong speed shows
      // here even if the peak is right.
      moment += channel.mesh.x[i] * channel.value[i] * channel.areas[i];
      // Only the middle row counts, as far as possible from the side walls.
      if (channel.mesh.y[i] == 10) middle_peak = std::max(middle_peak, channel.value[i]);
    }
    EXPECT_NEAR(moment / channel.content(), 65, 0.01) << int(options.scheme);
    EXPECT_NEAR(middle_peak, peak, 0.005) << int(options.scheme);
  }
}

TEST(TracerStep, AFrontStaysBoundedAndHoldsWhatEntered) {
  const Rectangle shape{.nx = 100, .ny = 20, .jitter = 0.2};
  for (const AdvectionScheme scheme : {upwind, conservative_psi, positive_n}) {
    Channel channel(shape, uniform(1), uniform(0), true, 1);
    // Each step carries the water across about five cells of 1 m, a Courant number far above 1,
    // yet the values must stay between 0 and 1.
    channel.run({.scheme = scheme, .lumping = 1}, 10, 5);
    EXPECT_GE(std::ranges::min(channel.value), -1e-12) << int(scheme);
    EXPECT_LE(std::ranges::max(channel.value), 1 + 1e-12) << int(scheme);
    // In 50 s a length of 50 m has entered over a width of 20 m with the value 1. The front is
    // only half way to the outlet, so nothing has left yet.
    EXPECT_NEAR(channel.content() / (20 * 50), 1, 1e-10) << int(scheme);
    if (scheme == positive_n) continue;

    // The twin repeats the run by calling the edge scheme directly, without TracerStep around it.
    Channel twin(shape, uniform(1), uniform(0), true, 1);
    twin.classify(scheme);
    CarryingFlow flow = twin.flow(5);
    // Without the discharges but with the mask of the open sides, the scheme has to find the
    // boundary discharge from the velocity by itself.
    flow.flbor = nullptr;
    flow.not_wall = &twin.conditions.masktr.not_wall;
    UpwindAdvection advection(twin.mesh);
    for (int step = 0; step < 10; ++step) {
      const Vector old = twin.value;
      advection.cvtrvf({twin.value, old, twin.zero, twin.boundary.tbor, twin.conditions.limtra}, flow, twin.one,
                       {.fluxes = edge_fluxes_of(scheme)});
    }
    // Equal to the last bit, not just close: both ways must do the same arithmetic in the same
    // order.
    EXPECT_TRUE(std::ranges::equal(twin.value, channel.value));
  }
}

TEST(TracerStep, TheConservativeFormKeepsTheContentInADivergentFlow) {
  // The velocity sin(πx / 100) vanishes at both ends of the 100 m basin, so no tracer crosses the
  // boundary. It diverges in the left half and converges in the right, although the depth is held
  // at 1 m.
  Channel basin(
      {.nx = 20, .ny = 20, .dx = 5, .dy = 5}, [](double x, double) { return std::sin(pi * x / 100); },
      [](double x, double) { return 1 + 0.5 * std::cos(pi * x / 100); });
  const double before = basin.content();
  basin.run({.scheme = upwind, .conservative = true, .lumping = 1}, 1, 20);
  EXPECT_NEAR(basin.content() / before, 1, 1e-12);
  // At 2000 s the fastest water would cross 400 cells of 5 m in one step, and the explicit schemes
  // must stop with a message rather than go on.
  EXPECT_TRUE(stops_with("SUB-ITERATIONS REQUIRED", [&] { basin.run({.scheme = upwind, .lumping = 1}, 1, 2000); }));
  EXPECT_TRUE(stops_with("PSI SCHEME. DECREASE", [&] { basin.run({.scheme = psi}, 1, 2000); }));
}

TEST(TracerStep, ACosineDiffusesAtItsExactRate) {
  for (const auto option : {DiffusionOption::plain, DiffusionOption::depth_weighted}) {
    // The cosine has no slope at x = 0 and x = 40, so it fits the closed walls and keeps its shape
    // while it decays.
    Channel basin({.nx = 40, .ny = 2}, uniform(0), [](double x, double) { return std::cos(pi * x / 40); });
    // With the diffusivity of 1 that run passes, the cosine decays at the rate (π / 40)², so after
    // 1600 / π² ≈ 162 s its height of 1 at x = 0 has fallen to 1/e.
    basin.run({.diffusion = true, .diffusion_option = option, .theta = 0.5}, 200, 1600 / (pi * pi) / 200);
    EXPECT_NEAR(basin.value[0], std::exp(-1), 0.01 * std::exp(-1));
  }
}

TEST(TracerStep, DecayIsImplicitAndAccountedFor) {
  for (const AdvectionScheme scheme : {characteristics, upwind, positive_n}) {
    Channel basin({}, uniform(0), uniform(2));
    const Vector rate = basin.field(uniform(-0.01));
    const double before = basin.content(), created = basin.run({.scheme = scheme, .lumping = 1}, 3, 10, &rate);
    // Taken at the new time, a rate of −0.01 over 10 s divides the value by 1 + 0.1 in each step:
    // 2 / 1.331 ≈ 1.503 after three. An explicit source would multiply it by 0.9 instead.
    EXPECT_NEAR(basin.value[5], 2 / std::pow(1.1, 3), 1e-10);
    // A decay creates a negative amount, and nothing else changes the content in still, closed
    // water.
    EXPECT_NEAR(basin.content() - before, created, 1e-9 * before);
  }
}

// A source at a point of still water: the step leaves the point the water that it held, 1 m deep, and the water that
// entered, a half or twenty times as much, at the source's value. The point takes the blend of the two, and the
// content grows by the water that entered times its value, at any step. Divided between the times by θ = 0.6, the
// dilution took the point past the source's value when twenty times its water entered, and booked more than entered.
TEST(TracerStep, ASourceBlendsItsWaterWithWhatThePointHeld) {
  for (const AdvectionScheme scheme : {characteristics, psi})
    for (const double ratio : {0.5, 20.0}) {
      SCOPED_TRACE(compose("scheme {}, {} times the point's water", int(scheme), ratio));
      Channel basin({.nx = 6, .ny = 6, .jitter = 0.2}, uniform(0), uniform(0.2));
      int node = 0;  // the point nearest the middle
      for (int i = 0; i < basin.mesh.npoin; ++i)
        if (std::hypot(basin.mesh.x[i] - 3, basin.mesh.y[i] - 3) <
            std::hypot(basin.mesh.x[node] - 3, basin.mesh.y[node] - 3))
          node = i;
      // The depth is 1 m, so the point holds a volume equal to its area, and ratio compares the
      // water that enters with that.
      const double dt = 10, theta = 0.6, held = 0.2, value = 1, water = ratio * basin.areas[node];
      Vector h = basin.one, smh = basin.zero, tscexp = basin.zero;
      // The depth after the step already includes the water that entered: 1.5 m or 21 m at this
      // point, and 1 m elsewhere.
      h[node] += water / basin.areas[node];
      smh[node] = water / dt;
      // The source's value less the part (1 − θ) of the held value that belongs to the start of
      // the step: 1 − 0.4 · 0.2 = 0.92.
      tscexp[node] = value - (1 - theta) * held;
      const TracerOptions options{.scheme = scheme, .theta = theta, .lumping = 1};
      SolverWorkspace workspace;
      TracerStep step(options, basin.mesh, workspace);
      basin.classify(scheme);
      // In still water a characteristic ends where it starts, so a copy of the value stands for
      // the advected field.
      const Vector old = basin.value, advected = basin.value;
      CarryingFlow flow = basin.flow(dt);
      const CarryingFlow wetted{.h = h,
                                .hn = flow.hn,
                                .u = flow.u,
                                .v = flow.v,
                                .dt = dt,
                                .v2dpar = flow.v2dpar,
                                .unsv2d = flow.unsv2d,
                                .flbor = flow.flbor,
                                .supply = {.smh = &smh, .source_option = SourceOption::at_node}};
      step.cvdftr({basin.value, old, advected, basin.zero, basin.boundary, basin.conditions, basin.one, basin.zero,
                   basin.flbtra, nullptr, &tscexp},
                  wetted);
      // For the ratio 0.5 the blend is 0.7 / 1.5 ≈ 0.467, and for 20 it is 20.2 / 21 ≈ 0.962,
      // still below the source's value of 1.
      EXPECT_NEAR(basin.value[node], (held + ratio * value) / (1 + ratio), 1e-12);
      for (int i = 0; i < basin.mesh.npoin; ++i)
        if (i != node) {
          EXPECT_NEAR(basin.value[i], held, 1e-12);
        }
      double content = 0, start = 0;
      for (int i = 0; i < basin.mesh.npoin; ++i) {
        // The content at the end is taken with the new depth h and the one at the start with 1 m;
        // otherwise the water that entered would be missing from the balance.
        content += h[i] * basin.areas[i] * basin.value[i];
        start += basin.areas[i] * old[i];
      }
      EXPECT_NEAR(content - start, water * value, 1e-12 * water);
    }
}

TEST(EdgeFluxes, EveryOptionLetsOutOfEachVertexItsOwnValue) {
  const FeMesh mesh = make_mesh({{0, 1, 0}, {0, 0, 1}, {{0, 1, 2}}});
  Vector w = allvec("W", 1, 3);
  // Each triple adds up to 0. Fluxes along the edges only pass water from one vertex to another,
  // so no other triple could be met.
  for (const std::array values : {std::array{3.0, -1.0, -2.0}, {1.0, -4.0, 3.0}, {0.5, 1.5, -2.0}})
    for (const auto option : {EdgeFluxOption::centred, EdgeFluxOption::least_largest, EdgeFluxOption::to_dominant}) {
      for (int k = 0; k < 3; ++k) w(0, k) = values[k];
      // The 9s must not survive: the call has to overwrite the fluxes, not add to them.
      std::array<double, 3> flux{9, 9, 9}, leaving{};
      flux_ef_vf(flux, w, mesh, true, option);
      for (int s = 0; s < 3; ++s) {
        // A positive flux goes from the first vertex of the segment to the second, so it leaves
        // the one and enters the other.
        leaving[mesh.segments.gloseg(s, 0)] += flux[s];
        leaving[mesh.segments.gloseg(s, 1)] -= flux[s];
      }
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(leaving[k], values[k], 1e-14);
    }
}

TEST(PositiveDepths, APointGivesNoMoreThanItHoldsAndADeficitStays) {
  const FeMesh mesh = make_mesh({{0, 1, 0}, {0, 0, 1}, {{0, 1, 2}}});
  const Vector unit_areas = sample(mesh, linear, uniform(1));
  const std::vector kinds(3, ConditionKind::neumann);
  struct Row {
    SplitOption split;
    double held;
    std::array<double, 3> expected;
  };
  // Point 0 is asked for 1 by point 1, along the first segment, and for 3 by point 2.
  for (const auto& [split, held, expected] : {Row{SplitOption::shared, 2, {0, 0.5, 1.5}},
                                              {SplitOption::sequential, 2, {0, 1, 1}},
                                              {SplitOption::shared, 5, {1, 1, 3}},
                                              {SplitOption::shared, -0.1, {-0.1, 0, 0}}}) {
    // Only point 0, at the origin, holds water; the other two start dry.
    const Vector hn = sample(mesh, linear, [held = held](double x, double y) { return x + y == 0 ? held : 0.0; });
    Vector h = hn;
    // The third segment runs from point 2 to point 0, so a flow out of point 0 along it is
    // negative. With unit areas and a step of 1 s, discharges, volumes and depths are the same
    // numbers.
    std::array<double, 3> flodel{1, 0, -3}, flulim{}, flbor{}, hbor{}, withheld{9, 9, 9};
    PositiveDepthStep step{h, hn, flodel, flulim, flbor, unit_areas, 1, kinds, hbor};
    step.sweeps = {.split = split};
    step.withheld = withheld;
    PositiveDepths(mesh).edge_positive_solver(step);
    // Shared, a demand of 4 on 2 m gives each segment half of what it asked: 0.5 and 1.5. In
    // sequence the first takes its full 1 and leaves 1 for the other. With 5 m both are served and
    // 1 m remains; at −0.1 m nothing moves.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(h[i], expected[i], 1e-14);
    // The discharge asked for is replaced by the one that passed.
    EXPECT_NEAR(flodel[0], expected[1], 1e-14);
    // The limiter is the fraction let through, for example 1.5 / 3 = 0.5 in the first row.
    EXPECT_NEAR(flulim[2], expected[2] / 3, 1e-14);
    // What the depths held back of each discharge asked for.
    EXPECT_NEAR(withheld[0], 1 - expected[1], 1e-14);
    EXPECT_EQ(withheld[1], 0);
    // The sign follows the segment: in the first row −3 was asked and −1.5 passed, so −1.5 was
    // held back.
    EXPECT_NEAR(withheld[2], expected[2] - 3, 1e-14);
  }
}

/// One triangle of unit areas, still inside, and one step of 1 s of the positive scheme on it.
struct Triangle {
  /// Starts from 1 m holding 1 everywhere; the boundary point at point 0 has the given kind and value.
  explicit Triangle(ConditionKind kind = ConditionKind::neumann, double prescribed = 0) : kinds(mesh.npbound) {
    flodel.fill(0.0);
    kinds[k] = kind;
    tbor[k] = prescribed;
  }

  // The velocity is zero, so water moves only by what a test puts into flodel, along the segments,
  // and into flbor, through the boundary. The result goes to value, and flbtra receives the tracer
  // that crossed the boundary.
  void advect() {
    PositiveAdvection<1>(mesh).cvtrvf_pos({AdvectedField{value, old, zeros, tbor, kinds, nullptr, nullptr, 0, flbtra}},
                                          {.h = ones,
                                           .hn = hn,
                                           .u = zeros,
                                           .v = zeros,
                                           .dt = 1,
                                           .v2dpar = ones,
                                           .unsv2d = ones,
                                           .flbor = &flbor,
                                           .flodel = &flodel},
                                          ones, {});
  }

  const FeMesh mesh = make_mesh({{0, 1, 0}, {0, 0, 1}, {{0, 1, 2}}});
  const Vector ones = sample(mesh, linear, uniform(1)), zeros = sample(mesh, linear, uniform(0));
  // The rank of point 0 among the boundary points, which need not be 0; flbor, tbor, kinds and
  // flbtra are indexed by it.
  const int k = int(std::ranges::find(mesh.boundary.nbor, 0) - mesh.boundary.nbor.begin());
  Vector hn = ones, old = ones, value = ones, flodel = allvec("FLODEL", mesh.nsegment);
  Vector flbor = zero_vector("FLBOR", Discretisation::boundary_linear, mesh.disc_table), tbor = flbor;
  std::vector<ConditionKind> kinds;
  std::vector<double> flbtra = std::vector<double>(mesh.npbound);
};

TEST(PositiveAdvection, WaterThatLeavesTakesItsPointsValueWhateverTheKind) {
  struct Row {
    ConditionKind kind;
    double prescribed, leaving, value, carried;  ///< `leaving`: the depth that point 0 lets out
  };
  // Where the velocity at the start of the step comes in, a point may be given a value and yet see water leave.
  for (const auto& [kind, prescribed, leaving, value, carried] : {Row{ConditionKind::dirichlet, 0, 0.9, 1, 0.9},
                                                                  {ConditionKind::dirichlet, 5, 0.9, 1, 0.9},
                                                                  {ConditionKind::free, 5, 0.9, 1, 0.9},
                                                                  {ConditionKind::dirichlet, 5, -1, 3, -5},
                                                                  {ConditionKind::free, 5, -1, 1, -1}}) {
    Triangle triangle(kind, prescribed);
    // Positive is out of the domain, negative into it.
    triangle.flbor[triangle.k] = leaving;
    triangle.advect();
    // When 1 m³ of value 5 enters the 1 m³ of value 1, the blend is (1 + 5) / 2 = 3. Where the
    // point is free, the water enters with the point's own value, so the value stays 1 whatever
    // was prescribed.
    EXPECT_NEAR(triangle.value[0], value, 1e-14) << int(kind) << " " << prescribed << " " << leaving;
    // The tracer carried has the sign of the discharge: 0.9 · 1 on the way out, −1 · 5 for a given
    // value on the way in, and −1 · 1 for a free point.
    EXPECT_NEAR(triangle.flbtra[triangle.k], carried, 1e-14);
    EXPECT_EQ(triangle.value[1], 1);
  }
}

TEST(PositiveAdvection, WaterThatArrivesWhereTheDepthIsNegativeKeepsItsValue) {
  // The first segment carries 0.2 m³ of 10 to a point left at −0.1 m with a value of 0.
  Triangle triangle;
  const int first = triangle.mesh.segments.gloseg(0, 0), second = triangle.mesh.segments.gloseg(0, 1);
  triangle.hn[second] = -0.1;
  triangle.old.fill(0.0);
  triangle.old[first] = 10;
  triangle.flodel[0] = 0.2;
  triangle.advect();
  // A plain balance would give 0.2 · 10 / (0.2 − 0.1) = 20, twice any value present at the start.
  // The water that arrives must keep its 10.
  EXPECT_NEAR(triangle.value[second], 10, 1e-12);
  // Giving water away does not change the value of what remains.
  EXPECT_NEAR(triangle.value[first], 10, 1e-12);
}

}  // namespace
}  // namespace quirval::test
