/*
 * Carries the numbered keywords of the steering file into the sediment settings, with the range
 * that each value must keep. `sediment_settings_from` calls one binder for each group, and their
 * order matters: the classes need the physical constants and the choice of a mixed sediment, and
 * the sorting needs the number of classes and the graphic period. Values that depend on others are
 * completed right after they are bound. `bind_mud_layers` is a separate step, for it depends on
 * settings that the checks may still change.
 */
#include "sediment/setup/keywords/sediment_keywords.h"

#include <algorithm>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "frame/text/strings.h"
#include "sediment/setup/grain_laws.h"
#include "steering/binding.h"

namespace quirval::sediment {
namespace {

// A different count is only reported. The run keeps the processors it already has, and the keyword
// changes nothing.
void compare_processor_counts(int asked) {
  if (asked == nproc()) return;
  say({.fr = "NOMBRE DE PROCESSEURS PARALLELES DIFFERENT :\nDEJA DECLARE (CAS DE COUPLAGE ?) :{I12}\n"
             "DUNARIS :{I12}\nLA VALEUR {I12} EST GARDEE",
       .en = "DIFFERENT NUMBER OF PARALLEL PROCESSORS:\nDECLARED BEFORE (CASE OF COUPLING ?):{I12}\n"
             "DUNARIS :{I12}\nVALUE {I12} IS KEPT"},
      nproc(), asked, nproc());
}

void bind_general(const Keywords& keywords, SedimentSettings& settings) {
  PhysicalConstants& physics = settings.physics;
  FrictionSettings& friction = settings.friction;
  bind_integers(keywords, {{11, settings.tidal_flats_option, between(0, 2)},
                           {12, settings.vector_length, at_least(1)},
                           {33, settings.storage.product, one_of({1, 2})},
                           {34, settings.storage.mode, one_of({1, 3})},
                           {37, friction.friction_law},
                           {44, settings.sed_debug},
                           {46, friction.skin_friction_option, between(0, 2)},
                           {47, friction.roughness_predictor_option},
                           {54, settings.positive_max_iter, at_least(1)}});
  // The lower bound of the sediment density is the water density read from the same steering file,
  // not a constant. Grains must be heavier than water, or the settling laws would take the root of
  // a negative number.
  bind_reals(keywords, {{2, physics.water_density, above(0)},
                        {3, physics.sediment_density, above(keywords.real(2))},
                        {7, friction.friction_coefficient, at_least(0)},
                        {8, physics.gravity, above(0)},
                        {9, physics.sed_zero, at_least(0)},
                        {10, physics.water_viscosity, above(0)},
                        {11, physics.depth_threshold, above(0)},
                        {24, friction.skin_roughness_ratio, above(0)}});
  bind_logicals(keywords, {{10, settings.wave_effects}, {14, settings.continued}, {26, friction.roughness_predictor}});
  // The logical keyword has the last word: when it is false, the option bound above is discarded.
  if (!keywords.logical(3)) settings.tidal_flats_option = TidalFlatsOption::none;
  // The predictor writes a roughness, so it imposes the law that reads one, whatever law was
  // given.
  if (friction.roughness_predictor) friction.friction_law = FrictionLaw::nikuradse;
}

// Zero steps or cycles are accepted, but a step must have at least one subiteration, and the time
// step and cycle length must be positive.
void bind_time_loop(const Keywords& keywords, StandAloneSettings& alone, CouplingSettings& coupling) {
  bind_integers(keywords, {{3, alone.step_count, at_least(0)},
                           {4, alone.cycle_count, at_least(0)},
                           {14, alone.subiteration_count, at_least(1)},
                           {38, coupling.constant_flow_iterations}});
  bind_reals(keywords, {{1, alone.critical_evolution_ratio, at_least(0)},
                        {12, alone.time_step, above(0)},
                        {13, alone.start_time},
                        {14, alone.cycle_length, above(0)},
                        {23, coupling.constant_flow_ratio, at_least(0)},
                        {262, coupling.coupled_step_factor, above(0)}});
  bind_logicals(keywords, {{2, alone.steady_flow}, {12, coupling.constant_flow}, {25, coupling.dredging}});
}

void bind_output(const Keywords& keywords, OutputSettings& output) {
  DateTime& date = output.start_date;
  // A pair in braces names a keyword and the position of the value in its list: the date and the
  // time are lists of three, the origin a list of two.
  bind_integers(keywords, {{6, output.graphic_period, at_least(1)},
                           {7, output.listing_period, at_least(1)},
                           {{15, 0}, date.year},
                           {{15, 1}, date.month},
                           {{15, 2}, date.day},
                           {{16, 0}, date.hour},
                           {{16, 1}, date.minute},
                           {{16, 2}, date.second},
                           {23, output.private_count, at_least(0)},
                           {42, output.ctrlsc, at_least(1)},
                           {{43, 0}, output.origin_x},
                           {{43, 1}, output.origin_y}});
  bind_logicals(keywords, {{1, output.mass_balance}, {4, output.validation}});
  bind_texts(keywords, {{1, output.title, cut_to(72)}});
  // The steering file numbers points from 1 and the code from 0. The bound of 1 above keeps the
  // lowest index at 0.
  for (int& point : output.ctrlsc) --point;
}

void bind_bedload(const Keywords& keywords, BedloadSettings& bedload) {
  bind_integers(keywords, {{2, bedload.icf},
                           {21, bedload.rigid_bed_method},
                           {39, bedload.slope_formula, between(0, 2)},
                           {40, bedload.deviation_formula, between(0, 2)},
                           {253, bedload.hiding_formula}});
  bind_reals(keywords, {{16, bedload.slope_beta},
                        {26, bedload.deviation_beta},
                        {27, bedload.bijker_coefficient},
                        {51, bedload.boundary_solid_discharges},
                        {260, bedload.mpm_coefficient},
                        {261, bedload.secondary_currents_alpha}});
  bind_logicals(keywords, {{8, bedload.charr}, {16, bedload.secondary_currents}, {253, bedload.finite_volumes}});
  // One logical keyword governs both slope effects. When it is false, their formulas are cleared
  // even if they were given, and `check_formula` then no longer asks for a nonzero deviation beta.
  if (keywords.logical(22)) return;
  bedload.slope_formula = SlopeFormula::none;
  bedload.deviation_formula = DeviationFormula::none;
}

void bind_suspension(const Keywords& keywords, SuspensionSettings& suspension) {
  SolverOptions& solver = suspension.solver;
  bind_integers(keywords, {{22, suspension.fv_dirichlet_option, between(1, 2)},
                           {25, suspension.advection_scheme},
                           {26, solver.solver_choice, between(1, 9)},
                           {27, solver.krylov_dimension, at_least(1)},
                           {28, solver.precond_code, at_least(0)},
                           {29, solver.max_iterations, at_least(1)},
                           {31, suspension.diffusion_option, between(1, 2)},
                           {32, suspension.supg_option, between(0, 2)},
                           {35, suspension.dispersion_option},
                           {41, suspension.icq}});
  bind_reals(keywords, {{18, suspension.implicitation, between(0, 1)},
                        {19, suspension.dispersion_longitudinal, at_least(0)},
                        {20, suspension.dispersion_transverse, at_least(0)},
                        {21, solver.accuracy, at_least(0)},
                        {31, suspension.boundary_concentrations}});
  // The suspension flag is not final here: `settle_processes` turns it on for a mixed sediment.
  bind_logicals(keywords, {{7, suspension.on},
                           {15, suspension.equilibrium_inflow},
                           {17, suspension.mass_concentration},
                           {18, suspension.convection_correction},
                           {21, suspension.diffusion},
                           {27, suspension.with_beta_factor}});
}

void bind_bed(const Keywords& keywords, BedSettings& bed, MudSettings& mud) {
  int mud_layer_count = 0;
  bind_integers(keywords, {{45, mud_layer_count, at_least(1)},
                           {48, mud.consolidation_model, between(1, 3)},
                           {251, bed.layer_count, at_least(1)}});
  // Two keywords give a number of layers and the larger one wins: 3 from one and 10 from the other
  // make 10. Arrays sized by layer must wait for this line.
  bed.layer_count = std::max(bed.layer_count, mud_layer_count);
  // The upper bound of the porosity keeps the solid share, 1 minus porosity, away from zero. The
  // friction angle may not be zero.
  bind_reals(keywords, {{5, bed.porosity, between(0, 0.99)},
                        {25, bed.friction_angle, {.lowest = 0, .highest = 90, .lowest_excluded = true}},
                        {36, mud.deposition_velocity, at_least(0)},
                        {37, mud.erosion_constant, at_least(0)},
                        {38, mud.conc_limit_1, above(0)},
                        {39, mud.permeability_exponent},
                        {50, mud.conc_limit_2, above(0)},
                        {259, bed.elay0, above(0)}});
  bind_logicals(keywords, {{11, bed.constant_active_layer},
                           {20, bed.sediment_slide},
                           {23, mud.consolidation},
                           {24, bed.mixed_sediment},
                           {28, bed.static_bed}});
}

/// The points whose profiles are written; 0 asks for the result files of all profiles.
void lecdon_split(const Keyword& keyword, std::string_view list, SortingSettings& sorting) {
  // The list "12 0 45" stores the points 11 and 44, counted from 0, and turns on the result files.
  // A negative number adds nothing, and a word that is not an integer stops the run with the name
  // of the keyword.
  for (const std::string_view word : split_words(list, " \t;|")) {
    const std::optional<int> point = parse_integer(word);
    if (!point) fail({.fr = "{} : {} N'EST PAS UN ENTIER", .en = "{}: {} IS NOT AN INTEGER"}, keyword.name, word);
    if (*point == 0) sorting.cvsp_result_output = true;
    if (*point > 0) sorting.cvsp_nodes.push_back(*point - 1);
  }
}

void bind_sorting(const Keywords& keywords, SedimentSettings& settings) {
  SortingSettings& sorting = settings.sorting;
  bind_integers(keywords, {{49, sorting.pro_max_max},
                           {50, sorting.profile_output_period, at_least(0)},
                           {52, sorting.alt_formula},
                           {53, sorting.on}});
  // Raises the limit of points in a profile to a floor that grows with the classes: 24 for five of
  // them. The classes must therefore be bound before.
  sorting.pro_max_max = std::max(sorting.pro_max_max, 4 * settings.class_count() + 4);
  // Zero stands for the period of the graphic output, which `bind_output` has already read.
  if (sorting.profile_output_period == 0) sorting.profile_output_period = settings.output.graphic_period;
  lecdon_split(keywords.at(KeywordType::text, 51), keywords.text(51), sorting);
}

/// Value `grain` of a list whose last value serves for the remaining classes, if the steering file gives that list.
void take_repeating(const Keywords& keywords, int index, int grain, double& member) {
  // Without the keyword the member keeps its value, here the one that `grain_class` computed.
  if (!keywords.given(KeywordType::real, index)) return;
  // Two values for four classes are taken as first, second, second, second. The outer maximum
  // keeps the position at 0 if the list is empty.
  const int last = std::max(keywords.size(KeywordType::real, index) - 1, 0);
  bind_reals(keywords, {{{index, std::min(grain, last)}, member, at_least(0)}});
}

GrainClass read_class(const Keywords& keywords, int grain, const PhysicalConstants& physics) {
  double diameter = 0.0;
  // The diameters come from keyword 28 if it is given and from keyword 4 otherwise. They must be
  // positive because the laws divide by them.
  bind_reals(keywords, {{{keywords.given(KeywordType::real, 28) ? 28 : 4, grain}, diameter, above(0)}});
  // The laws fill the class first, so that the values given below replace theirs and not the
  // reverse.
  GrainClass read = grain_class(diameter, physics);
  take_repeating(keywords, 6, grain, read.critical_shields);
  take_repeating(keywords, 22, grain, read.settling_velocity);
  // Unlike the two lists above, this one does not repeat its last value: each class reads its own
  // position.
  if (keywords.given(KeywordType::real, 255)) bind_reals(keywords, {{{255, grain}, read.d90, above(0)}});
  bind_reals(keywords, {{{30, grain}, read.initial_concentration, at_least(0)},
                        {{253, grain}, read.hiding},
                        {{258, grain}, read.initial_fraction, at_least(0)}});
  bind_logicals(keywords, {{if_present(19, grain), read.cohesive}});
  return read;
}

// A mixed sediment has exactly two classes, sand and mud, and the keyword for their number is then
// not read. `bind_bed` must have set that choice before.
void bind_classes(const Keywords& keywords, SedimentSettings& settings) {
  const int count = settings.bed.mixed_sediment ? 2 : keywords.integer(252);
  if (count > max_classes)
    fail({.fr = "\nLE NOMBRE MAXIMUM DE CLASSES DE SEDIMENTS EST {I2}\n",
          .en = "\nTHE MAXIMUM NUMBER OF SEDIMENT CLASSES IS{I2}\n"},
         max_classes);
  // Removes whatever classes the settings held by default; otherwise those read would be added
  // behind them.
  settings.classes.clear();
  for (int grain = 0; grain < count; ++grain) settings.classes.push_back(read_class(keywords, grain, settings.physics));
}

}  // namespace

void bind_sediment_files(const Keywords& keywords, SedimentFiles& files) {
  using enum SedimentFile;
  bind_files(keywords, files,
             {{dnrgeo, "DNRGEO", 6, 39},
              {dnrcli, "DNRCLI", 9},
              {dnrhyd, "DNRHYD", 29, 32},
              {dnrpre, "DNRPRE", 11, 34},
              {dnrres, "DNRRES", 12, 31},
              {dnrfon, "DNRFON", 16},
              {dnrref, "DNRREF", 22, 33},
              {dnrmaf, "DNRMAF", 27},
              {dnrcou, "DNRCOU", 30, 35},
              {dnrsec, "DNRSEC", 36},
              {dnrseo, "DNRSEO", 37},
              {dnrliq, "DNRLIQ", 38}});
}

SedimentSettings sediment_settings_from(const Keywords& keywords, Caller caller) {
  SedimentSettings settings = {.caller = caller};
  compare_processor_counts(keywords.integer(24));
  bind_general(keywords, settings);
  bind_time_loop(keywords, settings.stand_alone, settings.coupling);
  bind_output(keywords, settings.output);
  bind_bedload(keywords, settings.bedload);
  bind_suspension(keywords, settings.suspension);
  bind_bed(keywords, settings.bed, settings.mud);
  // Comes after `bind_general`, whose gravity, viscosity and densities enter the settling and
  // Shields laws of each class.
  bind_classes(keywords, settings);
  bind_sorting(keywords, settings);
  // Comes after `bind_bedload`, to override its keyword. A 3D flow supplies its own velocity near
  // the bed, so the correction for secondary currents is left out.
  if (caller == Caller::flow_3d) settings.bedload.secondary_currents = false;
  return settings;
}

// Call it once layer count, consolidation and suspension are final. With a mixed sediment and
// suspension not yet forced on by `settle_processes`, the critical stresses would be read as
// optional and without their bound.
void bind_mud_layers(const Keywords& keywords, SedimentSettings& settings) {
  MudSettings& mud = settings.mud;
  const auto bind = [&](int index, std::vector<double>& values, bool needed, const ValueRule& rule) {
    // One value for each layer, starting from zero, which also discards the values of an earlier
    // call.
    values.assign(settings.bed.layer_count, 0.0);
    for (int layer = 0; layer < settings.bed.layer_count; ++layer) {
      // A value that the run needs is bound with its rule. One that it does not need is optional
      // and has no range to keep, so a steering file for another kind of bed can still be read.
      if (needed)
        bind_reals(keywords, {{{index, layer}, values[layer], rule}});
      else
        bind_reals(keywords, {{if_present(index, layer), values[layer]}});
    }
  };
  bind(32, mud.concentration, settings.mud_bed(), above(0));
  // The transfer rates matter only to the mass transfer model; the other consolidation models
  // leave them optional.
  bind(33, mud.mass_transfer, mud.consolidation && mud.consolidation_model == ConsolidationModel::mass_transfer,
       at_least(0));
  bind(34, mud.critical_stress, settings.mud_bed() && settings.suspension.on, at_least(0));
}

}  // namespace quirval::sediment
