// Thompson's boundary conditions: the values on a liquid boundary follow from the three families of characteristics.
#pragma once

#include <vector>

#include "hydro/setup/flow_state.h"
#include "library/advection/characteristics/streamline.h"

namespace quirval::hydro {

class ThompsonBoundaries {
 public:
  /// The liquid boundaries must be numbered. All arguments must outlive this object.
  ThompsonBoundaries(const FlowSettings& settings, const FeMesh& mesh, FlowState& state, Streamline& streamline);

  /// Before the prescribed values are set: what is not prescribed is that of the flow. Also keeps the depth.
  void boundary_values_from_interior();

  /// After them: replaces `hbor`, `ubor`, `vbor` and `tbor` at the Thompson points.
  void thomps();

 private:
  struct Direction {
    double x = 0.0, y = 0.0;
  };
  /// Depth times a velocity, m²/s: what each family brings to one point.
  struct Invariants {
    double tangential = 0.0, plus = 0.0, minus = 0.0;
  };
  /// The fields that are traced, in their order. The tracers follow.
  enum Carried { carried_u, carried_v, carried_depth, carried_bottom, first_tracer };
  /// s: how long each family of waves ran inside the mesh to reach a point, over which the bottom and the friction
  /// acted on what it carries.
  struct TimesInside {
    double plus = 0.0, minus = 0.0;
  };
  /// The water beyond a point: what a characteristic that enters there brings.
  struct Outside {
    double depth = 0.0, u = 0.0, v = 0.0;
  };

  void set_wave_directions();
  Direction wave_direction(int node) const;
  void prepare_fields();
  void smooth_carried_fields();
  void find_shift_of_smoothing();
  void follow_mean_velocity();
  void put_outside_values();
  void trace(int field_count);
  void follow_flow();
  void follow_wave(double sign, double Invariants::*invariant);
  void find_bed_slope();
  void set_boundary_values();

  const FeMesh& mesh_;
  FlowState& state_;
  Streamline& streamline_;
  double gravity_;

  std::vector<int> points_;  ///< boundary numbers; the arrays below that say [traced] are in this order
  Vector saved_depth_, celerity_;
  Vector u_, v_, depth_;  ///< the flow, with the prescribed values in place
  Vector advecting_u_, advecting_v_;
  Vector wet_, wet_surface_;  ///< for the smoothing: the wet points' share of each point's mass, and their surface's
  Vector surface_, surface_slope_x_, surface_slope_y_;  ///< for the smoothing: the surface before it, and its slope
  Vector centroid_x_, centroid_y_;                      ///< where the smoothing reads a field at each point
  bool centroids_found_ = false;
  Vector bed_slope_x_, bed_slope_y_;  ///< the gradient of the bottom
  Vector shared_;                     ///< [boundary point]: for the exchange between subdomains
  TracedPoints feet_;
  std::vector<CarriedField> fields_;
  std::vector<std::vector<double>> at_feet_;  ///< [Carried][traced]
  std::vector<Invariants> invariants_;        ///< [traced]
  std::vector<TimesInside> times_inside_;     ///< [traced]
  std::vector<Outside> outside_;              ///< [traced]
  std::vector<Direction> across_;             ///< [node]: outwards at the traced points, none elsewhere
  std::vector<int> nearest_;                  ///< [node]: the node of the nearest traced point, or -1
  std::vector<Outside> mean_flow_;            ///< [traced]: the velocity, averaged in time; no depth
  double mean_flow_time_ = 0.0;               ///< s: when `mean_flow_` was last brought forward
  bool mean_flow_started_ = false;
  std::vector<std::vector<double>> tracer_invariants_;  ///< [tracer][traced]
};

}  // namespace quirval::hydro
