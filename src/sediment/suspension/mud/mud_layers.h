// The layers of a mud or mixed bed, whose thicknesses follow from their masses.
#pragma once

#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

/// m.
struct LayerContent {
  double sand = 0.0;
  double mud = 0.0;

  double thickness() const { return sand + mud; }
};

inline LayerContent layer_content(const MudBed& bed, double sediment_density, int point, int layer) {
  return {.sand = bed.sand_mass[layer][point] / sediment_density,
          .mud = bed.mud_mass[layer][point] / bed.concentration[layer][point]};
}

/// Lays `deposit`, m of grains of one class, on the top layer of a point or, if it is negative, takes it from the
/// layers, top first. Returns the change of level, m. Stops if several layers together hold too little.
double suspension_evol_coh(MudBed& bed, const SedimentSettings& settings, int grain, int point, double deposit);

/// Renews the thicknesses and `elay` from the masses, and the fractions of the layers of a mixed bed that are thicker
/// than `thinnest`, m.
void renew_mud_layers(BedLayers& layers, const MudBed& bed, const SedimentSettings& settings, double thinnest);

}  // namespace quirval::sediment
