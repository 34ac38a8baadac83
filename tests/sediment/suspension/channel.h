// A straight channel with a uniform flow, on which the suspension and its balances are tested without their driver.
#pragma once

#include "sediment/setup/grain_laws.h"
#include "sediment/setup/initial_bed.h"
#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {

using namespace quirval::sediment;

/// 100 m by 20 m, and 2 m deep. The water is at rest between walls until `set_flow` and `open_ends` are called.
struct Channel {
  static constexpr double length = 100.0, width = 20.0, area = length * width, depth = 2.0;

  /// `bed` is the erodible thickness, m.
  explicit Channel(SedimentSettings chosen, double bed = 1.0, const SedimentHooks& hooks = {})
      : settings(std::move(chosen)), state(allocate_sediment_state(settings, mesh)) {
    compute_point_areas(mesh, state.areas);
    state.zr.fill(-bed);
    init_sediment(state, settings, mesh, hooks);
    uniform_concentrations(state, settings, mesh);
    state.water.hn.fill(depth);
    state.shear.mu.fill(1.0);
    state.shear.ksp.fill(3.0 * settings.classes[0].diameter);
    state.shear.ksr.fill(0.02);
    state.shear.ks.fill(0.05);
    state.clock = {.number_of_steps = 1000000, .dt = 1.0, .subiteration_dt = 1.0, .suspension_due = true};
  }

  /// Along x, m/s, with its stress on the bed, N/m².
  void set_flow(double speed, double stress) {
    state.water.u2d.fill(speed);
    state.water.unorm.fill(speed);
    state.shear.tob.fill(stress);
  }

  /// The concentration is prescribed at x = 0, the first liquid boundary, and free at the other end.
  void open_ends() {
    state.boundary.liquid_boundary_count = 2;
    for (int k = 0; k < mesh.npbound; ++k) {
      const double x = mesh.x[mesh.boundary.nbor[k]];
      if (x > 0.0 && x < length) continue;
      state.boundary.numliq[k] = x == 0.0 ? 0 : 1;
      state.boundary.licbor[k] = x == 0.0 ? BoundaryType::prescribed : BoundaryType::free;
    }
  }

  /// The number that follows the last `label` in the listing.
  double listed(std::string_view label) const {
    const std::size_t at = listing.text().rfind(label);
    return at == std::string::npos ? NAN : std::stod(listing.text().substr(at + label.size()));
  }

  ListingCapture listing;
  FeMesh mesh = rectangle_mesh({.nx = 10, .ny = 2, .dx = 10.0, .dy = 10.0, .jitter = 0.15});
  SedimentSettings settings;
  SedimentState state;
};

inline SedimentSettings fine_sand() { return {.classes = {grain_class(2e-4)}, .suspension = {.on = true}}; }

/// Layers of 100, 200, 300... kg/m³ that erode above 0.25, 0.5, 0.75... N/m².
inline SedimentSettings layered_mud(int layer_count) {
  SedimentSettings settings = {.classes = {{.diameter = 2e-5, .settling_velocity = 1e-3, .cohesive = true}},
                               .suspension = {.on = true},
                               .bed = {.layer_count = layer_count},
                               .mud = {.concentration = {}, .critical_stress = {}, .mass_transfer = {}}};
  for (int layer = 1; layer <= layer_count; ++layer) {
    settings.mud.concentration.push_back(100.0 * layer);
    settings.mud.critical_stress.push_back(0.25 * layer);
    settings.mud.mass_transfer.push_back(1e-3);
  }
  return settings;
}

inline SedimentSettings sand_and_mud() {
  SedimentSettings settings = layered_mud(2);
  settings.classes.insert(settings.classes.begin(), grain_class(2e-4));
  settings.classes[sand_class].initial_fraction = 0.1;
  settings.classes[mud_class].initial_fraction = 0.9;
  settings.bed.mixed_sediment = true;
  return settings;
}

}  // namespace quirval::test
