/*
 * Reverses a direct finite-element run one time step at a time, to get the derivative of the cost
 * by each friction parameter. The start loads the last record; each working call of propag_adj
 * then transposes the direct system, solves it, adds that step's share to the gradient and goes
 * one record back. In an unsteady run three direct states are in hand: latest_, later_ and the
 * flow's own level, each a step older than the one before. The unknowns, the depth mass matrix and
 * the surface hold of one call feed the right-hand side of the next, so the order inside
 * propag_adj matters. The gradient is zeroed in the constructor alone, so one object serves one
 * sweep.
 */
#include "hydro/estimation/adjoint_sweep.h"

#include <algorithm>
#include <cmath>

#include "frame/stop.h"
#include "hydro/propagation/friction_term.h"
#include "hydro/propagation/open_rows.h"
#include "library/elements/vectors/vector.h"
#include "library/matrix/matrix.h"
#include "library/matrix/matvec.h"
#include "library/mesh/bed/slopes.h"
#include "library/mesh/field_ops.h"
#include "library/solvers/dirichlet.h"
#include "library/solvers/solve.h"

namespace quirval::hydro {
namespace {

constexpr Formula divergence_x = "MATFGR         X", divergence_y = "MATFGR         Y";

void check_adjoint(const FlowSettings& settings) {
  if (settings.uses_finite_volumes() || settings.time.variable_time_step)
    fail({.fr = "ESTIMATION : LE CALCUL ADJOINT DEMANDE LES ELEMENTS FINIS ET UN PAS DE TEMPS CONSTANT",
          .en = "ESTIMATION: THE ADJOINT RUN NEEDS FINITE ELEMENTS AND A CONSTANT TIME STEP"});
  // The sweep transposes the nine blocks of the coupled system, so a direct step that solves any
  // other system gives it nothing to work on.
  if (settings.propagation.solsys != LinearSystem::coupled)
    fail({.fr = "TRAITEMENT DU SYSTEME LINEAIRE : {}\nCAS NON PREVU EN MODE ESTIMATION",
          .en = "TREATMENT OF THE LINEAR SYSTEM : {}\nUNEXPECTED CASE IN ESTIMATION MODE"},
         settings.propagation.solsys);
  // add_friction_terms takes every law but Strickler's as Chézy's, and add_to_gradient counts on 1
  // / K². A law let through here needs its own derivatives in both.
  if (const FrictionLaw law = settings.friction.friction_law;
      law != FrictionLaw::chezy && law != FrictionLaw::strickler)
    fail({.fr = "LOI NON TRAITEE POUR L'ESTIMATION\nCOST_FUNCTION : FROTTEMENT NON TRAITE : {}",
          .en = "WRONG FRICTION LAW FOR ESTIMATION\nCOST_FUNCTION: UNEXPECTED FRICTION LAW: {}"},
         law);
  if (!settings.estimation.of_friction())
    fail({.fr = "COST_FUNCTION : PARAMETRE NON PREVU :\n{}\nVERIFIER LE MOT CLEF : ESTIMATION DE PARAMETRES",
          .en = "COST_FUNCTION: UNEXPECTED PARAMETER :\n{}\nCHECK THE KEY-WORD: PARAMETER ESTIMATION"},
         settings.estimation.estimation_keyword);
}

void copy_level(FlowLevel& level, const Vector& h, const Vector& u, const Vector& v) {
  ov<"X=Y">({.x = level.h, .y = h});
  ov<"X=Y">({.x = level.u, .y = u});
  ov<"X=Y">({.x = level.v, .y = v});
}

Block block_of(const char* name, FlowLevel& level) { return Block(name, {&level.h, &level.u, &level.v}); }

}  // namespace

// The sweep starts from the last record of the results. The unknowns and latest_ start at zero, as
// no step follows the last one, so the terms carried over from a later step vanish in the first
// call.
AdjointSweep::AdjointSweep(const FlowSettings& settings, const FeMesh& mesh, const Zones& zones, Comparison& comparison)
    : settings_(settings),
      mesh_(mesh),
      zones_(zones),
      comparison_(comparison),
      ielmh_(settings.schemes.depth.elm),
      ielmu_(settings.schemes.velocity.elm),
      record_(comparison.last_record()),
      later_(zero_level(settings, mesh, "HH", "UU", "VV")),
      latest_(zero_level(settings, mesh, "HIT1", "UIT1", "VIT1")),
      unknowns_(zero_level(settings, mesh, "PP", "QQ", "RR")),
      rhs_(zero_level(settings, mesh, "CV1", "CV2", "CV3")),
      zeros_(zero_level(settings, mesh, "H0", "U0", "V0")),
      matadj_("MATADJ"),
      gradj_(zones.nparam(), 0.0) {
  check_adjoint(settings);
  // With 10 steps and the initial state written, the records run from 0 to 10 and the last is 10.
  // Without the initial state the last is 9, and the first step would have no level to start from.
  if (!comparison.steady() && record_ < comparison.steps())
    fail({.fr = "ESTIMATION : L'ETAT INITIAL MANQUE DANS LE FICHIER DES RESULTATS",
          .en = "ESTIMATION: THE INITIAL STATE IS MISSING FROM THE RESULTS FILE"});

  const auto field = [&](const char* name, Discretisation elm) { return zero_vector(name, elm, mesh.disc_table); };
  // These stay zero throughout, and solve_system hands them to dirich as the prescribed values.
  adjdir_ = {field("PBOR", ielbor(ielmh_)), field("QBOR", ielbor(ielmu_)), field("RBOR", ielbor(ielmu_))};
  slope_ = field("SLOPE", Discretisation::per_triangle);
  bed_area_ = field("BEDARE", ielmu_);
  vertex_area_ = field("VERARE", ielmu_);
  friction_ = field("FRIC", ielmu_);
  flux_ = field("FLUX", ielbor(ielmh_));
  held_ = field("HELD", ielmh_);

  const auto room = [&](const char* name, Discretisation rows, Discretisation columns) {
    return new_matrix(name, rows, columns, mesh.storage, mesh.disc_table);
  };
  depth_mass_ = room("MASSH", ielmh_, ielmh_);
  velocity_mass_ = room("MASSU", ielmu_, ielmu_);
  divergence_ = room("DIVERG", ielmh_, ielmu_);
  // The size before each adoption is the place of the new block, row by row: places 0 to 2 have
  // depth rows, and places 0, 3 and 6 have depth columns. Place 3, for instance, has velocity rows
  // and depth columns. The order of the names has to follow this.
  for (const char* name : {"TAM1", "TCM1", "TCM2", "TBM1", "TAM2", "A23", "TBM2", "A32", "TAM3"})
    matadj_.adopt(room(name, matadj_.size() < 3 ? ielmh_ : ielmu_, matadj_.size() % 3 == 0 ? ielmh_ : ielmu_));
}

void AdjointSweep::adjoint_sweep_start(FlowState& state) {
  state.clock.flow_time = comparison_.read_results(record_, later_.h, later_.u, later_.v) + state.clock.flow_time_step;
  comparison_.mesures(record_);
  // Without an earlier record, the last one stands for both levels. The test on record_ also keeps
  // the index from falling to -1.
  const bool has_previous = comparison_.has_every_step() && record_ > 0;  // a steady run need not have written it
  comparison_.read_results(has_previous ? record_ - 1 : record_, state.flow.h, state.flow.u, state.flow.v);
}

void AdjointSweep::propag_adj(FlowState& state, const MatrixBlock& mat, const ImplicitFriction& friction,
                              const SurfaceHold& hold, SolverWorkspace& workspace) {
  // isousi counts from 0: with 3 sub-iterations the calls at 0 and 1 return here, and the one at 2
  // does the work. Acting in each would add the same step to the gradient several times.
  if (state.clock.isousi + 1 < settings_.schemes.subiterations) return;
  transpose(mat);
  slopes(slope_, state.flow.zf, mesh_);
  // This clears the right-hand side before it fills it, so it has to come before the three
  // functions that add to it.
  comparison_.cost_derivatives(later_, rhs_);
  add_time_derivatives(state);
  // The copy is for the next call. It must wait until add_time_derivatives has used the matrix
  // kept from the call before, which belongs to the unknowns not yet replaced.
  om<"M=N">({.m = depth_mass_, .n = mat[0]}, mesh_);
  has_later_mass_ = true;
  add_continuity_terms(state);
  add_friction_terms(friction);
  solve_system(state, workspace);
  // The hold is applied to the depth unknown just solved and kept for the next call, where
  // add_time_derivatives subtracts it.
  held_.fill(0.0);
  hold(unknowns_.h, held_, 1.0);
  add_to_gradient(state, friction);
  if (on_step) on_step(rhs_, unknowns_);
  // The gradient and on_step need the levels of the step just reversed, so the levels move last.
  move_back(state);
}

/// The two matrices that couple the velocities, zero but for the Boussinesq equations, are taken as they are.
void AdjointSweep::transpose(const MatrixBlock& mat) {
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      // Place 1 (row 0, column 1), for instance, receives the transpose of mat[3], while places 5
      // and 7 are plain copies of mat[5] and mat[7].
      const int place = 3 * row + column;
      if (row > 0 && column > 0 && row != column)
        om<"M=N">({.m = matadj_[place], .n = mat[place]}, mesh_);
      else
        om<"M=TN">({.m = matadj_[place], .n = mat[3 * column + row]}, mesh_);
    }
}

