/*
 * Keeps the account of one tracer's quantity over the domain and prints it per step and for the
 * whole run. At each call bilant computes the present quantity, compares it with the previous one
 * and adds the step's terms to the running total. Step 0 must come first, as it sets the initial
 * quantity and resets that total. What the known terms do not explain is listed as lost.
 */
#include "library/advection/tracers/tracer_balance.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "frame/listing.h"
#include "frame/parallel.h"
#include "frame/text/strings.h"
#include "library/elements/vectors/vector.h"
#include "library/mesh/field_ops.h"
#include "library/objects/sums.h"

namespace quirval {
namespace {

constexpr double negligible = 1e-8;

void list_if_any(const Text& line, double quantity) {
  if (std::abs(quantity) > negligible) say(line, quantity);
}

void list_header(const Text& header, const std::string& tracer) {
  // Padding to 32 characters first makes it valid to cut at 16, even for a short name; the two
  // halves are the name and the unit.
  const std::string name = padded(tracer, 32);
  say("");
  say(header, trimmed(std::string_view(name).substr(0, 16)), trimmed(std::string_view(name).substr(16)));
}

}  // namespace

// areas_ and depth_ are copies of weighted_, and boundary_flux_ is sized from the member setup_,
// so the order in which the members are declared matters.
TracerBalance::TracerBalance(TracerBalanceSetup setup, Discretisation elm, const FeMesh& mesh)
    : setup_(std::move(setup)),
      mesh_(mesh),
      weighted_(allvec("BILANT", elm, mesh.disc_table)),
      areas_(weighted_),
      depth_(weighted_),
      boundary_flux_(setup_.liquid_boundary_count) {}

void TracerBalance::bilant(const TracerStepRecord& step) {
  const bool first = step.step == 0;
  // Swaps in the new quantity and keeps the old one, which is the initial quantity of this step's
  // account.
  const double previous = std::exchange(quantity_, quantity_of(step));
  if (first) total_ = {.initial = quantity_};
  if (!first) sum_boundary_fluxes(step.flbtra);
  // The fluxes are positive outwards, hence the minus sign: 2 leaving and 3 entering give a sum of
  // -1, and with dt = 10 the quantity entered is 10. source_mass is taken as it stands, so it must
  // already cover the whole domain, whereas rain_mass is summed over the sub-domains.
  const Account account{.initial = first ? quantity_ : previous,
                        .entered = first ? 0.0 : -step.dt * std::reduce(boundary_flux_.begin(), boundary_flux_.end()),
                        .created = step.source_mass,
                        .rained = global_sum(step.rain_mass)};
  total_.entered += account.entered;
  total_.created += account.created;
  total_.rained += account.rained;
  if (step.listed) list_step(account, first);
  if (step.last) list_run();
}

/// With the same lumping as the tracer's step, over every element: a masked dry element still holds the water that
/// the balance of the water counts at its points, and that water carries the tracer the points keep.
double TracerBalance::quantity_of(const TracerStepRecord& step) {
  const Discretisation elm = weighted_.elm();
  vector(weighted_, '=', "MASVEC", elm, {.xmul = 1.0 - setup_.lumping, .f = step.value}, mesh_);
  vector(areas_, '=', "MASBAS", elm, {.xmul = setup_.lumping}, mesh_);
  // Adds the lumped part, point by point, to the part already integrated with the tracer. Lumping
  // 0 leaves only the first part, and lumping 1 only the second.
  os<"X=X+YZ">({.x = weighted_, .y = areas_, .z = step.value});
  std::copy_n(step.h.begin(), mesh_.npoin, depth_.begin());
  // Only the npoin values of the linear depth were copied, so a richer discretisation needs the
  // rest filled in before the product.
  if (elm != Discretisation::linear) chgdis(depth_, Discretisation::linear, elm, mesh_);
  return global_sum(dots(weighted_, depth_));
}

void TracerBalance::sum_boundary_fluxes(std::span<const double> flbtra) {
  std::ranges::fill(boundary_flux_, 0.0);
  // Without liquid boundaries there is nothing to add to, and the loop is skipped.
  for (int k = 0; k < mesh_.npbound && !boundary_flux_.empty(); ++k) {
    // What crosses at a wall point beside a liquid boundary's end is that boundary's.
    int liquid = setup_.numliq[k];
    if (liquid < 0 && flbtra[k] != 0.0)
      for (const int beside : {mesh_.boundary.next(k), mesh_.boundary.previous(k)})
        if (setup_.numliq[beside] >= 0) liquid = setup_.numliq[beside];
    if (liquid >= 0) boundary_flux_[liquid] += flbtra[k];
  }
  // One global sum per boundary, so every processor needs the same number of liquid boundaries,
  // including those it does not touch.
  for (double& flux : boundary_flux_) flux = global_sum(flux);
}

void TracerBalance::list_step(const Account& account, bool first) const {
  list_header({.fr = "                      BILAN DE QUANTITE DE {} (UNITE : {} * M3)",
               .en = "                           BALANCE OF {} (UNIT: {} * M3)"},
              setup_.name);
  // Step 0 has no earlier state to compare with, so only the initial quantity is listed.
  if (first)
    return say({.fr = "    QUANTITE INITIALE DE TRACEUR :{G16.7}", .en = "    INITIAL QUANTITY OF TRACER   :{G16.7}"},
               quantity_);
  list_quantities(account);
  for (std::size_t n = 0; n < boundary_flux_.size(); ++n)
    say({.fr = "    FRONTIERE {I3} FLUX :           {G16.7} ( >0 : ENTRANT  <0 : SORTANT )",
         .en = "    BOUNDARY {I3} FLUX:         {G16.7} ( >0 : ENTERING  <0 : EXITING )"},
        n + 1, -boundary_flux_[n]);
  list_if_any({.fr = "    QUANTITE CREEE PAR TERME SOURCE   :  {G16.7}",
               .en = "    QUANTITY CREATED BY SOURCE TERM   :   {G16.7}"},
              account.created);
  list_loss(account, std::max(account.rained, account.created));
}

void TracerBalance::list_run() const {
  list_header({.fr = "                BILAN FINAL DE QUANTITE DE {} (UNITE : {} * M3)",
               .en = "                     FINAL BALANCE OF {} (UNIT: {} * M3)"},
              setup_.name);
  list_quantities(total_);
  list_if_any({.fr = "    QUANTITE ENTREE AUX FRONT. LIQUID.: {G16.7}  ( SI <0 QUANTITE SORTIE )",
               .en = "    QUANTITY ENTERED THROUGH LIQ. BND.: {G16.7}  ( IF <0 EXIT )"},
              total_.entered);
  list_if_any({.fr = "    QUANTITE CREEE PAR TERME SOURCE   : {G16.7}",
               .en = "    QUANTITY CREATED BY SOURCE TERM   : {G16.7}"},
              total_.created);
  list_loss(total_, std::max(std::abs(total_.rained), std::abs(total_.created)));
  say("");
}

void TracerBalance::list_quantities(const Account& account) const {
  say({.fr = "\n    QUANTITE INITIALE                 : {G16.7}\n    QUANTITE FINALE                   : {G16.7}",
       .en = "\n    INITIAL QUANTITY                  : {G16.7}\n    FINAL QUANTITY                    : {G16.7}"},
      account.initial, quantity_);
}

/// The error is relative to the largest term of the account; `scale` stands for the sources and the rain.
void TracerBalance::list_loss(const Account& account, double scale) const {
  list_if_any({.fr = "    QUANTITE APPORTEE PAR LA PLUIE    : {G16.7}",
               .en = "    MASS BROUGHT BY THE RAIN          : {G16.7}"},
              account.rained);
  // Positive when tracer is missing. Starting from 100, with 10 entered, 5 created, no rain and
  // 114 left, the loss is 1; the largest term is 114, so the relative error is about 0.0088.
  const double lost = account.initial + account.entered + account.created + account.rained - quantity_;
  say({.fr = "    QUANTITE TOTALE PERDUE            : {G16.7}",
       .en = "    TOTAL QUANTITY LOST               : {G16.7}"},
      lost);
  scale = std::max({scale, account.initial, quantity_, std::abs(account.entered)});
  // In a domain with almost no tracer the ratio would mean nothing or divide by zero, so it is
  // left out.
  if (scale > negligible)
    say({.fr = "    ERREUR RELATIVE                   : {G16.7}",
         .en = "    RELATIVE ERROR                    : {G16.7}"},
        lost / scale);
}

}  // namespace quirval
