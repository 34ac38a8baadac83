#include "sediment/suspension/mud/consolidation.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "library/objects/vector_ops.h"
#include "sediment/suspension/mud/mud_layers.h"

namespace quirval::sediment {
namespace {

using LayerValues = std::array<double, max_layers>;

constexpr double empty_layer = 1e-6;      ///< m
constexpr int self_weight_steps = 11000;  ///< the effective stress acts only after these

void pass_down(PerLayer& masses, int point, int layer, double mass) {
  masses[layer][point] = std::max(masses[layer][point] - mass, 0.0);
  masses[layer + 1][point] += mass;
}

/// dM/dt = −a M, and the sand goes along in proportion. From the bottom up, so that nothing moves twice in a step.
void tassement_model_1(MudBed& bed, const MudSettings& settings, double dt) {
  for (int layer = static_cast<int>(bed.mud_mass.size()) - 2; layer >= 0; --layer) {
    const double share = std::min(dt * settings.mass_transfer[layer], 1.0);
    for (int point = 0; point < bed.mud_mass[layer].size(); ++point) {
      if (bed.mud_mass[layer][point] < 1e-6) continue;
      pass_down(bed.mud_mass, point, layer, share * bed.mud_mass[layer][point]);
      pass_down(bed.sand_mass, point, layer, share * bed.sand_mass[layer][point]);
    }
  }
}

/// The velocity of the grains at the foot of a layer, m/s upwards, is `self_weight` + `stress` / the distance to the
/// middle of the next layer.
struct GibsonVelocity {
  double self_weight = 0.0;  ///< m/s
  double stress = 0.0;       ///< m²/s
};

/// Gibson's equation with the permeability k = ws (1 − φ) (1 − C / Cmax)^n / (Δ φ) and the effective stress
/// σ' = 119033 φ^14, Pa.
GibsonVelocity gibson_velocity(const SedimentSettings& settings, int layer, bool with_stress) {
  const PhysicalConstants& physics = settings.physics;
  const MudSettings& mud = settings.mud;
  const auto volume_fraction = [&](int at) { return mud.concentration[at] / physics.sediment_density; };
  const auto effective_stress = [&](int at) { return 119033.0 * std::pow(volume_fraction(at), 14); };

  const double concentration = mud.concentration[layer], phi = volume_fraction(layer);
  const double room = std::max(1.0 - concentration / (with_stress ? mud.conc_limit_2 : mud.conc_limit_1), 0.0);
  const double permeability = settings.classes[0].settling_velocity * (1.0 - phi) *
                              std::pow(room, mud.permeability_exponent) / (physics.relative_density() * phi);
  const double stress_step = with_stress ? effective_stress(layer + 1) - effective_stress(layer) : 0.0;
  return {.self_weight = permeability * (1.0 / physics.sediment_density - 1.0 / physics.water_density) * concentration,
          .stress = permeability * stress_step / (physics.water_density * physics.gravity)};
}

void tassement_models_2_3(SedimentState& state, const SedimentSettings& settings) {
  const std::vector<double>& concentration = settings.mud.concentration;
  const int interfaces = state.layers.layer_count() - 1;
  const bool with_stress = state.clock.step > self_weight_steps;
  std::array<GibsonVelocity, max_layers> laws;
  for (int layer = 0; layer < interfaces; ++layer) laws[layer] = gibson_velocity(settings, layer, with_stress);

  for (int point = 0; point < state.layers.elay.size(); ++point) {
    LayerValues velocity{};
    for (int layer = 0; layer < interfaces; ++layer) {
      const double both = state.layers.es(point, layer) + state.layers.es(point, layer + 1);
      if (!with_stress)
        velocity[layer] = std::min(laws[layer].self_weight, 0.0);
      else if (both > 1e-8)
        velocity[layer] = std::min(laws[layer].self_weight + laws[layer].stress / (0.5 * both), 0.0);
    }
    // From the top down, so that a layer may pass on what it has just received.
    for (int layer = 0; layer < interfaces; ++layer) {
      const double upper = concentration[layer], lower = concentration[layer + 1];
      const double flux = std::max((velocity[layer + 1] - velocity[layer]) * lower * upper / (lower - upper), 0.0);
      pass_down(state.mud.mud_mass, point, layer,
                std::min(flux * state.clock.subiteration_dt, state.mud.mud_mass[layer][point]));
    }
  }
}

void clear_empty_fractions(BedLayers& layers) {
  for (int layer = 0; layer < layers.layer_count(); ++layer)
    for (int point = 0; point < layers.elay.size(); ++point)
      if (layers.es(point, layer) <= empty_layer)
        layers.avail(point, layer, sand_class) = layers.avail(point, layer, mud_class) = 0.0;
}

}  // namespace

void tassement(SedimentState& state, const SedimentSettings& settings) {
  Vector& settlement = state.evolution.settlement;
  settlement.fill(0.0);
  for (const Vector& thickness : state.layers.thickness) os<"X=X+Y">({.x = settlement, .y = thickness});

  if (settings.mud.consolidation_model == ConsolidationModel::mass_transfer)
    tassement_model_1(state.mud, settings.mud, state.clock.subiteration_dt);
  else
    tassement_models_2_3(state, settings);

  renew_mud_layers(state.layers, state.mud, settings, empty_layer);
  if (settings.bed.mixed_sediment) clear_empty_fractions(state.layers);
  os<"X=Y-Z">({.x = settlement, .y = state.layers.elay, .z = settlement});
}

}  // namespace quirval::sediment
