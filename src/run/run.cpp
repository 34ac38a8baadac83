/*
 * Runs a whole case in order: read the flow's steering file, open its files, set the module up,
 * attach the sediment and wave modules that the settings ask for, compute, close and report. The
 * coupled modules live in run itself, and the driver receives pointers to them.
 */
#include "run/run.h"

#include <optional>

#include "frame/config.h"
#include "frame/stop.h"
#include "hydro/driver/flow_driver.h"
#include "hydro/setup/flow_steering.h"
#include "run/banners.h"
#include "run/coupled_sediment.h"
#include "run/coupled_waves.h"

namespace quirval {
namespace {

hydro::FlowModule read_flow_module(const Study& study) {
  hydro::FlowFiles files(hydro::flow_module_name, hydro::flow_file_slots);
  hydro::FlowSettings settings = hydro::lecdon_quirval2d(files);
  return {.files = std::move(files), .settings = std::move(settings), .hooks = study.flow};
}

void estimate(hydro::FlowModule& flow, TracingContext& tracing, hydro::CoupledModules coupled) {
  print_estimation_banner();
  // Called for each computation that the identification asks for; every call builds a fresh driver
  // over the same flow module.
  hydro::identify_parameters(flow, [&](const hydro::EstimationRun& run) {
    if (run.adjoint != nullptr)
      print_adjoint_banner();
    else
      print_flow_banner();
    hydro::FlowDriver(flow, tracing, coupled, run).quirval2d();
  });
}

}  // namespace

void run(const Study& study) {
  init_library();
  const DateTime start = clock_stamp();

  print_flow_banner();
  hydro::FlowModule flow = read_flow_module(study);
  const hydro::CouplingSettings& coupling = flow.settings.coupling;
  UnitCounter units;
  // Coupled modules share one unit counter with the flow, whereas a flow alone gets none.
  open_files(flow.files, coupling.with_sediment() || coupling.with_waves() ? &units : nullptr);
  hydro::point_quirval2d(flow);

  TracingContext tracing;
  hydro::CoupledModules coupled;
  // Declared after flow and tracing, to which it keeps references, so it is destroyed before them.
  std::optional<CoupledSediment> sediment;
  if (coupling.with_sediment()) {
    print_sediment_banner();
    coupled.sediment = &sediment.emplace(flow, study.sediment, units, tracing);
  }

  std::optional<CoupledWaves> waves;
  if (coupling.with_waves()) {
    print_wave_banner();
    coupled.waves = &waves.emplace(study.waves, units, tracing, flow.mesh.npoin, coupling.wave_coupling_period);
  }

  if (flow.settings.estimation.wanted())
    estimate(flow, tracing, coupled);
  else
    hydro::FlowDriver(flow, tracing, coupled).quirval2d();

  if (waves) waves->close();
  close_files(flow.files, true);
  if (sediment) sediment->close();
  say({.fr = "\n\n\nFIN NORMALE DU PROGRAMME\n\n\n", .en = "\n\n\nCORRECT END OF RUN\n\n\n"});
  elapsed_time(start, clock_stamp());
}

}  // namespace quirval
