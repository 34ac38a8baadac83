#include "hydro/finite_volumes/solver.h"

#include <bit>
#include <cstring>
#include <functional>
#include <numbers>

#include "frame/format.h"
#include "hydro/finite_volumes/boundary_states.h"
#include "hydro/finite_volumes/conservative_update.h"
#include "hydro/finite_volumes/kinetic/boundary_fluxes.h"
#include "hydro/finite_volumes/kinetic/kinetic_fluxes.h"
#include "hydro/finite_volumes/kinetic/reconstruction.h"
#include "hydro/finite_volumes/riemann/hllc.h"
#include "hydro/finite_volumes/riemann/riemann_fluxes.h"
#include "hydro/finite_volumes/riemann/roe.h"
#include "hydro/finite_volumes/riemann/surface_fluxes.h"
#include "hydro/finite_volumes/riemann/waf.h"
#include "hydro/finite_volumes/tracer_balance.h"
#include "hydro/monitoring/water_balance.h"
#include "library/objects/sums.h"
#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {
namespace {

using namespace hydro;
using enum FiniteVolumeScheme;
using Field = std::function<double(double x, double y)>;

constexpr double g = 9.81;
constexpr Rectangle lake{.nx = 20, .ny = 10, .jitter = 0.25};
constexpr Rectangle flume{.nx = 200, .ny = 4, .dx = 0.5, .dy = 0.5, .x0 = -50.0};

Field constant(double value) {
  return [value](double, double) { return value; };
}

/// Depths on either side of x = 0.
Field dam(double upstream, double downstream) {
  return [=](double x, double) { return x < 0.0 ? upstream : x > 0.0 ? downstream : 0.5 * (upstream + downstream); };
}

/// A basin with walls, and the little of a driver that the solver needs.
struct Basin {
  Basin(FiniteVolumeScheme scheme, const Triangulation& shape, const Field& depth, const Field& bottom = constant(0.0),
        const Field& tracer = {})
      : mesh(make_mesh(shape, {.finite_volumes = true})) {
    settings.equations = Equations::finite_volumes;
    settings.finite_volumes.scheme = scheme;
    settings.time.variable_time_step = true;
    settings.turbulence.velocity_diffusion = settings.tracers.tracer_diffusion = false;
    if (tracer) settings.tracers.list.resize(1);
    state = allocate_flow_state(settings, mesh);
    state.clock.number_of_steps = 5000;
    for (int e = 0; e < mesh.nelem; ++e)
      for (int k = 0; k < 3; ++k) state.masses.v2dpar[mesh.ikle(e, k)] += mesh.surfac[e] / 3.0;
    state.masses.volu2d = state.masses.v2dpar;
    state.flow.h = at_nodes(depth);
    state.flow.zf = at_nodes(bottom);
    if (tracer) state.tracers[0].t = at_nodes(tracer);
  }

  Vector at_nodes(const Field& field) const { return sample(mesh, Discretisation::linear, field); }
  double volume() const { return sum_xy(state.masses.v2dpar, state.flow.h); }
  double tracer_mass() const { return sum_xyz(state.masses.v2dpar, state.flow.h, state.tracers[0].t); }

  void run(
      double duration, const std::function<void()>& after_step = [] {}) {
    FlowClock& clock = state.clock;
    clock.end_time = duration;
    FiniteVolumeSolver solver(settings, mesh, state);
    FiniteVolumeTracerBalance balance(settings, mesh, state, solver.tracers());
    balance.bilant1();
    while (clock.flow_time < duration && !clock.last_step()) {
      ++clock.step_counter;
      keep_old_values(state);
      solver.volfin();
      clock.flow_time += clock.flow_time_step;
      if (clock.flow_time >= duration) clock.number_of_steps = clock.step_counter;
      balance.bilant1();
      after_step();
    }
    EXPECT_NEAR(clock.flow_time, duration, 1e-12);
  }

  double l1_error(const Vector& exact) const {
    double sum = 0.0;
    for (int i = 0; i < mesh.npoin; ++i) sum += std::abs(state.flow.h[i] - exact[i]) * state.masses.v2dpar[i];
    return sum / sum_xy(state.masses.v2dpar, exact);
  }

  /// 1 m of water enters at x = 0 with the tracer value 3; all is free at x = 20.
  void open_ends(double speed) {
    for (int k = 0; k < mesh.npbound; ++k) {
      const double x = mesh.x[mesh.boundary.nbor[k]];
      if (x > 0.0 && x < 20.0) continue;
      state.conditions.limpro.h[k] = state.conditions.limpro.u[k] =
          x == 0.0 ? ConditionKind::dirichlet : ConditionKind::free;
      if (x > 0.0) continue;
      state.boundary.hbor[k] = 1.0;
      state.boundary.ubor[k] = speed;
      for (TracerFields& tracer : state.tracers) tracer.boundary.tbor[k] = 3.0;
    }
  }

  ListingCapture listing;
  FlowSettings settings;
  FeMesh mesh;
  FlowState state;
};

double largest_gap(const Vector& a, const Vector& b) {
  double gap = 0.0;
  for (int i = 0; i < a.size(); ++i) gap = std::max(gap, std::abs(a[i] - b[i]));
  return gap;
}

/// Stoker's depth 5 s after the break; with a middle depth of 0 it is Ritter's.
Field dam_break(double upstream, double middle, double downstream) {
  const double c = std::sqrt(g * upstream), u = 2.0 * (c - std::sqrt(g * middle));
  const double bore = middle > 0.0 ? u * middle / (middle - downstream) : u;
  return [=](double x, double) {
    const double fan = std::pow(2.0 * c - x / 5.0, 2) / (9.0 * g);
    return x > 5.0 * bore ? downstream : std::clamp(fan, middle, upstream);
  };
}

class EveryScheme : public testing::TestWithParam<FiniteVolumeScheme> {};
INSTANTIATE_TEST_SUITE_P(FiniteVolumes, EveryScheme,
                         testing::Values(roe, kinetic, kinetic_second_order, zokagoa, tchamen, hllc, waf));

TEST_P(EveryScheme, KeepsALakeAtRest) {
  const Field bump = [](double x, double y) {
    return 0.8 * std::exp(-0.2 * (std::pow(x - 10, 2) + std::pow(y - 5, 2)));
  };
  const struct {
    Field bottom;
    double level, gravity, tolerance;
  } lakes[] = {{bump, 1.0, g, 1e-12},
               {bump, 1.0, 9.80665, 1e-12},
               {[](double x, double) { return 0.1 * x; }, 1.23, g, 1e-8},
               {[](double x, double) { return 100.0 + 0.1 * x; }, 101.23, g, 1e-8}};
  for (const auto& still : lakes) {
    const Field depth = [&](double x, double y) { return std::max(0.0, still.level - still.bottom(x, y)); };
    Basin basin(GetParam(), triangulate(lake), depth, still.bottom);
    basin.settings.forcing.gravity = still.gravity;
    basin.run(10.0);
    const FlowFields& flow = basin.state.flow;
    double discharge = 0.0;
    for (int i = 0; i < flow.h.size(); ++i)
      discharge = std::max(discharge, flow.h[i] * std::hypot(flow.u[i], flow.v[i]));
    EXPECT_LT(largest_gap(flow.h, basin.at_nodes(depth)), still.tolerance) << still.level;
    EXPECT_LT(discharge, still.tolerance) << still.level;
  }
}

TEST_P(EveryScheme, BreaksADamOnAWetBed) {
  Basin basin(GetParam(), triangulate(flume), dam(2.0, 1.0), constant(0.0), constant(7.0));
  const double volume = basin.volume();
  basin.run(5.0);
  EXPECT_LT(basin.l1_error(basin.at_nodes(dam_break(2.0, 1.4538, 1.0))), 0.02);
  EXPECT_NEAR(basin.state.flow.h[2 * 201 + 104], 1.4538, 0.005);
  EXPECT_NEAR(basin.volume() / volume, 1.0, 1e-12);
  EXPECT_LT(largest_gap(basin.state.tracers[0].t, basin.at_nodes(constant(7.0))), 1e-10);
}

TEST_P(EveryScheme, BreaksADamOnADryBedAtAnyDatum) {
  Basin low(GetParam(), triangulate(flume), dam(1.0, 0.0));
  Basin high(GetParam(), triangulate(flume), dam(1.0, 0.0), constant(100.0));
  low.run(5.0);
  high.run(5.0);
  EXPECT_LT(low.l1_error(low.at_nodes(dam_break(1.0, 0.0, 0.0))), 0.03);
  EXPECT_LT(high.l1_error(low.state.flow.h), 1e-6);
}

TEST_P(EveryScheme, FollowsTheShoreOfThackersBowl) {
  if (GetParam() == zokagoa) return;  // it does not keep the depths positive on a moving shore
  const Field bowl = [](double x, double y) { return 0.1 * (x * x + y * y - 1.0); };
  const auto tilted = [&](double slope) -> Field {
    return [=](double x, double y) { return std::max(0.0, slope * x - 0.025 - bowl(x, y)); };
  };
  Basin basin(GetParam(), triangulate({.nx = 60, .ny = 60, .dx = 4.0 / 60, .dy = 4.0 / 60, .x0 = -2.0, .y0 = -2.0}),
              tilted(0.1), bowl);
  const double volume = basin.volume();
  basin.run(std::numbers::pi / std::sqrt(0.2 * g));
  EXPECT_LT(basin.state.clock.step_counter, 1000);
  EXPECT_NEAR(basin.volume() / volume, 1.0, 1e-10);
  EXPECT_LT(basin.l1_error(basin.at_nodes(tilted(-0.1))), 0.25);
  EXPECT_GE(std::ranges::min(basin.state.flow.h), GetParam() == roe ? -0.005 : 0.0);
}

TEST_P(EveryScheme, DoesNotDependOnTheAxes) {
  const Triangulation shape = triangulate(lake);
  Triangulation turned = shape;
  for (std::size_t i = 0; i < shape.x.size(); ++i) {
    turned.x[i] = std::cos(0.7) * shape.x[i] - std::sin(0.7) * shape.y[i];
    turned.y[i] = std::sin(0.7) * shape.x[i] + std::cos(0.7) * shape.y[i];
  }
  Basin first(GetParam(), shape, [](double x, double y) {
    return 1.0 + 0.3 * std::exp(-0.2 * (std::pow(x - 8, 2) + std::pow(y - 4, 2)));
  });
  Basin second(GetParam(), turned, constant(0.0));
  second.state.flow.h = first.state.flow.h;
  first.run(3.0);
  second.run(3.0);
  EXPECT_LT(largest_gap(first.state.flow.h, second.state.flow.h), 1e-10);
}

TEST_P(EveryScheme, LetsATorrentThrough) {
  const double speed = 1.5 * std::sqrt(g);
  Basin basin(GetParam(), triangulate(lake), constant(1.0));
  basin.state.flow.u.fill(speed);
  basin.open_ends(speed);
  basin.run(3.0);
  EXPECT_LT(largest_gap(basin.state.flow.h, basin.at_nodes(constant(1.0))), 1e-10);
  EXPECT_LT(largest_gap(basin.state.flow.u, basin.at_nodes(constant(speed))), 1e-10);
}

TEST_P(EveryScheme, AddsTwoSourcesOnOneNode) {
  Basin basin(GetParam(), triangulate({.dx = 10.0, .dy = 10.0}), constant(1.0), constant(0.0), constant(0.0));
  basin.settings.time.variable_time_step = false;
  basin.state.clock = {.number_of_steps = 10, .flow_time_step = 0.1};
  ForcingFields& forcing = basin.state.forcing;
  forcing.point_sources = {{.node = 7, .discharge = 1.0, .tracer_values = {2.0}},
                           {.node = 7, .discharge = 1.0, .tracer_values = {4.0}}};
  forcing.smh[7] = 2.0;
  forcing.point_sources_on = true;
  basin.run(1.0);
  EXPECT_NEAR(basin.volume(), 1202.0, 1e-10);
  EXPECT_NEAR(basin.state.fluxes.source_volume, 0.2, 1e-12);
  const bool moves_tracers = GetParam() == kinetic || GetParam() == kinetic_second_order;
  EXPECT_NEAR(basin.tracer_mass(), moves_tracers ? 6.0 : 0.0, 1e-12);
}

TEST(KineticScheme, IsSharperAtSecondOrderAndBoundedAtFirst) {
  Basin first(kinetic, triangulate(flume), dam(2.0, 1.0), constant(0.0), dam(5.0, 1.0));
  Basin second(kinetic_second_order, triangulate(flume), dam(2.0, 1.0));
  first.run(5.0);
  second.run(5.0);
  const Vector exact = first.at_nodes(dam_break(2.0, 1.4538, 1.0));
  EXPECT_LT(second.l1_error(exact), first.l1_error(exact));
  EXPECT_GT(std::ranges::min(first.state.tracers[0].t), 1.0 - 1e-10);
  EXPECT_LT(std::ranges::max(first.state.tracers[0].t), 5.0 + 1e-10);
}

/// A standing wave of a ten-thousandth of the depth between walls 20 m apart, an eighth of a period after its start,
/// on diagonals that alternate, so that the middle of a segment is not that of its two centroids. The time step is
/// small enough for the spatial error to show.
double seiche_error(FiniteVolumeScheme scheme, int cells) {
  constexpr double length = 20.0, amplitude = 1e-4;
  const double omega = std::numbers::pi * std::sqrt(g) / length;
  const double dx = length / cells, duration = std::numbers::pi / 4.0 / omega;
  const auto wave = [&](double x, double time) { return amplitude * std::cos(std::numbers::pi * x / length) * time; };
  Basin basin(scheme, triangulate({.nx = cells, .ny = 2, .dx = dx, .dy = dx, .alternate = true}),
              [&](double x, double) { return 1.0 + wave(x, 1.0); });
  basin.settings.time.variable_time_step = false;
  basin.state.clock.flow_time_step = duration / 4000.0;
  basin.run(duration);
  const Vector exact = basin.at_nodes([&](double x, double) { return wave(x, std::cos(omega * duration)); });
  double error = 0.0, size = 0.0;
  for (int i = 0; i < basin.mesh.npoin; ++i) {
    error += basin.state.masses.v2dpar[i] * std::abs(basin.state.flow.h[i] - 1.0 - exact[i]);
    size += basin.state.masses.v2dpar[i] * std::abs(exact[i]);
  }
  return error / size;
}

TEST(KineticScheme, ConvergesAtItsOrderOnASmoothWave) {
  for (const auto& [scheme, least_order] : {std::pair{kinetic, 0.8}, {kinetic_second_order, 1.8}}) {
    const double coarse = seiche_error(scheme, 10), fine = seiche_error(scheme, 20);
    EXPECT_GT(std::log2(coarse / fine), least_order) << coarse << " then " << fine;
  }
}

// The west side of a basin of unit cells is liquid from y = 0 to 1, the point at its south-west corner included, and
// wall above, in line. Only the corner point's cell is split: the boundary turns there into the southern wall.
TEST(BoundaryEnds, SplitOnlyWhereTheContourTurnsBetweenWallAndBoundary) {
  Basin basin(hllc, triangulate(Rectangle{.nx = 4, .ny = 3}), constant(1.0));
  const MeshBoundary& contour = basin.mesh.boundary;
  const auto point = [&](double x, double y) {
    for (int k = 0; k < basin.mesh.npbound; ++k)
      if (basin.mesh.x[contour.nbor[k]] == x && basin.mesh.y[contour.nbor[k]] == y) return k;
    throw std::runtime_error("no such boundary point");
  };
  for (const double y : {0.0, 1.0}) basin.state.conditions.limpro.h[point(0, y)] = ConditionKind::dirichlet;
  struct Row {
    double x, y;
    bool split;
  };
  for (const Row row : {Row{0, 0, true}, Row{1, 0, false}, Row{0, 1, false}, Row{0, 2, false}, Row{0, 3, false}}) {
    SCOPED_TRACE(compose("({}, {})", row.x, row.y));
    const int k = point(row.x, row.y);
    const auto end = boundary_end(basin.state, contour, k);
    ASSERT_EQ(end.has_value(), row.split);
    if (!end) continue;
    EXPECT_EQ(end->conditions_of, k);
    EXPECT_NEAR(end->liquid.normal.x, -1.0, 1e-12);
    EXPECT_NEAR(end->wall.normal.y, -1.0, 1e-12);
    EXPECT_NEAR(end->liquid.length + end->wall.length, 1.0, 1e-12);
  }
  // With the boundary from y = 1 to 2, both corners are walls next to its points, and are split alike, under their
  // neighbours' conditions.
  basin.state.conditions.limpro.h[point(0, 0)] = ConditionKind::neumann;
  basin.state.conditions.limpro.h[point(0, 2)] = ConditionKind::dirichlet;
  for (const auto& [y, neighbour] : {std::pair{0.0, 1.0}, std::pair{3.0, 2.0}}) {
    const auto end = boundary_end(basin.state, contour, point(0, y));
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->conditions_of, point(0, neighbour));
    EXPECT_NEAR(end->liquid.normal.x, -1.0, 1e-12);
  }
}

