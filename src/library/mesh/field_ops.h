// The operations on vectors that need their mesh.
//
//   osbd<"X=Y">({.x = depth_on_boundary, .y = depth}, mesh);
//   osdb<"X=X+CY">({.x = right_hand_side, .y = boundary_flux, .c = -1.0}, mesh);
#pragma once

#include <span>

#include "library/mesh/mesh.h"
#include "library/objects/block.h"
#include "library/objects/vector_ops.h"

namespace quirval {

/// Raises the linear values of `x` to quasi-bubble or quadratic ones by interpolation, or lowers them back. `old_elm`
/// says which values are to be trusted, whatever `x` counts at present.
void chgdis(Vector& x, Discretisation old_elm, Discretisation new_elm, const FeMesh& mesh);

/// The scalar product over the whole domain, in which a point shared by subdomains counts once.
double p_dots(const Vector& x, const Vector& y, const FeMesh& mesh);
double p_dots(const Block& x, const Block& y, const FeMesh& mesh);

namespace detail {

/// The place in the domain vector of each value of the boundary vector that has one. Stops if the two do not pair.
std::span<const int> gather_map(const Vector& boundary, const Vector& domain, const FeMesh& mesh);
std::span<const int> scatter_map(const Vector& boundary, const Vector& domain, const FeMesh& mesh);

template <OperationCode code>
ArrayOperands<code> as_arrays(const VectorOperands<code>& operands, std::span<double> x, std::span<const double> y) {
  // clang-format off
  if constexpr (code.reads('Z') && code.reads('C')) return {x, y, operands.z, operands.c};
  else if constexpr (code.reads('Z')) return {x, y, operands.z};
  else if constexpr (code.reads('C')) return {x, y, operands.c};
  else return {x, y};
  // clang-format on
}

}  // namespace detail

/// X is on the boundary, Y and Z on the points of the domain. The middles of a quadratic boundary take part only if
/// the domain vector is quadratic too, here and in `osdb`.
template <OperationCode code>
void osbd(const VectorOperands<code>& operands, const FeMesh& mesh) {
  const auto map = detail::gather_map(operands.x, operands.y, mesh);
  ovbd<code>(detail::as_arrays<code>(operands, std::span<double>(operands.x).first(map.size()), operands.y), map);
}

/// X is on the points or the elements of the domain, Y and Z on the boundary.
template <OperationCode code>
void osdb(const VectorOperands<code>& operands, const FeMesh& mesh) {
  const auto map = detail::scatter_map(operands.y, operands.x, mesh);
  ovdb<code>(detail::as_arrays<code>(operands, operands.x, std::span<const double>(operands.y).first(map.size())), map);
}

}  // namespace quirval
