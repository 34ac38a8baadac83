// Floats and algae: each step moves them, drops those that left the domain, and writes the others.
#pragma once

#include <optional>
#include <vector>

#include "library/advection/characteristics/streamline.h"
#include "library/advection/particles/algae_motion.h"
#include "library/advection/particles/drogues_file.h"
#include "library/advection/particles/migration.h"
#include "library/advection/particles/particle_hooks.h"
#include "library/advection/particles/particle_set.h"

namespace quirval {

struct DrogueSettings {
  int drogue_capacity = 0;
  int drogue_period = 1;                 ///< steps between two zones of the file
  bool stochastic = false;               ///< floats also make a random walk
  std::optional<AlgaeSettings> algae{};  ///< the particles are algae, which need the k-epsilon model
  std::optional<PrismGrid> grid{};       ///< the floats are in prisms
};

/// The flow that carries the particles over one step.
struct DrogueFlow {
  const Vector& u;  ///< m/s
  const Vector& v;
  double dt = 0.0;               ///< s
  const Vector* visc = nullptr;  ///< for the random walk
  const Vector* ak = nullptr;    ///< k, ε and the depth, for algae
  const Vector* ep = nullptr;
  const Vector* h = nullptr;
  const Vector* w = nullptr;  ///< in prisms
};

class Drogues {
 public:
  /// `file` is the drogues file, or null. Settings that make no sense stop the run.
  Drogues(Streamline& streamline, const DrogueSettings& settings, TextOutput* file);

  /// What `ParticleHooks::flot` releases into.
  ParticleSet& floats() { return floats_; }

  /// One step. An alga keeps its own previous values, so nothing is left to do at the end of the time step.
  void derive(const DrogueFlow& flow, const ParticleClock& clock);

 private:
  void trace_floats(const DrogueFlow& flow);
  void move_algae(const DrogueFlow& flow);
  void pack();
  void unpack();

  Streamline* streamline_;
  DrogueSettings settings_;
  ParticleSet floats_;
  DroguesFile file_;
  Migration migration_;
  TracedPoints packed_;
  std::vector<Coordinates> algae_steps_;
};

}  // namespace quirval
