// What a study decides about floats and drifts.
#pragma once

#include <functional>
#include <span>

namespace quirval {

class ParticleSet;

/// The step that the flow has just computed.
struct ParticleClock {
  int step = 0;       ///< from 1
  double time = 0.0;  ///< at its end, s
  int last_step = 0;  ///< of the run
};

/// The steps at which one Lagrangian drift starts and ends. It moves from the step after `deblag` to `finlag`.
struct DriftPeriod {
  int deblag = 0;
  int finlag = 0;
};

/// Tells the user that drifts need a schedule, and stops the run.
[[noreturn]] void refuse_drifts(std::span<DriftPeriod> schedule);

struct ParticleHooks {
  /// Releases floats, with `ParticleSet::add_particle`, before they move in each step.
  std::function<void(ParticleSet&, const ParticleClock&)> flot = [](ParticleSet&, const ParticleClock&) {};
  /// Gives each drift its period, once.
  std::function<void(std::span<DriftPeriod>)> lagran = refuse_drifts;
};

}  // namespace quirval
