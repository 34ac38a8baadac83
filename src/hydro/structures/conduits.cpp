#include "hydro/structures/conduits.h"

#include "frame/listing.h"

namespace quirval::hydro {
namespace {

/// A conduit seen from its higher level.
struct Passage {
  Passage(const Conduit& conduit, const std::array<double, 2>& levels)
      : forward(levels[0] >= levels[1]),
        inlet(conduit.ends[forward ? 0 : 1]),
        outlet(conduit.ends[forward ? 1 : 0]),
        upstream(levels[forward ? 0 : 1]),
        downstream(levels[forward ? 1 : 0]),
        losses(inlet.inlet_loss + outlet.outlet_loss + conduit.linear_loss) {}

  bool flows() const { return upstream > inlet.elevation && upstream > outlet.elevation; }
  /// Through a full conduit, √(2g ΔH / K): the head runs down to the water below, or to `outlet_level` where the
  /// outlet stands above that water and runs free. A tube that climbs to an outlet whose middle is above the water
  /// upstream has no head.
  double speed(double gravity, double loss, double outlet_level) const {
    return std::sqrt(2.0 * gravity * std::max(upstream - std::max(downstream, outlet_level), 0.0) / loss);
  }
  double sign() const { return forward ? 1.0 : -1.0; }

  bool forward;
  const ConduitEnd& inlet;
  const ConduitEnd& outlet;
  double upstream, downstream;  ///< levels, m
  double losses;
};

/// The flow from inlet to outlet. The constants of the two directions differ in their last digits.
TubeFlow open_tube_flow(const Tube& tube, const Passage& passage, double gravity) {
  const double drowning_ratio = passage.forward ? 0.666666667 : 0.6667F;
  const double free_coefficient = passage.forward ? 0.385 : 0.385F;
  const double inlet_head = passage.upstream - passage.inlet.elevation;
  const double outlet_head = passage.upstream - passage.outlet.elevation;
  const double tail = passage.downstream - passage.outlet.elevation;

  // A full tube loses the heads of its inlet, its line and its outlet, as a culvert does.
  if (passage.upstream >= passage.inlet.elevation + tube.height ||
      passage.upstream >= passage.outlet.elevation + tube.height) {
    const double centre = passage.outlet.elevation + 0.5 * tube.height;
    return {tube.width * tube.height * passage.speed(gravity, passage.losses, centre), tube.width * tube.height};
  }
  if (tail > drowning_ratio * outlet_head)
    return {tube.width * tail * passage.speed(gravity, passage.losses, passage.downstream), tube.width * tail};
  const double section = tube.width * inlet_head;
  return {free_coefficient * section * std::sqrt(2.0 * gravity * inlet_head), section};
}

std::array<double, 2> end_levels(const Conduit& conduit, const FlowFields& flow) {
  return {level_at(flow, conduit.ends[0].node), level_at(flow, conduit.ends[1].node)};
}

/// Moves the discharge towards `target`, but takes at most nine tenths of the water on a node in one step.
void relax(Conduit& conduit, double target, double relaxation, const FlowState& state) {
  const auto available = [&](const ConduitEnd& end) {
    const double depth = std::max(value_at(state.flow.h, end.node), 0.0);
    return 0.9 * depth * value_at(state.masses.v2dpar, end.node) / state.clock.flow_time_step;
  };
  const double relaxed = (1.0 - relaxation) * conduit.discharge + relaxation * target;
  conduit.discharge =
      relaxed > 0.0 ? std::min(relaxed, available(conduit.ends[0])) : std::max(relaxed, -available(conduit.ends[1]));
}

/// The water leaves with the velocity and the tracers of its node, and arrives as a jet along the conduit.
void feed_sources(const Conduit& conduit, FlowState& state) {
  const bool forward = conduit.discharge > 0.0;
  const ConduitEnd& inlet = conduit.ends[forward ? 0 : 1];
  const ConduitEnd& outlet = conduit.ends[forward ? 1 : 0];
  const auto feed = [&](const ConduitEnd& end, double discharge, double u, double v) {
    NodeSource* source = end.source.in(state);
    for (std::size_t j = 0; j < state.tracers.size(); ++j) {
      const double carried = value_at(state.tracers[j].t, inlet.node);
      if (source) source->tracer_values[j] = carried;
    }
    if (!source) return;
    source->discharge = discharge;
    source->has_velocity = true;
    source->u = u;
    source->v = v;
  };
  const double speed = conduit.discharge / conduit.section;
  feed(inlet, -std::abs(conduit.discharge), value_at(state.flow.u, inlet.node), value_at(state.flow.v, inlet.node));
  feed(outlet, std::abs(conduit.discharge), speed * outlet.axis_x, speed * outlet.axis_y);
}

void list_discharge(const Text& kind, int index, double discharge) {
  say({.fr = "\n{}{I12} DEBIT DE {G25.16} M3/S\n", .en = "\n{}{I12} DISCHARGE OF {G25.16} M3/S\n"}, kind.str(),
      index + 1, discharge);
}

}  // namespace

double culvert_discharge(const Conduit& culvert, const std::array<double, 2>& levels, double gravity) {
  const Passage passage(culvert, levels);
  return passage.flows()
             ? passage.sign() * culvert.section * passage.speed(gravity, passage.losses, passage.outlet.elevation)
             : 0.0;
}

TubeFlow tube_flow(const Tube& tube, const std::array<double, 2>& levels, double gravity) {
  const Passage passage(tube, levels);
  if (!passage.flows()) return {0.0, tube.section};
  const TubeFlow flow = open_tube_flow(tube, passage, gravity);
  const bool shut =
      tube.valve == Valve::closed || tube.valve == (passage.forward ? Valve::backward_only : Valve::forward_only);
  return {shut ? 0.0 : passage.sign() * flow.discharge, flow.section};
}

void siphon(Conduits<Conduit>& culverts, double gravity, FlowState& state) {
  for (int i = 0; i < std::ssize(culverts.list); ++i) {
    Conduit& culvert = culverts.list[i];
    relax(culvert, culvert_discharge(culvert, end_levels(culvert, state.flow), gravity), culverts.relaxation, state);
    if (state.clock.step_listed) list_discharge({.fr = "SIPHON ", .en = "CULVERT "}, i, culvert.discharge);
    feed_sources(culvert, state);
  }
}

void buse(Conduits<Tube>& tubes, double gravity, FlowState& state) {
  for (int i = 0; i < std::ssize(tubes.list); ++i) {
    Tube& tube = tubes.list[i];
    const TubeFlow flow = tube_flow(tube, end_levels(tube, state.flow), gravity);
    tube.section = flow.section;
    relax(tube, flow.discharge, tubes.relaxation, state);
    if (state.clock.step_listed && std::abs(tube.discharge) > 1e-4)
      list_discharge({.fr = "BUSE ", .en = "TUBE "}, i, tube.discharge);
    feed_sources(tube, state);
  }
}

}  // namespace quirval::hydro
