/*
 * Moves one small body through a turbulent flow by a time step, with drag, added mass, the Basset
 * history force and random turbulent fluctuations. The `AlgaeStep` constructor works out masses
 * and history weights once; `algae_motion` then takes the two time scales at the particle, builds
 * an `ExactStep` from them, and advances each axis on its own. What persists between steps lives
 * in the `Alga`: the last flow sample, both velocities and the past accelerations. Within a step
 * the history is read before the new acceleration is stored, since the window is aligned to the
 * step's start.
 */
#include "library/advection/particles/algae_motion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>

#include "frame/stop.h"

namespace quirval {
namespace {

// The model's constants were fitted in single precision, and are kept so.
constexpr double pi = std::numbers::pi_v<float>;
constexpr double water_density = 1000.0;
constexpr double water_viscosity = 1e-6;
constexpr double stokes_limit = 0.4F;  ///< Reynolds number
constexpr double kolmogorov_c0 = 2.1;
// With C0 = 2.1 this is 1 / 2.075 ≈ 0.482, so T ≈ 0.482 k / ε.
constexpr double time_scale_factor = 1.0 / (0.5 + 0.75 * kolmogorov_c0);  ///< T ε / k
// The literal already contains the density and viscosity above, 6 · 1000 · √(π · 1e-6) ≈ 10.6347,
// so a change to either must be carried into it by hand.
constexpr double basset_factor = 10.63472325340216;                       ///< 6 ρ √(π ν)
constexpr double keps_minimum = 1e-8;                                     ///< the k-epsilon model's own floor of both

/// The tail of the Basset kernel as ten exponentials (van Hinsberg, ten Thije Boonkkamp and Clercx, 2011).
constexpr std::array<double, mode_count> history_times = {0.1,  0.3,   1.0,    3.0,    10.0,
                                                          40.0, 190.0, 1000.0, 6500.0, 50000.0};
constexpr std::array<double, mode_count> history_weights = {
    0.23477481312586, 0.28549576238194, 0.28479416718255, 0.26149775537574, 0.32056200511938,
    0.35354490689146, 0.39635904496921, 0.42253908596514, 0.48317384225265, 0.63661146557001};

struct Shape {
  double added_density;   ///< added mass over volume, kg/m³
  double power_law_from;  ///< the Reynolds number from which ln C_D = intercept − slope · ln Re
  double intercept;
  double slope;
};

// Rows follow the order of `AlgaeType`, whose values start at 1. The infinite threshold in the
// sphere's row keeps it off the power law at any finite Reynolds number.
constexpr Shape shapes[] = {
    {500.0, std::numeric_limits<double>::infinity(), 0.0, 0.0},
    {3570.0, 14073.0, 6.822121, 0.800627},
    {4640.0, 28611.0, 8.214783, 0.877036},
    {3260.0, 17981.0, 6.773712, 0.774252},
};

// Indexes without a check, so the type must have passed `check_algae`.
const Shape& shape_of(AlgaeType type) { return shapes[static_cast<int>(type) - 1]; }

[[noreturn]] void stop_in_frame(std::string_view title) {
  fail("\n{A27}**************\n{A27}{}\n{A27}**************\n", "", "", title, "");
}

/// The drag of a sphere up to Re = 10⁶ (Almedeij, 2008).
double sphere_drag(double re) {
  // Adding tenth powers and taking the tenth root at the end gives a smooth maximum, and 1 / (1/a
  // + 1/b) a smooth minimum. At Re = 1 the terms 24 and 21 dominate, and the result is about 24.6.
  const auto tenth = [](double x) { return std::pow(x, 10); };
  const double p1 = tenth(24.0 / re) + tenth(21.0 * std::pow(re, double{-0.67F})) +
                    tenth(4.0 * std::pow(re, double{-0.33F})) + tenth(0.4);
  const double p2 = 1.0 / (1.0 / tenth(0.148 * std::pow(re, double{0.11F})) + 1024.0);
  const double p3 = tenth(1.57e8 * std::pow(re, -1.625));
  const double p4 = 1.0 / (1.0 / tenth(6e-17 * std::pow(re, double{2.63F})) + 9765624.0);
  return std::pow(1.0 / (1.0 / (p1 + p2) + 1.0 / p3) + p4, double{0.1F});
}

/// The exact solution over one step, for the time scales `t` of the turbulence and `tau` of the particle.
struct ExactStep {
  ExactStep(double dt, double t, double tau, double mass_ratio, double diffusion);

