#include "hydro/finite_volumes/time_step.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "hydro/finite_volumes/lanes.h"
#include "hydro/finite_volumes/normal_frame.h"
#include "library/mesh/dual_cells.h"
#include "library/mesh/interfaces.h"

namespace quirval::hydro {
namespace {

/// The Courant number that the step keeps: the one asked, or 0.9 if none below 1 is.
double effective_courant(const FlowSettings& settings) {
  return settings.time.desired_courant < 1.0 ? settings.time.desired_courant : 0.9;
}

/// dthaut · Courant / (√(g h) + |u|) at point `i`.
double courant_step_at(int i, std::span<const double> h, const FlowFields& flow, double gravity, double courant,
                       const Vector& dthaut) {
  const double u = flow.u[i], v = flow.v[i];
  const double speed = std::sqrt(gravity * std::abs(h[i])) + std::sqrt(u * u + v * v);
  return dthaut[i] * courant / std::max(least_wave_speed, speed);
}

/// The least of dthaut · Courant / (√(g h) + |u|) over the points from `first` to `last`, two at a time. The least
/// of the same values in any order: the bits of one point after the other.
double least_courant_step(int first, int last, std::span<const double> h, const FlowFields& flow, double gravity,
                          double courant, const Vector& dthaut) {
  const double *u = flow.u.data(), *v = flow.v.data(), *room = dthaut.data();
  const auto step_at = [&](int i) { return courant_step_at(i, h, flow, gravity, courant, dthaut); };
  const Lanes g{gravity, gravity}, least{least_wave_speed, least_wave_speed}, zero{};
  Lanes best{1e12F, 1e12F};
  int i = first;
  for (; i + 2 <= last; i += 2) {
    const Lanes depth = load_lanes(h.data() + i), uu = load_lanes(u + i), vv = load_lanes(v + i);
    const Lanes speed = square_roots(g * (depth < zero ? -depth : depth)) + square_roots(uu * uu + vv * vv);
    const Lanes step = load_lanes(room + i) * courant / (least < speed ? speed : least);
    best = step < best ? step : best;
  }
  double dt = std::min(best[0], best[1]);
  for (; i < last; ++i) dt = std::min(dt, step_at(i));
  return dt;
}

/// The least of dthaut · Courant / (√(g h) + |u|). The particles of the kinetic scheme reach √(1.5 g h). On a listed
/// step the first point of negative depth is reported, and left out.
double courant_time_step(std::span<const double> h, const FlowState& state, const FlowSettings& settings,
                         const Vector& dthaut) {
  const double gravity = (is_kinetic(settings.finite_volumes.scheme) ? 1.5 : 1.0) * settings.forcing.gravity;
  const double courant = effective_courant(settings);
  const int count = dthaut.size();
  int negative = count;
  if (state.clock.step_listed)
    negative = static_cast<int>(std::find_if(h.begin(), h.begin() + count, [](double depth) { return depth < 0.0; }) -
                                h.begin());
  if (negative == count) return least_courant_step(0, count, h, state.flow, gravity, courant, dthaut);
  say("CALDT WARNING : NEGATIVE WATER DEPTH\n SEE NODE: {} FOR EXAMPLE", negative + 1);
  return std::min(least_courant_step(0, negative, h, state.flow, gravity, courant, dthaut),
                  least_courant_step(negative + 1, count, h, state.flow, gravity, courant, dthaut));
}

/// The least of dthaut · Courant / (√(g h) + |u|) over the points that let water in shallower than the water that
/// enters there by `until`, taken at the critical depth and speed of that water.
double entering_time_step(double until, std::span<const double> h, const EnteringWater& entering,
                          const FlowSettings& settings, const Vector& dthaut) {
  const double gravity = settings.forcing.gravity,
               wave_gravity = (is_kinetic(settings.finite_volumes.scheme) ? 1.5 : 1.0) * gravity;
  const double courant = effective_courant(settings);
  std::vector<double> critical;
  double dt = std::numeric_limits<double>::infinity();
  for (const auto& [node, boundary] : entering.points) {
    if (std::ssize(critical) <= boundary) critical.resize(boundary + 1, -1.0);
    if (critical[boundary] < 0.0) critical[boundary] = entering.critical_depth(boundary, until);
    const double depth = critical[boundary];
    if (std::abs(h[node]) >= depth) continue;
    const double speed = std::sqrt(wave_gravity * depth) + std::sqrt(gravity * depth);
    dt = std::min(dt, dthaut[node] * courant / std::max(least_wave_speed, speed));
  }
  return dt;
}

/// The longest step up to `dt` that the water entering within it allows. The discharge to come only shortens the
/// step, so the bound is found by halving between a step that it allows and one that it does not.
double bounded_by_entering_water(double dt, std::span<const double> h, const FlowState& state,
                                 const FlowSettings& settings, const EnteringWater& entering, const Vector& dthaut) {
  const double start = state.clock.flow_time;
  const auto allows = [&](double step) {
    return entering_time_step(start + step, h, entering, settings, dthaut) >= step;
  };
  if (entering.points.empty() || allows(dt)) return dt;
  double allowed = 0.0, refused = dt;
  for (int halving = 0; halving < 60; ++halving) {
    const double step = 0.5 * (allowed + refused);
    (allows(step) ? allowed : refused) = step;
  }
  return allowed;
}

/// The step that still water of the depths `h` allows at a Courant number of 1: what the mesh and the water allow,
/// whatever the velocities, the entering water and the Courant number asked.
double still_water_step(std::span<const double> h, const FlowSettings& settings, const Vector& dthaut) {
  const double gravity = (is_kinetic(settings.finite_volumes.scheme) ? 1.5 : 1.0) * settings.forcing.gravity;
  double dt = std::numeric_limits<double>::infinity();
  for (int i = 0; i < dthaut.size(); ++i)
    dt = std::min(dt, dthaut[i] / std::max(least_wave_speed, std::sqrt(gravity * std::abs(h[i]))));
  return dt;
}

void require_positive(double dt, bool listed) {
  if (dt > 0.0) return;
  if (listed && lng() == Language::french) say("PAS DE TEMPS NEGATIF OU NUL: {}", dt);
  say("PROBABLEMENT A CAUSE D UNE HAUTEUR\nD EAU NULLE PARTOUR ...");
  if (listed && lng() == Language::english) say("NEGATIVE (OR NIL) TIME-STEP: {}", dt);
  fail("PROBABLY DUE TO NIL WATER\nDEPTH EVERYWHERE IN THE DOMAIN ...");
}

/// A variable step has collapsed where it would need more than a billion steps of its length to reach the end of the
/// run and is less than a millionth of the step that still water of the same depths allows at a Courant number of 1:
/// the run stops, and says what bounds the step. The second test keeps a run that is given a huge duration, to be
/// stopped at its steady state or by hand, from being refused. Sound runs stay above 2.6e-3 of that still-water step
/// at a Courant number of 0.9 (a dry bed that an inflow starts to fill, whose dry points allow a hundred times their
/// length), collapsed ones fall under 1e-9.
void refuse_collapsed_step(double dt, std::span<const double> h, const FlowState& state, const FlowSettings& settings,
                           const Vector& dthaut, const ViscousTimeStep* viscous) {
  const double remaining = state.clock.end_time - state.clock.flow_time;
  if (!(dt < 1e-9 * remaining) || !(dt < 1e-6 * still_water_step(h, settings, dthaut))) return;
  const double gravity = (is_kinetic(settings.finite_volumes.scheme) ? 1.5 : 1.0) * settings.forcing.gravity;
  const double courant = effective_courant(settings);
  int bound = 0;
  double least = std::numeric_limits<double>::infinity();
  // The step of each point to the bit, so that the point that bounds the step is found as such.
  for (int i = 0; i < dthaut.size(); ++i) {
    const double step = courant_step_at(i, h, state.flow, gravity, courant, dthaut);
    if (step < least) least = step, bound = i;
  }
  if (least <= dt)
    fail({.fr = "CALDT: LE PAS DE TEMPS {} EST TROP PETIT POUR ATTEINDRE LA FIN DU CALCUL\nAU TEMPS {} S IL EST BORNE "
                "AU POINT {} : HAUTEUR {} M, VITESSE {} M/S",
          .en = "CALDT: THE TIME-STEP {} IS TOO SMALL EVER TO REACH THE END OF THE RUN\nAT {} S IT IS BOUND AT NODE "
                "{}: DEPTH {} M, SPEED {} M/S"},
         dt, state.clock.flow_time, bound + 1, h[bound], std::hypot(state.flow.u[bound], state.flow.v[bound]));
  if (viscous) {
    const auto [node, step] = viscous->bounding_point(h, courant);
    if (step <= dt)
      fail({.fr = "CALDT: LE PAS DE TEMPS {} EST TROP PETIT POUR ATTEINDRE LA FIN DU CALCUL\nAU TEMPS {} S IL EST "
                  "BORNE PAR LA DIFFUSION DES VITESSES AU POINT {} : HAUTEUR {} M",
            .en = "CALDT: THE TIME-STEP {} IS TOO SMALL EVER TO REACH THE END OF THE RUN\nAT {} S IT IS BOUND BY THE "
                  "DIFFUSION OF VELOCITY AT NODE {}: DEPTH {} M"},
           dt, state.clock.flow_time, node + 1, h[node]);
  }
  fail({.fr = "CALDT: LE PAS DE TEMPS {} EST TROP PETIT POUR ATTEINDRE LA FIN DU CALCUL\nAU TEMPS {} S IL EST BORNE "
              "PAR L'EAU QUI ENTRE PAR LES FRONTIERES LIQUIDES",
        .en = "CALDT: THE TIME-STEP {} IS TOO SMALL EVER TO REACH THE END OF THE RUN\nAT {} S IT IS BOUND BY THE WATER "
              "THAT ENTERS THROUGH THE LIQUID BOUNDARIES"},
       dt, state.clock.flow_time);
}

double variable_step(double dt, double courant, const FlowClock& clock) {
  if (clock.end_time > 0.0) dt = std::min(dt, clock.end_time);
  const double remaining = clock.end_time - clock.flow_time;
  if (remaining < 0.0)
    fail({.fr = "CALDT: MAUVAIS CHOIX DE PARAMETRES DE TEMPS \nTEMPS ET TEMPS MAX {} {}",
          .en = "CALDT: BAD TIME PARAMETERS\nTIME AND TMAX {} {}"},
         clock.flow_time, clock.end_time);
  dt = global_min(remaining > 0.0 ? std::min(dt, remaining) : dt);

  if (!clock.step_listed) return dt;
  say({.fr = "PAS DE TEMPS : {}", .en = "TIME-STEP: {}"}, dt);
  if (courant >= 1.0)
    say({.fr = "ATTENTION CFL NON FOURNI OU > 1 !...!\nPAS DE TEMPS (AVEC CFL = 0.9) : {}",
         .en = "WARNING: CFL NOT GIVEN OR >1 !...! \nTIME-STEP (WITH CFL = 0.9): {}"},
        dt);
  return dt;
}

}  // namespace

ViscousTimeStep::ViscousTimeStep(const CellInterfaces& interfaces, double viscosity, double newmark)
    : interfaces_(interfaces),
      viscosity_(viscosity),
      // The update blends this step's fluxes with the last one's, with weights θ and 1 - θ: a decay at the rate λ
      // stays stable while λ Δt < 2, and below θ = 1/2 while λ Δt < 1 / (1 - θ). Half of it is taken: the damping
      // that the fluxes of the waves add to the diffusion's can make a step that is within each bound alone grow.
      explicit_limit_(newmark < 0.5 ? 0.5 / (1.0 - newmark) : 1.0),
      couplings_(interfaces.mesh.nelem),
      rate_(interfaces.mesh.npoin) {
  const FeMesh& mesh = interfaces.mesh;
  std::vector<double> stiffness(mesh.npoin, 0.0);
  for (int e = 0; e < mesh.nelem; ++e) {
    const BasisGradients basis = basis_gradients(mesh, e);
    for (int k = 0; k < 3; ++k) {
      double sum = 0.0;
      for (int j = 0; j < 3; ++j) sum += std::abs(basis.x[k] * basis.x[j] + basis.y[k] * basis.y[j]);
      couplings_[e][k] = mesh.surfac[e] * sum;
      stiffness[mesh.ikle(e, k)] += couplings_[e][k];
    }
  }
  parcom_nodes({stiffness}, InterfaceMode::sum, mesh);
  for (int i = 0; i < mesh.npoin; ++i) stiffest_ = std::max(stiffest_, stiffness[i] / interfaces.area[i]);
  stiffest_ = global_max(stiffest_);
}

/// The rate at which the diffusion could make the velocity of each point decay, at most: the sum of the absolute
/// couplings of its row over its mass, with the depth weights of the viscous term. A triangle with a point at 1e-6 m
/// or less diffuses nothing, and weighs its mean depth but no more than three times its least.
void ViscousTimeStep::rates(std::span<const double> h) const {
  const FeMesh& mesh = interfaces_.mesh;
  std::ranges::fill(rate_, 0.0);
  for (int e = 0; e < mesh.nelem; ++e) {
    const double a = h[mesh.ikle(e, 0)], b = h[mesh.ikle(e, 1)], c = h[mesh.ikle(e, 2)];
    const double least = std::min({a, b, c});
    if (!(least > dry_depth)) continue;
    const double weight = (1.0 / 3.0) * std::min(a + b + c, 9.0 * least);
    for (int k = 0; k < 3; ++k) rate_[mesh.ikle(e, k)] += weight * couplings_[e][k];
  }
  parcom_nodes({rate_}, InterfaceMode::sum, mesh);
  for (int i = 0; i < mesh.npoin; ++i)
    rate_[i] = h[i] > dry_depth ? viscosity_ * rate_[i] / (interfaces_.area[i] * h[i]) : 0.0;
}

double ViscousTimeStep::step(std::span<const double> h, double courant, double dt) const {
  // A triangle weighs no more than three times its least depth, so no rate exceeds 3 ν times the stiffest point's
  // couplings over its area. The test takes the step of every processor, so that all of them sum their rates across
  // the interfaces or none does.
  const double longest = courant * explicit_limit_;
  if (!(3.0 * viscosity_ * stiffest_ * global_min(dt) > longest)) return std::numeric_limits<double>::infinity();
  rates(h);
  double largest = 0.0;
  for (const double rate : rate_) largest = std::max(largest, rate);
  return largest > 0.0 ? longest / largest : std::numeric_limits<double>::infinity();
}

std::pair<int, double> ViscousTimeStep::bounding_point(std::span<const double> h, double courant) const {
  rates(h);
  const auto fastest = std::ranges::max_element(rate_);
  if (fastest == rate_.end() || !(*fastest > 0.0)) return {0, std::numeric_limits<double>::infinity()};
  return {static_cast<int>(fastest - rate_.begin()), courant * explicit_limit_ / *fastest};
}

bool is_kinetic(FiniteVolumeScheme scheme) {
  return scheme == FiniteVolumeScheme::kinetic || scheme == FiniteVolumeScheme::kinetic_second_order;
}

std::pair<int, double> largest_courant_number(double dt, std::span<const double> h, std::span<const double> u,
                                              std::span<const double> v, const FlowSettings& settings,
                                              const Vector& dthaut) {
  const double gravity = (is_kinetic(settings.finite_volumes.scheme) ? 1.5 : 1.0) * settings.forcing.gravity;
  std::pair<int, double> largest{-1, 0.0};
  for (int i = 0; i < dthaut.size(); ++i) {
    if (!(h[i] > dry_depth)) continue;
    const double speed = std::sqrt(gravity * h[i]) + std::sqrt(u[i] * u[i] + v[i] * v[i]);
    const double number = dt * std::max(least_wave_speed, speed) / dthaut[i];
    if (number > largest.second) largest = {i, number};
  }
  return largest;
}

double caldt(double fixed_step, std::span<const double> h, const FlowState& state, const FlowSettings& settings,
             const CellInterfaces& interfaces, const EnteringWater* entering, const ViscousTimeStep* viscous) {
  const bool variable = settings.time.variable_time_step;
  double dt = variable ? courant_time_step(h, state, settings, interfaces.dthaut) : fixed_step;
  if (variable && viscous) dt = std::min(dt, viscous->step(h, effective_courant(settings), dt));
  // The entering water is asked for up to the end of the step, which stops at the end of the run: a series of the
  // liquid boundaries that ends there covers every step.
  if (variable && entering) {
    const double remaining = state.clock.end_time - state.clock.flow_time;
    dt = bounded_by_entering_water(remaining > 0.0 ? std::min(dt, remaining) : dt, h, state, settings, *entering,
                                   interfaces.dthaut);
  }
  require_positive(dt, state.clock.step_listed);
  if (variable) {
    refuse_collapsed_step(dt, h, state, settings, interfaces.dthaut, viscous);
    return variable_step(dt, settings.time.desired_courant, state.clock);
  }

  if (state.clock.step_listed)
    say({.fr = "ATTENTION: PAS DE TEMPS FIXE ET CFL NON FOURNI.!\nPAS DE TEMPS PEUT NE PAS VERIFIER LE CFL : {}",
         .en = "WARNING: FIXED TIME-STEP AND CFL NOT GIVEN!...! \nTIME-STEP MAY NOT SATISFY CFL CONDITION: {}"},
        dt);
  return dt;
}

}  // namespace quirval::hydro
