// Everything that the steering file says about a sediment computation. Constant once it has been checked.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "frame/numerics/calendar.h"
#include "frame/output_variables.h"
#include "library/advection/options.h"
#include "library/friction_law.h"
#include "library/objects/matrix.h"
#include "library/solvers/solver_options.h"

namespace quirval::sediment {

inline constexpr int max_classes = 10;
inline constexpr int max_layers = 20;
inline constexpr double hiding_exponent = 0.85;

/// The two classes of a mixed bed.
inline constexpr int sand_class = 0, mud_class = 1;

struct PhysicalConstants {
  double gravity = 9.81;             ///< m/s²
  double water_density = 1000.0;     ///< kg/m³
  double sediment_density = 2650.0;  ///< kg/m³
  double water_viscosity = 1e-6;     ///< m²/s
  double depth_threshold = 0.01;     ///< m: shallower points are dry
  double sed_zero = 1e-10;           ///< the floor of divisors, and a tolerance

  /// Δ = (ρs − ρ) / ρ.
  double relative_density() const { return (sediment_density - water_density) / water_density; }
};

struct GrainClass {
  double diameter = 5e-4;          ///< m
  double d90 = 5e-4;               ///< m
  double settling_velocity = 0.0;  ///< m/s; the reader computes it unless it is given: see grain_laws.h
  double critical_shields = 0.0;   ///< likewise
  double hiding = 1.0;             ///< the hiding factor, where it is constant
  double initial_fraction = 1.0;
  double initial_concentration = 0.0;  ///< volume fraction
  bool cohesive = false;
};

enum class SkinFriction { total = 0, flat_bed = 1, ripples = 2 };

struct FrictionSettings {
  FrictionLaw friction_law = FrictionLaw::strickler;
  double friction_coefficient = 50.0;
  SkinFriction skin_friction_option = SkinFriction::flat_bed;
  double skin_roughness_ratio = 3.0;  ///< skin roughness over grain diameter
  bool roughness_predictor = false;
  int roughness_predictor_option = 3;
};

enum class BedloadFormula {
  user = 0,
  meyer_peter = 1,
  einstein_brown = 2,
  engelund_chollet = 3,  ///< total load
  bijker = 4,
  soulsby_van_rijn = 5,
  hunziker = 6,
  van_rijn = 7,
  bailard = 8,
  dibajnia_watanabe = 9,  ///< total load
  engelund_hansen = 30,   ///< total load
};

constexpr bool takes_waves(BedloadFormula icf) {
  return icf == BedloadFormula::bijker || icf == BedloadFormula::soulsby_van_rijn || icf == BedloadFormula::bailard ||
         icf == BedloadFormula::dibajnia_watanabe;
}

enum class HidingFormula { constant = 0, egiazaroff = 1, ashida_michiue = 2, hunziker = 3, karim_holly_yang = 4 };
enum class SlopeFormula { none = 0, koch_flokstra = 1, soulsby = 2 };
enum class DeviationFormula { none = 0, koch_flokstra = 1, talmon = 2 };

struct BedloadSettings {
  bool charr = true;  ///< bedload is on in this run; `SedimentClock` says whether it is due in a call
  BedloadFormula icf = BedloadFormula::meyer_peter;
  HidingFormula hiding_formula = HidingFormula::constant;
  SlopeFormula slope_formula = SlopeFormula::koch_flokstra;
  DeviationFormula deviation_formula = DeviationFormula::koch_flokstra;
  double slope_beta = 1.3;
  double deviation_beta = 0.85;
  double mpm_coefficient = 8.0;
  double bijker_coefficient = 2.0;
  bool secondary_currents = false;
  double secondary_currents_alpha = 1.0;
  bool finite_volumes = false;  ///< for the Exner equation
  int rigid_bed_method = 3;
  std::vector<double> boundary_solid_discharges = {};  ///< [liquid boundary]: m³/s of grains that enter
};

/// The equilibrium concentration near the bed.
enum class ReferenceConcentration { zyserman_fredsoe = 1, bijker = 2, van_rijn = 3, soulsby_van_rijn = 4 };

enum class DispersionOption { constant = 1, elder = 2, from_flow = 3 };

/// How a finite volume scheme takes a prescribed concentration.
enum class FvDirichletOption { imposed_value = 1, by_flux = 2 };

struct SuspensionSettings {
  bool on = false;  ///< in this run; `SedimentClock` says whether it is due in a call
  ReferenceConcentration icq = ReferenceConcentration::zyserman_fredsoe;
  AdvectionScheme advection_scheme = AdvectionScheme::positive_upwind;
  SupgOption supg_option = SupgOption::modified;
  DiffusionOption diffusion_option = DiffusionOption::depth_weighted;
  DispersionOption dispersion_option = DispersionOption::elder;
  FvDirichletOption fv_dirichlet_option = FvDirichletOption::by_flux;
  SolverOptions solver = {
      .solver_choice = SolverChoice::normal_equations, .max_iterations = 200, .accuracy = 1e-12, .zero_threshold = 0.0};
  bool diffusion = true;
  double implicitation = 1.0;
  double dispersion_longitudinal = 6.0;
  double dispersion_transverse = 0.6;
  bool equilibrium_inflow = false;  ///< the run also starts at equilibrium
  bool convection_correction = false;
  bool with_beta_factor = false;
  bool mass_concentration = false;                   ///< results are in kg/m³; the fields stay volume fractions
  std::vector<double> boundary_concentrations = {};  ///< volume fractions: the classes of each liquid boundary in turn
};

struct BedSettings {
  int layer_count = 2;  ///< of a graded bed and of a mud bed alike
  double porosity = 0.4;
  bool mixed_sediment = false;  ///< sand and mud: see `sand_class`
  bool constant_active_layer = true;
  double elay0 = 0.1;       ///< thickness of a constant active layer, m
  bool static_bed = false;  ///< only the slide moves the bottom
  bool sediment_slide = false;
  double friction_angle = 35.0;  ///< degrees