/// The old level enters the next step through the mass matrices, and through the explicit part of the surface gradient.
/// The depth's is the one that the next step solved with, lumped or not, which the sweep met one call earlier.
void AdjointSweep::add_time_derivatives(const FlowState& state) {
  const FormulaInputs per_step{.xmul = 1.0 / state.clock.flow_time_step, .maskel = state.masks.element_mask()};
  matrix<"M=N">(velocity_mass_, "MATMAS", ielmu_, ielmu_, per_step, mesh_);
  lump_open_rows(velocity_mass_, state.conditions.limpro, row_sums_, kept_rows_, mesh_);
  // False in the first call, when depth_mass_ has not been filled yet. The velocity products below
  // need no such test, because their matrix is rebuilt here and the unknowns are still zero.
  if (has_later_mass_) {
    matvec<"X=X+TAY">({.x = rhs_.h, .a = depth_mass_, .y = unknowns_.h}, mesh_);
    os<"X=X-Y">({.x = rhs_.h, .y = held_});
  }
  matvec<"X=X+TAY">({.x = rhs_.u, .a = velocity_mass_, .y = unknowns_.u}, mesh_);
  matvec<"X=X+TAY">({.x = rhs_.v, .a = velocity_mass_, .y = unknowns_.v}, mesh_);

  // The depth columns of the momentum rows carry the implicit weight θ, so dividing by θ and
  // multiplying by θ − 1 gives the explicit part, with the sign it has once moved across. With θ =
  // 0.6 the factor is 1 − 1/0.6 = −0.667, and with θ = 1 it is 0. θ must not be 0.
  const double explicit_share = 1.0 - 1.0 / settings_.propagation.depth_implicitation;
  matvec<"X=X+CAY">({.x = rhs_.h, .a = matadj_[1], .y = unknowns_.u, .c = explicit_share}, mesh_);
  matvec<"X=X+CAY">({.x = rhs_.h, .a = matadj_[2], .y = unknowns_.v, .c = explicit_share}, mesh_);
}

