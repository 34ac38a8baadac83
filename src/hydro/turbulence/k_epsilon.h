// The depth-averaged k-epsilon model of Rastogi and Rodi (1978).
#pragma once

#include <vector>

#include "hydro/setup/flow_state.h"
#include "library/solvers/workspace.h"

namespace quirval::hydro {

inline constexpr double keps_cmu = 0.09;
inline constexpr double keps_c1 = 1.44;
inline constexpr double keps_c2 = 1.92;
inline constexpr double keps_sigma_k = 1.0;
inline constexpr double keps_sigma_e = 1.3;
inline constexpr double keps_estar = 0.15;   ///< a tracer's diffusivity over h u*, in uniform flow
inline constexpr double keps_schmidt = 0.5;  ///< the viscosity over that diffusivity
inline constexpr double keps_kmin = 1e-8;    ///< m²/s²
inline constexpr double keps_emin = 1e-8;    ///< m²/s³

class KEpsilon {
 public:
  KEpsilon(FlowState& state, const FlowSettings& settings, const FeMesh& mesh, SolverWorkspace& workspace);

  /// Starts k and ε at the vertices in equilibrium with the bottom friction. `cf` must be up to date.
  void akepin();
  /// Decides where k and ε are imposed: wherever the velocity is not free.
  void kepsin();
  /// Sets the imposed values, from the bottom friction and from that of the walls.
  void kepscl();
  /// Advances k and ε by one time step.
  void kepsil();

 private:
  /// What differs between the two equations.
  struct Equation {
    Vector& value;
    const Vector& old_value;
    const Vector& advected;
    double sigma;
    const SolverOptions& solver;
    Vector boundary_values = {};  ///< `KBOR` or `EBOR`
    Vector source = {};           ///< integrated against the basis functions
    Vector diagonal = {};         ///< the lumped time derivative and dissipation
  };

  bool by_supg() const { return settings_.schemes.k_epsilon.advection_type == AdvectionScheme::supg; }
  const Vector& at_own_points(const Vector& field, Vector& room) const;
  void build_advection();
  void build_sources();
  void solve_equation(Equation& equation);

  FlowState& state_;
  const FlowSettings& settings_;
  const FeMesh& mesh_;
  SolverWorkspace& workspace_;
  Discretisation elm_;
  Equation k_, epsilon_;
  std::vector<ConditionKind> limkep_;  ///< [boundary point], for both
  Matrix system_, diffusion_, advection_;
  Vector mass_, shear_, right_side_;
  Vector upwind_x_, upwind_y_;    ///< [element], for the classical SUPG
  Vector u_, v_, h_, cf_, visc_;  ///< room for fields whose discretisation is not that of k
};

}  // namespace quirval::hydro
