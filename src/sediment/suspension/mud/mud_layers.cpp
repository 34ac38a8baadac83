/*
 * Keeps the books of a layered bed in mass per unit area and derives its thicknesses from them.
 * `suspension_evol_coh` changes the masses alone, so `renew_mud_layers` has to follow before
 * thicknesses or fractions are read again.
 */
#include "sediment/suspension/mud/mud_layers.h"

#include <algorithm>

#include "frame/stop.h"

namespace quirval::sediment {

double suspension_evol_coh(MudBed& bed, const SedimentSettings& settings, int grain, int point, double deposit) {
  constexpr double round_off = 1e-8;  // kg/m²
  const bool cohesive = settings.classes[grain].cohesive;
  const double density = settings.physics.sediment_density;
  PerLayer& masses = cohesive ? bed.mud_mass : bed.sand_mass;
  const int layer_count = static_cast<int>(masses.size());

  double pending = deposit * density, evolution = 0.0;
  for (int layer = 0; layer < layer_count && pending != 0.0; ++layer) {
    double& mass = masses[layer][point];
    // A lone layer may be overdrawn, as by a negative concentration.
    const bool overdrawn = layer_count == 1 && mass + pending < -round_off;
    // A deposit goes whole into the top layer, which ends the loop. Erosion empties each layer
    // before it reaches the next: to take 2.65 kg/m² from a top layer of 1 kg/m², it takes 1 there
    // and 1.65 below.
    const double change = pending > 0.0 || overdrawn ? pending : std::max(pending, -mass);
    mass += change;
    pending -= change;
    evolution += change / (cohesive ? bed.concentration[layer][point] : density);
  }
  if (pending < -round_off)
    fail({.fr = "ATTENTION COUCHES VIDES: NOEUD I= {}", .en = "BEWARE, ALL LAYERS EMPTY, NODE I= {}"}, point + 1);
  return evolution;
}

void renew_mud_layers(BedLayers& layers, const MudBed& bed, const SedimentSettings& settings, double thinnest) {
  layers.elay.fill(0.0);
  for (int layer = 0; layer < layers.layer_count(); ++layer)
    for (int point = 0; point < layers.elay.size(); ++point) {
      const LayerContent content = layer_content(bed, settings.physics.sediment_density, point, layer);
      const double thickness = content.thickness();
      layers.es(point, layer) = thickness;
      layers.elay[point] += thickness;
      // Thinner layers keep their earlier fractions, which also avoids dividing by a thickness of
      // 0.
      if (!settings.bed.mixed_sediment || thickness <= thinnest) continue;
      layers.avail(point, layer, sand_class) = content.sand / thickness;
      layers.avail(point, layer, mud_class) = content.mud / thickness;
    }
}

}  // namespace quirval::sediment
