/*
 * Keeps a running budget of each tracer: the quantity in the domain is integrated afresh at each
 * call, the exchanges with the outside are added to totals since the start, and what those totals
 * cannot account for is the loss. bilant1 drives it and has to run once per time step, step 0
 * included, because step 0 sets the initial quantity from which the loss is counted. Exchanges
 * count positive out of the domain, so they are subtracted from what entered and printed with the
 * sign turned.
 */
#include "hydro/finite_volumes/tracer_balance.h"

#include "frame/parallel.h"
#include "library/elements/vectors/vector.h"
#include "library/objects/sums.h"

namespace quirval::hydro {
namespace {

// Serves both as the size under which a line is left out of the listing and as the least scale by
// which the error is divided.
constexpr double negligible = 1e-8;

void say_unless_negligible(const Text& line, double value) {
  if (std::abs(value) > negligible) say(line, value);
}

}  // namespace

FiniteVolumeTracerBalance::FiniteVolumeTracerBalance(const FlowSettings& settings, const FeMesh& mesh,
                                                     const FlowState& state, const DeferredTracers* moved)
    : settings_(settings),
      mesh_(mesh),
      state_(state),
      moved_(moved),
      budgets_(state.tracers.size()),
      masked_areas_(allvec("AREAS", Discretisation::linear, mesh.disc_table)),
      boundary_discharge_(allvec("INCIDENT", Discretisation::boundary_linear, mesh.disc_table)) {}

/// Between two of their updates the tracers belong to the depths of the last one.
double FiniteVolumeTracerBalance::quantity_of(const TracerFields& tracer) {
  // With a mask the areas are integrated again at each call, so a mask that has changed since the
  // last step is followed; without one the stored areas serve.
  const Vector* mask = state_.masks.element_mask();
  if (mask != nullptr) vector(masked_areas_, '=', "MASBAS", Discretisation::linear, {.maskel = mask}, mesh_);
  // The present depth would not match a tracer whose move is still pending: a value of 3 on 2 m
  // holds 6 per m², but on a new depth of 2.5 m it would seem to hold 7.5 with nothing entered.
  const std::span<const double> h = moved_ != nullptr ? moved_->hstok() : state_.flow.h.column(0);
  return global_sum(sum_xyz(mask != nullptr ? masked_areas_ : state_.masses.volu2d, tracer.t, h));
}

// The tracer carried out is weighted between its new and old values at each boundary point: with a
// weight of 0.5 and values of 4 and 2, the water leaves with 3. The mask limits the discharge to
// the boundary segments flagged as replaced.
double FiniteVolumeTracerBalance::incident_outflow(const TracerFields& tracer) {
  const FlowFields& flow = state_.flow;
  vector(boundary_discharge_, '=', "FLUBDF", Discretisation::boundary_linear,
         {.f = flow.hprop, .u = flow.uconv, .v = flow.vconv, .maskel = state_.tracer_conditions.masktr.replaced},
         mesh_);
  const double theta = settings_.tracers.tracer_implicitation;
  double outflow = 0.0;
  for (int k = 0; k < mesh_.npbound; ++k) {
    const int node = mesh_.boundary.nbor[k];
    outflow += boundary_discharge_[k] * (theta * tracer.t[node] + (1.0 - theta) * tracer.tn[node]);
  }
  return state_.clock.flow_time_step * global_sum(outflow);
}

// The flux lines show this step alone, the lines after them the totals since the start, so the
// budget must already include the step.
void FiniteVolumeTracerBalance::print_step(const Budget& budget, const TracerExchange& exchange, double incident) {
  say({.fr = "\n    QUANTITE DE TRACEUR :{E16.7} UNITE M3", .en = "\n    QUANTITY OF TRACER:{E16.7} TRACER UNIT M3"},
      budget.quantity);
  say_unless_negligible({.fr = "    FLUX IMPOSE DE TRACEUR :           {E16.7}  ( >0 : ENTRANT  <0 : SORTANT )",
                         .en = "    PRESCRIBED FLUX OF TRACER:         {E16.7}  ( >0 : ENTERING  <0 : EXITING )"},
                        -exchange.prescribed);
  say_unless_negligible({.fr = "    FLUX LIBRE DE TRACEUR :            {E16.7}  ( >0 : ENTRANT  <0 : SORTANT )",
                         .en = "    FREE FLUX OF TRACER:               {E16.7}  ( >0 : ENTERING  <0 : EXITING )"},
                        -exchange.free);
  say_unless_negligible({.fr = "    FLUX INCIDENT DE TRACEUR :         {E16.7}  ( >0 : ENTRANT  <0 : SORTANT )",
                         .en = "    INCIDENT FLUX OF TRACER:           {E16.7}  ( >0 : ENTERING  <0 : EXITING )"},
                        -incident);
  say_unless_negligible(
      {.fr = "    QUANTITE CREEE PAR TERME SOURCE :  {E16.7}", .en = "    QUANTITY CREATED BY SOURCE TERM:   {E16.7}"},
      exchange.source);

  // The largest of the three gives a scale even to a domain that began empty. With 100 at the
  // start, 50 entered at prescribed values and 148 now, the loss is 2 and the relative error 2 /
  // 148, about 0.0135. Where all are negligible, the loss itself is printed rather than divided by
  // almost nothing.
  const double scale = std::max({budget.initial, budget.quantity, std::abs(budget.prescribed)});
  if (scale > negligible)
    say({.fr = "\n    ERREUR RELATIVE CUMULEE SUR LE TRACEUR : {E16.7}",
         .en = "\n    RELATIVE ERROR CUMULATED ON TRACER: {E16.7}"},
        budget.lost() / scale);
  else
    say({.fr = "\n    ERREUR ABSOLUE  CUMULEE SUR LE TRACEUR : {E16.7}",
         .en = "\n    ABSOLUTE ERROR CUMULATED ON TRACER: {E16.7}"},
        budget.lost());
  say_unless_negligible({.fr = "    QUANTITE ENTREE AUX FRONT. LIQUID.: {E16.7}  ( SI <0 QUANTITE SORTIE )",
                         .en = "    QUANTITY ENTERED THROUGH LIQ. BND.: {E16.7}  ( IF <0 EXIT )"},
                        budget.entered);
  say_unless_negligible({.fr = "    QUANTITE CREEE PAR TERME SOURCE   : {E16.7}",
                         .en = "    QUANTITY CREATED BY SOURCE TERM   : {E16.7}"},
                        budget.created);
}

void FiniteVolumeTracerBalance::bilant1() {
  const FlowClock& clock = state_.clock;
  for (int k = 0; k < std::ssize(budgets_); ++k) {
    Budget& budget = budgets_[k];
    budget.quantity = quantity_of(state_.tracers[k]);
    // Assigning the whole budget also puts the totals back to 0.
    if (clock.step_counter == 0) budget = {.initial = budget.quantity, .quantity = budget.quantity};
    const TracerExchange local = moved_ != nullptr ? moved_->exchange(k) : TracerExchange{};
    // Each process reports only its own share, so the exchanges are summed over all before they
    // are booked.
    const TracerExchange exchange{global_sum(local.prescribed), global_sum(local.free), global_sum(local.source)};
    const double incident = incident_outflow(state_.tracers[k]);
    // An inflow of 5 arrives as −5 and raises the entered total by 5. The prescribed part is
    // booked a second time only to scale the error; lost() does not add it.
    budget.entered -= exchange.prescribed + exchange.free + incident;
    budget.prescribed -= exchange.prescribed;
    budget.created += exchange.source;

    // Only the printing depends on the listing period; the booking above runs at each step, or the
    // totals would miss the steps between two listings.
    if (clock.step_listed) {
      say({.fr = "{A79}\n                     BILAN DE QUANTITE DU TRACEUR {I2}",
           .en = "{A79}\n                    BALANCE OF TRACER {I2}"},
          "", k + 1);
      if (clock.step_counter == 0)
        say({.fr = "    QUANTITE INITIALE DE TRACEUR :{E16.7} UNITE M3",
             .en = "    INITIAL QUANTITY OF TRACER:{E16.7} TRACER UNIT M3"},
            budget.initial);
      else
        print_step(budget, exchange, incident);
    }
    if (clock.last_step())
      say({.fr = "{}\n                   BILAN FINAL DE QUANTITE DU TRACEUR {I2}\n"
                 "\n    QUANTITE INITIALE DU TRACEUR      : {E16.7}"
                 "\n    QUANTITE FINALE                   : {E16.7}"
                 "\n    QUANTITE TOTALE PERDUE            : {E16.7}",
           .en = "{}\n                  FINAL BALANCE OF TRACER {I2}\n"
                 "\n    INITIAL QUANTITY OF TRACER        : {E16.7}"
                 "\n    FINAL QUANTITY                    : {E16.7}"
                 "\n    TOTAL QUANTITY LOST               : {E16.7}"},
          std::string(80, '-'), k + 1, budget.initial, budget.quantity, budget.lost());
  }
}

}  // namespace quirval::hydro
