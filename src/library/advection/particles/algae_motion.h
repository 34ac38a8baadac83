// The equation of motion of a small rigid body in a turbulent flow:
//
//   dUs = (a − Us / T) dt + √(C0 ε) dW          the fluid velocity that it sees, with a = dU/dt + U / T
//   dV  = R dUs + (Us − V) / τ dt + h dt        its own: added mass, drag and the Basset history force
//
// integrated exactly over a step with constant coefficients.
#pragma once

#include <array>

#include "library/advection/characteristics/foot.h"
#include "library/advection/characteristics/random_generator.h"

namespace quirval {

/// A sphere, or one of three thin discs that differ in added mass and in drag.
enum class AlgaeType { sphere = 1, first_disc = 2, second_disc = 3, third_disc = 4 };

struct AlgaeSettings {
  AlgaeType type = AlgaeType::sphere;
  double diameter = 0.0;   ///< m
  double density = 0.0;    ///< kg/m³
  double thickness = 0.0;  ///< of a disc, m
  double time_step = 0.0;  ///< at set-up, s: it fixes the length of the history window
};

/// The flow at a particle.
struct FlowSample {
  std::array<double, 3> u_av{};  ///< mean velocity, m/s
  double k_aver = 0.0;           ///< turbulent energy, m²/s²
  double e_aver = 1.0;           ///< its dissipation, m²/s³
  double h_fl_a = 1.0;           ///< depth, m
};

inline constexpr int window_steps = 100;
inline constexpr int mode_count = 10;

/// The past accelerations of the fluid relative to a particle, along one axis.
struct AlgaHistory {
  std::array<double, window_steps + 1> history_window{};  ///< newest first, m/s²
  std::array<double, mode_count> tail_modes{};            ///< what is older, as a sum of decaying exponentials
};

/// All that one alga carries from step to step.
struct Alga {
  FlowSample flow{};             ///< at its last step; a new alga starts with that of its first
  std::array<double, 3> uflu{};  ///< the fluid velocity that it sees, m/s
  std::array<double, 3> vcor{};  ///< its own velocity, m/s
  Coordinates displacement{};    ///< over its last step, m
  std::array<AlgaHistory, 3> history{};
};

/// Stops unless the type is known and the sizes are positive.
void check_algae(const AlgaeSettings& settings);

/// The drag coefficient, for Reynolds numbers from 0.4 up.
double algae_drag_coefficient(AlgaeType type, double reynolds);

/// One time step, with everything that is the same for all particles worked out once.
class AlgaeStep {
 public:
  /// `dimension` is 2 or 3.
  AlgaeStep(const AlgaeSettings& settings, double dt, int dimension);

  /// Moves the alga; `flow` is sampled where it starts. In water shallower than its diameter it rests.
  void algae_motion(Alga& alga, Coordinates& position, const FlowSample& flow, RandomGenerator& random) const;

 private:
  /// How one mode of the tail fades, and takes in the two oldest values of the window.
  struct TailFactors {
    double decay = 0.0;
    double of_oldest = 0.0;
    double of_next = 0.0;
  };

  double drag_rate(double relative_speed) const;
  double history_force(AlgaHistory& history) const;

  AlgaeSettings settings_;
  double dt_;
  int dimension_;
  double area_ = 0.0;            ///< projected, m²
  double effective_mass_ = 0.0;  ///< with the added mass and the history force of the step itself, kg
  double mass_ratio_ = 0.0;      ///< R
  std::array<double, window_steps> window_weights_{};
  std::array<TailFactors, mode_count> tail_{};
};

}  // namespace quirval
