// Everything that the steering file says about a flow computation. Constant once it has been checked.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "frame/numerics/calendar.h"
#include "frame/numerics/mercator.h"
#include "frame/output_variables.h"
#include "frame/text/strings.h"
#include "library/advection/options.h"
#include "library/friction_law.h"
#include "library/objects/matrix.h"
#include "library/solvers/solver_options.h"
#include "tides/tide_settings.h"

namespace quirval::hydro {

enum class Equations { finite_elements, finite_volumes, boussinesq };

struct TimeSettings {
  double flow_time_step = 1.0;  ///< s; with a variable step, the first and the largest
  int number_of_steps = 1;
  double duration = 0.0;  ///< s
  bool variable_time_step = false;
  double desired_courant = 0.9;
  DateTime origin = {.year = 1900, .month = 1, .day = 1};  ///< the date and hour of time 0
};

struct GeometrySettings {
  bool spherical = false;
  SpatialProjection projection = SpatialProjection::cartesian;
  GeographicOrigin geographic_origin = {};
  int origin_x = 0;  ///< m; only written with the mesh
  int origin_y = 0;
  int bottom_smoothings = 0;
};

struct StartSettings {
  bool fresh_start = true;  ///< false: a previous computation is continued
  int restart_record = 0;   ///< counted from 1; 0 is the last
  bool reset_time = false;
  std::string initial_conditions = "ZERO ELEVATION";  ///< in capitals
  double initial_elevation = 0.0;                     ///< m
  double initial_depth = 0.0;                         ///< m
  bool fault_displacement = false;                    ///< an earthquake lifts the initial surface
  std::array<double, 10> fault_parameters = {};
};

/// How one unknown is discretised and advected.
struct VariableScheme {
  Discretisation elm = Discretisation::linear;
  bool advect_variable = true;
  AdvectionScheme advection_type = AdvectionScheme::characteristics;
  SupgOption supg_option = SupgOption::modified;

  bool advected_by(AdvectionScheme scheme) const { return advect_variable && advection_type == scheme; }
};

struct SchemeSettings {
  VariableScheme velocity = {};
  VariableScheme depth = {.advection_type = AdvectionScheme::conservative_psi, .supg_option = SupgOption::none};
  VariableScheme tracers = {};
  VariableScheme k_epsilon = {};
  bool advection_step = true;
  int subiterations = 1;
  MatrixStorage storage = {.mode = StorageMode::by_segment};
  int vector_length = 1;
  int characteristics_option = 1;           ///< 1: strong form; 2 or more: weak form
  int weak_characteristics_points = 6;      ///< Gauss points of the weak form
  double characteristics_lumping = 0.0;     ///< share of the mass matrix of the weak form that is lumped
  int max_positive_depth_iterations = 100;  ///< of the edge-based schemes
  SourceOption source_option = SourceOption::spread;

