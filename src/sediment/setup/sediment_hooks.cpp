/*
 * Gives default values to the rigid bed, the layers and the concentrations: each function writes
 * straight into the fields of the state, from the settings or from a fixed length, and ignores the
 * mesh.
 */
#include "sediment/setup/sediment_hooks.h"

#include "library/objects/vector_ops.h"

namespace quirval::sediment {

void deep_rigid_bed(SedimentState& state, const SedimentSettings&, const FeMesh&) {
  os<"X=Y+C">({.x = state.zr, .y = state.zf, .c = -100.0});
}

void uniform_composition(SedimentState& state, const SedimentSettings& settings, const FeMesh&) {
  state.layers.nlayer.fill(1);
  for (int grain = 0; grain < settings.class_count(); ++grain)
    state.layers.fractions[grain][0].fill(settings.classes[grain].initial_fraction);
}

void uniform_mud_layers(SedimentState& state, const SedimentSettings& settings, const FeMesh&) {
  constexpr double mud = 0.1;
  // A bed of mud alone may have a single class, so `mud_class` is indexed only when the bed is
  // mixed, and the mud fraction must then not be zero. Fractions of 0.6 sand and 0.4 mud give 0.15
  // m of sand and layers of 0.25 m.
  const bool mixed = settings.bed.mixed_sediment;
  const double sand =
      mixed ? mud * settings.classes[sand_class].initial_fraction / settings.classes[mud_class].initial_fraction : 0.0;
  for (int layer = 0; layer < settings.bed.layer_count; ++layer) {
    state.layers.thickness[layer].fill(mud + sand);
    state.mud.concentration[layer].fill(settings.mud.concentration[layer]);
    if (!mixed) continue;
    state.layers.fractions[sand_class][layer].fill(sand / (mud + sand));
    state.layers.fractions[mud_class][layer].fill(mud / (mud + sand));
  }
}

void uniform_concentrations(SedimentState& state, const SedimentSettings& settings, const FeMesh&) {
  for (int grain = 0; grain < settings.class_count(); ++grain)
    state.cs[grain].fill(settings.classes[grain].initial_concentration);
}

}  // namespace quirval::sediment
