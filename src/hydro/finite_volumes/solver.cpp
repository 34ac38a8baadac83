#include "hydro/finite_volumes/solver.h"

#include "frame/stop.h"
#include "hydro/finite_volumes/conservative_update.h"
#include "hydro/finite_volumes/time_step.h"
#include "hydro/forcing/source_terms.h"
#include "library/objects/sums.h"

namespace quirval::hydro {
namespace {

void print_banner(FiniteVolumeScheme scheme) {
  const auto boxed = [](std::string_view title) {
    const std::string stars(title.size(), '*');
    say(" \n          {} \n          {} \n          {} \n ", stars, title, stars);
  };
  const auto kinetic = [](std::string_view order) {
    const std::string stars(order.size(), '*');
    say(" \n          {}\n          * *** KINETIC SCHEME *** *\n          {} \n          {}\n ", stars, order, stars);
  };
  switch (scheme) {
    case FiniteVolumeScheme::roe: return boxed("*   ROE SCHEME  *");
    case FiniteVolumeScheme::kinetic: return kinetic("*  FIRST ORDRE IN SPACE  *");
    case FiniteVolumeScheme::kinetic_second_order: return kinetic("*  SECOND ORDRE IN SPACE *");
    case FiniteVolumeScheme::zokagoa: return boxed("*   ZOKAGOA SCHEME    *");
    case FiniteVolumeScheme::tchamen: return boxed("*   TCHAMEN SCHEME    *");
    case FiniteVolumeScheme::hllc: return boxed("*     HLLC  SCHEME    *");
    case FiniteVolumeScheme::waf: return boxed("*     WAF  SCHEME    *");
  }
}

/// Roe's scheme may give a film an absurd speed. Its discharge is dropped.
void stop_runaway_cells(ConservedState& water, const FlowFields& flow, double gravity) {
  constexpr double top_speed = 50.0;  // m/s
  for (int i = 0; i < std::ssize(water.h); ++i)
    if (water.h[i] > dry_depth &&
        std::sqrt(gravity * water.h[i]) + std::sqrt(flow.u[i] * flow.u[i] + flow.v[i] * flow.v[i]) >= top_speed)
      water.qu[i] = water.qv[i] = 0.0;
}

/// A fixed step that the explicit scheme cannot hold: its update, which keeps every depth at or above zero within the
/// Courant condition, has taken one below, and the step is beyond that condition. The start of the step is `hn`, `un`
/// and `vn`.
void refuse_fixed_step(const FlowState& state, const FlowSettings& settings, const Vector& dthaut,
                       Undershoot undershoot) {
  const FlowClock& clock = state.clock;
  const FlowFields& flow = state.flow;
  const auto courant = largest_courant_number(clock.flow_time_step, flow.hn, flow.un, flow.vn, settings, dthaut);
  if (!(courant.second > 1.0)) return;
  fail({.fr = "VOLFIN : LE PAS DE TEMPS FIXE {} S EST TROP LONG POUR LE SCHEMA EXPLICITE :\nAU TEMPS {} S SON NOMBRE "
              "DE COURANT ATTEINT {} AU POINT {} ET LA HAUTEUR D'EAU DU POINT {} TOMBE A {} M.\nDONNER PAS DE TEMPS "
              "VARIABLE = OUI OU UN PAS DE TEMPS PLUS COURT",
        .en =
            "VOLFIN: THE FIXED TIME-STEP {} S IS TOO LONG FOR THE EXPLICIT SCHEME:\nAT {} S ITS COURANT NUMBER REACHES "
            "{} AT NODE {} AND THE WATER DEPTH OF NODE {} FALLS TO {} M.\nSET VARIABLE TIME STEP = YES OR A SHORTER "
            "TIME STEP"},
       clock.flow_time_step, clock.flow_time, courant.second, courant.first + 1, undershoot.node + 1, undershoot.depth);
}

}  // namespace

FiniteVolumeSolver::FiniteVolumeSolver(const FlowSettings& settings, const FeMesh& mesh, FlowState& state)
    : settings_(settings),
      state_(state),
      interfaces_(mesh, state.masses.v2dpar),
      water_(mesh.npoin),
      balance_(mesh),
      forces_(settings, interfaces_) {
  const FiniteVolumeScheme scheme = settings.finite_volumes.scheme;
  if (scheme < FiniteVolumeScheme::roe || scheme > FiniteVolumeScheme::waf)
    fail({.fr = "SCHEMA INCONNU : {}", .en = "UNKNOWN SCHEME: {}"}, scheme);
  for (int i = 0; i < mesh.npoin; ++i) {
    water_.qu[i] = state.flow.u[i] * state.flow.h[i];
    water_.qv[i] = state.flow.v[i] * state.flow.h[i];
  }
  if (settings.finite_volumes.newmark_coefficient != 1.0) fluold_.emplace(mesh);
  if (!is_kinetic(scheme)) {
    riemann_.emplace(settings, interfaces_);
    return;
  }
  kinetic_.emplace(settings, interfaces_, state.flow.zf, !state.tracers.empty());
  if (settings.time.variable_time_step && kinetic_->viscosity() != 0.0)
    viscous_.emplace(interfaces_, kinetic_->viscosity(), settings.finite_volumes.newmark_coefficient);
  if (!state.tracers.empty()) tracers_.emplace(settings, interfaces_, *kinetic_, state);
}

void FiniteVolumeSolver::volfin() {
  if (first_step_) print_banner(settings_.finite_volumes.scheme);
  std::ranges::copy(state_.flow.hn, water_.h.begin());
  if (kinetic_)
    kinetic_step();
  else
    riemann_step();
  first_step_ = false;
}

void FiniteVolumeSolver::riemann_step() {
  state_.clock.flow_time_step =
      caldt(state_.clock.flow_time_step, water_.h, state_, settings_, interfaces_, entering_ ? &*entering_ : nullptr);
  riemann_->evaluate(balance_, water_, state_);
  balance_weirs();
  update_water();
}

void FiniteVolumeSolver::kinetic_step() {
  FlowClock& clock = state_.clock;
  if (!predicted_) {
    evaluate_kinetic_fluxes(clock.flow_time_step);
    if (tracers_) tracers_->tracer_flux_reset(water_.h);
  }
  clock.flow_time_step = std::min(kinetic_time_step_, clock.end_time - clock.flow_time);
  if (tracers_) tracers_->tracer_flux_accumulate(balance_, state_);
  update_water();
  if (tracers_) move_tracers();
}

void FiniteVolumeSolver::evaluate_kinetic_fluxes(double fixed_step) {
  const double dt = caldt(fixed_step, water_.h, state_, settings_, interfaces_, entering_ ? &*entering_ : nullptr,
                          viscous_ ? &*viscous_ : nullptr);
  kinetic_time_step_ = kinetic_->flux_kinetic(balance_, water_, state_, dt);
  balance_weirs();
}

void FiniteVolumeSolver::balance_weirs() {
  if (settings_.structures.weir_type == WeirType::boundary_conditions)
    balance_.balance_weir_pairs(state_.boundary.weir_pairs, state_.boundary.weir_spills, interfaces_.boundary);
}

/// To know whether the tracers can wait, the fluxes of the next step are computed now.
void FiniteVolumeSolver::move_tracers() {
  const FlowClock& clock = state_.clock;
  predicted_ = !clock.last_step() && clock.flow_time + clock.flow_time_step < clock.end_time;
  if (predicted_) evaluate_kinetic_fluxes(kinetic_time_step_);
  if (!predicted_ || !tracers_->testeur(balance_, kinetic_time_step_, state_)) tracers_->update(state_);
  for (int k = 0; k < std::ssize(state_.tracers); ++k) state_.tracers[k].source_mass = tracers_->exchange(k).source;
}

void FiniteVolumeSolver::update_water() {
  const bool roe = settings_.finite_volumes.scheme == FiniteVolumeScheme::roe;
  // The balance is zeroed as the update reads it, unless it is kept as the last one.
  forces_.gather(state_, water_.h);
  // The explicit schemes keep every depth at or above zero within the Courant condition, which a variable step keeps.
  // A fixed step beyond it may still hold; the run stops at the first depth that it takes below zero.
  Undershoot undershoot;
  const UpdateTerms terms{.start = water_,
                          .balance = balance_,
                          .fluold = first_step_ || !fluold_ ? nullptr : &*fluold_,
                          .spent = fluold_ ? nullptr : &balance_,
                          .forces = &forces_,
                          .undershoot = settings_.time.variable_time_step ? nullptr : &undershoot};
  (roe ? roe_update : majzz)(water_, terms, state_, settings_, interfaces_);
  if (undershoot.node >= 0) refuse_fixed_step(state_, settings_, interfaces_.dthaut, undershoot);
  publish_fluxes();
  if (fluold_) std::swap(balance_, *fluold_);
  if (roe) stop_runaway_cells(water_, state_.flow, settings_.forcing.gravity);
}

void FiniteVolumeSolver::publish_fluxes() {
  std::ranges::copy(balance_.boundary_outflow, state_.fluxes.flbor.begin());
  const double dt = state_.clock.flow_time_step;
  WaterFluxes& fluxes = state_.fluxes;
  fluxes.source_volume = state_.forcing.point_sources_on ? dt * sum_values(state_.forcing.smh) : 0.0;
  if (!settings_.forcing.rain) return;
  // The update has left in `pluie` the rate that each cell could give.
  const Vector& area = interfaces_.area;
  fluxes.rain_volume = dt * dots(area, state_.forcing.pluie);
  fluxes.rain_asked = dt * rain_rate(settings_.forcing) * sum_values(area);
  fluxes.source_volume += fluxes.rain_volume;
}

}  // namespace quirval::hydro
