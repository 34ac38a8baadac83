#include "hydro/finite_volumes/conservative_update.h"

#include "frame/stop.h"
#include "hydro/finite_volumes/boundary_states.h"

namespace quirval::hydro {
namespace {

constexpr double tiny = 1e-12;

void check_step(double dt, double newmark) {
  constexpr std::string_view stars = "*********************************************";
  if (dt <= 0.0) fail("{}\n          WARNING: TIME STEP =0\n          IN MAJZZ SUBROUTINE...\n{}", stars, stars);
  if (!(newmark >= 0.0 && newmark <= 1.0))
    fail({.fr = "MAJZZ: ERREUR: COEFFICIENT DE NEWMARK DOIT ...\n... ETRE ENTRE 0 ET 1: {}",
          .en = "MAJZZ: ERROR:NEWMARK COEFFICIENT MUST...\n... BE BETWEEN 0 AND 1: {}"},
         newmark);
}

/// With a weight of 1 the last balance drops out, as it does from the blend, where 1 b + 0 b is b.
void advance(ConservedState& next, const UpdateTerms& terms, const FlowState& state, double newmark,
             const Vector& area) {
  const double dt = state.clock.flow_time_step;
  check_step(dt, newmark);
  const double weight = terms.fluold != nullptr ? newmark : 1.0;
  const FluxBalance &now = terms.balance, &old = weight < 1.0 ? *terms.fluold : now;
  const ConservedState& start = terms.start;
  const Vector& smh = state.forcing.smh;
  if (weight == 1.0) {
    for (int i = 0; i < area.size(); ++i) {
      const double rate = dt / area[i];
      next.h[i] = start.h[i] + rate * (now.volume[i] + smh[i]);
      next.qu[i] = start.qu[i] + rate * now.x_momentum[i];
      next.qv[i] = start.qv[i] + rate * now.y_momentum[i];
    }
    return;
  }
  const auto blend = [weight](double present, double previous) { return weight * present + (1.0 - weight) * previous; };
  for (int i = 0; i < area.size(); ++i) {
    const double rate = dt / area[i];
    next.h[i] = start.h[i] + rate * (blend(now.volume[i], old.volume[i]) + smh[i]);
    next.qu[i] = start.qu[i] + rate * blend(now.x_momentum[i], old.x_momentum[i]);
    next.qv[i] = start.qv[i] + rate * blend(now.y_momentum[i], old.y_momentum[i]);
  }
}

void fv_wall_projection(ConservedState& next, const FlowState& state, const CellInterfaces& interfaces) {
  for (int k = 0; k < std::ssize(interfaces.boundary); ++k) {
    const auto end = boundary_end(state, interfaces.mesh.boundary, k);
    if (!end && !face_condition(state, k).wall()) continue;
    const auto& [node, normal, length] = end ? end->wall : interfaces.boundary[k];
    const double across = normal.dot({next.qu[node], next.qv[node]});
    next.qu[node] -= normal.x * across;
    next.qv[node] -= normal.y * across;
  }
}

void clip_tiny_values(ConservedState& next) {
  for (double& h : next.h) h = h <= tiny ? 0.0 : h;
  for (auto* discharge : {&next.qu, &next.qv})
    for (double& q : *discharge) q = std::abs(q) <= tiny ? 0.0 : q;
}

/// 1 / (K² h^(4/3)), with K the Strickler coefficient that the law of the node amounts to.
double resistance(FrictionFields& friction, int node, double h) {
  const FrictionLaw law = friction.nkfrot[node];
  const double coefficient = friction.chestr[node], square = coefficient * coefficient;
  if (law == FrictionLaw::none || coefficient <= tiny) return 0.0;
  if (law == FrictionLaw::strickler) return 1.0 / (square * h * friction.cube_roots.at(node, h));
  if (law == FrictionLaw::manning) return square / (h * friction.cube_roots.at(node, h));
  if (law == FrictionLaw::chezy) return 1.0 / (square * h);
  fail({.fr = "LOI DE FROTTEMENT {} AU POINT {} : LES VOLUMES FINIS N'ADMETTENT QUE LES LOIS 0, 2, 3 ET 4",
        .en = "FRICTION LAW {} AT NODE {}: FINITE VOLUMES ACCEPT ONLY THE LAWS 0, 2, 3 AND 4"},
       law, node + 1);
}

double discharge_at(const ConservedState& state, int i) {
  return std::sqrt(state.qu[i] * state.qu[i] + state.qv[i] * state.qv[i]);
}

void damp(ConservedState& state, int i, double factor) {
  state.qu[i] *= factor;
  state.qv[i] *= factor;
}

void fv_friction(ConservedState& next, const ConservedState& start, FlowState& state, double gravity) {
  const double g_dt = gravity * state.clock.flow_time_step;
  state.friction.cube_roots.fit(next.h.size());
  for (int i = 0; i < std::ssize(next.h); ++i) {
    if (start.h[i] <= tiny || next.h[i] <= tiny) continue;
    const double drag = g_dt * discharge_at(start, i) * resistance(state.friction, i, next.h[i]);
    damp(next, i, start.h[i] / (start.h[i] + drag));
  }
}

/// The factor M solves M + E M² = 1.
void roe_friction(ConservedState& next, FlowState& state) {
  const double g_dt = 9.81 * state.clock.flow_time_step;
  state.friction.cube_roots.fit(next.h.size());
  for (int i = 0; i < std::ssize(next.h); ++i) {
    const double h = next.h[i];
    if (h <= dry_depth / 10.0) continue;
    const double e = g_dt * discharge_at(next, i) * resistance(state.friction, i, h) / h;
    damp(next, i, e > 1e-6 ? (std::sqrt(4.0 * e + 1.0) - 1.0) / (2.0 * e) : 1.0 - e);
  }
}

}  // namespace

void majzz(ConservedState& next, const UpdateTerms& terms, FlowState& state, const FlowSettings& settings,
           const CellInterfaces& interfaces) {
  advance(next, terms, state, settings.finite_volumes.newmark_coefficient, interfaces.area);
  fv_wall_projection(next, state, interfaces);
  clip_tiny_values(next);
  if (settings.friction.active()) fv_friction(next, terms.start, state, settings.forcing.gravity);
}

void roe_update(ConservedState& next, const UpdateTerms& terms, FlowState& state, const FlowSettings& settings,
                const CellInterfaces& interfaces) {
  advance(next, terms, state, settings.finite_volumes.newmark_coefficient, interfaces.area);
  if (settings.friction.active()) roe_friction(next, state);
}

}  // namespace quirval::hydro
