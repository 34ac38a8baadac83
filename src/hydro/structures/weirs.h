// Weirs: lines across which water passes from a side A to a side B.
//
// Type 1 joins two stretches of boundary and acts through their conditions. Type 2 lies inside the mesh and acts
// through sources at its nodes.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "frame/text/text_input.h"
#include "hydro/structures/structure_nodes.h"

namespace quirval::hydro {

inline constexpr int side_a = 0, side_b = 1;

/// One side of one point of a weir.
struct WeirFace {
  int node = no_point;
  int boundary_point = no_point;  ///< type 1; the members that follow serve type 2
  int second_node = no_point;
  SourceSlot source = {};
  double u = 0.0, v = 0.0;  ///< velocity of the water that crosses, summed over the segments that meet here, m/s
};

struct WeirPoint {
  std::array<WeirFace, 2> sides = {};
  double zdig = 0.0;    ///< crest, m
  double phidig = 0.0;  ///< type 1: discharge coefficient
};

/// Type 2: the crest from one point to the next.
struct WeirSegment {
  double wdig = 0.0;  ///< length, m
  double qp0 = 0.0;   ///< relaxed discharge from A to B, m³/s
};

struct Weir {
  std::vector<WeirPoint> points = {};
  std::vector<WeirSegment> segments = {};
  /// Type 1, for each side: +1 when the normal to the right of its rising point numbers points from side A to side
  /// B, −1 when it points back. Taken from the boundary's outward normals, so that either order of the points serves.
  std::array<double, 2> crossing = {1.0, 1.0};
};

struct Weirs {
  std::vector<Weir> lines = {};
  bool tangential_flow = false;  ///< water also runs along the crest, as the friction law says
};

/// Reads the weirs, and books their `weir_pairs` or their sources in the state.
Weirs lecsng(TextInput& input, const StructureSettings& settings, const FeMesh& mesh, FlowState& state);

/// Type 1: prescribes the velocity on both sides of each point that water crosses, and closes the others. With the
/// tangential option, the water also runs along the crest as the friction law lets it over the step `dt`, s.
void clsing(const Weirs& weirs, double gravity, double dt, const FeMesh& mesh, FlowState& state);

/// Raises the propagation depth of each side that a free crest spills onto to the critical depth that carries its
/// discharge (`BoundaryValues::weir_entry_depths`): after `clsing`, and after each renewal of that depth in the step.
void keep_weir_entry_depths(FlowState& state);

/// Type 1: tracers leave freely upstream and enter with that value downstream.
void weir_boundary_types(const Weirs& weirs, FlowState& state);

/// Type 1: what leaves through one side of a weir point, `outflow[pair[side_a]]`, enters through the other: both
/// take the mean of the two, or nothing if either is below 1e-4 m³/s. Where the crest `spills` onto a side too
/// shallow to carry its discharge (`BoundaryValues::weir_spills`), the side that lets water out, if it lets out over
/// 1e-4 m³/s, sets what the other takes in. A side without a boundary point is skipped.
void balance_weir_pair(std::span<double> outflow, const std::array<int, 2>& pair, bool spills = false);

/// Type 2: relaxes the discharge of each segment and shares it between the sources at its two ends.
void calcul_q_weir(Weirs& weirs, const FeMesh& mesh, FlowState& state);

}  // namespace quirval::hydro