  Discretisation largest_discretisation() const {
    return std::max({velocity.elm, depth.elm, tracers.elm, k_epsilon.elm});
  }
};

/// The first guess of a solver.
enum class InitialGuess { zero = 0, previous = 1, extrapolated = 2 };

struct PropagationSettings {
  bool propagation_step = true;
  LinearSystem solsys = LinearSystem::wave_equation;
  SolverOptions solver = {};
  double depth_implicitation = 0.55;
  double velocity_implicitation = 0.55;
  double diffusion_implicitation = 1.0;
  double depth_mass_lumping = 1.0;
  double velocity_mass_lumping = 0.0;
  double wave_equation_theta = 1.0;              ///< share of the old surface gradient in the predicted velocity
  InitialGuess iordrh = InitialGuess::previous;  ///< of the depth
  InitialGuess iordru = InitialGuess::previous;  ///< of the velocity
  bool linearised_propagation = false;
  double linearisation_depth = 0.0;  ///< m
  bool continuity_correction = true;
  bool celerity_scaling = true;  ///< with the coupled system only
};

enum class NegativeDepthTreatment { none = 0, smoothing = 1, flux_control = 2 };

struct TidalFlatSettings {
  bool tidal_flats = true;
  TidalFlatsOption option = TidalFlatsOption::corrected_gradient;  ///< `none` without tidal flats
  NegativeDepthTreatment negative_depth_treatment = NegativeDepthTreatment::flux_control;
  double negative_depth_threshold = 0.0;  ///< m, not positive
  double thin_layer_threshold = 0.0;      ///< m; 0 is off
  bool clip_depth = false;
  double dry_threshold = 0.0;  ///< m, for masking and for clipping
  bool user_masking = false;
  bool masking = false;  ///< elements may be masked, for either reason
};

enum class FiniteVolumeScheme {
  roe = 0,
  kinetic = 1,
  kinetic_second_order = 2,
  zokagoa = 3,
  tchamen = 4,
  hllc = 5,
  waf = 6
};

struct FiniteVolumeSettings {
  FiniteVolumeScheme scheme = FiniteVolumeScheme::kinetic;
  double newmark_coefficient = 1.0;  ///< 1 is the plain explicit update
};

enum class WallRegime { smooth = 1, rough = 2 };

/// The depth by which the friction term is divided.
enum class FrictionDepth { nodal = 1, averaged = 2 };

struct FrictionSettings {
  FrictionLaw friction_law = FrictionLaw::none;  ///< `none` with `friction_data`
  double friction_coefficient = 0.0;
  FrictionDepth hfrot = FrictionDepth::nodal;
  double ndef = 0.03;          ///< Manning coefficient of very shallow water under Colebrook-White
  bool friction_data = false;  ///< laws and coefficients come by zones from a file
  int max_friction_zones = 10;
  WallRegime wall_turbulence_regime = WallRegime::rough;
  FrictionLaw wall_friction_law = FrictionLaw::none;
  double wall_roughness = 60.0;
  bool vegetation_friction = false;
  double vegetation_diameter = 0.01;  ///< m
  double vegetation_spacing = 0.1;    ///< m
  bool vertical_structures = false;   ///< piers add their drag

  bool active() const { return friction_data || friction_law != FrictionLaw::none; }
};

enum class TurbulenceModel { constant_viscosity = 1, elder = 2, k_epsilon = 3, smagorinsky = 4 };

struct TurbulenceSettings {
  TurbulenceModel iturb = TurbulenceModel::constant_viscosity;
  bool velocity_diffusion = true;
  DiffusionOption velocity_diffusion_option = DiffusionOption::plain;
  double velocity_diffusivity = 1e-6;                      ///< m²/s
  std::array<double, 2> elder_coefficients = {5.93, 0.6};  ///< along and across the current
  SolverOptions k_solver = {};
  SolverOptions epsilon_solver = {};
  bool keps_solver_info = false;

  bool keps_on() const { return iturb == TurbulenceModel::k_epsilon; }
};

struct ForcingSettings {
  double gravity = 9.81;           ///< m/s²
  double water_density = 1000.0;   ///< kg/m³
  bool density_effects = false;    ///< the first tracer is the salinity
  double mean_temperature = 20.0;  ///< °C
  bool coriolis = false;
  double coriolis_coefficient = 0.0;  ///< 1/s, on a Cartesian mesh
  bool tide_generating_force = false;
  bool wind = false;
  double wind_component_x = 0.0;  ///< m/s
  double wind_component_y = 0.0;
  double wind_min_depth = 0.1;  ///< m: no wind stress at or below it
  bool air_pressure = false;
  bool rain = false;
  double rain_rate = 0.0;  ///< mm per day, negative for evaporation
  bool wave_driven_currents = false;
  int wave_record = 1;  ///< of the wave forces in their file, counted from 1
};

enum class LiquidBoundaryOption { imposed = 1, thompson = 2 };

/// How a prescribed discharge or velocity is spread along a boundary.
enum class VelocityProfile {
  constant_normal = 1,
  components_from_file = 2,  ///< both are in the boundary-conditions file
  normal_from_file = 3,
  root_of_depth = 4,
  root_of_virtual_depth = 5,
};

/// The lists have one value for each liquid boundary, and may be short. Boundaries count from 0.
struct BoundarySettings {
  std::vector<LiquidBoundaryOption> liquid_boundary_option = {};
  std::vector<VelocityProfile> velocity_profiles = {};
  std::vector<int> stage_discharge_options = {};   ///< 1: the level follows a curve
  std::vector<double> prescribed_discharges = {};  ///< m³/s
  std::vector<double> prescribed_elevations = {};  ///< m
  std::vector<double> prescribed_velocities = {};  ///< m/s
  std::vector<double> prescribed_tracers = {};     ///< all tracers of the first boundary first

