/*
 * Settles the flow settings once the steering file has been read: it compares them with each
 * other, with the keywords they came from and with the files that were named, then corrects a
 * value, prints a notice or stops the run. check_flow_settings is the single entry point and calls
 * the other checks in a fixed order on one shared FlowSettings, so what one check changes is what
 * the next ones judge. A refusal carries a French and an English text and, where a keyword is at
 * fault, often quotes it through its type and index.
 */
#include "hydro/setup/keywords/flow_checks.h"

#include <algorithm>
#include <array>
#include <limits>
#include <variant>

#include "frame/format.h"
#include "frame/stop.h"
#include "frame/text/strings.h"
#include "hydro/setup/keywords/flow_keywords.h"
#include "hydro/setup/keywords/scheme_checks.h"
#include "steering/binding.h"

namespace quirval::hydro {
namespace {

using enum KeywordType;

// Stops the run whether or not the listing is on; the setting decides just whether the message is
// printed first. The function is declared as not returning, so plante must not come back.
[[noreturn]] void refuse_if_listing(const OutputSettings& output, const Text& message) {
  if (output.listing_printout) say(message);
  plante();
}

// A feature that reads earlier results needs its file: q2drbi for parameter estimation, q2dpre for
// a continued computation, q2dref for a validation. The first case reports through fail; the other
// two go through refuse_if_listing, so with the listing off they stop without their text.
void check_files_to_compare(const FlowSettings& settings, const FlowFiles& files) {
  if (settings.estimation.wanted() && !files.is_named(FlowFile::q2drbi))
    fail({.fr = "FICHIER DE RESULTATS BINAIRE NECESSAIRE\nPOUR L'ESTIMATION DE PARAMETRES",
          .en = "BINARY RESULTS FILE NECESSARY\nFOR PARAMETER ESTIMATION"});
  // fresh_start is the opposite of logical keyword 1, so a steering file that asks for a
  // continuation arrives here with false.
  if (!settings.start.fresh_start && !files.is_named(FlowFile::q2dpre))
    refuse_if_listing(settings.output,
                      {.fr = "LECDON : UNE SUITE DE CALCUL EST DEMANDEE\n"
                             "         IL FAUT DONNER UN FICHIER DE RESULTATS DU CALCUL PRECEDENT\n",
                       .en = "LECDON : COMPUTATION CONTINUED, SO A PREVIOUS\n         RESULTS FILE IS NECESSARY\n"});
  if (settings.output.validation && !files.is_named(FlowFile::q2dref))
    refuse_if_listing(settings.output,
                      {.fr = "LECDON : UNE VALIDATION EST DEMANDEE\n         IL FAUT DONNER UN FICHIER DE REFERENCE\n"
                             "         (MOT-CLE : FICHIER DE REFERENCE)\n"
                             "         QUI SERVIRA POUR LA COMPARAISON. ARRET DU PROGRAMME\n\n\n\n",
                       .en = "LECDON: A VALIDATION IS ASKED, SO A\n        REFERENCE FILE IS NECESSARY\n"
                             "        (KEY-WORD: REFERENCE FILE)\n"
                             "        FOR COMPARISON. INTERRUPTION OF PROGRAM\n\n\n\n"});
}

// Compares the velocity lists with the sources built from the discharges. A list may be shorter
// than the number of sources, since sources_from reads the velocities only where present. With 3
// sources, 2 velocities along x pass and 4 are refused, as the fourth would belong to no source.
void check_source_velocities(const FlowSettings& settings, const Keywords& keywords) {
  const Keyword& along_x = keywords.at(real, 43);
  const Keyword& along_y = keywords.at(real, 44);
  for (const Keyword* velocities : {&along_x, &along_y})
    if (velocities->size() > std::ssize(settings.sources))
      fail({.fr = "MOT-CLE {} : {} VALEURS POUR {} SOURCES", .en = "KEY-WORD {}: {} VALUES FOR {} SOURCES"},
           velocities->name, velocities->size(), settings.sources.size());
  // Lists of unequal length are reported but not refused, and the run goes on. A component that
  // its list does not reach keeps the value a new PointSource has.
  if (along_x.size() != along_y.size())
    say({.fr = "VITESSES DES SOURCES SELON X ET SELON Y EN NOMBRE DIFFERENT :{I6} {I6}",
         .en = "DIFFERENT NUMBERS OF VELOCITIES OF SOURCES \nALONG X AND ALONG Y: {I6} {I6}"},
        along_x.size(), along_y.size());
}

/// Of fresh water, kg/m³: ρ = 999.972 (1 − 7·10⁻⁶ (T − 4)²), with T in °C.
double fresh_water_density(double temperature) {
  // The parabola peaks at 4 °C with 999.972 and is symmetrical about it: 14 °C gives 999.972 × (1
  // − 0.0007) = 999.272, and so does −6 °C.
  return 999.972 * (1.0 - 7e-6 * (temperature - 4.0) * (temperature - 4.0));
}

// Replaces the water density read from real keyword 27 by the one that the mean temperature
// implies, so with density effects on, the value in the steering file has no influence. At least
// one tracer must exist; which one holds the salinity is looked for later, in check_tracers.
// Without density effects the keyword's value stays.
void check_density(FlowSettings& settings) {
  if (!settings.forcing.density_effects) return;
  if (settings.tracers.count() == 0)
    fail({.fr = "AVEC DES EFFETS DE DENSITE, IL FAUT UN \nTRACEUR EGAL A LA SALINITE",
          .en = "WITH DENSITY EFFECTS, A TRACER EQUAL TO\nTHE SALINITY IS NEEDED"});
  settings.forcing.water_density = fresh_water_density(settings.forcing.mean_temperature);
}

// The force needs spherical coordinates and brings the Coriolis force with it: coriolis is
// switched on even where logical keyword 13 said no, and a message tells the user.
void check_tide_generating_force(FlowSettings& settings) {
  if (!settings.forcing.tide_generating_force) return;
  if (!settings.geometry.spherical)
    fail({.fr = "LECDON : LA PRISE EN COMPTE DE LA FORCE GENERATRICE DE LA MAREE\n"
                "         N'EST PAS POSSIBLE EN COORDONNEES CARTESIENNES",
          .en = "LECDON : COMPUTATION WITH TIDE-GENERATING FORCE\n         IMPOSSIBLE IN CARTESIAN COORDINATES"});
  settings.forcing.coriolis = true;
  say({.fr = "LECDON : PRISE EN COMPTE DE LA FORCE GENERATRICE DE LA MAREE ET DE LA FORCE DE CORIOLIS",
       .en = "LECDON : COMPUTATION WITH THE TIDE-GENERATING FORCE AND THE CORIOLIS FORCE"});
}

// Combines the two ways of giving the length of a run, a number of steps and a duration, and keeps
// the longer. The binding of the time step demands a value above 0, so the division is defined. A
// duration of 0 leaves 0.5, which truncates to 0, and the number of steps stands.
void count_steps(TimeSettings& time, const Keywords& keywords) {
  // Adding 0.5 before the cast rounds to the nearest whole step. A duration of 100 with a step of
  // 30 gives 3.33 + 0.5 = 3.83, hence 3 steps.
  const double steps = time.duration / time.flow_time_step + 0.5;
  // Tested on the double, before the cast, because converting a value that an int cannot hold is
  // undefined in C++.
  if (steps >= std::numeric_limits<int>::max())
    fail({.fr = "MOTS-CLES {} ET {} : TROP DE PAS DE TEMPS :{G16.7}",
          .en = "KEY-WORDS {} AND {}: TOO MANY TIME STEPS:{G16.7}"},
         keywords.name(real, 45), keywords.name(real, 1), steps);
  time.number_of_steps = std::max(time.number_of_steps, static_cast<int>(steps));
}

// The order of the tests matters. Friction data first cancel the law, so that no coefficient is
// asked for; a law that remains needs its coefficient. The keyword of the law, integer 8, must
// have been given in either case, even if the law ends up as none.
void check_friction(FlowSettings& settings, const Keywords& keywords) {
  FrictionSettings& friction = settings.friction;
  if (friction.friction_data && settings.estimation.wanted())
    fail({.fr = "LES MOTS CLES :\nDONNEES POUR LE FROTTEMENT ET \nESTIMATION DE PARAMETRE\n"
                "NE PEUVENT ETRE UTILISES SIMULTANEMENT",
          .en = "THE KEYWORDS :\nFRICTION DATA FILE AND PARAMETER ESTIMATION\nCANNOT BE USED TOGETHER"});
  if (friction.friction_data) friction.friction_law = FrictionLaw::none;
  if (friction.friction_law != FrictionLaw::none && !keywords.given(real, 4))
    fail({.fr = "LA LOI DE FROTTEMENT {I2} EST DEMANDEE\nDONNER LE COEFFICIENT DE FROTTEMENT CORRESPONDANT",
          .en = "THE LAW OF BOTTOM FRICTION {I2} IS ASKED\nGIVE THE CORRESPONDING FRICTION COEFFICIENT"},
         friction.friction_law);
  if (!keywords.given(integer, 8))
    fail({.fr = "AUCUNE LOI DE FROTTEMENT N'EST DONNEE !", .en = "NO FRICTION LAW IS PRESCRIBED!"});
  // Chézy's and Strickler's coefficients divide the friction: 0 would be an infinite one.
  const bool divides = friction.friction_law == FrictionLaw::chezy || friction.friction_law == FrictionLaw::strickler;
  // The binding of real keyword 4 has a lower limit of 0, so 0 is the value this is there to
  // catch. The remaining laws accept it here.
  if (divides && friction.friction_coefficient <= 0.0)
    fail({.fr = "MOT-CLE {} = {} AVEC LA LOI DE FROTTEMENT {} : FROTTEMENT INFINI, DONNER UN COEFFICIENT POSITIF",
          .en = "KEY-WORD {} = {} WITH THE LAW OF BOTTOM FRICTION {}: AN INFINITE FRICTION, GIVE A POSITIVE "
                "COEFFICIENT"},
         keywords.name(real, 4), friction.friction_coefficient, static_cast<int>(friction.friction_law));
}

// These rules hold just while a parameter estimation is on. With tidal flats the cost function
// must be the one numbered 1, so celerity_and_velocity is refused.
void check_estimation(const FlowSettings& settings) {
  if (!settings.estimation.wanted()) return;
  if (settings.flats.tidal_flats && settings.estimation.cost_function_option == CostFunction::celerity_and_velocity)
    fail({.fr = "MOT-CLE FONCTION COUT OBLIGATOIREMENT EGAL A 1\nAVEC DES BANCS DECOUVRANTS",
          .en = "KEY-WORD COST FUNCTION MUST BE 1\nWITH TIDAL FLATS"});
  // Each run of an estimation would start from the bottom that the breaches of the last one left.
  if (settings.structures.dyke_breaches)
    fail({.fr = "PAS DE BRECHES EN MODE ESTIMATION DE PARAMETRES", .en = "NO BREACHES IN PARAMETER ESTIMATION MODE"});
}

// Finds the tracers that hold temperature and salinity by the start of their names, and records
// their positions, counted from 0. Where two names match, the later one wins. DELWAQ's requests
// are tested after the loop, when the whole list has been searched.
void check_tracers(FlowSettings& settings, const Keywords& keywords) {
  TracerSettings& tracers = settings.tracers;
  for (int k = 0; k < tracers.count(); ++k) {
    const Tracer& tracer = tracers.list[k];
    if (tracer.name.starts_with("TEMPERATURE")) tracers.temperature_tracer = k;
    // The stem leaves out the last letter, so that the French SALINITE and the English SALINITY
    // both match. A prefix is compared because names are padded to a fixed width and would not
    // equal the bare word.
    if (tracer.name.starts_with("SALINIT")) tracers.salinity_tracer = k;
    // A tracer without the exponential law may leave decay_time at 0. The message counts tracers
    // from 1, while k starts from 0.
    if (tracer.decay_law == DecayLaw::exponential && tracer.decay_time == 0.0)
      fail({.fr = "MOT-CLE {} : IL FAUT UNE VALEUR NON NULLE POUR LE TRACEUR {}",
            .en = "KEY-WORD {}: TRACER {} NEEDS A VALUE OTHER THAN 0"},
           keywords.name(real, 67), k + 1);
  }
  if (settings.delwaq.delwaq_temperature && tracers.temperature_tracer == no_tracer)
    fail({.fr = "POUR DELWAQ IL MANQUE LA TEMPERATURE", .en = "TEMPERATURE MISSING FOR DELWAQ"});
  if (settings.delwaq.delwaq_salinity && tracers.salinity_tracer == no_tracer)
    fail({.fr = "POUR DELWAQ IL MANQUE LA SALINITE", .en = "SALINITY MISSING FOR DELWAQ"});
}

// The oil spill model takes its commands from a steering file of its own, q2dmig. Algae depend on
// the k-epsilon model, so they are refused while keps_on is false.
void check_particles(const FlowSettings& settings, const FlowFiles& files) {
  if (settings.particles.oil_spill && !files.is_named(FlowFile::q2dmig))
    fail({.fr = "\nPOUR LE MODELE DE DERIVES DE NAPPES\nDONNER UN FICHIER DE COMMANDES BRENNOVAL\n",
          .en = "\nFOR THE OIL SPILL MODEL\nPLEASE GIVE A BRENNOVAL STEERING FILE\n"});
  if (settings.particles.algae && !settings.turbulence.keps_on())
    fail({.fr = "LES ALGUES DEMANDENT LE MODELE K-EPSILON : MODELE DE TURBULENCE = 3",
          .en = "ALGAE NEED THE K-EPSILON MODEL: TURBULENCE MODEL = 3"});
}

// A database must be chosen, and TPXO is the one that also needs two binary files; for the others
// the function returns before looking at the files.
void check_tidal_database(tides::TidalDatabase database, const FlowFiles& files) {
  if (database == tides::TidalDatabase::not_given)
    fail({.fr = "CHOISIR LA BASE DE DONNEES DE MAREE\nPARMI LES CHOIX POSSIBLES :\n  -1 : KVR ;\n  -2 : TPXO ;\n"
                "  -3 : LEGOS-NEA.",
          .en = "CHOOSE THE TIDAL DATA BASE\nAMONG THE POSSIBLE CHOICES:\n  -1: KVR,\n  -2: TPXO,\n  -3: LEGOS-NEA."});
  if (database != tides::TidalDatabase::tpxo) return;
  // The counter is raised before the name is tested, so the message numbers the files from 1:
  // q2dbb1 is reported as 1 and q2dbb2 as 2.
  for (int number = 0; const FlowFile file : {FlowFile::q2dbb1, FlowFile::q2dbb2})
    if (++number; !files.is_named(file))
      fail({.fr = "POUR UTILISER LA BASE DE DONNEES DE MAREE TPXO\nDONNER LE FICHIER\n"
                  "BASE BINAIRE {} DE DONNEES DE MAREE",
            .en = "TO USE TPXO TIDAL DATA BASE\nPLEASE GIVE A BINARY DATABASE {} FOR TIDE FILE"},
           number);
}

// The database matters just when the tide acts on the boundaries, but both calibration
// coefficients are tested in every run, because real keywords 64 and 65 are bound without a range.
// A coefficient of 0 is accepted.
void check_tide(const tides::TideSettings& tide, const FlowFiles& files) {
  if (tide.on_boundaries()) check_tidal_database(tide.tidal_database, files);
  if (tide.tidal_range_coefficient < 0.0)
    fail({.fr = "LE COEFFICIENT DE CALAGE DU MARNAGE\nDOIT ETRE POSITIF OU NUL",
          .en = "COEFFICIENT TO CALIBRATE TIDAL RANGE\nHAVE TO BE GREATER OR EQUAL 0"});
  if (tide.tidal_velocity_coefficient < 0.0)
    fail({.fr = "LE COEFFICIENT DE CALAGE DES VITESSES DE COURANT\nDOIT ETRE POSITIF OU NUL",
          .en = "COEFFICIENT TO CALIBRATE TIDAL VELOCITIES\nHAVE TO BE GREATER OR EQUAL 0"});
}

// Spherical coordinates go with two projections, Mercator and latitude-longitude. In Cartesian
// coordinates the projection is not examined.
void check_projection(const GeometrySettings& geometry) {
  if (geometry.spherical && geometry.projection != SpatialProjection::mercator &&
      geometry.projection != SpatialProjection::latitude_longitude)
    fail({.fr = "TYPE DE PROJECTION SPATIALE : {I12}\nIMPOSSIBLE AVEC DES COORDONNEES SPHERIQUES",
          .en = "SPATIAL PROJECTION TYPE: {I12}\nIMPOSSIBLE WITH SPHERICAL COORDINATES"},
         geometry.projection);
}

/// The values of a list keyword as the steering file writes them.
std::string listed(const Keyword& keyword) {
  // Joins the values with semicolons for the refusals to quote: 13 and 11 become 13;11, and a
  // single value stands alone.
  std::string text;
  for (const KeywordValue& value : keyword.values) {
    if (!text.empty()) text.push_back(';');
    // Logical values are taken out before the general formatting, so that they read as words in
    // the language of the messages.
    if (const bool* yes = std::get_if<bool>(&value))
      text.append(Text{.fr = *yes ? "OUI" : "NON", .en = *yes ? "YES" : "NO"}.str());
    else
      text.append(std::visit([](const auto& v) { return compose("{}", v); }, value));
  }
  return text;
}

bool needs_symmetry(const SolverOptions& solver) {
  return solver.solver_choice == SolverChoice::conjugate_gradient ||
         solver.solver_choice == SolverChoice::conjugate_residual;
}

/// The conjugate gradient and residual presume a symmetric matrix. On any other they wander and end far from the
/// answer, so a steering file that asks for one where the matrix cannot be symmetric is refused.
void check_symmetric_solvers(const FlowSettings& settings, const Keywords& keywords) {
  // Quotes both keywords of the clash: the one that chose the solver and the one that makes the
  // matrix unsymmetric. It ends the run through fail, so the first clash found is the one
  // reported.
  const auto refuse = [&](int solver_index, const SolverOptions& solver, const Keyword& cause) {
    fail({.fr = "MOTS-CLES {} = {} ET {} = {} :\nLES SOLVEURS 1 ET 2 DEMANDENT UN SYSTEME SYMETRIQUE, CE QUE CELUI-CI "
                "N'EST PAS\nCHOISIR UN AUTRE SOLVEUR, PAR EXEMPLE 7",
          .en = "KEY-WORDS {} = {} AND {} = {}:\nTHE SOLVERS 1 AND 2 NEED A SYMMETRIC SYSTEM, WHICH THIS ONE IS "
                "NOT\nCHOOSE ANOTHER SOLVER, FOR INSTANCE 7"},
         keywords.name(integer, solver_index), solver.solver_choice, cause.name, listed(cause));
  };
  using enum AdvectionScheme;
  const SolverOptions& propagation = settings.propagation.solver;
  // Integer keyword 48 chose the coupled system, whose single matrix for the depth and both
  // velocities is not symmetric.
  if (needs_symmetry(propagation) && settings.propagation.solsys == LinearSystem::coupled)
    refuse(19, propagation, keywords.at(integer, 48));

  const TracerSettings& tracers = settings.tracers;
  const AdvectionScheme tracer_scheme = settings.schemes.tracers.advection_type;
  // Two separate causes spoil the symmetry for tracers: advection by supg or implicit_n, and the
  // depth_weighted form of diffusion. Each counts just when its process is on, so supg with the
  // advection of tracers switched off is accepted.
  if (tracers.count() > 0 && needs_symmetry(tracers.solver)) {
    if (settings.schemes.tracers.advect_variable && (tracer_scheme == supg || tracer_scheme == implicit_n))
      refuse(11, tracers.solver, keywords.at(integer, 5));
    if (tracers.tracer_diffusion && tracers.tracer_diffusion_option == DiffusionOption::depth_weighted)
      refuse(11, tracers.solver, keywords.at(integer, 51));
  }
  const SolverOptions& k_solver = settings.turbulence.k_solver;
  // The solver for epsilon needs no test of its own: flow_settings_from reads its choice from the
  // same integer keyword, 25, as the one for k.
  if (settings.turbulence.keps_on() && needs_symmetry(k_solver) && settings.schemes.k_epsilon.advect_variable &&
      settings.schemes.k_epsilon.advection_type == supg)
    refuse(25, k_solver, keywords.at(integer, 5));
}

/// Combinations whose kernels do not exist. Refused here, before anything is written, rather than in the first step.
void check_unbuilt_combinations(const FlowSettings& settings, const Keywords& keywords) {
  using enum Discretisation;
  const SchemeSettings& schemes = settings.schemes;
  // One list keyword gives the discretisation of the velocity, the depth, the tracers and
  // k-epsilon, so the refusals quote it whole.
  const Keyword& discretisations = keywords.at(integer, 16);
  if (settings.propagation.solver.solver_choice == SolverChoice::direct &&
      settings.propagation.solsys == LinearSystem::coupled)
    fail({.fr = "MOTS-CLES {} = 8 ET {} = 1 :\nLE SOLVEUR DIRECT NE RESOUT PAS LE SYSTEME DE LA HAUTEUR ET DES "
                "DEUX VITESSES\nCHOISIR {} = 2 OU UN AUTRE SOLVEUR",
          .en = "KEY-WORDS {} = 8 AND {} = 1:\nTHE DIRECT SOLVER DOES NOT SOLVE THE SYSTEM OF THE DEPTH AND BOTH "
                "VELOCITIES\nCHOOSE {} = 2 OR ANOTHER SOLVER"},
         keywords.name(integer, 19), keywords.name(integer, 48), keywords.name(integer, 48));
  // The files of DELWAQ hold linear fields, and their fluxes are integrated for a linear depth and velocity.
  if (settings.coupling.with_delwaq() && (schemes.velocity.elm == quadratic || schemes.depth.elm == quadratic))
    fail({.fr = "AVEC COUPLAGE DELWAQ, MOT-CLE {} = {} :\nHAUTEUR ET VITESSE QUADRATIQUES INTERDITES",
          .en = "WITH COUPLING WITH DELWAQ, KEY-WORD {} = {}:\nQUADRATIC DEPTH AND VELOCITY ARE NOT ALLOWED"},
         discretisations.name, listed(discretisations));
  // The second argument completes the sentence in both languages, which is why the French text
  // brings its own preposition.
  const auto refuse_quadratic = [&](bool quadratic_here, const Text& unknown) {
    if (quadratic_here)
      fail({.fr = "MOT-CLE {} = {} :\nPAS DE DISCRETISATION QUADRATIQUE {}",
            .en = "KEY-WORD {} = {}:\nNO QUADRATIC DISCRETISATION FOR {}"},
           discretisations.name, listed(discretisations), unknown.str());
  };
  refuse_quadratic(schemes.depth.elm == quadratic, {.fr = "SUR LA HAUTEUR", .en = "DEPTH"});
  // The count is tested first, so a steering file without tracers is not refused for a tracer
  // discretisation that it does not use.
  if (settings.tracers.count() > 0 && schemes.tracers.elm == quadratic) {
    // The balance and the diffusion lack their quadratic kernels, and lumping a quadratic mass leaves nothing at the
    // vertices, which the tracer's system divides by.
    const auto refuse_with = [&](bool in_use, const Keyword& cause) {
      if (in_use)
        fail({.fr = "MOTS-CLES {} = {} ET {} = {} :\nPAS DE TRACEUR QUADRATIQUE AVEC CETTE OPTION",
              .en = "KEY-WORDS {} = {} AND {} = {}:\nNO QUADRATIC TRACER WITH THIS OPTION"},
             discretisations.name, listed(discretisations), cause.name, listed(cause));
    };
    refuse_with(settings.monitoring.mass_balance, keywords.at(logical, 16));
    refuse_with(settings.tracers.tracer_diffusion, keywords.at(logical, 11));
    // Lumping runs from 0 to 1, and what lies above 0.999 is taken as complete: 1 and 0.9995 are
    // refused, 0.99 passes.
    refuse_with(settings.propagation.depth_mass_lumping > 0.999, keywords.at(real, 20));
  }
  refuse_quadratic(settings.turbulence.keps_on() && schemes.k_epsilon.elm == quadratic,
                   {.fr = "DE K ET EPSILON", .en = "K AND EPSILON"});
  const TidalFlatSettings& flats = settings.flats;
  // Every option of the flats limits the fluxes under this treatment, and their kernel takes no quadratic velocity.
  if (schemes.velocity.elm == quadratic && flats.tidal_flats && flats.option != TidalFlatsOption::none &&
      flats.negative_depth_treatment == NegativeDepthTreatment::flux_control)
    fail({.fr = "MOTS-CLES {} = {} ET {} = 2 :\nPAS DE VITESSE QUADRATIQUE AVEC CE TRAITEMENT DES HAUTEURS "
                "NEGATIVES\nCHOISIR {} = 1 OU 0",
          .en = "KEY-WORDS {} = {} AND {} = 2:\nNO QUADRATIC VELOCITY WITH THIS TREATMENT OF NEGATIVE DEPTHS\n"
                "CHOOSE {} = 1 OR 0"},
         discretisations.name, listed(discretisations), keywords.name(integer, 70), keywords.name(integer, 70));
}

/// Each word of the coupling list names a module that the flow can run with: a misspelt one would leave the flow alone.
void check_coupling_list(const CouplingSettings& coupling, const Keywords& keywords) {
  // The names are in capitals because the coupling list is put in capitals when it is bound. A new
  // module has to be added here before a steering file can name it.
  constexpr std::array<std::string_view, 5> modules = {"DUNARIS", "INTER-DUNARIS", "FILE-DUNARIS", "ONDRAKE", "DELWAQ"};
  // Spaces, commas and semicolons part the words; the hyphen does not, so INTER-DUNARIS stays one
  // word. Whole words are compared: DUNARIS;ONDRAKE passes, DUNARI is refused.
  for (const std::string_view word : split_words(coupling.coupling_list, " ,;"))
    if (std::ranges::find(modules, word) == modules.end())
      fail({.fr = "MOT-CLE {} : MODULE INCONNU {} (LES MODULES SONT DUNARIS, ONDRAKE ET DELWAQ)",
            .en = "KEY-WORD {}: UNKNOWN MODULE {} (THE MODULES ARE DUNARIS, ONDRAKE AND DELWAQ)"},
           keywords.name(text, 40), word);
}

/// The keywords whose value matters only when their feature is on.
void check_options_in_use(const FlowSettings& settings, const Keywords& keywords) {
  // These five integer keywords are bound without a range in bind_integer_keywords, so that a 0 in
  // one whose feature is off does not stop the run. The range is imposed here, once the settings
  // tell that the feature is used.
  if (settings.particles.max_floats > 0) require(keywords.at(integer, 29), at_least(1));
  if (settings.coupling.with_sediment()) require(keywords.at(integer, 61), at_least(1));
  if (settings.coupling.with_delwaq()) require(keywords.at(integer, 66), at_least(1));
  if (settings.coupling.with_waves()) require(keywords.at(integer, 73), at_least(1));
  if (settings.structures.weir_count > 0) require(keywords.at(integer, 87), between(1, 2));
}

void check_output_files(const FlowSettings& settings, const Keywords& keywords, const FlowFiles& files) {
  using enum FlowFile;
  // Stops when a file in use has no name, and quotes the keyword that would give it one. A file
  // passed here needs a row in file_keywords, where file_keyword looks it up.
  const auto need = [&](bool in_use, FlowFile file) {
    if (in_use && !files.is_named(file))
      fail({.fr = "LE FICHIER {} DOIT AVOIR UN NOM : MOT-CLE {}", .en = "FILE {} NEEDS A NAME: KEY-WORD {}"},
           files[file].logical_name, file_keyword(keywords, file).name);
  };
  need(true, q2dres);
  need(settings.particles.max_floats > 0, q2dflo);
  if (!settings.coupling.with_delwaq()) return;
  // The coupling itself requires these seven files; the four below depend on which quantities were
  // asked for.
  for (const FlowFile file : {q2ddl1, q2ddl2, q2ddl3, q2ddl5, q2ddl6, q2ddl7, q2dl11}) need(true, file);
  need(settings.delwaq.delwaq_salinity, q2ddl4);
  need(settings.delwaq.delwaq_temperature, q2ddl8);
  need(settings.delwaq.delwaq_velocity, q2ddl9);
  need(settings.delwaq.delwaq_diffusivity, q2dl10);
}

}  // namespace

// The settings are changed in place while the keywords are only read, so after a correction the
// two may differ. What runs later has to take its values from the settings and not go back to the
// keyword.
void check_flow_settings(FlowSettings& settings, const Keywords& keywords, const FlowFiles& files) {
  drop_unused_steps(settings);
  // Stands before the checks below that ask for the coupled modules, so that a misspelt name is
  // refused before their answers are relied on.
  check_coupling_list(settings.coupling, keywords);
  check_finite_volumes(settings);
  check_files_to_compare(settings, files);
  check_source_velocities(settings, keywords);
  settle_masking(settings);
  check_solvers(settings);
  check_delwaq_schemes(settings);
  check_advection(settings);
  check_density(settings);
  check_tide_generating_force(settings);
  check_discretisations(settings);
  count_steps(settings.time, keywords);
  check_storage(settings.schemes.storage);
  check_friction(settings, keywords);
  check_linear_system(settings);
  check_estimation(settings);
  check_implicitations(settings.propagation);
  check_tracers(settings, keywords);
  check_negative_depths(settings);
  // This check and the next read the linear system, the advection schemes and the discretisations,
  // so they follow the checks that deal with those.
  check_symmetric_solvers(settings, keywords);
  check_unbuilt_combinations(settings, keywords);
  check_particles(settings, files);
  // Waves coupled to the flow imply the currents they drive: the flag is set even if logical
  // keyword 33 said no.
  if (settings.coupling.with_waves()) settings.forcing.wave_driven_currents = true;
  check_tide(settings.tide, files);
  check_projection(settings.geometry);
  check_options_in_use(settings, keywords);
  check_output_files(settings, keywords, files);
}

}  // namespace quirval::hydro
