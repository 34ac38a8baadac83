#include "hydro/propagation/step_inputs.h"

#include "library/objects/vector_ops.h"

namespace quirval::hydro {
namespace {

/// (1 − θ) old + θ new, in one pass over the three fields.
void blend(Vector& result, const Vector& old_values, const Vector& new_values, double theta) {
  detail::match_structures(result, old_values, &new_values);
  const double keep = 1.0 - theta;
  for (int k = 0; k < result.columns(); ++k) {
    const std::span<double> x = result.column(k);
    const std::span<const double> old_column = old_values.column(k), new_column = new_values.column(k);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = keep * old_column[i] + theta * new_column[i];
  }
}

}  // namespace

void hpropa(FlowFields& flow, const FlowSettings& settings) {
  const PropagationSettings& propagation = settings.propagation;
  if (propagation.linearised_propagation) return flow.hprop.fill(propagation.linearisation_depth);
  if (settings.schemes.subiterations == 1 ||
      settings.schemes.depth.advection_type == AdvectionScheme::conservative_psi) {
    // The old depth, bounded below by 0, in one pass.
    os<"X=+(Y,C)">({.x = flow.hprop, .y = flow.hn, .c = 0.0});
    return;
  }
  blend(flow.hprop, flow.hn, flow.h, propagation.depth_implicitation);
  bound_vector(flow.hprop, {.min = 0.0});
}

void chpcon(FlowFields& flow, double theta) {
  blend(flow.uconv, flow.un, flow.u, theta);
  blend(flow.vconv, flow.vn, flow.v, theta);
}

void density_from_tracer(Vector& ro, const Vector& salinity, double reference_density) {
  constexpr double density_per_salinity = 0.749979;
  // The tracer may be richer than the depth, whose discretisation the density keeps.
  ov<"X=CY">({.x = ro, .y = salinity, .c = density_per_salinity});
  ov<"X=X+C">({.x = ro, .c = reference_density});
}

}  // namespace quirval::hydro
