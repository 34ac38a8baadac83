// The diffusion-propagation step: the new depth and velocities, by finite elements. With dh = h − hn, the system is
//
//   am1 dh + bm1 u + bm2 v = cv1      continuity
//   cm1 dh + am2 u + a23 v = cv2      momentum along x
//   cm2 dh + a32 u + am3 v = cv3      momentum along y
//
// It is solved as it stands, or, with `am2` and `am3` reduced to their diagonals, as a wave equation for dh alone.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "hydro/propagation/depth_weights.h"
#include "hydro/propagation/friction_term.h"
#include "hydro/setup/flow_hooks.h"
#include "library/advection/edges/edge_advection.h"
#include "library/advection/tracers/upwinding.h"
#include "library/elements/core/formula.h"
#include "library/solvers/workspace.h"

namespace quirval::hydro {

class PropagationStep {
 public:
  /// The mesh must be complete. All arguments must outlive the step.
  PropagationStep(const FlowSettings& settings, const FlowHooks& hooks, const FeMesh& mesh, FlowState& state,
                  SolverWorkspace& workspace);
  PropagationStep(const PropagationStep&) = delete;

  /// One sub-iteration: sets `h`, `u`, `v` and the fluxes that go with them. An adjoint run only assembles.
  void propag();

  /// Builds the system, the boundary fluxes and the volumes of the sources, and makes the first guess.
  void assemble();
  /// Imposes the prescribed values and solves. The matrices are spoilt.
  void solve();

  /// The nine matrices of the coupled system, row by row.
  const MatrixBlock& mat() const { return mat_; }
  FrictionTerm& friction_term() { return friction_term_; }
  /// Adds `factor` times what the last assembly's hold of the surface beside the inflows takes from the continuity's
  /// right-hand side for each unit of `level`, the old free surface. That operator is symmetric.
  void add_surface_hold(const Vector& level, Vector& result, double factor);

 private:
  /// What belongs to one component of the velocity.
  struct Component {
    char axis;
    Vector& velocity;
    const Vector& old_velocity;
    const Vector& advected;  ///< by the characteristics
    const Vector& force;
    const Vector& prescribed;
    const std::vector<ConditionKind>& kinds;
    Vector& continuity_velocity;

    Matrix divergence = {};        ///< bm1 or bm2
    Matrix gradient = {};          ///< cm1 or cm2
    Matrix momentum = {};          ///< am2 or am3
    Matrix cross = {};             ///< a23 or a32
    Matrix kept_divergence = {};   ///< as it was before the prescribed values
    Vector rhs = {};               ///< cv2 or cv3
    Vector carried = {};           ///< the advected velocity plus Δt times the force
    Vector increment = {};         ///< of the last step, for the first guess
    Vector drag = {};              ///< 1/s
    Vector predicted = {};         ///< wave equation: the velocity without the gradient of dh
    Vector inverse_diagonal = {};  ///< wave equation: of `momentum`
    Vector advection = {};         ///< PSI: the explicit term of the advection, on its way into `rhs`
    Vector discharge_old = {};     ///< the old velocity, rescaled where a prescribed discharge passes

    /// The old velocity that the continuity equation takes.
    const Vector& continuity_old(bool at_discharges) const { return at_discharges ? discharge_old : old_velocity; }

    /// The formula with this axis in its last column.
    Formula along(std::string_view name) const;
  };

  // propagation_step.cpp
  void correct_surface();
  void build_mass(Matrix& mass, Discretisation elm, const Vector* weights);
  void guess_depth();
  void guess_velocities();
  const Vector& driving_surface() const { return corrects_flats_ ? zflats_ : surface_; }
  /// The vertices of each element that its water reaches, on flats.
  const Vector* reach() const { return state_.fluxes.reach_of(); }
  double dt() const { return state_.clock.flow_time_step; }
  bool corrects_continuity() const;
  bool reports_solver() const { return settings_.output.solver_info && state_.clock.step_listed; }
  void set_continuity_velocity(Component& component, const Vector& new_velocity) const;
  bool holds_surface_beside(int k, double u, double v) const;

  // continuity.cpp
  void assemble_continuity();
  void build_divergence();
  void keep_dry_storage();
  void add_water_sources();
  void add_porosity_change();
  void compute_boundary_fluxes();
  void take_weir_conductances();
  void link_weir_pairs(const Vector* row_factor, const Vector* column_factor);
  void pass_weir_increments();
  void rescale_discharge_velocities();
  void apply_porosity(Vector& boundary_values) const;
  void add_incident_waves();
  void correct_boundary_fluxes();