/// The derivatives of div(h u), where u = θ u(n+1) + (1 − θ) u(n), with respect to h(n) and to u(n).
void AdjointSweep::add_continuity_terms(const FlowState& state) {
  const double theta = settings_.propagation.velocity_implicitation;
  const Vector* mask = state.masks.element_mask();
  const auto add_direction = [&](const Formula& formula, Vector FlowLevel::*component) {
    // divergence_ serves twice. Weighted by the unknown depth, it gives the derivative by the old
    // depth; both products with it must be done before it is rebuilt with the direct depth for the
    // derivative by the old velocity. With θ = 0.6, later_ counts for −0.4 and latest_ for −0.6.
    matrix<"M=N">(divergence_, formula, ielmh_, ielmu_, {.f = unknowns_.h, .maskel = mask}, mesh_);
    matvec<"X=X+CAY">({.x = rhs_.h, .a = divergence_, .y = later_.*component, .c = theta - 1.0}, mesh_);
    matvec<"X=X+CAY">({.x = rhs_.h, .a = divergence_, .y = latest_.*component, .c = -theta}, mesh_);
    matrix<"M=N">(divergence_, formula, ielmh_, ielmu_, {.f = later_.h, .maskel = mask}, mesh_);
    matvec<"X=X+CTAY">({.x = rhs_.*component, .a = divergence_, .y = unknowns_.h, .c = theta - 1.0}, mesh_);
  };
  add_direction(divergence_x, &FlowLevel::u);
  add_direction(divergence_y, &FlowLevel::v);

  add_boundary_fluxes(rhs_.h, later_.u, later_.v, state, false);
  // With the depth as one velocity component and zero as the other, the same flux formula yields
  // the derivative by u, and on the next line by v.
  add_boundary_fluxes(rhs_.u, later_.h, zeros_.h, state, false);
  add_boundary_fluxes(rhs_.v, zeros_.h, later_.h, state, true);
}

