// The weights that a field's points have at one place: shared by the tracing and the interpolation.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "library/advection/characteristics/tracing_mesh.h"

namespace quirval {

template <std::size_t count>
struct Stencil {
  std::array<int, count> points{};
  std::array<double, count> weights{};

  double of(std::span<const double> field) const {
    double sum = weights[0] * field[points[0]];
    for (std::size_t k = 1; k < count; ++k) sum += weights[k] * field[points[k]];
    return sum;
  }
};

/// The weights of the vertices k and k + 1 and of the bubble point in the sub-triangle that the three form.
inline Barycentric sub_triangle_weights(const Barycentric& shp, int k) {
  const double opposite = shp[previous_vertex(k)];
  return {shp[k] - opposite, shp[next_vertex(k)] - opposite, 3.0 * opposite};
}

/// Linear on the first sub-triangle that holds the place; nothing if none does.
inline std::optional<Stencil<3>> quasi_bubble_stencil(const TracingMesh& mesh, const Foot& foot) {
  constexpr double lowest = -2e-6;
  constexpr double highest = 1.000004;
  const Vertices& vertices = mesh.vertices(foot.elt);
  for (int k = 0; k < 3; ++k) {
    const Barycentric w = sub_triangle_weights(foot.shp, k);
    if (w[0] > lowest && w[0] < highest && w[1] > lowest && w[1] < highest && w[2] < highest)
      return Stencil<3>{{vertices[k], vertices[next_vertex(k)], mesh.bubble_point(foot.elt)}, w};
  }
  return std::nullopt;
}

inline Stencil<6> quadratic_stencil(const TracingMesh& mesh, const Foot& foot) {
  const Vertices& v = mesh.vertices(foot.elt);
  const Vertices& m = mesh.middles(foot.elt);
  const auto [a, b, c] = foot.shp;
  return {{v[0], v[1], v[2], m[0], m[1], m[2]},
          {a * (2.0 * a - 1.0), b * (2.0 * b - 1.0), c * (2.0 * c - 1.0), 4.0 * a * b, 4.0 * b * c, 4.0 * c * a}};
}

/// Calls `add(offset, weight)` for the two planes of a place in a prism, or the four with a frequency axis.
template <bool ya4d, class Add>
void for_each_plane(const TracingMesh& mesh, const PrismGrid& grid, const Foot& foot, Add add) {
  const std::size_t lower = mesh.plane_offset(grid, foot.eta);
  const std::size_t upper = mesh.plane_offset(grid, grid.plane_above(foot.eta));
  if constexpr (ya4d) {
    const std::size_t stride = mesh.plane_offset(grid, 0, 1);
    const std::size_t below = foot.fre * stride;
    add(below + lower, (1.0 - foot.shz) * (1.0 - foot.shf));
    add(below + upper, foot.shz * (1.0 - foot.shf));
    add(below + stride + lower, (1.0 - foot.shz) * foot.shf);
    add(below + stride + upper, foot.shz * foot.shf);
  } else {
    add(lower, 1.0 - foot.shz);
    add(upper, foot.shz);
  }
}

}  // namespace quirval
