/*
 * Fills the flow and wave hooks of a default Study with the coastal functions and leaves the
 * sediment hooks as they are.
 */
#include "study/study.h"

#include "frame/stop.h"
#include "study/coastal_mesh.h"
#include "study/coastal_tide.h"

namespace quirval {

Study coastal_study() {
  Study study;
  study.flow.mesh = coastal_mesh_hooks();
  study.flow.to_file = coastal_degrees;
  study.flow.read_tide = read_coastal_tide;
  study.flow.weather_without_file = [](hydro::ForcingFields&, const hydro::ForcingSettings&) {
    fail({.fr = "METEO : LE VENT ET LA PRESSION DEMANDENT LE FICHIER DE DONNEES BINAIRE 2",
          .en = "METEO: WIND AND PRESSURE NEED THE BINARY DATA FILE 2"});
  };
  // Takes corrxy from the flow's mesh hooks, which must be set before.
  study.waves = {.corrxy = study.flow.mesh.corrxy, .to_file = coastal_degrees};
  return study;
}

}  // namespace quirval
