/*
 * Fills FlowSettings and the files of the flow from the keywords of the steering file. A keyword
 * is known by its type and its index within that type, so integer 3 and real 3 are different
 * keywords. flow_settings_from first runs one table per type, which pairs an index with a
 * destination and often a range, then builds the parts that need more than a plain copy: schemes,
 * solvers, equations, tracers, sources and output variables. Some of these read values bound
 * before them, so the order of calls counts. Rules between several values, or between values and
 * files, are left to check_flow_settings.
 */
#include "hydro/setup/keywords/flow_keywords.h"

#include "frame/morevan/header.h"
#include "frame/parallel.h"
#include "frame/stop.h"
#include "hydro/setup/keywords/output_table.h"
#include "steering/binding.h"

namespace quirval::hydro {
namespace {

using enum KeywordType;

// The largest value accepted for private_array_count, integer keyword 54.
constexpr int max_private_arrays = 256;

// Ties a file's slot to its logical name and to the text keyword that gives its path; four rows
// carry a further index. bind_flow_files hands the whole table on, while file_keyword searches it
// by slot and stops at the first match, so a slot should stand in one row. A file that
// check_output_files may ask for must have its row here.
const std::initializer_list<FileBinding> file_keywords = {
    {FlowFile::q2dgeo, "Q2DGEO", 6, 27},  {FlowFile::q2dpre, "Q2DPRE", 10, 29}, {FlowFile::q2dcli, "Q2DCLI", 9},
    {FlowFile::q2dres, "Q2DRES", 11, 28}, {FlowFile::q2dfon, "Q2DFON", 15},     {FlowFile::q2dbi1, "Q2DBI1", 17},
    {FlowFile::q2dbi2, "Q2DBI2", 18},     {FlowFile::q2dfo1, "Q2DFO1", 19},     {FlowFile::q2dfo2, "Q2DFO2", 20},
    {FlowFile::q2drbi, "Q2DRBI", 24},     {FlowFile::q2drfo, "Q2DRFO", 25},     {FlowFile::q2dref, "Q2DREF", 37, 78},
    {FlowFile::q2dimp, "Q2DIMP", 38},     {FlowFile::q2dcof, "Q2DCOF", 63},     {FlowFile::q2dmab, "Q2DMAB", 73},
    {FlowFile::q2dvef, "Q2DVEF", 75},     {FlowFile::q2dsec, "Q2DSEC", 79},     {FlowFile::q2dseo, "Q2DSEO", 80},
    {FlowFile::q2dmig, "Q2DMIG", 81},     {FlowFile::q2dhar, "Q2DHAR", 83},     {FlowFile::q2dtid, "Q2DTID", 84},
    {FlowFile::q2dbdd, "Q2DBDD", 85},     {FlowFile::q2dbb1, "Q2DBB1", 86},     {FlowFile::q2dbb2, "Q2DBB2", 87},
    {FlowFile::q2dflo, "Q2DFLO", 92},     {FlowFile::q2dseu, "Q2DSEU", 88},     {FlowFile::q2dsip, "Q2DSIP", 89},
    {FlowFile::q2dbus, "Q2DBUS", 90},     {FlowFile::q2dbrc, "Q2DBRC", 91},     {FlowFile::q2ddl1, "Q2DDL1", 64},
    {FlowFile::q2ddl2, "Q2DDL2", 65},     {FlowFile::q2ddl3, "Q2DDL3", 66},     {FlowFile::q2ddl4, "Q2DDL4", 67},
    {FlowFile::q2ddl5, "Q2DDL5", 68},     {FlowFile::q2ddl6, "Q2DDL6", 69},     {FlowFile::q2ddl7, "Q2DDL7", 70},
    {FlowFile::q2ddl8, "Q2DDL8", 72},     {FlowFile::q2ddl9, "Q2DDL9", 76},     {FlowFile::q2dl10, "Q2DL10", 77},
    {FlowFile::q2dl11, "Q2DL11", 71},
};

// A plain index binds a whole keyword, a pair such as {41, 1} one value of a list, counted from 0:
// here the month of the starting date. Rows without a range set no limit at this point; for
// keywords 29, 61, 66, 73 and 87 check_options_in_use sets one when the feature is on.
void bind_integer_keywords(const Keywords& keywords, FlowSettings& s) {
  // Two keywords can set the listing period: 64 wins when it was given, otherwise 2 is read. One
  // row of the table serves both, with the same lower limit of 1.
  const int listing_period = keywords.given(integer, 64) ? 64 : 2;
  bind_integers(keywords, {
                              {1, s.output.graphic_period, at_least(1)},
                              {listing_period, s.output.listing_period, at_least(1)},
                              {3, s.time.number_of_steps, at_least(0)},
                              {6, s.structures.tube_count, at_least(0)},
                              {7, s.turbulence.iturb, between(1, 4)},
                              {8, s.friction.friction_law, between(0, 7)},
                              {15, s.propagation.iordrh, between(0, 2)},
                              {21, s.schemes.subiterations, at_least(1)},
                              {22, s.output.first_graphic_step},
                              {23, s.output.first_listed_step},
                              {27, s.friction.wall_turbulence_regime, between(1, 2)},
                              {28, s.particles.max_floats, at_least(0)},
                              {29, s.particles.float_printout_period},
                              {30, s.particles.lagrangian_drifts, at_least(0)},
                              {31, s.geometry.bottom_smoothings, at_least(0)},
                              {35, s.flats.option, between(0, 3)},
                              {36, s.schemes.vector_length, at_least(1)},
                              {38, s.propagation.iordru, between(0, 2)},
                              {39, s.start.restart_record, at_least(0)},
                              {40, s.schemes.storage.mode, between(1, 3)},
                              {{41, 0}, s.time.origin.year, between(-9999, 9999)},
                              {{41, 1}, s.time.origin.month, between(1, 12)},
                              {{41, 2}, s.time.origin.day, between(1, 31)},
                              {{42, 0}, s.time.origin.hour, between(0, 24)},
                              {{42, 1}, s.time.origin.minute, between(0, 60)},
                              {{42, 2}, s.time.origin.second, between(0, 60)},
                              {43, s.schemes.storage.product, between(1, 2)},
                              {44, s.monitoring.ctrlsc, at_least(1)},
                              {45, s.structures.weir_count, at_least(0)},
                              {46, s.structures.culvert_count, at_least(0)},
                              {47, s.boundaries.liquid_boundary_option, between(1, 2)},
                              {48, s.propagation.solsys},
                              {50, s.boundaries.velocity_profiles, between(1, 5)},
                              {51, s.tracers.tracer_diffusion_option, between(1, 2)},
                              {52, s.turbulence.velocity_diffusion_option, between(1, 2)},
                              {53, s.schemes.source_option, between(1, 2)},
                              {54, s.output.private_array_count, between(0, max_private_arrays)},
                              {56, s.forcing.wave_record, at_least(1)},
                              {57, s.estimation.identification_method, between(0, 3)},
                              {58, s.monitoring.listed_points, at_least(1)},
                              {59, s.estimation.cost_function_option, between(1, 2)},
                              {60, s.estimation.max_iterations, at_least(0)},
                              {61, s.coupling.percou},
                              {62, s.finite_volumes.scheme, between(0, 6)},
                              {63, s.friction.max_friction_zones, at_least(0)},
                              {{65, 0}, s.geometry.origin_x},
                              {{65, 1}, s.geometry.origin_y},
                              {66, s.delwaq.delwaq_period},
                              {68, s.boundaries.stage_discharge_options, between(0, 1)},
                              {69, s.output.debug_level},
                              {70, s.flats.negative_depth_treatment, between(0, 2)},
                              {71, s.friction.hfrot, between(1, 2)},
                              {72, s.friction.wall_friction_law, between(0, 7)},
                              {73, s.coupling.wave_coupling_period},
                              {74, s.tracers.fv_dirichlet, between(0, 1)},
                              {75, s.tide.tidal_bc_option, at_least(0)},
                              {76, s.start.fault_displacement, between(0, 1)},
                              {77, s.tide.tidal_database},
                              {78, s.tide.geo_system},
                              {79, s.tide.geo_zone},
                              {81, s.geometry.projection},
                              {82, s.particles.algae_type, between(1, 4)},
                              {83, s.schemes.characteristics_option, at_least(1)},
                              {84, s.schemes.max_positive_depth_iterations, at_least(1)},
                              {85, s.particles.stochastic_diffusion, between(0, 1)},
                              {86, s.schemes.weak_characteristics_points},
                              {87, s.structures.weir_type},
                          });
  // The steering file counts points from 1 and the program from 0: point 12 becomes 11. The limit
  // at_least(1) in the table keeps the results from being negative. The shift belongs right after
  // the binding and must be made once.
  for (int& point : s.monitoring.ctrlsc) --point;
  for (int& point : s.monitoring.listed_points) --point;
}

// above(0) excludes 0 and at_least(0) admits it. The time step needs the first, because
// count_steps divides by it. Rows marked if_present leave the destination as it was where the
// keyword has no value, so the default held by the settings survives.
void bind_real_keywords(const Keywords& keywords, FlowSettings& s) {
  // Some values bound here are provisional: check_density replaces water_density when density
  // effects are on, and count_steps may use the duration to raise number_of_steps.
  bind_reals(keywords, {
                           {1, s.time.flow_time_step, above(0)},
                           {2, s.forcing.gravity, above(0)},
                           {4, s.friction.friction_coefficient, at_least(0)},
                           {5, s.forcing.coriolis_coefficient},
                           {7, s.forcing.wind_component_x},
                           {8, s.forcing.wind_component_y},
                           {10, s.tracers.tracer_diffusivity, at_least(0)},
                           {12, s.tracers.tracer_implicitation, between(0, 1)},
                           {13, s.turbulence.velocity_diffusivity, at_least(0)},
                           {if_present(15), s.monitoring.limit_values},
                           {16, s.flats.negative_depth_threshold, at_most(0)},
                           {17, s.propagation.depth_implicitation},
                           {18, s.propagation.velocity_implicitation},
                           {19, s.propagation.diffusion_implicitation, between(0, 1)},
                           {20, s.propagation.depth_mass_lumping, between(0, 1)},
                           {21, s.propagation.velocity_mass_lumping, between(0, 1)},
                           {22, s.flats.dry_threshold},
                           {26, s.propagation.linearisation_depth, at_least(0)},
                           {27, s.forcing.water_density, above(0)},
                           {28, s.geometry.geographic_origin.latitude},
                           {29, s.friction.wall_roughness, at_least(0)},
                           {30, s.boundaries.prescribed_discharges},
                           {31, s.boundaries.prescribed_elevations},
                           {32, s.boundaries.prescribed_velocities},
                           {33, s.start.initial_elevation},
                           {34, s.start.initial_depth},
                           {35, s.boundaries.prescribed_tracers},
                           {if_present(41), s.monitoring.steady_tolerances},
                           {42, s.forcing.mean_temperature},
                           {45, s.time.duration, at_least(0)},
                           {47, s.turbulence.elder_coefficients, at_least(0)},
                           {48, s.geometry.geographic_origin.longitude},
                           {50, s.time.desired_courant, above(0)},
                           {51, s.monitoring.fourier_periods, above(0)},
                           {52, s.estimation.tolerances},
                           {53, s.friction.ndef, at_least(0)},
                           {54, s.friction.vegetation_diameter, at_least(0)},
                           {55, s.friction.vegetation_spacing, at_least(0)},
                           {56, s.forcing.wind_min_depth},
                           {57, s.flats.thin_layer_threshold, at_least(0)},
                           {58, s.propagation.wave_equation_theta, between(0, 1)},
                           {59, s.monitoring.fourier_window},
                           {60, s.finite_volumes.newmark_coefficient, between(0, 1)},
                           {61, s.forcing.rain_rate},
                           {62, s.start.fault_parameters},
                           {64, s.tide.tidal_range_coefficient},
                           {65, s.tide.tidal_velocity_coefficient},
                           {66, s.tide.sea_level_offset},
                           {68, s.particles.algae_diameter, above(0)},
                           {69, s.particles.algae_density, above(0)},
                           {70, s.particles.algae_thickness, above(0)},
                           {71, s.schemes.characteristics_lumping, between(0, 1)},
                       });
}

// Some of these flags may be switched on later whatever the steering file says: coriolis by the
// tide-generating force, and wave_driven_currents by a coupling with waves.
void bind_logical_keywords(const Keywords& keywords, FlowSettings& s) {
  // Keyword 1 asks for a continued computation, the opposite of what the field holds, so it is
  // inverted by hand instead of standing in the table.
  s.start.fresh_start = !keywords.logical(1);
  bind_logicals(keywords, {
                              {2, s.structures.dyke_breaches},
                              {3, s.output.listing_printout},
                              {4, s.turbulence.velocity_diffusion},
                              {5, s.forcing.air_pressure},
                              {6, s.schemes.advection_step},
                              {7, s.schemes.velocity.advect_variable},
                              {8, s.schemes.depth.advect_variable},
                              {9, s.schemes.tracers.advect_variable},
                              {10, s.schemes.k_epsilon.advect_variable},
                              {11, s.tracers.tracer_diffusion},
                              {12, s.propagation.propagation_step},
                              {13, s.forcing.coriolis},
                              {14, s.forcing.wind},
                              {15, s.output.solver_info},
                              {16, s.monitoring.mass_balance},
                              {17, s.flats.clip_depth},
                              {18, s.geometry.spherical},
                              {19, s.forcing.rain},
                              {20, s.propagation.linearised_propagation},
                              {21, s.output.validation},
                              {22, s.turbulence.keps_solver_info},
                              {23, s.monitoring.limit_control},
                              {24, s.flats.tidal_flats},
                              {25, s.monitoring.steady_stop},
                              {26, s.flats.user_masking},
                              {27, s.forcing.density_effects},
                              {28, s.forcing.tide_generating_force},
                              {29, s.propagation.continuity_correction},
                              {30, s.start.reset_time},
                              {31, s.propagation.celerity_scaling},
                              {32, s.time.variable_time_step},
                              {33, s.forcing.wave_driven_currents},
                              {34, s.friction.vertical_structures},
                              {35, s.output.output_initial_state},
                              {36, s.estimation.zones_defined},
                              {37, s.friction.friction_data},
                              {38, s.friction.vegetation_friction},
                              {39, s.monitoring.section_fluxes_always},
                              {40, s.monitoring.section_flux_masks},
                              {41, s.delwaq.delwaq_salinity},
                              {42, s.delwaq.delwaq_temperature},
                              {43, s.delwaq.delwaq_velocity},
                              {44, s.delwaq.delwaq_diffusivity},
                              {45, s.particles.oil_spill},
                              {46, s.tide.minor_inference},
                              {47, s.particles.algae},
                          });
}

// Texts that are compared with fixed words are put in capitals: check_coupling_list, for instance,
// knows the modules in capitals alone. This must run after bind_integer_keywords, because the
// number of listed points decides how many of their names are kept.
void bind_text_keywords(const Keywords& keywords, FlowSettings& s) {
  bind_texts(keywords, {
                           {1, s.output.study_title, cut_to(72)},
                           {23, s.output.additional_variable_names, in_capitals(variable_length)},
                           {26, s.start.initial_conditions, in_capitals(72)},
                           {40, s.coupling.coupling_list, in_capitals()},
                           {60, s.estimation.estimation_keyword, in_capitals(72)},
                           {61, s.monitoring.listed_point_names, cut_to(variable_length)},
                       });
  // Brings the names to the fixed width that tracer names are given too.
  for (std::string& name : s.output.additional_variable_names) name = padded(name, variable_length);
  // Keeps one name for each listed point, so that one index serves both lists. With 3 points and 1
  // name, two empty names are added; with 3 points and 5 names, the last two are dropped.
  s.monitoring.listed_point_names.resize(s.monitoring.listed_points.size());
}

/// The indexes of one solver's keywords.
struct SolverKeywords {
  // The solvers are given below as bare lists of numbers in this order, so moving a field would
  // change which keywords they read without an error. The first four index integer keywords and
  // accuracy a real one, which is why 14 can stand twice in one list.
  int choice, iterations, preconditioning, krylov, accuracy;
};

// Builds the options of one linear solver from the five keywords whose indexes it is given, so
// that the solvers for propagation, k, epsilon and tracers obey the same ranges.
SolverOptions solver_from(const Keywords& keywords, const SolverKeywords& index) {
  SolverOptions solver;
  bind_integers(keywords, {{index.choice, solver.solver_choice, between(1, 9)},
                           {index.iterations, solver.max_iterations, at_least(0)},
                           {index.preconditioning, solver.precond_code, at_least(0)},
                           {index.krylov, solver.krylov_dimension, at_least(1)}});
  // Real keyword 3 is fixed here and not passed in: the solvers share one zero_threshold, while
  // each brings its own index for the accuracy.
  bind_reals(keywords, {{index.accuracy, solver.accuracy, at_least(0)}, {3, solver.zero_threshold, at_least(0)}});
  return solver;
}

// Spreads three list keywords over the four variables, then settles the upwinding of the depth. It
// reads solsys and the coupling list from the settings, so it must run after the integer and text
// bindings; schemes is the part of those same settings that it fills.
void bind_schemes(const Keywords& keywords, const FlowSettings& settings, SchemeSettings& schemes) {
  // What a short list leaves out is 2, not the dictionary's default, which upwinds the depth by half an element.
  schemes.depth.supg_option = SupgOption::modified;
  // The order of this list is the order of the values in the keywords: velocity, depth, tracers,
  // k-epsilon. The values 13;11 for keyword 16 give the velocity 13 and the depth 11, and leave
  // elm of the other two as it was.
  for (int k = 0; VariableScheme * scheme : {&schemes.velocity, &schemes.depth, &schemes.tracers, &schemes.k_epsilon}) {
    bind_integers(keywords, {{if_present(5, k), scheme->advection_type},
                             {if_present(16, k), scheme->elm, between(11, 13)},
                             {if_present(37, k), scheme->supg_option, between(0, 2)}});
    ++k;
  }
  // A list that the steering file gives is final, even one too short to reach the depth, which
  // then keeps the modified option set above. The choice below is for a steering file that does
  // not give keyword 37.
  if (keywords.given(KeywordType::integer, 37)) return;
  // The continuity equation moves the depth of the start of the step explicitly. Under the wave equation a torrent
  // then grows from step to step unless the depth is upwound; the coupled system's momentum holds it, and there the
  // upwinding, an explicit streamline diffusion, fails once a step carries the water about two cells. The segment
  // fluxes written for DELWAQ are refused an upwound depth.
  if (settings.propagation.solsys == LinearSystem::coupled || settings.coupling.with_delwaq())
    schemes.depth.supg_option = SupgOption::none;
}

// Picks the equations from the start of the name. The name is put in capitals first, so
// Saint-Venant fe and SAINT-VENANT FE mean the same, and what follows the prefix is ignored. EF
// and VF are the French forms of FE and FV. An unknown name ends in fail, which does not come
// back, hence no return after it.
Equations equations_from(const Keywords& keywords) {
  const std::string name = upper_case(keywords.text(36));
  if (name.starts_with("SAINT-VENANT EF") || name.starts_with("SAINT-VENANT FE")) return Equations::finite_elements;
  if (name.starts_with("SAINT-VENANT VF") || name.starts_with("SAINT-VENANT FV")) return Equations::finite_volumes;
  if (name.starts_with("BOUSSINESQ")) return Equations::boussinesq;
  fail({.fr = "MOT-CLE {} : VALEUR {} IMPOSSIBLE\nVALEURS ADMISES : SAINT-VENANT EF, SAINT-VENANT VF, BOUSSINESQ",
        .en = "KEY-WORD {}: VALUE {} IS NOT POSSIBLE\nACCEPTED VALUES: SAINT-VENANT FE, SAINT-VENANT FV, BOUSSINESQ"},
       keywords.name(text, 36), name);
}

// Builds the tracers one after another from lists that are indexed by tracer. A list may be
// shorter than the number of tracers: what it leaves out keeps the value set before the binding.
std::vector<Tracer> tracers_from(const Keywords& keywords) {
  int count = 0;
  // Tracers take the output rows from first_tracer on, so their number is limited to the rows that
  // remain. If the table had 60 rows and the tracers began at row 40, 20 would fit.
  bind_integers(keywords, {{67, count, between(0, max_output_rows - row_of(OutputRow::first_tracer))}});
  std::vector<Tracer> tracers(count);
  for (int k = 0; k < count; ++k) {
    Tracer& tracer = tracers[k];
    // A name for the tracers that keyword 74 does not reach, counted from 1: the first is called
    // TRACER 1, or TRACEUR 1 in French.
    tracer.name = variable_name(compose(Text{.fr = "TRACEUR {}", .en = "TRACER {}"}.str(), k + 1), "??");
    // A missing initial value is taken from the tracer before. With three tracers and the values
    // 5;2, the results are 5, 2 and 2. This has to come before the reals are bound, so that a
    // value in the list overrides it, and the loop has to run upwards.
    if (k > 0) tracer.initial_value = tracers[k - 1].initial_value;
    bind_integers(keywords, {{if_present(80, k), tracer.decay_law, between(0, 1)}});
    bind_reals(keywords, {{if_present(9, k), tracer.initial_value},
                          {if_present(63, k), tracer.rain_value},
                          {if_present(67, k), tracer.decay_time}});
    bind_texts(keywords, {{if_present(74, k), tracer.name}});
    // Padding comes after the binding because a name from the steering file replaces the default
    // one. check_tracers later looks at the start of this name.
    tracer.name = padded(tracer.name, variable_length);
  }
  return tracers;
}

// Requires a list of reals to have exactly the given number of values and otherwise stops, quoting
// both numbers. A count of 0 demands an empty list.
void expect_count(const Keywords& keywords, int index, int count, const Text& what) {
  if (keywords.size(real, index) != count)
    fail({.fr = "{I12} {} ATTENDUES\n{I12} TROUVEES", .en = "{I12} {} EXPECTED\n{I12} FOUND"}, count, what.str(),
         keywords.size(real, index));
}

// The list of discharges, real keyword 38, sets the number of sources, and the coordinates have to
// match it. Without discharges there are no sources, and coordinates or tracer values given alone
// are refused. The number of tracers must be final when this is called.
std::vector<PointSource> sources_from(const Keywords& keywords, int tracer_count) {
  const int count = keywords.size(real, 38);
  for (const int coordinate : {36, 37})
    expect_count(keywords, coordinate, count, {.fr = "ABSCISSES DES SOURCES", .en = "ABSCISSAE OF SOURCES"});
  // With 2 sources and 3 tracers, 6 values are expected; without tracers, none.
  expect_count(keywords, 39, count * tracer_count,
               {.fr = "VALEURS DES TRACEURS DES SOURCES", .en = "VALUES OF THE TRACERS AT THE SOURCES"});

  std::vector<PointSource> sources(count);
  for (int k = 0; k < count; ++k) {
    PointSource& source = sources[k];
    // Both coordinates and the discharge are read directly, since their lists have been found long
    // enough. The velocities are optional and their lists may be short, so they go through
    // if_present.
    bind_reals(keywords, {{{36, k}, source.x},
                          {{37, k}, source.y},
                          {{38, k}, source.discharge},
                          {if_present(43, k), source.u},
                          {if_present(44, k), source.v}});
    // Follows the list along x: with 3 sources and 2 values, the first two have a velocity and the
    // third has not.
    source.has_velocity = k < keywords.size(real, 43);
    // The values run through the tracers of one source before they pass to the next. With 3
    // tracers, those of the second source, k = 1, are at 3, 4 and 5. The count checked above keeps
    // the index within the list.
    for (int tracer = 0; tracer < tracer_count; ++tracer)
      source.tracer_values.push_back(keywords.real(39, k * tracer_count + tracer));
  }
  return sources;
}

// Tells the user of a difference but changes nothing and does not stop the run: the number already
// in force, nproc(), stands against the one in the steering file.
void compare_processor_counts(int asked) {
  if (asked == nproc()) return;
  say({.fr = "NOMBRE DE PROCESSEURS PARALLELES DIFFERENT :\nDEJA DECLARE (CAS DE COUPLAGE ?) :{I12}\n"
             "QUIRVAL-2D :{I12}\nLA VALEUR {I12} EST GARDEE",
       .en = "DIFFERENT NUMBER OF PARALLEL PROCESSORS:\nDECLARED BEFORE (CASE OF COUPLING ?):{I12}\n"
             "QUIRVAL-2D :{I12}\nVALUE {I12} IS KEPT"},
      nproc(), asked, nproc());
}

}  // namespace

// The tables come first, since bind_schemes needs solsys and the coupling list; the tracers come
// before the sources, which need their number. The settings returned still have to go through
// check_flow_settings, with the same keywords.
FlowSettings flow_settings_from(const Keywords& keywords) {
  FlowSettings settings;
  compare_processor_counts(keywords.integer(49));
  bind_integer_keywords(keywords, settings);
  bind_real_keywords(keywords, settings);
  bind_logical_keywords(keywords, settings);
  bind_text_keywords(keywords, settings);
  bind_schemes(keywords, settings, settings.schemes);
  // The numbers follow the fields of SolverKeywords. Here the choice is integer 19, the iterations
  // integer 10, the preconditioning integer 14, the Krylov dimension integer 33 and the accuracy
  // real 14.
  settings.propagation.solver = solver_from(keywords, {19, 10, 14, 33, 14});
  settings.turbulence.k_solver = solver_from(keywords, {25, 13, 26, 34, 24});
  // k and epsilon share four keywords and differ in the accuracy alone, real 24 for k and real 25
  // for epsilon. check_symmetric_solvers counts on the shared choice when it tests the solver for
  // k and not this one.
  settings.turbulence.epsilon_solver = solver_from(keywords, {25, 13, 26, 34, 25});
  settings.tracers.solver = solver_from(keywords, {11, 9, 24, 32, 11});
  settings.equations = equations_from(keywords);
  settings.tracers.list = tracers_from(keywords);
  settings.sources = sources_from(keywords, settings.tracers.count());

  // The two selections stay in local strings, as they are just the input of
  // select_output_variables. That call receives the whole settings and stands last, when the
  // tracers and the additional variable names are in place.
  std::string graphic_variables, listing_variables;
  bind_texts(keywords, {{2, graphic_variables, in_capitals(72)}, {3, listing_variables, in_capitals(72)}});
  select_output_variables(settings, graphic_variables, listing_variables);
  return settings;
}

// Separate from flow_settings_from because the files are not part of FlowSettings;
// check_flow_settings needs the results of both.
void bind_flow_files(const Keywords& keywords, FlowFiles& files) { bind_files(keywords, files, file_keywords); }

// Goes from a file back to the keyword that names it, so that a refusal can tell the user which
// one to fill in. The row found is used directly, so the file must be in file_keywords. The
// enumerator is cast because the table keeps its slots as integers.
const Keyword& file_keyword(const Keywords& keywords, FlowFile file) {
  return keywords.at(text, std::ranges::find(file_keywords, static_cast<int>(file), &FileBinding::slot)->path_keyword);
}

}  // namespace quirval::hydro