TEST(KineticScheme, ClosesItsBalancesWithOpenBoundaries) {
  for (const auto scheme : {kinetic, kinetic_second_order}) {
    Basin basin(scheme, triangulate(lake), constant(0.5), constant(0.0), constant(1.0));
    basin.open_ends(4.0);
    basin.state.flow.u.fill(4.0);
    basin.state.boundary.liquid_boundary_count = 1;
    std::ranges::fill(basin.state.boundary.numliq, 0);
    WaterBalance water(basin.settings, basin.mesh, basin.state);
    basin.run(2.0, [&] {
      sum_boundary_discharges(basin.state.fluxes, basin.state.boundary, basin.mesh.boundary);
      EXPECT_LT(std::abs(water.bilan(basin.state).step_loss), 1e-12 * basin.volume());
    });
    EXPECT_GT(basin.tracer_mass(), 200.0);
    const std::string& text = basin.listing.text();
    ASSERT_TRUE(basin.listing.contains("TOTAL QUANTITY LOST"));
    EXPECT_NEAR(std::stod(text.substr(text.rfind(':') + 1)), 0.0, 1e-9);
  }
}

TEST(KineticScheme, DiffusesATracerInStillWater) {
  for (const auto scheme : {kinetic, kinetic_second_order}) {
    Basin basin(scheme, triangulate({.nx = 24, .ny = 24, .x0 = -12.0, .y0 = -12.0}), constant(1.0), constant(0.0),
                [](double x, double y) { return std::exp(-(x * x + y * y) / 8.0); });
    basin.settings.tracers.tracer_diffusion = true;
    basin.settings.tracers.tracer_diffusivity = 0.2;
    basin.run(8.0);
    const Vector x_squared = basin.at_nodes([](double x, double) { return x * x; });
    const double variance =
        sum_xyz(basin.state.masses.v2dpar, basin.state.tracers[0].t, x_squared) / basin.tracer_mass();
    EXPECT_NEAR((variance - 4.0) / (2.0 * 0.2 * 8.0), 1.0, 0.02);
  }
}

TEST(KineticScheme, HalfFluxesAreTheMomentsOfTheBox) {
  const double h = 1.7, c = std::sqrt(1.5 * g * h);
  for (const double un : {-7.0, -1.0, 0.0, 2.0, 7.0}) {
    constexpr int slices = 20000;
    NormalFlux forward, backward;
    for (int k = 0; k < slices; ++k) {
      const double xi = un + c * ((2.0 * k + 1.0) / slices - 1.0);
      NormalFlux& half = xi > 0.0 ? forward : backward;
      half = half + h / slices * NormalFlux{xi, xi * xi};
    }
    const BoxDistribution box(g);
    EXPECT_NEAR(box.outgoing({h, un}).mass, forward.mass, 1e-6);
    EXPECT_NEAR(box.outgoing({h, un}).normal, forward.normal, 1e-6);
    EXPECT_NEAR(box.incoming({h, un}).mass, backward.mass, 1e-6);
    EXPECT_NEAR(box.incoming({h, un}).normal, backward.normal, 1e-6);
  }
}

/// Faces done two at a time must give the bits of faces done one after the other: dry cells, films, steps in the bottom
/// both ways and level faces, flows both ways and faster than the waves, and numbers of faces that leave one and two
/// beyond the last group of four. Then a lake at rest over steps, which the loops do without most of their roots and
/// divisions: bottoms that raise the lower side to the depth of the other exactly and others that do not, a bank above
/// the water, and a few moving cells.
TEST(FiniteVolumeFluxes, FacesInPairsGiveTheBitsOfOneAtATime) {
  const struct {
    Rectangle shape;
    int faces;
  } cases[] = {{{.nx = 4, .ny = 2, .jitter = 0.2, .random_diagonals = true}, 30},
               {{.nx = 5, .ny = 3, .jitter = 0.2, .shuffle = true}, 53}};
  const BoxDistribution box(g);
  const auto kinetic_flux = [&](const SideState& a, const SideState& b) { return box.flux(a, b); };
  const auto hllc = [](const SideState& a, const SideState& b) { return hllc_flux(a, b, g); };
  for (const auto& [shape, faces] : cases) {
    const Basin basin(kinetic, triangulate(shape), constant(1.0));
    const CellInterfaces interfaces(basin.mesh, basin.state.masses.v2dpar);
    ASSERT_EQ(interfaces.face_count(), faces);
    for (const auto& [kinetic_scheme, still] : {std::pair{true, false}, {false, false}, {true, true}, {false, true}}) {
      const double dry = kinetic_scheme ? 0.0 : single_dry_depth;
      std::vector<CellState> cells;
      for (int i = 0; i < basin.mesh.npoin; ++i) {
        const double depths[] = {0.0, 2e-7, 0.3, 2.0, 5e-7, 1.1, 0.0};
        double bottom = i % 3 == 0 ? 0.0 : 0.4 * std::abs(std::sin(1.9 * i));
        double h = depths[i % 7], speed = 1.0;
        if (still) {
          bottom = i % 4 == 1 ? 0.3 * std::abs(std::sin(1.9 * i)) : i == 6 ? 1.25 : 0.125 * (i % 5);
          h = std::max(0.0, 1.0 - bottom);
          speed = i % 9 == 4 ? 0.1 : 0.0;
        }
        cells.push_back(cell_state(h, speed * h * 8.0 * std::sin(0.7 * i), speed * h * 3.0 * std::cos(1.3 * i), bottom,
                                   kinetic_scheme ? dry_depth : single_dry_depth));
      }
      FluxBalance in_pairs(basin.mesh), in_fours(basin.mesh), one_at_a_time(basin.mesh);
      std::vector<double> paired_discharges(faces, -1.0), discharges(faces, 0.0);
      // Four at a time where the processor can, else two again.
      std::vector<double> discharges_in_fours(faces, -1.0);
      if (kinetic_scheme) {
        add_first_order_fluxes(in_pairs, interfaces, cells, box, paired_discharges, false);
        add_first_order_fluxes(in_fours, interfaces, cells, box, discharges_in_fours, has_wide_lanes());
        EXPECT_EQ(discharges_in_fours, paired_discharges);
      } else {
        add_hllc_fluxes(in_pairs, interfaces, cells, g, false);
        add_hllc_fluxes(in_fours, interfaces, cells, g, has_wide_lanes());
      }
      EXPECT_EQ(in_fours.volume, in_pairs.volume);
      EXPECT_EQ(in_fours.x_momentum, in_pairs.x_momentum);
      EXPECT_EQ(in_fours.y_momentum, in_pairs.y_momentum);
      const auto passes_none = [dry](const CellState& left, const CellState& right) {
        return left.h <= dry && right.h <= dry;
      };
      add_interface_fluxes(one_at_a_time, interfaces, cells, passes_none,
                           [&, kinetic_face = kinetic_scheme](int s, const SideState& left, const SideState& right) {
                             const InterfaceFlux flux = kinetic_face ? hydrostatic_flux(left, right, g, kinetic_flux)
                                                                     : hydrostatic_flux(left, right, g, hllc);
                             discharges[s] = interfaces.face(s).length * flux.leaving.mass;
                             return flux;
                           });
      EXPECT_EQ(in_pairs.volume, one_at_a_time.volume);
      EXPECT_EQ(in_pairs.x_momentum, one_at_a_time.x_momentum);
      EXPECT_EQ(in_pairs.y_momentum, one_at_a_time.y_momentum);
      if (kinetic_scheme) {
        EXPECT_EQ(paired_discharges, discharges);
      }
      if (!still) {
        EXPECT_GT(*std::ranges::max_element(one_at_a_time.volume), 0.1);
      }
    }
  }
}

/// The second order's balances, time step, faces' depths and discharges of `water` in `basin`, its faces two at a time
/// or, `wide`, four, keeping the faces' depths and discharges or not.
auto second_order_fluxes(Basin& basin, const CellInterfaces& interfaces, const ConservedState& water, bool wide,
                         bool carries_tracers) {
  KineticFluxes kinetic(basin.settings, interfaces, basin.state.flow.zf, carries_tracers, wide);
  FluxBalance balance(basin.mesh);
  const double dt = kinetic.flux_kinetic(balance, water, basin.state, 10.0);
  const std::vector<EndValues> hc(kinetic.hc().begin(), kinetic.hc().end());
  const std::vector<double> discharges(kinetic.fluxte().begin(), kinetic.fluxte().end());
  return std::tuple{balance.volume, balance.x_momentum, balance.y_momentum, dt, hc, discharges};
}

