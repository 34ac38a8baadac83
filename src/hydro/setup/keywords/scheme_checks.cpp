/*
 * Checks the numerical choices of a run against each other, and either stops with a bilingual
 * message or replaces a value by one that works. Functions that take a const argument only test;
 * the others also write into the shared FlowSettings, mostly with a message when they override a
 * choice. Their order therefore matters: the SUPG option, the discretisations, the matrix product
 * and the tidal flat option can be changed by one function and tested by another. Checks tied to
 * an absent feature, such as Delwaq or k-epsilon, are skipped.
 */
#include "hydro/setup/keywords/scheme_checks.h"

#include <cmath>

#include "frame/parallel.h"
#include "frame/stop.h"

namespace quirval::hydro {
namespace {

/// Numbers that earlier versions accepted.
constexpr AdvectionScheme former_finite_volume_scheme{8};
constexpr StorageMode former_storage{2};

// One preconditioning code can combine several methods, so each factor is looked for inside the
// code; comparing the whole code with a single value would miss the combinations.
bool is_crout_type(const SolverOptions& solver) {
  using enum Preconditioning;
  return std::ranges::any_of(std::array{crout, gauss_seidel, given_factors},
                             [&](Preconditioning factor) { return includes(solver.precond_code, factor); });
}

bool is_direct(const SolverOptions& solver) { return solver.solver_choice == SolverChoice::direct; }

bool stored_by_segment(const SchemeSettings& schemes) { return schemes.storage.mode == StorageMode::by_segment; }

// Accepts the unbroken range from characteristics to implicit_n and two separate schemes beyond
// it. A new scheme outside that range must be added here or it is refused.
void require_known(AdvectionScheme scheme, const Text& heading) {
  using enum AdvectionScheme;
  if ((scheme >= characteristics && scheme <= implicit_n) || scheme == positive_upwind || scheme == positive_n) return;
  say({.fr = "{}{I3}\nINCONNUE OU NON PROGRAMMEE", .en = "{}{I3}\nUNKNOWN OR NOT IMPLEMENTED"}, heading.str(), scheme);
  // A steering file with the old number 8 gets the number of its replacement before the run stops.
  if (scheme == former_finite_volume_scheme)
    say({.fr = "LE SCHEMA VOLUMES FINIS 8 EST MAINTENANT\nLE SCHEMA N CONSERVATIF, AVEC LE NUMERO {I12}",
         .en = "THE FINITE VOLUMES SCHEME 8 IS NOW\nTHE CONSERVATIVE N-SCHEME, WITH NUMBER {I12}"},
        conservative_n);
  plante();
}

// Finite volume advection works only with matrices stored by segment, so any other storage stops
// the run. Other schemes pass with every storage mode.
void require_storage_for(AdvectionScheme scheme, const SchemeSettings& schemes) {
  if (is_finite_volume(scheme) && !stored_by_segment(schemes))
    fail({.fr = "STOCKAGE DES MATRICES = 3\nIMPOSE AVEC CONVECTEUR VOLUME FINIS",
          .en = "MATRIX STORAGE = 3\nMANDATORY WITH FINITE VOLUME ADVECTION"});
}

// A finite volume scheme for the tracers also reaches beyond them: it makes the tracers explicit
// and removes SUPG from the depth equation. Both overrides are announced, since the user may have
// asked for something else.
void check_tracer_advection(FlowSettings& settings) {
  const AdvectionScheme scheme = settings.schemes.tracers.advection_type;
  require_known(scheme, {.fr = "FORME DE LA CONVECTION DES TRACEURS : ", .en = "TYPE OF AVECTION FOR TRACERS: "});
  if (!is_finite_volume(scheme)) return;
  settings.tracers.tracer_implicitation = 0.0;
  say({.fr = "LECDON : SCHEMA VOLUMES FINIS SUR LE TRACEUR. VALEUR FORCEE : IMPLICITATION = 0.",
       .en = "LECDON : FINITE VOLUME SCHEME ON THE TRACER. IMPOSED VALUE: IMPLICITATION = 0."});
  settings.schemes.depth.supg_option = SupgOption::none;
  say({.fr = "LECDON : SCHEMA VOLUMES FINIS SUR LE TRACEUR. VALEUR FORCEE : OPTION DE SUPG = 0 POUR H",
       .en = "LECDON : FINITE VOLUME SCHEME ON THE TRACER. IMPOSED VALUE: SUPG OPTION = 0 FOR DEPTH"});
  require_storage_for(scheme, settings.schemes);
}

// Adapts the propagation step to the wave equation, then refuses velocity choices that it cannot
// handle. The mass lumping and celerity scaling given by the user are overwritten without a
// message.
void prepare_wave_equation(PropagationSettings& propagation, const VariableScheme& velocity) {
  int& code = propagation.solver.precond_code;
  // The code is a product of factors, and an even one contains the factor 2. That factor is
  // exchanged for absolute_diagonal and the rest is kept: 14 becomes 7 times absolute_diagonal.
  // Odd codes and 0 come out unchanged.
  if (code % 2 == 0) code = code / 2 * static_cast<int>(Preconditioning::absolute_diagonal);
  propagation.velocity_mass_lumping = 1.0;
  propagation.celerity_scaling = false;
  if (velocity.advection_type == AdvectionScheme::supg || velocity.advection_type == AdvectionScheme::implicit_n)
    fail({.fr = "\nAVEC LE TRAITEMENT DU SYSTEME LINEAIRE 2\nLA FORME DE LA CONVECTION DOIT ETRE EXPLICITE\n"
                "POUR LA VITESSE",
          .en = "\nWITH THE TREATMENT OF THE LINEAR SYSTEM NUMBER 2 THE ADVECTION TYPE MUST BE EXPLICIT\n"
                "FOR THE VELOCITY"});
  if (velocity.elm == Discretisation::quadratic)
    fail({.fr = "\nAVEC L'EQUATION D'ONDE\nVITESSE QUADRATIQUE NON PROGRAMMEE",
          .en = "\nWITH THE WAVE EQUATION QUADRATIC VELOCITY IS NOT IMPLEMENTED"});
}

// Both conditions of negative depth treatment 2 share this message; the second argument supplies
// the line that names the unmet one.
void require_flux_control(bool sound, const Text& otherwise) {
  if (!sound)
    fail({.fr = "TRAITEMENT DES HAUTEURS NEGATIVES=2\n{}", .en = "TREATMENT OF NEGATIVE DEPTHS=2\n{}"},
         otherwise.str());
}

}  // namespace

// Switches off work that would have no effect. Without an advection step no unknown is advected,
// whatever its own flag says, and without tracers there is nothing to diffuse.
void drop_unused_steps(FlowSettings& settings) {
  SchemeSettings& schemes = settings.schemes;
  // The loop goes over pointers because the flags must change in the settings themselves; a list
  // of the schemes would hold copies.
  if (!schemes.advection_step)
    for (VariableScheme* scheme : {&schemes.velocity, &schemes.depth, &schemes.tracers, &schemes.k_epsilon})
      scheme->advect_variable = false;
  if (settings.tracers.count() == 0) settings.tracers.tracer_diffusion = false;
}

// Has no effect unless the run uses finite volumes. The incompatible combinations stop the run
// first; then the source option and the number of subiterations are imposed without a message.
void check_finite_volumes(FlowSettings& settings) {
  using enum FiniteVolumeScheme;
  if (!settings.uses_finite_volumes()) return;
  const FiniteVolumeScheme scheme = settings.finite_volumes.scheme;
  if (several_processors() && scheme == waf) {
    const std::string rule(50, '+');
    fail({.fr = "{}\nPARALLELISME NON DISPONIBLE POUR LE SCHEMA WAF\n{}",
          .en = "{}\nPARALLEL OPTION NOT AVAILABLE FOR WAF SCHEME\n{}"},
         rule, rule);
  }
  if (settings.tracers.count() > 0 && scheme != kinetic && scheme != kinetic_second_order)
    fail({.fr = "SCHEMA DES VOLUMES FINIS = {} : SEULS LES SCHEMAS 1 ET 2 TRANSPORTENT DES TRACEURS",
          .en = "FINITE VOLUME SCHEME = {}: ONLY THE SCHEMES 1 AND 2 CARRY TRACERS"},
         scheme);
  if (settings.tracers.count() > 0 && settings.forcing.rain)
    fail({.fr = "PAS DE PLUIE AVEC DES TRACEURS EN VOLUMES FINIS", .en = "NO RAIN WITH TRACERS IN FINITE VOLUMES"});
  if (settings.coupling.with_delwaq())
    fail({.fr = "PAS DE COUPLAGE DELWAQ EN VOLUMES FINIS", .en = "NO COUPLING WITH DELWAQ IN FINITE VOLUMES"});
  // The scheme takes its sources in m³/s, and each of its calls advances the time.
  settings.schemes.source_option = SourceOption::at_node;
  settings.schemes.subiterations = 1;
}

// Brings the tidal flat option, the masking flag and the tidal flat switch into agreement.
// check_negative_depths reads the option set here and does nothing when it is none.
void settle_masking(FlowSettings& settings) {
  TidalFlatSettings& flats = settings.flats;
  // Must precede the next line: with tidal flats off, a leftover masked_elements option would
  // otherwise turn masking on. Masking asked for by the user stays on either way.
  if (!flats.tidal_flats) flats.option = TidalFlatsOption::none;
  flats.masking = flats.user_masking || flats.option == TidalFlatsOption::masked_elements;
  if (!settings.uses_finite_volumes() || !flats.tidal_flats) return;
  flats.tidal_flats = false;
  flats.option = TidalFlatsOption::none;
  say({.fr = "PAS DE TRAITEMENT DES BANCS DECOUVRANTS\n EN VOLUMES FINIS",
       .en = "NO SPECIFIC TREATMENT OF DRY ZONES\n IN FINITE VOLUMES"});
}

// One unsuitable solver among propagation, tracers and k is enough to stop the run. GMRES with a
// Crout-type preconditioning is refused for any vector length other than 1, and in parallel
// Crout-type preconditioning is refused with every solver.
void check_solvers(const FlowSettings& settings) {
  const std::array solvers = {settings.propagation.solver, settings.tracers.solver, settings.turbulence.k_solver};
  const auto gmres_with_crout = [](const SolverOptions& solver) {
    return solver.solver_choice == SolverChoice::gmres && is_crout_type(solver);
  };
  if (settings.schemes.vector_length != 1 && std::ranges::any_of(solvers, gmres_with_crout))
    fail({.fr = "MOT-CLES SOLVEURS ET PRECONDITIONNEMENTS :\nSUR MACHINE VECTORIELLE,\n"
                "NE PAS UTILISER GMRES + CROUT\n\n\n",
          .en = "KEY-WORDS SOLVERS AND PRECONDITONING:\nON VECTOR MACHINES,\nDO NOT USE GMRES + CROUT\n\n\n"});
  if (several_processors() && std::ranges::any_of(solvers, is_crout_type))
    fail({.fr = "AVEC PARALLELISME,\nPAS DE PRECONDITIONNEMENT DE TYPE CROUT\n\n\n",
          .en = "WITH PARALLELISM,\nNO CROUT-TYPE PRECONDITIONNING\n\n\n"});
  // What follows concerns direct solvers only: they need a single processor and storage by
  // segment.
  if (!std::ranges::any_of(solvers, is_direct)) return;
  if (several_processors())
    fail({.fr = "AVEC PARALLELISME,\nPAS DE SOLVEUR DIRECT\n\n\n",
          .en = "WITH PARALLELISM,\nNO DIRECT SYSTEM SOLVER\n\n\n"});
  if (!stored_by_segment(settings.schemes))
    fail({.fr = "AVEC SOLVEUR DIRECT, STOCKAGE PAR SEGMENT\nOBLIGATOIRE\n\n\n",
          .en = "WITH DIRECT SYSTEM SOLVER, EDGE-BASED STORAGE\nIS MANDATORY\n\n\n"});
}

// The SUPG option tested here can be reset to none by check_advection when the tracers use finite
// volumes, so the outcome depends on which of the two runs first.
void check_delwaq_schemes(const FlowSettings& settings) {
  if (!settings.coupling.with_delwaq()) return;
  if (!stored_by_segment(settings.schemes))
    fail({.fr = "AVEC COUPLAGE DELWAQ, STOCKAGE PAR SEGMENT\nOBLIGATOIRE\n\n\n",
          .en = "WITH COUPLING WITH DELWAQ, EDGE-BASED STORAGE\nIS MANDATORY\n\n\n"});
  if (settings.schemes.velocity.elm == Discretisation::quasi_bubble)
    fail({.fr = "AVEC COUPLAGE DELWAQ, VITESSE QUASI-BULLE\nINTERDITE\n\n\n",
          .en = "WITH COUPLING WITH DELWAQ, QUASI-BUBBLE VELOCITIES\nIS NOT ALLOWED\n\n\n"});
  if (settings.schemes.depth.supg_option != SupgOption::none)
    fail({.fr = "AVEC COUPLAGE DELWAQ, DECENTREMENT SUPG SUR H\nIMPOSSIBLE, MODIFIER LE MOT-CLE : OPTION DE SUPG\n\n",
          .en = "WITH COUPLING WITH DELWAQ, SUPG UPWINDING ON H\nIS FORBIDDEN, CHECK KEY-WORD: SUPG OPTION\n\n"});
}

// The scheme numbers of tracers and of k and epsilon are examined only if the run has these
// unknowns; an unknown number for an absent one is ignored. The velocity is always checked.
void check_advection(FlowSettings& settings) {
  const SchemeSettings& schemes = settings.schemes;
  require_known(schemes.velocity.advection_type,
                {.fr = "FORME DE LA CONVECTION POUR LA VITESSE : ", .en = "TYPE OF AVECTION FOR VELOCITY: "});
  if (settings.tracers.count() > 0) check_tracer_advection(settings);
  require_storage_for(schemes.velocity.advection_type, schemes);
  if (!settings.turbulence.keps_on()) return;
  require_known(schemes.k_epsilon.advection_type,
                {.fr = "FORME DE LA CONVECTION DE K ET EPSILON : ", .en = "TYPE OF AVECTION FOR K AND EPSILON: "});
  require_storage_for(schemes.k_epsilon.advection_type, schemes);
}

// The tests look at the discretisations as requested, up to the finite volume branch that may
// replace them; the last test sees the replaced values.
void check_discretisations(FlowSettings& settings) {
  using enum Discretisation;
  SchemeSettings& schemes = settings.schemes;
  if (schemes.velocity.elm != schemes.depth.elm && is_crout_type(settings.propagation.solver))
    fail({.fr = "AVEC DISCRETISATION DIFFERENTE DE H ET DE U\nPAS DE PRECONDITIONNEMENT DE TYPE CROUT\n\n\n",
          .en = "WITH A DIFFERENT DISCRETIZATION OF H AND U\nNO CROUT-TYPE PRECONDITIONNING\n\n\n"});
  if (schemes.depth.elm == quasi_bubble)
    fail({.fr = "\nPAS DE DISCRETISATION QUASI-BULLE SUR LA HAUTEUR",
          .en = "\nNO QUASI-BUBBLE DISCRETISATION FOR DEPTH"});
  // In parallel, check_storage replaces the frontal product by the ordinary one, so this
  // combination is refused or accepted depending on whether that has already happened.
  if ((schemes.velocity.elm == quasi_bubble || schemes.tracers.elm == quasi_bubble) &&
      schemes.storage.product == ProductOption::frontal)
    fail({.fr = "\nPRODUIT FRONTAL NON PROGRAMME AVEC QUASI-BULLE",
          .en = "\nFRONTAL PRODUCT NOT IMPLEMENTED FOR QUASI-BUBBLE"});
  // Velocity and depth are made linear together, so that the two keep the same discretisation.
  if (settings.uses_finite_volumes() && schemes.velocity.elm == quasi_bubble) {
    schemes.velocity.elm = schemes.depth.elm = linear;
    say({.fr = "PAS DE QUASI-BULLE EN VOLUMES FINIS", .en = "NO QUASI-BUBBLE IN FINITE VOLUMES"});
  }
  // The depth is left out because a quasi-bubble depth has already stopped the run. A quadratic
  // velocity (13) with quasi-bubble tracers (12), for example, is refused.
  const std::array others = {schemes.velocity.elm, schemes.tracers.elm, schemes.k_epsilon.elm};
  if (schemes.largest_discretisation() == quadratic && std::ranges::count(others, quasi_bubble) > 0)
    fail({.fr = "DISCRETISATIONS DES INCONNUES : 12 ET 13 NE VONT PAS ENSEMBLE",
          .en = "DISCRETISATIONS OF THE UNKNOWNS: 12 AND 13 CANNOT BE USED TOGETHER"});
}

// The former mode 2 has no automatic replacement and stops the run, while a frontal product in
// parallel is only swapped for the ordinary one, with a message.
void check_storage(MatrixStorage& storage) {
  if (storage.mode == former_storage)
    fail({.fr = "STOCKAGE DES MATRICES = 2\nSUPPRIME DEPUIS LA VERSION 5.1\n"
                "ESSAYER LE STOCKAGE PAR SEGMENTS (3) A LA PLACE",
          .en = "MATRIX STORAGE = 2\nSUPPRESSED SINCE VERSION 5.1\nTRY EDGE-BASED STORAGE (3) INSTEAD"});
  if (!several_processors() || storage.product != ProductOption::frontal) return;
  storage.product = ProductOption::ordinary;
  say({.fr = "PRODUIT FRONTAL\nNON PROGRAMME EN PARALLELISME\nL'OPTION 1 EST CHOISIE A LA PLACE",
       .en = "FRONTAL PRODUCT\nNOT IMPLEMENTED WITH PARALLELISM\nOPTION 1 IS TAKEN INSTEAD"});
}

// The coupled system needs no further check. Anything else must be the wave equation, which
// excludes parameter estimation and Boussinesq; only after these tests are the propagation
// settings adapted to it.
void check_linear_system(FlowSettings& settings) {
  const LinearSystem solsys = settings.propagation.solsys;
  if (solsys == LinearSystem::coupled) return;
  if (solsys != LinearSystem::wave_equation)
    fail({.fr = "\nLE TRAITEMENT DU SYSTEME LINEAIRE :{I6} \nDOIT ETRE EGAL A 1 OU 2",
          .en = "\nTHE TREATMENT OF THE LINEAR SYSTEM:{I6} \nMUST BE EQUAL TO 1 OR 2"},
         solsys);
  if (settings.estimation.wanted())
    fail({.fr = "TRAITEMENT DU SYSTEME LINEAIRE OBLIGATOIREMENT 1\nEN MODE ESTIMATION DE PARAMETRES                ",
          .en = "TREATMENT OF THE LINEAR SYSTEM MUST BE 1\nIN PARAMETER ESTIMATION MODE            "});
  if (settings.equations == Equations::boussinesq)
    fail({.fr = "TRAITEMENT DU SYSTEME LINEAIRE 2\nET BOUSSINESQ SONT INCOMPATIBLES",
          .en = "TREATMENT OF THE LINEAR SYSTEM 2\nAND BOUSSINESQ ARE NOT COMPATIBLE"});
  prepare_wave_equation(settings.propagation, settings.schemes.velocity);
}

// Depth and velocity are tested separately, so the message can name the unknown at fault. A value
// of 0.5 passes and 0.49 stops the run.
void check_implicitations(const PropagationSettings& propagation) {
  const auto check = [](double implicitation, const Text& unknown) {
    if (implicitation < 0.5)
      fail({.fr = "\nL'IMPLICITATION POUR {} :{G16.7} \nDOIT ETRE SUPERIEURE A 0.5",
            .en = "\nIMPLICITATION FOR {}:{G16.7} \nMUST BE GREATER THAN 0.5"},
           unknown.str(), implicitation);
  };
  check(propagation.depth_implicitation, {.fr = "LA HAUTEUR", .en = "DEPTH"});
  check(propagation.velocity_implicitation, {.fr = "LA VITESSE", .en = "VELOCITY"});
}

// Applies to two tidal flat options only. Flux control brings its own requirements; without it,
// the corrected gradient excludes the positive edge-based advection schemes, while masked elements
// are not restricted further.
void check_negative_depths(const FlowSettings& settings) {
  const TidalFlatsOption option = settings.flats.option;
  if (option != TidalFlatsOption::corrected_gradient && option != TidalFlatsOption::masked_elements) return;
  const SchemeSettings& schemes = settings.schemes;
  if (settings.flats.negative_depth_treatment == NegativeDepthTreatment::flux_control) {
    // The lumping is a real number, so it is compared with a tolerance of 0.01: 0.995 counts as 1,
    // but 0.98 does not.
    require_flux_control(
        std::abs(settings.propagation.depth_mass_lumping - 1.0) <= 0.01,
        {.fr = "MASS-LUMPING SUR H DOIT ETRE EGAL A 1.", .en = "MASS-LUMPING ON H MUST BE EQUAL TO 1."});
    require_flux_control(settings.propagation.continuity_correction, {.fr = "CORRECTION DE CONTINUITE=OUI OBLIGATOIRE",
                                                                      .en = "CONTINUITY CORRECTION=YES MANDATORY"});
  } else if (option == TidalFlatsOption::corrected_gradient &&
             std::ranges::any_of(std::array{schemes.velocity, schemes.tracers, schemes.k_epsilon},
                                 is_positive_edge_based, &VariableScheme::advection_type)) {
    fail({.fr = "AVEC LES SCHEMAS DE CONVECTION\n{I12}{I12} OU {I12}\nTRAITEMENT DES HAUTEURS NEGATIVES\n"
                "DOIT ETRE EGAL A 2",
          .en = "WITH ADVECTION SCHEMES\n{I12}{I12} OR {I12}\nTREATMENT OF NEGATIVE DEPTHS\nMUST BE EQUAL TO 2"},
         AdvectionScheme::positive_upwind, AdvectionScheme::positive_n, AdvectionScheme::positive_psi);
  }
}

}  // namespace quirval::hydro