  /// The share of the bed's volume that is grains. The layers of a mixed bed count their own voids.
  double one_minus_porosity() const { return mixed_sediment ? 1.0 : 1.0 - porosity; }
};

/// Continuous vertical sorting.
struct SortingSettings {
  bool on = false;        ///< in place of the layer model
  int pro_max_max = 200;  ///< most points of a profile
  int alt_formula = 0;    ///< for the thickness of the active layer
  int profile_output_period = 1;
  std::vector<int> cvsp_nodes = {};  ///< points of the whole mesh whose profiles are written, from 0
  bool cvsp_result_output = false;   ///< the two result files of the profiles are written
};

enum class ConsolidationModel { mass_transfer = 1, gibson = 2, gibson_with_stress = 3 };

struct MudSettings {
  std::vector<double> concentration = {100.0, 200.0};  ///< [layer]: kg/m³
  std::vector<double> critical_stress = {0.2, 1.0};    ///< [layer]: for erosion, N/m²
  std::vector<double> mass_transfer = {1e-5, 0.0};     ///< [layer]: to the layer below, 1/s
  double erosion_constant = 1e-4;                      ///< of Partheniades, kg/m²/s
  double deposition_velocity = 0.01;                   ///< shear velocity above which no mud settles, m/s
  bool consolidation = false;
  ConsolidationModel consolidation_model = ConsolidationModel::mass_transfer;
  double conc_limit_1 = 400.0;  ///< kg/m³
  double conc_limit_2 = 600.0;  ///< kg/m³
  double permeability_exponent = 4.65;
};

struct CouplingSettings {
  double coupled_step_factor = 1.0;  ///< the sediment's time step over the flow's
  bool constant_flow = false;        ///< the flow is computed only when the bed has moved enough
  int constant_flow_iterations = 100;
  double constant_flow_ratio = 0.05;  ///< "enough", as a share of the depth
  bool dredging = false;
};

/// The time loop of a run without the flow module.
struct StandAloneSettings {
  bool steady_flow = false;
  double time_step = 1.0;         ///< s
  double start_time = -1.0;       ///< s; if negative, the last cycle of the flow results is taken
  double cycle_length = 44640.0;  ///< s
  int step_count = 1;
  int cycle_count = 1;
  int subiteration_count = 1;
  double critical_evolution_ratio = 0.1;  ///< the run stops when the bed has moved by this share of the depth
};

struct OutputSettings {
  std::string title = {};
  OutputTable variables = {};  ///< see output_table.h
  int graphic_period = 1;      ///< a coupled run takes both periods from the flow
  int listing_period = 1;
  int private_count = 0;
  DateTime start_date = {};
  int origin_x = 0;  ///< m; only written with the mesh
  int origin_y = 0;
  bool mass_balance = false;
  bool validation = false;
  std::vector<int> ctrlsc = {};  ///< the two ends of each control section, points of the whole mesh from 0
};

/// Who drives the module.
enum class Caller { stand_alone, flow_2d, flow_3d };

struct SedimentSettings {
  Caller caller = Caller::stand_alone;
  PhysicalConstants physics = {};
  std::vector<GrainClass> classes = {GrainClass{}};
  FrictionSettings friction = {};
  BedloadSettings bedload = {};
  SuspensionSettings suspension = {};
  BedSettings bed = {};
  SortingSettings sorting = {};
  MudSettings mud = {};
  CouplingSettings coupling = {};
  StandAloneSettings stand_alone = {};
  OutputSettings output = {};
  bool continued = false;  ///< from a previous computation
  bool wave_effects = false;
  TidalFlatsOption tidal_flats_option = TidalFlatsOption::corrected_gradient;
  MatrixStorage storage = {};
  int vector_length = 1;
  int positive_max_iter = 50;  ///< of the edge-based schemes, for bedload and suspension
  int sed_debug = 0;

  int class_count() const { return static_cast<int>(classes.size()); }
  bool flow_coupled() const { return caller != Caller::stand_alone; }
  bool masking() const { return tidal_flats_option == TidalFlatsOption::masked_elements; }
  /// Several classes in an active layer over strata.
  bool graded_bed() const { return class_count() > 1 && !bed.mixed_sediment; }
  /// Layers of mud, alone or with sand.
  bool mud_bed() const { return bed.mixed_sediment || (class_count() == 1 && classes[0].cohesive); }

  /// m/s of grains.
  double mud_erosion_rate() const { return mud.erosion_constant / physics.sediment_density; }
  /// The shear velocity that erodes the top layer, m/s.
  double mud_critical_velocity() const { return std::sqrt(mud.critical_stress[0] / physics.water_density); }
  /// Of the sand of a mixed bed, N/m².
  double sand_critical_stress() const {
    const GrainClass& sand = classes[sand_class];
    return (physics.sediment_density - physics.water_density) * physics.gravity * sand.diameter * sand.critical_shields;
  }

  /// Names a stage in the listing, when debugging.
  void trace(std::string_view stage) const {
    if (sed_debug > 0) write_listing(stage);
  }

  /// Does a stage between its two debugging lines.
  template <class Stage>
  void traced(std::string_view before, std::string_view after, Stage stage) const {
    trace(before);
    stage();
    trace(after);
  }
};

}  // namespace quirval::sediment
