/*
 * Traces points across a mesh of triangles for three discretisations of velocity, each with or
 * without a random walk. The entry point packs its inputs into a Motion, finds the matching row of
 * a constant table and calls its function, which builds the walker for that case and hands it to
 * run. That loop asks the walker for velocity, sub-step count and displacement, then has it place
 * the weights before it locates the element, because locating reads those weights.
 */
#include <numbers>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "library/advection/characteristics/kernels/shape_functions.h"
#include "library/advection/characteristics/kernels/walk.h"

namespace quirval {
namespace {

using namespace walk;

/// `at_start`: the trace has not moved yet. The kernel of the random walk tells less.
[[noreturn]] void refuse_sub_triangles(std::string_view kernel, bool stochastic, int point, Foot foot, bool at_start) {
  say("{}: POINT {}\n{}NOT IN ELEMENT {}", kernel, point + 1, stochastic ? "" : "         ", foot.elt + 1);
  for (int k = 0; k < 3; ++k) say("SHP({},IPLOT)={}", k + 1, foot.shp[k]);
  if (stochastic) {
    say("EPSILO={} IPID={}", epsilo, ipid());
    plante();
  }
  say("EPSILO={} IPID={} CASE {}", epsilo, ipid(), at_start ? 1 : 2);
  // Only a trace at its start prints these weights; with next_vertex(0) equal to 1, k = 0 gives
  // the labels SHP11, SHP12 and SHP14.
  for (int k = 0; at_start && k < 3; ++k) {
    const Barycentric weights = sub_triangle_weights(foot.shp, k);
    const int points[] = {k + 1, next_vertex(k) + 1, 4};
    for (int j = 0; j < 3; ++j) say("SHP{}{}={}", k + 1, points[j], weights[j]);
  }
  plante();
}

// Holds views and pointers, not copies, so the caller's arrays and generator must outlive the
// trace. Only the random walk reads visc and random.
struct Motion {
  std::span<const double> u{};
  std::span<const double> v{};
  std::span<const double> visc{};
  RandomGenerator* random = nullptr;
  const IntVector* ifabor = nullptr;
  double dt = 0.0;
  TracingDirection direction = TracingDirection::forward;
};

template <Discretisation ielm_vel, bool stochastic>
class TriangleWalker {
 public:
  static constexpr bool random_walk = stochastic;

  TriangleWalker(const TracingMesh& mesh, const Motion& motion, std::string_view name)
      : mesh_(mesh), motion_(motion), name_(name) {}

  Coordinates velocity(const Trace& trace) const {
    if constexpr (ielm_vel == Discretisation::linear) {
      return linear_velocity(trace.foot);
    } else if constexpr (ielm_vel == Discretisation::quadratic) {
      return sample(quadratic_stencil(mesh_, trace.foot));
    } else {
      const auto stencil = quasi_bubble_stencil(mesh_, trace.foot);
      if (!stencil) refuse_sub_triangles(name_, stochastic, trace.point, trace.foot, trace.isp == 1);
      return sample(*stencil);
    }
  }

  // With dt = 10, a speed of 2 and surdet = 0.01 the count is 3 · 10 · sqrt(4 · 0.01) = 6. The
  // random walk counts with the linear velocity, whatever ielm_vel is.
  double substeps(const Trace& trace, const Coordinates& velocity) const {
    return horizontal_substeps(mesh_.cell(trace.foot.elt), stochastic ? linear_velocity(trace.foot) : velocity,
                               motion_.dt);
  }

  Coordinates displacement(const Trace& trace, const Coordinates& velocity) const {
    Coordinates step{trace.h * velocity.x, trace.h * velocity.y};
    if constexpr (stochastic) add_random_walk(trace, step);
    return step;
  }

  void place(Trace& trace) const { place_in_triangle(mesh_, trace); }

  // Each pass tests the weights in the current element. A new element needs new weights, hence
  // place, whereas slide sets them itself: a projection at 1.2 of the side gives the weights -0.2
  // and 1.2, so the next pass finds the trace outside again.
  Outcome locate(Trace& trace) const {
    for (int moves = 0; moves < max_moves; ++moves) {
      const Cell& cell = mesh_.cell(trace.foot.elt);
      const int side = side_crossed(cell, trace);
      if (side == no_side) return Outcome::inside;
      const int beyond = motion_.ifabor ? (*motion_.ifabor)(trace.foot.elt, side) : cell.neighbours[side];
      if (is_element(beyond)) {
        trace.foot.elt = beyond;
        place(trace);
      } else if (beyond == solid_side) {
        Side(cell, side).slide(trace);
      } else if (beyond == liquid_side) {
        Side(cell, side).stop_at_crossing(trace);
        return end_on_boundary(trace, motion_.direction);
      } else if (beyond == interface_side) {
        // foot.elt stays on this element, since collect_char looks up the far side by element and
        // side.
        trace.side = side;
        return Outcome::at_interface;
      } else {
        refuse_neighbour(stochastic ? "SCHAR11" : name_, beyond);  // the random walk shares the linear kernel's word
      }
    }
    refuse_endless_walk(trace.point);
  }

