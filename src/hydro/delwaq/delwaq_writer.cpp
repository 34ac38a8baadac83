/*
 * Sums areas, flows and optional fields over each output period and writes their means as DELWAQ
 * records, next to the volumes as they stand at the period's end. Construction writes the geometry
 * and a first volume record; qvl4del() then has to run once per time step. Each step computes the
 * new volumes, carries the old ones forward with the segment flows and takes the gap left at the
 * open boundary cells as their inflow. The sums depend on that inflow and so come after it. The
 * last step closes the series and writes the text description.
 */
#include "hydro/delwaq/delwaq_writer.h"

#include <cmath>

#include "frame/files/record_file.h"
#include "frame/stop.h"
#include "hydro/delwaq/description.h"
#include "library/elements/vectors/vector.h"
#include "library/mesh/interfaces.h"
#include "library/objects/vector_ops.h"

namespace quirval::hydro {
namespace {

/// What DELWAQ gets for an exchange that is dry or on the boundary, m².
constexpr double default_area = 10.0;

// The test is negated so that NaN, for which the comparison is false, fails as well. The fraction
// is cut off: 59.9 gives 59.
int whole_stamp(double seconds) {
  if (!(std::abs(seconds) <= std::numeric_limits<int>::max()))
    fail({.fr = "QVL4DEL : LE TEMPS {} S EST TROP GRAND POUR DELWAQ",
          .en = "QVL4DEL: THE TIME {} S IS TOO LARGE FOR DELWAQ"},
         seconds);
  return static_cast<int>(seconds);
}

}  // namespace

// Members are initialised in the order of their declaration, and that order matters here: stamp()
// reads state_ and step_unit_, and boundary_flows_ takes its size from exchanges_.
DelwaqWriter::DelwaqWriter(const FlowSettings& settings, FlowFiles& files, const FeMesh& mesh, const FlowState& state)
    : settings_(settings),
      files_(files),
      mesh_(mesh),
      state_(state),
      exchanges_(describe_exchanges(mesh, state.boundary.lihbor)),
      step_unit_(state.clock.flow_time_step < 1.0),
      start_time_(stamp()),
      record_time_(start_time_),
      volume_(allvec("VOLUME", state.flow.h.elm(), mesh.disc_table)),
      volume_check_(volume_),
      boundary_flows_(exchanges_.open_points.size()) {
  check_time_step();
  write_exchange_geometry(files, exchanges_, mesh, state.masses.v2dpar);

  // Exchanges from nsegment on belong to the open points and get the default. For a segment the
  // area is its width times the mean depth of its ends: 4 m with depths of 1 m and 2 m gives 6 m².
  add_series(FlowFile::q2ddl2, exchanges_.count(), [this](int exchange) {
    if (exchange >= mesh_.nsegment) return default_area;
    const Vector& depth = state_.flow.hprop;
    const IntVector& ends = mesh_.segments.gloseg;
    const double area = exchanges_.wet_width[exchange] * 0.5 * (depth[ends(exchange, 0)] + depth[ends(exchange, 1)]);
    return area < 1e-20 ? default_area : area;
  });
  // When stamps count steps, the flow has to be per step too: 20 m³/s with a step of 0.5 s becomes
  // 10 m³.
  add_series(FlowFile::q2ddl3, exchanges_.count(), [this](int exchange) {
    const double flow =
        exchange < mesh_.nsegment ? state_.fluxes.flodel[exchange] : boundary_flows_[exchange - mesh_.nsegment];
    return step_unit_ ? flow * state_.clock.flow_time_step : flow;
  });

  const auto tracer = [this](int k) { return [this, k](int point) { return state_.tracers[k].t[point]; }; };
  const DelwaqSettings& wanted = settings.delwaq;
  if (wanted.delwaq_salinity) add_series(FlowFile::q2ddl4, mesh.npoin, tracer(settings.tracers.salinity_tracer));
  if (wanted.delwaq_temperature) add_series(FlowFile::q2ddl8, mesh.npoin, tracer(settings.tracers.temperature_tracer));
  if (wanted.delwaq_diffusivity)
    add_series(FlowFile::q2dl10, mesh.npoin, [this](int point) { return state_.turbulence.visc[point]; });
  if (wanted.delwaq_velocity)
    add_series(FlowFile::q2ddl9, mesh.npoin,
               [this](int point) { return std::hypot(state_.fluxes.udel[point], state_.fluxes.vdel[point]); });

  update_volumes();
  // This record at the start has no counterpart in the series; the extra record that finish()
  // gives them evens out the count.
  files[FlowFile::q2ddl1].records().rewind();
  write_record(FlowFile::q2ddl1, record_time_, volume_);
}

void DelwaqWriter::add_series(FlowFile file, int size, std::function<double(int)> value) {
  files_[file].records().rewind();
  series_.push_back({file, std::vector<double>(size), std::move(value)});
}

void DelwaqWriter::qvl4del() {
  const FlowClock& clock = state_.clock;
  check_time_step();
  // Keeps the previous volumes without copying them. What volume_ holds after the swap is out of
  // date until update_volumes() overwrites it.
  std::swap(volume_, volume_check_);
  update_volumes();
  // Has to precede the sums below, because the flow series reads boundary_flows_.
  close_open_cells();
  if (clock.step_listed) report_mass_error();
  for (Series& series : series_)
    for (int k = 0; k < std::ssize(series.sum); ++k) series.sum[k] += series.value(k);

  const int period = settings_.delwaq.delwaq_period;
  if (clock.step_counter % period == 0) {
    // Volumes belong to this instant, means to the period that began `period` steps ago. With 10
    // steps of 60 s, at 1200 s the volumes are stamped 1200 and the means 600.
    record_time_ = stamp();
    write_record(FlowFile::q2ddl1, record_time_, volume_);
    for (Series& series : series_) {
      write_record(series.file, stamp(period), series.sum, 1.0 / period);
      std::ranges::fill(series.sum, 0.0);
    }
  }
  if (clock.last_step() || clock.stopping) finish();
}

int DelwaqWriter::stamp(int steps_ago) const {
  const FlowClock& clock = state_.clock;
  return step_unit_ ? clock.step_counter - steps_ago : whole_stamp(clock.flow_time - steps_ago * clock.flow_time_step);
}

// The unit of the stamps is fixed at construction, so a step that crosses 1 s would mix seconds
// and step counts in one file. A step of exactly 1 s is accepted in both modes.
void DelwaqWriter::check_time_step() const {
  const double dt = state_.clock.flow_time_step;
  if (step_unit_ && dt > 1.0) fail("DT CHANGED FROM SMALLER THAN 1 TO BIGGER THAN 1");
  if (!step_unit_ && dt < 1.0) fail("DT CHANGED FROM BIGGER THAN 1 TO SMALLER THAN 1");
  if (!step_unit_ && dt != std::trunc(dt)) fail("DT IN FRACTIONS OF SECONDS IS NOT SUPPORTED");
}

/// The volumes as the partly lumped mass matrix of the continuity equation sees them.
void DelwaqWriter::update_volumes() {
  const Vector& h = state_.flow.h;
  const double lumping = settings_.propagation.depth_mass_lumping;
  vector(volume_, '=', "MASVEC", h.elm(), {.xmul = 1.0 - lumping, .f = h, .maskel = state_.masks.element_mask()},
         mesh_);
  parcom(volume_, InterfaceMode::sum, mesh_);
  volume_.set_discretisation(Discretisation::linear, mesh_.disc_table);
  // Added after parcom(), so that the sum over the interfaces leaves this term out. With a lumping
  // of 1 the assembled term has a factor of 0 and a volume is just h times v2dpar.
  ov<"X=X+CYZ">({.x = volume_, .y = h, .z = state_.masses.v2dpar, .c = lumping});
}

void DelwaqWriter::close_open_cells() {
  const double dt = state_.clock.flow_time_step;
  // A positive flodel takes water from the segment's first point and gives it to the second.
  for (int segment = 0; segment < mesh_.nsegment; ++segment) {
    volume_check_[mesh_.segments.gloseg(segment, 0)] -= dt * state_.fluxes.flodel[segment];
    volume_check_[mesh_.segments.gloseg(segment, 1)] += dt * state_.fluxes.flodel[segment];
  }
  // What the segment flows do not explain at an open cell must have crossed the boundary: 105 m³
  // now against 100 m³ carried forward over 10 s is an inflow of 0.5 m³/s. Making the two volumes
  // equal afterwards keeps these cells out of the mass error.
  for (std::size_t cell = 0; cell < boundary_flows_.size(); ++cell) {
    const int point = exchanges_.open_points[cell];
    boundary_flows_[cell] = (volume_[point] - volume_check_[point]) / dt;
    volume_check_[point] = volume_[point];
  }
}

// The sum keeps the signs and the maximum does not: errors of 2 and -2 m³ give a maximum of 2 and
// a sum of 0.
void DelwaqWriter::report_mass_error() const {
  double largest = 0.0;
  double sum = 0.0;
  for (int point = 0; point < mesh_.npoin; ++point) {
    largest = std::max(largest, std::abs(volume_check_[point] - volume_[point]));
    sum += volume_check_[point] - volume_[point];
  }
  say({.fr = "\nQVL4DEL : ERREUR DE MASSE MAXIMUM: {}\n          SOMME SUR LES POINTS INTERIEURS: {}\n",
       .en = "\nQVL4DEL: MAXIMUM MASS ERROR: {}\n         SUM OF ERRORS ON INTERNAL POINTS: {}\n"},
      largest, sum);
}

void DelwaqWriter::write_record(FlowFile file, int stamp, std::span<const double> values, double factor) {
  record_.resize(values.size());
  std::ranges::transform(values, record_.begin(),
                         [factor](double value) { return static_cast<float>(factor * value); });
  files_[file].records().ecri2(stamp, record_);
}

/// DELWAQ wants one more record in each file: zeros for the exchanges, and for the others whatever has been summed.
void DelwaqWriter::finish() {
  const FlowClock& clock = state_.clock;
  // In seconds, rounding comes before the conversion, which would otherwise turn 3599.9999 into
  // 3599. In steps, the run ends at the stamp of the last volume record.
  const int stop_time = step_unit_ ? record_time_ : whole_stamp(std::round(clock.flow_time));
  for (Series& series : series_) {
    if (series.file == FlowFile::q2ddl2 || series.file == FlowFile::q2ddl3) std::ranges::fill(series.sum, 0.0);
    write_record(series.file, stop_time, series.sum);
  }
  const int period = settings_.delwaq.delwaq_period;
  write_delwaq_hyd(files_, settings_,
                   {.start_time = start_time_,
                    .stop_time = stop_time,
                    .record_interval = step_unit_ ? period : whole_stamp(period * clock.flow_time_step),
                    .cells = mesh_.npoin,
                    .exchanges = exchanges_.count()});
}

}  // namespace quirval::hydro
