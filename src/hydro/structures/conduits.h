// Culverts and tubes: conduits between two nodes. A positive discharge runs from the first end to the second.
#pragma once

#include <array>
#include <vector>

#include "frame/text/text_input.h"
#include "hydro/structures/structure_nodes.h"

namespace quirval::hydro {

struct ConduitEnd {
  int node = no_point;
  double elevation = 0.0;    ///< of a tube's floor, of a culvert's axis, m
  double inlet_loss = 0.0;   ///< when water enters the conduit here
  double outlet_loss = 0.0;  ///< when it leaves here
  /// The horizontal part of the conduit's unit axis, along a positive discharge.
  double axis_x = 0.0, axis_y = 0.0;
  SourceSlot source = {};
};

/// A culvert, which always runs full; and what a tube shares with it.
struct Conduit {
  std::array<ConduitEnd, 2> ends = {};
  double linear_loss = 0.0;  ///< along the conduit
  double section = 1.0;      ///< m²; for a tube, the wet section of its last flow
  double discharge = 0.0;    ///< relaxed, m³/s
};

/// Any other number means no valve.
enum class Valve { none = 0, forward_only = 1, backward_only = 2, closed = 3 };

/// A rectangular conduit that may run partly full.
struct Tube : Conduit {
  double width = 0.0, height = 0.0;  ///< m
  Valve valve = Valve::none;
};

template <class Kind>
struct Conduits {
  std::vector<Kind> list = {};
  double relaxation = 1.0;  ///< weight of the new discharge against the last one
};

/// Each reads `count` conduits, and books the sources of their ends in the state.
Conduits<Conduit> lecsip(TextInput& input, int count, const FeMesh& mesh, FlowState& state);
Conduits<Tube> lecbus(TextInput& input, int count, const FeMesh& mesh, FlowState& state);

/// Q = S √(2g ΔZ / K), m³/s, with K the sum of the losses, once the higher level is over both ends. ΔZ runs down to
/// the outlet's level where the water below it lies lower.
double culvert_discharge(const Conduit& culvert, const std::array<double, 2>& levels, double gravity);

struct TubeFlow {
  double discharge = 0.0;  ///< m³/s
  double section = 0.0;    ///< m²
};

/// The flow of the regime that the levels call for (free outflow, drowned outlet or full), past the valve.
TubeFlow tube_flow(const Tube& tube, const std::array<double, 2>& levels, double gravity);

/// Each relaxes the discharges, limits them to the water at hand, lists them and sets the sources of the ends.
void siphon(Conduits<Conduit>& culverts, double gravity, FlowState& state);
void buse(Conduits<Tube>& tubes, double gravity, FlowState& state);

}  // namespace quirval::hydro
