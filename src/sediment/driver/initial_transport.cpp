// The concentrations and the solid discharges of the initial state.
#include <algorithm>
#include <cmath>

#include "library/objects/vector_ops.h"
#include "sediment/driver/sediment_module.h"
#include "sediment/suspension/equilibrium.h"

namespace quirval::sediment {
namespace {

/// The concentration at which settling balances the erosion of Partheniades: ws C = M (τ / τc − 1).
void mud_equilibrium(SedimentState& state, const SedimentSettings& settings, int grain) {
  Vector& concentration = state.cs[grain];
  // Comes before the early return, so a mud that neither erodes nor settles by these thresholds
  // starts with clear water.
  concentration.fill(0.0);
  if (settings.mud_critical_velocity() <= 1e-8 || settings.mud.deposition_velocity <= 1e-8) return;
  const double scale = settings.mud_erosion_rate() / settings.classes[grain].settling_velocity;
  for (int point = 0; point < concentration.size(); ++point) {
    // Only the first critical stress, and below the top layer, count. A skin stress of twice the
    // critical one gives an excess of 1, hence a concentration of M / ws times the share of the
    // class in that layer.
    const double excess = state.shear.tob[point] * state.shear.mu[point] / settings.mud.critical_stress[0] - 1.0;
    // Below the threshold the excess is held at `sed_zero` instead of going negative.
    concentration[point] = scale * std::max(excess, settings.physics.sed_zero) * state.layers.avail(point, 0, grain);
  }
}

}  // namespace

void SedimentModule::init_transport(bool concentrations_given) {
  const bool bedload = settings_.bedload.charr, suspension = settings_.suspension.on;
  // Both loads must be computed before the sums below, which only read them.
  if (bedload) bedload_->initial_discharges(state_, flow_);
  if (suspension) initial_suspension(concentrations_given);

  // Adds the norms, not the vectors, of the two loads. With neither process on, the sum keeps its
  // value.
  const auto add_up = [&](Vector& sum, const SolidDischarge& on_bed, const SolidDischarge& suspended) {
    if (bedload || suspension) sum.fill(0.0);
    if (bedload) os<"X=X+Y">({.x = sum, .y = on_bed.norm});
    if (suspension) os<"X=X+Y">({.x = sum, .y = suspended.norm});
  };
  for (int grain = 0; grain < settings_.class_count(); ++grain) {
    say({.fr = "QSCL REINITIALISE DANS INIT_TRANSPORT\nPOUR LA CLASSE {}",
         .en = "QSCL REINITIALISED IN INIT_TRANSPORT\nFOR CLASS {}"},
        grain + 1);
    add_up(state_.qscl[grain], state_.bedload.of_class[grain], state_.suspension.of_class[grain]);
  }
  say({.fr = "QS REINITIALISE DANS INIT_TRANSPORT", .en = "QS REINITIALISED IN INIT_TRANSPORT"});
  add_up(state_.transport.norm, state_.bedload.total, state_.suspension.total);
}

void SedimentModule::initial_suspension(bool concentrations_given) {
  // Concentrations read from a previous computation are kept; otherwise the hook sets them first,
  // and the equilibrium then replaces those of mud.
  if (!concentrations_given) {
    hooks_.set_initial_concentrations(state_, settings_, mesh_);
    if (settings_.suspension.equilibrium_inflow) equilibrium_concentrations();
  }
  const WaterFields& water = state_.water;
  for (int grain = 0; grain < settings_.class_count(); ++grain) {
    SolidDischarge& discharge = state_.suspension.of_class[grain];
    for (int point = 0; point < mesh_.npoin; ++point) {
      // Concentration times depth is the sediment held in the water column; times the mean
      // velocity, it is a discharge per unit width.
      const double load = state_.cs[grain][point] * water.hn[point];
      discharge.x[point] = load * water.u2d[point];
      discharge.y[point] = load * water.v2d[point];
    }
    os<"X=N(Y,Z)">({.x = discharge.norm, .y = discharge.x, .z = discharge.y});
    // Adds to what the total already holds, so it relies on a total that starts from zero and on a
    // single pass.
    os<"X=X+Y">({.x = state_.suspension.total.norm, .y = discharge.norm});
  }
}

void SedimentModule::equilibrium_concentrations() {
  for (int grain = 0; grain < settings_.class_count(); ++grain) {
    // Cohesive classes balance erosion and settling by the stress; the others follow the reference
    // concentration of the suspension module.
    if (settings_.classes[grain].cohesive)
      mud_equilibrium(state_, settings_, grain);
    else
      start_at_equilibrium(state_, settings_, grain);
  }
}

}  // namespace quirval::sediment
