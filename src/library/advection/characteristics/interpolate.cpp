#include "library/advection/characteristics/interpolate.h"

#include <algorithm>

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
    write([&](const Foot& foot, int) { return prism_value<true>(mesh, *grid, values, foot); });
  else if (grid)
    write([&](const Foot& foot, int) { return prism_value<false>(mesh, *grid, values, foot); });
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
