/*
 * Checks the conservation of bed sediment and prints the result: the volume gained by the bed is
 * compared with what bedload brings through the boundaries plus what suspension deposits, and the
 * difference is listed as lost. Volumes include voids, so fluxes and deposits are first divided by
 * the solid share. The constructor notes the starting volume, so it must run before the first
 * step; bilan_dunaris must then run in each subiteration.
 */
#include "sediment/balances/bed_balance.h"

#include "frame/parallel.h"
#include "library/objects/sums.h"
#include "sediment/balances/boundary_totals.h"

namespace quirval::sediment {
namespace {

// Integrates the evolution over the mesh as a dot product with the areas volu2d, summed over all
// processes.
double volume_of(const Vector& evolution, const SedimentState& state) {
  return global_sum(dots(evolution, state.areas.volu2d));
}

/// The bedload of those classes that enters, m³/s of bed.
BoundaryTotals bedload_inflow(std::span<const Vector> flbcla, const SedimentState& state, double solid_share) {
  // When bedload is not due, an empty span of classes is passed, so that flbcla does not count,
  // whatever it holds.
  BoundaryTotals totals = boundary_totals(state.clock.bedload_due ? flbcla : flbcla.first(0), state.boundary);
  // The totals count outflow as positive. An outflow of -0.006 m³/s with a solid share of 0.6
  // becomes an inflow of 0.01 m³/s of bed. Subtracting from 0.0 keeps a zero flux from becoming a
  // negative zero.
  for (double& total : totals.of_boundary) total = 0.0 - total / solid_share;
  totals.sum = 0.0 - totals.sum / solid_share;
  return totals;
}

void print_lost(double volume) {
  say({.fr = "VOLUME PERDU                  : {G16.7} M3  ( SI <0 VOLUME SORTI )",
       .en = "LOST VOLUME                     : {G16.7} M3  ( IF <0 EXIT )"},
      volume);
}

void print_boundaries(const BoundaryTotals& inflow) {
  for (int boundary = 0; boundary < std::ssize(inflow.of_boundary); ++boundary)
    say({.fr = "FRONTIERE {I3} FLUX EN CHARRIAGE = {G16.7} M3/S >0=ENTRANT, AVEC VIDES",
         .en = "BOUNDARY {I3} BEDLOAD FLUX = {G16.7}  ( M3/S  >0 = ENTERING )"},
        boundary + 1, inflow.of_boundary[boundary]);
  say({.fr = "TOTAL         FLUX EN CHARRIAGE = {G16.7} M3/S >0=ENTRANT, AVEC VIDES",
       .en = "TOTAL        BEDLOAD FLUX = {G16.7}  ( M3/S  >0 = ENTERING )"},
      inflow.sum);
}

void print_subiteration(const SedimentState& state, const BoundaryTotals& inflow, double solid_share) {
  const SedimentClock& clock = state.clock;
  const double evolution = volume_of(state.evolution.e, state);
  const double deposit = clock.suspension_due ? sum_values(state.class_deposit_step) / solid_share : 0.0;
  say({.fr = "\nBILAN DE MASSE (EN VOLUME, VIDES INCLUS) : \nSOMME DES EVOLUTIONS : {G16.7} M3",
       .en = "\nMASS-BALANCE (IN VOLUME, INCLUDING VOID): \nSUM OF THE EVOLUTIONS : {G16.7} M3"},
      evolution);
  if (!inflow.of_boundary.empty()) {
    print_boundaries(inflow);
    if (clock.suspension_due)
      say({.fr = "DEPOT DE SUSPENSION SUR LE FOND = {G16.7} ( M3/S )",
           .en = "DEPOSIT ON BOTTOM         = {G16.7}  ( M3/S )"},
          deposit);
  }
  // With an evolution of 5 m³, a deposit of 2 m³ and an inflow of 0.01 m³/s over 200 s, 5 - 2 - 2
  // leaves 1 m³ unexplained.
  print_lost(evolution - deposit - inflow.sum * clock.subiteration_dt);
}

void print_class(const SedimentState& state, const SedimentSettings& settings, int grain) {
  const SedimentClock& clock = state.clock;
  const double solid_share = settings.bed.one_minus_porosity();
  double evolution = 0.0;
  if (clock.bedload_due) evolution += volume_of(state.bedload.class_evolution[grain], state);
  if (clock.suspension_due) evolution += volume_of(state.suspension.class_evolution[grain], state);
  if (settings.bed.sediment_slide) evolution += volume_of(state.evolution.zfcl_ms[grain], state);
  // A span of one element lets the routine for all classes serve a single one.
  const double inflow = bedload_inflow({&state.flbcla[grain], 1}, state, solid_share).sum * clock.subiteration_dt;
  const double deposit = clock.suspension_due ? state.class_deposit_step[grain] / solid_share : 0.0;

  say({.fr = "\nBILAN POUR LA CLASSE DE SEDIMENT : {}\n"
             "VOLUME TOTAL DE LA CLASSE : {}\n"
             "SOMME DES EVOLUTIONS POUR CETTE CLASSE : {G16.7}\n"
             "VOLUME ENTRE DANS LE DOMAINE POUR CETTE CLASSE : {G16.7} M3",
       .en = "\nMASS BALANCE FOR SEDIMENT CLASS : {}\n"
             "TOTAL VOLUME: {}\n"
             "SUM OF THE EVOLUTIONS FOR THIS CLASS: {G16.7}\n"
             "VOLUME THAT ENTERED THE DOMAIN FOR THIS CLASS: {G16.7} M3"},
      grain + 1, state.layers.class_volume[grain], evolution, inflow);
  if (clock.suspension_due)
    say({.fr = "VOLUME DEPOSE SUR LE FOND POUR CETTE CLASSE    : {G16.7} M3",
         .en = "VOLUME DEPOSITED ON BOTTOM FOR THIS CLASS:     {G16.7} M3"},
        deposit);
  print_lost(evolution - inflow - deposit);
}

}  // namespace

// The cumulated evolution may already be nonzero here; print_run subtracts this volume, so that it
// reports only the change since construction.
BedBalance::BedBalance(const SedimentState& state) : earlier_evolution_(volume_of(state.evolution.esomt, state)) {}

void BedBalance::bilan_dunaris(const SedimentState& state, const SedimentSettings& settings) {
  const SedimentClock& clock = state.clock;
  const double solid_share = settings.bed.one_minus_porosity();
  const BoundaryTotals inflow = bedload_inflow(state.flbcla, state, solid_share);
  // Added before the early return, or the run's total would miss all but the last subiteration of
  // each step: three of 100 s at 0.01 m³/s give 3 m³, not 1.
  cumulated_inflow_ += inflow.sum * clock.subiteration_dt;
  if (!clock.last_subiteration) return;

  print_subiteration(state, inflow, solid_share);
  if (settings.class_count() > 1)
    for (int grain = 0; grain < settings.class_count(); ++grain) print_class(state, settings, grain);
  if (clock.step == clock.number_of_steps) print_run(state, solid_share);
}

void BedBalance::print_run(const SedimentState& state, double solid_share) const {
  const double evolution = volume_of(state.evolution.esomt, state) - earlier_evolution_;
  const double deposit = sum_values(state.class_deposit_cumul) / solid_share;
  say({.fr = "\nSOMME DES EVOLUTIONS CUMULEES : {G16.7}\n"
             "VOLUME ENTRE AUX FRONTIERES   : {G16.7} M3  ( SI <0 VOLUME SORTI )",
       .en = "\nSUM OF THE CUMULATED EVOLUTIONS : {G16.7}\n"
             "VOLUME THAT ENTERED THE DOMAIN  : {G16.7} M3  ( IF <0 EXIT )"},
      evolution, cumulated_inflow_);
  if (state.clock.suspension_due)
    say({.fr = "VOLUME DEPOSE SUR LE FOND     : {G16.7} M3  ( SI <0 VOLUME ERODE )",
         .en = "VOLUME DEPOSITED ON THE BOTTOM  : {G16.7} M3  ( IF <0 ERODED )"},
        deposit);
  // If the volume of esomt grew from 120 to 135 m³, with 4 deposited and 10 entered, the loss is
  // 15 - 4 - 10 = 1 m³.
  print_lost(evolution - deposit - cumulated_inflow_);
}

}  // namespace quirval::sediment