  // momentum.cpp
  void assemble_momentum();
  void start_with_gradients();
  void build_momentum_mass();
  void build_diffusion();
  void add_diffusion();
  void hold_off_diagonal_excess(double theta);
  void add_friction();
  void take_speed_of_friction();
  void brake_dry_points();

  // momentum_advection.cpp
  void advect_velocities();
  void add_advection_matrix();
  void advect_by_psi(const AdvectionField& field);
  void advect_by_edges(AdvectionScheme scheme);
  void turn_at_walls_beside_liquid_ends();
  void enter_across_liquid_ends();
  void turn_end_velocities_across();
  void enter_beside_turning_walls();

  // coupled_system.cpp
  void boussinesq_terms();
  void complete_coupled_system();
  void scale_by_celerity();
  void solve_coupled_system();
  bool find_elements_beside_inflows();
  bool weigh_elements_beside(const std::vector<char>& points, bool any);
  void hold_surface_beside_inflows();
  void carry_increment_beside_inflows();
  void remove_mean_plane(const std::function<double(int, int)>& level, Vector& removed);
  std::pair<double, double> shape_gradient(int e, int k) const;

  // wave_equation.cpp
  void eliminate_velocities();
  void take_bed_change();
  void predict_velocity(Component& component);
  void impose_velocity(Vector& velocity, const Component& component) const;
  void solve_wave_equation();
  void cut_gradient(const Vector& f, double xmul, const Vector* weight = nullptr);
  void store_wave_surface();
  bool find_points_beside_inflows();
  void set_depth_weights();
  void take_element_levels();
  bool find_withheld_water();
  void take_withheld_level();
  void take_old_surface_by_element();
  bool mark_points_beside_sources(std::vector<char>& points);
  void mark_elements_held_for_sources(const std::vector<char>& points);
  bool find_elements_beside_sources();
  double conductance(int e) const;
  void hold_surface_beside_sources();
  void carry_hold_beside_sources();
  void mix_held_water();
  void add_held_water_mixing();

  const FlowSettings& settings_;
  const PropagationSettings& options_ = settings_.propagation;
  const FlowHooks& hooks_;
  const FeMesh& mesh_;
  FlowState& state_;
  FlowFields& flow_ = state_.flow;
  SolverWorkspace& workspace_;

  const Discretisation ielmh_ = flow_.h.elm(), ielmu_ = flow_.u.elm();
  const double gravity_ = settings_.forcing.gravity;
  const double theta_u_ = options_.velocity_implicitation, theta_h_ = options_.depth_implicitation;
  const bool coupled_ = options_.solsys == LinearSystem::coupled;
  /// On linear elements the new depth is weighed point by point.
  const bool weighs_points_ = ielmu_ == Discretisation::linear && ielmh_ == ielmu_;
  const bool dispersive_ = settings_.equations == Equations::boussinesq;
  const bool porous_ = settings_.flats.option == TidalFlatsOption::porosity;
  const bool corrects_flats_ = porous_ || settings_.flats.option == TidalFlatsOption::corrected_gradient;
  const Vector* const maskel_ = state_.masks.element_mask();
  /// The weight of each element in the continuity equation.
  const Vector* const water_share_ = porous_ ? &state_.masks.porosity : maskel_;

  Matrix am1_;
  Vector dh_, cv1_;
  std::array<Component, 2> components_;
  Component &x_ = components_[0], &y_ = components_[1];
  MatrixBlock mat_;
  Block unk_, rhs_;

  Vector dhn_;            ///< the increment before the last, for the first guess
  Vector dh_prescribed_;  ///< [boundary point]
  Vector end_u_, end_v_;  ///< [boundary point]: the velocities that cross `inlet_end`
  Vector old_flux_;       ///< [boundary point]: what the velocities of a boundary carry, on the way to their sums
  Vector flux_depth_;     ///< the depth with which the boundary lets water through
  Matrix kept_am1_;       ///< with `residual_`, the continuity equation as it was before the prescribed values
  Vector residual_;

