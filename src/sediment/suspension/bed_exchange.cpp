#include "sediment/suspension/bed_exchange.h"

#include <algorithm>
#include <cmath>

#include "library/objects/vector_ops.h"
#include "sediment/suspension/equilibrium.h"
#include "sediment/suspension/mud/mud_erosion.h"
#include "sediment/suspension/mud/mud_layers.h"
#include "sediment/suspension/profile_laws.h"

namespace quirval::sediment {
namespace {

Vector point_field(const char* name, const FeMesh& mesh) {
  return zero_vector(name, Discretisation::linear, mesh.disc_table);
}

/// m/s. It is never 0.
double shear_velocity(double tob, const PhysicalConstants& physics) {
  return std::sqrt(std::max(tob / physics.water_density, physics.sed_zero));
}

/// `near_bed_ratio`, the concentration at `zref` over the depth mean, by the profile law of the settings.
void set_near_bed_ratios(BedExchange& exchange, const SedimentState& state, const SedimentSettings& settings,
                         const GrainClass& sand) {
  const auto set_ratios = [&](auto law) {
    for (int point = 0; point < exchange.zref.size(); ++point)
      exchange.near_bed_ratio[point] =
          law(WaterColumn{.depth = state.water.hn[point],
                          .zref = exchange.zref[point],
                          .shear_velocity = shear_velocity(state.shear.tob[point], settings.physics),
                          .speed = state.water.unorm[point]});
  };
  if (settings.suspension.with_beta_factor)
    settings.traced("SUSPENSION_BETAFACTOR", "END SUSPENSION_BETAFACTOR", [&] {
      set_ratios([&](const WaterColumn& at) { return suspension_betafactor(at, sand, settings, state.clock.dt); });
    });
  else
    settings.traced("SUSPENSION_ROUSE", "END SUSPENSION_ROUSE", [&] {
      const double ws = sand.settling_velocity, sed_zero = settings.physics.sed_zero;
      set_ratios([&](const WaterColumn& at) { return suspension_rouse(at, ws, sed_zero); });
    });
}

/// E = ws Ceq, within what the active layer holds of the class. The formula of Soulsby and van Rijn gives a depth mean,
/// which the profile's ratio takes to `zref`: the water then settles toward that mean, and enters with it.
void suspension_erosion(BedExchange& exchange, SedimentState& state, const SedimentSettings& settings, int grain) {
  equilibrium_concentration(exchange.cstaeq, state, settings, exchange.zref, grain);
  if (settings.suspension.icq == ReferenceConcentration::soulsby_van_rijn) {
    set_near_bed_ratios(exchange, state, settings, settings.classes[grain]);
    os<"X=XY">({.x = exchange.cstaeq, .y = exchange.near_bed_ratio});
  }
  const double ws = settings.classes[grain].settling_velocity;
  const double emptying_rate = settings.bed.one_minus_porosity() / state.clock.subiteration_dt;
  for (int point = 0; point < exchange.fluer.size(); ++point) {
    const double available = state.layers.elay[point] * state.layers.avail(point, 0, grain);
    exchange.fluer[point] = std::min(ws * exchange.cstaeq[point], available * emptying_rate);
  }
}

/// Krone (1962): D = ws (1 − (u* / u*d)²) C.
void mud_deposition(BedExchange& exchange, const Vector& tob, const SedimentSettings& settings, double ws) {
  const double limit = settings.mud.deposition_velocity;
  exchange.near_bed_ratio.fill(1.0);
  exchange.fludpt.fill(0.0);
  if (limit <= 1e-8) return;
  for (int point = 0; point < tob.size(); ++point) {
    const double ratio = shear_velocity(tob[point], settings.physics) / limit;
    exchange.fludpt[point] = ws * std::max(1.0 - ratio * ratio, settings.physics.sed_zero);
  }
}

/// Needs the erosion flux of the class, which it may lower by as much as it lowers the deposition.
void sand_deposition(BedExchange& exchange, const SedimentState& state, const SedimentSettings& settings, int grain) {
  const GrainClass& sand = settings.classes[grain];
  set_near_bed_ratios(exchange, state, settings, sand);
  // The ratio stays that of the equilibrium, which the inflow of the class takes. Beyond it the deposition is
  // ws C + E: its part E goes back to the bed at once and is counted neither way, which keeps the bound at any step.
  const double ws = sand.settling_velocity;
  const Vector& mean = state.cs[grain];
  for (int point = 0; point < exchange.fludpt.size(); ++point) {
    if (settles_beyond_supply(exchange.near_bed_ratio[point], exchange.sustained[point], mean[point])) {
      exchange.fludpt[point] = ws;
      exchange.fluer[point] = 0.0;
    } else {
      exchange.fludpt[point] = ws * exchange.near_bed_ratio[point];
    }
  }
}

}  // namespace

BedExchange::BedExchange(const FeMesh& mesh)
    : zref(point_field("ZREF", mesh)),
      cstaeq(point_field("CSTAEQ", mesh)),
      fluer(point_field("FLUER", mesh)),
      frmixt(point_field("FRMIXT", mesh)),
      fludpt(point_field("FLUDPT", mesh)),
      near_bed_ratio(point_field("RATIO", mesh)),
      sustained(point_field("CSUSTAIN", mesh)) {}

void erosion_flux(BedExchange& exchange, SedimentState& state, const SedimentSettings& settings, int grain) {
  const bool cohesive = settings.classes[grain].cohesive, mixed = settings.bed.mixed_sediment;
  if (mixed && cohesive)
    os<"X=Y">({.x = exchange.fluer, .y = exchange.frmixt});
  else if (mixed)
    settings.traced("SUSPENSION_FLUX_MIXTE", "END_SUSPENSION_FLUX_MOY", [&] {
      equilibrium_concentration(exchange.cstaeq, state, settings, exchange.zref, grain);
      suspension_flux_mixte(exchange.fluer, exchange.frmixt, exchange.cstaeq, state, settings);
    });
  else if (cohesive)
    suspension_erosion_coh(exchange.fluer, state, settings);
  else
    settings.traced("SUSPENSION_EROSION", "END_SUSPENSION_EROSION",
                    [&] { suspension_erosion(exchange, state, settings, grain); });
}

void suspension_depot(BedExchange& exchange, const SedimentState& state, const SedimentSettings& settings, int grain) {
  const GrainClass& sediment = settings.classes[grain];
  const double ws = sediment.settling_velocity;
  for (int point = 0; point < exchange.fluer.size(); ++point)
    exchange.sustained[point] = ws > 0.0 ? exchange.fluer[point] / ws : 0.0;
  if (sediment.cohesive)
    mud_deposition(exchange, state.shear.tob, settings, sediment.settling_velocity);
  else
    sand_deposition(exchange, state, settings, grain);
  for (int point = 0; point < exchange.fludpt.size(); ++point)
    if (state.water.hn[point] <= 0.0) exchange.fludpt[point] = 0.0;
}

double inflow_equilibrium(const BedExchange& exchange, const SedimentSettings& settings, int point) {
  const double near_bed = settings.mud_bed() ? exchange.sustained[point] : exchange.cstaeq[point];
  return near_bed / exchange.near_bed_ratio[point];
}

void exchange_with_bed(SedimentState& state, const SedimentSettings& settings, const BedExchange& exchange,
                       const Vector& settling, int grain) {
  Vector& evolution = state.suspension.class_evolution[grain];
  const double dt = state.clock.subiteration_dt, solid_share = settings.bed.one_minus_porosity();
  const bool layered = settings.mud_bed();
  for (int point = 0; point < evolution.size(); ++point) {
    const double deposit = dt * (exchange.fludpt[point] * settling[point] - exchange.fluer[point]);
    evolution[point] =
        layered ? suspension_evol_coh(state.mud, settings, grain, point, deposit) : deposit / solid_share;
  }
}

}  // namespace quirval::sediment
