#include "hydro/propagation/step_inputs.h"

#include "library/objects/vector_ops.h"

namespace quirval::hydro {
namespace {

void blend(Vector& result, const Vector& old_values, const Vector& new_values, double theta) {
  os<"X=CY">({.x = result, .y = old_values, .c = 1.0 - theta});
  os<"X=X+CY">({.x = result, .y = new_values, .c = theta});
}

}  // namespace

void hpropa(FlowFields& flow, const FlowSettings& settings) {
  const PropagationSettings& propagation = settings.propagation;
  if (propagation.linearised_propagation) return flow.hprop.fill(propagation.linearisation_depth);
  if (settings.schemes.subiterations == 1 || settings.schemes.depth.advection_type == AdvectionScheme::conservative_psi)
    os<"X=Y">({.x = flow.hprop, .y = flow.hn});
  else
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
