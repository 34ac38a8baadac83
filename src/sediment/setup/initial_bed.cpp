/*
 * Fills the stack of bed layers at each mesh point so that it agrees with the erodible thickness
 * between `zr` and `zf`. `init_sediment` computes that thickness into `elay` and then takes one of
 * two paths: a graded bed gets an active layer over its strata, a mud or mixed bed gets fitted
 * layers and the masses they hold. A new run takes its layers from a hook and fits them, while a
 * continued run keeps those it has read and only corrects them. On the graded path `elay` changes
 * meaning, from the whole thickness to that of the active layer.
 */
#include "sediment/setup/initial_bed.h"

#include <algorithm>
#include <cmath>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "library/objects/sums.h"

namespace quirval::sediment {
namespace {

/// Cuts or stretches the first `count` layers of a point to `total`, m, and empties the others. Returns how many
/// remain.
int fit_stack(BedLayers& layers, int point, int count, double total) {
  // Layers of 1, 2 and 3 m fitted to 2.5 m become 1, 1.5 and 0 m, and 2 is returned; fitted to 10
  // m they become 1, 2 and 7 m. A total of zero leaves one layer, of zero thickness.
  double above = 0.0;
  int last = 0;
  while (last < count - 1 && above + layers.es(point, last) < total) above += layers.es(point, last++);
  layers.es(point, last) = total - above;
  for (int layer = last + 1; layer < layers.layer_count(); ++layer) layers.es(point, layer) = 0.0;
  return last + 1;
}

void require_room(const BedLayers& layers, int count) {
  if (count > layers.layer_count())
    fail({.fr = "IL Y A PLUS DE {I3} COUCHES DANS LA STRATIFICATION",
          .en = "THERE ARE MORE THAN {I3} LAYERS IN STRATIFICATION"},
         layers.layer_count());
}

/// Both parts keep the composition of the top layer.
void split_active_layer(BedLayers& layers, int point, double elay0) {
  // The count goes up before the test, so that the new layer is the one that must find room.
  require_room(layers, ++layers.nlayer[point]);
  // The copy runs from the deepest layer upwards; the other direction would spread the top layer
  // over the whole stack.
  for (int layer = layers.nlayer[point] - 1; layer > 0; --layer) {
    layers.es(point, layer) = layers.es(point, layer - 1);
    for (int grain = 0; grain < layers.class_count(); ++grain)
      layers.avail(point, layer, grain) = layers.avail(point, layer - 1, grain);
  }
  // A top layer of 0.5 m with `elay0` = 0.1 m becomes 0.1 m over 0.4 m. The caller splits only a
  // layer thicker than `elay0`, so the rest is positive.
  layers.es(point, 0) = elay0;
  layers.es(point, 1) -= elay0;
}

void fit_graded_layers(BedLayers& layers, int point, double elay0) {
  // A reference, so that the count stored for the point follows both the fit and the split.
  int& count = layers.nlayer[point];
  require_room(layers, count);
  // `elay` must still hold the whole erodible thickness here.
  count = fit_stack(layers, point, count, layers.elay[point]);
  // A single layer may be thinner than `elay0`: the bed then has no more to give. A thin layer
  // with others below it stops the run.
  if (count > 1 && layers.es(point, 0) < elay0)
    fail({.fr = "COUCHE ACTIVE TROP GROSSE/STRATIFICATION", .en = " ACTIVE LAYER TOO BIG/STRATIFICATION"});
  if (layers.es(point, 0) > elay0) split_active_layer(layers, point, elay0);
}

void recount_graded_layers(BedLayers& layers, int point) {
  // Only empty layers at the bottom are dropped. One that lies between two filled layers still
  // counts, and a point without sediment keeps one layer.
  int count = layers.layer_count();
  while (count > 1 && layers.es(point, count - 1) <= 0.0) --count;
  layers.nlayer[point] = count;
  for (int layer = 0; layer < count; ++layer) {
    double sum = 0.0;
    for (int grain = 0; grain < layers.class_count(); ++grain) sum += layers.avail(point, layer, grain);
    // The square compares the deviation with 1e-5: a sum of 0.999 is scaled to 1, one of 0.999999
    // is left alone. An empty layer is skipped, since its sum cannot be a divisor.
    if (sum <= 1e-10 || (sum - 1.0) * (sum - 1.0) <= 1e-10) continue;
    for (int grain = 0; grain < layers.class_count(); ++grain) layers.avail(point, layer, grain) /= sum;
  }
}

void report_class_volumes(BedLayers& layers, const Vector& volu2d) {
  // The maximum of an empty range is undefined, hence the separate zero for a mesh part without
  // points.
  say("MAXIMUM INITIAL NUMBER OF LAYERS : {}", layers.nlayer.empty() ? 0 : std::ranges::max(layers.nlayer));
  for (int grain = 0; grain < layers.class_count(); ++grain) {
    double volume = 0.0;
    for (int layer = 0; layer < layers.layer_count(); ++layer)
      volume += sum_xyz(volu2d, layers.thickness[layer], layers.fractions[grain][layer]);
    layers.class_volume[grain] = global_sum(volume);
    say({.fr = "VOLUME TOTAL DE LA CLASSE {} : {}", .en = "TOTAL VOLUME OF CLASS {} : {}"}, grain + 1,
        layers.class_volume[grain]);
  }
}

void init_bed_layers(SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh,
                     const SedimentHooks& hooks) {
  BedLayers& layers = state.layers;
  if (!settings.continued) hooks.set_initial_composition(state, settings, mesh);
  for (int point = 0; point < mesh.npoin; ++point) {
    if (settings.continued)
      recount_graded_layers(layers, point);
    else
      fit_graded_layers(layers, point, settings.bed.elay0);
    // From here on `elay` is the active layer alone, so the fit above must come first.
    layers.elay[point] = layers.es(point, 0);
    if (layers.nlayer[point] > 1) layers.estrat[point] = layers.es(point, 1);
    // Clears the fractions that the hook or the results file left in unused layers. At a point
    // with one layer this makes the stratum's sum zero, by which `mean_diameters` knows that it is
    // empty.
    for (int layer = layers.nlayer[point]; layer < layers.layer_count(); ++layer)
      for (int grain = 0; grain < layers.class_count(); ++grain) layers.avail(point, layer, grain) = 0.0;
  }
  report_class_volumes(layers, state.areas.volu2d);
}

double stack_thickness(const BedLayers& layers, int point) {
  double sum = 0.0;
  for (const Vector& thickness : layers.thickness) sum += thickness[point];
  return sum;
}

/// The deepest layers make up for the rounding of a results file.
void absorb_rounding(BedLayers& layers, int point) {
  double missing = layers.elay[point] - stack_thickness(layers, point);
  // Written as a negation so that a NaN thickness stops the run too.
  if (!(std::abs(missing) < 1e-4))
    fail("ERROR IN INIT-MIXTE:\nTHE SUM OF THICKNESS OF BED LAYERS        IS DIFFERENT FROM ERODIBLE BED THICKNESS");
  // A surplus goes into the deepest layer at once. A deficit empties layers from below: to remove
  // 5e-5 m from a deepest layer of 2e-5 m, that layer drops to zero and the next one gives 3e-5 m.
  for (int layer = layers.layer_count() - 1; layer >= 0; --layer) {
    const double change = std::max(missing, -layers.es(point, layer));
    layers.es(point, layer) += change;
    missing -= change;
  }
}

// Masses per unit area, which `bed_mass` multiplies by the point areas. Without mixed sediment the
// whole thickness counts as mud. The layers must have their final thickness before this is called.
void derive_masses(SedimentState& state, const SedimentSettings& settings, int point) {
  const BedLayers& layers = state.layers;
  const bool mixed = settings.bed.mixed_sediment;
  for (int layer = 0; layer < layers.layer_count(); ++layer) {
    const double thickness = layers.es(point, layer);
    const double mud = mixed ? thickness * layers.avail(point, layer, mud_class) : thickness;
    const double sand = mixed ? thickness * layers.avail(point, layer, sand_class) : 0.0;
    state.mud.mud_mass[layer][point] = mud * state.mud.concentration[layer][point];
    state.mud.sand_mass[layer][point] = sand * settings.physics.sediment_density;
  }
}

void report_bed_masses(MudBed& bed, const Vector& volu2d, bool mixed) {
  bed.initial_mud_mass = bed_mass(bed.mud_mass, volu2d);
  say({.fr = "MASSE INITIALE DU LIT DE VASE  : {G20.11} KG", .en = "INITIAL MASS OF THE MUD BED: {G20.11} KG"},
      bed.initial_mud_mass);
  if (!mixed) return;
  bed.initial_sand_mass = bed_mass(bed.sand_mass, volu2d);
  say({.fr = "MASSE INITIALE DU LIT DE SABLE : {G20.11} KG", .en = "INITIAL MASS OF THE SAND BED: {G20.11} KG"},
      bed.initial_sand_mass);
}

void init_mixed_bed(SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh,
                    const SedimentHooks& hooks) {
  BedLayers& layers = state.layers;
  if (!settings.continued) hooks.set_initial_mud_layers(state, settings, mesh);
  // The count that `fit_stack` returns is not kept: here the loops run over all layers, the empty
  // ones included.
  for (int point = 0; point < mesh.npoin; ++point) {
    if (settings.continued)
      absorb_rounding(layers, point);
    else
      fit_stack(layers, point, layers.layer_count(), layers.elay[point]);
    if (const double sum = stack_thickness(layers, point); !(std::abs(sum - layers.elay[point]) <= 1e-8))
      fail("ERREUR POINT I {} ELAY= {} EST= {}", point + 1, layers.elay[point], sum);
    derive_masses(state, settings, point);
  }
  if (settings.output.mass_balance) report_bed_masses(state.mud, state.areas.volu2d, settings.bed.mixed_sediment);
}

}  // namespace

void init_sediment(SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh,
                   const SedimentHooks& hooks) {
  // Must come first: both paths below fit or check their layers against this thickness.
  set_erodible_thickness(state);
  if (settings.graded_bed()) {
    init_bed_layers(state, settings, mesh, hooks);
    // Needs the fractions after they have been normalised and cleared.
    mean_diameters(state.layers, settings);
    return;
  }
  if (settings.class_count() == 1) state.layers.fractions[0][0].fill(1.0);
  state.layers.acladm.fill(settings.classes[0].diameter);
  if (settings.mud_bed()) init_mixed_bed(state, settings, mesh, hooks);
}

void set_erodible_thickness(SedimentState& state) {
  // Where the bottom lies below the rigid bed the thickness is zero, not negative.
  for (int point = 0; point < state.zf.size(); ++point)
    state.layers.elay[point] = std::max(state.zf[point] - state.zr[point], 0.0);
}

double bed_mass(const PerLayer& masses, const Vector& volu2d) {
  double sum = 0.0;
  for (const Vector& mass : masses) sum += dots(mass, volu2d);
  return global_sum(sum);
}

// Reads the second layer at each point, hence the two layers that `check_bed` demands of a graded
// bed. Fractions of 0.3 and 0.7 of grains of 0.2 and 1 mm give 0.76 mm.
void mean_diameters(BedLayers& layers, const SedimentSettings& settings) {
  for (int point = 0; point < layers.acladm.size(); ++point) {
    double active = 0.0, stratum = 0.0;
    for (int grain = 0; grain < layers.class_count(); ++grain) {
      // A slightly negative fraction counts as zero, so that it cannot lower the mean.
      active += settings.classes[grain].diameter * std::max(layers.avail(point, 0, grain), 0.0);
      stratum += settings.classes[grain].diameter * layers.avail(point, 1, grain);
    }
    layers.acladm[point] = active > 0.0 ? active : settings.classes[0].diameter;
    layers.unladm[point] = stratum > 0.0 ? stratum : layers.acladm[point];
  }
}

}  // namespace quirval::sediment
