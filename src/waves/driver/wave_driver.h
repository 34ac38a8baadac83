// One computation of the waves, advanced by the flow.
#pragma once

#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "library/mesh/boundary_file.h"
#include "waves/driver/wave_module.h"
#include "waves/forcing/boundary_spectra.h"
#include "waves/forcing/wave_forcing.h"
#include "waves/output/point_spectra.h"
#include "waves/output/progress.h"
#include "waves/output/wave_results.h"
#include "waves/propagation/diffraction.h"
#include "waves/propagation/propagator.h"
#include "waves/sources/integration.h"
#include "waves/trace.h"

namespace quirval::waves {

/// What the flow gives. Each field has one value for each point of its linear mesh.
struct FlowInput {
  std::span<const double> u, v;  ///< m/s
  std::span<const double> h;     ///< m
  double flow_time = 0.0;        ///< s, at the start of the flow's step
  double flow_time_step = 0.0;   ///< s
  int coupling_period = 1;       ///< flow steps from this call to the next
};

/// What the waves give back. An empty field is not wanted.
struct WaveOutput {
  std::span<double> fxwave = {}, fywave = {};  ///< m/s²
  std::span<double> wind_x = {}, wind_y = {};  ///< m/s; left alone if the waves have no wind
  std::span<double> dirmoy = {};               ///< mean direction, degrees from y towards x in any convention
  std::span<double> hm0 = {};                  ///< significant height, m; goes with `dirmoy`, as does `tpr5`
  std::span<double> tpr5 = {};                 ///< peak period, s
};

/// The date and time that the digits yyyymmddhhmm spell.
DateTime split_date(double start_date);

/// ODK. A new driver starts the module's files again and keeps nothing of an earlier one.
class WaveDriver {
 public:
  /// Builds or reads the initial state and writes it if it is due. Of `output` it fills `dirmoy`, `hm0` and `tpr5`.
  WaveDriver(WaveModule& module, TracingContext& tracing, const FlowInput& flow, const WaveOutput& output);
  WaveDriver(const WaveDriver&) = delete;

  /// From the time of the flow, makes the wave steps that fit before the next call, or one step that goes beyond it.
  /// The calls that such a step covers make none.
  void advance(const FlowInput& flow, const WaveOutput& output);

  /// Warns if the run ends before the step of the restart file or of the validation.
  void report_unfinished() const;

  const WaveState& state() const { return state_; }

 private:
  // initialisation.cpp
  std::vector<BoundaryRow> prepare_meshes(const FlowInput& flow);
  void prepare_diffraction();
  void read_bottom();
  void create_results_file();
  void set_initial_state(const FlowInput& flow);
  void follow_flow_clock(double flow_time);
  void locate_spectrum_points();

  // wave_driver.cpp
  bool covered_by_last_step(double flow_time) const;
  void check_coupling(const FlowInput& flow) const;
  void begin_step();
  void impose_boundary_spectra();
  void empty_dry_points();
  void follow_flow(const FlowInput& flow);
  void raise_dry_depths();
  void check_depths() const;
  void trace_characteristics(std::string_view name);
  void diffract();
  void propagate();
  void integrate_sources();
  bool output_due() const;
  void write_outputs(const Spectrum& spectrum);
  void give_forces(const WaveOutput& output);
  void give_sea_state(const Spectrum& spectrum, const WaveOutput& output);
  void finish_if_due();
  void announce(Stage stage, int step) const;

  template <class Action>
  void step(std::string_view routine, Action action) {
    traced(settings_.debug_level, routine, action);
  }

  WaveModule& module_;
  const WaveSettings& settings_;
  const FeMesh& mesh_;
  const std::vector<BoundaryRow> boundary_;  ///< `lihbor` is the type for the spectrum
  const NodalGradient gradient_;
  WaveState state_;
  Spectrum absolute_;  ///< the spectrum as an observer at rest sees it
  SeaAnalysis sea_;
  WaveResults results_;
  WaveForcing forcing_;
  BoundarySpectra boundary_spectra_;
  std::optional<Propagator> propagator_;
  std::optional<DiffractionCorrection> diffraction_;
  std::optional<SourceIntegrator> sources_;
  std::optional<PointSpectra> point_spectra_;
  double wave_start_time_ = 0.0;                                      ///< s
  double last_call_time_ = -std::numeric_limits<double>::infinity();  ///< s, of the last call that made steps
  double covered_until_ = -std::numeric_limits<double>::infinity();   ///< s, the end of its last step
  int wave_step_number_ = 0;  ///< counted from the start time, even where two calls do not join up
  bool finished_ = false;     ///< the restart file and the validation have had their turn
};

}  // namespace quirval::waves
