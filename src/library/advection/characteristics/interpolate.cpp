#include "library/advection/characteristics/interpolate.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "library/advection/characteristics/kernels/shape_functions.h"

namespace quirval {
namespace {

double quasi_bubble_value(const TracingMesh& mesh, std::span<const double> values, const Foot& foot, int point) {
  if (const auto stencil = quasi_bubble_stencil(mesh, foot)) return stencil->of(values);
  fail("INTERP: POINT {}\n NOT IN ELEMENT {}\nSHP(1,IP)={}\nSHP(2,IP)={}\nSHP(3,IP)={}\nEPSILO={} IPID={}", point + 1,
       foot.elt + 1, foot.shp[0], foot.shp[1], foot.shp[2], 1e-6, ipid());
}

template <bool ya4d>
double prism_value(const TracingMesh& mesh, const PrismGrid& grid, std::span<const double> values, const Foot& foot) {
  const Vertices& vertices = mesh.vertices(foot.elt);
  double sum = 0.0;
  for_each_plane<ya4d>(mesh, grid, foot, [&](std::size_t offset, double weight) {
    sum += weight * linear_value(values, vertices, foot.shp, offset);
  });
  return sum;
}

/// On one frequency plane: between the two direction planes of the foot's layer.
double frequency_plane_value(const TracingMesh& mesh, const PrismGrid& grid, std::span<const double> values,
                             const Foot& foot, int frequency) {
  const Vertices& vertices = mesh.vertices(foot.elt);
  const double lower = linear_value(values, vertices, foot.shp, mesh.plane_offset(grid, foot.eta, frequency));
  const double upper =
      linear_value(values, vertices, foot.shp, mesh.plane_offset(grid, grid.plane_above(foot.eta), frequency));
  return (1.0 - foot.shz) * lower + foot.shz * upper;
}

/// Along the frequencies, the logarithm of the field is a parabola in the logarithm of the frequency through the plane
/// nearest to the foot and the two beside it, and the value stays within theirs. A power of the frequency, as a
/// spectrum's tail is, comes out exact. A straight line between two planes overstates a field that curves upwards, as
/// a spectrum does on its tail and its flanks, and a ray that crosses the frequencies a little at each step takes that
/// excess again at every step. Where one of the three values is not positive, the straight line serves.
double spectral_value(const TracingMesh& mesh, const PrismGrid& grid, std::span<const double> values,
                      const Foot& foot) {
  const std::span<const double> frequencies = grid.frequencies;
  if (foot.shf == 0.0 || foot.shf == 1.0 || frequencies.size() < 3) return prism_value<true>(mesh, grid, values, foot);
  const int first = std::clamp(foot.fre + int{foot.shf > 0.5}, 1, static_cast<int>(frequencies.size()) - 2) - 1;
  std::array<double, 3> value{};
  for (int k = 0; k < 3; ++k) value[k] = frequency_plane_value(mesh, grid, values, foot, first + k);
  const auto [least, most] = std::ranges::minmax(value);
  if (!(least > 0.0)) return prism_value<true>(mesh, grid, values, foot);
  const double at = std::log(std::lerp(frequencies[foot.fre], frequencies[foot.fre + 1], foot.shf));
  double sum = 0.0;
  for (int k = 0; k < 3; ++k) {
    double weight = std::log(value[k]);
    for (int other = 0; other < 3; ++other) {
      if (other == k) continue;
      const double node = std::log(frequencies[first + other]);
      weight *= (at - node) / (std::log(frequencies[first + k]) - node);
    }
    sum += weight;
  }
  return std::clamp(std::exp(sum), least, most);
}

/// The value at a foot of the water that reaches a point of depth `own`. Each vertex's share of that water is its shape
/// function, as in the plain interpolation, but no more of it than the vertex's own water can fill: a vertex shallower
/// than the point gives its share in the ratio of its depth to the point's, the others their whole share, and the
/// shares are then made up to one. Where the point is the shallowest, as a film is beside deep water, the value is the
/// plain one, and a point at rest keeps its own. A foot on an edge may have a shape function a little below 0, which is
/// taken as 0: weighed against a film's share, it could leave almost nothing to divide by.
double value_of_the_water(std::span<const double> values, std::span<const double> depths, const Vertices& vertices,
                          const Barycentric& shp, double own) {
  double shares = 0.0, carried = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double depth = std::max(depths[vertices[k]], 0.0);
    const double fill = own > 0.0 ? std::min(depth / own, 1.0) : (depth > 0.0 ? 1.0 : 0.0);
    const double share = std::max(shp[k], 0.0) * fill;
    shares += share;
    carried += share * values[vertices[k]];
  }
  return shares > 0.0 ? carried / shares : linear_value(values, vertices, shp);
}

}  // namespace

CarriedFields::CarriedFields(const Block& vars, Block& vars_feet, int nomb)
    : vars_(&vars), vars_feet_(&vars_feet), size_(nomb) {
  if (vars.size() < nomb || vars_feet.size() < nomb)
    fail({.fr = "STREAMLINE::SCARACT:: MAUVAIS BLOC DES VARIABLES : {I6}{I6}",
          .en = "STREAMLINE::SCARACT:: WRONG BLOCK OF VARIABLES: {I6}{I6}"},
         vars.size(), vars_feet.size());
}

CarriedField CarriedFields::operator[](int k) const {
  if (vars_) return pair((*vars_)[k], (*vars_feet_)[k]);
  return list_.empty() ? one_ : list_[k];
}

CarriedField CarriedFields::pair(const Vector& vars, Vector& vars_feet) {
  return {vars, vars_feet, vars.elm() == Discretisation::none ? Discretisation::linear : vars.elm()};
}

void ixor_interp(const TracingMesh& mesh, const CarriedField& field, std::span<const Foot> feet, const PrismGrid* grid,
                 int first) {
  const std::span<const double> values = field.values;
  const int count = static_cast<int>(std::min(std::ssize(feet), std::ssize(field.at_feet) - first));
  const auto write = [&](auto value_of) {
    for (int i = 0; i < count; ++i) field.at_feet[first + i] = feet[i].elt == no_element ? 0.0 : value_of(feet[i], i);
  };

  if (grid && grid->ya4d())
    write([&](const Foot& foot, int) { return spectral_value(mesh, *grid, values, foot); });
  else if (grid)
    write([&](const Foot& foot, int) { return prism_value<false>(mesh, *grid, values, foot); });
  else if (field.elm == Discretisation::linear && !field.weights.empty())
    write([&](const Foot& foot, int i) {
      return value_of_the_water(values, field.weights, mesh.vertices(foot.elt), foot.shp, field.weights[first + i]);
    });
  else if (field.elm == Discretisation::linear)
    write([&](const Foot& foot, int) { return linear_value(values, mesh.vertices(foot.elt), foot.shp); });
  else if (field.elm == Discretisation::quasi_bubble)
    write([&](const Foot& foot, int i) { return quasi_bubble_value(mesh, values, foot, first + i); });
  else if (field.elm == Discretisation::quadratic)
    write([&](const Foot& foot, int) { return quadratic_stencil(mesh, foot).of(values); });
  else
    fail({.fr = "IXOR_INTERP : TYPE D'ELEMENT INCONNU : {I6}", .en = "IXOR_INTERP : UNKNOWN TYPE OF ELEMENT : {I6}"},
         field.elm);
}

double value_at(const TracingMesh& mesh, const Vector& field, const Foot& foot) {
  double value = 0.0;
  ixor_interp(mesh, {field, {&value, 1}, field.elm()}, {&foot, 1});
  return value;
}

}  // namespace quirval
