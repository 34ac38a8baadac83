// Where and when oil enters the water: a study's choice.
#pragma once

#include <functional>
#include <vector>

#include "hydro/oil/slick.h"
#include "library/advection/particles/particle_hooks.h"

namespace quirval {
class Streamline;
}

namespace quirval::hydro {

/// What the release hook works on. Every particle carries 1 / `noil_max` of the spill, however many are released.
class OilRelease {
 public:
  OilRelease(std::vector<OilParticle>& particles, const SpreadingLaw& spreading, Streamline& streamline)
      : particles_(particles), spreading_(spreading), streamline_(streamline) {}

  int noil_max() const { return spreading_.noil_max; }

  /// Takes away the particles released so far.
  void clear() { particles_.clear(); }
  /// Releases a floating particle, unless the point lies outside this processor's mesh. Stops if the spill is full.
  void add_particle(int tag, double x, double y);

 private:
  std::vector<OilParticle>& particles_;
  SpreadingLaw spreading_;
  Streamline& streamline_;
};

/// At step 10000, the largest square of particles that fits, 1 m apart, north-east of (336000, 371000).
void release_square_patch(OilRelease& release, const ParticleClock& clock);

struct OilHooks {
  /// Called in each step, before the oil spreads and moves.
  std::function<void(OilRelease&, const ParticleClock&)> oil_flot = release_square_patch;
};

}  // namespace quirval::hydro
