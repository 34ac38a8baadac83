/*
 * Allocates the matrices and work fields of the step once, then drives each sub-iteration through
 * them. `assemble` corrects the old surface, builds the continuity and momentum equations, adds
 * what the boundary brings and makes the first guess. It ends by completing the coupled matrix or
 * by eliminating the velocities. `solve` reads that system, writes the velocities into the shared
 * flow state, and forms the new depth from its increment. Some results outlive the call: the last
 * increments of depth and velocity feed the next first guess.
 */
#include "hydro/propagation/propagation_step.h"

#include "frame/stop.h"
#include "hydro/tidal_flats/dry_elements.h"
#include "library/elements/vectors/vector.h"
#include "library/matrix/lumping.h"
#include "library/matrix/matrix.h"
#include "library/mesh/field_ops.h"
#include "library/mesh/interfaces.h"

namespace quirval::hydro {
namespace {

// The test relies on the order of the enumerators, with `zero` lowest and `extrapolated` highest;
// a new kind of guess must lie between them to be accepted.
void check_guess(std::string_view name, InitialGuess guess) {
  if (guess < InitialGuess::zero || guess > InitialGuess::extrapolated)
    fail({.fr = "PROPAG : {}={I6} VALEUR NON PREVUE", .en = "PROPAG : {}={I6} VALUE OUT OF RANGE"}, name, guess);
}

}  // namespace

Formula PropagationStep::Component::along(std::string_view name) const {
  std::array<char, Formula::length> letters;
  std::ranges::copy(Formula(name).text(), letters.begin());
  // The axis overwrites the last column, so a name passed here must leave that column free: the
  // same name gives one formula ending in X and another ending in Y.
  letters.back() = axis;
  return std::string_view(letters.data(), letters.size());
}

// The components hold references into `state`, and the three blocks hold addresses of members and
// of `flow_.u` and `flow_.v`. The matrices are still empty when `mat_` is built; the body assigns
// them later in place, so the addresses stay good. Initialisation follows the order of declaration
// in the class, hence `flow_` and `components_` must stay declared before the blocks.
PropagationStep::PropagationStep(const FlowSettings& settings, const FlowHooks& hooks, const FeMesh& mesh,
                                 FlowState& state, SolverWorkspace& workspace)
    : settings_(settings),
      hooks_(hooks),
      mesh_(mesh),
      state_(state),
      workspace_(workspace),
      components_{{{'X', flow_.u, flow_.un, flow_.utild, state.forcing.fu, state.boundary.ubor,
                    state.conditions.limpro.u, state.fluxes.udel},
                   {'Y', flow_.v, flow_.vn, flow_.vtild, state.forcing.fv, state.boundary.vbor,
                    state.conditions.limpro.v, state.fluxes.vdel}}},
      mat_("MAT", {&am1_, &x_.divergence, &y_.divergence, &x_.gradient, &x_.momentum, &x_.cross, &y_.gradient,
                   &y_.cross, &y_.momentum}),
      unk_("UNK", {&dh_, &flow_.u, &flow_.v}),
      rhs_("RHS", {&cv1_, &x_.rhs, &y_.rhs}),
      friction_term_(settings.friction.hfrot, mesh, state) {
  check_guess("IORDRH", options_.iordrh);
  check_guess("IORDRU", options_.iordru);
  // After this check, `!coupled_` can be read as "wave equation" in the rest of the class.
  if (!coupled_ && options_.solsys != LinearSystem::wave_equation)
    fail({.fr = "PROPAG : MAUVAIS CHOIX POUR SOLSYS", .en = "PROPAG : WRONG CHOICE FOR SOLSYS"});

  // A matrix takes the room for its off-diagonal terms when it first gets some.
  const auto make_matrix = [&](const std::string& name, Discretisation rows, Discretisation columns) {
    return new_matrix(name, rows, columns, mesh.storage, mesh.disc_table, DiagonalKind::general, OffDiagonalKind::zero);
  };
  const auto field = [&](const std::string& name, Discretisation elm) {
    return zero_vector(name, elm, mesh.disc_table);
  };

  am1_ = kept_am1_ = make_matrix("AM1", ielmh_, ielmh_);
  diffusion_ = term_ = make_matrix("TM1", ielmu_, ielmu_);
  for (Component& c : components_) {
    const bool first = &c == &x_;
    // Continuity has its rows on the depth's points and takes velocities as columns; the gradient
    // has the opposite shape. When the two discretisations differ, these matrices are rectangular
    // and cannot be exchanged.
    c.divergence = c.kept_divergence = make_matrix(first ? "BM1" : "BM2", ielmh_, ielmu_);
    c.gradient = make_matrix(first ? "CM1" : "CM2", ielmu_, ielmh_);
    c.momentum = make_matrix(first ? "AM2" : "AM3", ielmu_, ielmu_);
    c.cross = make_matrix(first ? "A23" : "A32", ielmu_, ielmu_);
    c.rhs = field(first ? "CV2" : "CV3", ielmu_);
    c.carried = c.increment = c.drag = c.predicted = c.inverse_diagonal = c.discharge_old =
        field(first ? "DU" : "DV", ielmu_);
  }
  dh_ = dhn_ = field("DH", ielmh_);
  flux_depth_ = field("HFLUX", ielmh_);
  cv1_ = residual_ = field("CV1", ielmh_);
  surface_ = celerity_ = field("SURFAC", ielmh_);
  if (settings.coupling.with_sediment()) {  // only the sediment moves the bed
    previous_bed_ = field("ZFOLD", ielmh_);
    bed_change_ = field("DZF", ielmh_);
  }
  dh_prescribed_ = boundary_celerity_ = wave_source_ = end_u_ = end_v_ = old_flux_ = weir_flux_ =
      field("HBOR", ielbor(ielmh_));
  wet_ = slope_ = field("TE", Discretisation::per_triangle);
  // Without tidal flats `reach` stays empty, and `correct_surface` takes that as the sign to skip
  // `find_reach`.
  if (settings.flats.option != TidalFlatsOption::none)
    state.fluxes.reach = zero_vector("REACH", Discretisation::per_triangle, mesh.disc_table, 3);
  // These fields need linear elements for both unknowns. The outer ones serve either system, the
  // inner ones the wave equation alone.
  if (ielmu_ == ielmh_ && ielmh_ == Discretisation::linear) {
    inflow_weight_ = field("TE", Discretisation::per_triangle);
    inflow_mean_x_ = inflow_mean_y_ = inflow_mean_weight_ = field("T", ielmh_);
    hold_scratch_ = zero_vector("T", Discretisation::per_triangle, mesh.disc_table, 3);
    if (!coupled_) {
      source_hold_ = zero_vector("ZCONV", Discretisation::per_triangle, mesh.disc_table, 3);
      held_for_sources_.assign(static_cast<std::size_t>(mesh.nelem), 0);
      mixing_x_ = mixing_y_ = mixing_rate_ = field("T", ielmh_);
    }
  }
  // Unlike the block above, this one asks for equal discretisations but not for linear ones.
  if (!coupled_ && ielmu_ == ielmh_) {
    beside_inflow_ = surface_pull_ = free_velocity_ = field("T", ielmh_);
    beside_inflow_surface_ = withheld_level_ = zero_vector("ZCONV", Discretisation::per_triangle, mesh.disc_table, 3);
    filled_surface_ = unweighted_dm1_ = field("T", ielmh_);
  }
  if (weighs_points_) point_weight_ = fastest_around_ = field("T", ielmh_);
  if (!coupled_) {
    element_level_ = zero_vector("ZCONV", Discretisation::per_triangle, mesh.disc_table, 3);
  }
  // With porosity the continuity weighs its elements by `porosity` instead of the mask, so the
  // storage of masked elements is not needed.
  if (maskel_ != nullptr && !porous_) {
    dry_share_ = field("TE", Discretisation::per_triangle);
    dry_storage_ = field("T", ielmh_);
  }
  const SchemeSettings& schemes = settings.schemes;
  // `wet_` serves as a pattern of one value per triangle here, so it must have been sized before.
  // The modified option below takes the shape of `uconv` instead.
  if (schemes.velocity.advected_by(AdvectionScheme::supg)) upwind_x_ = upwind_y_ = wet_;
  if (schemes.depth.supg_option == SupgOption::classical)
    state.fluxes.depth_upwind_x = state.fluxes.depth_upwind_y = wet_;
  if (schemes.depth.supg_option == SupgOption::modified)
    state.fluxes.depth_upwind_x = state.fluxes.depth_upwind_y = state.flow.uconv;
  basis_ = bed_area_ = friction_ = friction_u_ = friction_v_ = pull_[0] = pull_[1] = row_diagonal_ = row_bed_area_ =
      field("MASBAS", ielmu_);
  wet_neighbours_ = held_velocity_[0] = held_velocity_[1] = field("T", ielmu_);
  pointwise_ = field("T", mesh.richest);

  const AdvectionScheme scheme = settings.schemes.velocity.advection_type;
  if (scheme == AdvectionScheme::psi) {
    psi_.emplace(mesh, ielmu_);
    for (Component& c : components_) c.advection = field("T", ielmu_);
  }
  if (is_sub_stepped(scheme)) upwind_.emplace(mesh);
  if (is_positive_edge_based(scheme)) positive_.emplace(mesh);

  vector(basis_, '=', "MASBAS", ielmu_, {}, mesh);
  // The copy must come before the sum, since `basis_` keeps this subdomain's part. A point with 2
  // m² here and 3 m² in the neighbouring subdomain has 2 in `basis_` and 5 in `whole_basis_`.
  whole_basis_ = basis_;
  parcom(whole_basis_, InterfaceMode::sum, mesh);
}

void PropagationStep::propag() {
  assemble();
  if (!state_.clock.adjoint_mode) solve();
}

// `correct_surface` sets `wet_` and `zflats_`, which `build_mass` and `driving_surface` read, so
// it goes before the two equations. The guesses come before the system is completed or reduced.
void PropagationStep::assemble() {
  add_held_water_mixing();
  rescale_discharge_velocities();
  correct_surface();
  assemble_continuity();
  assemble_momentum();
  if (mesh_.npbound > 0) {
    compute_boundary_fluxes();
    add_incident_waves();
  }
  if (dispersive_) boussinesq_terms();
  guess_depth();
  guess_velocities();
  if (coupled_)
    complete_coupled_system();
  else
    eliminate_velocities();
}

void PropagationStep::solve() {
  // The unknown is the increment, so a prescribed depth becomes one too: 2.5 m imposed where the
  // old depth is 2.3 m gives 0.2 m.
  os<"X=Y">({.x = dh_prescribed_, .y = state_.boundary.hbor});
  osbd<"X=X-Y">({.x = dh_prescribed_, .y = flow_.hn}, mesh_);
  // The solution spoils the matrices, so the continuity equation is copied first for
  // `correct_boundary_fluxes`.
  if (corrects_continuity()) {
    om<"M=N">({.m = kept_am1_, .n = am1_}, mesh_);
    os<"X=Y">({.x = residual_, .y = cv1_});
  }

  if (coupled_)
    solve_coupled_system();
  else
    solve_wave_equation();
  pass_weir_increments();
  if (mesh_.npbound > 0) turn_end_velocities_across();
  mix_held_water();

  if (corrects_continuity()) correct_boundary_fluxes();
  os<"X=Y+Z">({.x = flow_.h, .y = dh_, .z = flow_.hn});
  // Taken after the end velocities are turned and the held water is mixed, so the next guess
  // includes those changes.
  if (options_.iordru == InitialGuess::extrapolated)
    for (Component& c : components_) os<"X=Y-Z">({.x = c.increment, .y = c.velocity, .z = c.old_velocity});
}

bool PropagationStep::corrects_continuity() const {
  // `solve` asks this before and after solving; both answers must agree, since the second use
  // relies on the copies made at the first.
  return options_.continuity_correction && state_.boundary.liquid_boundary_count > 0;
}

void PropagationStep::set_continuity_velocity(Component& c, const Vector& new_velocity) const {
  // A mean weighted by the implicitation: with 0.6, a new velocity of 1.0 m/s and an old one of
  // 0.5 give 0.6 + 0.2 = 0.8 m/s. The first line overwrites the target, so the old velocity must
  // not share its storage.
  os<"X=CY">({.x = c.continuity_velocity, .y = new_velocity, .c = theta_u_});
  os<"X=X+CY">({.x = c.continuity_velocity, .y = c.continuity_old(at_discharges_), .c = 1.0 - theta_u_});
}

/// Whether the elements of boundary point k, whose velocity (u, v) is prescribed, hold the surface against an
/// alternation that the nodal gradients round the point cannot see (see `find_points_beside_inflows`): where that
/// velocity brings water in, and at a Thompson point, whose depth is prescribed as well, whichever way the water goes.
/// There neither a momentum nor a continuity equation of the point's own holds the surface: on an irregular mesh the
/// first rows of points inside a Thompson outlet would alternate from point to point while a river fills, and the
/// outgoing waves, which start there, would carry that onto the boundary.
bool PropagationStep::holds_surface_beside(int k, double u, double v) const {
  const MeshBoundary& boundary = mesh_.boundary;
  // The normal points outwards, so a negative product means inflow: u = 1, v = 0 against the
  // normal (-1, 0) gives -1. A velocity of zero or along the boundary goes on to the Thompson
  // test.
  if (u * boundary.xnebor(k, PointNormal::unit) + v * boundary.ynebor(k, PointNormal::unit) < 0.0) return true;
  return state_.conditions.limpro.h[k] == ConditionKind::dirichlet &&
         settings_.boundaries.is_thompson(state_.boundary.numliq[k]);
}

void PropagationStep::correct_surface() {
  os<"X=Y+Z">({.x = surface_, .y = flow_.hn, .z = flow_.zf});
  if (!state_.fluxes.reach.empty()) {
    // Indexed by mesh point, whereas the conditions are indexed by boundary point; `nbor` leads
    // from one to the other. One prescribed component is enough to mark a point.
    std::vector<char> fixed(static_cast<std::size_t>(mesh_.npoin), 0);
    for (int k = 0; k < x_.prescribed.size(); ++k)
      if (x_.kinds[k] == ConditionKind::dirichlet || y_.kinds[k] == ConditionKind::dirichlet)
        fixed[static_cast<std::size_t>(mesh_.boundary.nbor[k])] = 1;
    find_reach(state_.fluxes.reach, flow_.hn, flow_.zf, flow_.un, flow_.vn, gravity_, fixed, mesh_);
  }
  // Reached with any flats option, after `reach` is found. Without corrected gradients or
  // porosity, `wet_` and `zflats_` are left alone and `driving_surface` returns the plain surface.
  if (!corrects_flats_) return;
  decvrt(wet_, surface_, flow_.zf, mesh_);
  corrsl(zflats_, surface_, flow_.zf, mesh_);
}

/// The mass matrix over Δt. On tidal flats it is lumped in the elements that are not wholly wet.
void PropagationStep::build_mass(Matrix& mass, Discretisation elm, const Vector* weights) {
  matrix<"M=N">(mass, corrects_flats_ ? "MSLUMP" : "MATMAS", elm, elm,
                {.xmul = 1.0 / dt(), .f = wet_, .maskel = weights}, mesh_);
}

/// Both increments are 0 when the run starts.
void PropagationStep::guess_depth() {
  if (options_.iordrh == InitialGuess::zero) dh_.fill(0.0);
  if (options_.iordrh != InitialGuess::extrapolated) return;
  // From the third step on, these lines extrapolate without a spare vector. With a last increment
  // of 0.3 and 0.2 before it, `dh_` becomes 0.6, then 0.4, the guess; `dhn_` becomes 0.2 + 0.4 =
  // 0.6, then 0.3, the last increment. The order matters, as each line uses the result of the one
  // before.
  if (state_.clock.step_counter > 2) os<"X=CX">({.x = dh_, .c = 2.0});
  os<"X=X-Y">({.x = dh_, .y = dhn_});
  os<"X=X+Y">({.x = dhn_, .y = dh_});
  os<"X=CX">({.x = dhn_, .c = 0.5});
}

void PropagationStep::guess_velocities() {
  for (Component& c : components_) {
    if (options_.iordru == InitialGuess::zero) c.velocity.fill(0.0);
    // The extrapolation is made on the first sub-iteration; later ones start from the velocity
    // already there. An old velocity of 1.0 m/s that last grew by 0.1 gives 1.1. At the start of
    // the run the increment is 0, and the guess is the old velocity.
    if (options_.iordru == InitialGuess::extrapolated && state_.clock.isousi == 0)
      os<"X=Y+Z">({.x = c.velocity, .y = c.old_velocity, .z = c.increment});
  }
}

}  // namespace quirval::hydro
