// Where and when oil enters the water: a study's choice.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "hydro/oil/slick.h"
#include "library/advection/particles/particle_hooks.h"

namespace quirval {
class Streamline;
}

namespace quirval::hydro {

/// What the release hook works on. Each particle carries its share of the spill: 1 / `noil_max` of it unless the hook
/// says among how many particles the spill is shared.
class OilRelease {
 public:
  OilRelease(std::vector<OilParticle>& particles, const SpreadingLaw& spreading, int noil_max, Streamline& streamline)
      : particles_(particles), spreading_(spreading), noil_max_(noil_max), streamline_(streamline) {}

  int noil_max() const { return noil_max_; }
  /// The particles among which the spill is shared, and the slick's first area with it.
  const SpreadingLaw& spreading() const { return spreading_; }

  /// Takes away the particles released so far.
  void clear() { particles_.clear(); }
  /// Whether a particle released at the point would lie in this processor's mesh.
  bool holds(double x, double y) const;
  /// The particles released from now on share the spill among `count`, on all processors together.
  void share_among(int count) { spreading_.shares = std::max(count, 1); }
  /// Releases a floating particle, unless the point lies outside this processor's mesh. Stops if the spill is full.
  void add_particle(int tag, double x, double y);

 private:
  std::vector<OilParticle>& particles_;
  SpreadingLaw spreading_;
  int noil_max_;
  Streamline& streamline_;
};

/// At step 10000, the largest square of particles that fits, 1 m apart, north-east of (336000, 371000). The spill is
/// shared among the particles that fall in the mesh.
void release_square_patch(OilRelease& release, const ParticleClock& clock);

struct OilHooks {
  /// Called in each step, before the oil spreads and moves.
  std::function<void(OilRelease&, const ParticleClock&)> oil_flot = release_square_patch;
};

}  // namespace quirval::hydro