/// Without tracers the loop keeps neither depths nor discharges of the faces, and balances and step are those `traced`
/// gives, in pairs and in fours.
template <class Fluxes>
void expect_untraced_alike(Basin& basin, const CellInterfaces& interfaces, const ConservedState& water,
                           const Fluxes& traced) {
  for (const bool wide : {false, has_wide_lanes()}) {
    const auto untraced = second_order_fluxes(basin, interfaces, water, wide, false);
    EXPECT_EQ(std::get<0>(untraced), std::get<0>(traced));
    EXPECT_EQ(std::get<1>(untraced), std::get<1>(traced));
    EXPECT_EQ(std::get<2>(untraced), std::get<2>(traced));
    EXPECT_EQ(std::get<3>(untraced), std::get<3>(traced));
    EXPECT_TRUE(std::get<4>(untraced).empty() && std::get<5>(untraced).empty());
  }
}

TEST(KineticScheme, SecondOrderFacesInFoursGiveTheBitsOfTwo) {
  // Meshes whose faces leave 2, 1, 3 and 0 beyond the last group of four.
  const struct {
    Rectangle shape;
    int faces;
  } cases[] = {{{.nx = 4, .ny = 2, .jitter = 0.2, .random_diagonals = true}, 30},
               {{.nx = 5, .ny = 3, .jitter = 0.2, .shuffle = true}, 53},
               {{.nx = 4, .ny = 3, .jitter = 0.25, .shuffle = true, .random_diagonals = true}, 43},
               {{.nx = 6, .ny = 2, .jitter = 0.2}, 44}};
  for (const auto& [shape, faces] : cases) {
    // A smooth bed with a knoll, water from dry through films to deep, flowing every way.
    Basin basin(kinetic_second_order, triangulate(shape), constant(1.0),
                [](double x, double y) { return 0.3 * std::exp(-(x - 0.5) * (x - 0.5) - y * y) + 0.05 * x; });
    basin.settings.tracers.list.resize(1);
    const FeMesh& mesh = basin.mesh;
    const CellInterfaces interfaces(mesh, basin.state.masses.v2dpar);
    ASSERT_EQ(interfaces.face_count(), faces);
    ConservedState water(mesh.npoin);
    const double bank = 0.3 * std::ranges::max(mesh.x);  // dry below
    for (int i = 0; i < mesh.npoin; ++i) {
      const double depths[] = {0.0, 0.8, 0.3, 2.0, 5e-7, 1.1, 0.0, 1.4, 0.9};
      water.h[i] = mesh.x[i] < bank ? 0.0 : depths[i % 9] * (1.0 + 0.3 * std::sin(2.3 * i));
      water.qu[i] = water.h[i] * 1.5 * std::sin(0.7 * i);
      water.qv[i] = water.h[i] * 0.9 * std::cos(1.3 * i);
    }
    const auto fluxes = [&](bool wide, bool carries_tracers = true) {
      return second_order_fluxes(basin, interfaces, water, wide, carries_tracers);
    };
    // The faces repeated to fill the last group would show.
    for (const int end : interfaces.face(faces - 1).node) water.h[end] = 0.6;
    const auto in_pairs = fluxes(false), in_fours = fluxes(has_wide_lanes());
    EXPECT_EQ(in_fours, in_pairs);
    expect_untraced_alike(basin, interfaces, water, in_pairs);
    // The second order is at work: some faces are reconstructed, and some are left alone between dry cells.
    const auto& [volume, x_momentum, y_momentum, dt, hc, discharges] = in_pairs;
    int reconstructed = 0, between_dry = 0;
    for (int s = 0; s < faces; ++s) {
      const auto [left, right] = interfaces.face(s).node;
      if (hc[s][0] != water.h[left] || hc[s][1] != water.h[right]) ++reconstructed;
      if (water.h[left] == 0.0 && water.h[right] == 0.0) ++between_dry;
    }
    EXPECT_GE(reconstructed, 5);
    EXPECT_GT(between_dry, 0);
    EXPECT_LT(dt, 10.0);
    EXPECT_GT(*std::ranges::max_element(volume), 0.01);
  }
}

TEST(KineticScheme, StillWaterInPairsOrFoursGivesTheBitsOfItsReconstruction) {
  // Still water one metre deep to the west, on a level bed or on one that rises to the north under a level surface,
  // still water over a step in the middle (the same surface), flowing water beyond, dry land to the east. A face in a
  // still pair of faces may share its group of four with a moving one, and is then reconstructed there: the pairs and
  // the fours must agree to the bit. So must the balances without tracers, which pass over the velocities of still
  // water, and those with them, which do not. On a grid the triangles' gradients of a level surface are zeros; on a
  // jittered mesh they are not quite. Water of one depth over a bed that bends, whose surface does not lie level,
  // starts at rest too: the limiter leaves the bed without increments on some of its faces between cells of the same
  // depth on beds that differ, which still pass water. Cells of 8 m, beside those of 1 m, let the still faces across a
  // level surface know from the cells' marks alone that no nodal gradient of the surface can change their depths.
  const struct {
    double jitter, rise, bend;  // m a cell to the north and m a cell² about x = 1.5 cells, west of x = 3.5 cells
    bool level = true;          // the surface there, else the depth
    double cell = 1.0;          // m
  } cases[] = {{0.0, 0.0, 0.0},
               {0.2, 0.0, 0.0},
               {0.2, 0.02, 0.0},
               {0.0, 0.0, 0.05, false},
               {0.2, 0.0, 0.0, true, 8.0},
               {0.2, 0.02, 0.0, true, 8.0},
               {0.2, 0.0, 0.05, false, 8.0}};
  for (const auto& [jitter, rise, bend, level, cell] : cases) {
    const Rectangle shape{
        .nx = 12, .ny = 4, .dx = cell, .dy = cell, .jitter = jitter, .shuffle = true, .random_diagonals = true};
    const auto bed = [rise = rise, bend = bend, cell = cell](double east, double north) {
      const double x = east / cell, y = north / cell;
      return x > 3.5 && x < 5.5 ? 0.25 : x < 3.5 ? rise * y + bend * (x - 1.5) * (x - 1.5) : 0.0;
    };
    Basin basin(kinetic_second_order, triangulate(shape), constant(1.0), bed);
    basin.settings.tracers.list.resize(1);
    const FeMesh& mesh = basin.mesh;
    const CellInterfaces interfaces(mesh, basin.state.masses.v2dpar);
    ConservedState water(mesh.npoin);
    for (int i = 0; i < mesh.npoin; ++i) {
      const double x = mesh.x[i] / cell;
      const double still = x < 3.5 && !level ? 1.0 : 1.0 - bed(mesh.x[i], mesh.y[i]);
      water.h[i] = x > 10.5 ? 0.0 : x < 6.5 ? still : 0.5 + 0.1 * std::sin(1.7 * i);
      water.qu[i] = x > 6.5 && x < 10.5 ? water.h[i] * 0.8 * std::cos(0.9 * i) : 0.0;
      water.qv[i] = x > 6.5 && x < 10.5 ? water.h[i] * 0.4 * std::sin(2.1 * i) : 0.0;
    }
    const auto in_pairs = second_order_fluxes(basin, interfaces, water, false, true);
    EXPECT_EQ(second_order_fluxes(basin, interfaces, water, has_wide_lanes(), true), in_pairs);
    expect_untraced_alike(basin, interfaces, water, in_pairs);
    // Some pair lies where the water and its gradients are still (its nodes and theirs west of x = 3), in a four
    // with a face in moving water.
    const auto still = [&, cell = cell](int s) {
      const auto [left, right] = interfaces.face(s).node;
      return mesh.x[left] < 2.5 * cell && mesh.x[right] < 2.5 * cell;
    };
    const auto moving = [&, cell = cell](int s) {
      const auto [left, right] = interfaces.face(s).node;
      return mesh.x[left] > 6.5 * cell || mesh.x[right] > 6.5 * cell;
    };
    int mixed = 0;
    for (int s = 0; s + 4 <= interfaces.face_count(); s += 4)
      for (const int pair : {s, s + 2})
        if (still(pair) && still(pair + 1) && (moving(s) || moving(s + 1) || moving(s + 2) || moving(s + 3))) ++mixed;
    EXPECT_GT(mixed, 0);
    EXPECT_LT(std::get<3>(in_pairs), 10.0);
    if (rise != 0.0 || !level) continue;
    // Still water on a level bed stays still: no volume moves.
    const auto& [volume, x_momentum, y_momentum, dt, hc, discharges] = in_pairs;
    for (int s = 0; s < interfaces.face_count(); ++s) {
      if (still(s)) {
        EXPECT_EQ(discharges[s], 0.0) << s;
      }
    }
    for (int i = 0; i < mesh.npoin; ++i) {
      if (mesh.x[i] < 2.5 * cell) {
        EXPECT_EQ(volume[i], 0.0) << i;
      }
    }
  }
}

TEST(KineticScheme, SurfaceGradientsPastTheLargestDoubleGiveTheBitsOfTheReconstructionOnSmallCells) {
  // Cells of 20 cm on a level bed round a column of water so tall that the nodal gradients of the surface beside it
  // overflow. Their faces to the other cells, a metre deep, lie across a level surface, and on a grid some have no
  // offset to their middles along an infinite component: the reconstruction gives that end a NaN rise, and so no
  // depth. A pair of such faces in a four with the column's faces is reconstructed in full: pairs and fours, with
  // tracers or without, agree only if a level group lets no infinite gradient through, however small the cells.
  for (const double column : {1.5e308, 1.7e308}) {
    const Rectangle shape{.nx = 8, .ny = 6, .dx = 0.2, .dy = 0.2, .shuffle = true};
    Basin basin(kinetic_second_order, triangulate(shape), constant(1.0), constant(0.0));
    basin.settings.tracers.list.resize(1);
    const FeMesh& mesh = basin.mesh;
    const CellInterfaces interfaces(mesh, basin.state.masses.v2dpar);
    ConservedState water(mesh.npoin);
    for (int i = 0; i < mesh.npoin; ++i)
      water.h[i] = std::abs(mesh.x[i] - 0.8) < 0.01 && std::abs(mesh.y[i] - 0.6) < 0.01 ? column : 1.0;
    // The column's own cell gains NaN momentum, alike everywhere: the bits are compared.
    const auto bits_of = [](const auto& values) {
      std::vector<unsigned char> bits(values.size() * sizeof(values[0]));
      if (!values.empty()) std::memcpy(bits.data(), values.data(), bits.size());
      return bits;
    };
    const auto bits = [&](bool wide, bool carries_tracers) {
      const auto [volume, x_momentum, y_momentum, dt, hc, discharges] =
          second_order_fluxes(basin, interfaces, water, wide, carries_tracers);
      return std::tuple{bits_of(volume), bits_of(x_momentum), bits_of(y_momentum), dt, bits_of(hc)};
    };
    const auto in_pairs = bits(false, true);
    EXPECT_EQ(bits(has_wide_lanes(), true), in_pairs) << column;
    for (const bool wide : {false, has_wide_lanes()}) {
      const auto untraced = bits(wide, false);
      EXPECT_EQ(std::get<0>(untraced), std::get<0>(in_pairs)) << column;
      EXPECT_EQ(std::get<1>(untraced), std::get<1>(in_pairs)) << column;
      EXPECT_EQ(std::get<2>(untraced), std::get<2>(in_pairs)) << column;
    }
  }
}

