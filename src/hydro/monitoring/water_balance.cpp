/*
 * Keeps the account of the water volume and prints it per step and for the whole run. The boundary
 * fluxes are first summed per liquid boundary, `bilan` then compares the change in stored volume
 * with what crossed the boundaries and what sources added, and the print functions show the
 * outcome. What remains unexplained is the loss. `bilan` has to be called once for each step,
 * after the boundary discharges are summed, because it works from the volume and outflow left by
 * its previous call.
 */
#include "hydro/monitoring/water_balance.h"

#include <algorithm>
#include <cmath>

#include "frame/parallel.h"
#include "library/elements/vectors/vector.h"
#include "library/objects/sums.h"
#include "library/results/step_header.h"

namespace quirval::hydro {
namespace {

constexpr double negligible_volume = 1e-8;  // m³

}  // namespace

std::vector<double> boundary_discharges(const Vector& flbor, const BoundaryValues& boundary,
                                        const MeshBoundary& contour) {
  std::vector<double> discharges(boundary.liquid_boundary_count, 0.0);
  const std::vector<int>& numliq = boundary.numliq;
  // Along a contour with `numliq` 0, −1, −1, 1, flux at the second point goes to boundary 0, since
  // its next neighbour is a wall too, and flux at the third goes to boundary 1. Between two liquid
  // neighbours the next one wins.
  for (int k = 0; k < std::ssize(numliq); ++k) {
    int liquid = numliq[k];
    // The finite volumes let water through the half of a wall point's cell that lies along a liquid boundary.
    if (liquid < 0 && flbor[k] != 0.0)
      liquid = numliq[contour.next(k)] >= 0 ? numliq[contour.next(k)] : numliq[contour.previous(k)];
    // Flux at a wall point with no liquid neighbour still has a negative number here and is left
    // out of the sums.
    if (liquid >= 0) discharges[liquid] += flbor[k];
  }
  // Each pass is a sum over all processors, so they must agree on the number of liquid boundaries,
  // even where a processor holds no point of one.
  for (double& discharge : discharges) discharge = global_sum(discharge);
  return discharges;
}

// `bilan` and `print_step_balance` read the result, so this has to run on the step's fluxes before
// either of them.
void sum_boundary_discharges(WaterFluxes& fluxes, const BoundaryValues& boundary, const MeshBoundary& contour) {
  fluxes.boundary_discharge = boundary_discharges(fluxes.flbor, boundary, contour);
}

WaterBalance::WaterBalance(const FlowSettings& settings, const FeMesh& mesh, const FlowState& state)
    : settings_(settings), mesh_(mesh), nodal_volumes_(allvec("VOLUME", state.flow.h.elm(), mesh.disc_table)) {
  // Both volumes start equal, so the total loss is 0 before the first step and the first step is
  // measured against the initial state.
  budget_.initial_volume = budget_.volume = volume_of(state);
}

/// The water as the step that made the depth holds it. With porosity, the propagation stores it on the open share of
/// each element; the control of the fluxes, when it follows, moves it again over the whole area of each point.
double WaterBalance::volume_of(const FlowState& state) {
  const Vector& h = state.flow.h;
  const TidalFlatSettings& flats = settings_.flats;
  // Porosity counts unless flux control follows a propagation step. Both conditions are needed to
  // drop it: flux control without the propagation step leaves the weights in use.
  const bool porous = flats.option == TidalFlatsOption::porosity &&
                      !(flats.negative_depth_treatment == NegativeDepthTreatment::flux_control &&
                        settings_.propagation.propagation_step);
  const Vector* weights = porous ? &state.masks.porosity : nullptr;
  // For a linear depth without weights, the state already holds the nodal areas. Any other case
  // assembles them anew into `nodal_volumes_` at each call.
  if (weights == nullptr && h.elm() == Discretisation::linear) return global_sum(dots(state.masses.volu2d, h));
  vector(nodal_volumes_, '=', "MASBAS", h.elm(), {.maskel = weights}, mesh_);
  return global_sum(dots(nodal_volumes_, h));
}

// Closes the step's account and returns a reference to the running budget, whose contents change
// at the next call.
const WaterBudget& WaterBalance::bilan(const FlowState& state) {
  const double outflow = sum_values(state.fluxes.boundary_discharge);
  // After their first step the finite volumes blend the new fluxes with the previous ones.
  const double weight =
      settings_.uses_finite_volumes() && !first_step_ ? settings_.finite_volumes.newmark_coefficient : 1.0;
  // `budget_.outflow` is still that of the previous step here. With outflows of 4 then 6 m³/s, a
  // coefficient of 0.5 and a step of 2 s, the volume that left is (3 + 2) · 2 = 10 m³.
  const double left = (weight * outflow + (1.0 - weight) * budget_.outflow) * state.clock.flow_time_step;
  const double added = global_sum(state.fluxes.source_volume);
  const double volume = volume_of(state);

  // The old volume must be used before the next line replaces it. Going from 100 to 97 m³ with 2
  // added and 5 gone through the boundaries gives 100 − 97 + 2 − 5 = 0, so nothing is lost.
  budget_.step_loss = budget_.volume - volume + added - left;
  budget_.volume = volume;
  budget_.entered -= left;
  budget_.added += added;
  budget_.outflow = outflow;
  // Evaporation is negative rain, hence the sign change. The sum is taken over the domain first,
  // so a step with net rain counts as 0.
  budget_.step_evaporation_asked = std::max(-global_sum(state.fluxes.rain_asked), 0.0);
  budget_.step_evaporation_taken = std::max(-global_sum(state.fluxes.rain_volume), 0.0);
  budget_.evaporation_asked += budget_.step_evaporation_asked;
  budget_.evaporation_taken += budget_.step_evaporation_taken;
  first_step_ = false;
  return budget_;
}

// Expects the budget that `bilan` returned for this same state, since it mixes the two. Every
// processor must call it because of the global sum inside.
void print_step_balance(const WaterBudget& budget, const FlowState& state) {
  stage_header({.fr = "      BILAN DE VOLUME D'EAU", .en = "     BALANCE OF WATER VOLUME"});
  say({.fr = "    VOLUME DANS LE DOMAINE :{E16.7} M3", .en = "    VOLUME IN THE DOMAIN :{E16.7} M3"}, budget.volume);
  // The discharges are positive outwards, while the listing shows entering water as positive.
  for (int k = 0; k < state.boundary.liquid_boundary_count; ++k)
    say({.fr = "    FLUX FRONTIERE {I4} : {E16.7} M3/S  ( >0 : ENTRANT  <0 : SORTANT )",
         .en = "    FLUX BOUNDARY {I4}: {E16.7} M3/S  ( >0 : ENTERING  <0 : EXITING )"},
        k + 1, -state.fluxes.boundary_discharge[k]);
  const double added = global_sum(state.fluxes.source_volume);
  if (std::abs(added) > 1e-6)
    say({.fr = "    VOLUME AJOUTE PAR TERME SOURCE : {E16.7} M3",
         .en = "    ADDITIONAL VOLUME DUE TO SOURCE TERMS: {E16.7} M3"},
        added);
  if (budget.step_evaporation_asked > 1e-6)
    say({.fr = "    EVAPORATION DEMANDEE : {E16.7} M3, PRISE A L'EAU PRESENTE : {E16.7} M3",
         .en = "    EVAPORATION ASKED FOR: {E16.7} M3, TAKEN FROM THE WATER THERE: {E16.7} M3"},
        budget.step_evaporation_asked, budget.step_evaporation_taken);

  // The error is relative to the larger of the stored volume and the volume that flowed through in
  // the step. When both are negligible, the absolute error is printed and a division by almost
  // nothing is avoided.
  const double scale = std::max(budget.volume, std::abs(budget.outflow * state.clock.flow_time_step));
  if (scale > negligible_volume)
    say({.fr = "    ERREUR RELATIVE EN VOLUME A T = {E16.4} S : {E16.7}",
         .en = "    RELATIVE ERROR IN VOLUME AT T = {E16.4} S : {E16.7}"},
        state.clock.flow_time, budget.step_loss / scale);
  else
    say({.fr = "    ERREUR ABSOLUE EN VOLUME A T = {E16.4} S: {E16.7}",
         .en = "    ABSOLUTE ERROR IN VOLUME AT T = {E16.4}S: {E16.7}"},
        state.clock.flow_time, budget.step_loss);
}

// The total loss equals the sum of the step losses up to round-off, as both come from the same
// terms.
void print_final_balance(const WaterBudget& budget) {
  stage_header({.fr = " BILAN FINAL DE VOLUME D'EAU", .en = " FINAL BALANCE OF WATER VOLUME"});
  // Including the volume that entered keeps the relative error meaningful for a domain that starts
  // and ends almost dry.
  const double scale = std::max({budget.initial_volume, budget.volume, std::abs(budget.entered)});
  if (scale > negligible_volume)
    say({.fr = "\n    ERREUR RELATIVE CUMULEE SUR LE VOLUME : {E16.7}",
         .en = "\n    RELATIVE ERROR CUMULATED ON VOLUME: {E16.7}"},
        budget.total_loss() / scale);
  else
    say({.fr = "\n    ERREUR ABSOLUE CUMULEE SUR LE VOLUME : {E16.7}",
         .en = "\n    ABSOLUTE ERROR CUMULATED ON VOLUME: {E16.7}"},
        budget.total_loss());

  say({.fr = "\n    VOLUME INITIAL              : {E16.7} M3\n    VOLUME FINAL                : {E16.7} M3",
       .en = "\n    INITIAL VOLUME              : {E16.7} M3\n    FINAL VOLUME                : {E16.7} M3"},
      budget.initial_volume, budget.volume);
  if (std::abs(budget.entered) > negligible_volume)
    say({.fr = "    VOLUME ENTRE AUX FRONTIERES : {E16.7} M3  ( SI <0 VOLUME SORTI )",
         .en = "    VOLUME THAT ENTERED THE DOMAIN: {E16.7} M3  ( IF <0 EXIT )"},
        budget.entered);
  if (std::abs(budget.added) > negligible_volume)
    say({.fr = "    VOLUME AJOUTE ( SOURCES   ) : {E16.7} M3", .en = "    VOLUME ADDED BY SOURCE TERM   : {E16.7} M3"},
        budget.added);
  if (budget.evaporation_asked > negligible_volume)
    say({.fr = "    EVAPORATION DEMANDEE        : {E16.7} M3\n    EVAPORATION PRISE           : {E16.7} M3",
         .en = "    EVAPORATION ASKED FOR       : {E16.7} M3\n    EVAPORATION TAKEN           : {E16.7} M3"},
        budget.evaporation_asked, budget.evaporation_taken);
  // Starting with 100 m³, adding 5, letting 20 out and ending with 84 gives 100 + 5 − 20 − 84 = 1
  // m³ lost. A negative figure means water was gained.
  say({.fr = "    VOLUME TOTAL PERDU          : {E16.7} M3", .en = "    TOTAL VOLUME LOST             : {E16.7} M3"},
      budget.total_loss());
}

}  // namespace quirval::hydro
