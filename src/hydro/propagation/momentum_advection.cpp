// The advection of the velocities, and the mass term that carries its result and the forces into the system.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "frame/stop.h"
#include "hydro/propagation/propagation_step.h"
#include "library/elements/vectors/vector.h"
#include "library/matrix/matrix.h"
#include "library/matrix/matvec.h"
#include "library/mesh/boundary_file.h"
#include "library/mesh/field_ops.h"
#include "library/mesh/interfaces.h"
#include "library/objects/vector_ops.h"

namespace quirval::hydro {
namespace {

/// Calls `visit(point, nx, ny)` for each wall point of slip beside the end of a liquid boundary, with its outward
/// normal.
template <class Visit>
void for_walls_beside_liquid_ends(const FlowState& state, const FeMesh& mesh, Visit visit) {
  const MeshBoundary& boundary = mesh.boundary;
  const std::vector<int>& numliq = state.boundary.numliq;
  for (int k = 0; k < mesh.npbound; ++k) {
    if (state.conditions.clu[k] != BoundaryType::wall) continue;
    const auto liquid = [&](int beside) { return beside != k && numliq[beside] != no_liquid_boundary; };
    if (liquid(boundary.next(k)) || liquid(boundary.previous(k)))
      visit(boundary.nbor[k], boundary.xnebor(k, PointNormal::unit), boundary.ynebor(k, PointNormal::unit));
  }
}

/// Calls `visit(point, nx, ny, wall)` for each point of free velocity that ends a liquid boundary where a wall of slip
/// goes on in line with it, with its outward normal and the boundary number of that wall's point beside it.
template <class Visit>
void for_free_liquid_ends_beside_walls(const FlowState& state, const FeMesh& mesh, Visit visit) {
  const MeshBoundary& boundary = mesh.boundary;
  const std::vector<int>& numliq = state.boundary.numliq;
  const std::vector<BoundaryType>& clu = state.conditions.clu;
  for (int k = 0; k < mesh.npbound; ++k) {
    if (numliq[k] == no_liquid_boundary || prescribes_velocity(clu[k]) || clu[k] == BoundaryType::wall) continue;
    const double nx = boundary.xnebor(k, PointNormal::unit), ny = boundary.ynebor(k, PointNormal::unit);
    // The wall goes on in line where the segment to it has the end point's own outward normal.
    const auto in_line_to = [&](int beside) {
      const int a = boundary.nbor[k], b = boundary.nbor[beside];
      const double dx = mesh.x[b] - mesh.x[a], dy = mesh.y[b] - mesh.y[a], length = std::hypot(dx, dy);
      return length > 0 && std::abs(nx * dy - ny * dx) > 0.99 * length;
    };
    const auto wall = [&](int beside) {
      return beside != k && clu[beside] == BoundaryType::wall && in_line_to(beside);
    };
    if (wall(boundary.next(k)))
      visit(boundary.nbor[k], nx, ny, boundary.next(k));
    else if (wall(boundary.previous(k)))
      visit(boundary.nbor[k], nx, ny, boundary.previous(k));
  }
}

/// A wall of slip that turns from the end of a liquid boundary: its direction away from the end, and the cosine of half
/// the angle by which it turns from the boundary's inward normal.
struct TurningWall {
  double x = 0, y = 0, half_turn_cosine = 1;
};

/// The unit vector from boundary point `k` to boundary point `to`; nil where they meet.
std::pair<double, double> unit_from(const FeMesh& mesh, int k, int to) {
  const int a = mesh.boundary.nbor[k], b = mesh.boundary.nbor[to];
  const double dx = mesh.x[b] - mesh.x[a], dy = mesh.y[b] - mesh.y[a], length = std::hypot(dx, dy);
  return length > 0 ? std::pair{dx / length, dy / length} : std::pair{0.0, 0.0};
}

/// The wall of direction (`wx`, `wy`) away from a point where the boundary goes on along (`lx`, `ly`), where it turns
/// from the boundary: the boundary turns where the wall leaves it at an obtuse angle that is not nearly straight. The
/// angle between the wall and the boundary is a right angle plus the turn.
std::optional<TurningWall> turning_wall(double wx, double wy, double lx, double ly) {
  const double cosine = wx * lx + wy * ly, sine = std::abs(wx * ly - wy * lx);
  if (!(cosine < 0 && cosine >= -0.99 && sine <= 0.99)) return std::nullopt;
  return TurningWall{wx, wy, std::cos(0.5 * (std::acos(cosine) - 0.5 * std::numbers::pi))};
}

/// Calls `visit(point, nx, ny, upstream, wall)` for each point of free velocity on a liquid boundary that lies in a
/// triangle with the wall point beside an end where the wall of slip turns from the boundary, neither going on in line
/// with it nor standing at right angles or sharper to it; with the point's outward normal, the nearest point of the
/// same boundary along it that lies in no such triangle (-1 where there is none), and that wall.
template <class Visit>
void for_liquid_points_beside_turning_walls(const FlowState& state, const FeMesh& mesh, Visit visit) {
  const MeshBoundary& boundary = mesh.boundary;
  const std::vector<int>& numliq = state.boundary.numliq;
  const std::vector<BoundaryType>& clu = state.conditions.clu;
  const auto free_liquid = [&](int k) {
    return numliq[k] != no_liquid_boundary && !prescribes_velocity(clu[k]) && clu[k] != BoundaryType::wall;
  };
  std::vector<int> turning_wall_of(mesh.npoin, -1);
  std::vector<TurningWall> walls;
  for (int k = 0; k < mesh.npbound; ++k) {
    if (!free_liquid(k)) continue;
    for (const auto& [beside, other] :
         {std::pair{boundary.next(k), boundary.previous(k)}, std::pair{boundary.previous(k), boundary.next(k)}}) {
      if (beside == k || other == k || clu[beside] != BoundaryType::wall || !free_liquid(other)) continue;
      const auto [wx, wy] = unit_from(mesh, k, beside);
      const auto [lx, ly] = unit_from(mesh, k, other);
      if (const std::optional<TurningWall> wall = turning_wall(wx, wy, lx, ly)) {
        turning_wall_of[boundary.nbor[beside]] = static_cast<int>(walls.size());
        walls.push_back(*wall);
      }
    }
  }
  if (walls.empty()) return;

  std::vector<int> boundary_point(mesh.npoin, -1);
  for (int k = 0; k < mesh.npbound; ++k)
    if (free_liquid(k)) boundary_point[boundary.nbor[k]] = k;
  std::vector<int> beside_wall(mesh.npoin, -1);
  for (int element = 0; element < mesh.nelem; ++element) {
    const int vertices[] = {mesh.ikle(element, 0), mesh.ikle(element, 1), mesh.ikle(element, 2)};
    for (const int wall : vertices) {
      if (turning_wall_of[wall] < 0) continue;
      for (const int point : vertices)
        if (boundary_point[point] >= 0 && beside_wall[point] < 0) beside_wall[point] = turning_wall_of[wall];
    }
  }
  // The nearest point along the boundary, either way, that is of the same boundary and beside no turning wall.
  const auto upstream_of = [&](int k) {
    int found = -1, steps = 0;
    for (const bool forward : {true, false}) {
      int j = k;
      for (int step = 1; step <= mesh.npbound; ++step) {
        const int to = forward ? boundary.next(j) : boundary.previous(j);
        if (to == j || !free_liquid(to) || numliq[to] != numliq[k]) break;
        j = to;
        if (beside_wall[boundary.nbor[j]] < 0) {
          if (found < 0 || step < steps) found = boundary.nbor[j], steps = step;
          break;
        }
      }
    }
    return found;
  };
  for (int k = 0; k < mesh.npbound; ++k) {
    const int point = boundary.nbor[k];
    if (boundary_point[point] != k || beside_wall[point] < 0) continue;
    visit(point, boundary.xnebor(k, PointNormal::unit), boundary.ynebor(k, PointNormal::unit), upstream_of(k),
          walls[beside_wall[point]]);
  }
}

/// Calls `visit(corner, end, wall)` for each wall point of slip that a `liquid_end` segment joins to the end of a
/// liquid boundary of free velocity, where the wall turns from that boundary beyond the corner, neither going on in
/// line with it nor standing at right angles or sharper to it; with both points and that wall.
template <class Visit>
void for_turning_corners_beyond_liquid_ends(const FlowState& state, const FeMesh& mesh, Visit visit) {
  const MeshBoundary& boundary = mesh.boundary;
  const std::vector<BoundaryType>& clu = state.conditions.clu;
  const Vector& liquid_end = state.conditions.mask.liquid_end;
  for (int k = 0; k < mesh.npbound; ++k) {
    if (liquid_end[k] < 0.5) continue;
    const int next = boundary.next(k);
    const bool wall_ahead = clu[next] == BoundaryType::wall;
    const int corner = wall_ahead ? next : k, end = wall_ahead ? k : next;
    const int beyond = wall_ahead ? boundary.next(next) : boundary.previous(k);
    if (clu[corner] != BoundaryType::wall || beyond == corner || clu[beyond] != BoundaryType::wall ||
        state.boundary.numliq[end] == no_liquid_boundary || prescribes_velocity(clu[end]) ||
        clu[end] == BoundaryType::wall)
      continue;
    const auto [wx, wy] = unit_from(mesh, corner, beyond);
    const auto [lx, ly] = unit_from(mesh, corner, end);
    if (const std::optional<TurningWall> wall = turning_wall(wx, wy, lx, ly)) visit(boundary.nbor[corner], end, *wall);
  }
}

}  // namespace

void PropagationStep::advect_velocities() {
  using enum AdvectionScheme;
  const VariableScheme& velocity = settings_.schemes.velocity;
  // A velocity that is not advected has been copied to where the characteristics leave theirs.
  const AdvectionScheme scheme = velocity.advect_variable ? velocity.advection_type : characteristics;

  if (is_finite_volume(scheme))
    advect_by_edges(scheme);
  else
    for (Component& c : components_)
      os<"X=Y+CZ">(
          {.x = c.carried, .y = scheme == characteristics ? c.advected : c.old_velocity, .z = c.force, .c = dt()});
  if (scheme == characteristics || scheme == psi || scheme == implicit_n || scheme == supg) {
    enter_across_liquid_ends();
    enter_beside_turning_walls();
    enter_at_turning_corners();
  }
  const AdvectionField field{flow_.uconv, flow_.vconv, dt(), maskel_};
  if (scheme == psi) advect_by_psi(field);
  for (Component& c : components_) matvec<"X=X+AY">({.x = c.rhs, .a = x_.momentum, .y = c.carried}, mesh_);

  if (scheme == supg) {
    supg_advection_matrix(term_, ielmu_, field, velocity.supg_option, upwind_x_, upwind_y_, mesh_);
    add_advection_matrix();
  } else if (scheme == implicit_n) {
    matrix<"M=N">(term_, "MATVGR         N", ielmu_, ielmu_, {.u = flow_.uconv, .v = flow_.vconv, .maskel = maskel_},
                  mesh_);
    add_advection_matrix();
  } else if (scheme == psi) {
    if (!coupled_)
      for (Component& c : components_) os<"X=X+Y">({.x = c.rhs, .y = c.advection});
  } else if (scheme != characteristics && !is_finite_volume(scheme)) {
    fail({.fr = "PROPAG : FORME DE LA CONVECTION DE U INCONNUE :{I6}",
          .en = "PROPAG : UNKNOWN TYPE OF ADVECTION FOR U: {I6}"},
         scheme);
  }
}

/// The explicit term of PSI. Its sub-steps keep it stable over the points' own areas, as a lumped mass would hold it.
/// The coupled system keeps the whole mass of the momentum equations, and through it the term's change from point to
/// point would be amplified at long steps, where the wave equation, or the velocity's mass lumped, holds them. The
/// change that the scheme makes is therefore carried with the velocity, as the edge schemes' result is.
void PropagationStep::advect_by_psi(const AdvectionField& field) {
  for (Component& c : components_) {
    c.advection.fill(0.0);
    psi_->vgfpsi(c.advection, c.old_velocity, field, -1.0);
  }
  // The wall turns what reaches it, as for the edge schemes (turn_at_walls_beside_liquid_ends).
  for_walls_beside_liquid_ends(state_, mesh_, [&](int i, double nx, double ny) {
    const double across = nx * x_.advection[i] + ny * y_.advection[i];
    x_.advection[i] -= across * nx;
    y_.advection[i] -= across * ny;
  });
  if (!coupled_) return;
  Vector& area = pointwise_;
  vector(area, '=', "MASBAS", ielmu_, {.maskel = maskel_}, mesh_);
  parcom(area, InterfaceMode::sum, mesh_);
  for (Component& c : components_) {
    parcom(c.advection, InterfaceMode::sum, mesh_);
    ovd<"X=CY/Z">({.x = c.advection, .y = c.advection, .z = area, .c = dt()},
                  {.option = DivOption::replace, .criterion = 1e-8});
    os<"X=X+Y">({.x = c.carried, .y = c.advection});
  }
}

void PropagationStep::add_advection_matrix() {
  if (std::abs((1.0 - theta_u_) / theta_u_) > 1e-4)
    for (Component& c : components_)
      matvec<"X=X+CAY">({.x = c.rhs, .a = term_, .y = c.old_velocity, .c = theta_u_ - 1.0}, mesh_);
  make_general(x_.momentum, mesh_);
  om<"M=M+CN">({.m = x_.momentum, .n = term_, .c = theta_u_}, mesh_);
}

/// These schemes apply the forces themselves, and know the vertices only.
void PropagationStep::advect_by_edges(AdvectionScheme scheme) {
  const CarryingFlow water{.h = flow_.h,
                           .hn = flow_.hn,
                           .u = flow_.uconv,
                           .v = flow_.vconv,
                           .dt = dt(),
                           .v2dpar = state_.masses.v2dpar,
                           .unsv2d = state_.masses.unsv2d,
                           .not_wall = &state_.conditions.mask.not_wall,
                           .supply = {.pluie = settings_.forcing.rain ? &state_.forcing.pluie : nullptr},
                           .maskel = maskel_,
                           .maskpt = state_.masks.point_mask()};
  const EdgeAdvectionOptions options{.fluxes = edge_fluxes_of(scheme),
                                     .lumping = options_.depth_mass_lumping,
                                     .sweeps = {settings_.schemes.max_positive_depth_iterations},
                                     .listed = reports_solver()};
  const auto field_of = [](Component& c) {
    return AdvectedField{c.carried, c.old_velocity, c.force, c.prescribed, c.kinds};
  };
  if (positive_)
    positive_->cvtrvf_pos({field_of(x_), field_of(y_)}, water, flow_.hprop, options);
  else
    for (Component& c : components_) upwind_->cvtrvf(field_of(c), water, flow_.hprop, options);
  turn_at_walls_beside_liquid_ends();
  enter_across_liquid_ends();
  enter_beside_turning_walls();

  if (ielmu_ != Discretisation::linear)
    for (Component& c : components_) chgdis(c.carried, Discretisation::linear, ielmu_, mesh_);
}

/// Where a liquid boundary ends and a wall goes on in line with it, the velocity of the end point runs across the
/// wall, and the water that the segment between them carries from that point to the wall point would bring it there.
/// The wall lets none of that water through: the point would drain, and the surface it lowers would draw a jet along
/// the wall, about twice as fast as the characteristics carry the flow there. A wall turns the water that
/// reaches it, so only the velocity along the wall is carried there; its component across the wall keeps its old value
/// and its forces.
void PropagationStep::turn_at_walls_beside_liquid_ends() {
  for_walls_beside_liquid_ends(state_, mesh_, [&](int i, double nx, double ny) {
    const auto across = [&](const Vector& u, const Vector& v) { return nx * u[i] + ny * v[i]; };
    const double kept = across(x_.old_velocity, y_.old_velocity) + dt() * across(x_.force, y_.force);
    const double change = kept - across(x_.carried, y_.carried);
    x_.carried[i] += change * nx;
    y_.carried[i] += change * ny;
  });
}

/// Where water enters through the end point of a liquid boundary of free velocity beside a wall, it brings no velocity
/// along the boundary with it: the point has no upstream inside to carry one from, and it kept its own, to which the
/// surface's pull towards the wall beside it would be added step after step, faster the finer the cells. What is
/// carried there crosses the boundary only; its forces stay whole.
/// Where the wall turns from the boundary, `enter_beside_turning_walls` takes over.
void PropagationStep::enter_across_liquid_ends() {
  for_free_liquid_ends_beside_walls(state_, mesh_, [&](int i, double nx, double ny, int) {
    if (nx * flow_.uconv[i] + ny * flow_.vconv[i] >= 0.0) return;
    const auto along_of = [&](const Vector& u, const Vector& v) { return -ny * u[i] + nx * v[i]; };
    const double along = along_of(x_.carried, y_.carried) - dt() * along_of(x_.force, y_.force);
    x_.carried[i] += ny * along;
    y_.carried[i] -= nx * along;
  });
}

/// What `enter_across_liquid_ends` leaves of the velocity along the boundary at such an end point is one step's pull of
/// the surface towards the wall point beside it, and the system adds the rest of that pull: nothing upstream carries
/// it in. Yet the wall point took that velocity from the end point through the characteristics, ran on along the wall
/// with it and drew its own surface down, which pulled the end point harder the next step, a feedback that grows to
/// many times the flood's speed. While water enters there, the end point's new velocity crosses the boundary only. The
/// continuity equation keeps the velocity it solved with, so the water it moved stays where it went.
void PropagationStep::turn_end_velocities_across() {
  const MeshBoundary& boundary = mesh_.boundary;
  for_free_liquid_ends_beside_walls(state_, mesh_, [&](int i, double nx, double ny, int wall) {
    if (nx * flow_.uconv[i] + ny * flow_.vconv[i] >= 0.0) return;
    // Where the wall turns at its first point, as at a corner of the domain, no water runs on along it from there.
    const int beyond = boundary.nbor[boundary.next(wall)] == i ? boundary.previous(wall) : boundary.next(wall);
    const int w = boundary.nbor[wall], b = boundary.nbor[beyond];
    const double dx = mesh_.x[b] - mesh_.x[w], dy = mesh_.y[b] - mesh_.y[w], length = std::hypot(dx, dy);
    if (!(length > 0 && std::abs(nx * dy - ny * dx) > 0.99 * length)) return;
    const double along = -ny * x_.velocity[i] + nx * y_.velocity[i];
    x_.velocity[i] += ny * along;
    y_.velocity[i] -= nx * along;
  });
}

/// Where a liquid boundary of free velocity ends and the wall beside turns from it, by more than a few degrees and
/// less than a right angle, the flow that enters has no upstream at the points beside the wall point, and the velocity
/// that each kept from the last step would run down the surface towards the wall point step after step, with nothing
/// inside to carry it on. While water enters there it brings in only the forces of the step, not what the point held
/// before. At right angles or sharper,
/// the velocity along the wall is the velocity across the boundary, and the water keeps what it carries.
///
/// Where a level is cut at a slant across a channel, the walls turn from it as from that mouth, but the water enters
/// along them: the wall turns none of it, and points beside it that brought in only their forces would stand nearly
/// still in a uniform flow and draw the depth downstream below the normal depth. Where the water entering at the
/// nearest point of the boundary beside no such wall runs within half the angle between the wall and the boundary's
/// inward normal of the wall, the points bring in what that point carries, with their own forces: keeping their own
/// velocity would let it run down the surface again where one level stands along such a cut. A flood through a mouth
/// whose walls turn from it runs outside that angle.
void PropagationStep::enter_beside_turning_walls() {
  for_liquid_points_beside_turning_walls(
      state_, mesh_, [&](int i, double nx, double ny, int upstream, const TurningWall& wall) {
        if (nx * flow_.uconv[i] + ny * flow_.vconv[i] >= 0.0) return;
        if (upstream >= 0) {
          const double u = flow_.uconv[upstream], v = flow_.vconv[upstream], speed = std::hypot(u, v);
          if (speed > 0 && wall.x * u + wall.y * v >= wall.half_turn_cosine * speed) {
            for (Component& c : components_)
              c.carried[i] = dt() * c.force[i] + c.carried[upstream] - dt() * c.force[upstream];
            return;
          }
        }
        for (Component& c : components_) c.carried[i] = dt() * c.force[i];
      });
}

/// Where a liquid boundary of free velocity ends at a wall point and the segment between them lets the tide through
/// (`liquid_end`), the opening reaches that wall point, and the wall turns there. The wall point's characteristic
/// leaves across the opening: it would take the end point's velocity, which the end point keeps from the step before,
/// and run on along the turned wall with it at the same speed. Its surface would fall and pull the end point harder the
/// next step: a loop that nothing inside bounds, which drives the flood at both to several times its speed where the
/// wall turns 45° or more. As at the points beside a wall that turns from the end point itself, while water enters at
/// the end point the wall point brings in only the forces of the step, unless that water runs on along the wall, within
/// half the angle between the wall and the boundary's inward normal of it: then the wall point brings in what the
/// end point carries, with its own forces.
void PropagationStep::enter_at_turning_corners() {
  const MeshBoundary& boundary = mesh_.boundary;
  for_turning_corners_beyond_liquid_ends(state_, mesh_, [&](int corner, int end, const TurningWall& wall) {
    const int e = boundary.nbor[end];
    const double u = flow_.uconv[e], v = flow_.vconv[e], speed = std::hypot(u, v);
    if (boundary.xnebor(end, PointNormal::unit) * u + boundary.ynebor(end, PointNormal::unit) * v >= 0.0) return;
    const bool along = speed > 0 && wall.x * u + wall.y * v >= wall.half_turn_cosine * speed;
    for (Component& c : components_)
      c.carried[corner] = dt() * c.force[corner] + (along ? c.carried[e] - dt() * c.force[e] : 0.0);
  });
}

}  // namespace quirval::hydro