/// After a step over mostly still water, the gradients' sweep marks the nodes it reaches, and the limiting pass leaves
/// the faces with an end it did not reach, whose triangles are level or dry: the balances of the next step are those
/// of a first one, to the bit, whether that step's water is still, sloping at rest, moving or drying, or its bed moved.
TEST(KineticScheme, AStepAfterStillWaterGivesTheBitsOfAFirstStep) {
  const Rectangle shape{.nx = 16, .ny = 4, .jitter = 0.2, .shuffle = true, .random_diagonals = true};
  const auto bed = [](double x, double y) { return x < 8.0 ? 0.03 * y + 0.01 * x : 0.0; };
  Basin basin(kinetic_second_order, triangulate(shape), constant(1.0), bed);
  const FeMesh& mesh = basin.mesh;
  const CellInterfaces interfaces(mesh, basin.state.masses.v2dpar);
  // Level over a rising bed to the west; then a surface sloping at rest, water moving, a film, dry land.
  const auto water_of = [&](double sloping, double speed, double film) {
    ConservedState water(mesh.npoin);
    for (int i = 0; i < mesh.npoin; ++i) {
      const double x = mesh.x[i], y = mesh.y[i];
      water.h[i] = x < 8.0    ? 1.0 - bed(x, y)
                   : x < 10.5 ? 1.0 + sloping * (x - 8.0)
                   : x < 13.0 ? 0.8
                   : x < 14.0 ? film
                              : 0.0;
      const bool moves = x > 10.5 && x < 14.0;
      water.qu[i] = moves ? water.h[i] * speed * std::cos(0.9 * i) : 0.0;
      water.qv[i] = moves ? water.h[i] * speed * std::sin(2.1 * i) : 0.0;
    }
    return water;
  };
  const ConservedState first = water_of(0.0, 0.0, 0.0);
  const ConservedState nexts[] = {water_of(0.0, 0.0, 0.0), water_of(0.04, 0.0, 0.0), water_of(0.04, 0.6, 0.0),
                                  water_of(-0.03, 0.6, 1e-7), water_of(0.0, 0.0, 0.02)};
  for (const bool wide : {false, has_wide_lanes()}) {
    for (const ConservedState& next : nexts) {
      KineticFluxes stepping(basin.settings, interfaces, basin.state.flow.zf, false, wide);
      FluxBalance before(mesh), after(mesh), fresh(mesh);
      stepping.flux_kinetic(before, first, basin.state, 10.0);
      const double dt = stepping.flux_kinetic(after, next, basin.state, 10.0);
      KineticFluxes once(basin.settings, interfaces, basin.state.flow.zf, false, wide);
      EXPECT_EQ(dt, once.flux_kinetic(fresh, next, basin.state, 10.0));
      EXPECT_EQ(after.volume, fresh.volume);
      EXPECT_EQ(after.x_momentum, fresh.x_momentum);
      EXPECT_EQ(after.y_momentum, fresh.y_momentum);
      // The same water once more: its cells keep their bits, and the triangles that added before add again.
      FluxBalance again(mesh);
      EXPECT_EQ(stepping.flux_kinetic(again, next, basin.state, 10.0), dt);
      EXPECT_EQ(again.volume, fresh.volume);
      EXPECT_EQ(again.x_momentum, fresh.x_momentum);
      EXPECT_EQ(again.y_momentum, fresh.y_momentum);
      // Then the same depths with the velocities turned: only the velocities change.
      ConservedState turned = next;
      std::swap(turned.qu, turned.qv);
      FluxBalance last(mesh), last_fresh(mesh);
      KineticFluxes turned_once(basin.settings, interfaces, basin.state.flow.zf, false, wide);
      EXPECT_EQ(stepping.flux_kinetic(last, turned, basin.state, 10.0),
                turned_once.flux_kinetic(last_fresh, turned, basin.state, 10.0));
      EXPECT_EQ(last.volume, last_fresh.volume);
      EXPECT_EQ(last.x_momentum, last_fresh.x_momentum);
      EXPECT_EQ(last.y_momentum, last_fresh.y_momentum);
    }
    // The bed of a flat basin tilts under still water, as a moving bed does, the depths kept: the cells keep their
    // depths and velocities but not their bottoms, and the triangles that were level slope.
    Basin flat(kinetic_second_order, triangulate(shape), constant(1.0));
    const CellInterfaces flat_interfaces(flat.mesh, flat.state.masses.v2dpar);
    ConservedState calm(flat.mesh.npoin);
    std::ranges::fill(calm.h, 1.0);
    const Vector zf = flat.state.flow.zf;
    KineticFluxes stepping(flat.settings, flat_interfaces, zf, false, wide);
    FluxBalance before(flat.mesh), after(flat.mesh), fresh(flat.mesh);
    stepping.flux_kinetic(before, calm, flat.state, 10.0);
    for (int i = 0; i < flat.mesh.npoin; ++i) flat.state.flow.zf[i] += 0.001 * flat.mesh.x[i];
    const double dt = stepping.flux_kinetic(after, calm, flat.state, 10.0);
    KineticFluxes once(flat.settings, flat_interfaces, zf, false, wide);  // from the bed of the start, as a run's
    EXPECT_EQ(dt, once.flux_kinetic(fresh, calm, flat.state, 10.0));
    EXPECT_NE(std::ranges::count(after.x_momentum, 0.0), flat.mesh.npoin);
    EXPECT_EQ(after.volume, fresh.volume);
    EXPECT_EQ(after.x_momentum, fresh.x_momentum);
    EXPECT_EQ(after.y_momentum, fresh.y_momentum);
  }
}

TEST(KineticScheme, SecondOrderStepIsBoundByTheFastestDrainOfAnyFace) {
  // Water of one depth on a level bed, at rest (its faces taken straight from the cells) or all moving at one velocity
  // (reconstructed to the cells' own values): each end of a face drains its part of the cell at (c + |un|) length /
  // area, and a cell on the boundary the whole of it besides, at its faces' fastest rate plus that of the boundary.
  const struct {
    double u, v;  // m/s
  } cases[] = {{0.0, 0.0}, {0.7, -0.3}, {-0.05, 2.5}};
  const Rectangle shape{.nx = 9, .ny = 5, .jitter = 0.2, .shuffle = true, .random_diagonals = true};
  for (const auto& [u, v] : cases) {
    const double depth = 1.5;
    Basin basin(kinetic_second_order, triangulate(shape), constant(depth));
    const FeMesh& mesh = basin.mesh;
    const CellInterfaces interfaces(mesh, basin.state.masses.v2dpar);
    ConservedState water(mesh.npoin);
    std::ranges::fill(water.h, depth);
    std::ranges::fill(water.qu, depth * u);
    std::ranges::fill(water.qv, depth * v);
    const double cell_u = depth * u * (1.0 / depth), cell_v = depth * v * (1.0 / depth);
    const double c = std::sqrt(1.5 * basin.settings.forcing.gravity) * std::sqrt(depth);
    const double courant = basin.settings.time.desired_courant;
    std::vector<double> rate(mesh.npoin, courant / 1e10);
    double fastest = courant / 1e10;
    const CellInterfaces::Columns face = interfaces.columns();
    for (int s = 0; s < interfaces.face_count(); ++s) {
      const double un = cell_u * face.nx[s] + cell_v * face.ny[s];
      const double outflow = std::max(0.01, c + std::abs(un)) * face.length[s];
      for (const auto& [node, area] :
           {std::pair{face.left[s], face.left_area[s]}, {face.right[s], face.right_area[s]}}) {
        rate[node] = std::max(rate[node], outflow / area);
        fastest = std::max(fastest, rate[node]);
      }
    }
    ASSERT_FALSE(interfaces.boundary.empty());
    for (const BoundaryFace& side : interfaces.boundary) {
      const double speed = std::max(0.01, c + std::hypot(cell_u, cell_v));
      fastest = std::max(fastest, rate[side.node] + speed * side.length / interfaces.area[side.node]);
    }
    for (const bool wide : {false, has_wide_lanes()})
      for (const bool traced : {false, true})
        EXPECT_EQ(std::get<3>(second_order_fluxes(basin, interfaces, water, wide, traced)), courant / fastest)
            << u << ' ' << v << ' ' << wide << ' ' << traced;
  }
}

/// The fastest of some rates, those which need not be divided out left aside, as a fold of `std::max`.
TEST(KineticScheme, FastestDrainDividesOutEveryRateThatMayBeFaster) {
  const double tiny = std::numeric_limits<double>::denorm_min(), inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double start;
    std::vector<std::pair<double, double>> outflows_and_areas;
  } cases[] = {
      {9e-11, {{1.0, 3.0}, {2.0, 6.0}, {std::nextafter(2.0, 3.0), 6.0}, {5.0, 15.000000000000002}}},
      {1.0, {{std::nextafter(7.0, 8.0), 7.0}, {7.0, std::nextafter(7.0, 6.0)}, {0.1, 0.1}}},
      {0.5, {{1.0, inf}, {inf, inf}, {nan, 2.0}, {1.0, nan}, {0.0, 0.0}, {3.0, 1e300}, {inf, 1e300}}},
      {1e-300, {{tiny, 1e-10}, {1e-310, 1e-12}, {3e-308, 1e-8}, {4.9e-324, 1e-320}}},
      {2.0, {{1e-300, 1e-310}, {0.5, 0.25}, {std::nextafter(1.0, 2.0), 0.5}}},
  };
  for (const auto& [start, rates] : cases) {
    FastestDrain fastest{start};
    double expected = start;
    for (const auto& [outflow, area] : rates) {
      expected = std::max(expected, outflow / area);
      // What the face loop divides out: a rate that the bar does not rule out.
      const double bound = fastest.bar * area;
      if (!(outflow < bound && bound >= std::numeric_limits<double>::min()))
        fastest.add(outflow / area);
      else
        EXPECT_LE(outflow / area, fastest.fastest) << outflow << " / " << area;
    }
    EXPECT_EQ(fastest.fastest, expected) << start;
  }
  // Every rate a rounding or two under the fastest, or over it, is divided out; those four roundings under it or
  // more may be left aside.
  for (const double area : {0.3, 1.0, 7.77, 1e-5, 3e8}) {
    const FastestDrain fastest{1.25};
    double outflow = 1.25 * area;
    for (int k = 0; k < 3; ++k, outflow = std::nextafter(outflow, 0.0))
      EXPECT_FALSE(outflow < fastest.bar * area) << area << ' ' << k;
    for (int k = 0; k < 16; ++k) outflow = std::nextafter(outflow, 0.0);
    EXPECT_TRUE(outflow < fastest.bar * area) << area;
  }
}

/// The limited increments of the surface at the ends of each face, balanced round each node, as the reconstructed
/// depths of the faces show them: against the limiter, the weights and the shares worked out face by face. The surface
/// stands in terraces over a sloping bed, so that many faces are level although the gradients of their nodes are not,
/// and groups of faces mix level faces with others; some points are dry.
TEST(KineticScheme, SurfaceIncrementsBalanceRoundEachNode) {
  for (const Rectangle& shape : {Rectangle{.nx = 9, .ny = 6, .jitter = 0.2, .shuffle = true, .random_diagonals = true},
                                 Rectangle{.nx = 12, .ny = 3, .jitter = 0.2}}) {
    const Field bed = [](double x, double y) { return 0.1 * x - 0.05 * y; };
    Basin basin(kinetic_second_order, triangulate(shape), constant(1.0), bed);
    const FeMesh& mesh = basin.mesh;
    const CellInterfaces interfaces(mesh, basin.state.masses.v2dpar);
    const Vector& zf = basin.state.flow.zf;
    ConservedState water(mesh.npoin);
    for (int i = 0; i < mesh.npoin; ++i) {
      const double terrace = 1.5 + 0.2 * std::floor(0.5 * mesh.x[i]) + (mesh.y[i] > 2.0 ? 0.1 : 0.0);
      water.h[i] = i % 13 == 4 ? 0.0 : std::max(0.0, terrace - zf[i]);
      water.qu[i] = 0.2 * water.h[i];
    }
    // The faces go in twos and in fours.
    KineticFluxes pairs(basin.settings, interfaces, zf, true, false), fours(basin.settings, interfaces, zf, true);
    for (KineticFluxes* kinetic : {&pairs, &fours}) {
      FluxBalance balance(mesh);
      kinetic->flux_kinetic(balance, water, basin.state, 10.0);
    }
    const KineticFluxes& kinetic = pairs;

    std::vector<CellState> cells(mesh.npoin);
    fill_cell_states(cells, water, zf, dry_depth);
    FlowGradients gradients(interfaces);
    gradients.compute(cells, true, 0.0, {}, {});
    const std::span<const EndValues> dsz = kinetic.dsz();
    const auto deep = [&](int s) {
      const auto [l, r] = interfaces.face(s).node;
      const CellState &a = cells[l], &b = cells[r];
      return a.h > 0.0 && b.h > 0.0 && a.z < b.z + b.h && b.z < a.z + a.h &&
             std::min(a.h, b.h) > 2.0 * std::max(std::abs(dsz[s][0]), std::abs(dsz[s][1]));
    };
    const auto rises = [&](int s) {
      const auto [l, r] = interfaces.face(s).node;
      const PlaneVector offset{0.5 * (mesh.x[r] - mesh.x[l]), 0.5 * (mesh.y[r] - mesh.y[l])};
      const double along = 0.5 * ((cells[r].h + cells[r].z) - (cells[l].h + cells[l].z));
      return EndValues{limit_level({offset.dot(gradients.nodal()[l].surface), along}),
                       limit_level({-offset.dot(gradients.nodal()[r].surface), -along})};
    };
    std::vector<double> up(mesh.npoin), down(mesh.npoin);
    int level = 0, sloping = 0;
    for (int s = 0; s < interfaces.face_count(); ++s) {
      if (!deep(s)) continue;
      const EndValues rise = rises(s);
      for (const int end : {0, 1}) {
        const double amount = interfaces.end_area(s, end) * rise[end];
        (amount > 0.0 ? up : down)[interfaces.face(s).node[end]] += std::abs(amount);
      }
      const auto [l, r] = interfaces.face(s).node;
      const bool steep = gradients.nodal()[l].surface.dot(gradients.nodal()[l].surface) > 0.0;
      if (cells[l].h + cells[l].z == cells[r].h + cells[r].z && steep) ++level;
      if (rise[0] != 0.0) ++sloping;
    }
    std::vector<double> share(mesh.npoin), balanced(mesh.npoin);
    for (int i = 0; i < mesh.npoin; ++i)
      share[i] = up[i] > down[i] ? down[i] / up[i] : down[i] > up[i] ? -(up[i] / down[i]) : 1.0;
    for (int s = 0; s < interfaces.face_count(); ++s) {
      const bool reconstructed = deep(s);
      const EndValues rise = reconstructed ? rises(s) : EndValues{};
      for (const int end : {0, 1}) {
        const int node = interfaces.face(s).node[end];
        const bool kept = std::signbit(share[node]) ? rise[end] < 0.0 : rise[end] > 0.0;
        const double surface = kept ? rise[end] * std::abs(share[node]) : rise[end];
        const double depth = cells[node].h + surface - (reconstructed ? dsz[s][end] : 0.0);
        EXPECT_EQ(pairs.hc()[s][end], depth > 0.0 ? depth : 0.0) << "face " << s << " end " << end;
        EXPECT_EQ(fours.hc()[s][end], pairs.hc()[s][end]);
        balanced[node] += interfaces.end_area(s, end) * surface;
      }
    }
    // Round every node the weighted increments cancel, and both kinds of face are there.
    for (int i = 0; i < mesh.npoin; ++i) EXPECT_NEAR(balanced[i], 0.0, 1e-14 * (1.0 + up[i] + down[i])) << i;
    EXPECT_GT(level, 5);
    EXPECT_GT(sloping, 5);
  }
}

