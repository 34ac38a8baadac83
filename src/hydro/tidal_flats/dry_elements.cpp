#include "hydro/tidal_flats/dry_elements.h"

#include <algorithm>
#include <array>

#include "frame/stop.h"

namespace quirval::hydro {
namespace {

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
    for (int j = k; j > 0 && points[j].bottom < points[j - 1].bottom; --j) std::swap(points[j], points[j - 1]);
  }
  return points;
}

void corrsl_triangle(Vector& zflats, const Vector& surface, const Vector& zf, const FeMesh& mesh) {
  for (int element = 0; element < mesh.nelem; ++element) {
    const auto [low, mid, high] = by_bottom<3>(element, surface, zf, mesh);
    zflats(element, low.k) = std::max(low.surface, mid.bottom);
    zflats(element, mid.k) = mid.surface;
    zflats(element, high.k) = high.surface - std::max(0.0, high.bottom - mid.surface);
  }
}

/// Each point is lowered by the height of its bottom above the water of the lower ones.
void corrsl_quasi_bubble(Vector& zflats, const Vector& surface, const Vector& zf, const FeMesh& mesh) {
  for (int element = 0; element < mesh.nelem; ++element) {
    const auto points = by_bottom<4>(element, surface, zf, mesh);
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

void find_dry_bridges(std::vector<char>& bridges, const Vector& hn, const Vector& zf, const FeMesh& mesh) {
  // Around a point, a group of m neighbours below it holds m − 1 elements whose two other points are both below it.
  const auto below = [&](int point, int other) { return hn[other] > 0.0 || zf[other] < zf[point]; };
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
