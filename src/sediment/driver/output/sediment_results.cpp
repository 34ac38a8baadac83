/*
 * Presents the state to the output library as a table of pointers, some to fields of the state and
 * some to copies kept here. When a record or a listing is due, write refreshes the copies through
 * predes before it passes the table on. validate passes on the same table without refreshing it,
 * so it must come after the write of its step.
 */
#include "sediment/driver/output/sediment_results.h"

#include "library/objects/vector_ops.h"
#include "library/results/validation.h"
#include "sediment/setup/output_table.h"

namespace quirval::sediment {

SedimentResults::SedimentResults(const SedimentSettings& settings, SedimentFiles& files, SedimentState& state)
    : settings_(settings),
      files_(files),
      state_(state),
      free_surface_(state.water.z),
      q_(state.water.q),
      qu_(state.water.qu),
      qv_(state.water.qv),
      ks_(state.shear.ks),
      concentrations_(state.cs),
      varsor_(output_fields(settings, state)) {
  const OutputRows rows(settings);
  // From here on, rows that would show the state's own fields point to members of this object
  // instead. A copied object would still point into the first one, which is why copying is
  // deleted.
  varsor_[rows.z] = &free_surface_;
  varsor_[rows.q] = &q_;
  varsor_[rows.qu] = &qu_;
  varsor_[rows.qv] = &qv_;
  varsor_[rows.ks] = &ks_;
  for (int grain = 0; grain < rows.classes; ++grain) varsor_[rows.cs(grain)] = &concentrations_[grain];
}

void SedimentResults::write(int step, const OutputSchedule& schedule) {
  if (step > 0) settings_.trace("APPEL DE PREDES");
  if (schedule.writes(step) || schedule.lists(step)) predes(step);
  settings_.trace(step > 0 ? "RETOUR DE PREDES\nAPPEL DE IXOR_DESIMP" : "IXOR_DESIMP");
  // Called at each step, due or not, with the schedule as an argument; just the refresh above is
  // skipped when nothing is due.
  ixor_desimp(files_[SedimentFile::dnrres], state_.clock.time, step, variables(), schedule);
  settings_.trace(step > 0 ? "RETOUR DE IXOR_DESIMP" : "END IXOR_DESIMP");
}

void SedimentResults::validate(int validation_step) {
  settings_.trace("APPEL DE IXOR_VALIDA");
  ixor_valida({.module_name = "DUNARIS",
               .reference = files_[SedimentFile::dnrref],
               .results = files_[SedimentFile::dnrres],
               .compared = std::vector(varsor_.size(), true),
               .step = validation_step},
              variables(), state_.clock.step);
  settings_.trace("RETOUR DE IXOR_VALIDA");
}

void SedimentResults::predes(int step) {
  const WaterFields& water = state_.water;
  os<"X=Y+Z">({.x = free_surface_, .y = water.hn, .z = state_.zf});
  os<"X=YZ">({.x = qu_, .y = water.u2d, .z = water.hn});
  os<"X=YZ">({.x = qv_, .y = water.v2d, .z = water.hn});
  // Needs the two components computed just above.
  os<"X=N(Y,Z)">({.x = q_, .y = qu_, .z = qv_});
  if (step == 0)
    ks_.fill(0.0);
  else
    os<"X=Y">({.x = ks_, .y = state_.shear.ks});
  // With mass concentrations, a volume share of 0.001 and a density of 2650 are written as 2.65;
  // otherwise the factor 1 leaves the values unchanged.
  const double unit = settings_.suspension.mass_concentration ? settings_.physics.sediment_density : 1.0;
  for (int grain = 0; grain < settings_.class_count(); ++grain)
    os<"X=CY">({.x = concentrations_[grain], .y = state_.cs[grain], .c = unit});
}

VariableSet SedimentResults::variables() const {
  return {.table = settings_.output.variables, .varsor = varsor_, .npoin = state_.zf.size()};
}

}  // namespace quirval::sediment
