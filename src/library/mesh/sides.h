// The sides, faces and segments of one element, and what may lie across them.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "library/objects/discretisation.h"

namespace quirval {

inline constexpr int no_element = -1;
inline constexpr int no_point = -1;

/// What `ifabor` holds for a side without a neighbour.
inline constexpr int solid_side = -1;      ///< one of its ends at least is a wall; also every hull face of tetrahedra
inline constexpr int interface_side = -2;  ///< another subdomain lies across
inline constexpr int liquid_side = -3;     ///< neither of its ends is a wall
/// Only in the tables that trace the rays of waves: a liquid side that is not prescribed from end to end. The sea
/// beyond it is taken to be the sea beside it, so that a ray that would come from beyond slides along the side.
inline constexpr int free_side = -4;

constexpr bool is_element(int across) { return across >= 0; }
constexpr bool is_boundary_side(int across) { return across == solid_side || across == liquid_side; }

/// Side k of a triangle runs from its vertex k to `next_vertex(k)`, and faces `previous_vertex(k)`.
constexpr int next_vertex(int k) { return k == 2 ? 0 : k + 1; }
constexpr int previous_vertex(int k) { return k == 0 ? 2 : k - 1; }

using LocalPair = std::array<int, 2>;
using LocalFace = std::array<int, 3>;

// clang-format off
inline constexpr std::array<LocalPair, 3> triangle_sides{{{0, 1}, {1, 2}, {2, 0}}};
inline constexpr std::array<LocalPair, 4> quadrilateral_sides{{{0, 1}, {1, 2}, {2, 3}, {3, 0}}};
/// In the order of the columns of `ifabor`. They do not all turn the same way.
inline constexpr std::array<LocalFace, 4> tetrahedron_faces{{{0, 1, 2}, {3, 0, 1}, {1, 2, 3}, {2, 3, 0}}};

inline constexpr std::array<LocalPair, 6> four_point_segments{{{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}}};
inline constexpr std::array<LocalPair, 15> quadratic_segments{{
    {0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 4}, {2, 5}, {1, 3}, {2, 4}, {0, 5},
    {0, 4}, {1, 5}, {2, 3}, {3, 4}, {4, 5}, {5, 3}}};
inline constexpr std::array<LocalPair, 15> prism_segments{{
    {0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {0, 3}, {1, 4}, {2, 5},
    {0, 4}, {1, 3}, {1, 5}, {2, 4}, {2, 3}, {0, 5}}};
// clang-format on

/// The local points of each segment of an element, in the order of the columns of `eltseg`.
constexpr std::span<const LocalPair> local_segments(Discretisation elm) {
  switch (elm) {
    case Discretisation::linear: return triangle_sides;
    case Discretisation::quasi_bubble:
    case Discretisation::tetrahedron:
    case Discretisation::cut_tetrahedron: return four_point_segments;
    case Discretisation::quadratic: return quadratic_segments;
    case Discretisation::prism: return prism_segments;
    default: return {};
  }
}

/// Whether an element's local pair, first point first, is the segment's pair of ends or its reverse.
enum class Orientation : std::uint8_t { forward = 1, reversed = 2 };

constexpr Orientation opposite(Orientation orientation) {
  return orientation == Orientation::forward ? Orientation::reversed : Orientation::forward;
}

/// One orientation for each local segment of each element, column after column.
class OrientationTable {
 public:
  OrientationTable() = default;
  OrientationTable(int elements, int columns)
      : rows_(elements), values_(static_cast<std::size_t>(elements) * columns, Orientation::forward) {}

  Orientation& operator()(int element, int j) { return values_[position(element, j)]; }
  Orientation operator()(int element, int j) const { return values_[position(element, j)]; }
  std::span<const Orientation> column(int j) const { return std::span(values_).subspan(j * rows_, rows_); }

 private:
  std::size_t position(int element, int j) const {
    assert(element >= 0 && static_cast<std::size_t>(element) < rows_);
    return j * rows_ + element;
  }

  std::size_t rows_ = 0;
  std::vector<Orientation> values_;
};

}  // namespace quirval
