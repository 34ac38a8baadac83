// Weirs of type 2: sources on both sides of the crest.
#include "hydro/structures/weir_laws.h"
#include "hydro/structures/weirs.h"

namespace quirval::hydro {
namespace {

constexpr double weir_mu = 0.4F;
constexpr double weir_gravity = 9.81;  ///< m/s², whatever the gravity of the run
constexpr double least_depth = 0.01;   ///< m: shallower water does not flow over
constexpr double least_height = 0.01;  ///< m: of the crest over the bottom

double face_mean(const Vector& field, const WeirFace& face) {
  return 0.5 * (value_at(field, face.node) + value_at(field, face.second_node));
}

/// One side of a segment: its two faces, and the means over their four nodes, m.
struct Bank {
  Bank(Weir& weir, int segment, int side, const FlowFields& flow)
      : start(weir.points[segment].sides[side]),
        end(weir.points[segment + 1].sides[side]),
        bottom(0.5 * (face_mean(flow.zf, start) + face_mean(flow.zf, end))),
        depth(0.5 * (face_mean(flow.h, start) + face_mean(flow.h, end))) {}

  double level() const { return bottom + depth; }

  WeirFace& start;
  WeirFace& end;
  double bottom;
  double depth;
};

double discharge_from_a_to_b(const Bank& a, const Bank& b, const std::array<double, 2>& crests, double length) {
  const bool from_a = a.level() > b.level();
  const Bank& upstream = from_a ? a : b;
  const Bank& downstream = from_a ? b : a;
  if (upstream.depth <= least_depth) return 0.0;
  const double q = weir_segment_discharge(upstream.level(), downstream.level(), crests, length, weir_mu, weir_gravity);
  return from_a ? q : -q;
}

/// Adds the velocity of the discharge `q`, and that of the flow along the crest, to both faces of a bank.
void add_velocities(const Bank& bank, double q, double crest, bool tangential_flow, const FeMesh& mesh,
                    const FlowState& state) {
  const int from = bank.start.node, to = bank.end.second_node;
  const Bearing tangent = bearing(mesh, from, to);
  // The water runs down the level along the crest, as over a weir of the other type.
  const double fall = (level_at(state.flow, from) - level_at(state.flow, to)) / tangent.length;
  const double head = std::max(bank.level() - crest, 0.0);
  const auto add = [&](WeirFace& face, int node) {
    const FrictionFields& friction = state.friction;
    const double along = tangential_flow && node != no_point
                             ? tangential_velocity(friction.nkfrot[node], friction.chestr[node], head, fall,
                                                   weir_gravity, "CALCUL_TANG_W2")
                             : 0.0;
    if (q == 0.0 || bank.depth <= least_depth) return;
    face.u += along * tangent.x - q / bank.depth * tangent.y;
    face.v += along * tangent.y + q / bank.depth * tangent.x;
  };
  add(bank.start, from);
  add(bank.end, to);
}

void update_segment(Weir& weir, int i, bool tangential_flow, const FeMesh& mesh, const FlowState& state) {
  const Bank a(weir, i, side_a, state.flow), b(weir, i, side_b, state.flow);
  const double lowest = std::max(a.bottom, b.bottom) + least_height;
  const std::array crests{std::max(weir.points[i].zdig, lowest), std::max(weir.points[i + 1].zdig, lowest)};
  WeirSegment& segment = weir.segments[i];
  segment.qp0 = 0.5 * (segment.qp0 + discharge_from_a_to_b(a, b, crests, segment.wdig));
  for (const Bank& bank : {a, b})
    add_velocities(bank, segment.qp0, 0.5 * (crests[0] + crests[1]), tangential_flow, mesh, state);
}

/// Point `i` passes half the discharge of each segment that meets there. The two may run opposite ways: the tracer
/// value is then the one that gives their net flux.
void feed_sources(const Weir& weir, int i, FlowState& state) {
  const double before = i > 0 ? 0.5 * weir.segments[i - 1].qp0 : 0.0;
  const double after = i < std::ssize(weir.segments) ? 0.5 * weir.segments[i].qp0 : 0.0;
  const double net = before + after;
  const auto& [a, b] = weir.points[i].sides;
  const std::array sources{a.source.in(state), b.source.in(state)};
  if (sources[side_a]) sources[side_a]->discharge = -net;
  if (sources[side_b]) sources[side_b]->discharge = net;

  for (std::size_t j = 0; j < state.tracers.size(); ++j) {
    const double on_a = face_mean(state.tracers[j].t, a), on_b = face_mean(state.tracers[j].t, b);
    const double flux = before * (before > 0.0 ? on_a : on_b) + after * (after > 0.0 ? on_a : on_b);
    for (NodeSource* source : sources)
      if (source) source->tracer_values[j] = net != 0.0 ? flux / net : 0.0;
  }
}

}  // namespace

void calcul_q_weir(Weirs& weirs, const FeMesh& mesh, FlowState& state) {
  for (Weir& weir : weirs.lines) {
    for (WeirPoint& point : weir.points)
      for (WeirFace& face : point.sides) face.u = face.v = 0.0;
    for (int i = 0; i < std::ssize(weir.segments); ++i) update_segment(weir, i, weirs.tangential_flow, mesh, state);
    for (int i = 0; i < std::ssize(weir.points); ++i) feed_sources(weir, i, state);
  }
}

}  // namespace quirval::hydro
