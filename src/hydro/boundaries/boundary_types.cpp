#include "hydro/boundaries/boundary_types.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "library/mesh/boundary_file.h"
#include "library/objects/vector_ops.h"

namespace quirval::hydro {
namespace {

using enum BoundaryType;

constexpr BoundaryType incident_wave = replaced;
/// Of a segment that lies in another subdomain.
constexpr ConditionKind no_condition{0};

enum class Unknown : char { h = 'H', u = 'U', v = 'V' };

[[noreturn]] void refuse_type(int k, Unknown unknown) {
  fail({.fr = "PROPIN : POINT DE BORD{I5} CAS NON PREVU SUR {}",
        .en = "PROPIN: BOUNDARY POINT{I5} UNKNOWN PARAMETER FOR {}"},
       k + 1, static_cast<char>(unknown));
}

void prescribe_thompson_points(FlowState& state, const BoundarySettings& settings, const FeMesh& mesh) {
  constexpr double wet_depth = 1e-3;
  PropagationConditions& conditions = state.conditions;
  for (int k = 0; k < mesh.npbound; ++k) {
    if (!settings.is_thompson(state.boundary.numliq[k]) || !(state.flow.h[mesh.boundary.nbor[k]] > wet_depth)) continue;
    conditions.clh[k] = prescribed;
    conditions.clu[k] = conditions.clv[k] = prescribed_velocity;
  }
}

/// The last boundary point with each fault.
struct IllPosedPoints {
  std::optional<int> free_velocity, free_depth;
};

IllPosedPoints follow_regime(PropagationConditions& conditions, const FlowFields& flow, double gravity,
                             const FeMesh& mesh) {
  constexpr double entering_speed = -0.01;
  IllPosedPoints ill_posed;
  for (int k = 0; k < mesh.npbound; ++k) {
    const int node = mesh.boundary.nbor[k];
    const double u = flow.u[node], v = flow.v[node];
    const double froude_squared = (u * u + v * v) / gravity / std::max(flow.h[node], 1e-8);
    const bool enters = mesh.boundary.xnebor[k] * u + mesh.boundary.ynebor[k] * v <= entering_speed;
    const bool depth_is_free = conditions.clh[k] == free;
    BoundaryType &clu = conditions.clu[k], &clv = conditions.clv[k];

    if (clu == incident_wave && clv == incident_wave && froude_squared >= 1.0) clu = clv = free;
    if (depth_is_free && clu == free && clv == free && froude_squared <= 1.0) clu = clv = incident_wave;
    if (clu == free && clv == free && enters) ill_posed.free_velocity = k;
    if (depth_is_free && froude_squared >= 1.0 && enters) ill_posed.free_depth = k;
  }
  return ill_posed;
}

void warn(const IllPosedPoints& points) {
  if (points.free_velocity)
    say({.fr = "PROBLEME MAL POSE, VITESSE LIBRE ENTRANTE\nPAR EXEMPLE AU POINT DE BORD NUMERO {}",
         .en = "ILL-POSED PROBLEM, ENTERING FREE VELOCITY\nFOR EXAMPLE AT BOUNDARY POINT NUMBER {}"},
        *points.free_velocity + 1);
  if (points.free_depth)
    say({.fr = "PROBLEME MAL POSE, HAUTEUR LIBRE\nSUR FRONTIERE AVEC VITESSE ENTRANTE\nET ECOULEMENT TORRENTIEL\n"
               "PAR EXEMPLE AU POINT DE BORD NUMERO {}",
         .en = "ILL-POSED PROBLEM, FREE DEPTH\nON BOUNDARY WITH ENTERING VELOCITY\nAND SUPERCRITICAL FLOW\n"
               "FOR EXAMPLE AT BOUNDARY POINT NUMBER {}"},
        *points.free_depth + 1);
}

bool is_known(BoundaryType type, Unknown unknown) {
  if (type == wall || type == free || type == prescribed) return true;
  return unknown != Unknown::h && (type == adhesion || type == incident_wave || type == prescribed_velocity);
}

bool is_solid(BoundaryType type) { return type == wall || type == adhesion; }

ConditionKind point_kind(BoundaryType type, Unknown unknown) {
  if (prescribes_velocity(type) || type == adhesion) return ConditionKind::dirichlet;
  return type == wall && unknown == Unknown::h ? ConditionKind::neumann : ConditionKind::free;
}

ConditionKind segment_kind(BoundaryType start, BoundaryType end, Unknown unknown) {
  if (is_solid(start) || end == wall) return ConditionKind::neumann;
  if (start == incident_wave || end == incident_wave) return ConditionKind::incident_wave;
  if (start == free) return end == adhesion && unknown == Unknown::u ? ConditionKind::neumann : ConditionKind::free;
  return end == free ? ConditionKind::free : ConditionKind::dirichlet;
}

/// The arrays of one unknown.
struct Column {
  Unknown unknown;
  const std::vector<BoundaryType>& types;
  std::vector<ConditionKind>&points, &segments;
  Vector &dirichlet, &free, &wall;
};

void classify(int k, const Column& column, BoundaryMasks& masks, const FeMesh& mesh) {
  const BoundaryType type = column.types[k];
  if (!is_known(type, column.unknown)) refuse_type(k, column.unknown);
  column.points[k] = point_kind(type, column.unknown);

  const int next = mesh.boundary.next(k);
  if (next == k) return;
  if (!is_solid(type) && !is_known(column.types[next], column.unknown)) refuse_type(k, column.unknown);
  switch (segment_kind(type, column.types[next], column.unknown)) {
    case ConditionKind::dirichlet: column.dirichlet[k] = 1.0; break;
    case ConditionKind::free: column.free[k] = 1.0; break;
    case ConditionKind::neumann: column.wall[k] = 1.0; break;
    // The current still crosses such a segment, whichever component says so.
    case ConditionKind::incident_wave: masks.incident_wave[k] = masks.free_u[k] = 1.0; break;
  }
}

ConditionKind kind_from_masks(int k, const Column& column, const BoundaryMasks& masks) {
  if (column.dirichlet[k] > 0.5) return ConditionKind::dirichlet;
  if (column.free[k] > 0.5) return ConditionKind::free;
  if (column.wall[k] > 0.5) return ConditionKind::neumann;
  if (masks.incident_wave[k] > 0.5) return ConditionKind::incident_wave;
  if (!several_processors()) refuse_type(k, column.unknown);
  return no_condition;
}

std::array<Vector*, 12> members(BoundaryMasks& masks) {
  return {&masks.dirichlet_u, &masks.dirichlet_v, &masks.free_u,        &masks.free_v,
          &masks.wall_u,      &masks.wall_v,      &masks.incident_wave, &masks.not_wall,
          &masks.dirichlet_h, &masks.wall_h,      &masks.free_h,        &masks.liquid_end};
}

/// Where a liquid boundary ends at a wall, the segment between its end point and the wall point is a wall, yet the end
/// point's velocity crosses it: the water that it carries there leaves or enters. A prescribed velocity crosses it as
/// given: where the wall goes on in line, it points across the wall segment; at a corner it runs along it. The free
/// velocity of a level boundary runs in any direction, and crosses only a segment in the boundary's line, which the end
/// point's own outward normal shows, that reaches a corner of the domain: an outlet across a whole side whose end
/// points are coded as the walls beside it. A wall that turns from the end point lets none of it through, nor one that
/// goes on in line beyond the segment, which closes the opening there. A segment from an end to a point of no slip is
/// already one of prescribed velocity; one from a point of no slip to an end is a wall. A weir's crest ends at its last
/// points: what it passes goes over its own segments, where the other side takes it.
void mark_liquid_ends(PropagationConditions& conditions, std::span<const std::array<int, 2>> weir_pairs,
                      const std::vector<int>& numliq, const FeMesh& mesh) {
  const std::vector<BoundaryType>& clu = conditions.clu;
  const MeshBoundary& contour = mesh.boundary;
  std::vector<char> on_weir(mesh.npbound, 0);
  for (const auto& pair : weir_pairs)
    for (const int k : pair)
      if (k != no_point) on_weir[k] = 1;
  // Whether the end point `k` passes water across its segment to the wall point `beside`.
  const auto passes = [&](int k, int beside) {
    if (on_weir[k] != 0) return false;
    if (prescribes_velocity(clu[k])) return true;
    if (clu[k] != free || numliq[k] == no_liquid_boundary) return false;
    const double nx = contour.xnebor(k, PointNormal::unit), ny = contour.ynebor(k, PointNormal::unit);
    const auto across_normal = [&](int from, int to) {
      const int a = contour.nbor[from], b = contour.nbor[to];
      const double dx = mesh.x[b] - mesh.x[a], dy = mesh.y[b] - mesh.y[a], length = std::hypot(dx, dy);
      return length > 0 && std::abs(nx * dy - ny * dx) > 0.99 * length;
    };
    const int beyond = contour.next(k) == beside ? contour.next(beside) : contour.previous(beside);
    return across_normal(k, beside) && beyond != beside && !across_normal(beside, beyond);
  };
  for (int k = 0; k < mesh.npbound; ++k) {
    const int next = contour.next(k);
    if (next == k || conditions.mask.wall_u[k] < 0.5) continue;
    const bool ends_here = clu[next] == wall && passes(k, next);
    const bool ends_next = is_solid(clu[k]) && passes(next, k);
    if (ends_here || ends_next) conditions.mask.liquid_end[k] = 1.0;
  }
}

void classify_points_and_segments(PropagationConditions& conditions, std::span<const std::array<int, 2>> weir_pairs,
                                  const std::vector<int>& numliq, const FeMesh& mesh) {
  auto& [clh, clu, clv, points, segments, masks] = conditions;
  const Column columns[] = {{Unknown::h, clh, points.h, segments.h, masks.dirichlet_h, masks.free_h, masks.wall_h},
                            {Unknown::u, clu, points.u, segments.u, masks.dirichlet_u, masks.free_u, masks.wall_u},
                            {Unknown::v, clv, points.v, segments.v, masks.dirichlet_v, masks.free_v, masks.wall_v}};
  for (Vector* mask : members(masks)) mask->fill(0.0);
  for (int k = 0; k < mesh.npbound; ++k) {
    for (const Column& column : columns) classify(k, column, masks, mesh);
    if (mesh.boundary.next(k) != k) masks.not_wall[k] = 1.0 - masks.wall_u[k];
    for (const Column& column : columns) column.segments[k] = kind_from_masks(k, column, masks);
  }
  mark_liquid_ends(conditions, weir_pairs, numliq, mesh);
}

void classify_middles(PropagationConditions& conditions, const FeMesh& mesh) {
  for (int k = 0; k < mesh.npbound; ++k) {
    const int start = mesh.boundary.iklbor(k, 0), middle = mesh.boundary.iklbor(k, 2);
    conditions.limpro.u[middle] = conditions.segment_limpro.u[start];
    conditions.limpro.v[middle] = conditions.segment_limpro.v[start];
  }
}

void mask_dry_segments(BoundaryMasks& masks, const Vector& maskel, const FeMesh& mesh) {
  for (Vector* mask : members(masks))
    for (int k = 0; k < mesh.npbound; ++k)
      if (const int element = mesh.boundary.nelbor[k]; element != no_element) (*mask)[k] *= maskel[element];
}

}  // namespace

void keep_end_velocities(Vector& u, Vector& v, const BoundaryValues& boundary, const std::vector<BoundaryType>& clu,
                         const std::vector<BoundaryType>& clv, const Vector& flow_u, const Vector& flow_v,
                         const Vector& liquid_end, const FeMesh& mesh) {
  const auto carried = [&](BoundaryType type, int k, const Vector& prescribed, const Vector& flow) {
    if (prescribes_velocity(type)) return prescribed[k];
    return type == free && boundary.numliq[k] != no_liquid_boundary ? flow[mesh.boundary.nbor[k]] : 0.0;
  };
  for (int k = 0; k < mesh.npbound; ++k) {
    u[k] = carried(clu[k], k, boundary.ubor, flow_u);
    v[k] = carried(clv[k], k, boundary.vbor, flow_v);
  }
  const MeshBoundary& contour = mesh.boundary;
  for (int k = 0; k < mesh.npbound; ++k) {
    if (liquid_end[k] < 0.5) continue;
    const int next = contour.next(k);
    // The segment's wall point, the end of the boundary beside it, and the wall's next point away from that end.
    const bool wall_ahead = clu[next] == wall;
    const int corner = wall_ahead ? next : k, end = wall_ahead ? k : next;
    const int beyond = wall_ahead ? contour.next(next) : contour.previous(k);
    if (clu[corner] != wall || beyond == corner || clu[beyond] != wall) continue;
    const int a = contour.nbor[corner], b = contour.nbor[beyond];
    const double dx = mesh.x[b] - mesh.x[a], dy = mesh.y[b] - mesh.y[a], length = std::hypot(dx, dy);
    if (!(length > 0.0)) continue;
    const double along = (u[end] * dx + v[end] * dy) / length;
    u[corner] = along * dx / length;
    v[corner] = along * dy / length;
  }
}

namespace {

bool takes_nothing(int k, const BoundaryValues& boundary, const std::vector<BoundaryType>& clu,
                   const std::vector<BoundaryType>& clv) {
  return boundary.numliq[k] != no_liquid_boundary && prescribes_velocity(clu[k]) && prescribes_velocity(clv[k]) &&
         boundary.ubor[k] == 0.0 && boundary.vbor[k] == 0.0 &&
         (k >= std::ssize(boundary.passes_discharge) || boundary.passes_discharge[k] != nil_discharge_passes);
}

}  // namespace

void keep_flowing_depths(Vector& flux_depth, const Vector& depth, const BoundaryValues& boundary,
                         const std::vector<BoundaryType>& clu, const std::vector<BoundaryType>& clv,
                         const FeMesh& mesh) {
  os<"X=Y">({.x = flux_depth, .y = depth});
  for (int k = 0; k < mesh.npbound; ++k) {
    if (boundary.numliq[k] == no_liquid_boundary) continue;
    double& point = flux_depth[mesh.boundary.nbor[k]];
    point = std::max(point, boundary.entry_depth[k]);
    if (takes_nothing(k, boundary, clu, clv)) point = 0.0;
  }
}

void leave_out_banks(Vector& flux, const BoundaryValues& boundary, const FeMesh& mesh) {
  if (boundary.on_bank.empty()) return;
  for (int k = 0; k < mesh.npbound; ++k)
    if (boundary.on_bank[k] != 0 && boundary.ubor[k] == 0.0 && boundary.vbor[k] == 0.0) flux[k] = 0.0;
}

void propin(FlowState& state, const FlowSettings& settings, const FeMesh& mesh, bool listing) {
  PropagationConditions& conditions = state.conditions;
  conditions.clh = state.boundary.lihbor;
  conditions.clu = state.boundary.liubor;
  conditions.clv = state.boundary.livbor;
  if (settings.boundaries.thompson_boundaries()) prescribe_thompson_points(state, settings.boundaries, mesh);
  const IllPosedPoints ill_posed = follow_regime(conditions, state.flow, settings.forcing.gravity, mesh);
  if (listing) warn(ill_posed);

  classify_points_and_segments(conditions, state.boundary.weir_pairs, state.boundary.numliq, mesh);
  if (state.flow.u.elm() == Discretisation::quadratic) classify_middles(conditions, mesh);
  if (const Vector* maskel = state.masks.element_mask()) mask_dry_segments(conditions.mask, *maskel, mesh);
}

}  // namespace quirval::hydro
