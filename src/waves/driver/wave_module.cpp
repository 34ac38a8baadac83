/*
 * Builds the module that the driver works on. `open_wave_module` reads the steering file, gathers
 * files, settings and outputs in one object, opens the files and only then lets `point` read the
 * meshes, which needs the geometry file open.
 */
#include "waves/driver/wave_module.h"

#include "library/mesh/setup/allocation.h"
#include "waves/output/progress.h"
#include "waves/setup/wave_steering.h"

namespace quirval::waves {
namespace {

// The frame is as wide as the title in the language in use.
void say_boxed(const Text& title) { say_framed(title, static_cast<int>(title.str().size())); }

void point(WaveModule& module) {
  say_boxed({.fr = "* CONSTRUCTION DES POINTEURS: *", .en = "*     MEMORY ORGANISATION     *"});
  MorevanReader& geometry = module.files[WaveFile::odkgeo].morevan();
  const CoordinateOptions coordinates{.corrxy = module.hooks.corrxy};
  module.mesh = almesh(geometry, {}, coordinates);
  // `finish_if_due` dereferences `mesh3d` under this same setting, so the two conditions must
  // change together.
  if (module.settings.output.write_global_result)
    module.mesh3d = almesh(
        geometry, {.name = "MESH3D", .elm = Discretisation::prism, .nplan = module.settings.grid.nplan}, coordinates);
  say_boxed({.fr = "* FIN DE L'ALLOCATION DE LA MEMOIRE  : *", .en = "*    END OF MEMORY ORGANIZATION:    *"});
}

}  // namespace

WaveModule open_wave_module(const WaveHooks& hooks, UnitCounter* units) {
  WaveFiles files(wave_module_name, wave_file_slots);
  auto [settings, outputs] = lecdon_ondrake(files);
  WaveModule module{std::move(files), std::move(settings), std::move(outputs), hooks};
  open_files(module.files, units);
  point(module);
  return module;
}

}  // namespace quirval::waves
