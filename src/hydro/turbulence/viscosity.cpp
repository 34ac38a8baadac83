/*
 * Sets the viscosity field from the present flow by the model that the settings choose. `update`
 * picks the model from `iturb`: Elder's works from depth, velocity and friction, k-epsilon from k
 * and ε, and Smagorinsky's from velocity gradients integrated over the mesh. The result goes into
 * `state.turbulence.visc`, so what a model reads must be up to date before the call.
 */
#include "hydro/turbulence/viscosity.h"

#include <cmath>

#include "frame/stop.h"
#include "hydro/turbulence/k_epsilon.h"
#include "library/elements/vectors/vector.h"
#include "library/mesh/interfaces.h"

namespace quirval::hydro {

void TurbulentViscosity::update(FlowState& state) {
  Vector& visc = state.turbulence.visc;
  switch (settings_.iturb) {
    case TurbulenceModel::constant_viscosity:
      // Nothing else writes it: once set, it holds.
      if (!constant_set_) visc.fill(settings_.velocity_diffusivity);
      constant_set_ = true;
      return;
    case TurbulenceModel::elder: return elder_dispersion(visc, state.flow, state.friction.cf);
    case TurbulenceModel::k_epsilon: return keps_viscosity(state.turbulence);
    case TurbulenceModel::smagorinsky: return smagorinsky_viscosity(visc, state.flow, state.masks.element_mask());
  }
  fail({.fr = "ITURB={I6}MODELE DE TURBULENCE NON PREVU", .en = "ITURB={I6}UNKNOWN TURBULENCE MODEL"}, settings_.iturb);
}

/// Elder (1959): a diffusivity proportional to h u*, larger along the current than across it.
void TurbulentViscosity::elder_dispersion(Vector& visc, const FlowFields& flow, const Vector& cf) const {
  for (int i = 0; i < visc.size(); ++i) {
    const double speed = std::sqrt(flow.u[i] * flow.u[i] + flow.v[i] * flow.v[i]);
    const double scale = flow.h[i] * std::sqrt(0.5 * cf[i]) * speed;
    const double along = settings_.elder_coefficients[0] * scale, across = settings_.elder_coefficients[1] * scale;
    const double cosine = flow.u[i] / std::max(speed, 1e-6), sine = flow.v[i] / std::max(speed, 1e-6);
    // Turns the tensor from the axes of the current to x and y: with 6 along and 1 across, a
    // current at 45° gives 3.5 on both diagonal terms and 2.5 on the cross term, before the
    // molecular part.
    visc(i, 0) = settings_.velocity_diffusivity + across + (along - across) * cosine * cosine;
    visc(i, 1) = settings_.velocity_diffusivity + along - (along - across) * cosine * cosine;
    visc(i, 2) = (along - across) * cosine * sine;
  }
}

// The floor on ε keeps the quotient finite where ε falls to 0. With k = 0.01 and ε = 0.001 the
// turbulent part is 0.009.
void TurbulentViscosity::keps_viscosity(TurbulenceFields& fields) const {
  for (int i = 0; i < fields.visc.size(); ++i)
    fields.visc[i] =
        keps_cmu * fields.ak[i] * fields.ak[i] / std::max(fields.ep[i], keps_emin) + settings_.velocity_diffusivity;
}

/// Smagorinsky (1963): (0.1 Δ)² √(2 Sij Sij). The integrals are not divided by the area of the point, which is Δ².
void TurbulentViscosity::smagorinsky_viscosity(Vector& visc, const FlowFields& flow, const Vector* maskel) {
  auto& [along_x, along_y, shear] = strain_;
  if (shear.empty()) strain_.fill(flow.u);
  const auto derivative = [&](Vector& result, char op, const Formula& formula, const Vector& field) {
    vector(result, op, formula, field.elm(), {.f = field, .maskel = maskel}, mesh_);
  };
  derivative(along_x, '=', "GRADF          X", flow.u);
  derivative(along_y, '=', "GRADF          Y", flow.v);
  derivative(shear, '=', "GRADF          Y", flow.u);
  derivative(shear, '+', "GRADF          X", flow.v);
  // The shares of the sub-domains must be summed before the square root: 3 and -3 cancel, whereas
  // the sum of their magnitudes would not.
  for (Vector& rate : strain_) parcom(rate, InterfaceMode::sum, mesh_);
  for (int i = 0; i < visc.size(); ++i)
    visc[i] = 0.01 * std::sqrt(2.0 * (along_x[i] * along_x[i] + along_y[i] * along_y[i]) + shear[i] * shear[i]) +
              settings_.velocity_diffusivity;
}

}  // namespace quirval::hydro
