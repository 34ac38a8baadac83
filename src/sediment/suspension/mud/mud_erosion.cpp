/*
 * Works out how much a bed with mud loses in one sub-iteration, layer by layer from the top, and
 * returns it as a flux of grain volume. Both public functions start a fresh `ErosionSweep` at each
 * point, which carries the unused time from one layer to the next. They differ in the rate they
 * feed it: a pure mud law, or a blend of sand and mud. The bed itself is only read; its masses
 * have to be updated elsewhere.
 */
#include "sediment/suspension/mud/mud_erosion.h"

#include <algorithm>
#include <cmath>

#include "sediment/suspension/equilibrium.h"

namespace quirval::sediment {
namespace {

/// Partheniades (1965), kg/m²/s: E = M (τ / τc − 1).
double partheniades(double taup, double critical_stress, double erosion_constant) {
  // The floor on the divisor matters for a critical stress of 0, which any positive stress
  // exceeds.
  return taup > critical_stress ? erosion_constant * (taup / std::max(critical_stress, 1e-8) - 1.0) : 0.0;
}

/// One step of erosion at a point, from the top layer down.
class ErosionSweep {
 public:
  explicit ErosionSweep(double dt) : time_left_(dt) {}

  /// Erodes a layer of `mass`, kg/m², at `rate`, kg/m²/s. Returns the mass that goes.
  double take(double mass, double rate) {
    const double capacity = rate * time_left_;
    // A rate of 0 also ends the sweep, so a resistant layer shields those under it. `mass` must be
    // positive: 0 at a rate of 0 would pass this test and divide 0 by 0 below.
    ended_ = mass > capacity;
    if (ended_) return capacity;
    // With 10 s left, a layer of 2 kg/m² at 0.5 kg/m²/s is gone in 4 s and leaves 6 s. At 0.25
    // kg/m²/s the next one can then lose 1.5 kg/m².
    time_left_ = std::max(time_left_ - mass / rate, 0.0);
    return mass;
  }

  /// Whether a layer has outlasted the step.
  bool ended() const { return ended_; }

 private:
  double time_left_;  ///< s
  bool ended_ = false;
};

/// kg/m²/s, of a layer whose mass is mud for the share `mud_share`. `sand_rate` is that of pure sand.
double mixture_rate(double taup, double mud_share, double sand_rate, const SedimentSettings& settings, int layer) {
  // 0 up to a mud share of 0.3 and 1 from 0.5. A share of 0.4 gives 0.5, so critical stress and
  // rate both lie halfway between sand and mud.
  const double cohesion = std::clamp((mud_share - 0.3) / 0.2, 0.0, 1.0);
  const double tcmixt = std::lerp(settings.sand_critical_stress(), settings.mud.critical_stress[layer], cohesion);
  if (taup <= tcmixt) return 0.0;
  return std::lerp(sand_rate, partheniades(taup, tcmixt, settings.mud.erosion_constant), cohesion);
}

}  // namespace

void suspension_erosion_coh(Vector& fluer, const SedimentState& state, const SedimentSettings& settings) {
  const MudSettings& mud = settings.mud;
  const double dt = state.clock.subiteration_dt;
  const int layer_count = state.layers.layer_count();
  const double negligible_mass = layer_count == 1 ? 0.0 : 1e-8;
  for (int point = 0; point < fluer.size(); ++point) {
    const double taup = skin_stress(state.shear, point, settings.physics);
    ErosionSweep sweep(dt);
    double eroded = 0.0;
    for (int layer = 0; layer < layer_count && !sweep.ended(); ++layer)
      if (const double mass = state.mud.mud_mass[layer][point]; mass > negligible_mass)
        eroded += sweep.take(mass, partheniades(taup, mud.critical_stress[layer], mud.erosion_constant));
    fluer[point] = eroded / dt / settings.physics.sediment_density;
  }
}

void suspension_flux_mixte(Vector& sand_flux, Vector& mud_flux, const Vector& cstaeq, const SedimentState& state,
                           const SedimentSettings& settings) {
  const double dt = state.clock.subiteration_dt, density = settings.physics.sediment_density;
  for (int point = 0; point < sand_flux.size(); ++point) {
    const double taup = skin_stress(state.shear, point, settings.physics);
    const double sand_rate = density * settings.classes[sand_class].settling_velocity * cstaeq[point];
    ErosionSweep sweep(dt);
    double eroded_sand = 0.0, eroded_mud = 0.0;
    for (int layer = 0; layer < state.layers.layer_count() && !sweep.ended(); ++layer) {
      const double sand = state.mud.sand_mass[layer][point], mud = state.mud.mud_mass[layer][point], mass = sand + mud;
      if (state.layers.es(point, layer) < 1e-6 || mass <= 0.0) continue;
      // The sweep works on the total mass, and sand and mud then leave in the proportion in which
      // the layer holds them.
      const double share = sweep.take(mass, mixture_rate(taup, mud / mass, sand_rate, settings, layer)) / mass;
      eroded_sand += share * sand;
      eroded_mud += share * mud;
    }
    if (!sweep.ended()) say("ATTENTION TOUTES LES COUCHES SONT VIDES");
    sand_flux[point] = eroded_sand / (dt * density);
    mud_flux[point] = eroded_mud / (dt * density);
  }
}

}  // namespace quirval::sediment
