/*
 * Adapts the propagation step to partly dry ground, mostly element by element. Two functions
 * change what an element feels, by a corrected surface or a porosity; the two others mark vertices
 * that water cannot climb onto and ridge points that it must not cross. They share no state: each
 * reads point fields through the mesh tables and writes into the caller's vector. The surface
 * correction and the bridge search size their results themselves, while porosity and reach must
 * arrive with room for the elements.
 */
#include "hydro/tidal_flats/dry_elements.h"

#include <algorithm>
#include <array>
#include <limits>

#include "frame/stop.h"

namespace quirval::hydro {
namespace {

// `k` travels with the point through the sorting, so that a result can be written back to the
// right local point.
struct LocalPoint {
  int k = 0;
  double bottom = 0.0, surface = 0.0;
};

/// The points of an element, lowest bottom first. Equal bottoms keep their order.
template <int count>
std::array<LocalPoint, count> by_bottom(int element, const Vector& surface, const Vector& zf, const FeMesh& mesh) {
  std::array<LocalPoint, count> points;
  for (int k = 0; k < count; ++k) {
    const int point = mesh.ikle(element, k);
    points[k] = {k, zf[point], surface[point]};
    // The points before `k` are already sorted, so the new one sinks until it meets a bottom that
    // is not higher.
    for (int j = k; j > 0 && points[j].bottom < points[j - 1].bottom; --j) std::swap(points[j], points[j - 1]);
  }
  return points;
}

void corrsl_triangle(Vector& zflats, const Vector& surface, const Vector& zf, const FeMesh& mesh) {
  for (int element = 0; element < mesh.nelem; ++element) {
    const auto [low, mid, high] = by_bottom<3>(element, surface, zf, mesh);
    // With bottoms 0, 1, 3 and surfaces 0.5, 1, 3 (the two upper points dry), the values become
    // max(0.5, 1) = 1, then 1, then 3 − (3 − 1) = 1: a level surface, without a slope to drive the
    // water.
    zflats(element, low.k) = std::max(low.surface, mid.bottom);
    zflats(element, mid.k) = mid.surface;
    zflats(element, high.k) = high.surface - std::max(0.0, high.bottom - mid.surface);
  }
}

/// Each point is lowered by the height of its bottom above the water of the lower ones.
void corrsl_quasi_bubble(Vector& zflats, const Vector& surface, const Vector& zf, const FeMesh& mesh) {
  for (int element = 0; element < mesh.nelem; ++element) {
    const auto points = by_bottom<4>(element, surface, zf, mesh);
    // `water` is the highest corrected level so far. Bottoms 0, 1, 2, 3 with surfaces 0.5, 1, 2, 3
    // give 0.5 at the four points: the lowest keeps its surface here, and the dry ones come down
    // to it.
    double water = zflats(element, points[0].k) = points[0].surface;
    for (const LocalPoint& point : std::span(points).subspan(1)) {
      zflats(element, point.k) = point.surface - std::max(0.0, point.bottom - water);
      water = std::max(water, zflats(element, point.k));
    }
  }
}

double porosity_by_element(const std::array<double, 3>& z, const std::array<double, 3>& h) {
  constexpr double smallest_porosity = 0.3, dry_depth = 1e-6;
  const double deepest = std::ranges::max(h);
  const auto [lowest, highest] = std::ranges::minmax(z);
  // `deepest` is a copy of one of the depths, so the exact comparison finds it. A surface strictly
  // between the two bottoms also makes their difference, the divisor, positive. Bottoms 0, 1, 2
  // with a depth of 1 at the lowest point give 1 / 2 = 0.5; a depth of 0.5 there gives 0.25,
  // raised to 0.3.
  if (deepest > dry_depth)
    for (int k = 0; k < 3; ++k)
      if (h[k] == deepest && lowest < z[k] + h[k] && z[k] + h[k] < highest)
        return std::max(deepest / (highest - lowest), smallest_porosity);
  return 1.0;
}

}  // namespace

void corrsl(Vector& zflats, const Vector& surface, const Vector& zf, const FeMesh& mesh) {
  const bool linear = surface.elm() == Discretisation::linear;
  if (!linear && surface.elm() != Discretisation::quasi_bubble)
    fail({.fr = "CORRSL : DISCRETISATION INCONNUE :{I6}", .en = "CORRSL : UNKNOWN DISCRETIZATION :{I6}"},
         surface.elm());
  zflats.reshape(mesh.nelem, linear ? 3 : 4);
  zflats.set_discretisation(Discretisation::per_triangle, mesh.disc_table);
  // The values are now stored per triangle, so the discretisation they came from is recorded
  // apart.
  zflats.dimdisc = code_of(surface.elm());
  (linear ? corrsl_triangle : corrsl_quasi_bubble)(zflats, surface, zf, mesh);
}

void poros(Vector& porosity, const Vector& zf, const Vector& depth, const FeMesh& mesh) {
  if (depth.elm() != Discretisation::linear || zf.elm() != Discretisation::linear)
    fail({.fr = "POROS : DISCRETISATION NON PREVUE :{I6} {I6}",
          .en = "POROS : DISCRETIZATION NOT IMPLEMENTED:{I6} {I6}"},
         depth.elm(), zf.elm());
  for (int element = 0; element < mesh.nelem; ++element) {
    const int a = mesh.ikle(element, 0), b = mesh.ikle(element, 1), c = mesh.ikle(element, 2);
    porosity[element] = porosity_by_element({zf[a], zf[b], zf[c]}, {depth[a], depth[b], depth[c]});
  }
}

void find_reach(Vector& reach, const Vector& hn, const Vector& zf, const Vector& un, const Vector& vn, double gravity,
                const std::vector<char>& fixed, const FeMesh& mesh) {
  for (int e = 0; e < mesh.nelem; ++e) {
    const auto perched_fixed_water = [&](int k) {
      const int i = mesh.ikle(e, k), a = mesh.ikle(e, (k + 1) % 3), b = mesh.ikle(e, (k + 2) % 3);
      const int deepest = hn[a] >= hn[b] ? a : b;
      return !fixed.empty() && fixed[static_cast<std::size_t>(i)] != 0 && hn[i] >= flats_dry_depth &&
             hn[deepest] >= flats_dry_depth && zf[i] > zf[deepest] + hn[deepest];
    };
    if (perched_fixed_water(0) || perched_fixed_water(1) || perched_fixed_water(2)) {
      for (int k = 0; k < 3; ++k) reach(e, k) = 1.0;
      continue;
    }
    std::array<int, 3> points{};
    std::array<double, 3> head{};
    double hx = 0.0, hy = 0.0, h = 0.0, u = 0.0, v = 0.0;  // for the mean of h u: (Σ h u + Σ h Σ u) / 12
    for (int k = 0; k < 3; ++k) {
      const int i = points[k] = mesh.ikle(e, k);
      head[k] = hn[i] >= flats_dry_depth ? zf[i] + hn[i] + (un[i] * un[i] + vn[i] * vn[i]) / (2.0 * gravity)
                                         : -std::numeric_limits<double>::infinity();
      hx += hn[i] * un[i];
      hy += hn[i] * vn[i];
      h += hn[i];
      u += un[i];
      v += vn[i];
    }
    // The factor 1/12 is left out, since the test below uses just the sign.
    const double fx = hx + h * u, fy = hy + h * v;
    const double x2 = mesh.xel(e, 1), x3 = mesh.xel(e, 2), y2 = mesh.yel(e, 1), y3 = mesh.yel(e, 2);
    // Gradients of the three linear basis functions times twice the area, with the first vertex as
    // origin. For vertices numbered counterclockwise, a positive product with the flux means that
    // water runs towards that vertex.
    const std::array<double, 3> gx{y2 - y3, y3, -y2}, gy{x3 - x2, -x3, x2};
    for (int k = 0; k < 3; ++k) {
      // The element's water is mostly that of its deepest other vertex: a film beside, at the same level, lets none
      // of it climb.
      const int a = (k + 1) % 3, b = (k + 2) % 3;
      const double others = hn[points[a]] >= hn[points[b]] ? head[a] : head[b];
      // A point that holds water keeps the flux that drains it.
      const bool fed = hn[points[k]] < flats_dry_depth || fx * gx[k] + fy * gy[k] > 0.0;
      // Take a dry vertex with its bottom at 1.0, and 0.6 m of water on a bottom at 0 as the
      // deepest other. At rest the head is 0.6, below 1.0, and the result is 0; at 3 m/s it is
      // about 0.6 + 0.46 = 1.06, and the result is 1. A head of minus infinity means that the
      // other vertex is dry, which also gives 1.
      reach(e, k) = zf[points[k]] > others && others > -std::numeric_limits<double>::infinity() && fed ? 0.0 : 1.0;
    }
  }
}

void find_dry_bridges(std::vector<char>& bridges, const Vector& hn, const Vector& zf, const FeMesh& mesh) {
  // Around a point, a group of m neighbours below it holds m − 1 elements whose two other points are both below it.
  const auto below = [&](int point, int other) { return hn[other] > 0.0 || zf[other] < zf[point]; };
  // Counts lower neighbours by segment, then takes off the elements that join two of them. With
  // four lower neighbours, three in a row and one apart, this gives 4 − 2 = 2 groups. An interior
  // summit with six lower neighbours gives 6 − 6 = 0, so it is no bridge.
  std::vector<int> groups(mesh.npoin, 0);
  std::vector<char> beside_water(mesh.npoin, 0);
  bridges.assign(mesh.npoin, 1);
  for (int s = 0; s < mesh.nsegment; ++s) {
    const int ends[] = {mesh.segments.gloseg(s, 0), mesh.segments.gloseg(s, 1)};
    for (int k = 0; k < 2; ++k) {
      const int point = ends[k], other = ends[1 - k];
      if (below(point, other)) ++groups[point];
      if (hn[other] <= 0.0) continue;
      beside_water[point] = 1;
      if (zf[point] <= zf[other] + hn[other]) bridges[point] = 0;
    }
  }
  for (int e = 0; e < mesh.nelem; ++e)
    for (int k = 0; k < 3; ++k) {
      const int point = mesh.ikle(e, k);
      if (below(point, mesh.ikle(e, (k + 1) % 3)) && below(point, mesh.ikle(e, (k + 2) % 3))) --groups[point];
    }
  for (int i = 0; i < mesh.npoin; ++i)
    if (hn[i] > 0.0 || !beside_water[i] || groups[i] < 2) bridges[i] = 0;
}

}  // namespace quirval::hydro
