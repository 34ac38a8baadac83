/*
 * Computes the bedload of each non-cohesive class and the bed evolution it causes. bedload_main
 * first fixes the boundary kinds and the current's direction, then finds the discharges of all
 * classes, and only then solves the balance class by class and adds up the totals. Direction,
 * hiding factor and erodible volume are members reused as work space: hiding and erodible volume
 * hold one class at a time, so they must be refilled before each use.
 */
#include "sediment/bedload/bedload_step.h"

#include "frame/stop.h"
#include "library/objects/vector_ops.h"
#include "sediment/bedload/bed_boundaries.h"
#include "sediment/bedload/formulas/bedload_formula.h"
#include "sediment/bedload/hiding.h"

namespace quirval::sediment {
namespace {

// Tells bedload_main whether the bed slope is needed; otherwise it is not computed.
bool feels_slope(const BedloadSettings& options) {
  return options.slope_formula != SlopeFormula::none || options.deviation_formula != DeviationFormula::none;
}

void clear(SolidDischarge& discharge) {
  for (Vector* component : {&discharge.norm, &discharge.x, &discharge.y}) component->fill(0.0);
}

// Adds norms and components separately, so the total norm is not the length of the total vector: 2
// and 3 in opposite directions give a norm of 5 and a component of 1. The field `.x` is the result
// of an operation, also where it holds the y component.
void add_discharge(SolidDischarge& total, const Vector& norm, const TransportDirection& direction) {
  os<"X=X+Y">({.x = total.norm, .y = norm});
  os<"X=X+YZ">({.x = total.x, .y = norm, .z = direction.calfa});
  os<"X=X+YZ">({.x = total.y, .y = norm, .z = direction.salfa});
}

}  // namespace

// `direction_` starts as copies of `current_`, which must therefore stay declared before it in the
// class.
BedloadStep::BedloadStep(const SedimentSettings& settings, const FeMesh& mesh)
    : settings_(settings),
      mesh_(mesh),
      bed_slope_(mesh),
      surface_slope_(mesh),
      current_(mesh),
      direction_(settings.classes.size(), current_),
      hiding_(zero_vector("HIDING", Discretisation::linear, mesh.disc_table)),
      erodible_(zero_vector("ERODIB", Discretisation::linear, mesh.disc_table)) {
  if (settings.bedload.icf == BedloadFormula::bijker) bijker_table_.emplace();
  // Exactly one of the two solvers exists; bedload_evol chooses by testing `volumes_`.
  if (settings.bedload.finite_volumes)
    volumes_.emplace(mesh);
  else
    elements_.emplace(mesh);
}

void BedloadStep::initial_discharges(SedimentState& state, const FlowFields& flow) {
  prepare_directions(state, flow);
  // A factor of 1 switches hiding off for the initial state.
  hiding_.fill(1.0);
  clear(state.bedload.total);
  for (int grain = 0; grain < settings_.class_count(); ++grain) {
    if (settings_.classes[grain].cohesive) continue;
    // Renewed for each class, as apply_formula works on direction_[grain]; without it the effect
    // of an earlier call could remain.
    direction_[grain] = current_;
    apply_formula(grain, state);
    add_discharge(state.bedload.total, state.bedload.of_class[grain].norm, direction_[grain]);
  }
}

void BedloadStep::bedload_main(SedimentState& state, const FlowFields& flow) {
  settings_.trace("BEDLOAD_DIFFIN");
  bedload_diffin(limtec_, state, mesh_);
  settings_.trace("END_BEDLOAD_DIFFIN");
  prepare_directions(state, flow);
  if (feels_slope(settings_.bedload)) bed_slope_.compute(state.zf, state, mesh_);

  for (int grain = 0; grain < settings_.class_count(); ++grain) {
    if (settings_.classes[grain].cohesive) continue;
    trace_class("BEDLOAD_SOLIDISCHARGE", grain);
    bedload_solidischarge(grain, state);
    settings_.trace("END_BEDLOAD_SOLIDISCHARGE");
  }

  Transport& bedload = state.bedload;
  // The loop below only adds to the totals, so they must start from zero.
  clear(bedload.total);
  bedload.evolution.fill(0.0);
  for (int grain = 0; grain < settings_.class_count(); ++grain) {
    if (settings_.classes[grain].cohesive) continue;
    trace_class("BEDLOAD_EVOL", grain);
    bedload_evol(grain, state);
    settings_.trace("END_BEDLOAD_EVOL");
    // Turns a volume of grains into a height of bed with its pores: with a porosity of 0.4, 0.006
    // m of grains becomes 0.01 m.
    os<"X=CX">({.x = bedload.class_evolution[grain], .c = 1.0 / settings_.bed.one_minus_porosity()});
    // Must come before the sum, or the total evolution would keep what is dropped from the class.
    if (settings_.masking()) drop_dry_evolution(grain, state);
    os<"X=X+Y">({.x = bedload.evolution, .y = bedload.class_evolution[grain]});
    // Added only now because bedload_evol may still change the norm, as it does for the
    // Koch-Flokstra slope formula.
    add_discharge(bedload.total, bedload.of_class[grain].norm, direction_[grain]);
  }
  if (settings_.coupling.dredging) grundlox_coupling(DredgingCall::after_bedload);
}

// Called before any class is treated, as all classes start from `current_`. In a 3D run the
// velocities near the bed must be present in `flow`; otherwise u2d and v2d are used.
void BedloadStep::prepare_directions(const SedimentState& state, const FlowFields& flow) {
  if (settings_.caller == Caller::flow_3d)
    follow_current(current_, *flow.bed_u, *flow.bed_v);
  else
    follow_current(current_, state.water.u2d, state.water.v2d);
  if (settings_.bedload.secondary_currents) surface_slope_.compute(state.water.z, state, mesh_);
}

void BedloadStep::bedload_solidischarge(int grain, SedimentState& state) {
  const GrainClass& grain_class = settings_.classes[grain];
  settings_.trace("BEDLOAD_EFFPNT");
  bedload_effpnt(direction_[grain], current_, bed_slope_, grain_class.diameter, state, settings_, mesh_);
  settings_.trace("END_BEDLOAD_EFFPNT\nBEDLOAD_HIDING_FACTOR");
  // With Hunziker's formula `hiding_` is not refilled here, though bedload_formula is still handed
  // it.
  if (settings_.bedload.icf != BedloadFormula::hunziker)
    bedload_hiding_factor(hiding_, state.layers.acladm, settings_.bedload.hiding_formula, grain_class);
  settings_.trace("END_BEDLOAD_HIDING_FACTOR\nBEDLOAD_FORMULA");
  apply_formula(grain, state);
  settings_.trace("END_BEDLOAD_FORMULA");
  if (!settings_.masking()) return;
  settings_.trace("TIDAL_FLATS_TREATMENT");
  // Follows the formula, which writes the norm: a mask of 0 then leaves a dry point without
  // discharge.
  os<"X=XY">({.x = state.bedload.of_class[grain].norm, .y = state.masks.maskpt});
  settings_.trace("END_TIDAL_FLATS_TREATMENT");
}

void BedloadStep::apply_formula(int grain, SedimentState& state) {
  if (settings_.bedload.secondary_currents)
    secondary_current_deviation(direction_[grain], surface_slope_, state, settings_, mesh_);
  // The table exists only for Bijker's formula; the others get a null pointer.
  const GrainConstants constants(settings_.classes[grain], settings_, bijker_table_ ? &*bijker_table_ : nullptr);
  bedload_formula(state, constants, {.grain = grain, .hiding = hiding_, .coefpn = direction_[grain].coefpn});
}

/// Leaves the evolution of the class as a volume of grains, without their pores.
void BedloadStep::bedload_evol(int grain, SedimentState& state) {
  SolidDischarge& discharge = state.bedload.of_class[grain];
  const TransportDirection& direction = direction_[grain];
  // This correction scales the norm itself, so it must precede the components below: 2e-4 with a
  // coefficient of 0.9 gives 1.8e-4.
  if (settings_.bedload.slope_formula == SlopeFormula::koch_flokstra)
    os<"X=XY">({.x = discharge.norm, .y = direction.coefpn});
  os<"X=YZ">({.x = discharge.x, .y = discharge.norm, .z = direction.calfa});
  os<"X=YZ">({.x = discharge.y, .y = discharge.norm, .z = direction.salfa});

  const double solid_share = settings_.bed.one_minus_porosity();
  // Counted without pores, like the evolution: a fraction of 0.25 in an active layer of 0.2 m with
  // a solid share of 0.6 gives 0.03 m.
  os<"X=CYZ">({.x = erodible_, .y = state.layers.fractions[grain][0], .z = state.layers.elay, .c = solid_share});
  if (volumes_) {
    settings_.trace("CALLING BEDLOAD_NERBED_VF");
    // The erodible volume enters here, before the balance is solved; the finite elements take it
    // in the solver call itself.
    volumes_->bedload_nerbed_vf(discharge, erodible_, limtec_, state);
    settings_.trace("RETURN FROM BEDLOAD_NERBED_VF\nCALLING BEDLOAD_SOLVS_VF");
    volumes_->bedload_solvs_vf(grain, limtec_, solid_share, state);
    settings_.trace("RETURN FROM BEDLOAD_SOLVS_VF");
  } else {
    settings_.trace("BEDLOAD_SOLVS_FE");
    elements_->bedload_solvs_fe(grain, erodible_, limtec_, settings_, state);
    settings_.trace("END_BEDLOAD_SOLVS_FE");
  }
}

/// Only a boundary can have changed a dry point, so what it brought there is taken out of the balance too.
void BedloadStep::drop_dry_evolution(int grain, SedimentState& state) const {
  os<"X=XY">({.x = state.bedload.class_evolution[grain], .y = state.masks.maskpt});
  // `flbcla` is indexed by boundary point and the mask by mesh point, hence the way through
  // `nbor`.
  for (int k = 0; k < mesh_.npbound; ++k) state.flbcla[grain][k] *= state.masks.maskpt[mesh_.boundary.nbor[k]];
}

void BedloadStep::trace_class(std::string_view stage, int grain) const {
  if (settings_.sed_debug > 0) say("{} : {}/{}", stage, grain + 1, settings_.class_count());
}

// Makes no difference between the stages. With dredging set, bedload_main gets here only after all
// classes are done, and stops.
void grundlox_coupling(DredgingCall) {
  fail({.fr = "GRUNDOX NON INSTALLE COMPILE AVEC -DHAVE_GRUNDLOX",
        .en = "GRUNDLOX NOT INSTALLED COMPILE WITH -DHAVE_GRUNDLOX"});
}

}  // namespace quirval::sediment