/// The HLLC flux of two faces side by side, each against the flux of one face alone, for every pair of wave patterns:
/// among them a left side that moves along the normal while the contact moves against it, with velocity 0 and -0, for
/// which both waves must be known, beside lanes that need one.
TEST(FiniteVolumeFluxes, HllcInLanesGivesTheBitsOfEveryWavePattern) {
  const SideState sides[][2] = {
      {{.h = 1.0}, {.h = 1.0}},                                      // at rest
      {{.h = 2.0, .ut = 0.1}, {.h = 0.5, .ut = -0.2}},               // dam break
      {{.h = 0.2, .un = 0.5, .ut = 0.3}, {.h = 3.0}},                // the contact against the left water
      {{.h = 0.1, .un = 3.0}, {.h = 5.0}},                           // which is a torrent
      {{.h = 0.2, .un = 0.0}, {.h = 3.0, .un = -0.1}},               // the same from rest
      {{.h = 0.2, .un = -0.0}, {.h = 3.0}},                          // and with -0
      {{.h = 1.0, .un = 0.5, .ut = 0.1}, {.h = 0.0}},                // dry on the right
      {{.h = 0.0}, {.h = 1.0, .un = -0.5}},                          // dry on the left
      {{.h = 1.0, .un = 10.0, .ut = 0.2}, {.h = 0.8, .un = 9.0}},    // faster than the waves, along the normal
      {{.h = 1.0, .un = -10.0}, {.h = 1.2, .un = -9.0, .ut = 0.1}},  // and against it
      {{.h = 1.0, .un = 2.0}, {.h = 1.0, .un = -2.0}},               // two bores
      {{.h = 5e-7}, {.h = 2e-7}},                                    // films
      {{.h = 0.1, .ut = 0.3}, {.h = 0.1, .ut = -0.2}},               // at rest, at a depth whose square is rounded
      {{.h = 0.7, .un = -0.0}, {.h = 0.7, .un = -0.0}},              // and with -0
  };
  const double root_g = std::sqrt(g);
  for (const auto& first : sides)
    for (const auto& second : sides) {
      const auto lanes = [&](int side) {
        const SideState &a = first[side], &b = second[side];
        return LaneSides<Lanes>{
            .h = {a.h, b.h}, .un = {a.un, b.un}, .ut = {a.ut, b.ut}, .root_h = {a.root_h, b.root_h}};
      };
      const LaneFlux<Lanes> both = hllc_flux(lanes(0), lanes(1), root_g, g);
      for (int k = 0; const auto& pair : {first, second}) {
        const NormalFlux alone = hllc_flux(pair[0], pair[1], g);
        EXPECT_EQ(both.mass[k], alone.mass);
        EXPECT_EQ(both.normal[k], alone.normal);
        EXPECT_EQ(both.tangential[k], alone.tangential);
        ++k;
      }
    }
}

/// The viscous sums that skip the triangles whose cells have no discharge are those of every triangle, by one solver
/// from step to step: a lake wholly at rest, then one where only a corner of the first triangle moves, so few that the
/// triangles are found from those of each moving node; then one with dry land, some moving points, one along y alone,
/// and a dry point that keeps a discharge, too many for that; then again few, a corner of the last triangle, or the
/// first and the last nodes, which give their triangles in an order of their own.
TEST(KineticScheme, ViscousTermsSkipOnlyWaterAtRest) {
  const Basin basin(kinetic, triangulate({.nx = 6, .ny = 4, .jitter = 0.2, .shuffle = true}), constant(1.0));
  const CellInterfaces interfaces(basin.mesh, basin.state.masses.v2dpar);
  const int n = basin.mesh.npoin, first = basin.mesh.ikle(0, 0), last = basin.mesh.ikle(basin.mesh.nelem - 1, 2);
  const std::function<bool(int)> patterns[] = {[](int) { return false; }, [first](int i) { return i == first; },
                                               [](int i) { return i % 11 == 3 || i == 10; },  // 10 is dry
                                               [last](int i) { return i == last; },
                                               [n](int i) { return i == 0 || i == n - 1; }};
  // The sums that skip by one solver for all, as a run keeps it from step to step; the other sweeps without the wide
  // registers, to the same bits.
  FlowGradients every(interfaces, false), skipping(interfaces);
  for (const auto& moves : patterns) {
    ConservedState water(n);
    for (int i = 0; i < n; ++i) {
      water.h[i] = i % 5 == 0 && i != 0 && i != first && i != last ? 0.0 : 1.0 + 0.1 * std::sin(i);
      water.qu[i] = moves(i) ? 0.3 * std::cos(i) : 0.0;
      water.qv[i] = moves(i) ? -0.2 : 0.0;
    }
    const bool some_move = moves(3);
    if (some_move) water.qu[14] = 0.0;  // moves along y alone
    std::vector<CellState> cells(n);
    std::vector<std::uint8_t> moving(n);
    fill_cell_states(cells, water, basin.state.flow.zf, dry_depth, moving);
    if (some_move) {
      EXPECT_EQ(moving[10], 1);
      EXPECT_EQ(moving[14], 1);
      EXPECT_EQ(moving[1], 0);
    }
    std::vector<double> every_x(n), every_y(n), skipping_x(n), skipping_y(n);
    every.add_viscous_terms(cells, 0.5, every_x, every_y);
    skipping.add_viscous_terms(cells, 0.5, skipping_x, skipping_y, moving);
    EXPECT_EQ(skipping_x, every_x);
    EXPECT_EQ(skipping_y, every_y);
    // Not a test of zeros against zeros where anything moves.
    const bool pushed = std::ranges::any_of(every_x, [](double f) { return std::abs(f) > 1e-6; });
    EXPECT_EQ(pushed, std::ranges::count(moving, 1) > 0);
  }
}

/// The nodal gradients of the second order are the means by area of those of the triangles round each node, worked
/// out here triangle by triangle, and its viscous terms those of the first order: on water that is still in places,
/// level and moving as one in others, level with shearing velocities, sloping at rest, and dry; on still water, on
/// water moving everywhere, on level water of which one velocity alone varies, and on still water but for a corner,
/// one corner after the other; each after the others, so that no sum may keep what an earlier one left.
/// A cell keeps the bits of its depth, velocities and bottom, or it does not: a −0 for a +0 is a change.
TEST(KineticScheme, CellsThatKeepTheirBitsAreMarkedSettled) {
  const Basin basin(kinetic_second_order, triangulate({.nx = 3, .ny = 2}), constant(1.0));
  const int n = basin.mesh.npoin;
  ConservedState before(n);
  for (int i = 0; i < n; ++i) {
    before.h[i] = 1.0 + 0.1 * i;
    before.qu[i] = i % 2 == 0 ? 0.0 : 0.2 * i;
    before.qv[i] = -0.1;
  }
  ConservedState after = before;
  after.h[1] += 1e-12;  // the depth, and with it both velocities
  after.qu[2] = -0.0;   // the sign of a zero velocity
  after.qu[3] *= 1.5;   // one velocity
  after.qv[4] = 0.3;
  Vector zf = basin.state.flow.zf;
  std::vector<CellState> cells(n);
  std::vector<std::uint8_t> still(n), settled(n, 7);
  fill_cell_states_at_rest(cells, before, zf, dry_depth, still);
  zf[5] += 0.5;  // the bottom
  fill_cell_states_at_rest(cells, after, zf, dry_depth, still, settled);
  for (int i = 0; i < n; ++i) EXPECT_EQ(settled[i], i < 1 || i > 5) << i;
  EXPECT_EQ(cells[5].z, zf[5]);
}

