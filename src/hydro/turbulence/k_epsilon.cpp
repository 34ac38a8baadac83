/*
 * Solves the transport of turbulent energy k and of its dissipation ε over the depth-averaged
 * flow. Starting values and boundary values come from a local balance between bottom friction and
 * dissipation. The boundary kinds must be set before the boundary values, which depend on them,
 * and both before the step itself. Within a step the mass, the diffusion and the sources are built
 * once from the old values, then one routine solves k and ε in turn, reusing the same system
 * matrix and right side.
 */
#include "hydro/turbulence/k_epsilon.h"

#include <cmath>

#include "frame/stop.h"
#include "hydro/friction/friction_laws.h"
#include "library/advection/tracers/upwinding.h"
#include "library/elements/vectors/vector.h"
#include "library/matrix/matrix.h"
#include "library/matrix/matvec.h"
#include "library/mesh/field_ops.h"
#include "library/solvers/dirichlet.h"
#include "library/solvers/solve.h"

namespace quirval::hydro {
namespace {

// The `f` suffix rounds the value to single precision first, so the double holds about
// 0.600000024. Dropping it changes results in their last digits.
constexpr double supg_implicitation = 0.6f;
constexpr double shallow_depth = 0.02;  // m: below it the turbulence fades out

/// The turbulence that the bottom makes at one point.
struct BottomTurbulence {
  // `ustar` is computed from `ratio`, so `ratio` must stay declared first. A `cf` of 0.005 gives a
  // ratio of √0.0025 = 0.05, and at 2 m/s a friction velocity of 0.1 m/s.
  BottomTurbulence(double cf, double u, double v)
      : ratio(std::sqrt(0.5 * cf)), ustar(ratio * std::sqrt(u * u + v * v)) {}

  static double c_epsilon() { return keps_c2 * std::sqrt(keps_cmu / (keps_estar * keps_schmidt)); }

  // With the numbers above and 1 m of water this is 0.001 / 0.05 = 0.02. The floor bounds the
  // divisor where the depth or the friction vanishes; callers choose it, larger for the source
  // term than for the equilibrium.
  double k_production(double h, double floor) const { return ustar * ustar * ustar / std::max(ratio * h, floor); }
  double epsilon_production(double h) const {
    return c_epsilon() * (ustar * ustar) * (ustar * ustar) / std::max(ratio * std::sqrt(ratio) * h * h, 1e-6);
  }

  /// The values at which the dissipation balances both productions.
  double equilibrium_k() const { return keps_c2 * ustar * ustar / std::max(c_epsilon() * std::sqrt(ratio), 1e-10); }
  // In equilibrium ε equals the production of k. Putting that into c2 ε²/k = production of ε makes
  // the depth cancel, which is why `equilibrium_k` takes none.
  double equilibrium_epsilon(double h) const { return k_production(h, 1e-10); }

