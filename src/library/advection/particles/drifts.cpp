/*
 * Follows one particle from each mesh node over chosen ranges of steps and keeps its displacement
 * as two nodal fields. The constructor gets the periods from the user's hook and checks them;
 * `derlag`, called once per step, then starts, moves or shows each drift. All drifts share the two
 * result fields, so a drift that ends overwrites the one shown before.
 */
#include "library/advection/particles/drifts.h"

#include "frame/stop.h"

namespace quirval {

void refuse_drifts(std::span<DriftPeriod>) {
  fail({.fr = "ATTENTION, VOUS APPELEZ LE SOUS-PROGRAMME LAGRAN\n"
              "DE LA BIBLIOTHEQUE.   COMME VOUS CALCULEZ UN OU\n"
              "PLUSIEURS CHAMPS DE DERIVES LAGRANGIENNES, VOUS\n"
              "DEVEZ RAPATRIER LAGRAN DANS VOTRE PROPRE SOURCE ET\n"
              "LE COMPLETER\n\n\n\n\n",
        .en = "ATTENTION, YOU CALL SUBROUTINE LAGRAN OF THE LIBRARY.\n"
              "AS YOU COMPUTE ONE OR MORE FIELDS OF LAGRANGIAN\n"
              "DRIFTS, YOU NEED TO COPY THIS SUBROUTINE IN YOUR\n"
              "OWN SOURCE FILE AND COMPLETE IT\n\n\n\n\n"});
}

Drifts::Drifts(Streamline& streamline, int drift_count, const ParticleHooks& hooks)
    : streamline_(&streamline),
      schedule_(drift_count),
      particles_(drift_count),
      drift_x_(zero_vector("DRIFTX", Discretisation::linear, streamline.mesh().fe_mesh().disc_table)),
      drift_y_(zero_vector("DRIFTY", Discretisation::linear, streamline.mesh().fe_mesh().disc_table)) {
  // The hook fills a schedule that already has its full size, and the check must follow it. With
  // no drift it is not called, so a hook that stops the run does no harm.
  if (drift_count > 0) hooks.lagran(schedule_);
  for (int drift = 0; drift < drift_count; ++drift) {
    const auto [deblag, finlag] = schedule_[drift];
    if (deblag < 1 || finlag < deblag)
      fail({.fr = "LAGRAN : LA DERIVE {} VA DU PAS {} AU PAS {} ; IL FAUT 1 <= DEBUT <= FIN",
            .en = "LAGRAN: DRIFT {} RUNS FROM STEP {} TO STEP {}; 1 <= START <= END IS REQUIRED"},
           drift + 1, deblag, finlag);
  }
}

void Drifts::derlag(const Vector& u, const Vector& v, double dt, int step) {
  const int rank = streamline_->context().processors->rank();
  // From the last to the first, so that the first of those that end together is the one shown.
  for (auto drift = std::ssize(schedule_) - 1; drift >= 0; --drift) {
    const auto [deblag, finlag] = schedule_[drift];
    TracedPoints& particles = particles_[drift];
    // The starting step only places the particles. A drift from step 3 to step 5 is set out at 3,
    // moved at 4 and 5, and shown at 5; one that starts and ends at the same step shows 0.
    if (step == deblag) {
      const MeshPoints nodes(streamline_->mesh());
      particles.resize(nodes.size());
      nodes.fill(0, particles);
    } else if (deblag < step && step <= finlag) {
      streamline_->scaract(TriangleTracing{.u = u, .v = v, .dt = dt, .direction = TracingDirection::forward},
                           particles);
      for (Foot& foot : particles.feet) foot.lost |= foot.isub != rank;  // a drift does not change processor
    }
    if (step == finlag) show(particles);
  }
}

void Drifts::show(const TracedPoints& particles) {
  const FeMesh& mesh = streamline_->mesh().fe_mesh();
  // Particle i started at node i, so the node's coordinates are its starting point. A drift that
  // never started has no particles, and leaves the fields as they are.
  for (int node = 0; node < particles.size(); ++node) {
    const bool present = particles.feet[node].in_domain();
    drift_x_[node] = present ? particles.positions[node].x - mesh.x[node] : 0.0;
    drift_y_[node] = present ? particles.positions[node].y - mesh.y[node] : 0.0;
  }
}

}  // namespace quirval