TEST(KineticScheme, NodalGradientsAreTheMeansOfTheTriangles) {
  const Basin basin(kinetic_second_order,
                    triangulate({.nx = 8, .ny = 6, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
                    constant(1.0), [](double x, double) { return 0.05 * x; });
  const FeMesh& mesh = basin.mesh;
  const CellInterfaces interfaces(mesh, basin.state.masses.v2dpar);
  const Vector& zf = basin.state.flow.zf;
  const int n = mesh.npoin;
  ConservedState water(n);
  for (int i = 0; i < n; ++i) {
    const double x = mesh.x[i], y = mesh.y[i];
    const double surface = x < 4.0 ? 1.0 : 1.0 + 0.1 * (x - 4.0);  // level, then sloping
    water.h[i] = x > 7.5 && y < 1.5 ? 0.0 : surface - zf[i];
    const double u = y < 2.0 ? 0.0 : y < 4.0 ? 0.3 : 0.3 + 0.2 * std::sin(3.0 * x);  // still, as one, shearing
    water.qu[i] = water.h[i] * u;
    water.qv[i] = water.h[i] * (y < 4.0 ? 0.0 : -0.1 * x);
  }
  std::vector<CellState> mixed(n), still(n), moving(n), sheared(n), calm_west(n), calm_east(n), west_moving(n);
  fill_cell_states(mixed, water, zf, dry_depth);
  for (int i = 0; i < n; ++i) {
    still[i] = {.h = 2.0 - zf[i], .z = zf[i]};
    moving[i] = {.h = 1.0 + 0.01 * i, .u = std::sin(i), .v = 0.5, .z = zf[i]};
    // Level, with one velocity the same everywhere and the other not: each of the two makes the gradients.
    const bool west = mesh.x[i] < 4.0;
    sheared[i] = {.h = 2.0 - zf[i], .u = west ? 0.5 : std::sin(i), .v = west ? std::sin(i) : 0.5, .z = zf[i]};
    // Still but for a corner, one after the other: the nodes of the first corner must lose what it gave them.
    calm_west[i] = {.h = 2.0 - zf[i], .u = mesh.x[i] < 1.5 ? 0.1 * mesh.y[i] : 0.0, .z = zf[i]};
    calm_east[i] = {.h = 2.0 - zf[i], .v = mesh.x[i] > 6.5 ? 0.1 * mesh.y[i] : 0.0, .z = zf[i]};
    west_moving[i] = {.h = 2.0 - zf[i], .u = mesh.x[i] < 5.0 ? std::sin(i) : 0.0, .z = zf[i]};
  }
  // Both builds of the sweep, each through every order of its two kinds.
  for (const bool wide : {false, has_wide_lanes()}) {
    FlowGradients reused(interfaces, wide);
    FlowGradients* gradients = &reused;
    const std::vector<CellState>* last = nullptr;  // the cells of the last call
    const auto check = [&](const std::vector<CellState>& cells) {
      std::vector<FlowGradients::Nodal> means(n);
      int level = 0;
      for (int e = 0; e < mesh.nelem; ++e) {
        const std::array nodes{mesh.ikle(e, 0), mesh.ikle(e, 1), mesh.ikle(e, 2)};
        const CellState &a = cells[nodes[0]], &b = cells[nodes[1]], &c = cells[nodes[2]];
        if (a.h <= 0.0 && b.h <= 0.0 && c.h <= 0.0) continue;
        const BasisGradients basis = basis_gradients(mesh, e);
        const auto gradient = [&](double first, double second, double third) {
          const double rise1 = second - first, rise2 = third - first;
          return PlaneVector{basis.x[1] * rise1 + basis.x[2] * rise2, basis.y[1] * rise1 + basis.y[2] * rise2};
        };
        const PlaneVector surface = gradient(a.h + a.z, b.h + b.z, c.h + c.z), u = gradient(a.u, b.u, c.u),
                          v = gradient(a.v, b.v, c.v);
        if (surface.dot(surface) + u.dot(u) + v.dot(v) == 0.0) ++level;
        const double area = mesh.surfac[e];
        for (const int node : nodes)
          for (auto [sum, term] :
               {std::pair{&means[node].surface, surface}, {&means[node].u, u}, {&means[node].v, v}}) {
            sum->x += area * term.x;
            sum->y += area * term.y;
          }
      }
      std::vector<double> x_momentum(n), y_momentum(n), first_x(n), first_y(n);
      // The marks of the cells at rest, which the sweep leaves on the nodes whose velocities' gradients are nil too.
      std::vector<std::uint8_t> still_marks(n);
      for (int i = 0; i < n; ++i) still_marks[i] = cells[i].u == 0.0 && cells[i].v == 0.0;
      // The cells that keep the bits of the last call, which a sweep after a marked one passes over.
      std::vector<std::uint8_t> settled(last ? n : 0);
      const auto bits = [](double value) { return std::bit_cast<std::uint64_t>(value); };
      for (int i = 0; last && i < n; ++i) {
        const CellState &now = cells[i], &was = (*last)[i];
        settled[i] = bits(now.h) == bits(was.h) && bits(now.u) == bits(was.u) && bits(now.v) == bits(was.v) &&
                     bits(now.z) == bits(was.z);
      }
      last = &cells;
      gradients->compute(cells, true, 0.4, x_momentum, y_momentum, still_marks, settled);
      gradients->add_viscous_terms(cells, 0.4, first_x, first_y);
      int marked = 0;
      for (int i = 0; i < n; ++i) {
        const double scale = (1.0 / 3.0) / interfaces.area[i];
        const FlowGradients::Nodal& nodal = gradients->nodal()[i];
        for (auto [kept, sum] :
             {std::pair{nodal.surface, means[i].surface}, {nodal.u, means[i].u}, {nodal.v, means[i].v}}) {
          EXPECT_EQ(kept.x, scale * sum.x) << i;
          EXPECT_EQ(kept.y, scale * sum.y) << i;
        }
        const PlaneVector du = means[i].u, dv = means[i].v;
        const bool at_rest = cells[i].u == 0.0 && cells[i].v == 0.0 && du.x == 0.0 && du.y == 0.0 && dv.x == 0.0 &&
                             dv.y == 0.0 && std::isfinite(means[i].surface.x) && std::isfinite(means[i].surface.y);
        EXPECT_EQ(still_marks[i], at_rest) << i;
        marked += at_rest;
      }
      if (&cells == &still) {
        EXPECT_EQ(marked, n);
      } else if (&cells == &moving) {
        EXPECT_EQ(marked, 0);
      } else if (&cells == &mixed) {
        EXPECT_GT(marked, 5);
        EXPECT_LT(marked, n - 5);
      }
      EXPECT_EQ(x_momentum, first_x);
      EXPECT_EQ(y_momentum, first_y);
      return level;
    };
    // Mostly still water is followed by a sweep that marks the nodes it reaches, water moving mostly by one that does
    // not: every order of the two comes. Water that repeats itself, or changes only in part, is swept after a marked
    // sweep only where it changed and where that sweep added.
    for (const auto* cells :
         {&still, &moving, &mixed, &mixed, &still, &mixed, &moving, &still, &sheared, &mixed, &still, &calm_west,
          &calm_east, &calm_west, &calm_west, &still, &west_moving, &calm_east, &calm_east}) {
      const int level = check(*cells);
      if (cells == &still) {
        EXPECT_EQ(level, mesh.nelem);
      } else if (cells == &moving || cells == &sheared) {
        EXPECT_EQ(level, 0);
      } else if (cells == &calm_west || cells == &calm_east) {
        EXPECT_GT(level, mesh.nelem / 2);
        EXPECT_LT(level, mesh.nelem - 5);
      } else {
        EXPECT_GT(level, 10);
        EXPECT_LT(level, mesh.nelem / 2);
      }
    }
    // A first sweep takes its kind from a sample of the triangles: still water is swept with marks, moving water in
    // place, to the same means.
    for (const auto* cells : {&still, &calm_west, &moving, &mixed}) {
      FlowGradients first(interfaces, wide);
      gradients = &first;
      last = nullptr;
      check(*cells);
      if (cells == &still || cells == &moving) {
        EXPECT_EQ(first.reached().empty(), cells == &moving);
      }
    }
  }
}

/// A small jittered patch for the viscous terms.
constexpr Rectangle viscous_patch{.nx = 8, .ny = 5, .jitter = 0.2, .shuffle = true, .random_diagonals = true};

/// A shore over it: deep water, water a tenth as deep, films at and under the dry depth, and dry land, m.
double shore_depth(int point) {
  const double depths[] = {2.0, 0.15, 3e-6, dry_depth, 4e-7, 0.0, 1.1};
  return depths[(point * 5 + point / 7) % 7];
}

/// The viscous terms move momentum without making any: their sum over the mesh is nil, with both sweeps alike. Where
/// the triangles are wet and of depths within a factor of three, they are the linear finite-element form of
/// ∇·(ν h ∇u) at each triangle's mean depth; points too shallow to have a velocity take nothing.
TEST(KineticScheme, ViscousTermsConserveMomentumAndTakeNothingToDryPoints) {
  const Basin basin(kinetic, triangulate(viscous_patch), constant(1.0));
  const FeMesh& mesh = basin.mesh;
  const CellInterfaces interfaces(mesh, basin.state.masses.v2dpar);
  const int n = mesh.npoin;
  const double nu = 0.7;
  const auto velocities = [&](std::vector<CellState>& cells) {
    for (int i = 0; i < n; ++i) {
      if (cells[i].h <= dry_depth) continue;
      cells[i].u = std::sin(0.9 * mesh.x[i]) + 0.3 * mesh.y[i];
      cells[i].v = std::cos(1.3 * mesh.y[i]) - 0.2 * mesh.x[i] * mesh.y[i];
    }
  };
  // The Part's form, from the basis gradients of each triangle worked out here.
  const auto plain_form = [&](const std::vector<CellState>& cells, std::vector<double>& fx, std::vector<double>& fy) {
    for (int e = 0; e < mesh.nelem; ++e) {
      const int p[3] = {mesh.ikle(e, 0), mesh.ikle(e, 1), mesh.ikle(e, 2)};
      const double twice_area = (mesh.x[p[1]] - mesh.x[p[0]]) * (mesh.y[p[2]] - mesh.y[p[0]]) -
                                (mesh.x[p[2]] - mesh.x[p[0]]) * (mesh.y[p[1]] - mesh.y[p[0]]);
      double gx[3], gy[3], ux = 0, uy = 0, vx = 0, vy = 0;
      for (int k = 0; k < 3; ++k) {
        const int b = p[(k + 1) % 3], c = p[(k + 2) % 3];
        gx[k] = (mesh.y[b] - mesh.y[c]) / twice_area;
        gy[k] = (mesh.x[c] - mesh.x[b]) / twice_area;
        ux += gx[k] * cells[p[k]].u, uy += gy[k] * cells[p[k]].u;
        vx += gx[k] * cells[p[k]].v, vy += gy[k] * cells[p[k]].v;
      }
      const double f = 0.5 * std::abs(twice_area) * nu * (cells[p[0]].h + cells[p[1]].h + cells[p[2]].h) / 3.0;
      for (int k = 0; k < 3; ++k) {
        fx[p[k]] -= f * (ux * gx[k] + uy * gy[k]);
        fy[p[k]] -= f * (vx * gx[k] + vy * gy[k]);
      }
    }
  };
  FlowGradients gradients(interfaces);
  std::vector<CellState> cells(n);
  for (int i = 0; i < n; ++i) cells[i].h = 1.0 + 0.4 * std::sin(1.7 * i);  // 0.6 to 1.4 m
  velocities(cells);
  std::vector<double> fx(n), fy(n), plain_x(n), plain_y(n);
  gradients.add_viscous_terms(cells, nu, fx, fy);
  plain_form(cells, plain_x, plain_y);
  double scale = 0;
  for (int i = 0; i < n; ++i) scale = std::max({scale, std::abs(plain_x[i]), std::abs(plain_y[i])});
  ASSERT_GT(scale, 0.1);
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(fx[i], plain_x[i], 1e-13 * scale) << i;
    EXPECT_NEAR(fy[i], plain_y[i], 1e-13 * scale) << i;
  }

  // A shore.
  for (int i = 0; i < n; ++i) {
    cells[i] = {.h = shore_depth(i)};
  }
  velocities(cells);
  std::vector<double> sx(n), sy(n), nx(n), ny(n);
  gradients.add_viscous_terms(cells, nu, sx, sy);
  gradients.compute(cells, true, nu, nx, ny);
  EXPECT_EQ(nx, sx);
  EXPECT_EQ(ny, sy);
  double sum_x = 0, sum_y = 0, largest = 0;
  for (int i = 0; i < n; ++i) {
    sum_x += sx[i], sum_y += sy[i];
    largest = std::max({largest, std::abs(sx[i]), std::abs(sy[i])});
    if (cells[i].h <= dry_depth) {
      EXPECT_TRUE(sx[i] == 0.0 && sy[i] == 0.0) << i << " at " << cells[i].h << " m";
    }
  }
  ASSERT_GT(largest, 1e-3);
  EXPECT_LT(std::abs(sum_x), 1e-13 * largest * n);
  EXPECT_LT(std::abs(sum_y), 1e-13 * largest * n);
}

// The step that the diffusion allows keeps the step times the fastest decay of the viscous term, found here by power
// iteration over the term itself, within half the limit of the plain update (2, or 1 / (1 - θ) below θ = 1/2), on a
// jittered mesh and over a shore, and is not far under it.
TEST(KineticScheme, ViscousStepKeepsTheDiffusionWithinItsExplicitLimit) {
  const Basin basin(kinetic, triangulate(viscous_patch), constant(1.0));
  const FeMesh& mesh = basin.mesh;
  const CellInterfaces interfaces(mesh, basin.state.masses.v2dpar);
  const int n = mesh.npoin;
  const double nu = 0.7;
  const auto fastest_decay = [&](const std::vector<CellState>& still) {
    FlowGradients gradients(interfaces);
    // Column j of the rate at which the term changes each velocity: the velocity 1 at point j.
    std::vector<std::vector<double>> rate(n, std::vector<double>(n, 0.0));
    for (int j = 0; j < n; ++j) {
      if (still[j].h <= dry_depth) continue;
      std::vector<CellState> cells = still;
      cells[j].u = 1.0;
      std::vector<double> fx(n), fy(n);
      gradients.add_viscous_terms(cells, nu, fx, fy);
      for (int i = 0; i < n; ++i)
        if (still[i].h > dry_depth) rate[i][j] = -fx[i] / (interfaces.area[i] * still[i].h);
    }
    std::vector<double> x(n, 1.0), y(n);
    for (int i = 0; i < n; ++i) x[i] = std::sin(3.1 * i) + 1.5;
    double lambda = 0.0;
    for (int iteration = 0; iteration < 5000; ++iteration) {
      double norm = 0.0;
      for (int i = 0; i < n; ++i) {
        y[i] = 0.0;
        for (int j = 0; j < n; ++j) y[i] += rate[i][j] * x[j];
        norm += y[i] * y[i];
      }
      double previous = 0.0;
      for (int i = 0; i < n; ++i) previous += x[i] * x[i];
      lambda = std::sqrt(norm / previous);
      for (int i = 0; i < n; ++i) x[i] = y[i] / std::sqrt(norm);
    }
    return lambda;
  };
  std::vector<CellState> deep(n), shore(n);
  for (int i = 0; i < n; ++i) {
    deep[i].h = 1.0 + 0.4 * std::sin(1.7 * i);  // 0.6 to 1.4 m
    shore[i].h = shore_depth(i);
  }
  for (const auto& [name, cells] : {std::pair{"deep", &deep}, std::pair{"shore", &shore}}) {
    std::vector<double> h(n);
    for (int i = 0; i < n; ++i) h[i] = (*cells)[i].h;
    const double lambda = fastest_decay(*cells);
    ASSERT_GT(lambda, 0.0);
    for (const double newmark : {1.0, 0.5, 0.25}) {
      SCOPED_TRACE(compose("{} water, Newmark coefficient {}", name, newmark));
      const ViscousTimeStep viscous(interfaces, nu, newmark);
      const double half_limit = newmark < 0.5 ? 0.5 / (1.0 - newmark) : 1.0;
      const double step = viscous.step(h, 1.0, 1e30);
      EXPECT_LE(step * lambda, half_limit);
      EXPECT_GE(step * lambda, 0.4 * half_limit);
      EXPECT_NEAR(viscous.step(h, 0.5, 1e30), 0.5 * step, 1e-15 * step);
      // Whether the points are looked at or not, the step that the waves allow is cut to the same.
      for (const double share : {0.01, 0.3, 0.99, 1.5, 100.0})
        EXPECT_EQ(std::min(share * step, viscous.step(h, 1.0, share * step)), std::min(share, 1.0) * step) << share;
    }
  }
}

TEST(KineticScheme, PassesTheImposedDischarge) {
  for (const double un : {-10.0, -1.0, 0.0, 0.5}) {
    const FaceCondition imposed{.depth = ConditionKind::free, .velocity = ConditionKind::dirichlet, .vbor = un};
    EXPECT_NEAR(kinetic_boundary_flux(imposed, {.h = 1.0}, {0.0, 1.0}, BoxDistribution(g)).flux.mass, un, 1e-9);
  }
}

/// The bottom's increments of a plane bed on an irregular mesh: the slopes that keep no gradient of the triangles give
/// those of the kept ones to the bit; each increment is the exact rise to the middle of its segment, or that rise
/// scaled down; round every node the weighted increments cancel, and those of the lighter sign keep their rise.
TEST(KineticScheme, BottomIncrementsOfAPlaneBedBalanceRoundEachNode) {
  struct Row {
    double along_x, along_y;
  };
  for (const Row row : {Row{0.0, 0.0}, Row{0.3, -0.2}, Row{-1e-3, 0.05}}) {
    const Field bed = [&](double x, double y) { return 1.0 + row.along_x * x + row.along_y * y; };
    const Basin basin(kinetic_second_order,
                      triangulate({.nx = 9, .ny = 7, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
                      constant(1.0), bed);
    const FeMesh& mesh = basin.mesh;
    const CellInterfaces interfaces(mesh, basin.state.masses.v2dpar);
    const Vector& zf = basin.state.flow.zf;
    FieldGradients kept(interfaces), worked_out(interfaces);
    kept.compute(zf);
    worked_out.compute_at_nodes(zf);
    const std::vector<EndValues> dsz = gradz(zf, interfaces);
    std::vector<double> weighted(mesh.npoin), scale(mesh.npoin);
    std::vector<int> scaled_signs(mesh.npoin);  // bit 0: a positive increment was scaled, bit 1: a negative one
    for (int s = 0; s < mesh.nsegment; ++s)
      for (const int end : {0, 1}) {
        const Slope slope = worked_out.slope(s, end, zf);
        EXPECT_EQ(slope.nodal, kept.slope(s, end).nodal);
        EXPECT_EQ(slope.element, kept.slope(s, end).element);
        const auto [node, other] =
            end == 0 ? interfaces.face(s).node : std::array{interfaces.face(s).node[1], interfaces.face(s).node[0]};
        const double rise =
            0.5 * (row.along_x * (mesh.x[other] - mesh.x[node]) + row.along_y * (mesh.y[other] - mesh.y[node]));
        const double increment = dsz[s][end], tolerance = 1e-12 * (1.0 + std::abs(rise));
        EXPECT_GE(increment * rise, 0.0) << s << ' ' << end;
        EXPECT_LE(std::abs(increment), std::abs(rise) + tolerance) << s << ' ' << end;
        if (std::abs(increment - rise) > tolerance) scaled_signs[node] |= rise > 0.0 ? 1 : 2;
        weighted[node] += interfaces.end_area(s, end) * increment;
        scale[node] += interfaces.end_area(s, end) * std::abs(rise);
      }
    for (int i = 0; i < mesh.npoin; ++i) {
      EXPECT_NEAR(weighted[i], 0.0, 1e-12 * (1.0 + scale[i])) << i;
      EXPECT_NE(scaled_signs[i], 3) << i;
    }
    if (row.along_x == 0.0 && row.along_y == 0.0) {
      for (const EndValues& pair : dsz) EXPECT_EQ(pair, (EndValues{0.0, 0.0}));
    }
  }
}

// Each limiter against its formula, with the far increment (1 + β) nodal − β element: minmod keeps the smaller of
// the far and near increments where they agree in sign; van Albada blends the near one and the unblended nodal one by
// the squares of the other, and gives 0 where far and near disagree, but not where one of them is 0.
TEST(KineticScheme, SlopeLimiters) {
  struct Row {
    SlopeLimiter limiter;
    double beta, nodal, element, limited;
  };
  using enum SlopeLimiter;
  const Row rows[] = {
      {minmod, 1.0, 1.0, 1.0, 1.0},       {minmod, 1.0, 1.0, -1.0, 0.0},  // far 3 against −1
      {minmod, 0.0, 2.0, 3.0, 2.0},       {minmod, 1.0, 2.0, 3.0, 1.0},   // far 1
      {minmod, 1.0, 1.0, 3.0, 0.0},       {minmod, 1.0, -4.0, 0.0, 0.0},  // far −1 against 3; no near increment
      {van_albada, 0.0, 1.5, 1.5, 1.5},   {van_albada, 0.0, 0.0, 0.0, 0.0},
      {van_albada, 0.0, 1.0, -1.0, 0.0},  {van_albada, 1.0, 2.0, 1.0, 1.1},  // far 3: (1 · 9 + 2 · 1) / (9 + 1)
      {van_albada, 1.0, 1.0, 3.0, 0.0},                                      // far −1 against 3
      {van_albada, 0.0, 1.0, 0.0, 1e-12},                                    // (0 + 1 · 1e-12) / (1 + 2e-12)
  };
  for (const Row& row : rows)
    EXPECT_NEAR(slope_limiter(row.limiter, row.beta, {row.nodal, row.element}), row.limited, 1e-9 * row.limited + 1e-16)
        << int(row.limiter) << ", beta " << row.beta << ", nodal " << row.nodal << ", element " << row.element;
  // What the water carries: β = 0.3333, so far = 3.6666 from (3, 1), and (far² + 3) / (far² + 1).
  const double far = 3.6666;
  EXPECT_NEAR(limit_carried({3.0, 1.0}), (far * far + 3.0) / (far * far + 1.0), 1e-11);
  EXPECT_EQ(limit_level({1.0, 0.5}), 0.5);
}

TEST(RiemannFluxes, StreamsThatMeetPassNoWater) { EXPECT_NEAR(hllc_flux({1.0, 1.0}, {1.0, -1.0}, g).mass, 0.0, 1e-14); }

// Faces met at the edge of a river's water, on a bank above it: a film of 1.2 cm over a bank that drops by 36 cm to
// water running away from it at 1.8 m/s, and a dry bank beside a channel whose surface stands 1.6 cm above it. Roe's
// waves of the step took 0.27 m²/s from the film, which it sends onto dry land at 1.2e-3 at most; the centred means
// took 9e-4 m²/s from the dry bank. Both drained their cells below zero.
TEST(RiemannFluxes, TakeFromABankNoMoreThanItsWaterSends) {
  const SideState film{.h = 0.0117, .un = -0.0052, .z = 0.5}, running{.h = 0.4745, .un = 1.771, .z = 0.1433};
  const double critical = (film.un + 2.0 * std::sqrt(g * film.h)) / 3.0;
  EXPECT_GT(roe_flux(film, running, g).leaving.mass, 0.0);
  EXPECT_LE(roe_flux(film, running, g).leaving.mass, critical * critical * critical / g * (1.0 + 1e-12));
  EXPECT_GE(roe_flux(running, film, g).leaving.mass, -critical * critical * critical / g * (1.0 + 1e-12));

  const SideState dry{.z = 0.5}, channel{.h = 2.5163, .un = 0.3334, .z = -2.0};
  for (const auto flux : {zz_segment_flux, tch_segment_flux}) {
    EXPECT_LE(flux(dry, channel, g).leaving.mass, 0.0);
    EXPECT_GE(flux(channel, dry, g).leaving.mass, 0.0);
    const InterfaceFlux into = flux(dry, {.h = 2.5163, .un = -0.3334, .z = -2.0}, g);
    EXPECT_LT(into.leaving.mass, 0.0);
    EXPECT_EQ(into.leaving.mass, into.entering.mass);
  }
}

// Water running up a slope at one velocity on both sides of a face: what the centred fluxes move to smooth the surface
// carries that velocity. Moved with the jump of the depth instead, the water of a thin front lost its mass downhill and
// kept its momentum, and fronts on a dry rising bed ran up at 14 and 103 m/s.
TEST(RiemannFluxes, CentredFluxesCarryTheWaterAtItsVelocity) {
  struct Face {
    double h_left, h_right, step;
  };
  for (const Face& face : {Face{0.05, 0.04, 0.03}, Face{0.02, 0.015, 0.01}, Face{2.0, 2.0, 0.03}, Face{0.5, 0.6, -0.2}})
    for (const auto flux : {zz_segment_flux, tch_segment_flux}) {
      const double un = 3.0, ut = -0.7;
      const SideState left{.h = face.h_left, .un = un, .ut = ut, .z = 0.0},
          right{.h = face.h_right, .un = un, .ut = ut, .z = face.step};
      const InterfaceFlux through = flux(left, right, g);
      EXPECT_NEAR(through.leaving.tangential, ut * through.leaving.mass, 1e-14)
          << face.h_left << " m beside " << face.h_right << " m, a step of " << face.step << " m";
      EXPECT_EQ(through.entering.tangential, through.leaving.tangential);
    }
}

TEST(RiemannFluxes, WafLimiters) {
  const double at_quarter[] = {0.8, 1.0 - 0.8 * 5.0 / 17.0, 0.68, 0.8, 0.6}, at_three[] = {-1.4, 0.04, -0.2, 0.2, -0.6};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(waf_limiter(WafLimiter(k + 1), -1.0, 0.2), 1.0);
    EXPECT_NEAR(waf_limiter(WafLimiter(k + 1), 0.25, -0.2), at_quarter[k], 1e-11);
    EXPECT_NEAR(waf_limiter(WafLimiter(k + 1), 3.0, 0.2), at_three[k], 1e-11);
  }
}

TEST(ConservativeUpdate, FrictionAloneFollowsItsExactDecay) {
  const auto decayed = [](FrictionLaw law, double coefficient, double discharge = 3.0) {
    Basin basin(hllc, triangulate({}), constant(2.0));
    basin.settings.friction.friction_data = true;
    basin.state.friction.chestr.fill(coefficient);
    std::ranges::fill(basin.state.friction.nkfrot, law);
    basin.state.clock.flow_time_step = 5.0;
    ConservedState water(basin.mesh.npoin), next = water;
    water.h[7] = 2.0;
    water.qu[7] = discharge;
    const CellInterfaces interfaces(basin.mesh, basin.state.masses.v2dpar);
    for (int step = 0; step < 10; ++step, water = next)
      majzz(next, {water, FluxBalance(basin.mesh)}, basin.state, basin.settings, interfaces);
    return 1.0 / water.qu[7];
  };
  const double exact = 1.0 / 3.0 + g * 50.0 / (900.0 * std::pow(2.0, 7.0 / 3.0));
  EXPECT_NEAR(decayed(FrictionLaw::strickler, 30.0), exact, 1e-12);
  EXPECT_NEAR(decayed(FrictionLaw::manning, 1.0 / 30.0), exact, 1e-12);
  EXPECT_NEAR(decayed(FrictionLaw::chezy, 30.0 * std::pow(2.0, 1.0 / 6.0)), exact, 1e-12);
  // A rough bed of 1 cm under 2 m of water: dq/dt = −CF q² / (2 h²), CF = 2 (0.4 / ln(11.036 · 2 / 0.01))².
  const double profile = 0.4 / std::log(11.036 * 2.0 / 0.01);
  EXPECT_NEAR(decayed(FrictionLaw::nikuradse, 0.01), 1.0 / 3.0 + 50.0 * 2.0 * profile * profile / 8.0, 1e-12);
  EXPECT_THROW(decayed(FrictionLaw::colebrook_white, 0.01), Stop);
  // Refused on still water too, where no drag is worked out.
  EXPECT_THROW(decayed(FrictionLaw::colebrook_white, 0.01, 0.0), Stop);
}

/// The same state whether the update writes over its start or not, and whether it zeroes the balance as it goes.
TEST(ConservativeUpdate, GivesTheSameStateInPlace) {
  Basin basin(hllc, triangulate(lake), constant(2.0));
  basin.settings.friction.friction_data = true;
  basin.state.friction.chestr.fill(30.0);
  std::ranges::fill(basin.state.friction.nkfrot, FrictionLaw::strickler);
  basin.state.clock.flow_time_step = 0.5;
  const CellInterfaces interfaces(basin.mesh, basin.state.masses.v2dpar);
  ConservedState water(basin.mesh.npoin);
  FluxBalance balance(basin.mesh);
  for (int i = 0; i < basin.mesh.npoin; ++i) {
    water.h[i] = i % 7 == 0 ? 0.0 : 1.0 + 0.01 * i;
    water.qu[i] = std::sin(0.3 * i);
    water.qv[i] = std::cos(0.7 * i);
    balance.volume[i] = i % 5 == 0 ? -1e3 : 0.5 * std::sin(1.1 * i);  // some cells run dry
    balance.x_momentum[i] = std::cos(1.3 * i);
    balance.y_momentum[i] = std::sin(1.7 * i);
  }
  ConservedState next = water;
  majzz(next, {water, balance}, basin.state, basin.settings, interfaces);
  // In place, and zeroing the balance as it reads it: the cells on the walls, done again after the pass, must not read
  // the zeros.
  majzz(water, {.start = water, .balance = balance, .spent = &balance}, basin.state, basin.settings, interfaces);
  EXPECT_EQ(water.h, next.h);
  EXPECT_EQ(water.qu, next.qu);
  EXPECT_EQ(water.qv, next.qv);
  for (const auto* column : {&balance.volume, &balance.x_momentum, &balance.y_momentum})
    EXPECT_EQ(*column, std::vector<double>(basin.mesh.npoin, 0.0));
  // The walls took the normal discharge before the friction, which keeps it along the wall.
  for (const BoundaryFace& face : interfaces.boundary)
    EXPECT_NEAR(face.normal.dot({water.qu[face.node], water.qv[face.node]}), 0.0, 1e-15);
}

// Zokagoa's fluxes hold a cell of up to 1 mm at rest and let no water out of it, while the momentum of its faces still
// reaches it: a film that they will hold dry keeps no discharge, at any depth up to 1 mm and whatever it held at the
// start, and one that they will not hold keeps what it gained. The other schemes keep it all.
TEST(ConservativeUpdate, ZokagoaKeepsAtRestTheFilmsThatItHoldsDry) {
  for (const FiniteVolumeScheme scheme : {zokagoa, hllc}) {
    Basin basin(scheme, triangulate({}), constant(2.0));
    basin.state.clock.flow_time_step = 0.1;
    const CellInterfaces interfaces(basin.mesh, basin.state.masses.v2dpar);
    ConservedState water(basin.mesh.npoin), next = water;
    FluxBalance balance(basin.mesh);
    // A cell off the walls that drains from 0.1 m to 0.5 mm in the step.
    int draining = 0;
    while (std::ranges::any_of(interfaces.boundary, [&](const BoundaryFace& face) { return face.node == draining; }) ||
           (draining >= 6 && draining <= 8))
      ++draining;
    for (const int i : {6, 7, 8, draining}) balance.x_momentum[i] = 0.01;
    water.h[6] = 1e-4, water.h[7] = 9e-4, water.h[8] = 2e-3, water.h[draining] = 0.1;
    balance.volume[draining] = -0.0995 * basin.state.masses.v2dpar[draining] / 0.1;
    majzz(next, {water, balance}, basin.state, basin.settings, interfaces);
    const double gained = 0.1 * 0.01 / basin.state.masses.v2dpar[8];
    for (const int i : {6, 7}) EXPECT_EQ(next.qu[i], scheme == zokagoa ? 0.0 : gained) << static_cast<int>(scheme);
    EXPECT_EQ(next.qu[draining] == 0.0, scheme == zokagoa);
    EXPECT_NEAR(next.h[draining], 5e-4, 1e-12);
    EXPECT_DOUBLE_EQ(next.qu[8], gained);
    EXPECT_EQ(next.h[7], 9e-4);
  }
}

TEST(ConservativeUpdate, NewmarkWeighsInTheLastBalanceFromTheSecondStep) {
  Basin basin(hllc, triangulate({}), constant(2.0));
  basin.settings.finite_volumes.newmark_coefficient = 0.5;
  basin.state.clock.flow_time_step = 5.0;
  const CellInterfaces interfaces(basin.mesh, basin.state.masses.v2dpar);
  ConservedState water(basin.mesh.npoin), next = water;
  FluxBalance now(basin.mesh), old(basin.mesh);
  now.volume[7] = 2.0;
  const double area = basin.state.masses.v2dpar[7];
  majzz(next, {water, now, &old}, basin.state, basin.settings, interfaces);
  EXPECT_DOUBLE_EQ(next.h[7], 5.0 * 1.0 / area);
  majzz(next, {water, now, nullptr}, basin.state, basin.settings, interfaces);
  EXPECT_DOUBLE_EQ(next.h[7], 5.0 * 2.0 / area);

  // Through the solver: the first step reads no last balance, the later ones do, and the volume stays.
  for (const FiniteVolumeScheme scheme : {kinetic_second_order, hllc, roe}) {
    const auto depths = [scheme](double newmark, int steps) {
      Basin dam_basin(scheme, triangulate(flume), dam(2.0, 1.0));
      dam_basin.settings.time.variable_time_step = false;
      dam_basin.settings.finite_volumes.newmark_coefficient = newmark;
      dam_basin.state.clock.flow_time_step = 0.001;
      const double volume = dam_basin.volume();
      dam_basin.run(0.001 * steps);
      EXPECT_NEAR(dam_basin.volume(), volume, 1e-12 * volume);
      return dam_basin.state.flow.h;
    };
    EXPECT_EQ(largest_gap(depths(0.5, 1), depths(1.0, 1)), 0.0) << static_cast<int>(scheme);
    EXPECT_GT(largest_gap(depths(0.5, 3), depths(1.0, 3)), 1e-9) << static_cast<int>(scheme);

    // On a smooth wave the balances of two steps in a row are close, so that blending the last one in moves the depths
    // of the second step far less than the step itself moves them (a hundredth); a last balance left at zero would
    // halve the step.
    const auto wave = [scheme](double newmark, int steps) {
      Basin wave_basin(scheme, triangulate(flume), [](double x, double) { return 1.0 + 0.1 * std::cos(0.1 * x); });
      wave_basin.settings.time.variable_time_step = false;
      wave_basin.settings.finite_volumes.newmark_coefficient = newmark;
      wave_basin.state.clock.flow_time_step = 0.001;
      wave_basin.run(0.001 * steps);
      return wave_basin.state.flow.h;
    };
    const Vector second = wave(1.0, 2);
    EXPECT_LT(largest_gap(wave(0.5, 2), second), 0.05 * largest_gap(second, wave(1.0, 1))) << static_cast<int>(scheme);
  }
}

// Two points at a time give the least step of each point in turn, to the bit, whatever the count of points; on a listed
// step the first point of negative depth is named and left out, and a later one is not.
TEST(CourantTimeStep, IsTheLeastOfThePointsTakenOneAtATime) {
  for (const auto& [shape, scheme] :
       {std::pair{lake, hllc}, {lake, kinetic_second_order}, {Rectangle{.nx = 9, .ny = 9, .jitter = 0.25}, kinetic}}) {
    Basin basin(scheme, triangulate(shape), [](double x, double y) { return 0.5 + 0.3 * std::sin(x + 2.0 * y); });
    FlowState& state = basin.state;
    for (int i = 0; i < basin.mesh.npoin; ++i) {
      state.flow.u[i] = std::cos(3.0 * i);
      state.flow.v[i] = 0.5 * std::sin(7.0 * i);
    }
    state.clock = {.flow_time = 0.0, .end_time = 1e6};
    basin.settings.time.desired_courant = 0.8;
    const CellInterfaces interfaces(basin.mesh, state.masses.v2dpar);
    const double gravity = (scheme == hllc ? 1.0 : 1.5) * g;
    const auto step_at = [&](int i) {
      const double speed = std::sqrt(gravity * std::abs(state.flow.h[i])) +
                           std::sqrt(state.flow.u[i] * state.flow.u[i] + state.flow.v[i] * state.flow.v[i]);
      return interfaces.dthaut[i] * 0.8 / std::max(0.01, speed);
    };
    const auto least_but = [&](int left_out) {
      double least = 1e12;
      for (int i = 0; i < basin.mesh.npoin; ++i)
        if (i != left_out) least = std::min(least, step_at(i));
      return least;
    };
    const auto caldt_now = [&] { return caldt(0.0, state.flow.h, state, basin.settings, interfaces); };
    SCOPED_TRACE(basin.mesh.npoin);
    EXPECT_EQ(caldt_now(), least_but(-1));
    const int last = basin.mesh.npoin - 1;
    for (const int fast : {0, 1, last - 1, last}) {
      state.flow.u[fast] += 50.0;
      EXPECT_EQ(caldt_now(), step_at(fast)) << fast;
      state.flow.u[fast] -= 50.0;
    }

    int shortest = 0;
    for (int i = 1; i < basin.mesh.npoin; ++i)
      if (step_at(i) < step_at(shortest)) shortest = i;
    state.flow.h[shortest] = -state.flow.h[shortest];
    state.flow.h[last] = -state.flow.h[last];
    EXPECT_EQ(caldt_now(), least_but(-1)) << "an unlisted step reports nothing and leaves nothing out";
    state.clock.step_listed = true;
    EXPECT_EQ(caldt_now(), least_but(shortest));
    EXPECT_TRUE(basin.listing.contains(compose("SEE NODE: {} FOR EXAMPLE", shortest + 1))) << basin.listing.text();
    EXPECT_FALSE(basin.listing.contains(compose("SEE NODE: {} FOR EXAMPLE", last + 1)));
  }
}

// A step too short ever to reach the end names the point that bounds it, whatever its velocity: with no liquid
// boundary, never the water that enters. Its speed was taken otherwise than the step's, and for one velocity in twelve
// came out a rounding lower, so that the step seemed bound by no point.
TEST(CourantTimeStep, ACollapsedStepNamesThePointThatBoundsIt) {
  Basin basin(kinetic, triangulate(lake), [](double, double) { return 1.0; });
  FlowState& state = basin.state;
  state.clock = {.flow_time = 0.0, .end_time = 1e9};
  const CellInterfaces interfaces(basin.mesh, state.masses.v2dpar);
  const int fast = basin.mesh.npoin / 2;
  int misnamed = 0;
  for (int trial = 0; trial < 200; ++trial) {
    // Speeds of 1.2e7 to 4e7 m/s, in every direction: steps under a millionth of what the still water allows.
    const double angle = 0.1 * trial, speed = 400.0 * (3e4 + 350.0 * trial + 0.123456789 * trial * trial);
    state.flow.u[fast] = speed * std::cos(angle);
    state.flow.v[fast] = speed * std::sin(angle);
    const ListingCapture listing;
    EXPECT_THROW(caldt(0.0, state.flow.h, state, basin.settings, interfaces), Stop);
    EXPECT_TRUE(listing.contains("IS TOO SMALL EVER TO REACH THE END OF THE RUN")) << listing.text();
    misnamed += !listing.contains(compose("IT IS BOUND AT NODE {}: DEPTH 1", fast + 1));
  }
  EXPECT_EQ(misnamed, 0);
  const ListingCapture french(Language::french);
  EXPECT_THROW(caldt(0.0, state.flow.h, state, basin.settings, interfaces), Stop);
  EXPECT_TRUE(
      french.contains(compose("EST TROP PETIT POUR ATTEINDRE LA FIN DU CALCUL\n AU TEMPS 0 S IL EST BORNE AU "
                              "POINT {} : HAUTEUR 1 M, VITESSE",
                              fast + 1)))
      << french.text();
}

TEST(FiniteVolumeSolver, StopsOnBadSettings) {
  Basin basin(FiniteVolumeScheme(7), triangulate(lake), [](double x, double) { return 1.0 + 0.1 * x; });
  const auto run = [&] { basin.run(1e4); };
  EXPECT_TRUE(stops_with("UNKNOWN SCHEME: 7", run));
  basin.settings.finite_volumes = {tchamen, 1.5};
  EXPECT_TRUE(stops_with("BE BETWEEN 0 AND 1: 1.5", run));
  basin.settings.finite_volumes.newmark_coefficient = 1.0;
  basin.settings.time.variable_time_step = false;
  basin.state.clock.flow_time_step = 0.0;
  EXPECT_TRUE(stops_with("PROBABLY DUE TO NIL WATER", run));
  // A Courant number of 240 takes a depth below zero at the first step.
  basin.state.clock.flow_time_step = 10.0;
  EXPECT_TRUE(stops_with("THE FIXED TIME-STEP 10 S IS TOO LONG FOR THE EXPLICIT SCHEME", run));
}

}  // namespace
}  // namespace quirval::test
