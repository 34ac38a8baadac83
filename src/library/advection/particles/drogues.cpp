/*
 * Moves the released particles by one time step, either as floats traced with the flow or as algae
 * with their own equation of motion. `derive` then drops those that have left the domain, passes
 * the others between processors, and writes positions when output is due. The tracer works on
 * packed arrays, so `pack` and `unpack` copy positions and feet across by index, and the particle
 * list must not change between them.
 */
#include "library/advection/particles/drogues.h"

#include "frame/stop.h"

namespace quirval {
namespace {

// Dereferences the turbulence and depth fields, so `move_algae` must have checked them first. The
// third velocity component stays 0, as algae move in two dimensions.
FlowSample algae_interpolate(const TracingMesh& mesh, const DrogueFlow& flow, const Foot& foot) {
  const auto at_particle = [&](const Vector& field) { return value_at(mesh, field, foot); };
  return {.u_av = {at_particle(flow.u), at_particle(flow.v)},
          .k_aver = at_particle(*flow.ak),
          .e_aver = at_particle(*flow.ep),
          .h_fl_a = at_particle(*flow.h)};
}

}  // namespace

Drogues::Drogues(Streamline& streamline, const DrogueSettings& settings, TextOutput* file)
    : streamline_(&streamline),
      settings_(settings),
      floats_(streamline, settings.drogue_capacity, settings.grid),
      file_(file, settings.drogue_period, *streamline.context().processors, settings.grid.has_value()) {
  if (settings.algae) check_algae(*settings.algae);
  if (settings.algae && settings.grid)
    fail({.fr = "DERIVE : TYPE D'ELEMENT NON PREVU : {I6}", .en = "DERIVE : UNEXPECTED TYPE OF ELEMENT: {I6}"},
         Discretisation::prism);
}

void Drogues::derive(const DrogueFlow& flow, const ParticleClock& clock) {
  file_.write_header();
  if (settings_.algae)
    move_algae(flow);
  else
    trace_floats(flow);

  // Particles without an element are removed before the migration and the output, so neither has
  // to deal with them.
  std::erase_if(floats_.particles, [](const Particle& particle) { return !particle.foot.in_domain(); });
  Communicator& processors = *streamline_->context().processors;
  if (processors.several()) migration_.send_particles(floats_, processors, settings_.algae.has_value());

  if (!file_.is_due(clock.step)) return;
  for (const Particle& particle : floats_.particles) file_.add(particle.tag, particle.position);
  file_.write_zone(clock.time);
}

void Drogues::trace_floats(const DrogueFlow& flow) {
  constexpr auto forward = TracingDirection::forward;
  pack();
  if (settings_.grid) {
    // The vertical velocity is a pointer because triangles do without it; on prisms it is
    // dereferenced just below.
    assert(flow.w);
    streamline_->scaract(PrismTracing{.grid = *settings_.grid,
                                      .vel_x = flow.u,
                                      .vel_y = flow.v,
                                      .vel_z = *flow.w,
                                      .dt = flow.dt,
                                      .direction = forward},
                         packed_);
  } else {
    streamline_->scaract(TriangleTracing{.u = flow.u,
                                         .v = flow.v,
                                         .dt = flow.dt,
                                         .direction = forward,
                                         .stochastic = settings_.stochastic,
                                         .visc = flow.visc},
                         packed_);
  }
  unpack();
}

void Drogues::move_algae(const DrogueFlow& flow) {
  for (const Vector* field : {flow.ak, flow.ep, flow.h})
    if (!field || field->empty()) fail("DERIVE: MISSING ARGUMENTS FOR ALGAE");

  const AlgaeStep step(*settings_.algae, flow.dt, 2);
  // One entry per particle, 0 at first, so that a particle skipped below still has a step at its
  // index.
  algae_steps_.assign(floats_.size(), {});
  for (int i = 0; i < floats_.size(); ++i) {
    Particle& particle = floats_.particles[i];
    if (!particle.foot.in_domain()) continue;
    const FlowSample here = algae_interpolate(streamline_->mesh(), flow, particle.foot);
    // A new alga starts with the present sample as its previous one, so the mean flow's
    // acceleration is 0 in its first step.
    if (!particle.alga) particle.alga = std::make_unique<Alga>(Alga{.flow = here});
    step.algae_motion(*particle.alga, particle.position, here, streamline_->context().random);
    algae_steps_[i] = particle.alga->displacement;
  }
  pack();
  // The packed positions are already the new ones, while the feet still belong to the starting
  // points. The displacements link the two, so packing has to follow the motion.
  streamline_->locate(packed_, algae_steps_);
  unpack();
}

void Drogues::pack() {
  packed_.resize(0);
  for (const Particle& particle : floats_.particles) packed_.add(particle.position, particle.foot);
}

void Drogues::unpack() {
  for (int i = 0; i < floats_.size(); ++i) {
    floats_.particles[i].position = packed_.positions[i];
    floats_.particles[i].foot = packed_.feet[i];
  }
}

}  // namespace quirval