void AdjointSweep::add_boundary_fluxes(Vector& rhs, const Vector& u, const Vector& v, const FlowState& state,
                                       bool along_y) {
  const double theta = settings_.propagation.velocity_implicitation;
  const BoundaryMasks& masks = state.conditions.mask;
  const auto flux = [&](char op, double xmul, const Vector& mask) {
    vector(flux_, op, "FLUBDF", ielbor(ielmh_), {.xmul = xmul, .f = unknowns_.h, .u = u, .v = v, .maskel = mask},
           mesh_);
  };
  // The first call overwrites flux_ and the next two add to it, so this order is fixed. With θ =
  // 0.6, a segment in both not_wall and one of the other masks gets −0.4 − 0.6 = −1.
  flux('=', theta - 1.0, masks.not_wall);
  flux('+', -theta, along_y ? masks.dirichlet_v : masks.dirichlet_u);
  flux('+', -theta, along_y ? masks.free_v : masks.free_u);
  osdb<"X=X+Y">({.x = rhs, .y = flux_}, mesh_);
}

/// The friction coefficient of the next step goes as |u| / h^(4/3) with Strickler's law, and as |u| / h with Chézy's.
/// Where the speed of a thin film stands at its floor, it goes as √(h (s − h)) / h^(4/3) or / h, whatever u.
void AdjointSweep::add_friction_terms(const ImplicitFriction& friction) {
  const double depth_power = settings_.friction.friction_law == FrictionLaw::strickler ? -4.0 / 3.0 : -1.0;
  // The slope factor goes in as the element mask, so it scales the share that each triangle gives
  // to its points.
  vector(bed_area_, '=', "MASBAS", ielmu_, {.maskel = slope_}, mesh_);
  friction(later_.h, later_.u, later_.v, friction_);
  for (int i = 0; i < friction_.size(); ++i) {
    // This is the friction force of the next step, projected on its unknowns. The lines below
    // multiply it by the relative change of the coefficient with u, v and h.
    const double term = friction_[i] * bed_area_[i] * (latest_.u[i] * unknowns_.u[i] + latest_.v[i] * unknowns_.v[i]);
    const bool has_depth = i < rhs_.h.size();  // not so at the centres of quasi-bubble triangles
    const double h = has_depth ? later_.h[i] : 0.0;
    const double speed_squared = later_.u[i] * later_.u[i] + later_.v[i] * later_.v[i];
    const bool at_floor = has_depth && speed_squared < friction_speed_floor_squared(h);
    if (!at_floor) {
      // As the coefficient goes as |u|, its relative derivative by u is u / |u|². The bound of
      // 1e-6 avoids a division by zero in still water. At the floor the speed no longer matters,
      // so this part is left out.
      rhs_.u[i] += term * later_.u[i] / std::max(speed_squared, 1e-6);
      rhs_.v[i] += term * later_.v[i] / std::max(speed_squared, 1e-6);
    }
    if (!has_depth || std::abs(h) <= 1e-6) continue;
    // With Strickler's law at h = 2 m, the relative derivative is −4/3 / 2 = −0.667. At the floor,
    // the root adds 0.5 / h and takes away 0.5 / (s − h); the last division needs h to differ from
    // s.
    rhs_.h[i] += term * (at_floor ? (depth_power + 0.5) / h - 0.5 / (shallow_friction_depth - h) : depth_power / h);
  }
}

