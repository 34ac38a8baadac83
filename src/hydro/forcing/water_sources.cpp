#include "hydro/forcing/water_sources.h"

#include <utility>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "library/elements/vectors/vector.h"
#include "library/mesh/field_ops.h"
#include "library/mesh/interfaces.h"
#include "library/mesh/point_location.h"

namespace quirval::hydro {
namespace {

void check_counts(int sources, int tracers, bool with_file) {
  if (with_file && sources > most_series_items) fail("DEBSCE NOT PROGRAMMED FOR MORE THAN 99 SOURCES");
  if (sources > 0 && tracers > 0 && (sources > 100 || tracers > 20))
    fail("CHANGE DIMENSION OF OK IN TRSCE, {},{} REQUIRED", sources, tracers);
}

void check_decay(const std::vector<Tracer>& tracers) {
  for (std::size_t k = 0; k < tracers.size(); ++k)
    if (tracers[k].decay_law == DecayLaw::exponential && tracers[k].decay_time == 0.0)
      fail({.fr = "DIFSOU : LE TEMPS DE DEGRADATION DU TRACEUR {} NE DOIT PAS ETRE NUL",
            .en = "DIFSOU : THE DECAY TIME OF TRACER {} MUST NOT BE ZERO"},
           k + 1);
}

}  // namespace

WaterSources::WaterSources(FlowState& state, const FlowSettings& settings, FlowFiles& files, const FeMesh& mesh)
    : state_(state),
      settings_(settings),
      mesh_(mesh),
      series_(files[FlowFile::q2dvef], sources_series, static_cast<int>(settings.sources.size()),
              settings.tracers.count(), {.fr = "SOURCES", .en = "SOURCES"}),
      area_(state.flow.hn),
      inflow_discharge_(mesh.npoin),
      inflow_renewal_(mesh.npoin) {
  check_counts(static_cast<int>(settings.sources.size()), settings.tracers.count(), series_.has_file());
  check_decay(settings.tracers.list);
  update_areas();

  std::vector<double> x, y;
  for (const PointSource& source : settings.sources) {
    x.push_back(source.x);
    y.push_back(source.y);
  }
  std::vector<NodeSource>& sources = state.forcing.point_sources;
  sources.clear();
  if (x.empty()) return;
  for (const int node : proxim(x, y, mesh)) {
    const PointSource& given = settings.sources[sources.size()];
    sources.push_back({node, given.discharge, given.has_velocity, given.u, given.v, given.tracer_values});
    sources.back().tracer_values.resize(settings.tracers.count());
  }
}

double WaterSources::debsce(int source) {
  return series_.mean_discharge(state_.clock, source).value_or(settings_.sources[source].discharge);
}

double WaterSources::trsce(int source, int tracer) {
  const std::vector<double>& given = settings_.sources[source].tracer_values;
  return series_.value(state_.clock, SeriesQuantity::tracer, source, tracer)
      .value_or(tracer < std::ssize(given) ? given[tracer] : 0.0);
}

void WaterSources::update_point_sources() {
  std::vector<NodeSource>& sources = state_.forcing.point_sources;
  for (int k = 0; k < std::ssize(sources); ++k) sources[k].discharge = debsce(k);
  for (int tracer = 0; tracer < settings_.tracers.count(); ++tracer)
    for (int k = 0; k < std::ssize(sources); ++k) sources[k].tracer_values[tracer] = trsce(k, tracer);
}

void WaterSources::update_areas() {
  vector(area_, '=', "MASBAS", area_.elm(), {.maskel = state_.masks.element_mask()}, mesh_);
  parcom(area_, InterfaceMode::sum, mesh_);
}

template <class Visit>
void WaterSources::for_active_sources(Visit visit) {
  ForcingFields& forcing = state_.forcing;
  for (auto* list : {&forcing.point_sources, &forcing.structure_sources})
    for (NodeSource& source : *list)
      if (source.node != no_point && area_[source.node] > 0.0) visit(source, list == &forcing.structure_sources);
}

bool WaterSources::add_to_flow() {
  ForcingFields& forcing = state_.forcing;
  const FlowFields& flow = state_.flow;
  forcing.smh.fill(0.0);
  forcing.withdrawn.fill(0.0);
  forcing.point_sources_on = !forcing.point_sources.empty() || !forcing.structure_sources.empty();
  if (forcing.point_sources_on && settings_.flats.masking) update_areas();

  const bool spread = settings_.schemes.source_option == SourceOption::spread;
  const double dt = state_.clock.flow_time_step;
  bool moved = false;
  for (auto* list : {&forcing.point_sources, &forcing.structure_sources})
    for (NodeSource& source : *list) source.renewal = 0.0;
  // Where elements are masked the continuity equation keeps their storage at their points, so a spread source fills
  // the whole area of its point: spread over the unmasked share it would bring as much more water as that is smaller.
  const bool keeps_dry_storage = settings_.flats.masking && settings_.flats.option != TidalFlatsOption::porosity;
  const Vector& spread_area = keeps_dry_storage ? state_.masses.v2dpar : area_;
  for_active_sources([&](NodeSource& source, bool) {
    const int node = source.node;
    const double rate = spread ? source.discharge / spread_area[node] : source.discharge;
    forcing.smh[node] += rate;
    if (rate < 0.0) forcing.withdrawn[node] -= rate;
    // What a withdrawal takes leaves with the velocity of its node, whatever velocity it is given.
    if (!source.has_velocity || source.discharge <= 0.0) return;
    source.renewal = renewal_rate(source.discharge, flow.hn[node], area_[node]);
    inflow_renewal_[node] += source.renewal;
  });
  // The inflows of a node renew at most all of its water in a step, however many they are and however much more
  // water they bring than it holds: mixing takes its velocity as far as their mean, never past it.
  for_active_sources([&](NodeSource& source, bool) {
    const int node = source.node;
    if (source.renewal == 0.0) return;
    if (inflow_renewal_[node] * dt > 1.0) source.renewal /= inflow_renewal_[node] * dt;
    forcing.fu[node] += (source.u - flow.un[node]) * source.renewal;
    forcing.fv[node] += (source.v - flow.vn[node]) * source.renewal;
    moved = true;
  });
  for_active_sources([&](const NodeSource& source, bool) { inflow_renewal_[source.node] = 0.0; });
  return moved;
}

void WaterSources::difsou() {
  for (int tracer = 0; tracer < settings_.tracers.count(); ++tracer) {
    state_.tracers[tracer].texp.fill(0.0);
    set_decay(state_.tracers[tracer], settings_.tracers.list[tracer]);
    mix_tracer(tracer);
  }
}

void WaterSources::set_decay(TracerFields& fields, const Tracer& tracer) const {
  fields.implicit_source = tracer.decay_law == DecayLaw::exponential;
  if (!fields.implicit_source) {
    if (tracer.decay_law != DecayLaw::none)
      say({.fr = "DIFSOU : LOI NON PROGRAMMEE", .en = "DIFSOU : LAW NOT IMPLEMENTED"});
    return;
  }
  const double rate = -2.3 / (tracer.decay_time * 3600.0);
  for (int node = 0; node < mesh_.npoin; ++node) fields.timp[node] = rate * state_.flow.hprop[node];
  if (fields.timp.elm() != Discretisation::linear)
    chgdis(fields.timp, Discretisation::linear, fields.timp.elm(), mesh_);
}

/// The inflows of one node mix as one, of the value ΣQ·T / ΣQ over them alone, and all their water dilutes the node's,
/// however much its sinks take. The sinks take the node's water once that has mixed, at its own value: they change no
/// concentration, and the advection books what they take. Counted into one source of the net discharge, the sinks
/// would raise the node's value above every value that enters.
void WaterSources::mix_tracer(int tracer) {
  TracerFields& fields = state_.tracers[tracer];
  fields.tscexp.fill(0.0);
  double inflow = 0.0;
  for_active_sources([&](const NodeSource& source, bool) {
    if (source.discharge <= 0.0) return;
    const double value = tracer < std::ssize(source.tracer_values) ? source.tracer_values[tracer] : 0.0;
    const double flux = source.discharge * value;
    fields.tscexp[source.node] += flux;
    inflow_discharge_[source.node] += source.discharge;
    inflow += mesh_.parallel ? flux * mesh_.parallel->fac[source.node] : flux;
  });
  fields.source_mass = global_sum(inflow) * state_.clock.flow_time_step;

  const double explicit_share = 1.0 - settings_.tracers.tracer_implicitation;
  for_active_sources([&](const NodeSource& source, bool) {
    const int node = source.node;
    if (const double discharge = std::exchange(inflow_discharge_[node], 0.0); discharge > 0.0)
      fields.tscexp[node] = fields.tscexp[node] / discharge - explicit_share * fields.tn[node];
  });
}

}  // namespace quirval::hydro