  bool thompson_boundaries() const {
    return std::ranges::count(liquid_boundary_option, LiquidBoundaryOption::thompson) > 0;
  }
  bool is_thompson(int boundary) const {
    return value_for(liquid_boundary_option, boundary, LiquidBoundaryOption::imposed) == LiquidBoundaryOption::thompson;
  }
  VelocityProfile velocity_profile(int boundary) const {
    return value_for(velocity_profiles, boundary, VelocityProfile::constant_normal);
  }
  int stage_discharge_option(int boundary) const { return value_for(stage_discharge_options, boundary, 0); }

 private:
  template <class T>
  static T value_for(const std::vector<T>& list, int boundary, T otherwise) {
    return boundary >= 0 && boundary < std::ssize(list) ? list[boundary] : otherwise;
  }
};

struct PointSource {
  double x = 0.0;
  double y = 0.0;
  double discharge = 0.0;     ///< m³/s
  bool has_velocity = false;  ///< otherwise its water arrives with the velocity of the flow
  double u = 0.0;             ///< m/s
  double v = 0.0;
  std::vector<double> tracer_values = {};
};

enum class DecayLaw { none = 0, exponential = 1 };

struct Tracer {
  std::string name = {};  ///< 16 characters of name, 16 of unit
  double initial_value = 0.0;
  double rain_value = 0.0;
  DecayLaw decay_law = DecayLaw::none;
  double decay_time = 0.0;  ///< hours in which it falls to a tenth
};

inline constexpr int no_tracer = -1;

struct TracerSettings {
  std::vector<Tracer> list = {};
  bool tracer_diffusion = true;
  DiffusionOption tracer_diffusion_option = DiffusionOption::plain;
  double tracer_diffusivity = 1e-6;  ///< m²/s
  double tracer_implicitation = 0.6;
  bool fv_dirichlet = true;  ///< prescribed values are imposed also after a finite-volume advection scheme
  SolverOptions solver = {};
  int salinity_tracer = no_tracer;
  int temperature_tracer = no_tracer;

  int count() const { return static_cast<int>(list.size()); }
};

enum class WeirType { boundary_conditions = 1, nodal_sources = 2 };

struct StructureSettings {
  int weir_count = 0;
  WeirType weir_type = WeirType::boundary_conditions;
  int culvert_count = 0;
  int tube_count = 0;
  bool dyke_breaches = false;
};

struct ParticleSettings {
  int max_floats = 0;
  int float_printout_period = 1;
  bool stochastic_diffusion = false;
  int lagrangian_drifts = 0;
  bool oil_spill = false;
  bool algae = false;
  int algae_type = 1;              ///< 1 to 4
  double algae_diameter = 0.05;    ///< m
  double algae_density = 1030.0;   ///< kg/m³
  double algae_thickness = 0.001;  ///< m
};

struct MonitoringSettings {
  bool mass_balance = true;
  std::vector<int> ctrlsc = {};         ///< the end points of the control sections, in pairs, counted from 0
  bool section_fluxes_always = false;   ///< cumulated volumes are wanted, so every step counts
  bool section_flux_masks = false;      ///< discharges come from the continuity matrices
  std::vector<int> listed_points = {};  ///< counted from 0
  std::vector<std::string> listed_point_names = {};
  std::vector<double> fourier_periods = {};   ///< s
  std::array<double, 2> fourier_window = {};  ///< s
  bool limit_control = false;
  /// The lower and the upper bound of the depth, of u, of v and of the tracers.
  std::array<double, 8> limit_values = {-1000, 9000, -1000, 1000, -1000, 1000, -1000, 1000};
  bool steady_stop = false;
  std::array<double, 3> steady_tolerances = {1e-4, 1e-4, 1e-4};  ///< of the depth, the velocities and the tracers

