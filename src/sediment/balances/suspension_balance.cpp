/*
 * Keeps the account of one class in suspension: what the water holds, what crosses the liquid
 * boundaries, what sources add and what the bed takes. `suspension_bilan` books the deposit,
 * measures the suspended volume, forms the step from both and adds it to the totals of the run. At
 * the last sub-iteration a `BalanceReport` converts the volumes of grains to the unit of the
 * balance and prints them. `weigh` serves both the water and the bed and returns the one buffer
 * `weighed_`, so its result has to be used up before the next call.
 */
#include "sediment/balances/suspension_balance.h"

#include <cmath>

#include "frame/parallel.h"
#include "library/elements/vectors/vector.h"
#include "library/objects/sums.h"
#include "library/objects/vector_ops.h"
#include "sediment/balances/boundary_totals.h"
#include "sediment/setup/initial_bed.h"

namespace quirval::sediment {
namespace {

/// What differs between the balance in volume and the balance in mass.
struct BalanceWording {
  std::string_view amount;  ///< the field of a value, with its unit
  Text boundary_flux;
  Text deposit;
  Text error;
  Text total_lost;
};

constexpr BalanceWording in_volume = {
    .amount = "{G16.7} M3",
    .boundary_flux = {.fr = "FRONTIERE {I3} FLUX TRACEUR {I2} = {G16.7} ( >0 : ENTRANT  <0 : SORTANT )",
                      .en = "BOUNDARY {I3} FLUX TRACER {I2} = {G16.7} ( >0 : ENTERING  <0 : EXITING )"},
    .deposit = {.fr = "VOLUME DEPOSE SUR LE FOND  : {}", .en = "VOLUME OF DEPOSIT           : {}"},
    .error = {.fr = "ERREUR SUR LE VOLUME       : {G16.7}\n", .en = "ERROR ON VOLUME             : {G16.7}\n"},
    .total_lost = {.fr = "QUANTITE TOTALE PERDUE                : {}\n",
                   .en = "TOTAL QUANTITY LOST                : {}\n"}};

// Some wordings are taken from `in_volume`, so a change there shows here too.
constexpr BalanceWording in_mass = {
    .amount = "{G20.11} KG",
    .boundary_flux = {.fr = in_volume.boundary_flux.fr,
                      .en = "BOUNDARY {I3} FLUX TRACER {I2} = {G20.11} ( >0 : ENTERING  <0 : EXITING )"},
    .deposit = {.fr = "MASSE DEPOSEE SUR LE FOND  : {}", .en = in_volume.deposit.en},
    .error = {.fr = "ERREUR SUR LA MASSE PAR PAS DE TEMPS: {G20.11}KG",
              .en = "ERROR ON VOLUME             : {G20.11}\n"},
    .total_lost = {.fr = in_volume.total_lost.fr, .en = "TOTAL MASS LOST                : {}\n"}};

/// A stretch of time. All but the deposit are m³ of grains.
struct Account {
  double before = 0.0, after = 0.0;
  // Inflow is positive for grains that enter, the opposite of the sign in `BoundaryTotals`.
  double inflow = 0.0, source = 0.0;
  double deposit = 0.0;  ///< in the unit of the balance
};

class BalanceReport {
 public:
  // `by_mass_` has to stay declared before `wording_` and `scale_`, which are chosen from it.
  // `wording_` refers to one of the two constants above, so no text is copied.
  BalanceReport(const SedimentSettings& settings, int grain)
      : by_mass_(settings.mud_bed()),
        wording_(by_mass_ ? in_mass : in_volume),
        scale_(by_mass_ ? settings.physics.sediment_density : 1.0),
        number_(grain + 1) {}

