/*
 * Computes the transport rate of one class at every point with the formula chosen in the settings.
 * A table maps each choice to an instance of one loop, which gathers the local values, calls the
 * formula and weights its result. The template arguments record whether the formula deals with
 * hiding itself and whether it yields a suspended part, so a wrong entry would count hiding twice
 * or drop a load.
 */
#include "sediment/bedload/formulas/bedload_formula.h"

#include <algorithm>
#include <array>

#include "frame/stop.h"
#include "sediment/bedload/formulas/current_formulas.h"
#include "sediment/bedload/formulas/wave_formulas.h"

namespace quirval::sediment {
namespace {

/// The place for a formula of the user's own.
Load qsform(const BedPoint&, const GrainConstants&) {
  // Choosing the user formula stops the run here until this body is replaced by one that returns a
  // load.
  fail({.fr = "\n STOP :\n LE TAUX DE TRANSPORT DOIT ETRE CALCULE DANS QSFORM",
        .en = "\nDUNARIS IS STOPPED : \n SAND TRANSPORT MUST BE CALCULATED IN QSFORM"});
}

inline BedPoint bed_point(const SedimentState& state, const ClassFactors& factors, int point) {
  const WaterFields& water = state.water;
  const WaveFields& waves = state.waves;
  const ShearFields& shear = state.shear;
  return {.number = point,
          .u = water.u2d[point],
          .v = water.v2d[point],
          .speed = water.unorm[point],
          .depth = water.hn[point],
          .cf = shear.cf[point],
          .mu = shear.mu[point],
          .tob = shear.tob[point],
          .ksp = shear.ksp[point],
          .ksr = shear.ksr[point],
          .uw = waves.uw[point],
          .tw = waves.tw[point],
          .thetaw = waves.thetaw[point],
          .fw = shear.fw[point],
          .tobw = shear.tobw[point],
          .acladm = state.layers.acladm[point],
          .unladm = state.layers.unladm[point],
          .hiding = factors.hiding[point],
          .coefpn = factors.coefpn[point]};
}

// With by_formula the loop leaves the hiding factor out, because the formula has already dealt
// with it, as mpm_formula does, or uses its own, as hunziker_formula does.
enum class Hiding { by_formula, on_result };
enum class SuspendedPart { no, yes };

template <auto formula, Hiding hiding, SuspendedPart suspended_part>
void at_all_points(SedimentState& state, const GrainConstants& constants, const ClassFactors& factors) {
  Vector& bed = state.bedload.of_class[factors.grain].norm;
  Vector& suspended = state.suspension.of_class[factors.grain].norm;
  const Vector& fraction = state.layers.fractions[factors.grain][0];
  // Without a suspension step the bedload has to carry the suspended part too.
  const bool carries_all = !constants.settings.suspension.on;
  for (int point = 0; point < bed.size(); ++point) {
    const Load load = formula(bed_point(state, factors, point), constants);
    // A load of 1e-4 with a fraction of 0.3 and a hiding factor of 1.2 becomes 3.6e-5, or 3e-5 if
    // the formula handles hiding.
    const double weight = hiding == Hiding::on_result ? fraction[point] * factors.hiding[point] : fraction[point];
    bed[point] = load.bed * weight;
    if constexpr (suspended_part == SuspendedPart::yes) {
      suspended[point] = load.suspended * weight;
      if (carries_all) bed[point] += suspended[point];
    }
  }
  // Clears old values when the formula has no suspended part. With suspension on, the field is
  // left untouched.
  if (suspended_part == SuspendedPart::no && carries_all) suspended.fill(0.0);
}

struct FormulaRow {
  BedloadFormula icf;
  void (*apply)(SedimentState&, const GrainConstants&, const ClassFactors&);
};

using enum BedloadFormula;
using enum Hiding;
// Keep the size equal to the number of rows: a surplus entry would be value-initialised, with a
// null function pointer.
constexpr std::array<FormulaRow, 11> formulas = {{
    {user, at_all_points<qsform, on_result, SuspendedPart::yes>},
    {meyer_peter, at_all_points<mpm_formula, by_formula, SuspendedPart::no>},
    {einstein_brown, at_all_points<einstein_brown_formula, on_result, SuspendedPart::no>},
    {engelund_chollet, at_all_points<engelund_hansen_formula, on_result, SuspendedPart::no>},
    {bijker, at_all_points<bijker_formula, on_result, SuspendedPart::yes>},
    {soulsby_van_rijn, at_all_points<soulsby_vanrijn_formula, on_result, SuspendedPart::yes>},
    {hunziker, at_all_points<hunziker_formula, by_formula, SuspendedPart::no>},
    {van_rijn, at_all_points<vanrijn_formula, on_result, SuspendedPart::no>},
    {bailard, at_all_points<bailard_formula, on_result, SuspendedPart::yes>},
    {dibajnia_watanabe, at_all_points<dibajnia_watanabe_formula, on_result, SuspendedPart::no>},
    {engelund_hansen, at_all_points<engelund_hansen_total_formula, on_result, SuspendedPart::no>},
}};

}  // namespace

void bedload_formula(SedimentState& state, const GrainConstants& constants, const ClassFactors& factors) {
  const BedloadFormula icf = constants.settings.bedload.icf;
  const auto row = std::ranges::find(formulas, icf, &FormulaRow::icf);
  // Must come before the row is used, since an unlisted formula leaves the iterator at the end.
  if (row == formulas.end())
    fail({.fr = "TRANSP : FORMULE DE TRANSPORT INCONNUE :{I6}", .en = "TRANSP : TRANSPORT FORMULA UNKNOWN:{I6}"}, icf);
  if (icf == bailard && !constants.settings.wave_effects) fail("BAILARD WITHOUT WAVES NOT PROGRAMMED");
  row->apply(state, constants, factors);
}

}  // namespace quirval::sediment
