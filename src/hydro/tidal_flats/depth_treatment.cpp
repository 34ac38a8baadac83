#include "hydro/tidal_flats/depth_treatment.h"

#include <algorithm>

#include "frame/stop.h"
#include "hydro/tidal_flats/dry_elements.h"
#include "library/advection/edges/edge_fluxes.h"
#include "library/elements/core/cells.h"
#include "library/elements/vectors/vector.h"
#include "library/mesh/interfaces.h"
#include "library/objects/vector_ops.h"

namespace quirval::hydro {
namespace {

/// Adds `factor` times what the lumped mass lacks of the consistent one, applied to the field, in each element.
void smoothing_flux(Vector& w, double factor, const Vector& f, const FeMesh& mesh) {
  if (f.elm() != Discretisation::linear)
    fail({.fr = "SMOOTHING_FLUX (QUIRVAL-2D) :\nDISCRETISATION DE F NON PREVUE : {I6} NOM REEL : {A6}",
          .en = "SMOOTHING_FLUX (QUIRVAL-2D) :\nDISCRETIZATION OF F NOT AVAILABLE:{I6} REAL NAME: {A6}"},
         f.elm(), f.name);
  for (int element = 0; element < mesh.nelem; ++element) {
    const auto value = [&](int k) { return f[mesh.ikle(element, k)]; };
    for (int k = 0; k < 3; ++k)
      w(element, k) +=
          factor / 12.0 * mesh.surfac[element] * (value(next_vertex(k)) + value(previous_vertex(k)) - 2.0 * value(k));
  }
}

/// The element fluxes read a velocity at the vertices only, but the continuity equation also sees how far its centre
/// departs from their mean. Without that part the depth and a quasi-bubble velocity drift apart, and the run blows up.
void add_bubble_fluxes(Vector& w, const Vector& depth, const Vector& u, const Vector& v, const FeMesh& mesh) {
  for (int e = 0; e < mesh.nelem; ++e) {
    const auto mean = [&](const Vector& f) {
      return (f[mesh.ikle(e, 0)] + f[mesh.ikle(e, 1)] + f[mesh.ikle(e, 2)]) / 3.0;
    };
    const double bubble_u = u[mesh.ikle(e, 3)] - mean(u), bubble_v = v[mesh.ikle(e, 3)] - mean(v);
    for (int k = 0; k < 3; ++k) {
      const auto across = [&](const Vector& relative) {
        return relative(e, next_vertex(k)) - relative(e, previous_vertex(k));
      };
      w(e, k) -= mean(depth) / 6.0 * (bubble_u * across(mesh.yel) - bubble_v * across(mesh.xel));
    }
  }
}

/// Calls `visit(element, from, to)` with the local numbers of each film and each wet point that lies well below it.
template <class Visit>
void for_each_drain(const FlowFields& flow, double threshold, const FeMesh& mesh, Visit visit) {
  for (int element = 0; element < mesh.nelem; ++element)
    for (int from = 0; from < 3; ++from) {
      const int i = mesh.ikle(element, from);
      if (!(flow.h[i] > 0.0 && flow.h[i] <= threshold)) continue;
      for (int to = 0; to < 3; ++to) {
        const int j = mesh.ikle(element, to);
        if (flow.h[j] > threshold && flow.zf[i] > flow.h[j] + flow.zf[j] + threshold) visit(element, from, to);
      }
    }
}

}  // namespace

DepthTreatment::DepthTreatment(const FlowSettings& settings, const FeMesh& mesh, FlowState& state)
    : settings_(settings), mesh_(mesh), state_(state), positive_depths_(mesh) {
  discharges_ = zero_vector("W1", Discretisation::per_triangle, mesh.disc_table, 3);
  deficit_ = targets_ = change_ = zero_vector("T1", state.flow.h.elm(), mesh.disc_table);
  if (!state.fluxes.withheld.empty()) withheld_ = allvec("WITHHELD", mesh.nsegment);
}

void DepthTreatment::flats_flux_correction() {
  const TidalFlatSettings& flats = settings_.flats;
  // Masked dry elements need the repair as much as the other options: the masks are those of the start of the step,
  // and water that runs within it towards a masked element can draw the depth of a point far below zero.
  const bool repairs = flats.option != TidalFlatsOption::none;
  const bool flux_control = repairs && flats.negative_depth_treatment == NegativeDepthTreatment::flux_control;
  if (flux_control || settings_.coupling.with_delwaq()) compute_segment_fluxes();
  if (!repairs) return;

  const bool debug = settings_.output.debug_level > 0;
  if (debug) say("TRAITEMENT BANCS DECOUVRANTS");
  // Without propagation no boundary flux makes up for what the segments would move.
  if (flux_control && settings_.propagation.propagation_step) control_fluxes();
  if (flats.negative_depth_treatment == NegativeDepthTreatment::smoothing) smooth_negative_depths();
  if (flux_control && flats.thin_layer_threshold > 0.0) thin_layer_drainage(flats.thin_layer_threshold);
  if (flats.clip_depth) bound_vector(state_.flow.h, {.min = flats.dry_threshold});
  if (debug) say("FIN DU TRAITEMENT BANCS DECOUVRANTS");
}

void DepthTreatment::compute_segment_fluxes() {
  const FlowFields& flow = state_.flow;
  const WaterFluxes& fluxes = state_.fluxes;
  CarryingFlow water{flow.h,
                     flow.hn,
                     fluxes.udel,
                     fluxes.vdel,
                     state_.clock.flow_time_step,
                     state_.masses.v2dpar,
                     state_.masses.unsv2d};
  if (settings_.propagation.propagation_step &&
      (settings_.propagation.solsys == LinearSystem::wave_equation || fluxes.holds_inflows)) {
    water.dm1 = &fluxes.dm1;
    water.zconv = &fluxes.zconv;
  }
  // The propagation's divergence carries the upwinding of the depth that `SUPG OPTION` asks for: so must the
  // discharges.
  if (settings_.propagation.propagation_step) {
    water.depth_upwinding = fluxes.depth_upwinding;
    water.reach = fluxes.reach_of();
  }
  element_water_fluxes(discharges_, water, flow.hprop, mesh_);
  if (fluxes.udel.elm() == Discretisation::quasi_bubble)
    add_bubble_fluxes(discharges_, flow.hprop, fluxes.udel, fluxes.vdel, mesh_);
  // A masked element moved no water in the propagation, whose matrices leave it out.
  if (const Vector* mask = state_.masks.element_mask())
    for (int e = 0; e < mesh_.nelem; ++e)
      if ((*mask)[e] < 0.5)
        for (int k = 0; k < 3; ++k) discharges_(e, k) = 0.0;
  flux_ef_vf(state_.fluxes.flodel, discharges_, mesh_, true, EdgeFluxOption::to_dominant);
  state_.fluxes.flodel_done = true;
}

/// No water runs onto the dry point of a ridge between two waters: it would pass it on to the other side.
void DepthTreatment::stop_flows_onto_dry_bridges() {
  find_dry_bridges(bridges_, state_.flow.hn, state_.flow.zf, mesh_);
  std::span<double> flodel = state_.fluxes.flodel;
  for (int s = 0; s < mesh_.nsegment; ++s) {
    const int first = mesh_.segments.gloseg(s, 0), second = mesh_.segments.gloseg(s, 1);
    if (bridges_[flodel[s] > 0.0 ? second : first]) flodel[s] = 0.0;
  }
}

void DepthTreatment::control_fluxes() {
  const ForcingFields& forcing = state_.forcing;
  WaterFluxes& fluxes = state_.fluxes;
  stop_flows_onto_dry_bridges();
  // What the next step's propagation reads: the last sub-iteration's.
  const bool keeps_withheld = !fluxes.withheld.empty() && state_.clock.isousi + 1 >= settings_.schemes.subiterations;
  if (keeps_withheld) os<"X=Y">({.x = fluxes.withheld, .y = state_.flow.h});
  positive_depths_.edge_positive_solver(
      {.h = state_.flow.h,
       .hn = state_.flow.hn,
       .flodel = fluxes.flodel,
       .flulim = fluxes.flulim,
       .flbor = fluxes.flbor,
       .unsv2d = state_.masses.unsv2d,
       .dt = state_.clock.flow_time_step,
       .kinds = state_.conditions.limpro.h,
       .hbor = state_.boundary.hbor,
       .supply = {forcing.point_sources_on ? &forcing.smh : nullptr, settings_.schemes.source_option,
                  settings_.forcing.rain ? &forcing.pluie : nullptr},
       .sweeps = {settings_.schemes.max_positive_depth_iterations},
       .listed = state_.clock.step_listed,
       .withheld = keeps_withheld ? std::span<double>(withheld_) : std::span<double>(),
       .pairs = state_.boundary.weir_pairs});
  fluxes.flux_limits_done = true;
  if (keeps_withheld) keep_withheld_depths();
}

/// Where the positive depths held back a discharge that a point was to receive, the depth that it lacks of what the
/// propagation gave it; 0 elsewhere, so that only a discharge that was cut leaves a mark.
void DepthTreatment::keep_withheld_depths() {
  Vector& withheld = state_.fluxes.withheld;
  Vector& cut = targets_;
  cut.fill(0.0);
  for (int s = 0; s < mesh_.nsegment; ++s)
    if (std::abs(withheld_[s]) > 1e-15) cut[mesh_.segments.gloseg(s, withheld_[s] > 0.0 ? 1 : 0)] = 1.0;
  parcom(cut, InterfaceMode::maximum, mesh_);
  for (int i = 0; i < mesh_.npoin; ++i)
    withheld[i] = cut[i] != 0.0 ? std::max(withheld[i] - state_.flow.h[i], 0.0) : 0.0;
}

void DepthTreatment::smooth_negative_depths() {
  constexpr int passes = 2;
  const double threshold = settings_.flats.negative_depth_threshold;
  const double floor = threshold < -1e-6 ? threshold : 0.0;
  Vector& h = state_.flow.h;
  for (int i = 0; i < h.size(); ++i) {
    deficit_[i] = std::min(h[i] - floor, 0.0);
    h[i] -= deficit_[i];
  }
  if (settings_.flats.option == TidalFlatsOption::porosity)
    mass_smoothing(deficit_, passes, mesh_, porous_smoothing_, {.inputs = {.maskel = state_.masks.porosity}});
  else
    negative_depth_smoothing(deficit_, passes);
  os<"X=X+Y">({.x = h, .y = deficit_});
}

/// The smoothing keeps the sum of the field over the points' whole basis integrals, the volume of the balance, only
/// if it leaves no element out. The dry elements that the flats mask lie beside the very points whose depths it
/// spreads, so with them it takes no mask.
const Vector* DepthTreatment::smoothing_mask() const {
  return settings_.flats.option == TidalFlatsOption::masked_elements ? nullptr : state_.masks.element_mask();
}

void DepthTreatment::negative_depth_smoothing(Vector& field, int passes) {
  const bool records = state_.fluxes.flodel_done;
  if (records) discharges_.fill(0.0);
  for (int pass = 0; pass < passes; ++pass) {
    if (records) smoothing_flux(discharges_, -1.0 / state_.clock.flow_time_step, field, mesh_);
    vector(field, '=', "MASVEC", field.elm(), {.f = field, .maskel = smoothing_mask()}, mesh_);
    parcom(field, InterfaceMode::sum, mesh_);
    os<"X=YZ">({.x = field, .y = field, .z = state_.masses.unsv2d});
  }
  if (records) flux_ef_vf(state_.fluxes.flodel, discharges_, mesh_, false, EdgeFluxOption::centred);
}

void DepthTreatment::thin_layer_drainage(double threshold) {
  Vector& h = state_.flow.h;
  const Vector& area = state_.masses.v2dpar;
  targets_.fill(0.0);
  for_each_drain(state_.flow, threshold, mesh_, [&](int e, int from, int) { targets_[mesh_.ikle(e, from)] += 1.0; });
  parcom(targets_, InterfaceMode::sum, mesh_);

  change_.fill(0.0);
  discharges_.fill(0.0);
  for_each_drain(state_.flow, threshold, mesh_, [&](int element, int from, int to) {
    const int i = mesh_.ikle(element, from), j = mesh_.ikle(element, to);
    const double depth = h[i] / targets_[i], volume = area[i] * depth;
    change_[i] -= depth;
    change_[j] += volume / area[j];
    discharges_(element, from) += volume / state_.clock.flow_time_step;
    discharges_(element, to) -= volume / state_.clock.flow_time_step;
  });
  parcom(change_, InterfaceMode::sum, mesh_);
  for (int i = 0; i < mesh_.npoin; ++i) h[i] = std::max(h[i] + change_[i], 0.0);
  if (state_.fluxes.flodel_done)
    flux_ef_vf(state_.fluxes.flodel, discharges_, mesh_, false, EdgeFluxOption::to_dominant);
}

}  // namespace quirval::hydro