  void print_step(const Account& step, const BoundaryTotals& outflow) const {
    say({.fr = "\nQUANTITE DE LA CLASSE    {I2} EN SUSPENSION AU TEMPS T    : {}\n"
               "QUANTITE DE LA CLASSE    {I2} EN SUSPENSION AU TEMPS T+DT : {}",
         .en = "\nQUANTITY OF CLASS                 {I2} IN SUSPENSION AT TIME T    : {}\n"
               "QUANTITY OF CLASS                 {I2} IN SUSPENSION AT TIME T+DT : {}"},
        number_, amount(scale_ * step.before), number_, amount(scale_ * step.after));
    // `outflow` is positive for grains that leave, whereas the printed line calls entering
    // positive. Subtracting from 0.0, rather than negating, makes a zero flux print as 0 and not
    // as -0.
    for (int boundary = 0; boundary < std::ssize(outflow.of_boundary); ++boundary)
      say(wording_.boundary_flux, boundary + 1, number_, 0.0 - scale_ * outflow.of_boundary[boundary]);
    // The deposit is already in the unit of the balance and must not be scaled again, unlike the
    // other amounts.
    print_unless_negligible(wording_.deposit, step.deposit);
    print_unless_negligible({.fr = "VOLUME CREE PAR TERME SOURCE                            : {}",
                             .en = "VOLUME CREATED BY SOURCE TERM                                   : {}"},
                            scale_ * step.source);
    say(wording_.error, lost(step));
  }

  void print_run(const Account& run) const {
    say({.fr = "\n        *** BILAN FINAL DE LA CLASSE {I2} ***\n"
               "QUANTITE INITIALE DE {I2}               : {}\n"
               "QUANTITE FINALE                       : {}",
         .en = "\n      *** FINAL BALANCE FOR TRACER{I2} ***\n"
               "INITIAL QUANTITY OF {I2}           : {}\n"
               "FINAL QUANTITY                     : {}"},
        number_, number_, amount(scale_ * run.before), amount(scale_ * run.after));
    print_unless_negligible(
        {.fr = "QUANTITE ENTREE AUX FRONT. LIQUID.    : {}", .en = "QUANTITY ENTERED THROUGH LIQ. BND. : {}"},
        scale_ * run.inflow);
    print_unless_negligible(
        {.fr = "QUANTITE CREEE PAR TERME SOURCE       : {}", .en = "QUANTITY CREATED BY SOURCE TERM    : {}"},
        scale_ * run.source);
    print_unless_negligible(
        {.fr = "VOLUME TOTAL DEPOSE SUR LE FOND       : {}", .en = "TOTAL MASS OF DEPOSIT              : {}"},
        run.deposit);
    say(wording_.total_lost, amount(lost(run)));
  }

 private:
  std::string amount(double value) const { return compose(wording_.amount, value); }

  // The threshold applies to the value in its printed unit, m³ or kg, and to its magnitude, so
  // erosion, a negative deposit, is printed as well.
  void print_unless_negligible(const Text& line, double value) const {
    if (std::abs(value) > 1e-8) say(line, amount(value));
  }

  /// The balance in mass leaves the sources out.
  double lost(const Account& account) const {
    // A positive result means that grains have gone missing. By volume, 10 before, 8 after, an
    // inflow of 1, no source and a deposit of 2.5 leave 10 - 8 + 1 - 2.5 = 0.5 m³. By mass, the
    // same 3 m³ at 2650 kg/m³ give 7950 kg, from which a deposit in kg is taken.
    const double source = by_mass_ ? 0.0 : account.source;
    return scale_ * (account.before - account.after + account.inflow + source) - account.deposit;
  }

