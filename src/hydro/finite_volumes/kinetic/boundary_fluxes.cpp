#include "hydro/finite_volumes/kinetic/boundary_fluxes.h"

#include <numbers>

#include "hydro/finite_volumes/time_step.h"

namespace quirval::hydro {
namespace {

using std::numbers::sqrt2, std::numbers::sqrt3;

/// √1.5: the Froude number from which all particles move the same way.
constexpr double box_edge = 1.224744871391589;

/// Newton's method for x < `box_edge`. It gives the bound once the iterate has passed it three times.
template <class Step>
double newton_below_edge(double x, Step step_at) {
  constexpr double tolerance = 1e-12F, just_inside = 1.2247448713905889;
  constexpr int max_iterations = 20;
  int resets = 0;
  for (int iteration = 1;; ++iteration) {
    if (x >= box_edge) {
      if (++resets == 3) return box_edge;
      x = just_inside;
    }
    const double step = step_at(x);
    if (std::abs(step) < tolerance || iteration == max_iterations) return x;
    x -= step;
  }
}

/// The particles that enter, of a state with a given outward Froude number, in units of √(g h).
struct EnteringParticles {
  explicit EnteringParticles(double froude) {
    const double upper = std::min(-froude, box_edge), lower = -box_edge;
    width = upper - lower;
    mean_velocity = 0.5 * (upper + lower) + froude;
  }

  double width, mean_velocity;
};

/// The Froude number at which width · mean velocity = √3 a.
double kinetic_inflow_newton(double a) {
  return newton_below_edge(-1.0, [a](double froude) {
    const EnteringParticles entering(froude);
    return entering.mean_velocity - sqrt3 * a / entering.width;
  });
}

/// The Froude number at which 2 + Froude = k ∛(width · mean velocity / √3).
double kinetic_depth_newton(double k) {
  return newton_below_edge(0.5, [k](double froude) {
    const auto [width, mean] = EnteringParticles(froude);
    return (2.0 + froude - k * std::cbrt(width * mean / sqrt3)) / (1.0 - (2.0 + froude) / (3.0 * mean));
  });
}

/// `imposed` is the imposed velocity with the depth of the cell; `excess` is what would leave beyond its discharge.
SideState at_imposed_depth(const FaceCondition& condition, const SideState& inside, const SideState& imposed,
                           double excess, double root_g) {
  SideState outside{.h = condition.hbor};
  if (outside.h <= 0.0) return {};
  if (std::abs(inside.un) <= root_g * inside.root_h) {
    outside.un = inside.un + 2.0 * root_g * (inside.root_h - outside.root_h);
    outside.ut = inside.ut;
  } else if (condition.velocity_imposed()) {
    const double celerity = root_g * outside.root_h;
    outside.un = celerity * kinetic_inflow_newton(-sqrt2 * excess / (celerity * outside.h));
    outside.ut = imposed.h * imposed.ut / outside.h;
  }
  return outside;
}

/// The state of depth `h` that returns the excess.
SideState at_entry_depth(double h, const SideState& imposed, double excess, double root_g) {
  if (excess <= 0.0) return {};
  const double celerity = root_g * std::sqrt(h);
  return {.h = h,
          .un = celerity * kinetic_inflow_newton(-sqrt2 * excess / (celerity * h)),
          .ut = imposed.h * imposed.ut / h};
}

/// The state that returns the excess and keeps the outgoing invariant un + 2√(g h).
SideState at_imposed_discharge(const SideState& inside, const SideState& imposed, double excess, double root_g) {
  if (excess <= 0.0) return {};
  const double invariant = inside.un + 2.0 * root_g * inside.root_h;
  const double froude = kinetic_depth_newton(-invariant / std::cbrt(sqrt2 * root_g * root_g * excess));
  const double celerity = invariant / (2.0 + froude), h = celerity * celerity / (root_g * root_g);
  if (h == 0.0) return {};
  return {.h = h, .un = froude * celerity, .ut = imposed.h * imposed.ut / h};
}

}  // namespace

KineticBoundaryFlux kinetic_boundary_flux(const FaceCondition& condition, const SideState& inside,
                                          const PlaneVector& normal, const BoxDistribution& box) {
  const double gravity = box.gravity(), root_g = std::sqrt(gravity);
  if (condition.wall()) return {.flux = {.normal = 0.5 * gravity * inside.h * inside.h}};
  const bool left_free = condition.depth_imposed() ? inside.un > root_g * inside.root_h : !condition.velocity_imposed();
  if (left_free) return {.flux = physical_flux(inside, gravity)};

  const SideState imposed =
      CellState{.h = std::max(inside.h, condition.entry_depth), .u = condition.ubor, .v = condition.vbor}.facing(
          normal);
  const double excess = box.outgoing(inside).mass - imposed.h * imposed.un;
  // A cell too shallow to take the discharge in slower than its waves takes it at the depth of its entering state.
  const auto entering = entering_state(condition, inside, normal, gravity);
  const SideState outside = condition.depth_imposed() ? at_imposed_depth(condition, inside, imposed, excess, root_g)
                            : entering                ? at_entry_depth(entering->h, imposed, excess, root_g)
                                                      : at_imposed_discharge(inside, imposed, excess, root_g);
  return {box.flux(inside, outside),
          std::max(least_wave_speed, box.half_width(outside.root_h) + std::hypot(outside.un, outside.ut))};
}

}  // namespace quirval::hydro
