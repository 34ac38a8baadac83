/*
 * Works out, for one class at a time, the velocity, the boundary fluxes and the depths with which
 * water carries the suspended load. `choose_velocity` must run first, since it sets the flags and
 * the factors that `take_water_balance` reads; the latter ends by taking the depths. The
 * correction for sand goes either into the velocity or into a factor for each segment, and the
 * boundary fluxes must receive it exactly once in both cases.
 */
#include "sediment/suspension/advecting_flow.h"

#include <algorithm>
#include <cmath>

#include "library/elements/vectors/vector.h"
#include "library/mesh/field_ops.h"
#include "sediment/suspension/profile_laws.h"

namespace quirval::sediment {
namespace {

/// A 3D flow has no depth-integrated fluxes to show at its first step.
bool flow_gives_fluxes(Caller caller, int step) {
  return caller == Caller::flow_2d || (caller == Caller::flow_3d && step > 1);
}

}  // namespace

// The initialisers use the parameter and not `mesh_`, which is declared after the public vectors
// and is not yet bound when they are built.
AdvectingFlow::AdvectingFlow(const FeMesh& mesh)
    : uconv(zero_vector("UCONV", Discretisation::linear, mesh.disc_table)),
      vconv(zero_vector("VCONV", Discretisation::linear, mesh.disc_table)),
      flulim(allvec("FLULIM", mesh.nsegment)),
      flbors(zero_vector("FLBORS", Discretisation::boundary_linear, mesh.disc_table)),
      start_depth(zero_vector("HSTART", Discretisation::linear, mesh.disc_table)),
      mesh_(mesh),
      conv_factor_(zero_vector("FACTOR", Discretisation::linear, mesh.disc_table)) {}

void AdvectingFlow::choose_velocity(const SedimentState& state, const SedimentSettings& settings,
                                    const FlowFields& flow, const Vector& zref, int grain) {
  const AdvectionScheme scheme = settings.suspension.advection_scheme;
  corrected = settings.suspension.convection_correction && !settings.classes[grain].cohesive;
  flux_limiter_in_use =
      corrected && (scheme == AdvectionScheme::positive_upwind || scheme == AdvectionScheme::positive_n);
  // A corrected class can follow the flow's system only with the two schemes that scale the flux
  // of each segment. With any other scheme the factor has to go into the velocity, so the
  // depth-averaged one is taken.
  const bool follows_flow = corrected ? flux_limiter_in_use : flow_gives_fluxes(settings.caller, state.clock.step);
  advection_system = follows_flow ? flow.solsys : LinearSystem::coupled;
  // The coupled system's continuity equation moves, beside the inflows, water of its own beside the velocity's.
  takes_surface_flux = follows_flow && (advection_system == LinearSystem::wave_equation ||
                                        (flow.holds_inflows != nullptr && *flow.holds_inflows));

  // True also when the flow itself solves the coupled system. In either case `flow.uconv` and
  // `flow.vconv` are not dereferenced.
  const bool own_velocity = advection_system == LinearSystem::coupled;
  ov<"X=Y">({.x = uconv, .y = own_velocity ? state.water.u2d : *flow.uconv});
  ov<"X=Y">({.x = vconv, .y = own_velocity ? state.water.v2d : *flow.vconv});
  // Comes after the copies because it may scale them in place.
  if (corrected) suspension_conv_correction(state, settings, zref, settings.classes[grain].settling_velocity);
}

void AdvectingFlow::suspension_conv_correction(const SedimentState& state, const SedimentSettings& settings,
                                               const Vector& zref, double settling_velocity) {
  const PhysicalConstants& physics = settings.physics;
  // Clears the factors of the class before. Points with almost no bed stress are skipped below and
  // keep 1, the full speed of the water.
  conv_factor_.fill(1.0);
  for (int point = 0; point < mesh_.npoin; ++point) {
    const double tob = state.shear.tob[point];
    if (tob <= physics.sed_zero) continue;
    const WaterColumn column = {.depth = state.water.hn[point],
                                .zref = zref[point],
                                .shear_velocity = std::max(std::sqrt(tob / physics.water_density), physics.sed_zero)};
    conv_factor_[point] = conv_factor(column, state.shear.ksr[point], settling_velocity);
  }
  if (flux_limiter_in_use) {
    const IntVector& gloseg = mesh_.segments.gloseg;
    // A segment takes the mean of its two ends: 0.6 and 0.8 give 0.7. The velocity stays unscaled
    // here, or the correction would count twice.
    for (int segment = 0; segment < mesh_.nsegment; ++segment)
      flulim[segment] = 0.5 * (conv_factor_[gloseg(segment, 0)] + conv_factor_[gloseg(segment, 1)]);
  } else {
    os<"X=XY">({.x = uconv, .y = conv_factor_});
    os<"X=XY">({.x = vconv, .y = conv_factor_});
  }
}

void AdvectingFlow::take_water_balance(const SedimentState& state, const SedimentSettings& settings,
                                       const FlowFields& flow, const Vector& not_wall, int grain) {
  // `conv_factor_` may still hold the values of an earlier class. That does no harm to an
  // uncorrected one, for which both conditions on the scaling below are false.
  const bool given = flow_gives_fluxes(settings.caller, state.clock.step);
  if (given)
    ov<"X=Y">({.x = flbors, .y = *flow.flbor});
  else
    settings.traced("VECTOR", "FIN VECTOR", [&] {
      vector(flbors, '=', "FLUBDF", Discretisation::boundary_linear,
             {.f = state.water.hn, .u = uconv, .v = vconv, .maskel = not_wall}, mesh_);
    });
  // Fluxes computed from a corrected velocity hold the factor already.
  if (given ? corrected : flux_limiter_in_use) osbd<"X=CXY">({.x = flbors, .y = conv_factor_, .c = 1.0}, mesh_);

  take_depths(state, settings, flow, grain);
}

void AdvectingFlow::take_depths(const SedimentState& state, const SedimentSettings& settings, const FlowFields& flow,
                                int grain) {
  // Worked out again instead of read from `corrected`, so this method does not depend on an
  // earlier `choose_velocity`.
  const bool corrected_class = settings.suspension.convection_correction && !settings.classes[grain].cohesive;
  // Over a step of its own the sediment has no discharges of the flow to take.
  moves_flow_water = is_positive_edge_based(settings.suspension.advection_scheme) && !corrected_class &&
                     flow.flodel != nullptr && flow.time_step == state.clock.subiteration_dt;
  // Points into the flow or into `state`, so it is valid only as long as that vector;
  // `start_depth` is a copy that can be changed freely.
  end_depth = moves_flow_water ? flow.h : &state.water.hn;
  // With tidal flats, `state.water.hn` holds the threshold at dry points. The flow's starting
  // depth is raised to match: with a threshold of 0.1 m, 0.02 becomes 0.1. When the flow's own
  // discharges are used its depths stay as they are, because the two belong together.
  ov<"X=Y">({.x = start_depth, .y = settings.flow_coupled() ? *flow.hn : state.water.hn});
  if (!moves_flow_water && settings.flow_coupled() && settings.tidal_flats_option != TidalFlatsOption::none)
    for (double& depth : start_depth) depth = std::max(depth, settings.physics.depth_threshold);
}

}  // namespace quirval::sediment
