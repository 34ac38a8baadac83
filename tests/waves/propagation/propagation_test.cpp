/*
 * Checks how wave action is carried along rays, from the rates of advection through the propagator
 * to the correction for diffraction. Sea builds the water, its boundary and its medium; a test
 * then either reads the rates of an AdvectionField at one node or runs a Propagator, for which
 * prepro comes before propa. The expected values come from what a ray conserves: action, absolute
 * frequency, the wavenumber along uniform contours, or the great circle. Several tests run both
 * three_d and four_d axes, which must agree on a medium without current.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "frame/numerics/constants.h"
#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"
#include "waves/constants.h"
#include "waves/forcing/wave_forcing.h"
#include "waves/physics/dispersion.h"
#include "waves/propagation/diffraction.h"
#include "waves/propagation/propagator.h"

namespace quirval::test {
namespace {

using namespace waves;
using Field = std::function<double(double x, double y)>;

Field uniform(double value) {
  return [value](double, double) { return value; };
}

WaveSettings swell(int nplan, int nf = 2) {
  return {.wave_time_step = 2.0, .grid = {.nplan = nplan, .nf = nf, .min_frequency = 0.1}};
}

/// A rectangle of water with open sides, through which waves come in at the west.
struct Sea {
  Sea(const WaveSettings& wave_settings, const Rectangle& shape, const Field& depth, const Field& u = uniform(0.0),
      const Field& v = uniform(0.0))
      : settings(wave_settings),
        row(shape.nx + 1),
        mesh(rectangle_mesh(shape, {.boundary_type = [](double, double) { return static_cast<BoundaryType>(4); }})) {
    // One row for each boundary node, in the order of nbor. The corners at the west have x = x0
    // too, so they are prescribed and not free.
    for (int k = 0; k < mesh.npbound; ++k)
      boundary.push_back({.lihbor = mesh.x[mesh.boundary.nbor[k]] == shape.x0 ? BoundaryType::prescribed
                                                                              : static_cast<BoundaryType>(4)});
    // Depth and currents go in first, because initab and iniphy work on this medium; iniphy
    // derives the wavenumber and the group velocity from the depth.
    state.medium.depth = sample(mesh, Discretisation::linear, depth);
    state.medium.u = sample(mesh, Discretisation::linear, u);
    state.medium.v = sample(mesh, Discretisation::linear, v);
    WaveFiles files("ONDRAKE", wave_file_slots);
    WaveForcing(settings, files, {}, mesh, gradient).initab(state.medium);
    iniphy(settings, state.grid, state.medium);
  }

  Propagator propagator(RayAxes axes) { return {settings, state.grid, mesh, boundary, tracing, axes}; }

  /// Lets a lobe of one frequency in at the west side.
  void radiate(RayAxes axes, const std::function<double(int plane)>& lobe, int steps, int jf = 0) {
    Propagator rays = propagator(axes);
    rays.prepro(state.medium);
    for (int step = 0; step < steps; ++step) {
      // Nodes are numbered along x first, so every row-th node lies on the west side. The side is
      // set again before each step, so that what enters does not depend on what propa left there.
      // The rest of the sea starts empty, and steps must be enough for the waves to cross it.
      for (int node = 0; node < mesh.npoin; node += row)
        for (int plane = 0; plane < state.grid.nplan; ++plane) state.spectrum(node, plane, jf) = lobe(plane);
      rays.propa(state.medium, state.spectrum);
    }
  }

  // Members are built in this order, whatever the constructor lists: gradient and state take the
  // mesh, and state takes the grid in settings, so both must stay below them.
  ListingCapture listing;
  WaveSettings settings;
  int row;
  FeMesh mesh;
  std::vector<BoundaryRow> boundary;  ///< the spectrum prescribed at the west side, and free elsewhere
  NodalGradient gradient{mesh};
  WaveState state{mesh.npoin, settings.grid};
  TracingContext tracing;
};

double plane_beach(double x, double) { return 10.0 - 0.008 * x; }

TEST(Propagation, ARayNormalToTheShoreKeepsItsAction) {
  for (const RayAxes axes : {RayAxes::three_d, RayAxes::four_d}) {
    Sea sea(swell(12), {.nx = 100, .ny = 4, .dx = 10, .dy = 10}, plane_beach);
    sea.radiate(
        axes, [](int plane) { return plane == 3 ? 1.0 : 0.0; }, 300);
    // F cg / k is the density in wavenumber space, up to a constant, and keeps its value along a
    // ray. Plane 3 of 12 points along x, straight up the beach, so nothing turns the ray out of
    // its plane.
    const auto action = [&](int node) {
      return sea.state.spectrum(node, 3, 0) * sea.state.medium.cg(node, 0) / sea.state.medium.k(node, 0);
    };
    for (int i = 1; i <= 100; ++i) EXPECT_NEAR(action(2 * sea.row + i) / action(2 * sea.row), 1.0, 1e-6) << i;
    EXPECT_EQ(sea.listing.contains("FREQUENCE : 2"), axes == RayAxes::three_d);
  }
}

TEST(Propagation, ObliqueWavesFollowSnellAndKeepTheirEnergyFlux) {
  Sea sea(swell(72), {.nx = 100, .ny = 12, .dx = 10, .dy = 200}, plane_beach);
  const SpectralGrid& grid = sea.state.grid;
  const auto lobe = [&](int plane) {
    // The power is even, so without the cut at zero the lobe would have a twin that points the
    // opposite way.
    return std::pow(std::max(std::cos(grid.theta[plane] - 60.0 * radians_per_degree), 0.0), 20);
  };
  sea.radiate(RayAxes::three_d, lobe, 170);
  double offshore = 0.0, inshore = 0.0, sine = 0.0, cosine = 0.0;
  for (int plane = 0; plane < 72; ++plane) {
    // The node at x = 1000 m and y = 1800 m, where the water is 2 m deep.
    const double density = sea.state.spectrum(9 * sea.row + 100, plane, 0);
    offshore += lobe(plane);
    inshore += density;
    sine += density * grid.sin_theta[plane];
    cosine += density * grid.cos_theta[plane];
  }
  // For a single ray, 30° off the shore normal, Snell gives sin α = 0.5 × 0.0680 / 0.144, hence a
  // direction near 76°, and the energy flux a height ratio near 1.30. The lobe has a width, and
  // its average is a little different: 1.285 and 77.1°. The root turns the ratio of energies into
  // one of heights.
  EXPECT_NEAR(std::sqrt(inshore / offshore) / 1.285, 1.0, 0.02);
  EXPECT_NEAR(std::atan2(sine, cosine) / radians_per_degree, 77.1, 3.0);
}

// A free side stands for more of the same sea: a spectrum that does not vary across it stays so, at the side as well,
// and a ray that would come from beyond it brings what the sea beside it holds.
TEST(Propagation, AFreeSideNeitherFeedsNorStarvesTheRaysThatLeaveIt) {
  for (const RayAxes axes : {RayAxes::three_d, RayAxes::four_d}) {
    Sea sea(swell(12), {.nx = 20, .ny = 6, .dx = 10, .dy = 10, .jitter = 0.2, .random_diagonals = true}, uniform(20.0));
    // Linear in x, so that linear interpolation at the foot of a ray is exact even on the
    // distorted mesh, and the tolerance can be 1e-9.
    const auto along_x = [](double x) { return 1.0 + 0.01 * x; };
    for (int node = 0; node < sea.mesh.npoin; ++node)
      for (int plane = 0; plane < 12; ++plane) sea.state.spectrum(node, plane, 0) = along_x(sea.mesh.x[node]);
    Propagator rays = sea.propagator(axes);
    rays.prepro(sea.state.medium);
    rays.propa(sea.state.medium, sea.state.spectrum);
    const double shift = sea.settings.wave_time_step * sea.state.medium.cg(0, 0);
    for (int node = 0; node < sea.mesh.npoin; ++node) {
      const double x = sea.mesh.x[node];
      for (int plane = 0; plane < 12; ++plane) {
        const double travel = shift * sea.state.grid.sin_theta[plane];
        // Only the feet beyond the west and east ends are left out. Rays that come in across the
        // sides along x are still checked, since the field does not vary with y.
        if (x == 0 || x - travel < 1e-9 || x - travel > 200.0 - 1e-9) continue;  // prescribed, or from beyond
        ASSERT_NEAR(sea.state.spectrum(node, plane, 0), along_x(x - travel), 1e-9)
            << "x " << x << ", y " << sea.mesh.y[node] << ", plane " << plane;
      }
    }
  }
}

// Along a ray in a steady medium the absolute frequency σ + k·U is constant, and so is the component of k along which
// nothing varies.
TEST(AdvectionField, RatesKeepTheInvariantsOfARay) {
  const auto depth = [](double x, double) { return 8.0 - 0.01 * x; };
  const auto u = [](double x, double) { return 0.5 + 0.002 * x; };
  const auto v = [](double x, double) { return -0.3 + 0.004 * x; };
  Sea sea(swell(12), {.nx = 2, .ny = 2, .dx = 50, .dy = 50}, depth, u, v);
  AdvectionField field(sea.settings, sea.state.grid, 9, true);
  field.advection_field_4d(sea.state.medium, 1);
  for (int plane = 0; plane < 12; ++plane) {
    // The rates are laid out by frequency, then plane, then node: 12 planes of 9 nodes skip 0.1 Hz
    // and lead to 0.11 Hz, and node 4 is the centre, at x = 50 m.
    const int bin = (12 + plane) * 9 + 4;
    // Moves the ray t seconds with constant rates and works out both invariants there. Comparing t
    // = 0.5 with t = −0.5 cancels the errors of second order that constant rates bring.
    const auto invariants = [&](double t) {
      const double x = 50.0 + field.cx[bin] * t, theta = sea.state.grid.theta[plane] + field.ct[bin] * t;
      const double sigma = two_pi * (0.11 + field.cf[bin] * t);
      double k = 0.1;
      // The fixed point satisfies k tanh(kh) = σ² / g. Taking the root averages the old and the
      // new value geometrically, which damps the iteration.
      for (int pass = 0; pass < 60; ++pass) k = std::sqrt(k * sigma * sigma / (gravity * std::tanh(k * depth(x, 0))));
      return std::pair{sigma + k * (u(x, 0) * std::sin(theta) + v(x, 0) * std::cos(theta)), k * std::cos(theta)};
    };
    // The single terms of these rates are about 1e-3 and 3e-4.
    EXPECT_NEAR(invariants(0.5).first, invariants(-0.5).first, 1e-6) << plane;
    EXPECT_NEAR(invariants(0.5).second, invariants(-0.5).second, 1e-7) << plane;
  }
}

// Clairaut: sin θ cos φ is constant along a great circle.
TEST(AdvectionField, RaysOnTheSphereAreGreatCircles) {
  WaveSettings settings = swell(12);
  settings.spherical_coordinates = settings.infinite_depth = true;
  // Latitudes run from 59° to 61°, so the centre node is at 60°. The depth of 1 m must have no
  // effect, as the depth is declared infinite.
  Sea sea(settings, {.nx = 2, .ny = 2, .y0 = 59.0}, uniform(1.0));
  AdvectionField field(sea.settings, sea.state.grid, 9, false);
  field.advection_field_3d(sea.state.medium, 0);
  const int bin = 9 + 4;  // 30° at 60° north
  const double metres_per_degree = earth_radius * radians_per_degree, cg = gravity / (0.2 * two_pi);
  // sin 30° / cos 60° is 1, so the rate in longitude, once turned into metres of latitude, is the
  // whole group velocity.
  EXPECT_NEAR(field.cx[bin] * metres_per_degree, cg, 1e-12);
  EXPECT_NEAR(field.cy[bin] * metres_per_degree, cg * std::sqrt(0.75), 1e-12);
  EXPECT_NEAR(field.ct[bin] / (field.cy[bin] * radians_per_degree), 1.0, 1e-12);  // tan θ tan φ
}

TEST(AdvectionField, DryPointsRestAndARisingTideRaisesTheFrequency) {
  WaveSettings settings = swell(4);
  settings.forcing.tide = true;
  // The columns at x = 0 and x = 1 are dry and the one at x = 2 is 10 m deep. Node 4 is therefore
  // dry and node 5 wet, and plane 1 of 4 points along x.
  Sea sea(settings, {.nx = 2, .ny = 2}, [](double x, double) { return x < 1.5 ? 0.09 : 10.0; });
  sea.state.medium.depth_rate.fill(1e-3);
  AdvectionField field(sea.settings, sea.state.grid, 9, true);
  field.advection_field_3d(sea.state.medium, 0);
  EXPECT_EQ(field.cx[9 + 4], 0.0);
  EXPECT_NEAR(field.cx[9 + 5], 8.0699, 1e-3);
  field.advection_field_4d(sea.state.medium, 0);
  // dσ/dt = k σ / sinh(2kh) × dh/dt, where 2kh = 1.36038; in hertz that is about 3.7e-6 per
  // second.
  EXPECT_NEAR(field.cf[5], 1e-3 * 0.1 * 0.068019 / std::sinh(1.36038), 1e-9);

  Propagator rays = sea.propagator(RayAxes::three_d);
  rays.prepro(sea.state.medium);
  int closed = 0;
  for (int element = 0; element < sea.mesh.nelem; ++element)
    for (int side = 0; side < 3; ++side) closed += rays.sibor()(element, side) != sea.mesh.ifabor(element, side);
  // Five inner edges join two dry nodes: two diagonals, the middle edge along x and two edges on x
  // = 1. Each is counted from both of its elements. The outer sides keep their value.
  EXPECT_EQ(closed, 2 * 5);
}

/// The action of a sea the same everywhere, JONSWAP at 0.1 Hz, at the frequency f in 20 m of water.
double jonswap_action(double f) {
  // The shape has no scale, since the tests only use ratios of it.
  const double width = f < 0.1 ? 0.07 : 0.09, k = dispersion_wavenumber(f, 20.0);
  const double cg = group_velocity_ratio(k * 20.0) * two_pi * f / k;
  return std::pow(f, -5) * std::exp(-1.25 * std::pow(0.1 / f, 4)) *
         std::pow(3.3, std::exp(-0.5 * std::pow((f - 0.1) / (width * 0.1), 2))) * cg / (k * two_pi * two_pi * f);
}

// A current that grows along the waves lowers their relative frequency: over one step each bin takes the action that
// was at the relative frequency which, where its ray comes from, has the same absolute frequency. On the tail, where
// the action falls as a power of the frequency, a straight line between frequencies would give 0.5 % more.
TEST(Propagation, ACurrentThatGrowsLowersTheFrequencyAsTheDispersionRelationDoes) {
  WaveSettings settings{.wave_time_step = 20.0, .grid = {.nplan = 12, .nf = 30}};
  const auto u = [](double x, double) { return x / 6000.0; };
  Sea sea(settings, {.nx = 10, .ny = 4, .dx = 100, .dy = 100}, uniform(20.0), u);
  const SpectralGrid& grid = sea.state.grid;
  for (int jf = 0; jf < grid.nf; ++jf) {
    const double density = jonswap_action(grid.freq[jf]) / sea.state.medium.propfac(0, jf);
    for (int plane = 0; plane < grid.nplan; ++plane)
      for (int node = 0; node < sea.mesh.npoin; ++node) sea.state.spectrum(node, plane, jf) = density;
  }
  Propagator rays = sea.propagator(RayAxes::four_d);
  rays.prepro(sea.state.medium);
  rays.propa(sea.state.medium, sea.state.spectrum);

  const int node = 2 * sea.row + 5, east = 3;  // 500 m from the west side; the plane that points along x
  const double x = sea.mesh.x[node];
  // The last bin is left out: the current is weaker upstream, so the ray comes from a higher
  // frequency than the grid holds.
  for (int jf = 13; jf < grid.nf - 1; ++jf) {  // from 0.14 Hz
    const double f = grid.freq[jf], k = sea.state.medium.k(node, jf);
    const double absolute = f + k * u(x, 0.0) / two_pi;
    const double from = x - (sea.state.medium.cg(node, jf) + u(x, 0.0)) * settings.wave_time_step;
    double foot = f;
    // Solves foot + k(foot) u(from) / 2π = absolute by substitution. Each pass shrinks the error
    // by about u / cg, which is well below one here.
    for (int pass = 0; pass < 50; ++pass) foot = absolute - dispersion_wavenumber(foot, 20.0) * u(from, 0.0) / two_pi;
    const double action = sea.state.spectrum(node, east, jf) * sea.state.medium.propfac(node, jf);
    EXPECT_NEAR(action / jonswap_action(foot), 1.0, 3e-4) << f << " Hz, from " << foot;
  }
}

TEST(FreeMesh, DifferentiatesAParaboloid) {
  for (const double jitter : {0.0, 0.15}) {
    const FeMesh mesh = rectangle_mesh({.nx = 14, .ny = 14, .x0 = -7, .y0 = -7, .jitter = jitter});
    const FreeMesh free_mesh(mesh);
    const Vector field = sample(mesh, Discretisation::linear, [](double x, double y) { return x * x + y * y; });
    for (int node = 0; node < mesh.npoin; ++node) {
      // Leaves out the outer nodes at ±7, whose neighbours lie on one side only.
      if (std::max(std::abs(mesh.x[node]), std::abs(mesh.y[node])) > 6.5) continue;
      const Derivatives found = free_mesh.freemesh_deriv(field, node);
      EXPECT_NEAR(found.laplacian(), 4.0, 1e-3);
      EXPECT_NEAR(found.dx, 2.0 * mesh.x[node], 1e-2);
    }
  }
}

TEST(FreeMesh, TakesACrowdedNodeInASmallMesh) {
  Triangulation fan{{0.0}, {0.0}};
  for (int k = 0; k < 12; ++k) {
    fan.x.push_back(std::cos(two_pi * k / 12));
    fan.y.push_back(std::sin(two_pi * k / 12));
    // The modulo closes the fan: the last triangle joins node 12 to node 1.
    fan.triangles.push_back({0, k + 1, (k + 1) % 12 + 1});
  }
  const FreeMesh free_mesh(make_mesh(fan));
  // The mesh has 13 nodes in all, so each stencil takes the whole of it, and begins with its own
  // node.
  EXPECT_EQ(free_mesh.stencil(0).size(), 13u);
  EXPECT_EQ(free_mesh.stencil(5).size(), 13u);
  EXPECT_EQ(free_mesh.stencil(5)[0], 5);
}

// For A = exp(−x²/2w²) at constant depth, δ = (x²/w² − 1) / k²w², and a ray along y turns at Cg δ′ / 2√(1 + δ).
TEST(Diffraction, TurnsBothFlanksOfABeamOutwards) {
  constexpr double width = 60.0, k = 0.068019, cg = 8.0699;
  const DiffractionSettings cases[] = {
      {.option = Diffraction::mild_slope},
      {.option = Diffraction::revised_mild_slope},
      {.option = Diffraction::mild_slope, .optder = SecondDerivatives::finite_elements, .filter = true}};
  for (const DiffractionSettings& options : cases) {
    WaveSettings settings = swell(4);
    settings.diffraction = options;
    Sea sea(settings, {.nx = 40, .ny = 12, .dx = 6, .dy = 6, .x0 = -120}, uniform(10.0));
    for (int node = 0; node < sea.mesh.npoin; ++node)
      sea.state.spectrum(node, 0, 0) = std::exp(-power<2>(sea.mesh.x[node] / width));
    AdvectionField field(sea.settings, sea.state.grid, sea.mesh.npoin, false);
    field.advection_field_3d(sea.state.medium, 0);
    // Changes the rates that the call above has just filled, so the order matters.
    DiffractionCorrection(sea.settings, sea.mesh, sea.gradient).diffrac(sea.state, 0, field);

    const int centre = 6 * sea.row + 20;
    // At x = ±60 m, one width from the axis, δ is zero and δ′ is ±2 / (k² w³). The rate is then
    // ±Cg / (k² w³), about 0.0081 rad/s. The sign on each flank shows that the beam spreads.
    const double turning = cg / (k * k * power<3>(width));
    EXPECT_NEAR(field.ct[centre + 10] / turning, 1.0, 0.03);
    EXPECT_NEAR(field.ct[centre - 10] / turning, -1.0, 0.03);
    // On the axis δ = −1 / (k² w²) = −0.06, which slows the waves to about 0.97 Cg.
    EXPECT_NEAR(field.cy[centre], cg * std::sqrt(1.0 - power<-2>(k * width)), 5e-3);
    EXPECT_NEAR(field.cy[20], cg, 1e-3);  // on the boundary
  }
}

TEST(Diffraction, Refusals) {
  const auto refused = [](std::string_view message, RayAxes axes, const std::function<void(WaveSettings&)>& change) {
    WaveSettings settings = swell(4);
    settings.diffraction.option = Diffraction::mild_slope;
    change(settings);
    Sea sea(settings, {}, uniform(10.0));
    // The sea and the correction are built outside stops_with, so the refusal has to come from
    // predif and not from a constructor.
    DiffractionCorrection diffraction(sea.settings, sea.mesh, sea.gradient);
    return stops_with(message, [&] { sea.propagator(axes).predif(sea.state, diffraction); });
  };
  EXPECT_TRUE(refused("IF CURRENTS", RayAxes::four_d, [](auto&) {}));
  EXPECT_TRUE(refused("CASE OF INFINITE", RayAxes::three_d, [](auto& s) { s.infinite_depth = true; }));
  EXPECT_TRUE(refused("WHEN SPHERICAL", RayAxes::three_d, [](auto& s) { s.spherical_coordinates = true; }));
  EXPECT_TRUE(refused("OPTDER=3", RayAxes::three_d, [](auto& s) { s.diffraction.optder = SecondDerivatives{3}; }));
}

}  // namespace
}  // namespace quirval::test
