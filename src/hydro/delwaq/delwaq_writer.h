// The hydrodynamic input of the DELWAQ water-quality model: volumes, and means over each output period.
#pragma once

#include <functional>
#include <vector>

#include "hydro/delwaq/exchanges.h"
#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

class DelwaqWriter {
 public:
  /// Writes the geometry and the initial volumes. All arguments must outlive this object.
  DelwaqWriter(const FlowSettings& settings, FlowFiles& files, const FeMesh& mesh, const FlowState& state);
  DelwaqWriter(const DelwaqWriter&) = delete;
  DelwaqWriter& operator=(const DelwaqWriter&) = delete;

  /// Adds the step just computed. At the step that ends the run it closes the series and writes their description.
  void qvl4del();

 private:
  /// A file of means over the output period.
  struct Series {
    FlowFile file;
    std::vector<double> sum;
    std::function<double(int)> value;  ///< at one cell or exchange, in this step
  };

  void add_series(FlowFile file, int size, std::function<double(int)> value);
  void check_time_step() const;
  void update_volumes();
  void close_open_cells();
  void report_mass_error() const;
  void write_record(FlowFile file, int stamp, std::span<const double> values, double factor = 1.0);
  void finish();
  int stamp(int steps_ago = 0) const;

  const FlowSettings& settings_;
  FlowFiles& files_;
  const FeMesh& mesh_;
  const FlowState& state_;
  const Exchanges exchanges_;
  const bool step_unit_;  ///< stamps count steps, because a step is shorter than a second
  const int start_time_;
  int record_time_ = 0;

  Vector volume_;                       ///< m³
  Vector volume_check_;                 ///< the previous volumes, advanced by this step's fluxes
  std::vector<double> boundary_flows_;  ///< m³/s that each open cell must have received
  std::vector<Series> series_;          ///< areas, flows, then the optional quantities
  std::vector<float> record_;
};

}  // namespace quirval::hydro
