// A particle's place and its other data travel in two exchanges with the same destinations, and so arrive in the same
// order.
#include "library/advection/particles/migration.h"

#include "frame/stop.h"

namespace quirval {
namespace {

// The foot's isub, the processor that now holds it, becomes the destination, and the tag travels
// as iplot.
CharacRecord place_record(int rank, int tag, const Foot& foot) {
  CharacRecord record{.origin_pid = rank, .target_pid = foot.isub, .iplot = tag};
  record.store_foot(foot);
  return record;
}

/// The displacement needs no room: it is computed afresh before it is read.
AlgInfoRecord send_info_alg(int rank, const Particle& particle) {
  // The pointer is followed without a test, so each particle that leaves must already have its
  // alga.
  const Alga& alga = *particle.alga;
  AlgInfoRecord record{.origin_pid = rank,
                       .target_pid = particle.foot.isub,
                       .i_a_gl = particle.tag,
                       .vcor = alga.vcor,
                       .uflu = alga.uflu,
                       .u_av = alga.flow.u_av,
                       .k_aver = alga.flow.k_aver,
                       .e_aver = alga.flow.e_aver,
                       .h_fl_a = alga.flow.h_fl_a};
  for (std::size_t d = 0; d < alga.history.size(); ++d) {
    record.history_window[d] = alga.history[d].history_window;
    record.tail_modes[d] = alga.history[d].tail_modes;
  }
  return record;
}

Alga received_alga(const AlgInfoRecord& record) {
  // The four flow values are set by position, so their order must match that of the members in the
  // flow's type.
  Alga alga{
      .flow = {record.u_av, record.k_aver, record.e_aver, record.h_fl_a}, .uflu = record.uflu, .vcor = record.vcor};
  for (std::size_t d = 0; d < alga.history.size(); ++d)
    alga.history[d] = {record.history_window[d], record.tail_modes[d]};
  return alga;
}

using ComponentKind = decltype(&OilCharacRecord::Property::sol);

OilCharacRecord send_oil_info(int rank, const OilParticle& particle) {
  OilCharacRecord record{.origin_pid = rank,
                         .target_pid = particle.foot.isub,
                         .elt = particle.foot.elt,
                         .tag = particle.tag,
                         .state = static_cast<int>(particle.state),
                         .strand_step = particle.strand_step,
                         .area = particle.area,
                         .mass0 = particle.mass0,
                         .mass = particle.mass,
                         .mass_evap = particle.mass_evap,
                         .mass_diss = particle.mass_diss};
  // `kind` selects the soluble or the insoluble half of each property table, so one lambda fills
  // both. It writes one entry per component and checks no bound itself; send_oil_particles
  // compares the layout's counts with max_oil_components before it fills a record.
  const auto store = [&](ComponentKind kind, const std::vector<OilComponent>& components) {
    for (std::size_t k = 0; k < components.size(); ++k) {
      (record.solubility.*kind)[k] = components[k].solubility;
      (record.component_mass.*kind)[k] = components[k].mass;
      (record.boiling_t.*kind)[k] = components[k].boiling_t;
    }
  };
  store(&OilCharacRecord::Property::ins, particle.ins);
  store(&OilCharacRecord::Property::sol, particle.sol);
  return record;
}

// The record does not carry the number of components, so the lists are sized from the layout,
// which must therefore be the same on the sending and the receiving processor. Foot and position
// stay at their defaults here; send_oil_particles sets them from the place record.
OilParticle received_oil(const OilCharacRecord& record, const OilLayout& layout) {
  const auto components = [&](ComponentKind kind, int count) {
    std::vector<OilComponent> list(count);
    for (int k = 0; k < count; ++k)
      list[k] = {(record.solubility.*kind)[k], (record.component_mass.*kind)[k], (record.boiling_t.*kind)[k]};
    return list;
  };
  return {.state = OilState{record.state},
          .strand_step = record.strand_step,
          .tag = record.tag,
          .mass0 = record.mass0,
          .mass = record.mass,
          .mass_evap = record.mass_evap,
          .mass_diss = record.mass_diss,
          .area = record.area,
          .ins = components(&OilCharacRecord::Property::ins, layout.ncomp_ins),
          .sol = components(&OilCharacRecord::Property::sol, layout.ncomp_sol)};
}

}  // namespace

// Works in three passes: it copies the leaving particles into records, erases them, then exchanges
// the records and appends what arrives. Every processor must call it with the same `algae`, since
// that flag decides whether the second exchange takes place.
void Migration::send_particles(ParticleSet& set, Communicator& processors, bool algae) {
  const int rank = processors.rank();
  const auto leaves = [rank](const Particle& particle) { return particle.foot.isub != rank; };
  for (Particle& particle : set.particles) {
    if (leaves(particle)) {
      places_.heap.push_back(place_record(rank, particle.tag, particle.foot));
      // Pushed in the same pass as the place, which is what lets the two received lists be read
      // with one index below.
      if (algae) algae_.heap.push_back(send_info_alg(rank, particle));
    } else {
      particle.position = set.position(particle.foot);  // it may have gone out and come back
    }
  }
  // Erased only now, because the records are filled from the particles themselves. Those that stay
  // keep their order.
  std::erase_if(set.particles, leaves);

  if (algae) algae_.migrate(processors);
  places_.migrate(processors);
  for (std::size_t i = 0; i < places_.received.size(); ++i) {
    // add_particle computes the position from the foot, sets isub to this rank and stops the run
    // if the set is full, so an arrival needs no further check.
    Particle& particle = set.add_particle(places_.received[i].iplot, places_.received[i].stored_foot());
    if (algae) particle.alga = std::make_unique<Alga>(received_alga(algae_.received[i]));
  }
}

void Migration::send_oil_particles(std::vector<OilParticle>& particles, const OilLayout& layout,
                                   const TracingMesh& mesh, Communicator& processors) {
  // Checked before any record is filled, as the store lambda would otherwise write past the room
  // for components. With the limit of 10, a layout of 11 soluble components stops the run even if
  // no particle is about to leave.
  if (layout.ncomp_ins > max_oil_components || layout.ncomp_sol > max_oil_components)
    fail({.fr = "EN PARALLELE, AU PLUS {} COMPOSANTS SOLUBLES ET AUTANT D'INSOLUBLES",
          .en = "IN PARALLEL, AT MOST {} SOLUBLE COMPONENTS AND AS MANY INSOLUBLE ONES"},
         max_oil_components);

  const int rank = processors.rank();
  const auto leaves = [rank](const OilParticle& particle) { return particle.foot.isub != rank; };
  // Unlike send_particles, this pass leaves the position of the particles that stay as it is.
  for (const OilParticle& particle : particles) {
    if (!leaves(particle)) continue;
    places_.heap.push_back(place_record(rank, particle.tag, particle.foot));
    oil_.heap.push_back(send_oil_info(rank, particle));
  }
  std::erase_if(particles, leaves);

  oil_.migrate(processors);
  places_.migrate(processors);
  for (std::size_t i = 0; i < places_.received.size(); ++i) {
    // The test comes before the append: with a capacity of 100, an arrival is accepted at 99
    // particles and stops the run at 100. Particles that left have already been erased, so they do
    // not take up room.
    require_room(static_cast<int>(particles.size()), layout.capacity);
    OilParticle& particle = particles.emplace_back(received_oil(oil_.received[i], layout));
    particle.foot = places_.received[i].stored_foot();
    // The place record carries no position of its own to rely on, so it is worked out from the
    // foot on this processor's mesh.
    particle.position = mesh.position(particle.foot);
  }
}

}  // namespace quirval