  double ratio;  ///< friction velocity over speed
  double ustar;  ///< friction velocity, m/s
};

bool is_solid(BoundaryType type) { return type == BoundaryType::wall || type == BoundaryType::adhesion; }

}  // namespace

// Several initialisers read `elm_`, `system_` or `upwind_x_`, so these must be declared before the
// members built from them. The advection matrix stays empty unless SUPG is used.
KEpsilon::KEpsilon(FlowState& state, const FlowSettings& settings, const FeMesh& mesh, SolverWorkspace& workspace)
    : state_(state),
      settings_(settings),
      mesh_(mesh),
      workspace_(workspace),
      elm_(settings.schemes.k_epsilon.elm),
      k_{state.turbulence.ak, state.turbulence.akn, state.turbulence.aktild, keps_sigma_k,
         settings.turbulence.k_solver},
      epsilon_{state.turbulence.ep, state.turbulence.epn, state.turbulence.eptild, keps_sigma_e,
               settings.turbulence.epsilon_solver},
      limkep_(ixor_nbpts(ielbor(elm_), mesh.disc_table), ConditionKind::neumann),
      system_(new_matrix("BM1", elm_, elm_, mesh.storage, mesh.disc_table)),
      diffusion_(system_),
      advection_(by_supg() ? system_ : Matrix{}),
      upwind_x_(zero_vector("KX", Discretisation::per_triangle, mesh.disc_table)),
      upwind_y_(upwind_x_) {
  k_.boundary_values = epsilon_.boundary_values = zero_vector("KBOR", ielbor(elm_), mesh.disc_table);
  for (Vector* field : {&k_.source, &k_.diagonal, &epsilon_.source, &epsilon_.diagonal, &mass_, &shear_, &right_side_,
                        &u_, &v_, &h_, &cf_, &visc_})
    *field = zero_vector("KEPS", elm_, mesh.disc_table);
}

// Needs the friction coefficients and the velocities to be in place. Water at rest gets k = 0 and
// ε at its floor `keps_emin`; the depth is held to at least 1e-4 so that ε stays bounded on dry
// points.
void KEpsilon::akepin() {
  if (!settings_.friction.active())
    fail({.fr = "AKEPIN N'EST PAS PREVU SANS FROTTEMENT SUR LE FOND",
          .en = "AKEPIN IS NOT PROVIDED WITHOUT BOTTOM FRICTION"});
  const FlowFields& flow = state_.flow;
  for (int i = 0; i < mesh_.npoin; ++i) {
    const BottomTurbulence bottom(state_.friction.cf[i], flow.u[i], flow.v[i]);
    k_.value[i] = bottom.equilibrium_k();
    epsilon_.value[i] = std::max(bottom.equilibrium_epsilon(std::max(flow.h[i], 1e-4)), keps_emin);
  }
}

// Values are imposed at walls and where the velocity is prescribed; elsewhere the condition is
// left free. `kepscl` and both solutions read the outcome, so this must be called again if the
// boundary types change.
void KEpsilon::kepsin() {
  for (int k = 0; k < mesh_.npbound; ++k) {
    const BoundaryType type = state_.boundary.liubor[k];
    const bool imposed = is_solid(type) || prescribes_velocity(type);
    if (!imposed && type != BoundaryType::free && type != BoundaryType::replaced)
      fail({.fr = "KEPSIN: K={I6} LIUBOR={I6} CAS NON PREVU", .en = "KEPSIN: K={I6} LIUBOR={I6} UNKNOWN CASE"}, k + 1,
           type);
    limkep_[k] = imposed ? ConditionKind::dirichlet : ConditionKind::neumann;
  }
}

// Works from the velocity and depth of the previous time level. Points that are not Dirichlet are
// set to zero, so nothing remains there from an earlier step.
void KEpsilon::kepscl() {
  const FlowFields& flow = state_.flow;
  Vector &kbor = k_.boundary_values, &ebor = epsilon_.boundary_values;
  for (int k = 0; k < mesh_.npbound; ++k) {
    kbor[k] = ebor[k] = 0.0;
    if (limkep_[k] != ConditionKind::dirichlet) continue;
    const int node = mesh_.boundary.nbor[k];
    const BottomTurbulence bottom(state_.friction.cf[node], flow.un[node], flow.vn[node]);
    kbor[k] = bottom.equilibrium_k();
    ebor[k] = bottom.equilibrium_epsilon(flow.hn[node]);
    // A wall adds its own friction to that of the bottom: `uetuta` times the speed is its friction
    // velocity, and ε is taken at a fixed share of the distance `disbor`, as in a logarithmic
    // layer. An inflow point keeps the part from the bottom alone.
    if (is_solid(state_.boundary.liubor[k])) {
      const double ustar = state_.friction.uetuta[k] * std::hypot(flow.un[node], flow.vn[node]);
      kbor[k] += ustar * ustar / std::sqrt(keps_cmu);
      ebor[k] += ustar * ustar * ustar / (karman_constant * wall_distance_share * mesh_.boundary.disbor[k]);
    }
    ebor[k] = std::max(ebor[k], keps_emin);
  }
}

void KEpsilon::kepsil() {
  const AdvectionScheme scheme = settings_.schemes.k_epsilon.advection_type;
  if (scheme != AdvectionScheme::characteristics && !by_supg())
    fail({.fr = "KEPSIL : FORME DE LA CONVECTION INCONNUE : {I4}", .en = "KEPSIL: UNKNOWN TYPE OF ADVECTION:{I4}"},
         scheme);
  const Vector* maskel = state_.masks.element_mask();
  vector(mass_, '=', "MASBAS", elm_, {.maskel = maskel}, mesh_);
  matrix<"M=N">(diffusion_, "MATDIF", elm_, elm_, {.u = state_.turbulence.visc, .maskel = maskel}, mesh_);
  if (by_supg()) build_advection();
  // The sources of both equations are built before either is solved. Otherwise ε would see the new
  // k while k had seen the old ε.
  build_sources();
  solve_equation(k_);
  solve_equation(epsilon_);
  // The sources of the next step divide by k and limit with ε, so undershoots of the solver are
  // cut here.
  bound_vector(k_.value, {.min = 0.0});
  bound_vector(epsilon_.value, {.min = keps_emin});
}

// The result is either `field` itself or `room`, so fields needed together must be given different
// rooms. For linear elements the field is returned even if it has more points, as its vertices
// come first and the loops stop at the vertices.
const Vector& KEpsilon::at_own_points(const Vector& field, Vector& room) const {
  if (field.elm() == elm_ || elm_ == Discretisation::linear) return field;
  std::copy_n(field.begin(), mesh_.npoin, room.begin());
  chgdis(room, Discretisation::linear, elm_, mesh_);
  return room;
}

void KEpsilon::build_advection() {
  const AdvectionField field{state_.flow.uconv, state_.flow.vconv, state_.clock.flow_time_step,
                             state_.masks.element_mask()};
  supg_advection_matrix(advection_, elm_, field, settings_.schemes.k_epsilon.supg_option, upwind_x_, upwind_y_, mesh_);
}

/// The productions are explicit, and those of the bottom are limited to half the present value in one step. The
/// dissipations are implicit, at the rate ε/k.
void KEpsilon::build_sources() {
  const FlowFields& flow = state_.flow;
  vector(shear_, '=', "PRODF", elm_, {.u = flow.u, .v = flow.v, .maskel = state_.masks.element_mask()}, mesh_);
  const Vector &u = at_own_points(flow.u, u_), &v = at_own_points(flow.v, v_), &h = at_own_points(flow.h, h_);
  const Vector &cf = at_own_points(state_.friction.cf, cf_), &visc = at_own_points(state_.turbulence.visc, visc_);
  const double frequency = 1.0 / state_.clock.flow_time_step;
  for (int i = 0; i < mass_.size(); ++i) {
    const double k = k_.value[i], epsilon = epsilon_.value[i];
    const BottomTurbulence bottom(cf[i], u[i], v[i]);
    // Half of k per step, plus ε to make up for the dissipation. With k = 0.01, ε = 0.002 and a
    // step of 1 s the limit is 0.007; less the 0.002 dissipated, k gains at most 0.005 from the
    // bottom.
    const double most_k = 0.5 * k * frequency + epsilon;
    const double most_epsilon = keps_c2 * epsilon * epsilon / std::max(k, keps_kmin) + 0.5 * epsilon * frequency;
    k_.source[i] = mass_[i] * std::min(bottom.k_production(h[i], 1e-6), most_k);
    if (h[i] >= shallow_depth) k_.source[i] += visc[i] * shear_[i];
    // `shear_` is already integrated over the elements, so `mass_` does not multiply it. Writing
    // the viscosity as cμ k²/ε turns c1 (ε/k) times the shear production into c1 cμ k times the
    // shear, with no division by k.
    epsilon_.source[i] =
        mass_[i] * std::min(bottom.epsilon_production(h[i]), most_epsilon) + keps_c1 * keps_cmu * k * shear_[i];

    // For a k at or below `keps_kmin` the rate is set to zero, as the quotient would be
    // meaningless or infinite; the diagonal then keeps just its time term.
    const double decay = std::abs(k) > keps_kmin ? epsilon / k : 0.0;
    k_.diagonal[i] = mass_[i] * (frequency + decay);
    epsilon_.diagonal[i] = mass_[i] * (frequency + keps_c2 * decay);
  }
}

void KEpsilon::solve_equation(Equation& equation) {
  // With characteristics the advection is already contained in `advected`, which must be up to
  // date. With SUPG the step starts from the old value and the matrix carries the advection.
  const Vector& start = by_supg() ? equation.old_value : equation.advected;
  const double frequency = 1.0 / state_.clock.flow_time_step;
  for (int i = 0; i < mass_.size(); ++i) right_side_[i] = mass_[i] * frequency * start[i] + equation.source[i];
  om<"M=CN">({.m = system_, .n = diffusion_, .c = 1.0 / equation.sigma}, mesh_);
  om<"M=M+D">({.m = system_, .d = equation.diagonal}, mesh_);
  if (by_supg()) {
    // The explicit share of the advection: 0.6 − 1 = −0.4 times the matrix goes to the right side,
    // and 0.6 times it to the system below.
    matvec<"X=X+CAY">({.x = right_side_, .a = advection_, .y = start, .c = supg_implicitation - 1.0}, mesh_);
    // Advection is not symmetric, so the system must be expanded to full storage before it is
    // added.
    om<"M=X(M)">({.m = system_}, mesh_);
    om<"M=M+CN">({.m = system_, .n = advection_, .c = supg_implicitation}, mesh_);
  }
  if (&equation == &k_) {
    const Vector& h = at_own_points(state_.flow.h, h_);
    for (int i = 0; i < mass_.size(); ++i) {
      // Fades k, not ε, in thin water: at 0.01 m the factor is 0.5² = 0.25, and at zero or
      // negative depth it is 0. It comes before `dirich`, so that prescribed values are not faded.
      const double wetness = std::clamp(h[i] / shallow_depth, 0.0, 1.0);
      right_side_[i] *= wetness * wetness;
    }
  }
  dirich(equation.value, system_, right_side_, {equation.boundary_values, limkep_}, mesh_, workspace_,
         state_.masks.maskpt);
  solve(equation.value, system_, right_side_, equation.solver,
        state_.clock.step_listed && settings_.turbulence.keps_solver_info, mesh_, workspace_, diffusion_);
}

}  // namespace quirval::hydro
