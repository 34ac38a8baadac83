/*
 * Fills the friction and drag coefficients that the momentum assembly multiplies by nodal areas
 * and subtracts from its matrix diagonal. Neither is positive, so they can only strengthen the
 * diagonal and damp the velocity. Friction is evaluated point by point from a depth brought to the
 * velocity's discretisation, while the drag needs the whole zone's area before it can be scaled.
 */
#include "hydro/propagation/friction_term.h"

#include <array>
#include <cmath>

#include "frame/numerics/polygon.h"
#include "frame/parallel.h"
#include "frame/stop.h"
#include "library/elements/vectors/vector.h"
#include "library/mesh/field_ops.h"
#include "library/mesh/interfaces.h"

namespace quirval::hydro {
namespace {

double implicit_friction(double cf, double u, double v, double depth) {
  const double h = std::max(depth, 1e-9);
  // The floor is negative in water deeper than 3 cm, but the maximum with u² + v² keeps the root
  // real. At rest with h = 0.01 and cf = 0.01, the floor squared is 0.0654, which gives about
  // -0.128.
  return -0.5 * cf * std::sqrt(std::max(u * u + v * v, friction_speed_floor_squared(h))) / h;
}

bool in_drag_zone(double x, double y) {
  static constexpr std::array zone_x{-10.0, 10.0, 10.0, -10.0}, zone_y{-21.0, -21.0, 21.0, 21.0};
  return inpoly(x, y, zone_x, zone_y);
}

}  // namespace

FrictionTerm::FrictionTerm(FrictionDepth hfrot, const FeMesh& mesh, const FlowState& state)
    : hfrot_(hfrot), mesh_(mesh), state_(state), depth_(allvec("HFROT", mesh.richest, mesh.disc_table)) {}

// The result is either `h` itself or the member `depth_`, which the next call may overwrite.
const Vector& FrictionTerm::friction_depth(const Vector& h, Discretisation elm) {
  if (hfrot_ == FrictionDepth::nodal) {
    if (h.elm() == elm) return h;
    os<"X=Y">({.x = depth_, .y = h});
  } else if (hfrot_ == FrictionDepth::averaged) {
    vector(depth_, '=', "MASVEC", h.elm(), {.f = h, .maskel = state_.masks.element_mask()}, mesh_);
    // Interface points hold only their own subdomain's share of the integral, so the shares are
    // summed before the scaling by `unsv2d`.
    parcom(depth_, InterfaceMode::sum, mesh_);
    os<"X=XY">({.x = depth_, .y = state_.masses.unsv2d});
  } else {
    fail("FRICTI : PARAMETRE HFROT INCONNU : {}\nFRICTI: UNKNOWN PARAMETER HFROT:{}", hfrot_, hfrot_);
  }
  if (depth_.elm() != elm) chgdis(depth_, depth_.elm(), elm, mesh_);
  return depth_;
}

// The propagation step also calls this with u = 1 and v = 0 to get the rate per unit speed; the
// floor peaks near 0.27 m/s, so it does not disturb that.
void FrictionTerm::fricti(const Vector& cf, const Vector& h, const Vector& u, const Vector& v, Vector& coefficient) {
  if (cf.elm() != u.elm())
    fail({.fr = "FRICTI : DISCRETISATION DU FROTTEMENT : {I6}\nDIFFERENTE DE CELLE DE U : {I6}",
          .en = "FRICTI: DISCRETIZATION OF FRICTION:{I6}\nDIFFERENT FROM U: {I6}"},
         cf.elm(), u.elm());
  const Vector& depth = friction_depth(h, u.elm());
  cpstvc(u, coefficient);
  for (int i = 0; i < u.size(); ++i) coefficient[i] = implicit_friction(cf[i], u[i], v[i], depth[i]);
}

void dragfo(Vector& drag_u, Vector& drag_v, const FlowState& state, const FeMesh& mesh) {
  constexpr double drag_coefficient = 1.34;
  const Vector &u = state.flow.un, &v = state.flow.vn;
  Vector& basis = drag_v;  // until both components take the same drag
  vector(basis, '=', "MASBAS", u.elm(), {}, mesh);

  double area = 0.0;
  drag_u.fill(0.0);
  for (int i = 0; i < mesh.npoin; ++i) {
    if (!in_drag_zone(mesh.x[i], mesh.y[i])) continue;
    drag_u[i] = -drag_coefficient * std::sqrt(u[i] * u[i] + v[i] * v[i]);
    area += basis[i];
  }
  // The loop above covers vertices only, so the element centres still need their drag value and
  // their share of the area.
  if (u.elm() == Discretisation::quasi_bubble) {
    chgdis(drag_u, Discretisation::linear, u.elm(), mesh);
    for (int e = 0; e < mesh.nelem; ++e) {
      const auto centre = [&](const Vector& f) {
        return (f[mesh.ikle(e, 0)] + f[mesh.ikle(e, 1)] + f[mesh.ikle(e, 2)]) / 3.0;
      };
      if (in_drag_zone(centre(mesh.x), centre(mesh.y))) area += basis[mesh.ikle(e, 3)];
    }
  }

  area = global_sum(area);
  if (!(area > 1e-6)) fail({.fr = "DRAGFO : AIRE DE LA ZONE NULLE", .en = "DRAGFO: AREA OF ZONE EQUAL TO ZERO"});
  // The caller multiplies by the nodal areas again, so dividing here makes the zone's total
  // independent of the mesh: at 2 m/s over 840 m², each point gets -2.68 / 840 = -0.00319.
  os<"X=CX">({.x = drag_u, .c = 1.0 / area});
  // This must come last, because `drag_v` held the basis integrals that the area was summed from.
  os<"X=Y">({.x = drag_v, .y = drag_u});
}

}  // namespace quirval::hydro
