// Particles that have moved to another processor's sub-domain.
#pragma once

#include <vector>

#include "library/advection/exchange/record_exchange.h"
#include "library/advection/particles/oil_particle.h"
#include "library/advection/particles/particle_set.h"

namespace quirval {

/// The room in a spill, and the number of components of each kind in every particle: at most 10.
struct OilLayout {
  int capacity = 0;
  int ncomp_ins = 0;
  int ncomp_sol = 0;
};

/// Both functions are collective, and follow a tracing once the lost particles are removed. A particle whose foot is on
/// another processor leaves with all its data; those that arrive are appended.
class Migration {
 public:
  void send_particles(ParticleSet& set, Communicator& processors, bool algae);
  void send_oil_particles(std::vector<OilParticle>& particles, const OilLayout& layout, const TracingMesh& mesh,
                          Communicator& processors);

 private:
  RecordExchange<CharacRecord> places_;
  RecordExchange<AlgInfoRecord> algae_;
  RecordExchange<OilCharacRecord> oil_;
};

}  // namespace quirval
