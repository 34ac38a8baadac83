/*
 * Carries a spill through one time step as a list of particles, each a slick with its own mass,
 * area and place in the mesh. The drift velocity is set first, as both the tracing and the
 * evaporation read it; release and spreading, refloating, tracing, output and stranding follow. An
 * oil with components then loses mass to the air and to the water, and what dissolves reaches the
 * tracers as gains at the mesh points and a decay term. Sums over interfaces or processors have to
 * be reached by all processors together, even by one that holds no particles.
 */
#include "hydro/oil/oil_spill.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "library/mesh/interfaces.h"
#include "library/objects/vector_ops.h"

namespace quirval::hydro {
namespace {

bool floats(const OilParticle& particle) { return particle.state == OilState::floating; }

/// Strictly between 0 and 1, and the same with every library.
double uniform(std::mt19937& random) { return (static_cast<double>(random()) + 0.5) * 0x1p-32; }

}  // namespace

// The initialisers lean on the order of the members in the class: `mesh()` needs `streamline_`,
// and `waters_` and `gains_` take their size from `oil_`. The argument `oil` has been moved from
// by then, so the body too reads `oil_`.
OilSpill::OilSpill(const FlowSettings& settings, OilProperties oil, OilHooks hooks, Streamline& streamline,
                   TextOutput* drogues_file)
    : settings_(&settings),
      oil_(std::move(oil)),
      hooks_(std::move(hooks)),
      streamline_(&streamline),
      file_(drogues_file, settings.particles.float_printout_period, *streamline.context().processors),
      shares_(settings.particles.max_floats),
      uconvo_(zero_vector("UCONVO", Discretisation::linear, mesh().disc_table)),
      vconvo_(zero_vector("VCONVO", Discretisation::linear, mesh().disc_table)),
      waters_(oil_.ncomp_sol()),
      gains_(oil_.ncomp_sol(), zero_vector("GAIN", Discretisation::linear, mesh().disc_table)),
      slick_count_(zero_vector("SLICKS", Discretisation::linear, mesh().disc_table)) {
  // Component k uses tracer k, so spare tracers do no harm: two components with three tracers
  // leave the third alone.
  if (settings.tracers.count() < oil_.ncomp_sol())
    fail({.fr = "NAPPE D'HYDROCARBURES : IL FAUT UN TRACEUR PAR COMPOSANT SOLUBLE\nCOMPOSANTS : {}, TRACEURS : {}",
          .en = "OIL SPILL: EACH SOLUBLE COMPONENT NEEDS A TRACER\nCOMPONENTS: {}, TRACERS: {}"},
         oil_.ncomp_sol(), settings.tracers.count());
}

void OilSpill::oil_spill_step(FlowState& state) {
  set_drift_velocity(state);
  release_and_spread(state.clock);
  refloat(state);
  oil_derive(state);
  write_positions(state.clock);
  // Runs after the output, so a particle that strands in this step is still written as floating.
  strand(state);
  if (!oil_.weathers()) return;

  evaporate(state);
  if (oil_.ncomp_sol() > 0) dissolve(state);
  // A particle that has lost everything has to go before the next step, where `oil_evaporation`
  // divides by its mass. The exact test works because emptied components are set to, or subtracted
  // down to, exactly zero. It also comes before the loss terms, so that an empty slick covers no
  // water.
  std::erase_if(particles_, [](const OilParticle& particle) { return particle.mass == 0.0; });
  if (oil_.ncomp_sol() > 0) set_loss_terms(state);
  report_balance(state.clock.step_counter);
}

double OilSpill::value_under(const OilParticle& particle, const Vector& field) const {
  return linear_value(field, vertices(particle), particle.foot.shp);
}

OilSpill::Footing OilSpill::footing(const OilParticle& particle, const FlowState& state) const {
  const Barycentric& shp = particle.foot.shp;
  // The largest barycentric coordinate marks the vertex: (0.2, 0.5, 0.3) picks the second one.
  const int point = vertices(particle)[std::ranges::max_element(shp) - shp.begin()];
  const double diameter = roughness_diameter(state.friction.cf[point], state.flow.hn[point]);
  const double depth = value_under(particle, state.flow.h);
  // The viscous law releases a slick with area zero, so spreading has to come before this
  // division.
  const double thickness = slick_volume(particle, oil_) / particle.area;
  return {point, diameter, depth > thickness && depth > diameter};
}

/// The surface of a logarithmic profile, u (1 + √(cf / 2) / κ), plus 3.6 % of the wind.
void OilSpill::set_drift_velocity(const FlowState& state) {
  // The slick's drift takes Kármán's constant as 0.41, the value of its surface-drift model, where the flow's profile
  // takes 0.4.
  constexpr double karman = 0.41, windage = 0.036;
  // With cf = 0.003362 the root is 0.041, so the surface moves 1.1 times as fast as the flow.
  for (int i = 0; i < mesh().npoin; ++i) {
    const double surface_ratio = 1.0 + std::sqrt(0.5 * state.friction.cf[i]) / karman;
    uconvo_[i] = state.flow.uconv[i] * surface_ratio;
    vconvo_[i] = state.flow.vconv[i] * surface_ratio;
  }
  if (!settings_->forcing.wind) return;
  // A wind of 10 m/s adds 0.36 m/s to the drift.
  ov<"X=X+CY">({.x = uconvo_, .y = state.forcing.windx, .c = windage});
  ov<"X=X+CY">({.x = vconvo_, .y = state.forcing.windy, .c = windage});
}

void OilSpill::release_and_spread(const FlowClock& clock) {
  OilRelease release(particles_, {oil_, settings_->forcing.gravity, shares_}, settings_->particles.max_floats,
                     *streamline_);
  hooks_.oil_flot(release, {clock.step_counter, clock.flow_time, clock.number_of_steps});
  const SpreadingLaw& spreading = release.spreading();
  // The release object lives for one step only. Keeping its count gives later steps the same first
  // area per particle, from which the Fay law measures the growth.
  shares_ = spreading.shares;
  // Particles released just above spread for a full step at once; stranded ones keep their area.
  for (OilParticle& particle : particles_)
    if (floats(particle)) particle.area = spreading.area_after(particle, clock.flow_time_step);
}

void OilSpill::refloat(const FlowState& state) {
  for (OilParticle& particle : particles_) {
    if (floats(particle)) continue;
    const Footing here = footing(particle, state);
    // At least one step, as stranding comes later in the step than this test: stranded at step 100
    // with a step of 2 s, a particle is first tested at step 101, after 2 s.
    const double time_ashore = state.clock.flow_time_step * (state.clock.step_counter - particle.strand_step);
    // A number is drawn only for a particle that the water does not lift, so the random sequence
    // depends on the order and state of the particles. One that gets away here may strand again
    // later in the same step.
    if (here.afloat || uniform(random_) < refloating_probability(here.diameter, time_ashore)) {
      particle.state = OilState::floating;
      particle.strand_step = 0;
    }
  }
}

void OilSpill::oil_derive(const FlowState& state) {
  floating_.resize(0);
  for (const OilParticle& particle : particles_)
    if (floats(particle)) floating_.add(particle.position, particle.foot);
  streamline_->scaract(TriangleTracing{.u = uconvo_,
                                       .v = vconvo_,
                                       .dt = state.clock.flow_time_step,
                                       .direction = TracingDirection::forward,
                                       .stochastic = true,
                                       .visc = &state.turbulence.visc},
                       floating_);
  // The traced points hold the floating particles alone, in list order. With floating, stranded,
  // floating, points 0 and 1 go back to particles 0 and 2, so the list must not change between the
  // filling above and this loop.
  int next = 0;
  for (OilParticle& particle : particles_) {
    if (!floats(particle)) continue;
    particle.position = floating_.positions[next];
    particle.foot = floating_.feet[next++];
  }

  // Only now may particles be removed, as the matching by order is done.
  std::erase_if(particles_, [](const OilParticle& particle) { return !particle.foot.in_domain(); });
  if (Communicator& processors = *streamline_->context().processors; processors.several())
    migration_.send_oil_particles(particles_, {settings_->particles.max_floats, oil_.ncomp_ins(), oil_.ncomp_sol()},
                                  streamline_->mesh(), processors);
}

void OilSpill::write_positions(const FlowClock& clock) {
  file_.write_header();
  if (!file_.is_due(clock.step_counter)) return;
  for (const OilParticle& particle : particles_)
    file_.add(particle.tag, particle.position, static_cast<int>(particle.state));
  file_.write_zone(clock.flow_time);
}

/// The particles of one triangle that are nearest to the same vertex share a third of it.
void OilSpill::strand(const FlowState& state) {
  // Oil already ashore is counted first, so that newcomers get only the room that is left.
  std::map<std::pair<int, int>, double> held;  // m³, by triangle and vertex
  for (const OilParticle& particle : particles_)
    if (!floats(particle))
      held[{particle.foot.elt, footing(particle, state).point}] += particle.mass / oil_.oil_density;

  for (OilParticle& particle : particles_) {
    if (!floats(particle)) continue;
    const Footing here = footing(particle, state);
    if (here.afloat) continue;
    double& taken = held[{particle.foot.elt, here.point}];
    const double volume = particle.mass / oil_.oil_density;
    // Room goes in list order, and a particle strands whole or not at all. If 5 m³ fit and 3 are
    // taken, 1.5 m³ strands, a following 1 m³ stays afloat, and 0.4 m³ after it still strands.
    if (volume > holding_capacity(here.diameter, oil_.oil_viscosity, mesh().surfac[particle.foot.elt] / 3.0) - taken)
      continue;
    taken += volume;
    particle.state = OilState::stranded;
    particle.strand_step = state.clock.step_counter;
  }
}

void OilSpill::evaporate(const FlowState& state) {
  // Stranded oil evaporates too, whereas `dissolve` passes over it.
  for (OilParticle& particle : particles_) {
    // The air speed is that of the wind seen from the slick: a drift of 0.36 m/s under a wind of
    // 10 m/s along it gives 9.64 m/s.
    double u = value_under(particle, uconvo_), v = value_under(particle, vconvo_);
    if (settings_->forcing.wind) {
      u -= value_under(particle, state.forcing.windx);
      v -= value_under(particle, state.forcing.windy);
    }
    oil_evaporation(particle, std::hypot(u, v), oil_.oil_temperature, state.clock.flow_time_step);
  }
}

/// All particles meet the concentrations of the start of the step.
void OilSpill::dissolve(FlowState& state) {
  for (Vector& gain : gains_) gain.fill(0.0);
  for (OilParticle& particle : particles_) {
    if (!floats(particle)) continue;
    const Vertices& points = vertices(particle);
    for (int k = 0; k < oil_.ncomp_sol(); ++k)
      for (int i = 0; i < 3; ++i) {
        const double depth = state.flow.hn[points[i]];
        // `unsv2d` divides as an inverse area: a depth of 2 m and a value of 0.01 make 200 m³. A
        // dry vertex gets volume zero, which the dissolution skips.
        waters_[k].volume[i] = depth < oil_dry_depth ? 0.0 : depth / state.masses.unsv2d[points[i]];
        waters_[k].concentration[i] = state.tracers[k].tn[points[i]];
      }
    oil_dissolution(particle, oil_, waters_, state.clock.flow_time_step);
    for (int k = 0; k < oil_.ncomp_sol(); ++k)
      for (int i = 0; i < 3; ++i) gains_[k][points[i]] += waters_[k].gain[i];
  }
  for (int k = 0; k < oil_.ncomp_sol(); ++k) {
    // Interface points need the gains from the triangles on both sides before these enter the
    // tracers.
    parcom(gains_[k], InterfaceMode::sum, mesh());
    // The characteristics have already run, and their tracer step starts from `ttild`.
    for (Vector* start : {&state.tracers[k].tn, &state.tracers[k].ttild})
      for (int i = 0; i < mesh().npoin; ++i) (*start)[i] += gains_[k][i];
  }
}

/// Dissolved oil decays wherever no slick covers it. The tracer step divides `timp` by the depth.
void OilSpill::set_loss_terms(FlowState& state) {
  // Cleared even when no oil is left, so that no decay from the step before stays behind.
  for (int k = 0; k < oil_.ncomp_sol(); ++k) state.tracers[k].timp.fill(0.0);
  // The test is on the maximum over all processors: with a local one, a processor without
  // particles would miss the interface sum below.
  if (global_max(static_cast<int>(particles_.size())) == 0) return;

  slick_count_.fill(0.0);
  // Each particle, stranded or not, covers the three vertices of its triangle; the sum over
  // interfaces lets a slick next door count as well.
  for (const OilParticle& particle : particles_)
    for (const int point : vertices(particle)) slick_count_[point] += 1.0;
  parcom(slick_count_, InterfaceMode::sum, mesh());

  const Vector& hprop = state.flow.hprop;
  for (int k = 0; k < oil_.ncomp_sol(); ++k) {
    TracerFields& tracer = state.tracers[k];
    for (int i = 0; i < mesh().npoin; ++i)
      if (slick_count_[i] < 0.5 && hprop[i] >= oil_dry_depth) tracer.timp[i] = -oil_.sol[k].decay * hprop[i];
    tracer.implicit_source = true;
  }
}

OilBalance OilSpill::balance() const {
  OilBalance sums;
  for (const OilParticle& particle : particles_) {
    sums.initial += particle.mass0;
    sums.spill += particle.mass;
    // A part of `spill`, not a term beside it, which is why `relative_error` leaves it out.
    sums.stranded += floats(particle) ? 0.0 : particle.mass;
    sums.dissolved += particle.mass_diss;
    sums.evaporated += particle.mass_evap;
  }
  return sums;
}

void OilSpill::report_balance(int step) const {
  const OilBalance sums = balance();
  // Checked in each step on this processor's own particles; the totals below wait for the printout
  // period.
  if (std::abs(sums.relative_error()) > 1e-13) say("BALANCE {} {}", ipid(), sums.relative_error());
  if (step % settings_->particles.float_printout_period != 0) return;

  constexpr std::string_view rule = "=======================================";
  say("{}\n========  BALANCE OF OIL SPILL  =======\n{}", rule, rule);
  say("MASS OF SPILL {}", global_sum(sums.spill));
  say("INITIAL MASS {}", global_sum(sums.initial));
  say("STRANDED MASS {}", global_sum(sums.stranded));
  say("DISSOLVED MASS {}", global_sum(sums.dissolved));
  say("EVAPORATED MASS {}", global_sum(sums.evaporated));
  say("{}\nBALANCE SURFACE SPILL {}\n{}", rule, global_sum(sums.relative_error()), rule);
}

}  // namespace quirval::hydro
