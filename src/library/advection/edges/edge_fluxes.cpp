/*
 * Turns the water that leaves the vertices of a triangle into discharges along its sides, and
 * gathers these on the mesh segments. Small rules map three vertex values to three side values,
 * and one loop applies the chosen rule to the elements. For a whole flow the order is: element
 * values into the shared work array, sides laid on segments, the flow's limits, then sharing
 * between subdomains. The boundary helpers give the discharges and the entering values that the
 * advection schemes combine with these segment fluxes.
 */
#include "library/advection/edges/edge_fluxes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "frame/stop.h"
#include "library/elements/core/cells.h"
#include "library/elements/core/reach.h"
#include "library/elements/vectors/vector.h"
#include "library/mesh/interfaces.h"

namespace quirval {
namespace {

/// One value for each vertex, or for each side: side k runs from vertex k to the next.
using Triple = std::array<double, 3>;

// Holds for values that sum to zero: vertex 0 then loses side 0 minus side 2, (2 w0 - w1 - w2) / 3
// = w0.
Triple centred(const Triple& w) { return {(w[0] - w[1]) / 3, (w[1] - w[2]) / 3, (w[2] - w[0]) / 3}; }

// Adding one constant to the three sides changes no vertex balance, so the constant can centre the
// extremes on zero. For w = (3, -3, 0), q = (2, -1, -1) and the circulation is -0.5, which gives
// (1.5, -1.5, -1.5): the largest discharge falls from 2 to 1.5.
Triple least_largest(const Triple& w) {
  const Triple q = centred(w);
  const double circulation = -(std::ranges::min(q) + std::ranges::max(q)) / 2;
  return {q[0] + circulation, q[1] + circulation, q[2] + circulation};
}

// The side opposite the dominant vertex carries nothing. For w = (5, -2, -3) the sides are (2, 0,
// -3): vertex 0 sends 2 to vertex 1 and 3 to vertex 2. On a tie the lower vertex is taken.
Triple to_dominant(const Triple& w) {
  const double a = std::abs(w[0]), b = std::abs(w[1]), c = std::abs(w[2]);
  if (a >= b && a >= c) return {-w[1], 0.0, w[2]};
  if (b >= c) return {w[0], -w[2], 0.0};
  return {0.0, w[1], -w[0]};
}

// Weighs the upwind transfers by what they do to f, so the sides no longer add up to w in general.
// With w = (5, -2, -3) and f = (1, 2, 0), the residuals are (0, 2, -3) and their total is -1.
// Vertex 1 opposes the total and receives nothing; vertex 2 keeps a third of its 3, so the sides
// are (0, 0, -1).
Triple limited(const Triple& w, const Triple& f) {
  const auto transfer = [&](int from, int to) { return std::max(0.0, std::min(w[from], -w[to])); };
  Triple residual{};
  for (int i = 0; i < 3; ++i)
    for (const int j : {(i + 1) % 3, (i + 2) % 3}) residual[i] += transfer(j, i) * (f[i] - f[j]);
  const double total = residual[0] + residual[1] + residual[2];
  // A uniform f ends here, as do residuals that cancel: the triangle adds nothing to its segments,
  // and the division below never meets a zero total.
  if (total == 0.0) return {};

  Triple kept{}, sides{};
  for (int i = 0; i < 3; ++i) {
    const double ratio = residual[i] / total;
    // The factor applies to what arrives at i. It brings a residual larger than the total down to
    // the total exactly, since residual / ratio = total.
    kept[i] = ratio < 0.0 ? 0.0 : ratio > 1.0 ? 1.0 / ratio : 1.0;
  }
  for (int k = 0; k < 3; ++k) {
    const int next = (k + 1) % 3;
    sides[k] = kept[next] * transfer(k, next) - kept[k] * transfer(next, k);
  }
  return sides;
}

// Accumulates, because a segment inside the mesh receives a side from two triangles. These may run
// along it in opposite directions, hence the change of sign.
template <class Rule>
void add_sides(std::span<double> flux, const Vector& w, const FeMesh& mesh, const Rule& rule) {
  const MeshSegments& segments = mesh.segments;
  for (int e = 0; e < mesh.nelem; ++e) {
    const Triple sides = rule(Triple{w(e, 0), w(e, 1), w(e, 2)}, e);
    for (int k = 0; k < 3; ++k)
      flux[segments.eltseg(e, k)] += segments.oriseg(e, k) == Orientation::forward ? sides[k] : -sides[k];
  }
}

/// What the upwinding of the depth adds to the divergence of the continuity equation, s ∫ (w · ∇φk) (u · ∇h), as
/// what leaves local point k.
void add_depth_upwinding(Vector& w, const DepthUpwinding& upwinding, const Vector& depth, const Vector& u,
                         const Vector& v, const FeMesh& mesh) {
  const Vector &wx = *upwinding.wx, &wy = *upwinding.wy;
  for (int e = 0; e < mesh.nelem; ++e) {
    const forms::Triangle cell(mesh, e);
    const auto value = [&](const Vector& f, int k) { return f[cell.point(k)]; };
    double hx = 0.0, hy = 0.0;  // ∇h · det
    for (int k = 0; k < 3; ++k) {
      hx += cell.gx[k] * value(depth, k);
      hy += cell.gy[k] * value(depth, k);
    }
    std::array<double, 3> slope{};  // u · ∇h at the vertices
    // The gradient sums still carry one factor det, which this division removes.
    for (int k = 0; k < 3; ++k) slope[k] = (value(u, k) * hx + value(v, k) * hy) / cell.det;
    const double slope_sum = slope[0] + slope[1] + slope[2];
    for (int i = 0; i < 3; ++i) {
      const auto along = [&](double x, double y) { return (x * cell.gx[i] + y * cell.gy[i]) / cell.det; };
      double integral = 0.0;
      if (upwinding.per_element) {
        // The weight is constant in the element, so the integral is weight times area times the
        // mean slope.
        integral = along(wx[e], wy[e]) * cell.area() * slope_sum / 3.0;
      } else {
        // ∫ ψa ψb = area (1 + δab) / 12 over a triangle.
        double sum = 0.0, diagonal = 0.0;
        for (int a = 0; a < 3; ++a) {
          const double wa = along(value(wx, a), value(wy, a));
          sum += wa;
          diagonal += wa * slope[a];
        }
        // The double sum over a and b splits into the product of the sums plus the diagonal. For
        // equal weights wa it gives area * wa * slope_sum * (3 + 1) / 12, the same as the
        // per-element form.
        integral = cell.area() / 12.0 * (sum * slope_sum + diagonal);
      }
      w(e, i) += upwinding.s * integral;
    }
  }
}

}  // namespace

void flux_ef_vf(std::span<double> flux, const Vector& w, const FeMesh& mesh, bool zero_first, EdgeFluxOption option,
                const Vector* advected) {
  // Without this the new sides add to what the caller left in the array.
  if (zero_first) std::fill_n(flux.begin(), mesh.nsegment, 0.0);
  switch (option) {
    case EdgeFluxOption::given: return add_sides(flux, w, mesh, [](const Triple& values, int) { return values; });
    case EdgeFluxOption::centred:
      return add_sides(flux, w, mesh, [](const Triple& values, int) { return centred(values); });
    case EdgeFluxOption::least_largest:
      return add_sides(flux, w, mesh, [](const Triple& values, int) { return least_largest(values); });
    case EdgeFluxOption::to_dominant:
      return add_sides(flux, w, mesh, [](const Triple& values, int) { return to_dominant(values); });
    case EdgeFluxOption::limited:
      // Leaves the switch for the messages and the stop below, as an unknown option does.
      if (advected == nullptr) break;
      return add_sides(flux, w, mesh, [&f = *advected, &ikle = mesh.ikle](const Triple& values, int e) {
        return limited(values, {f[ikle(e, 0)], f[ikle(e, 1)], f[ikle(e, 2)]});
      });
  }
  say({.fr = "FLUX_EF_VF :\nOPTION INCONNUE : {}", .en = "FLUX_EF_VF:\nUNKNOWN OPTION: {}"}, option);
  if (option == EdgeFluxOption::limited)
    say({.fr = "OPTION 3 : FONCTION CONVECTEE REQUISE", .en = "OPTION 3: ADVECTED FUNCTION REQUIRED"});
  plante();
}

void mult_interface_seg(std::span<double> values, double factor, const FeMesh& mesh) {
  if (!mesh.parallel) return;
  for (const ParallelTables::SideNeighbour& neighbour : mesh.parallel->side_neighbours)
    for (const int segment : neighbour.nh_csg) values[segment] *= factor;
}

// Both copies end equal, and their sum is the whole discharge: parts of 3 and 1 become 2 and 2.
// Repeating the call on such halves changes nothing.
void share_interface_fluxes(std::span<double> flux, const FeMesh& mesh) {
  parcom2_seg({flux}, InterfaceMode::sum, mesh);
  mult_interface_seg(flux, 0.5, mesh);
}

void element_water_fluxes(Vector& w, const CarryingFlow& flow, const Vector& flux_depth, const FeMesh& mesh) {
  vectos(flow.dm1 != nullptr ? "HUGRADP2" : "HUGRADP", Discretisation::linear,
         {.xmul = -1.0, .f = flux_depth, .g = flow.dm1, .h = flow.zconv, .u = flow.u, .v = flow.v}, mesh, w);
  // Comes before the reach and the mask, so that these act on the upwinding terms too.
  if (flow.depth_upwinding.wx != nullptr)
    add_depth_upwinding(w, flow.depth_upwinding, flux_depth, flow.u, flow.v, mesh);
  if (flow.reach != nullptr) keep_within_reach(w, *flow.reach, mesh);
  // A masked element takes no part in the continuity equation, and so moves no water.
  if (flow.maskel != nullptr)
    for (int e = 0; e < mesh.nelem; ++e)
      for (int k = 0; k < 3; ++k) w(e, k) *= (*flow.maskel)[e];
}

void segment_water_fluxes(std::span<double> flux, const CarryingFlow& flow, const Vector& flux_depth,
                          EdgeFluxOption option, const FeMesh& mesh) {
  if (flow.flodel != nullptr) {
    // Discharges given by the flow bypass both the option and flulim, but are still summed over
    // the interfaces below.
    std::copy_n(flow.flodel->begin(), mesh.nsegment, flux.begin());
  } else {
    // Overwrites the mesh's shared work array, so a caller must not keep anything there across
    // this call.
    element_water_fluxes(mesh.work.w, flow, flux_depth, mesh);
    // No advected function is passed, so the limited option stops the run here.
    flux_ef_vf(flux, mesh.work.w, mesh, true, option);
    if (flow.flulim != nullptr)
      for (int s = 0; s < mesh.nsegment; ++s) flux[s] *= (*flow.flulim)[s];
  }
  share_interface_fluxes(flux, mesh);
}

// The result refers either to the flow's own vector or to room, which is left untouched in the
// first case; room must outlive the use of the result.
const Vector& boundary_water_fluxes(const CarryingFlow& flow, const Vector& flux_depth, const FeMesh& mesh,
                                    Vector& room) {
  if (flow.flbor != nullptr) return *flow.flbor;
  vector(room, '=', "FLUBDF", Discretisation::boundary_linear,
         {.f = flux_depth, .u = flow.u, .v = flow.v, .maskel = flow.not_wall}, mesh);
  return room;
}

void spread_boundary_values(Vector& at_points, std::span<const double> values, const FeMesh& mesh) {
  // Only boundary points are written next, so interior points and values from an earlier call must
  // be cleared first.
  at_points.fill(0.0);
  for (int k = 0; k < mesh.npbound; ++k) at_points[mesh.boundary.nbor[k]] = values[k];
  parcom(at_points, InterfaceMode::sum, mesh);
}

std::optional<double> entering_value(std::span<const ConditionKind> kinds, const Vector& prescribed, int k,
                                     const FeMesh& mesh) {
  if (kinds[k] == ConditionKind::dirichlet) return prescribed[k];
  if (kinds[k] != ConditionKind::neumann) return std::nullopt;
  // The next point has priority when both neighbours prescribe a value. The test against k skips a
  // neighbour that is the point itself.
  for (const int beside : {mesh.boundary.next(k), mesh.boundary.previous(k)})
    if (beside != k && kinds[beside] == ConditionKind::dirichlet) return prescribed[beside];
  return std::nullopt;
}

}  // namespace quirval