  Vector surface_, zflats_;     ///< the old free surface, and its corrected values by element
  Vector previous_bed_;         ///< the bottom of the last step
  Vector bed_change_;           ///< the bottom's change since then, taken with the increment of the depth
  int bed_step_ = -1;           ///< the step for which `bed_change_` holds
  bool bed_moved_ = false;      ///< whether `bed_change_` is other than 0 anywhere
  bool at_discharges_ = false;  ///< whether the continuity takes `discharge_old`
  Vector wet_;                  ///< [element]: 1 where all of it is under water
  // Wave equation: beside a point where a prescribed velocity brings water in, or a Thompson point, the old surface's
  // pull.
  Vector beside_inflow_;          ///< 1 at the points that share an element with one, their velocity free
  Vector beside_inflow_surface_;  ///< (element, k): the level whose gradient, times `dm1`, carries that pull
  Vector surface_pull_;           ///< the gradient of the old surface, assembled
  bool beside_inflows_ = false;   ///< whether this step has such points
  // Wave equation: where the positive depths held back water in the step before, the hollow it left.
  Vector free_velocity_;  ///< 1 at the points whose velocity is not prescribed
  // The weight of the new depth at each point, and what sets it.
  DepthWeights depth_weights_{theta_u_};
  Vector point_weight_;
  Vector fastest_around_;  ///< the largest speed at the points of the elements around each point
  Vector unweighted_dm1_;  ///< `dm1` over the point's depth weight

  Vector element_level_;    ///< (element, k): a level on its way into the continuity equation
  Vector withheld_level_;   ///< (element, k): how much the held-back water would raise the old surface, as corrected
  Vector filled_surface_;   ///< the old surface with the held-back water on it
  bool withholds_ = false;  ///< whether the step before held back any
  // Wave equation: beside the sources, the surface's hold, and the velocity that the water it moves takes along.
  Vector source_hold_;                  ///< (element, k): the level whose gradient, times `dm1`, carries it
  bool holds_sources_ = false;          ///< whether this step has any
  std::vector<char> held_for_sources_;  ///< [element]: 2 beside a jet, 1 beside a source without a velocity, else 0
  Vector mixing_x_, mixing_y_;          ///< the acceleration of the points it brings water to, m/s²
  Vector mixing_rate_;                  ///< and the water it brings them, m³/s
  bool mixes_ = false;                  ///< whether the last solve left such an acceleration
  // The elements with a point beside a source, and in the coupled system those with a point where a prescribed velocity
  // brings water in, or a Thompson point.
  Vector inflow_weight_;  ///< [element]: the weight of the surface's hold there, m²/s; 0 elsewhere
  Vector inflow_mean_x_,
      inflow_mean_y_;           ///< the weighted mean gradient of the surface over those elements around a point
  Vector inflow_mean_weight_;   ///< and the sum of their weights
  Vector hold_scratch_;         ///< (element, k)
  Vector dry_share_;            ///< [element]: 1 where masked
  Vector dry_storage_;          ///< the lumped mass of the masked elements over Δt, m²/s
  Vector basis_;                ///< integrals of the velocity's basis functions over this subdomain, m²
  Vector whole_basis_;          ///< and over the whole domain
  Vector bed_area_;             ///< `basis_` measured along the slope of the bed
  Vector bed_of_area_;          ///< the bottom for which it holds
  Vector slope_;                ///< [element]
  Vector friction_;             ///< the implicit coefficient, 1/s
  Vector friction_u_;           ///< the velocity at whose speed it is taken, m/s
  Vector friction_v_;           ///< and its other component
  std::array<Vector, 2> pull_;  ///< each component's row without friction, its neighbours at their old velocities
  Vector row_diagonal_;         ///< the momentum's diagonal without friction, assembled over the domain
  Vector row_bed_area_;         ///< `bed_area_` assembled over the domain
  Vector wet_neighbours_;       ///< a dry point's wet neighbours, once for each element they share
  std::array<Vector, 2> held_velocity_;  ///< the sum of their old velocities; it is held at their mean
  Vector upwind_x_, upwind_y_;           ///< [element]; only for SUPG
  Vector weighted_viscosity_, celerity_, boundary_celerity_, wave_source_;
  Matrix diffusion_;
  Matrix assembled_diffusion_;  ///< its terms gathered by segment, when it is stored by element
  Matrix term_;                 ///< one matrix on its way into the system
  Vector pointwise_;            ///< one field on its way into the system
  /// [weir pair]: the discharge of a drowned weir point over its fall, m²/s; 0 where the step keeps its discharge.
  std::vector<double> weir_conductances_;
  Vector weir_flux_;        ///< [boundary point]: what the velocities of the step's start carry across the weirs, m³/s
  Vector consistent_rows_;  ///< 1 on the rows of the momentum mass that keep their consistent form, 0 elsewhere
  FrictionTerm friction_term_;
  std::optional<PsiAdvection> psi_;
  std::optional<UpwindAdvection> upwind_;
  std::optional<PositiveAdvection<2>> positive_;
};

}  // namespace quirval::hydro
