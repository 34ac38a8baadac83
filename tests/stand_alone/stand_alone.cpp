// Runs one module without the flow, on the files of the working directory, as the program would if it could: the
// sediment from its file of flow results, or the wave forcing from its files of currents, levels and winds. This is
// how scripts/damage reaches the readers that a coupled run never calls. The exit status is the program's.
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/config.h"
#include "frame/listing.h"
#include "frame/stop.h"
#include "sediment/driver/sediment_module.h"
#include "sediment/setup/sediment_steering.h"
#include "waves/driver/wave_module.h"
#include "waves/forcing/forcing_series.h"

namespace quirval {
namespace {

void run_sediment() {
  sediment::SedimentFiles files = sediment::empty_sediment_files();
  sediment::SedimentSettings settings = sediment::lecdon_dunaris(files, sediment::Caller::stand_alone);
  open_files(files);
  TracingContext tracing;
  sediment::SedimentModule module(std::move(files), std::move(settings), {}, tracing);
  module.run_stand_alone();
  close_files(module.files());
}

/// Reads each named forcing file from the start, then on over the wave steps.
void run_wave_forcing() {
  using enum waves::WaveFile;
  waves::WaveModule module = waves::open_wave_module();
  const waves::WaveSettings& settings = module.settings;
  const std::pair<waves::WaveFile, waves::ForcingKind> kinds[] = {
      {odkcob, waves::ForcingKind::current}, {odkcof, waves::ForcingKind::current}, {odkmab, waves::ForcingKind::depth},
      {odkmaf, waves::ForcingKind::depth},   {odkveb, waves::ForcingKind::wind},    {odkvef, waves::ForcingKind::wind}};
  std::array<std::vector<double>, 4> values;
  for (std::vector<double>& field : values) field.assign(module.mesh.npoin, 0.0);
  const waves::ForcingFields fields{values[0], values[1], values[2]};
  for (const auto& [file, kind] : kinds) {
    if (!module.files.is_named(file)) continue;
    waves::ForcingSeries series(kind, module.files[file], module.mesh, settings, module.hooks.forcing);
    series.lecdoi(0.0, fields);
    for (int step = 1; step <= settings.number_of_wave_steps; ++step)
      series.noudon(step * settings.wave_time_step, fields);
    if (kind != waves::ForcingKind::wind) series.depth_rate(values[3]);
  }
  close_files(module.files);
}

}  // namespace
}  // namespace quirval

int main(int argc, char** argv) {
  using namespace quirval;
  const std::string_view module = argc == 2 ? argv[1] : "";
  return exit_status_of([&] {
    init_library();
    if (module == "sediment")
      run_sediment();
    else if (module == "wave-forcing")
      run_wave_forcing();
    else
      fail("USAGE: stand_alone sediment | wave-forcing");
    say({.fr = "\n\n\nFIN NORMALE DU PROGRAMME\n\n\n", .en = "\n\n\nCORRECT END OF RUN\n\n\n"});
  });
}
