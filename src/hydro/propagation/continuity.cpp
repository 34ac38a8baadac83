// The continuity equation, ∂h/∂t + div(h u) = sources, with its boundary terms.
#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/parallel.h"
#include "hydro/boundaries/boundary_types.h"
#include "hydro/forcing/source_terms.h"
#include "hydro/monitoring/water_balance.h"
#include "hydro/propagation/propagation_step.h"
#include "hydro/structures/weirs.h"
#include "library/elements/vectors/vector.h"
#include "library/matrix/lumping.h"
#include "library/matrix/matrix.h"
#include "library/matrix/matvec.h"
#include "library/mesh/field_ops.h"
#include "library/objects/sums.h"

namespace quirval::hydro {

namespace {

constexpr double negligible_discharge = 1e-10;  // m³/s

}  // namespace

void PropagationStep::assemble_continuity() {
  build_divergence();
  build_mass(am1_, ielmh_, water_share_);
  build_momentum_mass();  // which may copy that matrix, unlumped
  lump_partly(am1_, options_.depth_mass_lumping, pointwise_, mesh_);
  if (maskel_ != nullptr && !porous_) keep_dry_storage();

  cv1_.fill(0.0);
  if (const double explicit_ratio = -(1.0 - theta_u_) / theta_u_; std::abs(explicit_ratio) > 1e-4)
    for (const Component& c : components_)
      matvec<"X=X+CAY">({.x = cv1_, .a = c.divergence, .y = c.continuity_old(at_discharges_), .c = explicit_ratio},
                        mesh_);
  add_water_sources();
  if (porous_) add_porosity_change();
}

/// −θu ∫ h u · ∇φ, with the upwinding of the advection of the depth.
void PropagationStep::build_divergence() {
  FormulaInputs inputs{.xmul = theta_u_, .f = flow_.hprop, .maskel = water_share_, .reach = reach()};
  for (Component& c : components_) matrix<"M=N">(c.divergence, c.along("MATFGR"), ielmh_, ielmu_, inputs, mesh_);

  WaterFluxes& fluxes = state_.fluxes;
  switch (settings_.schemes.depth.supg_option) {
    case SupgOption::classical:
      ksupg(fluxes.depth_upwind_x, fluxes.depth_upwind_y, 1.0, flow_.uconv, flow_.vconv, mesh_);
      fluxes.depth_upwinding = {
          .s = 1.0, .wx = &fluxes.depth_upwind_x, .wy = &fluxes.depth_upwind_y, .per_element = true};
      break;
    case SupgOption::modified:
      // The advection field is taken again after the propagation: the discharges of the step keep the one it took.
      os<"X=Y">({.x = fluxes.depth_upwind_x, .y = flow_.uconv});
      os<"X=Y">({.x = fluxes.depth_upwind_y, .y = flow_.vconv});
      fluxes.depth_upwinding = {.s = 0.5 * dt(), .wx = &fluxes.depth_upwind_x, .wy = &fluxes.depth_upwind_y};
      break;
    default: fluxes.depth_upwinding = {}; return;
  }
  inputs.xmul *= fluxes.depth_upwinding.s;
  inputs.u = *fluxes.depth_upwinding.wx;
  inputs.v = *fluxes.depth_upwinding.wy;
  for (Component& c : components_) matrix<"M=M+N">(c.divergence, c.along("MATUGH"), ielmh_, ielmu_, inputs, mesh_);
}

/// A masked element moves no water, but the water at its points stays theirs: its mass, lumped, stays in the
/// equation. Without it a point at the edge of the wet elements would store too little, and an element that is
/// masked or unmasked would take or bring the water on it.
void PropagationStep::keep_dry_storage() {
  for (int e = 0; e < mesh_.nelem; ++e) dry_share_[e] = 1.0 - (*maskel_)[e];
  vector(dry_storage_, '=', "MASBAS", ielmh_, {.xmul = 1.0 / dt(), .maskel = &dry_share_}, mesh_);
  om<"M=M+D">({.m = am1_, .d = dry_storage_}, mesh_);
}

void PropagationStep::add_water_sources() {
  const ForcingFields& forcing = state_.forcing;
  const auto add = [&](const Vector& discharges) {
    os<"X=X+Y">({.x = cv1_, .y = discharges});
    return settings_.monitoring.mass_balance ? dt() * global_sum(ixor_sum(discharges)) : 0.0;
  };
  const auto add_rate = [&](const Vector& rate) {
    matvec<"X=CAY">({.x = pointwise_, .a = am1_, .y = rate, .c = dt()}, mesh_);
    return add(pointwise_);
  };

  WaterFluxes& fluxes = state_.fluxes;
  const TidalFlatSettings& flats = settings_.flats;
  // The control of the fluxes, when it follows, makes the depths again from those of the start of the step, with the
  // spread sources and the rain on the whole area of each point, where the mass of a porous bed holds only its open
  // share.
  const bool controlled =
      flats.option != TidalFlatsOption::none && flats.negative_depth_treatment == NegativeDepthTreatment::flux_control;
  const Vector& area = state_.masses.volu2d;
  fluxes.source_volume = 0.0;
  if (forcing.point_sources_on) {
    const bool spread = settings_.schemes.source_option == SourceOption::spread;
    fluxes.source_volume = spread ? add_rate(forcing.smh) : add(forcing.smh);
    if (spread && controlled && settings_.monitoring.mass_balance)
      fluxes.source_volume = dt() * global_sum(dots(area, forcing.smh));
  }
  fluxes.rain_volume = fluxes.rain_asked = 0.0;
  if (!settings_.forcing.rain) return;
  fluxes.rain_volume = add_rate(forcing.pluie);
  if (settings_.monitoring.mass_balance) {
    const double asked = dt() * rain_rate(settings_.forcing);
    if (controlled) {
      fluxes.rain_volume = dt() * global_sum(dots(area, forcing.pluie));
      fluxes.rain_asked = asked * global_sum(sum_values(area));
    } else {
      // The mass matrix holds the areas over the step.
      lump(pointwise_, am1_, mesh_, asked * dt());
      fluxes.rain_asked = global_sum(ixor_sum(pointwise_));
    }
  }
  fluxes.source_volume += fluxes.rain_volume;
}

/// The water that no longer fits in an element whose porosity has fallen.
void PropagationStep::add_porosity_change() {
  build_mass(term_, ielmh_, &state_.masks.porosity_loss);
  lump_partly(term_, options_.depth_mass_lumping, pointwise_, mesh_);
  matvec<"X=X+AY">({.x = cv1_, .a = term_, .y = flow_.hn}, mesh_);
}

void PropagationStep::compute_boundary_fluxes() {
  const BoundaryValues& boundary = state_.boundary;
  const BoundaryMasks& mask = state_.conditions.mask;
  Vector& flbor = state_.fluxes.flbor;
  const PropagationConditions& conditions = state_.conditions;
  keep_flowing_depths(flux_depth_, flow_.hprop, boundary, conditions.clu, conditions.clv, mesh_);
  const auto add_flux = [&](double weight, const Vector& u, const Vector& v, const Vector& segments) {
    vector(flbor, '+', "FLUBDF", ielbor(ielmh_), {.xmul = weight, .f = flux_depth_, .u = u, .v = v, .maskel = segments},
           mesh_);
  };
  flbor.fill(0.0);
  add_flux(1.0 - theta_u_, x_.continuity_old(at_discharges_), y_.continuity_old(at_discharges_), mask.not_wall);
  add_flux(theta_u_, boundary.ubor, boundary.vbor, mask.dirichlet_u);
  add_flux(theta_u_, flow_.un, flow_.vn, mask.free_u);
  // What the velocity of an inlet's end carries across the wall segment beside it enters too.
  keep_inlet_end_velocities(end_u_, end_v_, boundary, conditions.clu, conditions.clv, conditions.mask.inlet_end, mesh_);
  add_flux(1.0, end_u_, end_v_, mask.inlet_end);
  leave_out_banks(flbor, boundary, mesh_);
  apply_porosity(flbor);
  if (settings_.structures.weir_type == WeirType::boundary_conditions)
    for (const auto& pair : boundary.weir_pairs) balance_weir_pair(flbor, pair);
  take_weir_conductances();
  osdb<"X=X-Y">({.x = cv1_, .y = flbor}, mesh_);
}

/// A drowned weir passes c (Z₂ − Zc) √(Z₁ − Z₂) over a fall Z₁ − Z₂: taken at the start of the step, its answer to the
/// fall, c (Z₂ − Zc) / (2 √(Z₁ − Z₂)), has no bound as the two levels meet, and a small fall passes in one step many
/// times the water that would level the two sides, which then swing from step to step. So the pair passes its law's
/// discharge over its fall, Q / ΔZ, times the fall at the end of the step: the law itself where the levels stand still,
/// and always of the sign of the fall that it leaves, at any step. The velocities of the step before, which the share
/// 1 − θu of the other boundary fluxes takes, may still run the other way as the tide turns: the pair takes none.
void PropagationStep::take_weir_conductances() {
  const BoundaryValues& boundary = state_.boundary;
  weir_conductances_.assign(boundary.weir_pairs.size(), 0.0);
  // The two sides of a pair may lie in two subdomains.
  if (settings_.structures.weir_type != WeirType::boundary_conditions || mesh_.parallel ||
      boundary.weir_falls.size() != weir_conductances_.size() ||
      std::ranges::all_of(boundary.weir_falls, [](double fall) { return fall == 0.0; }))
    return;
  // Each side carries the discharge of its own point's law over the half segments beside it: a flux integrated along
  // the boundary would mix in that of the neighbours, whose falls may run the other way where the crest is drowned.
  const Vector& prescribed = state_.conditions.mask.dirichlet_u;
  const auto& frontier = mesh_.boundary;
  const auto point_flux = [&](int k) {
    const int before = frontier.previous(k);
    const double nx = 0.5 * (prescribed[k] * frontier.xsgbor(k, SegmentNormal::starting_scaled) +
                             prescribed[before] * frontier.xsgbor(k, SegmentNormal::ending_scaled));
    const double ny = 0.5 * (prescribed[k] * frontier.ysgbor(k, SegmentNormal::starting_scaled) +
                             prescribed[before] * frontier.ysgbor(k, SegmentNormal::ending_scaled));
    return flux_depth_[frontier.nbor[k]] * (boundary.ubor[k] * nx + boundary.vbor[k] * ny);
  };
  for (const auto& [a, b] : boundary.weir_pairs)
    for (const int k : {a, b})
      if (k != no_point) weir_flux_[k] = point_flux(k);
  apply_porosity(weir_flux_);
  Vector& flbor = state_.fluxes.flbor;
  for (std::size_t p = 0; p < weir_conductances_.size(); ++p) {
    const auto [a, b] = boundary.weir_pairs[p];
    const double fall = boundary.weir_falls[p];
    if (a == no_point || b == no_point || fall == 0.0) continue;
    balance_weir_pair(weir_flux_, boundary.weir_pairs[p]);
    const double conductance = weir_flux_[a] / fall;
    if (!(conductance > 0.0)) continue;
    weir_conductances_[p] = conductance;
    // A later pass of the step takes its law at the levels that the one before left; the fall is the step's.
    const auto old_level = [&](int k) { return flow_.hn[mesh_.boundary.nbor[k]] + flow_.zf[mesh_.boundary.nbor[k]]; };
    flbor[a] = conductance * (old_level(a) - old_level(b));
    flbor[b] = -flbor[a];
  }
}

/// The continuity equation of each side of a drowned weir point loses K (dh_A − dh_B) more, K its conductance, with
/// the rows scaled by `row_factor` and the unknowns by `column_factor` where the system is.
void PropagationStep::link_weir_pairs(const Vector* row_factor, const Vector* column_factor) {
  const auto& nbor = mesh_.boundary.nbor;
  for (std::size_t p = 0; p < weir_conductances_.size(); ++p) {
    const double k = weir_conductances_[p];
    if (k == 0.0) continue;
    const int a = nbor[state_.boundary.weir_pairs[p][side_a]], b = nbor[state_.boundary.weir_pairs[p][side_b]];
    const auto row = [&](int i) { return row_factor != nullptr ? (*row_factor)[i] : 1.0; };
    const auto column = [&](int i) { return column_factor != nullptr ? (*column_factor)[i] : 1.0; };
    am1_.diag[a] += row(a) * k * column(a);
    am1_.diag[b] += row(b) * k * column(b);
    am1_.links.push_back(
        {.first = a, .second = b, .forward = -row(a) * k * column(b), .backward = -row(b) * k * column(a)});
  }
}

/// What the drowned weir points passed over the step, at its end.
void PropagationStep::pass_weir_increments() {
  Vector& flbor = state_.fluxes.flbor;
  const auto& nbor = mesh_.boundary.nbor;
  for (std::size_t p = 0; p < weir_conductances_.size(); ++p) {
    const double k = weir_conductances_[p];
    if (k == 0.0) continue;
    const auto [a, b] = state_.boundary.weir_pairs[p];
    const double more = k * (dh_[nbor[a]] - dh_[nbor[b]]);
    flbor[a] += more;
    flbor[b] -= more;
  }
}

/// Where a prescribed discharge passes, the continuity's share 1 − θu takes the last step's velocities rescaled so
/// that, with this step's depths at the boundary, they carry the discharge prescribed at the step's start: the step
/// then lets through θu of its own discharge and 1 − θu of the last, for water going in or out alike. The last step's
/// velocities as they stand were made for the last step's depths: an outlet drawn down let out 1 − θu of the discharge
/// times the ratio of its new depths to its old, up to 5 % short. Where they carry nothing (from rest), or have lost
/// their shape, the step's own velocities take their place, scaled to the same discharge.
void PropagationStep::rescale_discharge_velocities() {
  const BoundaryValues& boundary = state_.boundary;
  at_discharges_ =
      flow_.u.elm() != Discretisation::quadratic &&
      std::ranges::any_of(boundary.passes_discharge, [](char passes) { return passes != no_discharge_passes; });
  if (!at_discharges_) return;
  const PropagationConditions& conditions = state_.conditions;
  keep_flowing_depths(flux_depth_, flow_.hprop, boundary, conditions.clu, conditions.clv, mesh_);
  const auto carried = [&](const Vector& u, const Vector& v, const Vector& segments) {
    vector(old_flux_, '=', "FLUBDF", ielbor(ielmh_), {.f = flux_depth_, .u = u, .v = v, .maskel = segments}, mesh_);
    leave_out_banks(old_flux_, boundary, mesh_);
    return boundary_discharges(old_flux_, boundary, mesh_.boundary);
  };
  keep_inlet_end_velocities(end_u_, end_v_, boundary, conditions.clu, conditions.clv, conditions.mask.inlet_end, mesh_);
  // What leaves across the wall segments beside a boundary's ends goes with the step's own velocities, in full.
  const std::vector<double> ends = carried(end_u_, end_v_, conditions.mask.inlet_end);
  const std::vector<double> last = carried(flow_.un, flow_.vn, conditions.mask.not_wall);
  const std::vector<double> own = carried(boundary.ubor, boundary.vbor, conditions.mask.not_wall);
  for (Component& c : components_) os<"X=Y">({.x = c.discharge_old, .y = c.old_velocity});
  for (int liquid = 0; liquid < boundary.liquid_boundary_count; ++liquid) {
    if (liquid >= std::ssize(boundary.start_discharge)) break;
    const double wanted = -boundary.start_discharge[liquid] - ends[liquid];
    // The rescaling is the ratio of two depths, near 1: far from it the last step's velocities are not the
    // discharge's.
    double scale = 0.0;
    bool own_velocities = false;
    if (std::abs(wanted) < negligible_discharge)
      scale = 0.0;
    else if (const double ratio = wanted / last[liquid];
             std::abs(last[liquid]) > negligible_discharge && ratio > 0.5 && ratio < 2.0)
      scale = ratio;
    else if (std::abs(own[liquid]) > negligible_discharge) {
      scale = wanted / own[liquid];
      own_velocities = true;
    } else
      continue;
    for (Component& c : components_) {
      const Vector& prescribed = &c == &x_ ? boundary.ubor : boundary.vbor;
      for (int k = 0; k < mesh_.npbound; ++k) {
        if (boundary.passes_discharge[k] == no_discharge_passes || boundary.numliq[k] != liquid) continue;
        const int node = mesh_.boundary.nbor[k];
        c.discharge_old[node] = scale * (own_velocities ? prescribed[k] : c.old_velocity[node]);
      }
    }
  }
}

void PropagationStep::apply_porosity(Vector& boundary_values) const {
  if (!porous_) return;
  for (int k = 0; k < mesh_.npbound; ++k)
    if (const int element = mesh_.boundary.nelbor[k]; element != no_element)
      boundary_values[k] *= state_.masks.porosity[element];
}

/// The outflow gains c (dh − ζ) + 2 h (√(g hn) − c0), where ζ is the level of the incident wave.
void PropagationStep::add_incident_waves() {
  const BoundaryValues& boundary = state_.boundary;
  const Vector& segments = state_.conditions.mask.incident_wave;
  hooks_.incident_wave(state_, mesh_);
  if (std::ranges::all_of(segments, [](double mask) { return mask == 0.0; })) return;

  const auto celerity = [&](double depth) { return std::sqrt(std::max(gravity_ * depth, 0.0)); };
  for (int k = 0; k < mesh_.npbound; ++k) {
    const int node = mesh_.boundary.nbor[k];
    boundary_celerity_[k] = celerity(flow_.hprop[node]);
    wave_source_[k] = boundary_celerity_[k] * boundary.cotond[k] -
                      2.0 * flow_.hprop[node] * (celerity(flow_.hn[node]) - boundary.c0[k]);
  }
  const Discretisation elm = ielbor(ielmh_);
  vector(wave_source_, '=', "MASVEC", elm, {.f = wave_source_, .maskel = segments}, mesh_);
  apply_porosity(wave_source_);
  apply_porosity(boundary_celerity_);
  osdb<"X=X+Y">({.x = cv1_, .y = wave_source_}, mesh_);
  matrix<"M=M+N">(am1_, "FMATMA", elm, elm, {.f = boundary_celerity_, .maskel = segments}, mesh_);
}

/// Where the depth is prescribed the equation was not solved: its residual is water that crosses the boundary.
void PropagationStep::correct_boundary_fluxes() {
  matvec<"X=X-AY">({.x = residual_, .a = kept_am1_, .y = dh_}, mesh_);
  if (coupled_)
    for (const Component& c : components_)
      matvec<"X=X-AY">({.x = residual_, .a = c.kept_divergence, .y = c.velocity}, mesh_);
  for (int k = 0; k < mesh_.npbound; ++k)
    if (state_.conditions.limpro.h[k] == ConditionKind::dirichlet)
      state_.fluxes.flbor[k] += residual_[mesh_.boundary.nbor[k]];
}

}  // namespace quirval::hydro
