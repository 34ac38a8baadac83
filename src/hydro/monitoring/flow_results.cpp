/*
 * Keeps a table of pointers, varsor_, that tells the output where the values of each row are. Rows
 * of the state point straight at its fields, and the others point into derived_, which this class
 * fills. The constructor links the table once; after that, preres_quirval2d is to run at each
 * step, because the maxima and the Fourier analysis build up over time, while the remaining rows
 * are computed only when they are written or listed.
 */
#include "hydro/monitoring/flow_results.h"

#include <cmath>

#include "frame/numerics/extremes.h"
#include "frame/parallel.h"
#include "frame/stop.h"
#include "library/advection/tracers/upwinding.h"
#include "library/objects/vector_ops.h"

namespace quirval::hydro {
namespace {

using enum OutputRow;

// These rows follow from the present state alone, so steps without output can skip them.
constexpr OutputRow pointwise_rows[] = {celerity,   free_surface,    froude_number,  scalar_flowrate,  flowrate_x,
                                        flowrate_y, scalar_velocity, courant_number, friction_velocity};

/// Shallower water does not count for the maxima, m.
constexpr double least_depth = 0.01;

double speed_at(const FlowFields& flow, int i) { return std::sqrt(flow.u[i] * flow.u[i] + flow.v[i] * flow.v[i]); }

}  // namespace

FlowResults::FlowResults(const FlowSettings& settings, const FeMesh& mesh, FlowState& state)
    : settings_(settings), mesh_(mesh), state_(state), varsor_(derived_.size()) {
  // Points count from 0 here and from 1 in the message.
  for (const int point : settings.monitoring.listed_points)
    if (point < 0 || point >= mesh.npoin)
      fail({.fr = "LE POINT {} DE LA LISTE DE POINTS N'EST PAS DANS LE MAILLAGE",
            .en = "POINT {} OF THE LIST OF POINTS IS NOT IN THE MESH"},
           point + 1);
  if (!settings.monitoring.fourier_periods.empty())
    fourier_.emplace(settings.monitoring, mesh.npoin, settings.time.flow_time_step);
  // Must follow the creation of fourier_, since the table takes addresses inside it.
  link_state();
  // Rows that are asked for but have no field get their vector now, so the table has no null
  // pointer for them before the first step.
  for (int row = 0; row < std::ssize(derived_); ++row)
    if (varsor_[row] == nullptr && settings.output.asked(OutputRow{row})) derived(OutputRow{row});
}

// Stores addresses of elements of tracers, prive and varcl. These containers must not grow or
// shrink afterwards, or the pointers would dangle.
void FlowResults::link_state() {
  const std::pair<OutputRow, Vector*> fields[] = {
      {velocity_u, &state_.flow.u},
      {velocity_v, &state_.flow.v},
      {depth, &state_.flow.h},
      {bottom, &state_.flow.zf},
      {turbulent_energy, &state_.turbulence.ak},
      {dissipation, &state_.turbulence.ep},
      {viscosity, &state_.turbulence.visc},
      {wind_x, &state_.forcing.windx},
      {wind_y, &state_.forcing.windy},
      {air_pressure, &state_.forcing.patmos},
      {bottom_friction, &state_.friction.chestr},
  };
  for (const auto& [row, field] : fields) varsor_[row_of(row)] = field;
  // The first tracer thus appears in two rows, this one and first_tracer, which share one vector.
  if (!state_.tracers.empty()) varsor_[row_of(ex_tracer)] = &state_.tracers[0].t;
  // Fields beyond the row private_4 get no pointer here.
  for (int k = 0; k < std::ssize(state_.prive) && row_of(private_1) + k <= row_of(private_4); ++k)
    varsor_[row_of(private_1) + k] = &state_.prive[k];

  // The order of these additions fixes the row numbers, which must agree with
  // settings_.output.variables. With two tracers and one period, first_tracer and the next row
  // hold tracers, then come the amplitude and the phase, then the additional fields.
  for (TracerFields& tracer : state_.tracers) varsor_.push_back(&tracer.t);
  for (int k = 0; k < std::ssize(settings_.monitoring.fourier_periods); ++k)
    varsor_.insert(varsor_.end(), {&fourier_->ampl(k), &fourier_->phas(k)});
  for (Vector& additional : state_.varcl) varsor_.push_back(&additional);
}

// Later calls return the same vector with its contents, which the maxima rely on. A call for a row
// of the state would turn its pointer away from the field.
Vector& FlowResults::derived(OutputRow row) {
  Vector& values = derived_[row_of(row)];
  if (values.empty()) values = zero_vector("OUTPUT", Discretisation::linear, mesh_.disc_table);
  varsor_[row_of(row)] = &values;
  return values;
}

std::vector<bool> FlowResults::variables_to_read() const {
  std::vector<bool> wanted(settings_.output.variables.size());
  for (const OutputRow row : {velocity_u, velocity_v, depth, free_surface, bottom}) wanted[row_of(row)] = true;
  wanted[row_of(turbulent_energy)] = wanted[row_of(dissipation)] = settings_.turbulence.keps_on();
  wanted[row_of(viscosity)] = settings_.turbulence.iturb != TurbulenceModel::constant_viscosity;
  // Relies on the tracers having consecutive rows from first_tracer on.
  std::fill_n(wanted.begin() + row_of(first_tracer), state_.tracers.size(), true);
  return wanted;
}

void FlowResults::preres_quirval2d(const OutputSchedule& schedule) {
  const FlowClock& clock = state_.clock;
  track_maximum(high_water_mark, high_water_time);
  track_maximum(highest_velocity, highest_velocity_time);
  // Set after both calls above, so that the first graphic step still writes start values. If that
  // step is 10, comparisons begin at step 11.
  maxima_started_ = clock.step_counter >= settings_.output.first_graphic_step;
  if (clock.last_step()) print_listed_points();

  const bool writes = schedule.writes(clock.step_counter);
  const bool lists = schedule.lists(clock.step_counter);
  for (const OutputRow row : pointwise_rows) {
    const OutputVariable& variable = settings_.output.variables[row_of(row)];
    if ((writes && variable.written) || (lists && variable.listed)) derive(row);
  }
  // The sum goes to private_1, so it is formed only in an oil spill run that asks for this row.
  if ((writes || lists) && settings_.particles.oil_spill && settings_.output.asked(private_1)) sum_tracers();

  // Runs at each step, whether or not there is output, since the analysis needs the whole series
  // of depths.
  if (fourier_) {
    fourier_->fourier_analysis(clock.flow_time, clock.flow_time_step, state_.flow.h, state_.flow.zf,
                               clock.last_step() || clock.stopping);
    if (clock.last_step()) fourier_->print_listed_points();
  }
}

void FlowResults::derive(OutputRow row) {
  const FlowFields& flow = state_.flow;
  const double gravity = settings_.forcing.gravity;
  Vector& values = derived(row);
  const auto set = [&](auto formula) {
    for (int i = 0; i < mesh_.npoin; ++i) values[i] = formula(i);
  };
  switch (row) {
    // A negative depth counts as 0, which keeps the root real.
    case celerity: return set([&](int i) { return std::sqrt(gravity * std::max(flow.h[i], 0.0)); });
    case free_surface: return set([&](int i) { return flow.h[i] + flow.zf[i]; });
    case froude_number:
      // The floor of 1e-8 m avoids a division by zero at dry points.
      return set([&](int i) { return speed_at(flow, i) / std::sqrt(gravity * std::max(flow.h[i], 1e-8)); });
    case scalar_flowrate: return set([&](int i) { return speed_at(flow, i) * flow.h[i]; });
    case flowrate_x: return set([&](int i) { return flow.u[i] * flow.h[i]; });
    case flowrate_y: return set([&](int i) { return flow.v[i] * flow.h[i]; });
    case scalar_velocity: return set([&](int i) { return speed_at(flow, i); });
    case friction_velocity:
      // The stress over the density is CF u² / 2, and its root is the friction velocity: a cf of
      // 0.005 at 2 m/s gives 0.05 · 2 = 0.1 m/s.
      return set([&](int i) { return std::sqrt(0.5 * state_.friction.cf[i]) * speed_at(flow, i); });
    // Of the rows in pointwise_rows, only courant_number arrives here. Its maximum is printed even
    // if the row is derived just for writing.
    default:
      cflpsi(values, {flow.u, flow.v, state_.clock.flow_time_step, state_.masks.element_mask()}, Discretisation::linear,
             mesh_);
      say({.fr = "PRERES : NOMBRE DE COURANT MAXIMUM :{G16.7}", .en = "PRERES: MAXIMUM COURANT NUMBER: {G16.7}"},
          global_max(max_and_index(values).value));
  }
}

void FlowResults::sum_tracers() {
  if (state_.tracers.empty()) return;
  // Takes the vector from the table, so the sum overwrites the first private field if the state
  // has one.
  const std::span<double> total = variables().values(row_of(private_1));
  ov<"X=0">({.x = total});
  for (const TracerFields& tracer : state_.tracers) ov<"X=X+Y">({.x = total, .y = tracer.t});
}

void FlowResults::track_maximum(OutputRow value_row, OutputRow time_row) {
  // Value and time are kept together: asking for either row updates both.
  if (!settings_.output.asked(value_row) && !settings_.output.asked(time_row)) return;
  const FlowFields& flow = state_.flow;
  const bool of_level = value_row == high_water_mark;
  Vector& maximum = derived(value_row);
  Vector& time = derived(time_row);
  for (int i = 0; i < mesh_.npoin; ++i) {
    const double value = of_level ? flow.h[i] + flow.zf[i] : speed_at(flow, i);
    // Written as a negation so that a value that is not a number leaves the maximum alone. With
    // the bottom at 2 m and 0.005 m of water, the level 2.005 does not replace 2, as the water is
    // too shallow.
    if (maxima_started_ && !(value > maximum[i] && flow.h[i] > least_depth)) continue;
    // Until the start, each call resets the level to the bottom and the speed to 0, so a point
    // that stays dry ends with its bottom level.
    const double start_value = of_level ? flow.zf[i] : 0.0;
    maximum[i] = maxima_started_ ? value : start_value;
    time[i] = state_.clock.flow_time;
  }
}

void FlowResults::print_listed_points() const {
  const MonitoringSettings& monitoring = settings_.monitoring;
  for (const OutputRow row : {high_water_mark, high_water_time, highest_velocity, highest_velocity_time}) {
    const OutputVariable& variable = settings_.output.variables[row_of(row)];
    if (!variable.written || monitoring.listed_points.empty()) continue;
    say("\n\n\n{A16}\n", variable.name);
    // Reads derived_ directly, because link_state gives these four rows no field of the state.
    for (std::size_t k = 0; k < monitoring.listed_points.size(); ++k)
      say("{A32} : {}", monitoring.listed_point_name(k), derived_[row_of(row)][monitoring.listed_points[k]]);
  }
}

}  // namespace quirval::hydro
