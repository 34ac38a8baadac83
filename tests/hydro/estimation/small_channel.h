// A flow module on a small channel, in which each test of the estimation runs a flow model of its own.
#pragma once

#include <cmath>

#include "frame/text/text_input.h"
#include "hydro/driver/flow_module.h"
#include "hydro/estimation/estimation.h"
#include "library/results/mesh_output.h"
#include "library/results/output.h"
#include "support/cases/flow_case.h"
#include "support/listing_capture.h"

namespace quirval::test {

/// 1000 m by 100 m and 2 m deep, in one zone unless the test clears the hook. The user's files give Strickler 50.
struct SmallChannel {
  static hydro::FlowSettings usual_settings(hydro::IdentificationMethod method) {
    hydro::FlowSettings settings;
    settings.time = {.flow_time_step = 50.0, .number_of_steps = 4};
    settings.propagation.solsys = LinearSystem::coupled;
    settings.friction = {.friction_law = FrictionLaw::strickler, .friction_coefficient = 20.0};
    settings.estimation = {.estimation_keyword = "FRICTION", .identification_method = method, .zones_defined = true};
    settings.schemes.storage = {};
    // Only the first four rows are written. They answer to the four fields of `write_run`, in the
    // same order.
    for (int row = 0; row < row_of(hydro::OutputRow::first_tracer); ++row)
      settings.output.variables.push_back({.name = variable_name(compose("ROW {}", row + 1), ""), .written = row < 4});
    return settings;
  }

  explicit SmallChannel(const hydro::FlowSettings& settings)
      : flow{.files = hydro::FlowFiles(hydro::flow_module_name, hydro::flow_file_slots),
             .settings = settings,
             .mesh = rectangle_mesh({.nx = 10, .ny = 2, .dx = 100.0, .dy = 50.0},
                                    {.elm = settings.schemes.velocity.elm, .storage = settings.schemes.storage})} {
    // The state is sized from the mesh, which the initialiser list has already built.
    flow.state = allocate_flow_state(settings, flow.mesh);
    flow.hooks.estimation.zones_user = [](const FeMesh& mesh, hydro::Zones& zones) {
      zones = {1, std::vector(mesh.npoin, 0)};
    };
    // The files are opened for reading and writing because the runs fill them and the comparison
    // then reads them back through the same descriptors.
    open(hydro::FlowFile::q2dres, "Q2DRES");
    open(hydro::FlowFile::q2dref, "Q2DREF");
    open(hydro::FlowFile::q2drbi, "Q2DRBI");
    open(hydro::FlowFile::q2drfo, "Q2DRFO");
  }

  void open(hydro::FlowFile which, const char* name, FileAction action = FileAction::read_write) {
    flow.files[which] = open_file(name, action, "MOREVAND");
  }

  void list_tests(const char* text) {
    write_file("Q2DFO1", text);
    open(hydro::FlowFile::q2dfo1, "Q2DFO1", FileAction::read);
  }

  /// What a driver does before the time loop.
  void start(const hydro::EstimationRun& run) {
    // Each run begins from a fresh clock, whose step counter `write_run` takes up to the last
    // step. Without this a second run would have no step left.
    flow.state.clock = {.number_of_steps = flow.settings.time.number_of_steps,
                        .flow_time_step = flow.settings.time.flow_time_step};
    // Leaving here keeps the friction that the search has set between runs. Only a run that reads
    // the bed goes back to the user's 50.
    if (!run.reads_bed) return;
    flow.state.friction.chestr.fill(50.0);
    flow.state.flow.zf = sample(flow.mesh, Discretisation::linear, [](double x, double) { return -1e-5 * x; });
    // Called once friction and bed are in place, so that the caller finds the user's values and
    // can read or replace them.
    run.after_fonstr();
  }

  /// Writes the initial state, then the state after each call of `step`.
  void write_run(hydro::FlowFile which, const std::function<void()>& step) {
    FileDescriptor& file = flow.files[which];
    const hydro::OutputSettings& output = flow.settings.output;
    hydro::FlowFields& now = flow.state.flow;
    hydro::FlowClock& clock = flow.state.clock;
    Vector* const fields[] = {&now.u, &now.v, &now.zf, &now.h};
    const VariableSet variables{output.variables, fields, flow.mesh.npoin};
    create_dataset(file, "", output.variables);
    write_mesh(file, flow.mesh, {}, {});
    if (output.output_initial_state) write_data(file, 0.0, variables);
    while (!clock.last_step()) {
      // The time is the step number times the step rather than a running sum, so rounding does not
      // build up and the times of two runs match.
      clock.flow_time = ++clock.step_counter * clock.flow_time_step;
      // Must come before `step`, which may compute the new fields from the old ones and overwrite
      // them.
      keep_old_values(flow.state);
      step();
      // Called at each step, it writes only those that the graphic period selects, so a period of
      // 1 gives the one record per step that the estimation compares.
      ixor_desimp(file, clock.flow_time, clock.step_counter, variables, {.graphic_period = output.graphic_period});
    }
  }

  // Declared first, the directory exists before the files are opened in the constructor and is
  // destroyed after `flow`.
  ScratchDirectory directory;
  ListingCapture listing;
  hydro::FlowModule flow;
};

}  // namespace quirval::test
