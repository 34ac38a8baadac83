// Points that move through a mesh, and where in the mesh they lie.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "library/mesh/sides.h"

namespace quirval {

/// A position, a displacement or a velocity. `z` is along the third axis of prisms and `f` along the frequencies.
struct Coordinates {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double f = 0.0;
};

/// The weights of a triangle's three vertices.
using Barycentric = std::array<double, 3>;

/// Where a point lies: at the start of a trace, or at the foot of its characteristic.
struct Foot {
  Barycentric shp{};
  double shz = 0.0;      ///< in the layer: 0 on its lower plane, 1 on its upper one
  double shf = 0.0;      ///< in the frequency interval, likewise
  int elt = no_element;  ///< triangle; without one the point is not traced and every field is 0 there
  int isub = 0;          ///< the processor whose numbering `elt` is in
  std::int16_t eta = 0;  ///< layer, which is also its lower plane
  std::int16_t fre = 0;  ///< frequency interval, which is also its lower frequency
  bool lost = false;     ///< a forward trace has left the domain here; the point moves no more

  bool in_domain() const { return elt != no_element && !lost; }
};

/// Some points, each with its position and its place in the mesh.
struct PointSpan {
  std::span<Coordinates> positions;
  std::span<Foot> feet;

  int size() const { return static_cast<int>(feet.size()); }
};

/// The same, owned.
struct TracedPoints {
  std::vector<Coordinates> positions;
  std::vector<Foot> feet;

  int size() const { return static_cast<int>(feet.size()); }
  void resize(int count) {
    positions.resize(count);
    feet.resize(count);
  }
  void add(const Coordinates& position, const Foot& foot) {
    positions.push_back(position);
    feet.push_back(foot);
  }
  operator PointSpan() { return {positions, feet}; }
};

}  // namespace quirval