void AdjointSweep::solve_system(const FlowState& state, SolverWorkspace& workspace) {
  const ConditionKinds& limpro = state.conditions.limpro;
  const PrescribedValues prescribed[] = {{adjdir_.h, limpro.h}, {adjdir_.u, limpro.u}, {adjdir_.v, limpro.v}};
  Block unkadj = block_of("UNKADJ", unknowns_), rhs = block_of("RHS", rhs_);
  // The boundary conditions go into the transposed system after the right-hand side is complete,
  // as dirich works on both. The blocks stand on the sweep's own vectors, so the solution ends up
  // in unknowns_.
  dirich(unkadj, matadj_, rhs, prescribed, mesh_, workspace, state.masks.maskpt);
  solve(unkadj, matadj_, rhs, settings_.propagation.solver, state.clock.step_listed && settings_.output.solver_info,
        mesh_, workspace);
}

/// Under both laws the friction goes as 1 / K².
void AdjointSweep::add_to_gradient(const FlowState& state, const ImplicitFriction& friction) {
  vertex_weights(vertex_area_, ielmu_, &slope_, mesh_);
  // The coefficient is taken at the old level, unlike in add_friction_terms, because this is the
  // one that the step being reversed used in its matrix.
  friction(state.flow.hn, state.flow.un, state.flow.vn, friction_);
  for (int i = 0; i < mesh_.npoin; ++i) {
    const int k = zones_.parameter_of(i);
    if (k == no_zone) continue;
    const double work = unknowns_.u[i] * later_.u[i] + unknowns_.v[i] * later_.v[i];
    // The derivative of 1 / K² brings the factor −2 / K, and friction_ is itself negative. With
    // friction −0.01, area 100, work 0.5 and K = 40, the share is 2 · 0.01 · 100 · 0.5 / 40 =
    // +0.025. Points outside the zones add nothing, and chestr must not be 0.
    gradj_[k] -= 2.0 * friction_[i] * vertex_area_[i] * work / state.friction.chestr[i];
  }
}

void AdjointSweep::move_back(FlowState& state) {
  FlowFields& flow = state.flow;
  // This has to come first, since later_ is overwritten below.
  copy_level(latest_, later_.h, later_.u, later_.v);
  if (comparison_.steady()) {
    // A steady run goes back to the same level each time and keeps its record and measurements, so
    // the same state is reversed at every step.
    os<"X=Y">({.x = flow.h, .y = flow.hn});
    os<"X=Y">({.x = flow.u, .y = flow.un});
    os<"X=Y">({.x = flow.v, .y = flow.vn});
  } else if (record_ > 1) {
    // After record 10, later_ becomes record 9 from hn, the flow receives record 8 and the
    // measurements are those of 9. With record_ at 1 the first step has just been reversed, and
    // nothing is left to load.
    --record_;
    copy_level(later_, flow.hn, flow.un, flow.vn);
    comparison_.read_results(record_ - 1, flow.h, flow.u, flow.v);
    comparison_.mesures(record_);
  }
}

}  // namespace quirval::hydro
