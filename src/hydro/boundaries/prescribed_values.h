// The levels, discharges, velocities and tracer values that are prescribed on the liquid boundaries.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "hydro/boundaries/stage_discharge.h"
#include "hydro/forcing/numbered_series.h"
#include "hydro/setup/flow_hooks.h"
#include "tides/tides.h"

namespace quirval::hydro {

/// For each boundary, of the lines that rise at a rate r along it and pass under its points, `heights` gives the height
/// at the middle of the highest: the least of lines in r, so concave with one summit, where the line rests on two
/// points on either side of the middle. Returns the rise of that summit, m/m, within a billionth of `ranges` (the
/// range of the points' heights, m; 0 where the line is level) over `spans` (the distance from the middle to the
/// furthest point, m).
std::vector<double> highest_rises(const std::function<std::vector<double>(const std::vector<double>&)>& heights,
                                  const std::vector<double>& spans, const std::vector<double>& ranges);

/// A value comes from a stage-discharge curve, else from the liquid-boundaries file, else from the steering file.
/// Without any of them, that of the boundary-conditions file stays. A tidal database overrides them all.
class PrescribedBoundaries {
 public:
  /// Reads the curves, the time series and the study's tide. The liquid boundaries must have been numbered.
  PrescribedBoundaries(FlowState& state, const FlowSettings& settings, FlowFiles& files, const FlowHooks& hooks,
                       const FeMesh& mesh);

  /// Sets `hbor`, `ubor`, `vbor` and `tbor` for the clock's time. A level or a discharge also goes into `h`, `u`, `v`.
  void bord();

  /// Raises the propagation depth again, where a point takes no water in but holds a film shallower than the depth at
  /// which the discharge enters, once it has been renewed within the step.
  void keep_entry_depths();

  /// The boundary points whose velocity is prescribed, each with its liquid boundary, for the finite volumes.
  std::vector<std::pair<int, int>> inflow_points();

  /// m: the critical depth, spread evenly over the faces that take it in this step (all its faces before it takes
  /// any), of the largest discharge that `boundary` takes in from now until the time `until`; 0 where it takes none.
  double entering_critical_depth(int boundary, double until);

  /// Gives every point the flow of the TPXO database at time 0.
  void tpxo_initial_state();

  /// Keeps what the boundary fluxes of the propagation let out through each boundary with an outgoing discharge,
  /// before the treatment of negative depths takes what the water cannot give; under the finite volumes, the discharge
  /// that the step was to let out.
  void keep_outflows();

  /// Stops the run where the step let out 2 % less of an outgoing discharge than that: the water beside its boundary
  /// has run out, and the reach would go on emptying more slowly than prescribed.
  void check_outflows() const;

 private:
  double sl(int boundary, int& tidal_point);
  double q(int boundary);
  /// The same at the time `clock` gives.
  double q(int boundary, const FlowClock& clock);
  double face_width(int boundary) const;
  double vit(int boundary);
  std::optional<double> tr(int boundary, int tracer);
  std::optional<double> from_file(SeriesQuantity quantity, int boundary, int tracer = 0);
  void check_number(SeriesQuantity quantity, int boundary) const;
  bool is_given(const std::vector<double>& list) const { return !list.empty() || series_.has_file(); }

  void find_lowest_levels();
  void find_along();
  void find_wet_surfaces();
  /// m: the wet free surface of boundary point k's boundary, as `find_wet_surfaces` lays it, at that point.
  double wet_surface(int k) const {
    return lowest_wet_level_[values_.numliq[k]] + wet_rise_[values_.numliq[k]] * along_[k];
  }
  double depth_under_neighbours(int k, bool dry_below) const;
  bool spreads_by_level() const;
  void prescribe_level(int k, int& tidal_point);
  void set_profile(int k, double size);
  void shape_discharge(int k);
  void prescribe_velocity(int k);
  void require_no_velocity(int boundary, VelocityProfile profile);
  void prescribe_tracers(int k);
  void prescribe_discharges();
  double segment_outflow(int boundary, const Vector& depth);
  double enter_at_critical_depth(double discharge, int boundary);
  double keep_raised_points_subcritical(double discharge, int boundary, double carried);
  bool has_wet_inner_neighbour(int k) const;
  void take_in_where_water_flows_on(int boundary);
  double face_outflow(int boundary) const;
  /// Visits each face through which a cell of the boundary's points passes water, on this processor: the boundary
  /// point whose conditions hold there, the point whose cell it is, and its length, m.
  template <class Visit>
  void for_each_face(int boundary, Visit visit) const;
  void share_over_the_critical_flow(double discharge, int boundary);
  double enter_by_faces(double discharge, int boundary);
  bool stands_above_the_water(int k) const;
  void debimp(double discharge, int boundary);
  tides::BoundaryView tidal_view() const;

  const FlowSettings& settings_;
  const BoundarySettings& lists_ = settings_.boundaries;
  const FeMesh& mesh_;
  FlowState& state_;
  FlowFields& flow_ = state_.flow;
  BoundaryValues& values_ = state_.boundary;
  std::vector<StageCurve> curves_;
  NumberedSeries series_;
  std::optional<StudyTide> study_tide_;
  tides::Tides tides_;
  std::vector<double> lowest_level_;                  ///< [liquid boundary]: of the free surface, m
  std::vector<double> lowest_wet_level_;              ///< [liquid boundary]: of the wet surface at `along_` 0, m
  std::vector<double> wet_rise_;                      ///< [liquid boundary]: of the wet surface along it, m/m
  std::vector<double> along_;                         ///< m, [boundary point]: from its liquid boundary's middle
  std::vector<double> inflow_widths_;                 ///< m, [liquid boundary]: the length of its liquid faces
  std::vector<int> takes_discharge_;                  ///< [liquid boundary]: 1 if one of its points does
  std::vector<double> entering_widths_;               ///< m, [liquid boundary]: of the faces taking its discharge
  std::vector<double> outgoing_;                      ///< [liquid boundary]: the discharge that leaves, m³/s, or 0
  std::vector<double> asked_outflow_;                 ///< [liquid boundary]: what the propagation was to let out, m³/s
  Vector segment_mask_, outflow_;                     ///< [boundary point]
  Vector end_u_, end_v_;                              ///< [boundary point]: the velocities that cross `liquid_end`
  Vector flux_depth_;                                 ///< [point]: the depth with which the boundary lets water in
  std::vector<std::pair<int, double>> entry_depths_;  ///< the points whose propagation depth that raises, and the depth
  std::vector<std::vector<int>> inner_neighbours_;    ///< [boundary point]: its neighbours off its liquid boundary
  std::vector<char> velocity_in_file_;  ///< [liquid boundary]: 1 if the boundary-conditions file gives it a velocity
  std::vector<double> outlet_u_;        ///< [boundary point]: the profile by its own depth, for a discharge that leaves
  std::vector<double> outlet_v_;        ///< the same along y
  std::vector<double> raised_share_;    ///< [boundary point]: how many times the profile's velocity it takes in
};

}  // namespace quirval::hydro
