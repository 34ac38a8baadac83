// Weirs of type 1: boundary conditions on both sides of the crest.
#include <algorithm>
#include <cmath>

#include "frame/parallel.h"
#include "hydro/structures/weir_laws.h"
#include "hydro/structures/weirs.h"

namespace quirval::hydro {
namespace {

/// The speed across the crest, to the right of the rising point numbers when `q` is positive, m/s.
double crossing_speed(double q, double depth) { return depth > 0.001 ? q / depth : 0.0; }

/// Gives one side of point `i` the velocity of the unit discharge `q`, from A to B when positive, carried by `depth`,
/// plus the flow along the crest over the step `dt`.
void prescribe_velocity(const Weir& weir, int i, int side, double q, double depth, bool tangential_flow, double gravity,
                        double dt, const FeMesh& mesh, FlowState& state) {
  const FlowFields& flow = state.flow;
  const int last = static_cast<int>(weir.points.size()) - 1;
  // At the two ends of the line the missing neighbour is replaced by the point itself, so the
  // tangent and the slope there span one segment instead of two.
  const int before = weir.points[std::max(i - 1, 0)].sides[side].node;
  const int after = weir.points[std::min(i + 1, last)].sides[side].node;
  const Bearing tangent = bearing(mesh, before, after);
  const double slope = (level_at(flow, before) - level_at(flow, after)) / tangent.length;

  const WeirFace& face = weir.points[i].sides[side];
  if (face.boundary_point == no_point) return;
  const int node = face.node;
  double along = 0.0;
  // The end points get no flow along the crest: `along` stays zero and their velocity is purely
  // across.
  if (tangential_flow && i != 0 && i != last) {
    const double head = std::max(flow.zf[node] + flow.h[node] - weir.points[i].zdig, 0.0);
    const CrestFlow crest = {.law = state.friction.nkfrot[node],
                             .coefficient = state.friction.chestr[node],
                             .head = head,
                             .slope = slope,
                             .start = flow.un[node] * tangent.x + flow.vn[node] * tangent.y,
                             .dt = dt};
    along = tangential_velocity_after(crest, gravity, "CLHUVT");
    // g dt / length is the speed gained in one step per metre of level difference between the two
    // neighbours: with g = 9.81, dt = 1 s and 10 m between them, 0.981 m/s per metre.
    const double answer = tangential_velocity_answer(crest, gravity, "CLHUVT") * gravity * dt / tangent.length;
    if (answer > 0.0 && before != after)
      state.boundary.weir_pulls.push_back({.point = face.boundary_point,
                                           .before = before,
                                           .after = after,
                                           .x = answer * tangent.x,
                                           .y = answer * tangent.y});
  }
  const double across = crossing_speed(q, depth) * weir.crossing[side];
  // The across part points to the right of the tangent, along (tangent.y, -tangent.x). With a
  // tangent of (1, 0), across = 2 and along = 0.5, the velocity is (0.5, -2).
  state.boundary.ubor[face.boundary_point] = across * tangent.y + along * tangent.x;
  state.boundary.vbor[face.boundary_point] = along * tangent.y - across * tangent.x;
}

// Both sides open or close together. An open point leaves the depth free and imposes the velocity
// already stored in `ubor` and `vbor`.
void set_flow_types(const WeirPoint& point, bool open, BoundaryValues& boundary) {
  for (const WeirFace& face : point.sides) {
    const int k = face.boundary_point;
    if (k == no_point) continue;
    boundary.lihbor[k] = open ? BoundaryType::free : BoundaryType::wall;
    boundary.liubor[k] = boundary.livbor[k] = open ? BoundaryType::prescribed_velocity : BoundaryType::wall;
  }
}

void set_tracer_types(const WeirPoint& point, const FlowFields& flow, TracerFields& tracer) {
  const std::array levels{level_at(flow, point.sides[side_a].node), level_at(flow, point.sides[side_b].node)};
  // Equal levels make B the upstream side. With levels of 2.3 at A and 2.1 at B over a crest at
  // 2.0, A is free and B receives A's tracer value; if the higher level is not above the crest,
  // both become walls.
  const int upstream = levels[side_a] > levels[side_b] ? side_a : side_b;
  const double carried = value_at(tracer.t, point.sides[upstream].node);
  for (const int side : {side_a, side_b}) {
    const int k = point.sides[side].boundary_point;
    if (k == no_point) continue;
    if (levels[upstream] > point.zdig) {
      tracer.boundary.litbor[k] = side == upstream ? BoundaryType::free : BoundaryType::prescribed;
      tracer.boundary.tbor[k] = carried;
    } else {
      tracer.boundary.litbor[k] = BoundaryType::wall;
    }
  }
}

}  // namespace

// Falls, heads and spills get one entry per point, line after line, so their index is the running
// point number over all the weirs. Entry depths and pulls are sparse and carry their own node or
// point numbers.
void clsing(const Weirs& weirs, double gravity, double dt, const FeMesh& mesh, FlowState& state) {
  std::vector<double>& falls = state.boundary.weir_falls;
  std::vector<double>& heads = state.boundary.weir_heads;
  std::vector<char>& spills = state.boundary.weir_spills;
  falls.clear();
  heads.clear();
  spills.clear();
  state.boundary.weir_entry_depths.clear();
  state.boundary.weir_pulls.clear();
  for (const Weir& weir : weirs.lines) {
    for (int i = 0; i < std::ssize(weir.points); ++i) {
      const WeirPoint& point = weir.points[i];
      const int a = point.sides[side_a].node, b = point.sides[side_b].node;
      const double level_a = level_at(state.flow, a), level_b = level_at(state.flow, b);
      const double q = weir_unit_discharge(level_a, level_b, point.zdig, point.phidig, gravity);
      const bool drowned = weir_is_drowned(level_a, level_b, point.zdig);
      // At most one of fall and head is nonzero: a drowned crest records the level difference, a
      // free one the upstream head with the sign of q. Over a free crest at 2.0, levels of 2.5 and
      // 1.5 give a fall of 0 and a head of 0.5.
      falls.push_back(drowned ? level_a - level_b : 0.0);
      const double head = std::max(std::max(level_a, level_b) - point.zdig, 0.0);
      heads.push_back(drowned || q == 0.0 ? 0.0 : std::copysign(head, q));
      // The water falls off a free crest through the critical depth of its discharge: a side below it, dry or not,
      // takes it in at the critical speed with that depth, as a dry inlet does, and what passes is what the upstream
      // side lets out.
      const int upstream = q > 0.0 ? side_a : side_b, downstream = upstream == side_a ? side_b : side_a;
      // With q = 1 m²/s and g = 9.81 this is about 0.467 m, crossed at about 2.14 m/s. A drowned
      // crest gets 0, which no depth of zero or more can be below, so it does not count as
      // spilling.
      const double critical = drowned ? 0.0 : std::cbrt(q * q / gravity);
      const std::array depths{value_at(state.flow.h, a), value_at(state.flow.h, b)};
      const bool spilling = q != 0.0 && depths[downstream] < critical;
      spills.push_back(spilling ? 1 : 0);
      if (const int node = point.sides[downstream].node; spilling && node != no_point)
        state.boundary.weir_entry_depths.emplace_back(node, critical);
      for (const int side : {side_a, side_b})
        prescribe_velocity(weir, i, side, q, spilling && side == downstream ? critical : depths[side],
                           weirs.tangential_flow, gravity, dt, mesh, state);
      // The upstream speed decides for both sides: an upstream depth of 0.001 m or less gives a
      // speed of zero and closes the point, even if q is not zero.
      set_flow_types(point, std::abs(crossing_speed(q, depths[upstream])) >= 1e-10, state.boundary);
    }
  }
  keep_weir_entry_depths(state);
}

// Depths are raised but not lowered, and the largest wins where a node is listed twice. A second
// call changes nothing unless `hprop` has been rewritten in between.
void keep_weir_entry_depths(FlowState& state) {
  for (const auto& [node, depth] : state.boundary.weir_entry_depths)
    state.flow.hprop[node] = std::max(state.flow.hprop[node], depth);
}

void weir_boundary_types(const Weirs& weirs, FlowState& state) {
  for (TracerFields& tracer : state.tracers)
    for (const Weir& weir : weirs.lines)
      for (const WeirPoint& point : weir.points) set_tracer_types(point, state.flow, tracer);
}

// Makes the fluxes of the two sides opposite, so that what leaves one enters the other. Positive
// values leave the domain.
void balance_weir_pair(std::span<double> outflow, const std::array<int, 2>& pair, bool spills) {
  constexpr double smallest_flux = 1e-4;  // m³/s
  const auto [first, second] = pair;
  // A side with no point here adds zero, and the sum gives the flux of the whole side even if its
  // parts are held apart.
  const auto total = [&](int k) { return global_sum(k == no_point ? 0.0 : outflow[k]); };
  const double out_first = total(first), out_second = total(second);
  if (spills && std::max(out_first, out_second) > smallest_flux) {
    const bool first_gives = out_first > out_second;
    const double given = first_gives ? out_first : out_second;
    // The giving side keeps its outflow; the other takes in all of it, spread as it takes in now where it does.
    const int taker = first_gives ? second : first;
    const double taken = first_gives ? out_second : out_first;
    // Each part is scaled by its share of the side's total: a giver at 0.5 and a taker at -0.2 end
    // at 0.5 and -0.5. A taker that hardly takes in has no usable share and is set directly.
    if (taker != no_point) outflow[taker] = taken < -smallest_flux ? -given * outflow[taker] / taken : -given;
    return;
  }
  const bool flows = std::abs(out_first) > smallest_flux && std::abs(out_second) > smallest_flux;
  // Without a spill both sides meet at the mean: 0.6 and -0.4 become 0.5 and -0.5. If either flux
  // is too small to divide by, both are set to zero.
  const double mean = 0.5 * (out_first - out_second);
  if (first != no_point) outflow[first] = flows ? mean * outflow[first] / out_first : 0.0;
  if (second != no_point) outflow[second] = flows ? -mean * outflow[second] / out_second : 0.0;
}

}  // namespace quirval::hydro
