// What a structure reads at a node that may lie in another subdomain, and the source that it feeds there.
#pragma once

#include <algorithm>
#include <cmath>

#include "frame/parallel.h"
#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

/// The value of the processor that holds a node. The others pass 0.
inline double from_holder(double value) {
  return several_processors() ? p_dmax(std::max(value, 0.0)) - p_dmax(std::max(-value, 0.0)) : value;
}

inline double value_at(const Vector& field, int node) { return from_holder(node == no_point ? 0.0 : field[node]); }

/// Free surface, m.
inline double level_at(const FlowFields& flow, int node) { return value_at(flow.zf, node) + value_at(flow.h, node); }

/// The straight line from one node to another.
struct Bearing {
  double x = 0.0, y = 0.0;  ///< its unit vector, unless the nodes coincide
  double length = 0.0;      ///< m
};

inline Bearing bearing(const FeMesh& mesh, int from, int to) {
  const double dx = value_at(mesh.x, to) - value_at(mesh.x, from), dy = value_at(mesh.y, to) - value_at(mesh.y, from);
  const double length = std::hypot(dx, dy);
  return length > 0.0 ? Bearing{dx / length, dy / length, length} : Bearing{};
}

/// A place in `ForcingFields::structure_sources`. A node of another subdomain gets none.
class SourceSlot {
 public:
  SourceSlot() = default;
  SourceSlot(FlowState& state, int node) {
    if (node == no_point) return;
    std::vector<NodeSource>& sources = state.forcing.structure_sources;
    index_ = static_cast<int>(sources.size());
    sources.push_back({.node = node, .tracer_values = std::vector<double>(state.tracers.size())});
  }

  /// Null without a place.
  NodeSource* in(FlowState& state) const { return index_ == none ? nullptr : &state.forcing.structure_sources[index_]; }

 private:
  static constexpr int none = -1;
  int index_ = none;
};

}  // namespace quirval::hydro
