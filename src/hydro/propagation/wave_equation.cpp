// With diagonal momentum matrices, u = predicted − (g θh / diagonal) ∫ ∇dh φ. Put into the continuity equation, this
// leaves one symmetric system for dh.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "frame/parallel.h"
#include "hydro/propagation/propagation_step.h"
#include "hydro/tidal_flats/dry_elements.h"
#include "library/elements/core/reach.h"
#include "library/elements/vectors/vector.h"
#include "library/matrix/matrix.h"
#include "library/matrix/matvec.h"
#include "library/mesh/field_ops.h"
#include "library/mesh/interfaces.h"
#include "library/solvers/dirichlet.h"
#include "library/solvers/solve.h"

namespace quirval::hydro {
namespace {

/// The share of the old surface gradient that stays out of the predicted velocity. Taken element by element instead,
/// it damps the wiggles that nodal gradients cannot see.
double elementwise_share(const PropagationSettings& options) {
  const double share = 1.0 - options.wave_equation_theta;
  return std::abs(share) > 1e-6 ? share : 0.0;
}

}  // namespace

void PropagationStep::eliminate_velocities() {
  set_depth_weights();
  take_bed_change();
  beside_inflows_ = find_points_beside_inflows();
  withholds_ = find_withheld_water();
  for (Component& c : components_) {
    ov<"X=Y">({.x = c.inverse_diagonal, .y = c.momentum.diag});
    parcom(c.inverse_diagonal, InterfaceMode::sum, mesh_);
    os<"X=1/Y">({.x = c.inverse_diagonal, .y = c.inverse_diagonal}, {.option = DivOption::replace, .criterion = 1e-6});
    predict_velocity(c);
    matvec<"X=X-AY">({.x = cv1_, .a = c.divergence, .y = c.predicted}, mesh_);
    set_continuity_velocity(c, c.predicted);
  }

  Vector& dm1 = state_.fluxes.dm1;
  if (weighs_points_) {
    os<"X=CYZ">({.x = unweighted_dm1_, .y = whole_basis_, .z = x_.inverse_diagonal, .c = -theta_u_ * gravity_});
    os<"X=YZ">({.x = dm1, .y = unweighted_dm1_, .z = point_weight_});
  } else {
    os<"X=CYZ">({.x = dm1, .y = whole_basis_, .z = x_.inverse_diagonal, .c = -theta_u_ * gravity_ * theta_h_});
  }
  if (ielmu_ != ielmh_) chgdis(dm1, ielmu_, ielmh_, mesh_);
  matrix<"M=M+N">(am1_, "MATDIFUV", ielmh_, ielmh_,
                  {.xmul = -1.0, .u = dm1, .v = flow_.hprop, .maskel = maskel_, .reach = reach()}, mesh_);
  take_element_levels();
  if (elementwise_share(options_) != 0.0 || bed_moved_)
    vector(cv1_, '+', "HUGRADP3", ielmh_,
           {.f = flow_.hprop, .g = dm1, .h = element_level_, .maskel = maskel_, .reach = reach()}, mesh_);
  if (beside_inflows_ || withholds_) take_old_surface_by_element();
  holds_sources_ = find_elements_beside_sources();
  if (holds_sources_) hold_surface_beside_sources();
}

/// Each point's weight of the new depth: the larger of the keyword and the least at which one step of the current
/// around it keeps every mode of a row (`DepthWeights`), from the fastest point of the elements around it and its own
/// depth. A dry point, or one in still water, keeps the keyword.
void PropagationStep::set_depth_weights() {
  if (!weighs_points_) return;
  point_weight_.fill(theta_h_);
  fastest_around_.fill(0.0);
  for (int e = 0; e < mesh_.nelem; ++e) {
    double fastest = 0.0;
    for (int k = 0; k < 3; ++k) {
      const int point = mesh_.ikle(e, k);
      fastest = std::max(fastest, std::hypot(x_.old_velocity[point], y_.old_velocity[point]));
    }
    for (int k = 0; k < 3; ++k) {
      double& around = fastest_around_[mesh_.ikle(e, k)];
      around = std::max(around, fastest);
    }
  }
  parcom(fastest_around_, InterfaceMode::maximum, mesh_);
  constexpr double still = 1e-3;  // a flow Courant number below which the current needs nothing of the weight
  for (int i = 0; i < mesh_.npoin; ++i) {
    const double depth = flow_.hn[i];
    if (depth <= 0.0 || whole_basis_[i] <= 0.0) continue;
    const double size = std::sqrt(whole_basis_[i]);
    const double flow_courant = fastest_around_[i] * dt() / size;
    if (flow_courant < still) continue;
    const double wave_courant = std::sqrt(gravity_ * depth) * dt() / size;
    point_weight_[i] = std::max(theta_h_, depth_weights_.needed(flow_courant, wave_courant));
  }
}

/// What the continuity equation takes of the old surface, beyond the predicted velocity, and of the bed's change,
/// element by element: the level whose gradient times `dm1` carries it. `dm1` holds each point's depth weight, which
/// these do not take, so on each element the level is scaled by the element's depth times `dm1` without the weights
/// over that with them.
void PropagationStep::take_element_levels() {
  const double share = elementwise_share(options_);
  if (share == 0.0 && !bed_moved_) return;
  const Vector& dm1 = state_.fluxes.dm1;
  const Vector& depth = flow_.hprop;
  for (int e = 0; e < mesh_.nelem; ++e) {
    double weight = 1.0 / theta_h_;
    if (weighs_points_) {
      double weighted = 0.0, unweighted = 0.0;
      for (int k = 0; k < 3; ++k) {
        const int point = mesh_.ikle(e, k);
        weighted += depth[point] * dm1[point];
        unweighted += depth[point] * unweighted_dm1_[point];
      }
      if (weighted != 0.0) weight = unweighted / weighted;
    }
    for (int k = 0; k < 3; ++k) {
      const int point = mesh_.ikle(e, k);
      double level = share != 0.0 ? share * (corrects_flats_ ? zflats_.column(k)[e] : surface_[point]) : 0.0;
      if (bed_moved_) level += bed_change_[point];
      element_level_.column(k)[e] = weight * level;
    }
  }
}

/// Where the bed has moved since the last step under a kept depth, the free surface has moved with it. Its gradient
/// then enters the continuity equation element by element, as that of the increment does, and not through nodal
/// gradients, which cannot see a change of a few cells: left to them, the change stays in the surface, and its
/// neighbours answer it, so that under a moving bed the flow and the bed grow each other from step to step.
void PropagationStep::take_bed_change() {
  // The sub-iterations of a step share its old surface; without the sediment the bed stays as it is.
  if (state_.clock.step_counter == bed_step_ || previous_bed_.empty()) return;
  if (bed_step_ < 0)
    bed_change_.fill(0.0);
  else
    os<"X=Y-Z">({.x = bed_change_, .y = flow_.zf, .z = previous_bed_});
  os<"X=Y">({.x = previous_bed_, .y = flow_.zf});
  bed_step_ = state_.clock.step_counter;
  bed_moved_ = std::ranges::any_of(bed_change_, [](double change) { return change != 0.0; });
}

void PropagationStep::predict_velocity(Component& c) {
  os<"X=Y">({.x = c.predicted, .y = c.rhs});
  if (const double share = elementwise_share(options_); share != 0.0)
    vector(c.predicted, '+', c.along("GRADF"), ielmu_,
           {.xmul = gravity_ * share, .f = driving_surface(), .maskel = maskel_}, mesh_);
  if (beside_inflows_) {
    vector(surface_pull_, '=', c.along("GRADF"), ielmu_,
           {.xmul = gravity_ * (1.0 - elementwise_share(options_)), .f = driving_surface(), .maskel = maskel_}, mesh_);
    os<"X=X+YZ">({.x = c.predicted, .y = surface_pull_, .z = beside_inflow_});
  }
  if (withholds_) {
    // At the increment's weight.
    vector(surface_pull_, '=', c.along("GRADF"), ielmu_,
           {.xmul = -gravity_ * (weighs_points_ ? 1.0 : theta_h_) * (1.0 - elementwise_share(options_)),
            .f = corrects_flats_ ? withheld_level_ : state_.fluxes.withheld,
            .maskel = maskel_},
           mesh_);
    if (weighs_points_)
      os<"X=X+YZ">({.x = c.predicted, .y = surface_pull_, .z = point_weight_});
    else
      os<"X=X+Y">({.x = c.predicted, .y = surface_pull_});
  }
  if (bed_moved_)
    vector(c.predicted, '+', c.along("GRADF"), ielmu_, {.xmul = gravity_, .f = bed_change_, .maskel = maskel_}, mesh_);
  os<"X=XY">({.x = c.predicted, .y = c.inverse_diagonal});
  parcom(c.predicted, InterfaceMode::sum, mesh_);
  impose_velocity(c.predicted, c);
}

void PropagationStep::impose_velocity(Vector& velocity, const Component& c) const {
  for (int k = 0; k < c.prescribed.size(); ++k)
    if (c.kinds[k] == ConditionKind::dirichlet) velocity[mesh_.boundary.nbor[k]] = c.prescribed[k];
}

void PropagationStep::solve_wave_equation() {
  dirich(dh_, am1_, cv1_, {dh_prescribed_, state_.conditions.limpro.h}, mesh_, workspace_, state_.masks.maskpt);
  link_weir_pairs(nullptr, nullptr);
  quirval::solve(dh_, am1_, cv1_, options_.solver, reports_solver(), mesh_, workspace_);
  am1_.links.clear();
  store_wave_surface();

  for (Component& c : components_) {
    if (weighs_points_) {
      vector(pointwise_, '=', c.along("GRADF"), ielmu_, {.xmul = -gravity_, .f = dh_, .maskel = maskel_}, mesh_);
      os<"X=X+YZ">({.x = c.rhs, .y = pointwise_, .z = point_weight_});
    } else {
      vector(c.rhs, '+', c.along("GRADF"), ielmu_, {.xmul = -gravity_ * theta_h_, .f = dh_, .maskel = maskel_}, mesh_);
    }
  }
  cut_gradient(dh_, -gravity_ * (weighs_points_ ? 1.0 : theta_h_), weighs_points_ ? &point_weight_ : nullptr);
  for (Component& c : components_) {
    parcom(c.rhs, InterfaceMode::sum, mesh_);
    os<"X=YZ">({.x = c.velocity, .y = c.rhs, .z = c.inverse_diagonal});
    impose_velocity(c.velocity, c);
  }
}

/// Where an element's water does not reach a vertex, its gradient of `f`, which the momentum takes `xmul` times, loses
/// the part toward that vertex, as the continuity's fluxes do: the increment of a dry point above the water does not
/// push its wet neighbours, and the velocities stay those that the wave equation's fluxes carry. With `weight`, each
/// point takes the part cut from its row at its own weight as well.
void PropagationStep::cut_gradient(const Vector& f, double xmul, const Vector* weight) {
  const Vector* cut = reach();
  if (cut == nullptr) return;
  Vector& basis = mesh_.work.w;
  vectos("MASBAS", ielmu_, {}, mesh_, basis);
  const int nodes = ixor_nbpel(ielmu_, mesh_.disc_table);
  for (int e = 0; e < mesh_.nelem; ++e) {
    if ((*cut)(e, 0) != 0.0 && (*cut)(e, 1) != 0.0 && (*cut)(e, 2) != 0.0) continue;
    if (maskel_ != nullptr && (*maskel_)[e] == 0.0) continue;
    const double x2 = mesh_.xel(e, 1), x3 = mesh_.xel(e, 2), y2 = mesh_.yel(e, 1), y3 = mesh_.yel(e, 2);
    const double gx[] = {y2 - y3, y3, -y2}, gy[] = {x3 - x2, -x3, x2};
    const double det = 2.0 * mesh_.surfac[e];
    double fx = 0.0, fy = 0.0;
    for (int k = 0; k < 3; ++k) {
      fx += f[mesh_.ikle(e, k)] * gx[k] / det;
      fy += f[mesh_.ikle(e, k)] * gy[k] / det;
    }
    const auto [rx, ry] = part_out_of_reach(e, fx, fy, *cut, mesh_);
    for (int i = 0; i < nodes; ++i) {
      const int point = mesh_.ikle(e, i);
      const double share = xmul * basis(e, i) * (weight != nullptr ? (*weight)[point] : 1.0);
      x_.rhs[point] -= share * rx;
      y_.rhs[point] -= share * ry;
    }
  }
}

/// Marks the points beside those where a prescribed velocity brings water in, and beside Thompson points: the points
/// that share an element with one, and whose own velocity is free. Says whether there are any.
///
/// Such an inflow point has no momentum equation, and the nodal gradients of the points around it do not see a
/// surface that alternates from point to point, as the cells around a boundary point alternate between more and fewer
/// triangles. Through those gradients alone the continuity equation would leave such an alternation of the old surface
/// as the steady flow finds it; only its increment, taken element by element, would be smoothed. So the points beside
/// an inflow leave the old surface's gradient out of their predicted velocity, and the continuity equation takes it
/// element by element instead, as it takes that of the increment and the share `1 − WAVE EQUATION THETA`.
bool PropagationStep::find_points_beside_inflows() {
  if (beside_inflow_.empty() || elementwise_share(options_) == 1.0) return false;
  const auto& boundary = mesh_.boundary;
  std::vector<char> inflow(static_cast<std::size_t>(mesh_.npoin), 0);
  std::vector<char> fixed(static_cast<std::size_t>(mesh_.npoin), 0);
  bool any = false;
  for (int k = 0; k < x_.prescribed.size(); ++k) {
    const auto given = [k](const Component& c) { return c.kinds[k] == ConditionKind::dirichlet; };
    if (!given(x_) && !given(y_)) continue;
    fixed[boundary.nbor[k]] = 1;
    const double u = given(x_) ? x_.prescribed[k] : 0.0, v = given(y_) ? y_.prescribed[k] : 0.0;
    if (holds_surface_beside(k, u, v)) {
      inflow[boundary.nbor[k]] = 1;
      any = true;
    }
  }
  // A subdomain's point may lie beside an inflow of its neighbour's.
  if (!any && !mesh_.parallel) return false;
  beside_inflow_.fill(0.0);
  for (int e = 0; e < mesh_.nelem; ++e) {
    if (maskel_ != nullptr && (*maskel_)[e] == 0.0) continue;
    if (inflow[mesh_.ikle(e, 0)] == 0 && inflow[mesh_.ikle(e, 1)] == 0 && inflow[mesh_.ikle(e, 2)] == 0) continue;
    for (int k = 0; k < 3; ++k)
      if (fixed[mesh_.ikle(e, k)] == 0) beside_inflow_[mesh_.ikle(e, k)] = 1.0;
  }
  parcom(beside_inflow_, InterfaceMode::maximum, mesh_);
  return any || std::ranges::any_of(beside_inflow_, [](double mark) { return mark != 0.0; });
}

/// Marks the points whose velocity is free, where the positive depths held back water from some point in the step
/// before. Says whether they did.
///
/// The solve lowers a dry point's surface with its wet neighbours', as if it had water to give, and the depths kept
/// positive then hold back from the wet point beside it what it cannot give: at long steps several centimetres a step.
/// That point's surface is left a hollow below all its neighbours'. Their nodal gradients run towards it, its own sees
/// no slope, and the continuity equation, through those velocities, does not fill it again: the current towards it
/// grows from step to step. So the continuity equation takes the old surface as if the water held back were there,
/// through the velocities, and the hollow that it leaves element by element, as it takes the increment, at the
/// increment's implicitation: taken as old surface, below an implicitation of 1 a hollow that the step could fill many
/// times over would come back as a bump, and at long steps and a depth implicitation near 0.5 a river's banks run away.
bool PropagationStep::find_withheld_water() {
  const Vector& withheld = state_.fluxes.withheld;
  // The adjoint keeps the old surface's pull as the point gradients take it.
  if (withheld.empty() || free_velocity_.empty() || elementwise_share(options_) == 1.0 || state_.clock.adjoint_mode)
    return false;
  if (std::ranges::none_of(withheld, [](double depth) { return depth > 0.0; })) return false;
  free_velocity_.fill(1.0);
  for (int k = 0; k < x_.prescribed.size(); ++k)
    if (x_.kinds[k] == ConditionKind::dirichlet || y_.kinds[k] == ConditionKind::dirichlet)
      free_velocity_[mesh_.boundary.nbor[k]] = 0.0;
  take_withheld_level();
  return true;
}

/// The held-back water stands for a rise of the old surface, which on partly dry elements is corrected as the surface
/// is. There a point dry above its neighbours' water takes their level; left raw, the rise of a wet point beside it
/// would be a slope away from it, which drives the dry point's velocity up the bank, and that velocity times the wet
/// point's depth carries water onto the bank, where it runs back in the next step.
void PropagationStep::take_withheld_level() {
  const Vector& withheld = state_.fluxes.withheld;
  if (!corrects_flats_) {
    for (int k = 0; k < 3; ++k) ovbd<"X=Y">({.x = withheld_level_.column(k), .y = withheld}, mesh_.ikle.column(k));
    return;
  }
  os<"X=Y+Z">({.x = filled_surface_, .y = surface_, .z = withheld});
  corrsl(withheld_level_, filled_surface_, flow_.zf, mesh_);
  for (int k = 0; k < 3; ++k) ov<"X=X-Y">({.x = withheld_level_.column(k), .y = zflats_.column(k)});
}

/// The continuity equation's share of the old surface gradient that the points beside an inflow leave out of their
/// predicted velocity, taken element by element, and the hollow that the positive depths left. On each element it
/// carries, times the element's mean of `dm1` times the depth, what those points' velocities would have carried under
/// an evenly sloping surface, so that such a surface, and a level one, carry the same water as before.
void PropagationStep::take_old_surface_by_element() {
  const double weight = 1.0 - elementwise_share(options_);
  const Vector& dm1 = state_.fluxes.dm1;
  const Vector& depth = flow_.hprop;
  for (int e = 0; e < mesh_.nelem; ++e) {
    double whole = 0.0, beside = 0.0, free = 0.0;
    for (int k = 0; k < 3; ++k) {
      const int point = mesh_.ikle(e, k);
      whole += depth[point] * dm1[point];
      // The old surface's pull, unlike the increment's, does not take the point's depth weight.
      if (beside_inflows_)
        beside +=
            depth[point] * dm1[point] * beside_inflow_[point] / (weighs_points_ ? point_weight_[point] : theta_h_);
      if (withholds_) free += depth[point] * dm1[point] * free_velocity_[point];
    }
    const double share = whole != 0.0 ? weight * beside / whole : 0.0;
    const double hollow = whole != 0.0 ? weight * free / whole : 0.0;
    for (int k = 0; k < 3; ++k) {
      double& level = beside_inflow_surface_.column(k)[e];
      level = share * (corrects_flats_ ? zflats_.column(k)[e] : surface_[mesh_.ikle(e, k)]);
      if (withholds_) level -= hollow * withheld_level_.column(k)[e];
    }
  }
  vector(cv1_, '+', "HUGRADP3", ielmh_,
         {.f = flow_.hprop, .g = dm1, .h = beside_inflow_surface_, .maskel = maskel_, .reach = reach()}, mesh_);
}

/// Marks the nodes where a point source, a culvert, a tube or a weir brings water in this step, and the points that
/// share an element with them: 2 where the water of one such node brings a velocity of its own, 1 elsewhere. Says
/// whether this subdomain has any.
///
/// Such a node's water leaves it only through the velocities of the points around it, and the nodal gradients that
/// drive those velocities hardly see the surface fall from the node to them: around each of them the two elements that
/// hold the node weigh against the others, where the surface rises again to the next ring. Nothing else holds the
/// surface, which settles in an alternation from point to point, the node high above its neighbours and they below
/// the water around them; the points of the next ring take part in it, through their own neighbours.
bool PropagationStep::mark_points_beside_sources(std::vector<char>& points) {
  const ForcingFields& forcing = state_.forcing;
  if (!forcing.point_sources_on) return false;
  Vector& marks = inflow_mean_weight_;  // free until the mean plane is taken
  marks.fill(0.0);
  bool any = false;
  for (const auto* list : {&forcing.point_sources, &forcing.structure_sources})
    for (const NodeSource& source : *list)
      if (source.node != no_point && forcing.smh[source.node] > 0.0) {
        marks[source.node] = std::max(marks[source.node], source.has_velocity ? 2.0 : 1.0);
        any = true;
      }
  if (!any && !mesh_.parallel) return false;
  parcom(marks, InterfaceMode::maximum, mesh_);
  for (int e = 0; e < mesh_.nelem; ++e) {
    const int a = mesh_.ikle(e, 0), b = mesh_.ikle(e, 1), c = mesh_.ikle(e, 2);
    const char mark = static_cast<char>(std::max({marks[a], marks[b], marks[c]}));
    for (const int point : {a, b, c}) points[point] = std::max(points[point], mark);
  }
  for (int point = 0; point < mesh_.npoin; ++point) marks[point] = points[point];
  parcom(marks, InterfaceMode::maximum, mesh_);
  for (int point = 0; point < mesh_.npoin; ++point) {
    points[point] = static_cast<char>(marks[point]);
    any = any || points[point] != 0;
  }
  return any;
}

/// Each element takes the largest mark of its points.
void PropagationStep::mark_elements_held_for_sources(const std::vector<char>& points) {
  for (int e = 0; e < mesh_.nelem; ++e)
    held_for_sources_[e] = std::max({points[mesh_.ikle(e, 0)], points[mesh_.ikle(e, 1)], points[mesh_.ikle(e, 2)]});
}

/// The hold beside the sources moves water that no velocity carries. In a momentum equation of the velocity, the water
/// would leave its own behind: a jet, its water spread about its point, would lose the momentum of the spread part. So
/// about a jet each point that an element's hold brings water to takes the mean velocity of the points that it takes
/// the water from, at the rate of that water over its own, as a source's water mixes with its point's (at most all of
/// its water in a step): ∫ h u keeps what the water moved. The next momentum equations take that acceleration. About
/// a source without a velocity of its own, whose water the pressure about it starts from rest, the hold's water keeps
/// the velocity of the points it reaches: slowed there, the velocities would leave ever more of it to the hold.
void PropagationStep::mix_held_water() {
  mixes_ = false;
  if (!holds_sources_) return;
  mixing_x_.fill(0.0);
  mixing_y_.fill(0.0);
  mixing_rate_.fill(0.0);
  for (int e = 0; e < mesh_.nelem; ++e) {
    const double w = inflow_weight_[e];
    if (held_for_sources_[e] != 2 || w == 0.0) continue;
    // The gradient of the level that the hold carries, times −w: the old surface's and the increment's.
    const double scale = -conductance(e) / w;
    double gx = 0.0, gy = 0.0;
    for (int k = 0; k < 3; ++k) {
      const auto [bx, by] = shape_gradient(e, k);
      gx += scale * source_hold_.column(k)[e] * bx;
      gy += scale * source_hold_.column(k)[e] * by;
    }
    std::array<double, 3> brought{};
    double given = 0.0, given_u = 0.0, given_v = 0.0;
    for (int k = 0; k < 3; ++k) {
      const auto [bx, by] = shape_gradient(e, k);
      brought[k] = -w * mesh_.surfac[e] * (gx * bx + gy * by);
      if (brought[k] >= 0.0) continue;
      const int point = mesh_.ikle(e, k);
      given -= brought[k];
      given_u -= brought[k] * x_.velocity[point];
      given_v -= brought[k] * y_.velocity[point];
    }
    if (given <= 0.0) continue;
    for (int k = 0; k < 3; ++k) {
      if (brought[k] <= 0.0) continue;
      const int point = mesh_.ikle(e, k);
      mixing_rate_[point] += brought[k];
      mixing_x_[point] += brought[k] * (given_u / given - x_.velocity[point]);
      mixing_y_[point] += brought[k] * (given_v / given - y_.velocity[point]);
    }
  }
  for (Vector* sum : {&mixing_x_, &mixing_y_, &mixing_rate_}) parcom(*sum, InterfaceMode::sum, mesh_);
  for (int point = 0; point < mesh_.npoin; ++point) {
    if (mixing_rate_[point] == 0.0) continue;
    const double water = (flow_.hn[point] + dh_[point]) * whole_basis_[point];
    if (water <= 0.0) {
      mixing_x_[point] = mixing_y_[point] = 0.0;
      continue;
    }
    const double renewal = std::max(1.0, mixing_rate_[point] * dt() / water);
    mixing_x_[point] /= water * renewal;
    mixing_y_[point] /= water * renewal;
    mixes_ = true;
  }
  mixes_ = global_max(mixes_ ? 1.0 : 0.0) > 0.0;
}

void PropagationStep::add_held_water_mixing() {
  if (!mixes_) return;
  ForcingFields& forcing = state_.forcing;
  os<"X=X+Y">({.x = forcing.fu, .y = mixing_x_});
  os<"X=X+Y">({.x = forcing.fv, .y = mixing_y_});
  forcing.forces_added = true;
}

/// Gives the elements with a point beside a source their weight (see `mark_points_beside_sources`), where their
/// conductance can carry it. Says whether there are any in the whole domain.
bool PropagationStep::find_elements_beside_sources() {
  if (inflow_weight_.empty()) return false;
  std::vector<char> points(static_cast<std::size_t>(mesh_.npoin), 0);
  const bool any = mark_points_beside_sources(points);
  mark_elements_held_for_sources(points);
  if (!weigh_elements_beside(points, any)) return false;
  for (int e = 0; e < mesh_.nelem; ++e)
    if (conductance(e) >= 0.0) inflow_weight_[e] = 0.0;
  return global_max(*std::ranges::max_element(inflow_weight_)) > 0.0;
}

/// The mean of `hprop` · `dm1` over element e, with which the continuity equation carries the gradient of a level.
double PropagationStep::conductance(int e) const {
  const Vector &depth = flow_.hprop, &dm1 = state_.fluxes.dm1;
  double products = 0.0, depths = 0.0, coefficients = 0.0;
  for (int k = 0; k < 3; ++k) {
    const int point = mesh_.ikle(e, k);
    products += depth[point] * dm1[point];
    depths += depth[point];
    coefficients += dm1[point];
  }
  return (products + depths * coefficients) / 12.0;
}

/// Beside the sources the continuity equation takes the coupled system's hold of the surface (see
/// `hold_surface_beside_inflows`): the flux −w (∇η − Π∇η) of the old surface, and −w ∇dh of the increment. It is
/// carried as `dm1` · grad(`zconv`), as the rest of the surface's pull, so that the depth's treatment and the tracers
/// move the same water.
void PropagationStep::hold_surface_beside_sources() {
  remove_mean_plane([&](int e, int k) { return corrects_flats_ ? zflats_.column(k)[e] : surface_[mesh_.ikle(e, k)]; },
                    source_hold_);
  for (int e = 0; e < mesh_.nelem; ++e) {
    if (inflow_weight_[e] == 0.0) continue;
    const double factor = -inflow_weight_[e] / conductance(e);
    for (int k = 0; k < 3; ++k) source_hold_.column(k)[e] *= factor;
  }
  vector(cv1_, '+', "HUGRADP3", ielmh_,
         {.f = flow_.hprop, .g = state_.fluxes.dm1, .h = source_hold_, .maskel = maskel_}, mesh_);
  matrix<"M=M+N">(am1_, "MATDIF", ielmh_, ielmh_, {.u = inflow_weight_}, mesh_);
}

/// The increment's share of the hold beside the sources, into `source_hold_`.
void PropagationStep::carry_hold_beside_sources() {
  for (int e = 0; e < mesh_.nelem; ++e) {
    if (inflow_weight_[e] == 0.0) continue;
    const double factor = -inflow_weight_[e] / conductance(e);
    for (int k = 0; k < 3; ++k) source_hold_.column(k)[e] += factor * dh_[mesh_.ikle(e, k)];
  }
}

/// The level whose gradient, times `dm1`, the velocity of the continuity equation lacks.
void PropagationStep::store_wave_surface() {
  if (holds_sources_) carry_hold_beside_sources();
  const bool levels = elementwise_share(options_) != 0.0 || bed_moved_;
  for (int k = 0; k < 3; ++k) {
    const std::span<double> zconv = state_.fluxes.zconv.column(k);
    ovbd<"X=Y">({.x = zconv, .y = dh_}, mesh_.ikle.column(k));
    if (levels) ov<"X=X+Y">({.x = zconv, .y = element_level_.column(k)});
    if (beside_inflows_ || withholds_) ov<"X=X+Y">({.x = zconv, .y = beside_inflow_surface_.column(k)});
    if (holds_sources_) ov<"X=X+Y">({.x = zconv, .y = source_hold_.column(k)});
  }
}

}  // namespace quirval::hydro