  double fluid_decay, particle_decay;  ///< e^(−Δt/T) and e^(−Δt/τ)
  double fluid_gain, particle_gain;    ///< 1 minus each
  double b;                            ///< how much of a fluid fluctuation the particle takes
  /// The Cholesky factor of the covariance of the random parts of the fluid velocity, the velocity and the position.
  double s11, s12, s22, s13, s23, s33;
};

// Needs t ≠ tau, because b divides by their difference; the caller stops on equality. `expm1`
// keeps the gains accurate when the step is much shorter than a time scale, where 1 − e^(−x) would
// cancel nearly all digits.
ExactStep::ExactStep(double dt, double t, double tau, double mass_ratio, double diffusion)
    : fluid_decay(std::exp(-dt / t)),
      particle_decay(std::exp(-dt / tau)),
      fluid_gain(-std::expm1(-dt / t)),
      particle_gain(-std::expm1(-dt / tau)),
      b((t - mass_ratio * tau) / (t - tau)) {
  // 1 − e^(−2Δt/T), factored as (1 − e)(1 + e) so that it keeps the precision of the gain.
  const double fluid_gain2 = fluid_gain * (1.0 + fluid_decay);
  const double particle_gain2 = particle_gain * (1.0 + particle_decay);
  const double joint_gain = -std::expm1(-dt / t - dt / tau);
  const double q = mass_ratio / b - 1.0;
  const double c = q * tau * t / (tau + t);
  const double m = tau * q + t;
  const double scale = diffusion * b * b;

  const double velocity_variance = scale * ((tau * particle_gain2 * q * q + t * fluid_gain2) / 2 + 2 * joint_gain * c);
  const double velocity_position = scale * (-(fluid_gain2 * t * t + particle_gain2 * tau * tau * q * q) / 2 +
                                            (q * tau * particle_gain + t * fluid_gain) * m - tau * t * joint_gain * q);
  const double position_variance =
      scale * ((tau * tau * tau * particle_gain2 * q * q + t * t * t * fluid_gain2) / 2 + 2 * tau * t * joint_gain * c +
               dt * m * m - 2 * m * (fluid_gain * t * t + particle_gain * tau * tau * q));

  // Each entry uses those before it, so the order matters. One random number feeds all three
  // quantities, a second the velocity and position, and a third the position alone.
  s11 = std::sqrt(diffusion * t / 2 * fluid_gain2);
  s12 = (joint_gain * c + t / 2 * fluid_gain2) * diffusion * b / s11;
  // For a mass ratio of 1, b is 1 and q and c are 0, so s12 equals s11 and nothing is left for the
  // particle's own variance. The floor then makes s22 1e-6, which keeps the division in s23
  // finite; `abs` covers a difference that rounding turns negative.
  const double own_variance = std::abs(velocity_variance - s12 * s12);
  s22 = std::sqrt(own_variance == 0.0 ? 1e-12 : own_variance);
  s13 = diffusion * b * ((fluid_gain * m - t / 2 * fluid_gain2) * t - tau * joint_gain * c) / s11;
  s23 = (velocity_position - s12 * s13) / s22;
  s33 = std::sqrt(std::abs(position_variance - s13 * s13 - s23 * s23));
}

/// Uniform, with mean 0 and variance 1.
double noise(RandomGenerator& random) { return (2.0 * random.uniform() - 1.0) * std::numbers::sqrt3; }

// The displacement is cleared too, because the caller reads it after the step to locate the
// particle.
void come_to_rest(Alga& alga) {
  alga.uflu = alga.vcor = {};
  alga.displacement = {};
  for (AlgaHistory& history : alga.history) history.history_window = {};
}

// Shifts the window by one slot and drops the oldest value. The ranges overlap, so the copy has to
// run from the back.
void remember(AlgaHistory& history, double acceleration) {
  auto& window = history.history_window;
  std::copy_backward(window.begin(), window.end() - 1, window.end());
  window[0] = acceleration;
}

}  // namespace

void check_algae(const AlgaeSettings& settings) {
  if (settings.type < AlgaeType::sphere || settings.type > AlgaeType::third_disc)
    fail({.fr = "TYPE D'ALGUES INCONNU : {} (DE 1 A 4)", .en = "UNKNOWN ALGAE TYPE: {} (1 TO 4)"}, settings.type);
  // Written as a negation so that NaN is refused too. A density or thickness of 0 passes, a
  // diameter of 0 does not.
  if (!(settings.diameter > 0.0 && settings.density >= 0.0 && settings.thickness >= 0.0))
    fail({.fr = "ALGUES IMPOSSIBLES : DIAMETRE {}, MASSE VOLUMIQUE {}, EPAISSEUR {}",
          .en = "IMPOSSIBLE ALGAE: DIAMETER {}, DENSITY {}, THICKNESS {}"},
         settings.diameter, settings.density, settings.thickness);
}

// For `first_disc` at Re = 14073 the power law gives exp(6.822121 − 0.800627 · 9.552) ≈ 0.438.
// Below its threshold a disc takes the sphere's drag.
double algae_drag_coefficient(AlgaeType type, double reynolds) {
  const Shape& shape = shape_of(type);
  if (reynolds >= shape.power_law_from) return std::exp(shape.intercept - shape.slope * std::log(reynolds));
  return reynolds <= 1e6 ? sphere_drag(reynolds) : double{0.2F};
}

AlgaeStep::AlgaeStep(const AlgaeSettings& settings, double dt, int dimension)
    : settings_(settings), dt_(dt), dimension_(dimension) {
  const double diameter = settings.diameter;
  area_ = pi / 4 * diameter * diameter;
  const double volume =
      settings.type == AlgaeType::sphere ? pi * std::pow(diameter, 3) / 6 : settings.thickness * area_;
  const double basset = basset_factor * diameter * diameter;
  // The history force of the acceleration still being computed is proportional to that
  // acceleration, so its weight is counted as mass instead of as a force. A body as dense as water
  // then has a mass ratio of exactly 1, whatever its shape.
  const double present_weight = 4.0 / 3.0 * basset * std::sqrt(dt);
  const double carried_mass = present_weight + shape_of(settings.type).added_density * volume;
  effective_mass_ = carried_mass + settings.density * volume;
  mass_ratio_ = (carried_mass + water_density * volume) / effective_mass_;

  // ∫ g(s) / √s over the window, with g linear between steps. The slots beyond a young particle's age are 0, so the
  // same weights serve from its first step.
  const auto power = [](int n) { return n * std::sqrt(n); };
  // Slot n − 1 holds the acceleration n steps back. For n = 1 the bracket is 0 − 2 + 2.828 =
  // 0.828.
  for (int n = 1; n < window_steps; ++n)
    window_weights_[n - 1] = present_weight * (power(n - 1) - 2 * power(n) + power(n + 1));
  // The window's far end borders on one interval instead of two, so its weight is about half that
  // of its neighbour: 0.038 against 0.075, before the common factor.
  window_weights_.back() =
      present_weight * (1.5 * std::sqrt(window_steps) + power(window_steps - 1) - power(window_steps));

  // The window's length comes from the set-up step and the decay from `dt`. When they are equal,
  // the fastest mode has z = 1 / (2 · 0.1 · 100) = 0.05 and fades by e^(−0.05) ≈ 0.951 per step;
  // the slowest has z = 1e-7, hence `expm1`.
  const double window_time = window_steps * settings.time_step;
  const auto phi = [](double x) { return std::expm1(x) / x; };
  for (int k = 0; k < mode_count; ++k) {
    const double time = history_times[k];
    const double z = dt / (2 * time * window_time);
    const double scale = 2 * basset * std::exp(-0.5 / time) * std::sqrt(std::numbers::e * time * window_time);
    tail_[k] = {std::exp(-z), scale * std::exp(-z) * (phi(z) - 1), scale * (1 - phi(-z))};
  }
}

/// 1 / τ.
double AlgaeStep::drag_rate(double relative_speed) const {
  // Below the limit C_D = 24 / Re, so the speed cancels from C_D times speed. A particle at rest
  // relative to the fluid therefore still gets a finite, positive rate.
  const double reynolds = settings_.diameter * relative_speed / water_viscosity;
  const double coefficient_times_speed = reynolds < stokes_limit
                                             ? 24.0 * water_viscosity / settings_.diameter
                                             : algae_drag_coefficient(settings_.type, reynolds) * relative_speed;
  return coefficient_times_speed * water_density * area_ / (2 * effective_mass_);
}

/// Advances the tail by one step.
double AlgaeStep::history_force(AlgaHistory& history) const {
  // Changes the modes, so it must run exactly once per axis and step, before `remember` shifts the
  // window.
  const auto& window = history.history_window;
  double force = 0.0;
  for (int n = 0; n < window_steps; ++n) force += window_weights_[n] * window[n];
  for (int k = 0; k < mode_count; ++k) {
    double& mode = history.tail_modes[k];
    // The sum above covers slots 0 to 99. Slot 100 is there so that the tail can take in the
    // interval between the two oldest values.
    mode =
        tail_[k].decay * mode + tail_[k].of_oldest * window[window_steps] + tail_[k].of_next * window[window_steps - 1];
    force += history_weights[k] * mode;
  }
  return force;
}

void AlgaeStep::algae_motion(Alga& alga, Coordinates& position, const FlowSample& flow, RandomGenerator& random) const {
  // The sample is replaced before the depth test, so that a resting particle also starts its next
  // step from the latest flow.
  const FlowSample before = alga.flow;
  alga.flow = flow;
  if (flow.h_fl_a < settings_.diameter) return come_to_rest(alga);

  double squared_speed = 0.0;
  for (int d = 0; d < dimension_; ++d) squared_speed += std::pow(alga.uflu[d] - alga.vcor[d], 2);
  // The floors keep T finite in still water: k = ε = 1e-8 gives T ≈ 0.482 s.
  const double dissipation = std::max(before.e_aver, keps_minimum);
  const double t = time_scale_factor * std::max(before.k_aver, keps_minimum) / dissipation;
  const double tau = 1.0 / drag_rate(std::sqrt(squared_speed));
  if (t == tau) stop_in_frame("*T_I=TAU_PART*");
  const ExactStep step(dt_, t, tau, mass_ratio_, kolmogorov_c0 * dissipation);

  constexpr double Coordinates::*axes[] = {&Coordinates::x, &Coordinates::y, &Coordinates::z};
  for (int d = 0; d < dimension_; ++d) {
    const double xi1 = noise(random), xi2 = noise(random), xi3 = noise(random);
    const double us0 = alga.uflu[d], v0 = alga.vcor[d];
    // The velocities that the fluid and the particle tend to, and the particle's share of the fluid's excess.
    const double fluid_limit = (flow.u_av[d] - before.u_av[d]) / dt_ * t + before.u_av[d];
    // The history force acts as a constant over the step, which shifts the particle's limit by τ
    // times its acceleration.
    const double particle_limit = fluid_limit + tau * history_force(alga.history[d]) / effective_mass_;
    const double excess = step.b * (us0 - fluid_limit);
    // τ (1 − e^(−Δt/τ)), the distance covered per unit of starting velocity while drag wears it
    // off.
    const double coasting = tau * step.particle_gain;

    alga.uflu[d] = step.fluid_decay * us0 + step.fluid_gain * fluid_limit + xi1 * step.s11;
    alga.vcor[d] = step.particle_decay * v0 + step.particle_gain * particle_limit +
                   (step.fluid_decay - step.particle_decay) * excess + xi1 * step.s12 + xi2 * step.s22;
    const double displacement = coasting * v0 + (dt_ - coasting) * particle_limit +
                                (t * step.fluid_gain - coasting) * excess + xi1 * step.s13 + xi2 * step.s23 +
                                xi3 * step.s33;
    alga.displacement.*axes[d] = displacement;
    position.*axes[d] += displacement;
    // The negated test also catches NaN.
    if (!(std::abs(position.*axes[d]) <= 1e10)) stop_in_frame("*POSITION INF*");
    remember(alga.history[d], ((alga.uflu[d] - us0) - (alga.vcor[d] - v0)) / dt_);
  }
}

}  // namespace quirval
