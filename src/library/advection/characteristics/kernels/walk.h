// What all kernels share: the sub-steps of a trace, and what it does at the side of a triangle.
//
// A kernel is a walker, which offers:
//   velocity(trace)                at the trace's place
//   substeps(trace, velocity)      how many it wants, before truncation
//   displacement(trace, velocity)  over one sub-step
//   place(trace)                   the weights of the position in the same element
//   locate(trace)                  the walk to the element that holds the position
#pragma once

#include <algorithm>
#include <cmath>
#include <string_view>

#include "library/advection/characteristics/kernels/kernels.h"

namespace quirval::walk {

inline constexpr double substep_factor = 3.0;  ///< sub-steps for each element crossed
inline constexpr double epsilo = -1e-6;        ///< a weight below it is outside
inline constexpr int no_side = -1;
/// Sliding into a very sharp corner takes thousands of moves; this many mean that the walk goes round in circles.
inline constexpr int max_moves = 10'000'000;
/// A trace that wants more in one time step belongs to a flow that has blown up, and would seem never to end.
inline constexpr int max_substeps = 1'000'000;

struct Trace {
  Coordinates position{};
  Foot foot{};
  Coordinates step{};  ///< the displacement of the current sub-step
  double h = 0.0;      ///< its signed duration, s
  int isp = 1;         ///< its number, from 1
  int nsp = 1;         ///< the number of sub-steps
  int point = 0;
  int side = no_side;  ///< the interface side at which the trace waits
};

enum class Outcome { inside, ended, at_interface };

[[noreturn]] void refuse_blown_up_trace(int point);
[[noreturn]] void refuse_endless_walk(int point);
[[noreturn]] void refuse_neighbour(std::string_view kernel, int code);

/// The record with which another sub-domain continues a trace that waits at an interface.
CharacRecord collect_char(const TracingMesh& mesh, const Trace& trace, int origin_pid);
Trace resumed_trace(const CharacRecord& record);

/// The side through which the position has left its triangle, or `no_side`. Beyond a corner, it is the one that the
/// line of the displacement cuts.
inline int side_crossed(const Cell& cell, const Trace& trace) {
  const Barycentric& shp = trace.foot.shp;
  const int outside = int{shp[0] < epsilo} | int{shp[1] < epsilo} << 1 | int{shp[2] < epsilo} << 2;
  if (outside == 0) return no_side;
  // For each set of negative weights: the sides on the right and on the left of the vertex that lies between them.
  constexpr int right[] = {0, 1, 2, 2, 0, 1, 0, 1};
  constexpr int left[] = {0, 1, 2, 1, 0, 0, 2, 0};
  const int corner = right[outside];
  const bool passes_right =
      (cell.y[corner] - trace.position.y) * trace.step.x < (cell.x[corner] - trace.position.x) * trace.step.y;
  return passes_right ? right[outside] : left[outside];
}

/// A side of a triangle, from its first vertex (x, y) along (ax, ay).
struct Side {
  Side(const Cell& cell, int side)
      : first(side),
        next(next_vertex(side)),
        x(cell.x[side]),
        y(cell.y[side]),
        ax(cell.x[next] - x),
        ay(cell.y[next] - y) {}

  Barycentric weights(double fraction) const {
    Barycentric shp{};
    shp[first] = 1.0 - fraction;
    shp[next] = fraction;
    return shp;
  }

  void put(Trace& trace, double fraction) const {
    trace.foot.shp = weights(fraction);
    trace.position.x = x + fraction * ax;
    trace.position.y = y + fraction * ay;
  }

  /// The fraction of the side at which the line of the displacement cuts it; 0 if the two are `parallel`.
  double cut_by(const Trace& trace, double parallel) const {
    const double cross = trace.step.x * ay - trace.step.y * ax;
    if (std::abs(cross) <= parallel) return 0.0;
    return ((trace.position.y - y) * trace.step.x - (trace.position.x - x) * trace.step.y) / cross;
  }

  /// Whether the trace was still on the inner side when the share `beyond` of its displacement remained.
  bool was_inside(const Trace& trace, double beyond) const {
    return ax * (trace.position.y - beyond * trace.step.y - y) > ay * (trace.position.x - beyond * trace.step.x - x);
  }

  /// Keeps the motion along the wall. Past an end of the side the walk goes on to the next one.
  void slide(Trace& trace) const {
    const double squared_length = ax * ax + ay * ay;
    const double along = (trace.step.x * ax + trace.step.y * ay) / squared_length;
    put(trace, ((trace.position.x - x) * ax + (trace.position.y - y) * ay) / squared_length);
    trace.step.x = along * ax;
    trace.step.y = along * ay;
  }

  void stop_at_crossing(Trace& trace) const { put(trace, std::clamp(cut_by(trace, 1e-12), 0.0, 1.0)); }

