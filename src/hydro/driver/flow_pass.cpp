// One pass of a time step: its preparation, the flow itself, the tracers and the turbulence.
#include <algorithm>

#include "frame/stop.h"
#include "hydro/boundaries/boundary_types.h"
#include "hydro/driver/flow_driver.h"
#include "hydro/propagation/step_inputs.h"
#include "hydro/tidal_flats/dry_elements.h"
#include "library/advection/characteristics/characteristic_advection.h"
#include "library/mesh/bed/dry_masks.h"
#include "library/mesh/bed/element_bottoms.h"
#include "library/mesh/field_ops.h"

namespace quirval::hydro {

void FlowDriver::prepare_pass() {
  if (settings_.flats.masking) update_masks();
  if (settings_.flats.option == TidalFlatsOption::porosity) update_porosity();
  // The finite volumes read no advection field during their step: what reads it after blends it then.
  if (settings_.schemes.advection_step && !settings_.uses_finite_volumes())
    traced("CHPCON", [&] { chpcon(flow_, settings_.propagation.velocity_implicitation); });
  if (settings_.propagation.propagation_step && reads_propagated_depth())
    traced("HPROPA", [&] { hpropa(flow_, settings_); });

  if (settings_.structures.weir_count > 0) apply_weirs();

  if (k_epsilon_) k_epsilon_->kepsin();
  if (!state_.tracers.empty()) traced("DIFFIN", [&] { classify_tracer_boundaries(state_, settings_, mesh_); });

  traced("PROPIN", [&] { propin(state_, settings_, mesh_, false); });

  traced("CORSTR", [&] { module_.hooks.corstr(state_, mesh_); });
  if (flow_.u.elm() != Discretisation::linear)
    chgdis(state_.friction.chestr, Discretisation::linear, flow_.u.elm(), mesh_);
  update_friction();
  update_viscosity();
  module_.hooks.before_sources_hook(state_, mesh_);
  source_terms_->sources().update_point_sources();
  prescribe_boundaries();
}

/// Masked elements have bottoms of their own, which would otherwise keep a breach shut.
void FlowDriver::open_breaches() {
  if (breach(breaches_, clock_.flow_time, flow_) && settings_.flats.option == TidalFlatsOption::masked_elements)
    topogr(state_.masks.zfe, flow_.zf, mesh_);
}

void FlowDriver::update_masks() {
  DryMasks& masks = state_.masks;
  masks.maskel.fill(1.0);
  if (settings_.flats.option == TidalFlatsOption::masked_elements)
    dry_element_mask(masks.maskel, masks.zfe, flow_.zf, flow_.h, settings_.flats.dry_threshold, mesh_);
  if (settings_.flats.user_masking) module_.hooks.masking_user_hook(state_, mesh_);
  maskto(masks.maskpt, masks.ifamas, masks.maskel, mesh_);
  if (mesh_.richest != Discretisation::linear) chgdis(masks.maskpt, Discretisation::linear, mesh_.richest, mesh_);
}

void FlowDriver::compute_porosity(const Vector& depth) {
  poros(state_.masks.porosity, flow_.zf, depth, mesh_);
  module_.hooks.porosity_hook(state_, mesh_);
  if (settings_.flats.masking) os<"X=XY">({.x = state_.masks.porosity, .y = state_.masks.maskel});
}

void FlowDriver::update_porosity() {
  constexpr double relaxation = 0.05;
  DryMasks& masks = state_.masks;
  os<"X=Y">({.x = masks.porosity_loss, .y = masks.porosity});
  compute_porosity(flow_.hn);
  os<"X=CX">({.x = masks.porosity, .c = relaxation});
  os<"X=X+CY">({.x = masks.porosity, .y = masks.porosity_loss, .c = 1.0 - relaxation});
  os<"X=X-Y">({.x = masks.porosity_loss, .y = masks.porosity});
}

void FlowDriver::apply_weirs() {
  if (settings_.structures.weir_type == WeirType::nodal_sources)
    return traced("CALCUL_Q_WEIR", [&] { calcul_q_weir(weirs_, mesh_, state_); });
  traced("CLSING", [&] { clsing(weirs_, settings_.forcing.gravity, clock_.flow_time_step, mesh_, state_); });
  weir_boundary_types(weirs_, state_);
}

void FlowDriver::update_friction() { friction_->friction_choice(state_.friction, flow_); }

void FlowDriver::update_weather() {
  FileDescriptor& file = files_[FlowFile::q2dbi2];
  if (!file.is_named()) return module_.hooks.weather_without_file(state_.forcing, settings_.forcing);
  if (clock_.step_counter == 0 || !weather_file_) weather_file_.emplace(file.morevan(), mesh_.npoin, clock_.flow_time);
  weather_file_->meteo(state_.forcing, clock_.flow_time);
}

void FlowDriver::update_viscosity() {
  const TurbulenceSettings& turbulence = settings_.turbulence;
  Vector& visc = state_.turbulence.visc;
  viscosity_.update(state_);
  if (state_.tracers.empty() || !settings_.tracers.tracer_diffusion) return;

  // Tracers diffuse by the same turbulence, on top of their own diffusivity. A tensor's cross term has no such part.
  os<"X=Y">({.x = state_.visct, .y = visc});
  for (int k = 0; k < std::min(visc.columns(), 2); ++k)
    ov<"X=X+C">(
        {.x = state_.visct.column(k), .c = settings_.tracers.tracer_diffusivity - turbulence.velocity_diffusivity});
}

void FlowDriver::prescribe_boundaries() {
  if (thompson_) thompson_->boundary_values_from_interior();

  traced("BORD", [&] { prescribed_->bord(); });

  traced("PROPIN", [&] { propin(state_, settings_, mesh_, clock_.step_listed); });

  traced("WALL_FRICTION", [&] { wall_friction(state_, settings_, mesh_); });
  if (k_epsilon_) k_epsilon_->kepscl();

  if (thompson_) traced("THOMPS", [&] { thompson_->thomps(); });
  bound_vector(state_.boundary.hbor, {.min = 0.0});
}

void FlowDriver::solve_flow() {
  const bool propagates = settings_.propagation.propagation_step;
  const int subiterations = settings_.schemes.subiterations;
  for (clock_.isousi = 0; clock_.isousi < subiterations; ++clock_.isousi) {
    trace("BOUCLE 701 ISOUSI={}", clock_.isousi + 1);
    advect_by_characteristics();
    if (propagates) {
      propagate();
      flow_checked_ = settings_.uses_finite_volumes();
      prescribed_->keep_outflows();
    } else {
      os<"X=Y">({.x = flow_.u, .y = flow_.utild});
      os<"X=Y">({.x = flow_.v, .y = flow_.vtild});
      os<"X=Y">({.x = flow_.h, .y = flow_.htild});
      state_.forcing.smh.fill(0.0);
      state_.forcing.withdrawn.fill(0.0);
    }
    if (settings_.uses_finite_volumes()) end_finite_volume_step();

    // An adjoint step has just read back the stored depth, which is not to be repaired again.
    if (depth_treatment_ && !clock_.adjoint_mode) depth_treatment_->flats_flux_correction();
    if (propagates && clock_.isousi + 1 < subiterations) {
      traced("HPROPA", [&] { hpropa(flow_, settings_); });
      prescribed_->keep_entry_depths();
      keep_weir_entry_depths(state_);
    }
    if (settings_.schemes.advection_step && reads_advection_field()) {
      traced("CHPCON", [&] { chpcon(flow_, settings_.propagation.velocity_implicitation); });
      if (propagates && settings_.propagation.solsys != LinearSystem::wave_equation) carry_as_the_continuity();
    }
  }
}

/// The finite volumes read no advection field themselves: after their step, only the balance of their tracers, k and
/// ε, the floats, the drifts and the sediment read it.
bool FlowDriver::reads_advection_field() const {
  if (!settings_.uses_finite_volumes()) return true;
  return !state_.tracers.empty() || k_epsilon_ || drogues_ || drifts_ || coupled_.sediment != nullptr;
}

/// Nor do they read the propagated depth: only the balance of their tracers and the control sections do.
bool FlowDriver::reads_propagated_depth() const {
  return !settings_.uses_finite_volumes() || !state_.tracers.empty() || sections_;
}

/// Where a prescribed discharge passes, the continuity of the coupled system takes in its share 1 − θu the last step's
/// velocities rescaled to the discharge at the step's start: the tracers are carried by the same velocities there, or
/// their balance would not close.
void FlowDriver::carry_as_the_continuity() {
  const BoundaryValues& boundary = state_.boundary;
  for (int k = 0; k < std::ssize(boundary.passes_discharge); ++k) {
    if (boundary.passes_discharge[k] == no_discharge_passes) continue;
    const int node = mesh_.boundary.nbor[k];
    flow_.uconv[node] = state_.fluxes.udel[node];
    flow_.vconv[node] = state_.fluxes.vdel[node];
  }
}

/// Every advected field that the characteristics do not carry takes its value at the start of the step. The finite
/// volumes advance the depth, the velocities and their tracers from the old values themselves, and nothing in their
/// run reads those advected fields: only k and ε, which the finite elements carry, take theirs.
void FlowDriver::advect_by_characteristics() {
  const auto copy_advected_fields = [&](Vector& advected, const Vector& old_values) {
    for (int k = 0; k < ftild_.size(); ++k)
      if (&ftild_[k] == &advected) return;
    os<"X=Y">({.x = advected, .y = old_values});
  };
  if (!settings_.uses_finite_volumes() || !settings_.propagation.propagation_step) {
    copy_advected_fields(flow_.utild, flow_.un);
    copy_advected_fields(flow_.vtild, flow_.vn);
    copy_advected_fields(flow_.htild, flow_.hn);
    for (TracerFields& tracer : state_.tracers) copy_advected_fields(tracer.ttild, tracer.tn);
  }
  copy_advected_fields(state_.turbulence.aktild, state_.turbulence.akn);
  copy_advected_fields(state_.turbulence.eptild, state_.turbulence.epn);
  if (ftild_.empty()) return;

  announce({.fr = "     ETAPE DE CONVECTION", .en = "        ADVECTION STEP"});
  const TriangleTracing tracing{.u = flow_.uconv,
                                .v = flow_.vconv,
                                .dt = clock_.flow_time_step,
                                .ifabor = settings_.flats.masking ? &state_.masks.ifamas : nullptr};
  with_map_velocities([&] {
    traced("CHARAC", [&] {
      if (weak_projection_)
        charac(*streamline_, tracing, {fncar_, ftild_}, *weak_projection_, clock_.step_listed);
      else
        charac(*streamline_, tracing, CarriedFields(carried_fields()));
    });
  });
}

/// Under evaporation the tracers take at each foot the value of the water that reaches the point, no vertex giving
/// more than its own water holds. Evaporation takes a film's water and leaves its tracer, raising its value many times
/// over; the plain interpolation would give a deep point beside the film that value, and make it times the deep
/// point's depth of tracer at every step. Without evaporation every value is a mix of the inputs and the plain
/// interpolation, exact for a linear field, stays. The weak form projects the plain values, from which alone it keeps a
/// field at rest.
std::span<const CarriedField> FlowDriver::carried_fields() {
  const bool evaporates = settings_.forcing.rain && settings_.forcing.rain_rate < 0.0;
  carried_.clear();
  for (int k = 0; k < fncar_.size(); ++k) {
    const bool tracer =
        evaporates && std::ranges::any_of(state_.tracers, [&](const TracerFields& t) { return &t.tn == &fncar_[k]; });
    carried_.push_back({.values = fncar_[k],
                        .at_feet = ftild_[k],
                        .elm = fncar_[k].elm() == Discretisation::none ? Discretisation::linear : fncar_[k].elm(),
                        .weights = tracer ? std::span<const double>(flow_.hn) : std::span<const double>()});
  }
  return carried_;
}

void FlowDriver::propagate() {
  announce({.fr = " ETAPE DE DIFFUSION-PROPAGATION", .en = "  DIFFUSION-PROPAGATION STEP"});
  if (settings_.forcing.wind || settings_.forcing.air_pressure) update_weather();
  if (settings_.forcing.density_effects)
    density_from_tracer(state_.forcing.ro, state_.tracers.front().t, settings_.forcing.water_density);

  if (settings_.structures.culvert_count > 0)
    traced("SIPHON", [&] { siphon(culverts_, settings_.forcing.gravity, state_); });
  if (settings_.structures.tube_count > 0) traced("BUSE", [&] { buse(tubes_, settings_.forcing.gravity, state_); });

  traced("PROSOU", [&] { source_terms_->prosou(); });

  if (settings_.uses_finite_volumes()) return traced("VOLFIN", [&] { finite_volumes_->volfin(); });

  traced("PROPAG", [&] { propagation_->propag(); });
  if (clock_.adjoint_mode) traced("PROPAG_ADJ", [&] { propagate_adjoint(); });
}

void FlowDriver::propagate_adjoint() {
  FrictionFields friction = state_.friction;
  FlowFields level;
  const auto implicit_friction = [&](const Vector& h, const Vector& u, const Vector& v, Vector& coefficient) {
    level.h = h;
    level.u = u;
    level.v = v;
    friction_->friction_choice(friction, level);
    propagation_->friction_term().fricti(friction.cf, h, u, v, coefficient);
  };
  const auto hold = [&](const Vector& surface, Vector& result, double factor) {
    propagation_->add_surface_hold(surface, result, factor);
  };
  estimation_.adjoint->propag_adj(state_, propagation_->mat(), implicit_friction, hold, solver_workspace_);
}

void FlowDriver::transport_tracers() {
  if (settings_.uses_finite_volumes()) return;
  const int count = settings_.tracers.count();
  if (count > 0) announce({.fr = "ETAPE DE DIFFUSION DES TRACEURS", .en = "   DIFFUSION OF TRACERS STEP"});
  for (int k = 0; k < count; ++k) {
    trace("CALLING DIFFCL POUR ITRAC={}", k + 1);
    diffcl(state_.tracers[k].boundary, state_.tracers[k].ttild, settings_.schemes.tracers.advection_type, mesh_);
    trace("BACK FROM DIFFCL");
  }

  if (count > 0) traced("DIFSOU", [&] { source_terms_->sources().difsou(); });

  if (oil_spill_) oil_spill_->oil_spill_step(state_);

  for (int k = 0; k < count; ++k) {
    trace("CALLING CVDFTR SOLSYS={}", settings_.propagation.solsys);
    tracers_->advance(k);
    trace("BACK FROM CVDFTR");
    if (settings_.monitoring.mass_balance) traced("BILANT", [&] { tracers_->balance(k); });
  }
}

void FlowDriver::advance_turbulence() {
  if (!settings_.turbulence.keps_on() || clock_.adjoint_mode) return;
  announce({.fr = "       MODELE K-EPSILON", .en = "        K-EPSILON MODEL"});
  traced("KEPSIL", [&] { k_epsilon_->kepsil(); });
}

}  // namespace quirval::hydro