  bool by_mass_;
  const BalanceWording& wording_;
  double scale_;  ///< from m³ of grains to the unit of the balance
  int number_;    ///< of the class, from 1
};

}  // namespace

// The initialisers run in the order of declaration in the class: `suspended_volume_` and
// `bed_mass_` start from the initial values set just before them, so those must stay declared
// first. `weighed_` takes its size from `volu2d`; `weigh` overwrites its values before they are
// read.
SuspensionBalance::SuspensionBalance(const SedimentState& state, const SedimentSettings& settings, const Vector& depth,
                                     int grain)
    : grain_(grain),
      initial_suspended_volume_(global_sum(sum_xyz(state.areas.volu2d, state.cs[grain], depth))),
      suspended_volume_(initial_suspended_volume_),
      initial_bed_mass_(settings.classes[grain].cohesive ? state.mud.initial_mud_mass : state.mud.initial_sand_mass),
      bed_mass_(initial_bed_mass_),
      weighed_(state.areas.volu2d) {
  say({.fr = "QUANTITE INITIALE EN SUSPENSION POUR LA CLASSE {I2} : {G16.7} M3",
       .en = "INITIAL QUANTITY IN SUSPENSION FOR CLASS {I2} : {G16.7} M3"},
      grain + 1, initial_suspended_volume_);
}

void SuspensionBalance::suspension_bilan(SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh,
                                         const SuspensionFluxes& fluxes) {
  const SedimentClock& clock = state.clock;
  // Has to precede the making of `step`, whose deposit is read from what this call stores in
  // `state`.
  book_deposit(state, settings, mesh, fluxes.lumping);
  const BoundaryTotals outflow = boundary_totals({&fluxes.flbtra, 1}, state.boundary, &mesh.boundary);
  // `before` is still the volume left by the previous call, so `suspended_volume_` may move on
  // only after this.
  const Account step = {.before = suspended_volume_,
                        .after = global_sum(dots(weigh(state.cs[grain_], state, mesh, fluxes.lumping), fluxes.depth)),
                        .inflow = -outflow.sum * clock.subiteration_dt,
                        .source = fluxes.source_volume,
                        .deposit = state.class_deposit_step[grain_]};
  suspended_volume_ = step.after;
  inflow_volume_total_ += step.inflow;
  source_volume_total_ += step.source;
  // The totals above grow at each sub-iteration, so the balance of the run is complete even though
  // it is rarely printed. The step reported below is that of the last sub-iteration alone.
  if (!clock.last_subiteration) return;

  const BalanceReport report(settings, grain_);
  report.print_step(step, outflow);
  if (clock.step == clock.number_of_steps)
    report.print_run({.before = initial_suspended_volume_,
                      .after = suspended_volume_,
                      .inflow = inflow_volume_total_,
                      .source = source_volume_total_,
                      .deposit = state.class_deposit_cumul[grain_]});
}

const Vector& SuspensionBalance::weigh(const Vector& field, const SedimentState& state, const FeMesh& mesh,
                                       double lumping) {
  // With full lumping the integral at a point reduces to its area times the value there, and no
  // assembly over the elements is needed.
  if (lumping > 0.999999) {
    os<"X=YZ">({.x = weighed_, .y = state.areas.volu2d, .z = field});
    return weighed_;
  }
  // The consistent part comes first because '=' replaces what the buffer held; the lumped part is
  // then added to it. A `lumping` of 0.25 takes 0.75 of the first and 0.25 of the second.
  vector(weighed_, '=', "MASVEC", Discretisation::linear,
         {.xmul = 1.0 - lumping, .f = field, .maskel = state.masks.element_mask()}, mesh);
  os<"X=X+CYZ">({.x = weighed_, .y = state.areas.volu2d, .z = field, .c = lumping});
  return weighed_;
}

void SuspensionBalance::book_deposit(SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh,
                                     double lumping) {
  double& of_step = state.class_deposit_step[grain_];
  double& of_run = state.class_deposit_cumul[grain_];
  if (settings.mud_bed()) {
    const PerLayer& masses = settings.classes[grain_].cohesive ? state.mud.mud_mass : state.mud.sand_mass;
    const double mass = bed_mass(masses, state.areas.volu2d);
    // The deposit is the change in the mass of the class in the whole bed since the last call,
    // negative when the bed has lost some. That of the run is measured from the initial mass
    // rather than added up, so round-off does not build up in it.
    of_step = mass - bed_mass_;
    of_run = mass - initial_bed_mass_;
    bed_mass_ = mass;
    return;
  }
  const Vector& volumes = weigh(state.suspension.class_evolution[grain_], state, mesh, lumping);
  // The evolution counts bed with its voids, hence the factor: 10 m³ of bed with a porosity of 0.4
  // hold 6 m³ of grains. Here the total of the run grows by each step.
  of_step = settings.bed.one_minus_porosity() * global_sum(ixor_sum(volumes));
  of_run += of_step;
}

}  // namespace quirval::sediment
