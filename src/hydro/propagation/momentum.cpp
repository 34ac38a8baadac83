// The momentum equations, ∂u/∂t + u · ∇u = −g ∇z + forces + diffusion + friction, without the gradient of dh.
#include <algorithm>
#include <cmath>

#include "hydro/propagation/open_rows.h"
#include "hydro/propagation/propagation_step.h"
#include "library/elements/vectors/vector.h"
#include "library/matrix/couplings.h"
#include "library/matrix/lumping.h"
#include "library/matrix/matrix.h"
#include "library/matrix/matvec.h"
#include "library/matrix/segment_assembly.h"
#include "library/mesh/bed/slopes.h"
#include "library/mesh/field_ops.h"
#include "library/mesh/interfaces.h"
#include "library/objects/discretisation.h"

namespace quirval::hydro {

/// Both components share one matrix until the friction, so it is built for x and then copied.
void PropagationStep::assemble_momentum() {
  start_with_gradients();
  advect_velocities();
  if (settings_.turbulence.velocity_diffusion) {
    build_diffusion();
    add_diffusion();
  }
  om<"M=N">({.m = y_.momentum, .n = x_.momentum}, mesh_);
  add_friction();
}

void PropagationStep::start_with_gradients() {
  const ForcingSettings& forcing = settings_.forcing;
  const Vector* wet_elements = corrects_flats_ ? &wet_ : maskel_;
  if (forcing.density_effects) os<"X=Y+C">({.x = pointwise_, .y = state_.forcing.ro, .c = -forcing.water_density});

  for (Component& c : components_) {
    vector(c.rhs, '=', c.along("GRADF"), ielmu_, {.xmul = -gravity_, .f = driving_surface(), .maskel = maskel_}, mesh_);
    if (forcing.air_pressure)
      vector(c.rhs, '+', c.along("GRADF"), ielmu_,
             {.xmul = -1.0 / forcing.water_density, .f = state_.forcing.patmos, .maskel = wet_elements}, mesh_);
    if (forcing.density_effects)
      vector(c.rhs, '+', c.along("GGRADF"), ielmu_,
             {.xmul = -0.5 * gravity_ / forcing.water_density, .f = pointwise_, .g = flow_.hn, .maskel = wet_elements},
             mesh_);
  }
}

void PropagationStep::build_momentum_mass() {
  Matrix& mass = x_.momentum;
  if (!coupled_) {
    shape_diagonal(mass, DiagonalKind::general, mesh_);
    shape_off_diagonal(mass, OffDiagonalKind::zero, mesh_);
    if (maskel_ != nullptr && ielmu_ != ielmh_)
      vector(mass.diag, '=', "MASBAS", ielmu_, {.xmul = 1.0 / dt(), .maskel = maskel_}, mesh_);
    else
      ov<"X=CY">({.x = mass.diag, .y = basis_, .c = 1.0 / dt()});
    return;
  }
  if (ielmu_ == ielmh_ && !porous_)
    om<"M=N">({.m = mass, .n = am1_}, mesh_);
  else
    build_mass(mass, ielmu_, maskel_);
  lump_partly(mass, options_.velocity_mass_lumping, pointwise_, mesh_);
  lump_open_rows(mass, state_.conditions.limpro, pointwise_, consistent_rows_, mesh_);
}

void lump_open_rows(Matrix& mass, const ConditionKinds& kinds, Vector& row_sums, Vector& kept, const FeMesh& mesh) {
  // Each vertex function of a quadratic triangle integrates to 0: such a mass has no lumped form.
  if (mass.diag.elm() == Discretisation::quadratic) return;
  std::vector<int> rows;
  for (int k = 0; k < std::ssize(kinds.h); ++k)
    if (kinds.h[k] != ConditionKind::neumann &&
        (kinds.u[k] != ConditionKind::dirichlet || kinds.v[k] != ConditionKind::dirichlet))
      rows.push_back(mesh.boundary.nbor[k]);
  if (rows.empty()) return;
  row_sums = mass.diag;
  kept = mass.diag;
  lump(row_sums, mass, mesh);
  kept.fill(1.0);
  for (int i : rows) kept[i] = 0.0;
  for (int i = 0; i < row_sums.size(); ++i) row_sums[i] *= 1.0 - kept[i];
  make_general(mass, mesh);
  om<"M=DM">({.m = mass, .d = kept}, mesh);
  om<"M=M+D">({.m = mass, .d = row_sums}, mesh);
}

/// −div(ν ∇u), or −div(h ν ∇u) / h, with the friction of the walls.
void PropagationStep::build_diffusion() {
  const Vector& visc = state_.turbulence.visc;
  if (settings_.turbulence.velocity_diffusion_option == DiffusionOption::depth_weighted) {
    constexpr double wet_depth = 0.01;
    weighted_viscosity_ = visc;
    for (int k = 0; k < visc.columns(); ++k) ov<"X=XY">({.x = weighted_viscosity_.column(k), .y = flow_.hprop});
    matrix<"M=N">(diffusion_, "MATDIF", ielmu_, ielmu_, {.u = weighted_viscosity_, .maskel = maskel_}, mesh_);

    cpstvc(flow_.hprop, pointwise_);
    std::ranges::transform(flow_.hprop, pointwise_.begin(), [](double h) { return h > wet_depth ? 1.0 / h : 0.0; });
    if (ielmh_ != ielmu_) chgdis(pointwise_, ielmh_, ielmu_, mesh_);
    make_general(diffusion_, mesh_);
    om<"M=DM">({.m = diffusion_, .d = pointwise_}, mesh_);
  } else {
    matrix<"M=N">(diffusion_, "MATDIF", ielmu_, ielmu_, {.u = visc, .maskel = maskel_}, mesh_);
  }
  if (mesh_.npbound > 0)
    matrix<"M=M+N">(diffusion_, "FMATMA", ielbor(ielmu_), ielbor(ielmu_),
                    {.xmul = -1.0, .f = state_.friction.aubor, .maskel = state_.conditions.mask.wall_u}, mesh_);
}

/// With explicit off-diagonal terms the diffusion is stable at any step only where each row's off-diagonal terms
/// weigh no more than its diagonal. Obtuse angles (long thin cells, whichever way their diagonals are cut) make them
/// weigh more, and once ν·Δt/Δx² is large that explicit excess grows the velocity from node to node. Half the excess
/// is held implicitly on the diagonal and given back to the right-hand side at the old velocity: nothing changes
/// where the rows are dominant, nor in steady flow. The terms are those of the assembled matrix, whatever its storage.
void PropagationStep::hold_off_diagonal_excess(double theta) {
  if (theta <= 0.0) return;
  Matrix* absolute = &term_;
  if (diffusion_.storage_mode == StorageMode::by_element && !mesh_.segments.eltseg.empty()) {
    assembled_diffusion_.storage_mode = StorageMode::by_segment;
    assembled_diffusion_.diag_kind = diffusion_.diag_kind;
    assembled_diffusion_.diag = diffusion_.diag;
    assex3(assembled_diffusion_, diffusion_, mesh_.segments, {}, mesh_);
    absolute = &assembled_diffusion_;
  } else {
    om<"M=N">({.m = term_, .n = diffusion_}, mesh_);
  }
  absolute->diag.fill(0.0);
  std::ranges::transform(absolute->offdiag, absolute->offdiag.begin(), [](double a) { return std::abs(a); });
  lump(pointwise_, *absolute, mesh_);
  bool any = false;
  for (int i = 0; i < pointwise_.size(); ++i) {
    pointwise_[i] = theta * std::max(0.0, 0.5 * (pointwise_[i] - diffusion_.diag[i]));
    any = any || pointwise_[i] > 0.0;
  }
  if (!any) return;
  ov<"X=X+Y">({.x = x_.momentum.diag, .y = pointwise_});
  for (Component& c : components_) ov<"X=X+YZ">({.x = c.rhs, .y = pointwise_, .z = c.old_velocity});
}

void PropagationStep::add_diffusion() {
  const double theta = options_.diffusion_implicitation;
  const auto add_explicit = [&](double share) {
    for (Component& c : components_)
      matvec<"X=X+CAY">({.x = c.rhs, .a = diffusion_, .y = c.old_velocity, .c = -share}, mesh_);
  };
  if (!coupled_) {
    // Only the diagonal can be implicit.
    hold_off_diagonal_excess(theta);
    ov<"X=X+CY">({.x = x_.momentum.diag, .y = diffusion_.diag, .c = theta});
    ov<"X=CX">({.x = diffusion_.diag, .c = 1.0 - theta});
    return add_explicit(1.0);
  }

  const bool fully_implicit = theta >= 0.9999;
  if (theta > 1e-4) {
    if (diffusion_.offdiag_kind == OffDiagonalKind::general) make_general(x_.momentum, mesh_);
    om<"M=M+CN">({.m = x_.momentum, .n = diffusion_, .c = fully_implicit ? 1.0 : theta}, mesh_);
  }
  if (!fully_implicit) add_explicit(1.0 - theta);
}

void PropagationStep::add_friction() {
  const FrictionSettings& friction = settings_.friction;
  if (!friction.active() && !friction.vertical_structures) {
    if (settings_.flats.option == TidalFlatsOption::corrected_gradient) brake_dry_points();
    return;
  }

  if (!std::ranges::equal(flow_.zf, bed_of_area_)) {
    bed_of_area_ = flow_.zf;
    slopes(slope_, flow_.zf, mesh_);
    vector(bed_area_, '=', "MASBAS", ielmu_, {.maskel = slope_}, mesh_);
  }
  take_speed_of_friction();
  friction_term_.fricti(state_.friction.cf, flow_.hn, friction_u_, friction_v_, friction_);
  for (Component& c : components_) ov<"X=X-YZ">({.x = c.momentum.diag, .y = friction_, .z = bed_area_});

  if (!friction.vertical_structures) return;
  hooks_.dragfo(x_.drag, y_.drag, state_, mesh_);
  for (Component& c : components_) ov<"X=X-YZ">({.x = c.momentum.diag, .y = c.drag, .z = basis_});
}

/// The friction is taken at the old speed while it is gentle. Where it is stiff, the old speed makes the speed swing
/// from step to step: a point that starts from rest, as the flood wets it, takes the whole step's pull with almost no
/// friction, and the next step's friction, taken at that speed, holds it back many times too hard, so that long steps
/// leave tidal flats far faster than short ones. There the friction is taken at
/// the speed that the point's own row of the momentum equations brings its water to, its neighbours held at their old
/// velocities, against a friction taken at that speed itself, where that is the larger: in full once the step times the
/// friction's rate at that speed reaches 2, not at all up to 1, where the old speed leaves no swing. In steady flow the
/// row gives back the old speed itself.
void PropagationStep::take_speed_of_friction() {
  friction_u_.fill(1.0);
  friction_v_.fill(0.0);
  friction_term_.fricti(state_.friction.cf, flow_.hn, friction_u_, friction_v_, friction_);
  for (int k = 0; k < 2; ++k) {
    const Component& c = components_[k];
    os<"X=Y">({.x = pull_[k], .y = c.rhs});
    matvec<"X=X-AY">({.x = pull_[k], .a = c.momentum, .y = c.old_velocity}, mesh_);
    ov<"X=X+YZ">({.x = pull_[k], .y = c.momentum.diag, .z = c.old_velocity});
    parcom(pull_[k], InterfaceMode::sum, mesh_);
  }
  os<"X=Y">({.x = row_diagonal_, .y = x_.momentum.diag});
  os<"X=Y">({.x = row_bed_area_, .y = bed_area_});
  parcom(row_diagonal_, InterfaceMode::sum, mesh_);
  parcom(row_bed_area_, InterfaceMode::sum, mesh_);
  // Where the friction stays gentle it is taken at the old velocity itself, so that nothing there moves by a bit.
  for (int i = 0; i < friction_.size(); ++i) {
    double& u = friction_u_[i];
    double& v = friction_v_[i];
    u = flow_.un[i];
    v = flow_.vn[i];
    if (!(row_diagonal_[i] > 0.0)) continue;
    const double old_speed = std::hypot(u, v);
    const double unchecked = std::hypot(pull_[0][i], pull_[1][i]) / row_diagonal_[i];
    const double stiffness = -friction_[i] * row_bed_area_[i] / row_diagonal_[i];
    const double reached = speed_against_friction(unchecked, stiffness);
    const double weight = std::clamp(stiffness * reached - 1.0, 0.0, 1.0);
    if (!(weight > 0.0 && reached > old_speed)) continue;
    const double speed = old_speed + weight * (reached - old_speed);
    if (old_speed > 0.0) {
      u *= speed / old_speed;
      v *= speed / old_speed;
    } else {
      u = speed;
    }
  }
}

/// Without friction nothing else would hold the velocity of a point that has no water. It is held at the mean velocity
/// that its wet neighbours had at the start of the step, or at rest where it has none. Held at rest beside water, the
/// brake would take ten elevenths of the speed of the water that reaches it each step, and a frictionless flood would
/// stall at its edge: the characteristics, traced from a point at rest, give it back its own speed.
void PropagationStep::brake_dry_points() {
  constexpr double dry_depth = 1e-3, braking = 10.0;
  os<"X=Y">({.x = pointwise_, .y = flow_.hprop});
  if (ielmh_ != ielmu_) chgdis(pointwise_, ielmh_, ielmu_, mesh_);
  const auto dry = [&](int i) { return pointwise_[i] < dry_depth; };
  wet_neighbours_.fill(0.0);
  for (Vector& held : held_velocity_) held.fill(0.0);
  const int nodes = ixor_nbpel(ielmu_, mesh_.disc_table);
  for (int e = 0; e < mesh_.nelem; ++e)
    for (int a = 0; a < nodes; ++a) {
      const int i = mesh_.ikle(e, a);
      if (!dry(i)) continue;
      for (int b = 0; b < nodes; ++b) {
        const int j = mesh_.ikle(e, b);
        if (dry(j)) continue;
        wet_neighbours_[i] += 1.0;
        for (int k = 0; k < 2; ++k) held_velocity_[k][i] += components_[k].old_velocity[j];
      }
    }
  parcom(wet_neighbours_, InterfaceMode::sum, mesh_);
  for (Vector& held : held_velocity_) parcom(held, InterfaceMode::sum, mesh_);
  for (int k = 0; k < 2; ++k) {
    Component& c = components_[k];
    for (int i = 0; i < basis_.size(); ++i) {
      if (!dry(i)) continue;
      const double brake = braking * basis_[i] / dt();
      c.momentum.diag[i] += brake;
      if (wet_neighbours_[i] > 0.0) c.rhs[i] += brake * held_velocity_[k][i] / wet_neighbours_[i];
    }
  }
}

}  // namespace quirval::hydro