  std::string_view listed_point_name(std::size_t k) const {
    return k < listed_point_names.size() ? listed_point_names[k] : std::string_view();
  }
};

/// The fixed rows of the table of output variables. Tracers follow, then an amplitude and a phase for each Fourier
/// period, then the additional variables.
enum class OutputRow {
  velocity_u,
  velocity_v,
  celerity,
  depth,
  free_surface,
  bottom,
  froude_number,
  scalar_flowrate,
  ex_tracer,
  turbulent_energy,
  dissipation,
  viscosity,
  flowrate_x,
  flowrate_y,
  scalar_velocity,
  wind_x,
  wind_y,
  air_pressure,
  bottom_friction,
  drift_x,
  drift_y,
  courant_number,
  private_1,
  private_2,
  private_3,
  private_4,
  high_water_mark,
  high_water_time,
  highest_velocity,
  highest_velocity_time,
  friction_velocity,
  first_tracer,
};

constexpr int row_of(OutputRow row) { return static_cast<int>(row); }

struct OutputSettings {
  std::string study_title = {};
  OutputTable variables = {};
  std::vector<std::string> additional_variable_names = {};
  int private_array_count = 0;
  int graphic_period = 1;
  int first_graphic_step = 0;
  bool output_initial_state = true;
  bool listing_printout = true;
  int listing_period = 1;
  int first_listed_step = 0;
  bool solver_info = false;
  int debug_level = 0;
  bool validation = false;

  bool asked(OutputRow row) const { return variables[row_of(row)].written || variables[row_of(row)].listed; }
};

struct DelwaqSettings {
  int delwaq_period = 1;  ///< steps
  bool delwaq_salinity = false;
  bool delwaq_temperature = false;
  bool delwaq_velocity = false;
  bool delwaq_diffusivity = false;
};

struct CouplingSettings {
  std::string coupling_list = {};  ///< in capitals
  int percou = 1;                  ///< steps between two bedload calls
  int wave_coupling_period = 1;    ///< steps

  bool with_sediment() const { return contains_string(coupling_list, "DUNARIS"); }
  bool with_waves() const { return contains_string(coupling_list, "ONDRAKE"); }
  bool with_delwaq() const { return contains_string(coupling_list, "DELWAQ"); }
};

enum class IdentificationMethod { list_of_tests = 0, gradient = 1, conjugate_gradient = 2, interpolation = 3 };

enum class CostFunction { depth_and_velocity = 1, celerity_and_velocity = 2 };

struct EstimationSettings {
  std::string estimation_keyword = {};  ///< in capitals; blank without an estimation
  IdentificationMethod identification_method = IdentificationMethod::gradient;
  CostFunction cost_function_option = CostFunction::depth_and_velocity;
  int max_iterations = 20;
  std::array<double, 4> tolerances = {1e-3, 1e-3, 1e-3, 1e-3};  ///< on H, U, V and the relative cost
  bool zones_defined = false;

  bool wanted() const { return !is_blank(estimation_keyword); }
  bool of_friction() const { return has_word("FRICTION") || has_word("FROTTEMENT"); }
  bool has_word(std::string_view word) const { return contains_word(estimation_keyword, word); }
};

struct FlowSettings {
  Equations equations = Equations::finite_elements;
  TimeSettings time = {};
  GeometrySettings geometry = {};
  StartSettings start = {};
  SchemeSettings schemes = {};
  PropagationSettings propagation = {};
  TidalFlatSettings flats = {};
  FiniteVolumeSettings finite_volumes = {};
  FrictionSettings friction = {};
  TurbulenceSettings turbulence = {};
  ForcingSettings forcing = {};
  BoundarySettings boundaries = {};
  tides::TideSettings tide = {};
  std::vector<PointSource> sources = {};
  TracerSettings tracers = {};
  StructureSettings structures = {};
  ParticleSettings particles = {};
  MonitoringSettings monitoring = {};
  OutputSettings output = {};
  DelwaqSettings delwaq = {};
  CouplingSettings coupling = {};
  EstimationSettings estimation = {};

  bool uses_finite_volumes() const { return equations == Equations::finite_volumes; }
};

}  // namespace quirval::hydro
