// One computation of the flow, from its initial state to its last step.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hydro/boundaries/prescribed_values.h"
#include "hydro/boundaries/thompson.h"
#include "hydro/delwaq/delwaq_writer.h"
#include "hydro/driver/coupling.h"
#include "hydro/driver/flow_module.h"
#include "hydro/estimation/adjoint_sweep.h"
#include "hydro/estimation/estimation.h"
#include "hydro/finite_volumes/solver.h"
#include "hydro/finite_volumes/tracer_balance.h"
#include "hydro/forcing/source_terms.h"
#include "hydro/friction/friction_choice.h"
#include "hydro/monitoring/flow_results.h"
#include "hydro/monitoring/section_discharges.h"
#include "hydro/monitoring/stop_tests.h"
#include "hydro/monitoring/water_balance.h"
#include "hydro/oil/oil_spill.h"
#include "hydro/propagation/propagation_step.h"
#include "hydro/structures/breaches.h"
#include "hydro/structures/conduits.h"
#include "hydro/structures/weirs.h"
#include "hydro/tidal_flats/depth_treatment.h"
#include "hydro/tracers/flow_tracers.h"
#include "hydro/turbulence/k_epsilon.h"
#include "hydro/turbulence/viscosity.h"
#include "library/advection/characteristics/weak_form/weak_projection.h"
#include "library/advection/particles/drifts.h"
#include "library/advection/particles/drogues.h"

namespace quirval::hydro {

enum class DriverPass { whole_run = -1, initialisation = 0, time_loop = 1 };

/// What a program that drives the flow step by step hands over.
struct Caller {
  std::string code = {};
  double time = 0.0;  ///< s, at the start of every step of the call
  int steps = 0;      ///< the number of the last step to compute
  std::optional<double> time_step = {};
  bool new_step = true;  ///< false repeats a step from the same old values
  std::optional<bool> listing = {};

  bool is_groundwater() const { return code.starts_with("XELTO3D"); }
};

/// The estimation makes a new driver for each of its runs; only the module's fields pass from one to the next.
class FlowDriver {
 public:
  /// The module, the context and the coupled modules must outlive the driver.
  FlowDriver(FlowModule& module, TracingContext& tracing, CoupledModules coupled = {}, EstimationRun estimation = {});

  void quirval2d(DriverPass pass = DriverPass::whole_run, const Caller& caller = {});

 private:
  enum class StopReason { none, limit_values, steady_state, user, negative_depth };

  // initialisation.cpp
  void initialise();
  void set_up_mesh();
  void read_bed();
  void create_results_file();
  void number_boundaries();
  void prepare_bed();
  void set_initial_state();
  void continue_previous_computation();
  void start_clock();
  void extend_initial_fields();
  void start_forcing_and_structures();
  void read_structures();
  void start_steps();
  void start_oil_spill();
  void report_initial_state();

  // flow_driver.cpp
  void run_time_loop();
  void advance_step();
  void begin_step();
  void adapt_time_step();
  void end_finite_volume_step();
  void say_why_stopped() const;

  // flow_pass.cpp
  void prepare_pass();
  void open_breaches();
  void update_masks();
  void compute_porosity(const Vector& depth);
  void update_porosity();
  void apply_weirs();
  void update_friction();
  void update_weather();
  void update_viscosity();
  void prescribe_boundaries();
  void solve_flow();
  void carry_as_the_continuity();
  bool reads_advection_field() const;
  bool reads_propagated_depth() const;
  void advect_by_characteristics();
  std::span<const CarriedField> carried_fields();
  void propagate();
  void propagate_adjoint();
  void transport_tracers();
  void advance_turbulence();

  // step_outputs.cpp
  void monitor();
  void move_particles();
  void run_stop_tests();
  OutputSchedule output_schedule() const;
  void write_results();

  // coupled_calls.cpp
  void start_coupled_modules();
  bool waves_due() const;
  void exchange_with_waves();
  void exchange_with_sediment();

  /// A line of the debugging trace.
  template <class... Values>
  void trace(std::string_view line, const Values&... values) const {
    if (settings_.output.debug_level > 0) say(line, values...);
  }

  /// Runs `step` between the two lines of the trace.
  template <class Step>
  void traced(std::string_view routine, Step step) {
    trace("CALLING {}", routine);
    step();
    trace("BACK FROM {}", routine);
  }

  /// Runs `step` with the advection field in mesh coordinates, which on a sphere are stretched by 1 / cos(latitude).
  void with_map_velocities(const std::function<void()>& step);

  void announce(const Text& stage) const;

  FlowModule& module_;
  const FlowSettings& settings_ = module_.settings;
  FlowFiles& files_ = module_.files;
  FeMesh& mesh_ = module_.mesh;
  FlowState& state_ = module_.state;
  FlowClock& clock_ = state_.clock;
  FlowFields& flow_ = state_.flow;
  TracingContext& tracing_;
  CoupledModules coupled_;
  EstimationRun estimation_;
  Caller caller_;

  bool listing_printout_ = settings_.output.listing_printout;
  bool turbulence_continued_ = false;  ///< k and ε come from the previous computation
  double dt_max_ = 0.0;                ///< s: a variable time step never exceeds it
  bool shortened_steps_ = false;       ///< the finite volumes took a step shorter than the fixed one
  bool flow_checked_ = false;          ///< this step's finite volumes checked each depth and velocity they wrote
  Vector courant_;
  StopReason stop_reason_ = StopReason::none;
  NegativeDepth negative_depth_;  ///< where a run without tidal flats went dry, when it stops for it
  SedimentControl sediment_;
  int bedload_graphic_period_ = 1;

  SolverWorkspace solver_workspace_;
  std::optional<Streamline> streamline_;
  std::optional<WeakProjection> weak_projection_;
  Block fncar_{"FNCAR"};               ///< the fields that the characteristics advect
  Block ftild_{"FTILD"};               ///< and where they put them
  std::vector<CarriedField> carried_;  ///< the two, each tracer with the depths that bound its value at a foot

  std::optional<FrictionChoice> friction_;
  std::optional<PrescribedBoundaries> prescribed_;
  std::optional<SourceTerms> source_terms_;
  std::optional<WeatherFile> weather_file_;
  TurbulentViscosity viscosity_{settings_.turbulence, mesh_};
  std::optional<KEpsilon> k_epsilon_;
  std::optional<ThompsonBoundaries> thompson_;
  std::optional<PropagationStep> propagation_;
  std::optional<DepthTreatment> depth_treatment_;
  std::optional<FlowTracers> tracers_;
  std::optional<FiniteVolumeSolver> finite_volumes_;
  std::optional<FiniteVolumeTracerBalance> finite_volume_balance_;

  std::vector<Breach> breaches_;
  Weirs weirs_;
  Conduits<Conduit> culverts_;
  Conduits<Tube> tubes_;

  std::optional<Drogues> drogues_;
  std::optional<Drifts> drifts_;
  std::optional<OilSpill> oil_spill_;

  std::optional<FlowResults> results_;
  std::optional<SectionDischarges> sections_;
  std::optional<WaterBalance> water_balance_;
  std::optional<DelwaqWriter> delwaq_;
};

}  // namespace quirval::hydro
