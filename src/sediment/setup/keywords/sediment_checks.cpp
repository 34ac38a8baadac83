/*
 * Tests the sediment settings against each other once they have been read, and changes some of
 * them. `check_sediment_settings` runs the tests in a fixed order: the choice of formulas is
 * judged as the user gave it, then `settle_processes` switches bedload and suspension to suit the
 * mud, and the tests of the bed see the result. A contradiction with an obvious way out is
 * reported and corrected in place; the others stop the run. `check_mud_layers` stands apart
 * because the concentrations it reads are not filled by `sediment_settings_from`.
 */
#include "sediment/setup/keywords/sediment_checks.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "frame/stop.h"

namespace quirval::sediment {
namespace {

// The model counts only while consolidation is on, so an unsuitable model number does no harm in a
// run without it.
bool solves_gibson(const MudSettings& mud) {
  return mud.consolidation && mud.consolidation_model != ConsolidationModel::mass_transfer;
}

// A missing reference file does not stop the run; it only turns the comparison off.
void check_validation(OutputSettings& output, const SedimentFiles& files) {
  if (!output.validation || files.is_named(SedimentFile::dnrref)) return;
  say({.fr = "\nVALIDATION IMPOSSIBLE  :      \nPAS DE FICHIER DE VALIDATION !        \n",
       .en = "\nVALIDATION IS NOT POSSIBLE :  \nNO VALIDATION FILE  !                 \n"});
  output.validation = false;
}

// The tolerance is tight: three classes of 0.333 add up to 0.999 and stop the run, so one of them
// must be given as 0.334. An empty list sums to zero and stops as well, which lets later steps
// read the first class without a test.
void check_fractions(const std::vector<GrainClass>& classes) {
  double sum = 0.0;
  for (const GrainClass& grain : classes) sum += grain.initial_fraction;
  if (!(std::abs(sum - 1.0) < 1e-8))
    fail({.fr = "\nLA SOMME DES FRACTIONS DE SEDIMENTS \nEST DIFFERENTE DE 1 !        \n",
          .en = "\nSUM OF SEDIMENT FRACTIONS IS NOT 1  \n"});
}

void check_rigid_bed_method(BedloadSettings& bedload) {
  // A reference: the replacement is written into the settings. With finite volumes, methods 1 to 3
  // become 4; with finite elements, 4 becomes 3. Other values pass unchanged.
  int& method = bedload.rigid_bed_method;
  if (bedload.finite_volumes && method >= 1 && method <= 3) {
    say({.fr = "\nCALCUL EN VOLUMES FINIS : \nLA METHODE 4 POUR LES FONDS NON ERODABLES SERA UTILISEE \n",
         .en = "\nFINITE VOLUMES CHOSEN: \nMETHOD 4 FOR RIGID BED WILL BE USED \n"});
    method = 4;
  } else if (!bedload.finite_volumes && method == 4) {
    say({.fr = "\nCALCUL EN ELEMENTS FINIS : \nLA METHODE 4 NE PEUT ETRE UTILISEE, METHODE 3 UTILISEE A LA PLACE\n",
         .en = "\nFINITE ELEMENTS CHOSEN: \nMETHOD 4 FOR RIGID BED CAN NOT BE USED, METHOD 3 USED INSTEAD\n"});
    method = 3;
  }
}

// Ties three hiding factors to the bedload formula they belong to. Any other hiding value passes
// with every formula.
void check_hiding(const BedloadSettings& bedload) {
  const HidingFormula hiding = bedload.hiding_formula;
  const bool for_meyer_peter = hiding == HidingFormula::egiazaroff || hiding == HidingFormula::ashida_michiue;
  if ((for_meyer_peter && bedload.icf != BedloadFormula::meyer_peter) ||
      (hiding == HidingFormula::hunziker && bedload.icf != BedloadFormula::hunziker))
    fail({.fr = "\nMAUVAIS ASSOCIATION ENTRE LA FORMULE DE TRANSPORT ET LE HIDING FACTOR \n",
          .en = "\nCHOICE OF TRANSPORT FORMULA AND HIDING FACTOR FORMULATION NOT ALLOWED \n"});
}

// Clearing a path is how a file is unnamed. A file that the run will not use is dropped with a
// message, but a continued run without its previous file cannot start and stops.
void check_input_files(const SedimentSettings& settings, SedimentFiles& files) {
  if (settings.flow_coupled() && files.is_named(SedimentFile::dnrhyd)) {
    say({.fr = "\nCOUPLAGE : FICHIER HYDRODYNAMIQUE IGNORE", .en = "\nCOUPLING: HYDRODYNAMIC FILE IGNORED"});
    files[SedimentFile::dnrhyd].file_path.clear();
  }
  if (settings.continued && !files.is_named(SedimentFile::dnrpre))
    fail({.fr = "\nSUITE DE CALCUL :\nFICHIER PRECEDENT SEDIMENTOLOGIQUE ABSENT",
          .en = "\nCOMPUTATION CONTINUED:\nPREVIOUS SEDIMENTOLOGICAL FILE MISSING"});
  if (!settings.continued && files.is_named(SedimentFile::dnrpre)) {
    say({.fr = "\nPAS DE SUITE DE CALCUL :\nFICHIER PRECEDENT SEDIMENTOLOGIQUE IGNORE",
         .en = "\nNO COMPUTATION CONTINUED:\nPREVIOUS SEDIMENTOLOGICAL FILE IGNORED"});
    files[SedimentFile::dnrpre].file_path.clear();
  }
  // Dropped without a message, unlike the two above.
  if (!settings.wave_effects) files[SedimentFile::dnrcou].file_path.clear();
}

void check_advection_scheme(AdvectionScheme scheme) {
  using enum AdvectionScheme;
  // The range test relies on the numeric order of the enumerators from `characteristics` to
  // `implicit_n`.
  if ((scheme >= characteristics && scheme <= implicit_n) || scheme == positive_upwind || scheme == positive_n) return;
  say({.fr = "METHODE DE RESOLUTION NON PROGRAMMEE : {I6}", .en = "RESOLVING METHOD NOT IMPLEMENTED : {I6}"}, scheme);
  // An old steering file may still carry this number, so the hint is printed before the run stops.
  if (scheme == AdvectionScheme{8})
    say({.fr = "LE SCHEMA 8 AVANT VERSION 6.0 EST DEVENU LE 4", .en = "NUMBER 8 PRIOR TO VERSION 6.0 IS NOW NUMBER 4"});
  plante();
}

// Looks at bedload and suspension as they were given, before `settle_processes` changes them. The
// choice of Bijker with bedload on therefore passes here even for a mixed sediment, and is refused
// later by `check_mixed_bed`.
void check_formula(const SedimentSettings& settings) {
  using enum BedloadFormula;
  const BedloadSettings& bedload = settings.bedload;
  const BedloadFormula icf = bedload.icf;
  if (settings.wave_effects && !takes_waves(icf))
    fail({.fr = "LA FORMULE DE TRANSPORT{I3} NE PREND PAS EN COMPTE LA HOULE,\nESSAYER 4, 5, 8 OU 9",
          .en = "TRANSPORT FORMULA{I3} DOES NOT TAKE WAVES INTO ACCOUNT,\nTRY 4, 5, 8 OR 9"},
         icf);
  // These formulas already include the sand in suspension. They stop the run only when bedload and
  // suspension are both on, since either alone counts that sand once.
  const bool total_load = icf == engelund_chollet || icf == dibajnia_watanabe || icf == engelund_hansen;
  if (total_load && bedload.charr && settings.suspension.on)
    fail(
        {.fr = "POUR LA FORMULE :{I3}\nLE TERME DE TRANSPORT EN SUSPENSION EST CALCULE LORS DU CHARRIAGE ET LORS DE LA "
               "SUSPENSION",
         .en = "FOR THE FORMULA{I3}\nTHE SUSPENSION TERM IS CALCULATED TWICE, WITH TOTAL LOAD FORMULA AND SUSPENSION "},
        icf);
  if (settings.suspension.icq == ReferenceConcentration::bijker && !bedload.charr)
    fail({.fr = "POUR LA METHODE DE BIJKER: ICQ={I3}\nLE CHARRIAGE DOIT ETRE CALCULE A CHAQUE PAS DE TEMPS       , "
                "CHOISIR  : PERCOU = 1 ET\nCHARRIAGE=OUI",
          .en = "FOR THE BIJKER REFERENCE CONCENTRATION{I3}\nBEDLOAD MUST BE COMPUTED, CHOOSE:\nBEDLOAD = YES"},
         settings.suspension.icq);
  // Talmon's deviation divides by β: a zero would turn every direction into NaN.
  if (bedload.deviation_formula == DeviationFormula::talmon && bedload.deviation_beta == 0.0)
    fail({.fr = "FORMULE POUR LA DEVIATION = 2 (TALMON) : BETA DE DEVIATION NE PEUT ETRE NUL",
          .en = "FORMULA FOR DEVIATION = 2 (TALMON): DEVIATION BETA CANNOT BE ZERO"});
  // Only a message: the run goes on with the formula that was chosen.
  if (bedload.slope_formula == SlopeFormula::soulsby && icf != meyer_peter)
    say({.fr = "LA LOI DE TRANSPORT SOLIDE, ICI ICF={I3}\nDOIT ETRE UNE FORMULE A SEUIL\n"
               "SI FORMULE POUR EFFET DE PENTE=2 (SOULSBY)",
         .en =
             "BED-LOAD TRANSPORT FORMULA, HERE ICF={I3}\nMUST HAVE A THRESHOLD\nIF FORMULA FOR SLOPE EFFECT=2 (SOULSBY)"},
        icf);
}

/// Mud moves only in suspension, and so does the sand that is mixed with it.
void settle_processes(SedimentSettings& settings) {
  // The order of the two classes is fixed, sand and then mud, so what the steering file says of
  // their cohesion is overwritten, as is a suspension that was switched off.
  if (settings.bed.mixed_sediment) {
    settings.classes[sand_class].cohesive = false;
    settings.classes[mud_class].cohesive = true;
    settings.suspension.on = true;
  }
  if (settings.bed.mixed_sediment || settings.classes[0].cohesive) settings.bedload.charr = false;
}

void check_bed(const SedimentSettings& settings) {
  if (settings.bed.layer_count > max_layers)
    fail("NUMBER OF BED LOAD MODEL LAYERS LARGER THAN \nTHE MAXIMUM PROGRAMMED VALUE OF {}", max_layers);
  // One layer is the active layer and the next the stratum below it; `mean_diameters` reads both.
  if (settings.graded_bed() && settings.bed.layer_count < 2)
    fail({.fr = "UN LIT DE PLUSIEURS CLASSES DEMANDE AU MOINS 2 COUCHES",
          .en = "A BED OF SEVERAL CLASSES NEEDS AT LEAST 2 LAYERS"});
  if (settings.graded_bed() && settings.suspension.on && std::ranges::any_of(settings.classes, &GrainClass::cohesive))
    fail({.fr = "UNE CLASSE COHESIVE EN SUSPENSION DOIT ETRE SEULE, OU DANS UN SEDIMENT MIXTE",
          .en = "A COHESIVE CLASS IN SUSPENSION MUST BE ALONE, OR IN A MIXED SEDIMENT"});
  if (settings.mud.consolidation && !settings.mud_bed())
    fail({.fr = "LE TASSEMENT DEMANDE UN LIT DE VASE OU UN SEDIMENT MIXTE",
          .en = "CONSOLIDATION NEEDS A MUD BED OR A MIXED SEDIMENT"});
  // A class without cohesion passes whatever its settling velocity. A cohesive one needs a
  // positive value, without which the inflow has no equilibrium concentration to take.
  const auto settles = [](const GrainClass& grain) { return !grain.cohesive || grain.settling_velocity > 0.0; };
  if (settings.suspension.on && settings.suspension.equilibrium_inflow &&
      !std::ranges::all_of(settings.classes, settles))
    fail({.fr = "UNE VASE SANS VITESSE DE CHUTE N'A PAS DE CONCENTRATION D'EQUILIBRE",
          .en = "A MUD WITHOUT SETTLING VELOCITY HAS NO EQUILIBRIUM CONCENTRATION"});
}

void check_mixed_bed(const SedimentSettings& settings) {
  if (solves_gibson(settings.mud))
    fail({.fr = "LE MODELE DE TASSEMENT {} NE CONVIENT PAS A UN SEDIMENT MIXTE",
          .en = "CONSOLIDATION MODEL {} DOES NOT SUIT A MIXED SEDIMENT"},
         settings.mud.consolidation_model);
  const ReferenceConcentration icq = settings.suspension.icq;
  if (icq == ReferenceConcentration::bijker || icq == ReferenceConcentration::soulsby_van_rijn)
    fail({.fr = "LA CONCENTRATION DE REFERENCE {} NE CONVIENT PAS A UN SEDIMENT MIXTE",
          .en = "REFERENCE CONCENTRATION FORMULA {} DOES NOT SUIT A MIXED SEDIMENT"},
         icq);
  // The fractions already add up to 1, so this refuses a bed of sand alone, 1 and 0, but lets one
  // of mud alone, 0 and 1, pass.
  if (settings.classes[mud_class].initial_fraction <= 0.0)
    fail({.fr = "UN SEDIMENT MIXTE DEMANDE UNE FRACTION INITIALE DE VASE (CLASSE 2) POSITIVE",
          .en = "A MIXED SEDIMENT NEEDS A POSITIVE INITIAL FRACTION OF MUD (CLASS 2)"});
}

}  // namespace

// Both ends are allowed: 0 is fully explicit, 1 fully implicit.
void check_teta(double teta) {
  if (teta < 0.0 || teta > 1.0)
    fail({.fr = "\nVALEUR DE TETA INCORRECTE !            \nTETA DOIT ETRE COMPRIS ENTRE 0 ET 1    ",
          .en = "\nBAD VALUE FOR TETA !                   \nTETA MUST BE WITHIN 0 AND 1            "});
}

void check_sediment_settings(SedimentSettings& settings, SedimentFiles& files) {
  check_validation(settings.output, files);
  check_fractions(settings.classes);
  check_rigid_bed_method(settings.bedload);
  check_hiding(settings.bedload);
  check_input_files(settings, files);
  // The mixed sediment is named beside the suspension because `settle_processes`, which switches
  // suspension on for it, has not run yet.
  if (settings.suspension.on || settings.bed.mixed_sediment)
    check_advection_scheme(settings.suspension.advection_scheme);
  check_formula(settings);
  // Must stay between its neighbours: the tests of the bed below depend on the suspension flag and
  // the cohesion that it sets.
  settle_processes(settings);
  check_bed(settings);
  if (settings.bed.mixed_sediment) check_mixed_bed(settings);
}

// Looks for a layer whose concentration is not above that of the layer before it. Values of 100,
// 200, 300 pass; 100, 200, 200 stop the run at the second pair. A single layer has no pair and
// passes.
void check_mud_layers(const SedimentSettings& settings) {
  const std::vector<double>& concentration = settings.mud.concentration;
  if (solves_gibson(settings.mud) &&
      std::ranges::adjacent_find(concentration, std::greater_equal{}) != concentration.end())
    fail({.fr = "LE MODELE DE TASSEMENT {} DEMANDE DES CONCENTRATIONS DE VASE STRICTEMENT CROISSANTES",
          .en = "CONSOLIDATION MODEL {} NEEDS STRICTLY INCREASING MUD CONCENTRATIONS"},
         settings.mud.consolidation_model);
}

}  // namespace quirval::sediment
