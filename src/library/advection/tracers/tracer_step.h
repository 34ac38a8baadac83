// One time step of a tracer T: advection, diffusion and sources. The finite element schemes end in the system
//
//   (M/Δt + θ A + S) T = M (T_start/Δt + source) − (1 − θ) A Tn + the terms of the boundary and of the water sources
//
// with the mass matrix M, the advection and diffusion A, and the implicit sources S. The edge schemes advect by
// themselves and leave only the diffusion to it.
#pragma once

#include <optional>

#include "library/advection/edges/edge_advection.h"
#include "library/advection/tracers/tracer_conditions.h"
#include "library/advection/tracers/upwinding.h"
#include "library/solvers/dirichlet.h"
#include "library/solvers/solver_options.h"
#include "library/solvers/workspace.h"

namespace quirval {

struct TracerOptions {
  Discretisation elm = Discretisation::linear;
  bool advection = true;
  AdvectionScheme scheme = AdvectionScheme::characteristics;
  SupgOption supg_option = SupgOption::none;
  bool conservative = false;  ///< the form of the edge schemes
  bool fv_dirichlet = true;   ///< the diffusion that follows an edge scheme imposes the prescribed values
  int max_iterations = 100;   ///< of the positive edge schemes
  bool diffusion = false;
  DiffusionOption diffusion_option = DiffusionOption::plain;
  TidalFlatsOption tidal_flats = TidalFlatsOption::none;
  double theta = 1.0;
  double lumping = 0.0;
  double depth_weight = 0.0;   ///< of the new depth in the depth of the fluxes
  bool start_from_old = true;  ///< otherwise the tracer's present value is the solver's first guess
  SolverOptions solver = {};
};

/// One tracer, and what its step needs besides the flow.
struct TracerProblem {
  Vector& value;
  const Vector& old_value;
  const Vector& advected;  ///< by the characteristics; with no advection, the old value
  const Vector& explicit_source;
  const TracerBoundaryValues& boundary;
  const TracerConditions& conditions;
  const Vector& diffusivity;  ///< linear, with one column or those of a tensor; read only with diffusion
  const Vector& zf;
  std::span<double> flbtra;  ///< [boundary point]: receives the flux that leaves

  const Vector* implicit_source = nullptr;  ///< the tracer grows at this rate over the depth
  const Vector* source_value = nullptr;     ///< the value of the sources' water, less (1 − θ) times the old value
  double rain_value = 0.0;
  bool listed = false;
  bool solver_info = false;
  /// Receives the values that the implicit source has acted on: the edge schemes apply it before the diffusion.
  Vector* reacted = nullptr;
};

class TracerStep {
 public:
  /// The mesh must be complete. It and the workspace must outlive this object.
  TracerStep(const TracerOptions& options, const FeMesh& mesh, SolverWorkspace& workspace);

  /// The flow must bring its `flbor`. Returns the quantity that the implicit source has created.
  double cvdftr(const TracerProblem& tracer, const CarryingFlow& flow);

 private:
  const Vector& at_own_points(const Vector& linear_field, Vector& room) const;
  void build_mass(const TracerProblem& tracer, const CarryingFlow& flow);
  double advect_by_edges(const TracerProblem& tracer, const CarryingFlow& flow);
  void advect_by_elements(const TracerProblem& tracer, const CarryingFlow& flow);
  void carry_along_walls(const TracerProblem& tracer, const CarryingFlow& flow);
  void upwind_mass(Matrix& mass, double xmul, const CarryingFlow& flow) const;
  void add_weighted_term(const Vector& old_value, double theta);
  double positive_implicitation(const TracerProblem& tracer, const CarryingFlow& flow);
  void add_diffusion(const TracerProblem& tracer);
  double diffusion_implicitation(const TracerProblem& tracer);
  void build_diffusion(Matrix& into, const TracerProblem& tracer);
  void add_water_sources(const TracerProblem& tracer, const CarryingFlow& flow);
  double add_rain(const TracerProblem& tracer, const CarryingFlow& flow);
  void rain_on_masked_points(const TracerProblem& tracer, const CarryingFlow& flow);
  const Vector& value_flowing_in(const TracerProblem& tracer, const CarryingFlow& flow);
  void add_water_beside_inlets(const TracerProblem& tracer, const CarryingFlow& flow);
  const Vector& per_depth(const Vector& rate, bool integrate, const CarryingFlow& flow);
  /// The rate at which the sources' water enters each point, whatever the sinks of the same point take.
  const Vector& entering_water(const CarryingFlow& flow);
  /// The water that the sinks take from each point, m³/s, assembled.
  const Vector& withdrawn_water(const CarryingFlow& flow);
  double withdrawn_tracer(const TracerProblem& tracer, const CarryingFlow& flow);
  void add_dilution(const Vector& rate);
  void add_implicit_source(const Vector& coefficient, const CarryingFlow& flow);
  PrescribedValues prescribed_values(const TracerProblem& tracer, const CarryingFlow& flow);
  void guess_explicitly(Vector& value);
  double finish_fluxes(const TracerProblem& tracer, const CarryingFlow& flow);

  const TracerOptions options_;
  const Discretisation elm_ = options_.elm;
  const FeMesh& mesh_;
  SolverWorkspace& workspace_;
  const bool by_edges_ = options_.advection && is_finite_volume(options_.scheme);

  std::optional<UpwindAdvection> upwind_;
  std::optional<PositiveAdvection<1>> positive_;
  std::optional<PsiAdvection> psi_;
  Matrix system_;
  Matrix term_;                   ///< one matrix on its way into the system; in the end, that of the implicit source
  Matrix diffusion_;              ///< built before the N scheme's advection goes in, which it limits too
  bool diffusion_ready_ = false;  ///< `diffusion_` holds this step's diffusion
  Vector right_side_;
  Vector flux_depth_;  ///< linear
  Vector depth_;       ///< the same at the tracer's points
  Vector wet_;         ///< [element]
  Vector deep_;        ///< [element]: the diffusion mask, less the elements with a point too shallow to divide by
  const Vector* diffusion_mask_ = nullptr;
  Vector kx_, ky_, surface_, weighted_diffusivity_, wall_flux_;
  Vector carrying_u_, carrying_v_;  ///< [point]: the velocity that carries the tracer, along the walls at their points
  Vector imposed_values_;           ///< [boundary point], with the middles of quadratic segments
  std::vector<ConditionKind> imposed_kinds_;
  Vector field_, quotient_;             ///< fields on their way into the system
  Vector masked_values_;                ///< what the masked points held before the solve, which zeroes them
  Vector advected_;                     ///< by the PSI scheme, the tracer that its diffusion starts from
  Vector entering_;                     ///< [point]: the rate at which the sources' water enters
  Vector withdrawn_, withdrawal_rate_;  ///< [point]: what the sinks take, m³/s, and its rate as the flow gives it
  std::vector<double> segment_flux_;    ///< [segment]: the water that the flow moves, under evaporation
  Vector inflow_, brought_;             ///< linear: the water that flows into each point, and its value
  Vector own_h_, own_hn_, own_brought_, volumes_;
  Vector areas_, source_tracer_;  ///< assembled: the points' areas, and the tracer that the sources bring to each
  const Vector* explicit_start_ = nullptr;  ///< what the diffusion, sources and rain weight at the old time
  double theta_ = options_.theta;           ///< of the advection, the diffusion and the sources in this step
};

}  // namespace quirval