  int first, next;
  double x, y, ax, ay;
};

inline void place_in_triangle(const TracingMesh& mesh, Trace& trace) {
  trace.foot.shp = mesh.cell(trace.foot.elt).barycentric(trace.position.x, trace.position.y);
}

inline Outcome end_on_boundary(Trace& trace, TracingDirection direction) {
  trace.foot.lost = direction == TracingDirection::forward;
  return Outcome::ended;
}

inline double horizontal_substeps(const Cell& cell, const Coordinates& velocity, double dt) {
  return substep_factor * dt * std::sqrt((velocity.x * velocity.x + velocity.y * velocity.y) * cell.surdet);
}

/// The velocity at the end of a sub-step that starts with `velocity`, or `velocity` itself where that end is not in the
/// sub-domain. The trace stays where it is.
template <class Walker>
Coordinates end_velocity(Walker& walker, const Trace& trace, const Coordinates& velocity) {
  Trace end = trace;
  end.step = walker.displacement(end, velocity);
  Coordinates& p = end.position;
  p = {p.x + end.step.x, p.y + end.step.y, p.z + end.step.z, p.f + end.step.f};
  if (!std::isfinite(p.x + p.y + p.z + p.f)) return velocity;
  walker.place(end);
  return walker.locate(end) == Outcome::inside ? walker.velocity(end) : velocity;
}

/// Runs the sub-steps from the current one on. `velocity` is that of the current place.
///
/// A forward trace, the path of a float, takes the mean of the velocities at both ends of each sub-step (Heun): with
/// the velocity of the start alone, a path in a rotation ω spirals out by a factor 1 + (ωh)²/2 each sub-step h, and its
/// sub-steps follow the elements it crosses, not the turning of the flow. A backward trace, the foot of a
/// characteristic, and a random walk keep the velocity of the start.
template <class Walker>
Outcome advance(Walker& walker, Trace& trace, Coordinates velocity) {
  for (;;) {
    if constexpr (!Walker::random_walk) {
      if (trace.h > 0.0) {
        const Coordinates end = end_velocity(walker, trace, velocity);
        velocity = {0.5 * (velocity.x + end.x), 0.5 * (velocity.y + end.y), 0.5 * (velocity.z + end.z),
                    0.5 * (velocity.f + end.f)};
      }
    }
    trace.step = walker.displacement(trace, velocity);
    Coordinates& p = trace.position;
    p = {p.x + trace.step.x, p.y + trace.step.y, p.z + trace.step.z, p.f + trace.step.f};
    if (!std::isfinite(p.x + p.y + p.z + p.f)) refuse_blown_up_trace(trace.point);
    walker.place(trace);
    const Outcome outcome = walker.locate(trace);
    if (outcome != Outcome::inside || trace.isp >= trace.nsp) return outcome;
    ++trace.isp;
    velocity = walker.velocity(trace);
  }
}

/// `duration` is the time step, negative for a backward trace.
template <class Walker>
[[gnu::flatten]] int start_traces(const TracingMesh& mesh, Walker walker, double duration, const Batch& batch) {
  int nspmax = 1;
  for (int i = 0; i < batch.points.size(); ++i) {
    Foot& foot = batch.points.feet[i];
    foot.isub = batch.rank;
    if (!foot.in_domain()) continue;

    Trace trace{.position = batch.points.positions[i], .foot = foot, .point = batch.first + i};
    const Coordinates velocity = walker.velocity(trace);
    const double substeps = walker.substeps(trace, velocity);
    if (!(std::abs(substeps) < max_substeps)) refuse_blown_up_trace(trace.point);
    trace.nsp = std::max(1, static_cast<int>(substeps));
    trace.h = duration / trace.nsp;
    nspmax = std::max(nspmax, trace.nsp);

    if (advance(walker, trace, velocity) == Outcome::at_interface) {
      batch.heap_chars->push_back(collect_char(mesh, Trace(trace), batch.rank));
      trace.foot.elt = no_element;
    }
    batch.points.positions[i] = trace.position;
    foot = trace.foot;
  }
  return nspmax;
}

/// The displacement of a record's current sub-step is already made.
template <class Walker>
void resume_traces(const TracingMesh& mesh, Walker walker, double duration, const Batch& batch) {
  for (int i = 0; i < batch.points.size(); ++i) {
    CharacRecord& record = batch.resumed[i];
    Trace trace = resumed_trace(record);
    trace.foot.isub = batch.rank;
    trace.h = duration / trace.nsp;
    walker.place(trace);
    Outcome outcome = walker.locate(trace);
    if (outcome == Outcome::inside && trace.isp < trace.nsp) {
      ++trace.isp;
      outcome = advance(walker, trace, walker.velocity(trace));
    }
    record.target_pid = arrived;
    if (outcome == Outcome::at_interface) {
      record = collect_char(mesh, trace, record.origin_pid);
      trace.foot.elt = no_element;
    }
    batch.points.positions[i] = trace.position;
    batch.points.feet[i] = trace.foot;
  }
}

template <class Walker, class Tracing>
int run(const TracingMesh& mesh, const Walker& walker, const Tracing& tracing, const Batch& batch) {
  const double duration = static_cast<int>(tracing.direction) * tracing.dt;
  if (batch.resumed.empty()) return start_traces(mesh, walker, duration, batch);
  resume_traces(mesh, walker, duration, batch);
  return 1;
}

}  // namespace quirval::walk
