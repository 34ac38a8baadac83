/*
 * Decides whether a run has settled, left its allowed bounds, lost its water at a point or
 * produced values that are not finite. The first three tests look at the local part of each field
 * and then combine the answers over the processors, so that all of them reach the same decision.
 * The last one hands each field to `refuse_non_finite` together with its name and the step number.
 */
#include "hydro/monitoring/stop_tests.h"

#include <cmath>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "library/mesh/field_ops.h"
#include "library/objects/finite_values.h"

namespace quirval::hydro {
namespace {

bool is_steady(const Vector& now, const Vector& before, double tolerance) {
  // A difference that is not a number fails the comparison, so such a field never counts as
  // steady. Two empty fields do.
  return std::ranges::equal(now, before, [&](double a, double b) { return std::abs(a - b) <= tolerance; });
}

/// A coordinate at all the points of `elm`.
Vector coordinate_on(Discretisation elm, const Vector& coordinate, const FeMesh& mesh) {
  Vector extended = allvec(coordinate.name, elm, mesh.disc_table);
  os<"X=Y">({.x = extended, .y = coordinate});
  if (elm != Discretisation::linear) chgdis(extended, Discretisation::linear, elm, mesh);
  return extended;
}

bool trespasses(const Vector& field, char letter, double lower, double upper, const FeMesh& mesh) {
  const auto inside = [&](double value) { return value >= lower && value <= upper; };
  // The usual case ends here, before any coordinates are built for the report.
  if (std::ranges::all_of(field, inside)) return false;

  const Vector x = coordinate_on(field.elm(), mesh.x, mesh);
  const Vector y = coordinate_on(field.elm(), mesh.y, mesh);
  for (int point = 0; point < field.size(); ++point) {
    if (inside(field[point])) continue;
    // A value that is not a number is neither inside nor below, so it is reported against the
    // upper limit.
    const bool below = field[point] < lower;
    const Text bound = below ? Text{.fr = "INFERIEURE", .en = "LOWER"} : Text{.fr = "SUPERIEURE", .en = "UPPER"};
    say({.fr = "\nLIMITE {} SUR {} ATTEINTE AU POINT {I6}\nDE COORDONNEES {G16.7} ET {G16.7}\n"
               "{} VAUT : {G16.7} ET LA LIMITE EST :{G16.7}",
         .en = "\n{} LIMIT ON {} REACHED AT POINT {I6}\nWITH COORDINATES{G16.7} AND {G16.7}\n"
               "THE VALUE OF {} IS {G16.7} THE LIMIT IS: {G16.7}"},
        bound.str(), letter, point + 1, x[point], y[point], letter, field[point], below ? lower : upper);
  }
  return true;
}

}  // namespace

bool steady_state_test(const FlowState& state, const std::array<double, 3>& tolerances) {
  const FlowFields& flow = state.flow;
  // The tolerances are for the depth, for both velocity components and for all tracers, in that
  // order. A run without tracers passes the last test.
  const bool steady_here =
      is_steady(flow.h, flow.hn, tolerances[0]) && is_steady(flow.u, flow.un, tolerances[1]) &&
      is_steady(flow.v, flow.vn, tolerances[1]) &&
      std::ranges::all_of(state.tracers, [&](const TracerFields& t) { return is_steady(t.t, t.tn, tolerances[2]); });
  // The minimum is 1 only if every processor found its own part steady.
  const bool steady = global_min(steady_here ? 1 : 0) == 1;
  if (steady) say({.fr = "\nETAT PERMANENT ATTEINT", .en = "\nTHE STEADY STATE HAS BEEN REACHED"});
  return steady;
}

bool limit_values_check(const FlowState& state, const std::array<double, 8>& limits, const FeMesh& mesh) {
  bool reached = trespasses(state.flow.h, 'H', limits[0], limits[1], mesh);
  // `|=` evaluates its right side even when a limit has already been reached, so every field gets
  // its report. A short-circuiting `||` would stop at the first.
  reached |= trespasses(state.flow.u, 'U', limits[2], limits[3], mesh);
  reached |= trespasses(state.flow.v, 'V', limits[4], limits[5], mesh);
  for (const TracerFields& tracer : state.tracers) reached |= trespasses(tracer.t, 'T', limits[6], limits[7], mesh);
  return global_max(reached ? 1 : 0) == 1;
}

std::optional<NegativeDepth> negative_depth_check(const Vector& h) {
  const auto lowest = std::ranges::min_element(h);
  // A processor without points contributes 0, which cannot trigger the test because the limit is
  // below zero.
  const double here = lowest == h.end() ? 0.0 : *lowest;
  const double depth = global_min(here);
  if (depth >= dry_depth_limit) return std::nullopt;
  // Only a processor that holds the lowest depth offers its index; the rest offer −1 and lose in
  // the maximum. With lowest depths of −0.002 at index 17 and 0.3 elsewhere, the result is point
  // 17.
  const int point = here == depth ? static_cast<int>(lowest - h.begin()) : -1;
  return NegativeDepth{.point = global_max(point), .depth = depth};
}

void check_finite(const FlowState& state, bool flow_checked) {
  const int step = state.clock.step_counter;
  const auto check = [&](const Vector& field) { refuse_non_finite(field, field.name, step); };
  if (!flow_checked)
    for (const Vector* field : {&state.flow.h, &state.flow.u, &state.flow.v}) check(*field);
  for (const Vector* field : {&state.turbulence.ak, &state.turbulence.ep, &state.flow.zf, &state.forcing.fxwave,
                              &state.forcing.fywave, &state.waves.hm0, &state.waves.dirmoy, &state.waves.tpr5})
    check(*field);
  for (const TracerFields& tracer : state.tracers) check(tracer.t);
}

}  // namespace quirval::hydro