 private:
  template <std::size_t count>
  Coordinates sample(const Stencil<count>& stencil) const {
    return {stencil.of(motion_.u), stencil.of(motion_.v)};
  }

  Coordinates linear_velocity(const Foot& foot) const {
    return sample(Stencil<3>{mesh_.cell(foot.elt).vertices, foot.shp});
  }

  /// A Gaussian step (Box and Muller) of variance 2 K |h| along each axis, with K = ν / 0.72.
  void add_random_walk(const Trace& trace, Coordinates& step) const {
    constexpr double schmidt_number = 0.72;
    const double viscosity = linear_value(motion_.visc, mesh_.vertices(trace.foot.elt), trace.foot.shp);
    // A negative viscosity counts as zero and uniform() lies strictly between 0 and 1, so the
    // logarithm below is finite and the root real. A viscosity of 0.36 with |h| = 2 gives the
    // variance 2 · 0.36 / 0.72 · 2 = 2.
    const double variance = 2.0 * std::max(viscosity, 0.0) / schmidt_number * std::abs(trace.h);
    const double radius = std::sqrt(-2.0 * variance * std::log(motion_.random->uniform()));
    const double angle = 2.0 * std::numbers::pi * motion_.random->uniform();
    step.x += radius * std::cos(angle);
    step.y += radius * std::sin(angle);
  }

  const TracingMesh& mesh_;
  Motion motion_;
  std::string_view name_;
};

struct Kernel {
  std::string_view name;
  Discretisation ielm_vel;
  bool stochastic;
  int (*trace)(const TracingMesh&, const Motion&, std::string_view, const Batch&);
};

template <Discretisation ielm_vel, bool stochastic>
constexpr Kernel kernel(std::string_view name) {
  // The lambda captures nothing, so that it converts to a plain function pointer; the name
  // therefore arrives as an argument.
  return {name, ielm_vel, stochastic,
          [](const TracingMesh& mesh, const Motion& motion, std::string_view own_name, const Batch& batch) {
            return run(mesh, TriangleWalker<ielm_vel, stochastic>(mesh, motion, own_name), motion, batch);
          }};
}

constexpr Kernel schar11 = kernel<Discretisation::linear, false>("SCHAR11");
constexpr Kernel kernels[] = {
    schar11,
    kernel<Discretisation::quasi_bubble, false>("SCHAR12"),
    kernel<Discretisation::quadratic, false>("SCHAR13"),
    kernel<Discretisation::linear, true>("SCHAR11_STO"),
    kernel<Discretisation::quasi_bubble, true>("SCHAR11_STO"),
    kernel<Discretisation::quadratic, true>("SCHAR11_STO"),
};

}  // namespace

int trace_triangles(const TracingMesh& mesh, const TriangleTracing& tracing, Discretisation ielm_vel,
                    RandomGenerator& random, const Batch& batch) {
  Motion motion{tracing.u, tracing.v, {}, &random, tracing.ifabor, tracing.dt, tracing.direction};
  if (tracing.stochastic) motion.visc = *tracing.visc;
  // Each pair of discretisation and flag has one row, so the first match is the only one.
  for (const Kernel& row : kernels)
    if (row.ielm_vel == ielm_vel && row.stochastic == tracing.stochastic)
      return row.trace(mesh, motion, row.name, batch);
  if (tracing.stochastic) fail("UNEXPECTED CASE IN SCHAR11_STO\nIELM={}", ielm_vel);
  fail("WRONG DISCRETISATION OF VELOCITY:{}", ielm_vel);
}

void locate_in_triangles(const TracingMesh& mesh, const Batch& batch) {
  // The default Motion has dt = 0, so a sub-step lasts zero seconds; with ifabor null, the cell's
  // own neighbours guide the walk.
  schar11.trace(mesh, Motion{}, schar11.name, batch);
}

}  // namespace quirval
