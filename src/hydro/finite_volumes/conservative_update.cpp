#include "hydro/finite_volumes/conservative_update.h"

#include <cmath>
#include <limits>

#include "frame/stop.h"
#include "hydro/finite_volumes/boundary_states.h"
#include "hydro/finite_volumes/riemann/surface_fluxes.h"
#include "hydro/forcing/source_terms.h"
#include "hydro/friction/friction_laws.h"

namespace quirval::hydro {
namespace {

constexpr double tiny = 1e-12;

double clipped(double value) { return std::abs(value) <= tiny ? 0.0 : value; }

/// Tells `undershoot` of a depth `h` that the update took below zero from `h0` by more than it can round: a few units
/// in the last place of the depth it starts from and of the change, beyond the 1e-12 m that it counts as none.
void note_undershoot(Undershoot* undershoot, int node, double h0, double h) {
  constexpr double rounding = 16.0 * std::numeric_limits<double>::epsilon();
  if (undershoot == nullptr || !(h < -(tiny + rounding * (std::abs(h0) + std::abs(h - h0))))) return;
  if (undershoot->node < 0 || h < undershoot->depth) *undershoot = {node, h};
}

void check_step(double dt, double newmark) {
  constexpr std::string_view stars = "*********************************************";
  if (dt <= 0.0) fail("{}\n          WARNING: TIME STEP =0\n          IN MAJZZ SUBROUTINE...\n{}", stars, stars);
  if (!(newmark >= 0.0 && newmark <= 1.0))
    fail({.fr = "MAJZZ: ERREUR: COEFFICIENT DE NEWMARK DOIT ...\n... ETRE ENTRE 0 ET 1: {}",
          .en = "MAJZZ: ERROR:NEWMARK COEFFICIENT MUST...\n... BE BETWEEN 0 AND 1: {}"},
         newmark);
}

/// The state of one cell after the step, before the walls, the clipping and the friction. With a weight of 1 the last
/// balance drops out, as it does from the blend, where 1 b + 0 b is b. With `clipped`, the caller makes every depth
/// of 1e-12 m or less 0: the sources are then not read when there are none, since adding their zero could change
/// nothing but the sign of a zero depth. The rain falls last: evaporation takes at most what the faces and the
/// sources have left in the cell, and `pluie` keeps the rate that it took.
class Advance {
 public:
  Advance(const UpdateTerms& terms, FlowState& state, const FlowSettings& settings, bool clipped = false)
      : now_(terms.balance),
        weight_(terms.fluold != nullptr ? settings.finite_volumes.newmark_coefficient : 1.0),
        old_(weight_ < 1.0 ? *terms.fluold : now_),
        smh_(state.forcing.smh),
        sources_(state.forcing.point_sources_on || !clipped),
        dt_(state.clock.flow_time_step),
        pluie_(settings.forcing.rain ? &state.forcing.pluie : nullptr),
        rain_asked_(rain_rate(settings.forcing)),
        forces_(terms.forces != nullptr && !terms.forces->none() ? terms.forces : nullptr) {
    check_step(dt_, settings.finite_volumes.newmark_coefficient);
  }

  /// Without the rotation of the Earth, which `turned` adds.
  std::array<double, 3> operator()(int i, double h, double qu, double qv, double area) const {
    std::array<double, 3> moved = by_faces(i, h, qu, qv, area);
    if (forces_ == nullptr) return moved;
    moved[1] += dt_ * forces_->x(i);
    moved[2] += dt_ * forces_->y(i);
    return moved;
  }

  bool rotates() const { return forces_ != nullptr && forces_->rotates(); }

  /// `moved` turned by the rotation of the Earth, from `from` at the start of the step.
  std::array<double, 3> turned(int i, const std::array<double, 3>& from, const std::array<double, 3>& moved) const {
    if (forces_ == nullptr) return moved;
    const auto [hu, hv] = forces_->coriolis(i, dt_)(from[1], from[2], moved[1], moved[2]);
    return {moved[0], hu, hv};
  }

 private:
  std::array<double, 3> by_faces(int i, double h, double qu, double qv, double area) const {
    const double rate = dt_ / area;
    if (weight_ == 1.0)
      return {with_rain(i, h + rate * with_source(i, now_.volume[i])), qu + rate * now_.x_momentum[i],
              qv + rate * now_.y_momentum[i]};
    return {with_rain(i, h + rate * with_source(i, blend(now_.volume[i], old_.volume[i]))),
            qu + rate * blend(now_.x_momentum[i], old_.x_momentum[i]),
            qv + rate * blend(now_.y_momentum[i], old_.y_momentum[i])};
  }
  double blend(double present, double previous) const { return weight_ * present + (1.0 - weight_) * previous; }
  double with_source(int i, double volume) const { return sources_ ? volume + smh_[i] : volume; }
  double with_rain(int i, double h) const {
    if (pluie_ == nullptr) return h;
    const double taken = rain_over_step(rain_asked_, h, dt_);
    (*pluie_)[i] = taken;
    return h + dt_ * taken;
  }

