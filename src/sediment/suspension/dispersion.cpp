/*
 * Builds a symmetric diffusivity tensor at each point, by one of three routes chosen in
 * `suspension_dispersion`. Two of them rotate an along and an across coefficient into the model
 * axes, and differ just in the factor they hand to `align_with_current`. The third takes over the
 * viscosity of the flow module.
 */
#include "sediment/suspension/dispersion.h"

#include <cmath>

#include "frame/stop.h"

namespace quirval::sediment {
namespace {

constexpr int xx = 0, yy = 1, xy = 2;

/// The two coefficients of the settings, times `scale(point)`, along and across the current.
template <class Scale>
void align_with_current(Vector& disp, const WaterFields& water, const SuspensionSettings& settings, Scale scale) {
  for (int point = 0; point < disp.size(); ++point) {
    const double u = water.u2d[point], v = water.v2d[point], speed = std::sqrt(u * u + v * v);
    // Water this slow has no usable direction, and at rest the division would be 0 / 0. With both
    // at 0, xx gets `across`, yy gets `along` and xy gets 0.
    const double cosine = speed < 1e-6 ? 0.0 : u / speed, sine = speed < 1e-6 ? 0.0 : v / speed;
    const double factor = scale(point);
    const double along = settings.dispersion_longitudinal * factor, across = settings.dispersion_transverse * factor;
    disp(point, xx) = across + (along - across) * cosine * cosine;
    // The sum xx + yy stays `along` + `across`. With 2 along, 1 across and a velocity of (3, 4),
    // the cosine is 0.6 and the columns get 1.36, 1.64 and 0.48.
    disp(point, yy) = along - (along - across) * cosine * cosine;
    disp(point, xy) = (along - across) * cosine * sine;
  }
}

void copy_flow_viscosity(Vector& disp, const Vector* visc, Caller caller) {
  if (caller != Caller::flow_2d || visc == nullptr)
    fail({.fr = "\nSUSPENSION_DISPERSION:\n \nOPTION 3 : DIFFUSION DONNEE PAR QUIRVAL\n"
                "NON PROGRAMMEE OU IMPOSSIBLE AVEC {A24}",
          .en = "\nSUSPENSION_DISPERSION:\n \nOPTION 3: DIFFUSIVITY GIVEN BY QUIRVAL\n"
                "NOT IMPLEMENTED OR IMPOSSIBLE WITH {A24}"},
         caller == Caller::flow_3d ? "QUIRVAL3D" : "DUNARIS");
  // A single column is isotropic: it serves both xx and yy, and xy is 0.
  const bool tensor = visc->columns() == 3;
  if (!tensor && visc->columns() != 1)
    fail({.fr = "SUSPENSION_DISPERSION:\n \nMAUVAISE DIMENSION DE VISC_QVL: {}",
          .en = "SUSPENSION_DISPERSION:\n \nUNEXPECTED DIMENSION OF VISC_QVL: {}"},
         visc->columns());
  for (int point = 0; point < disp.size(); ++point) {
    disp(point, xx) = (*visc)(point, xx);
    disp(point, yy) = (*visc)(point, tensor ? yy : xx);
    disp(point, xy) = tensor ? (*visc)(point, xy) : 0.0;
  }
}

}  // namespace

void suspension_dispersion(Vector& disp, const SedimentState& state, const SedimentSettings& settings,
                           const Vector* flow_viscosity) {
  const WaterFields& water = state.water;
  switch (settings.suspension.dispersion_option) {
    case DispersionOption::constant:
      return align_with_current(disp, water, settings.suspension, [](int) { return 1.0; });
    case DispersionOption::elder:
      return align_with_current(disp, water, settings.suspension, [&](int point) {
        // Friction velocity times depth, so the two coefficients are dimensionless here: 0.4 N/m²
        // in 2 m of water at 1000 kg/m³ gives 0.02 × 2 = 0.04 m²/s.
        return std::sqrt(state.shear.tob[point] / settings.physics.water_density) * water.hn[point];
      });
    case DispersionOption::from_flow: return copy_flow_viscosity(disp, flow_viscosity, settings.caller);
  }
  fail({.fr = "DISPERSION : OPTION POUR LA DISPERSION NON PREVUE: {I6}",
        .en = "DISPERSION: OPTION FOR THE DISPERSION NOT AVAILABLE:{I6}"},
       settings.suspension.dispersion_option);
}

}  // namespace quirval::sediment
