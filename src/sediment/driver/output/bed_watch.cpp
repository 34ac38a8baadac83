/*
 * Measures how far the bed has moved, prints the extremes and judges whether the computation or a
 * frozen flow can go on. The judgements differ in what follows: reports_excessive_evolution prints
 * its message and leaves the stop to the caller, while refuse_runaway_bed fails by itself.
 * ConstantFlowTest alone keeps values between calls, so it must receive the evolution of each
 * sub-iteration once.
 */
#include "sediment/driver/output/bed_watch.h"

#include <algorithm>
#include <cmath>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "library/mesh/global_extremes.h"
#include "library/objects/vector_ops.h"

namespace quirval::sediment {
namespace {

struct Range {
  Extreme smallest, largest;
};

// Node indices count from 0 and are printed from 1. The extremes are returned so that the caller
// can test them without a second search.
Range print_range(const Vector& field, const Text& largest_label, const Text& smallest_label, const FeMesh& mesh) {
  const Range range = {.smallest = global_minimum(field, mesh), .largest = global_maximum(field, mesh)};
  constexpr Text line = {.fr = "{A25}: {G16.7} NOEUD : {I6}", .en = "{A25}: {G16.7} NODE  : {I6}"};
  say(line, largest_label.str(), range.largest.value, range.largest.index + 1);
  say(line, smallest_label.str(), range.smallest.value, range.smallest.index + 1);
  return range;
}

// The two limits differ: for a thickness of 0.1, erosion warns beyond 0.05 and deposition beyond
// 0.1.
void warn_if_beyond_layer(double lowest, double highest, double thickness) {
  if (lowest < -0.5 * thickness)
    say({.fr = "EROSION SUPERIEURE A EPAISSEUR DE COUCHE !", .en = "EROSION GREATER THAN ONE LAYER THICKNESS !"});
  if (highest > thickness)
    say({.fr = "DEPOT SUPERIEUR A EPAISSEUR DE COUCHE !", .en = "DEPOSITION MORE THAN ONE LAYER THICKNESS !"});
}

void print_last_evolution(const SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh) {
  const Vector& e = state.evolution.e;
  say("");
  const Range range = print_range(e, {.fr = "EVOLUTION MAXIMUM", .en = "MAXIMAL EVOLUTION"},
                                  {.fr = "EVOLUTION MINIMUM", .en = "MINIMAL EVOLUTION"}, mesh);
  if (settings.class_count() == 1) return;
  // One thickness holds for the whole bed here, so testing the two extremes is enough. Otherwise
  // each point is held against three times its own acladm, and the warning can appear once for
  // each point concerned.
  if (settings.bed.constant_active_layer) {
    warn_if_beyond_layer(range.smallest.value, range.largest.value, settings.bed.elay0);
    return;
  }
  for (int point = 0; point < e.size(); ++point)
    warn_if_beyond_layer(e[point], e[point], 3.0 * state.layers.acladm[point]);
}

}  // namespace

void print_extreme_evolutions(const SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh) {
  if (state.clock.bedload_due) print_last_evolution(state, settings, mesh);
  print_range(state.evolution.esomt, {.fr = "EVOLUTION MAXIMUM TOTALE", .en = "TOTAL MAXIMAL EVOLUTION"},
              {.fr = "EVOLUTION MINIMUM TOTALE", .en = "TOTAL MINIMAL EVOLUTION"}, mesh);
}

bool reports_excessive_evolution(const SedimentState& state, const SedimentSettings& settings, int cycle_number) {
  const Vector& depth = state.water.hn;
  const Vector& esomt = state.evolution.esomt;
  const double ratio = settings.stand_alone.critical_evolution_ratio;
  // The threshold is a floor for the depth, so that a nearly dry point does not stop the run at
  // the slightest change: with a ratio of 0.5, a depth of 0.01 and a threshold of 0.1, the limit
  // is 0.05 and not 0.005.
  const auto emax = [&](int point) { return ratio * std::max(depth[point], settings.physics.depth_threshold); };

  // The margin is what remains of the allowed evolution, and the search starts from a value of
  // zero, so that just negative margins count: a limit of 0.2 and an evolution of -0.5 give -0.3.
  // A point exactly at its limit passes. The negated comparison also picks up a NaN margin, which
  // ends the loop and is reported like an excess.
  Extreme worst;
  for (int point = 0; point < esomt.size() && !std::isnan(worst.value); ++point)
    if (const double margin = emax(point) - std::abs(esomt[point]); !(margin >= worst.value)) worst = {margin, point};
  if (worst.value == 0.0) return false;

  say({.fr = "\nEVOLUTION TROP FORTE AU CALCUL  : {I6}\n\n"
             "NOEUD NUMERO                    : {I6}\n"
             "HAUTEUR D'EAU                  : {G16.7}\n"
             "RAPPORT D'EVOLUTION CRITIQUE   : {G16.7}\n"
             "EVOLUTION MAXIMALE ADMISSIBLE   : {G16.7}\n"
             "EVOLUTION CUMULEE CALCULEE      : {G16.7}\n"
             "TEMPS                           : {G16.7}\n\nDERNIER RESULTAT SAUVEGARDE",
       .en = "\nTOO MUCH EVOLUTION AT COMPUTATION: {I6}\n\n"
             "NODE NUMBER                     : {I6}\n"
             "WATER DEPTH                     : {G16.7}\n"
             "CRITICAL EVOLUTION RATIO        : {G16.7}\n"
             "MAXIMAL ALLOWED EVOLUTION       : {G16.7}\n"
             "COMPUTED CUMULATED EVOLUTION    : {G16.7}\n"
             "TIME                            : {G16.7}\n\nLAST RESULT SAVED"},
      cycle_number, worst.index + 1, depth[worst.index], ratio, emax(worst.index), esomt[worst.index],
      state.clock.time);
  return true;
}

void refuse_runaway_bed(const Vector& evolution, const Vector& depth, int step, double time, const FeMesh& mesh) {
  const Extreme highest = global_maximum(evolution, mesh);
  const Extreme lowest = global_minimum(evolution, mesh);
  // Takes the larger movement and keeps its sign for the message: 0.3 and -0.8 give -0.8.
  const Extreme worst = highest.value >= -lowest.value ? highest : lowest;
  const double deepest = global_maximum(depth, mesh).value;
  if (!(std::abs(worst.value) > deepest)) return;
  fail({.fr = "LE FOND A BOUGE DE {G16.7} M AU NOEUD {I6} AU PAS {} (TEMPS {G16.7} S),\n"
              "PLUS QUE LA PLUS GRANDE HAUTEUR D'EAU ({G16.7} M) :\n"
              "LE CALCUL COUPLE A DIVERGE. REDUIRE LE PAS DE TEMPS",
        .en = "THE BED HAS MOVED BY {G16.7} M AT NODE {I6} IN STEP {} (TIME {G16.7} S),\n"
              "MORE THAN THE DEEPEST WATER ({G16.7} M):\n"
              "THE COUPLED COMPUTATION HAS DIVERGED. REDUCE THE TIME STEP"},
       worst.value, worst.index + 1, step, time, deepest);
}

// The bed counts as unmoved at the start, and the given depth is the first reference.
ConstantFlowTest::ConstantFlowTest(const Vector& depth, double ratio) : ratio_(ratio), ecpl_(depth), hcpl_(depth) {
  ecpl_.fill(0.0);
}

bool ConstantFlowTest::keeps_frozen(bool flow_frozen, const Vector& evolution, const Vector& depth) {
  if (flow_frozen) {
    os<"X=X+Y">({.x = ecpl_, .y = evolution});
    int moved = 0;
    // With a ratio of 0.05 and a reference depth of 2, the bed may move by 0.1 in either
    // direction; a sum of 0.12 counts the point as moved. The small tolerance absorbs rounding.
    for (int point = 0; point < ecpl_.size(); ++point) moved += std::abs(ecpl_[point]) - ratio_ * hcpl_[point] > 1e-8;
    // The count is summed over the processes so that they all reach the same decision.
    if (global_sum(moved) == 0) return true;
  }
  // Reached when the flow was not frozen or the bed has moved too far. In both cases the sum
  // starts again from zero with the present depth as its reference.
  ecpl_.fill(0.0);
  os<"X=Y">({.x = hcpl_, .y = depth});
  return false;
}

}  // namespace quirval::sediment