  const FluxBalance& now_;
  double weight_;
  const FluxBalance& old_;
  const Vector& smh_;
  bool sources_;  ///< `smh_` is read
  double dt_;
  Vector* pluie_;  ///< m/s; null without rain
  double rain_asked_;
  const BodyForces* forces_;
};

[[noreturn]] void refuse_law(FrictionLaw law, int node) {
  fail({.fr = "LOI DE FROTTEMENT {} AU POINT {} : LES VOLUMES FINIS N'ADMETTENT QUE LES LOIS 0, 2, 3, 4 ET 5",
        .en = "FRICTION LAW {} AT NODE {}: FINITE VOLUMES ACCEPT ONLY THE LAWS 0, 2, 3, 4 AND 5"},
       law, node + 1);
}

/// Refuses a law that the finite volumes do not have, at a node that `resistance` is not asked about.
void check_law(const FrictionFields& friction, int node) {
  switch (friction.nkfrot[node]) {
    case FrictionLaw::none:
    case FrictionLaw::strickler:
    case FrictionLaw::manning:
    case FrictionLaw::chezy:
    case FrictionLaw::nikuradse: return;
    default: refuse_law(friction.nkfrot[node], node);
  }
}

/// CF / (2 g h), s²/m², with CF that of the law of the node: 1 / (K² h^(4/3)) for a Strickler coefficient K.
/// Inlined in the loops over the points, which it would otherwise leave at every point.
[[gnu::always_inline]] inline double resistance(FrictionFields& friction, int node, double h, double gravity) {
  const FrictionLaw law = friction.nkfrot[node];
  const double coefficient = friction.chestr[node];
  if (law == FrictionLaw::none || coefficient <= tiny) return 0.0;
  double cf = 0.0;
  if (law == FrictionLaw::strickler)
    cf = strickler(coefficient, friction.cube_roots.at(node, h), gravity);
  else if (law == FrictionLaw::manning)
    cf = manning(coefficient, friction.cube_roots.at(node, h), gravity);
  else if (law == FrictionLaw::chezy)
    cf = chezy(coefficient, gravity);
  else if (law == FrictionLaw::nikuradse)
    cf = nikuradse(coefficient, h);
  else
    refuse_law(law, node);
  return cf / (2.0 * gravity * h);
}

/// Hands the flow the depth of point `i` and its velocities, from its discharges.
void publish(FlowFields& flow, int i, double h, double qu, double qv) {
  const double inverse = h > dry_depth ? 1.0 / h : 0.0;
  flow.h[i] = h;
  flow.u[i] = qu * inverse;
  flow.v[i] = qv * inverse;
  if (!std::isfinite(h + flow.u[i] + flow.v[i]))
    fail({.fr = "VOLFIN : LE CALCUL A DIVERGE AU POINT {} : REDUIRE LE PAS DE TEMPS",
          .en = "VOLFIN: THE COMPUTATION HAS DIVERGED AT NODE {}: REDUCE THE TIME STEP"},
         i + 1);
}

double discharge_at(const ConservedState& state, int i) {
  return std::sqrt(state.qu[i] * state.qu[i] + state.qv[i] * state.qv[i]);
}

void damp(ConservedState& state, int i, double factor) {
  state.qu[i] *= factor;
  state.qv[i] *= factor;
}

/// The factor M solves M + E M² = 1.
void roe_friction(ConservedState& next, FlowState& state) {
  constexpr double gravity = 9.81;
  const double g_dt = gravity * state.clock.flow_time_step;
  state.friction.cube_roots.fit(next.h.size());
  for (int i = 0; i < std::ssize(next.h); ++i) {
    const double h = next.h[i];
    if (h <= dry_depth / 10.0) continue;
    const double e = g_dt * discharge_at(next, i) * resistance(state.friction, i, h, gravity) / h;
    damp(next, i, e > 1e-6 ? (std::sqrt(4.0 * e + 1.0) - 1.0) / (2.0 * e) : 1.0 - e);
  }
}

}  // namespace

/// One pass over the cells: each is advanced, clipped, slowed down by the friction, which reads its start, and handed
/// to the flow. The cells on a wall are done again afterwards from their start, kept aside, with the discharge along
/// the wall before the rest. `next` may be the start itself.
void majzz(ConservedState& next, const UpdateTerms& terms, FlowState& state, const FlowSettings& settings,
           const CellInterfaces& interfaces) {
  const Advance advance(terms, state, settings, true);
  const ConservedState& start = terms.start;
  const Vector& area = interfaces.area;
  const bool friction = settings.friction.active();
  const double g_dt = settings.forcing.gravity * state.clock.flow_time_step;
  if (friction) state.friction.cube_roots.fit(next.h.size());
  // Zokagoa's fluxes hold a cell of up to 1 mm at rest and let no water out of it, while the momentum of the faces
  // still reaches it. A cell that they will hold dry keeps no discharge: the film that a receding front leaves on a dry
  // rising bed would otherwise gain speed every step at a depth that cannot change, until its speed stalls the run.
  const bool held_at_rest = settings.finite_volumes.scheme == FiniteVolumeScheme::zokagoa;

  // The walls, and the halves of the cells at the ends of liquid boundaries that lie along a wall, in the order of
  // the boundary points; a point that more than one holds takes them in that order.
  struct Wall {
    int node;
    PlaneVector normal;
  };
  std::vector<Wall> walls;
  for (int k = 0; k < std::ssize(interfaces.boundary); ++k) {
    const auto end = boundary_end(state, interfaces.mesh.boundary, k);
    if (!end && !face_condition(state, k).wall()) continue;
    const BoundaryFace& face = end ? end->wall : interfaces.boundary[k];
    walls.push_back({face.node, face.normal});
  }
  std::ranges::stable_sort(walls, {}, &Wall::node);
  // Worked out before the pass, which may overwrite the start and zero the balance.
  struct WallStart {
    std::array<double, 3> from, to;
  };
  std::vector<WallStart> wall_starts;
  wall_starts.reserve(walls.size());
  for (const Wall& wall : walls) {
    const int i = wall.node;
    const std::array<double, 3> from{start.h[i], start.qu[i], start.qv[i]};
    wall_starts.push_back({from, advance(i, from[0], from[1], from[2], area[i])});
  }

  const auto finish = [&](int i, const std::array<double, 3>& from, std::array<double, 3> to) {
    auto& [h, qu, qv] = to;
    note_undershoot(terms.undershoot, i, from[0], h);
    h = h <= tiny ? 0.0 : h;
    qu = clipped(qu);
    qv = clipped(qv);
    const double h0 = from[0];
    // Water too thin to have a velocity keeps no discharge either: with a Newmark coefficient below 1 the momentum of
    // the last balance still reaches a point that has dried, and would show as a speed that cuts the time step.
    if (h <= (held_at_rest ? zokagoa_dry_depth : dry_depth)) qu = qv = 0.0;
    if (friction && h0 > tiny && h > tiny) {
      // Without drag, water at rest or a node without friction, the factor is exactly 1.
      if (const double discharge = std::sqrt(from[1] * from[1] + from[2] * from[2]); discharge == 0.0) {
        check_law(state.friction, i);
      } else if (const double drag = g_dt * discharge * resistance(state.friction, i, h, settings.forcing.gravity);
                 drag != 0.0) {
        const double factor = h0 / (h0 + drag);
        qu *= factor;
        qv *= factor;
      }
    }
    next.h[i] = h;
    next.qu[i] = qu;
    next.qv[i] = qv;
    publish(state.flow, i, h, qu, qv);
  };
  FluxBalance* spent = terms.spent;
  for (int i = 0; i < area.size(); ++i) {
    const std::array<double, 3> from{start.h[i], start.qu[i], start.qv[i]};
    finish(i, from, advance.turned(i, from, advance(i, from[0], from[1], from[2], area[i])));
    if (spent) spent->volume[i] = spent->x_momentum[i] = spent->y_momentum[i] = 0.0;
  }
  if (spent) spent->mark_cleared();
  for (std::size_t first = 0, last = 0; first < walls.size(); first = last) {
    const int node = walls[first].node;
    const auto& [from, advanced] = wall_starts[first];
    std::array<double, 3> to = advanced;
    for (last = first; last < walls.size() && walls[last].node == node;) ++last;
    const auto along_walls = [&] {
      for (std::size_t k = first; k < last; ++k) {
        const PlaneVector& normal = walls[k].normal;
        const double across = normal.dot({to[1], to[2]});
        to[1] -= normal.x * across;
        to[2] -= normal.y * across;
      }
    };
    // The faces of some schemes leave out the thrust of the wall, which the projection takes away. The rotation turns
    // only what runs along the wall, and what it turns into the wall goes with the wall's thrust.
    along_walls();
    if (advance.rotates()) {
      to = advance.turned(node, from, to);
      along_walls();
    }
    finish(node, from, to);
  }
}

void roe_update(ConservedState& next, const UpdateTerms& terms, FlowState& state, const FlowSettings& settings,
                const CellInterfaces& interfaces) {
  const Advance advance(terms, state, settings);
  const ConservedState& start = terms.start;
  for (int i = 0; i < interfaces.area.size(); ++i) {
    const std::array<double, 3> from{start.h[i], start.qu[i], start.qv[i]};
    const auto [h, qu, qv] = advance.turned(i, from, advance(i, from[0], from[1], from[2], interfaces.area[i]));
    note_undershoot(terms.undershoot, i, from[0], h);
    next.h[i] = h;
    next.qu[i] = qu;
    next.qv[i] = qv;
  }
  if (settings.friction.active()) roe_friction(next, state);
  // Water too thin to have a velocity keeps no discharge either: the momentum that the faces bring to a film below
  // 1e-6 m would grow unseen while it stands there, and show as a burst of speed the step that its depth passes 1e-6 m.
  for (int i = 0; i < interfaces.area.size(); ++i) {
    if (next.h[i] <= dry_depth) next.qu[i] = next.qv[i] = 0.0;
    publish(state.flow, i, next.h[i], next.qu[i], next.qv[i]);
  }
}

}  // namespace quirval::hydro
