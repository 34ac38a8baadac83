// A bed under a given flow, on which bedload and the layers are tested without their driver.
#pragma once

#include <algorithm>
#include <functional>
#include <numbers>

#include "library/objects/sums.h"
#include "sediment/bed/graded_bed.h"
#include "sediment/bed/slide.h"
#include "sediment/bed/sorting/sorting_profiles.h"
#include "sediment/bedload/bedload_step.h"
#include "sediment/bedload/shear_stress.h"
#include "sediment/setup/grain_laws.h"
#include "sediment/setup/initial_bed.h"
#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {

using namespace quirval::sediment;

using Field = std::function<double(double x, double y)>;

inline Field constant(double value) {
  return [value](double, double) { return value; };
}

/// Classes of these diameters, m, in equal shares.
inline SedimentSettings sands(std::initializer_list<double> diameters) {
  // The list of classes is emptied explicitly, so the settings hold exactly the given diameters,
  // in the order given. Tests that need ascending or reversed classes rely on that order.
  SedimentSettings settings = {.classes = {}};
  for (const double diameter : diameters) {
    settings.classes.push_back(grain_class(diameter));
    settings.classes.back().initial_fraction = 1.0 / static_cast<double>(diameters.size());
  }
  return settings;
}

/// Walls all around 2 m of still water, over `thickness` of sand.
struct Basin {
  // The members are initialised in the order of their declaration: settings and mesh first, since
  // the state is allocated from both.
  explicit Basin(SedimentSettings chosen, const Rectangle& shape = island_basin, const Field& bottom = constant(0.0),
                 double thickness = 1.0)
      : settings(std::move(chosen)),
        mesh(rectangle_mesh(shape, {.finite_volumes = true})),
        state(allocate_sediment_state(settings, mesh)) {
    // These areas are the weights of integral().
    compute_point_areas(mesh, state.areas);
    set(state.zf, bottom);
    set(state.zr, [&](double x, double y) { return bottom(x, y) - thickness; });
    set(state.water.z, [&](double x, double y) { return bottom(x, y) + 2.0; });
    init_sediment(state, settings, mesh);
    state.water.hn.fill(2.0);
    // The coefficient of whichever friction law the settings choose. The factor `a` in
    // exner_test.cpp has this 50 written into it.
    state.shear.chestr.fill(50.0);
    state.clock = {.dt = 1.0, .subiteration_dt = 1.0};
    if (settings.sorting.on) sorting.emplace(state, settings, mesh);
  }

  void set(Vector& vector, const Field& field) const {
    for (int point = 0; point < mesh.npoin; ++point) vector[point] = field(mesh.x[point], mesh.y[point]);
  }

  // The shear stress is computed here from the velocity, depth, friction coefficient and settings
  // of this moment. After a change to one of them, call this again, or tob_dunaris directly, or
  // the discharge follows the old stress.
  void set_flow(const Field& u, const Field& v = constant(0.0)) {
    set(state.water.u2d, u);
    set(state.water.v2d, v);
    set(state.water.unorm, [&](double x, double y) { return std::hypot(u(x, y), v(x, y)); });
    tob_dunaris(state, settings, {});
  }

  /// The sides at x = 0 and x = `length` become free.
  void open_ends(double length) {
    // The remainder is zero at x = 0 and x = `length`, but not between them: with a length of 10,
    // x = 10 gives 0 and x = 4 gives 4. The comparison is exact, so the ends must lie exactly on
    // these abscissae.
    const auto end_of = [&](int k) { return std::remainder(mesh.x[mesh.boundary.nbor[k]], length) == 0.0; };
    for (int k = 0; k < mesh.npbound; ++k) {
      if (end_of(k)) state.boundary.liebor[k] = state.boundary.liqbor[k] = BoundaryType::free;
      // The mask belongs to the segment from k to its successor, which is open only if both its
      // points are on an end. At a corner, the segment that runs along the wall therefore stays
      // closed although the corner point itself is free.
      state.boundary.mask[k] = end_of(k) && end_of(mesh.boundary.next(k)) ? 1.0 : 0.0;
    }
  }

  /// Moves the bottom by the evolution of each class, and updates the layers.
  void apply(const PerClass& evolution) {
    for (const Vector& of_class : evolution)
      for (int point = 0; point < mesh.npoin; ++point) state.zf[point] += of_class[point];
    // A bed of one class has no fractions to follow, so only the thickness left above the rigid
    // bed is renewed.
    if (!settings.graded_bed()) return set_erodible_thickness(state);
    if (sorting)
      sorting->cvsp_layer_update(evolution, state);
    else
      layer(evolution, state, settings.bed);
    // Comes last, because the mean diameters depend on the fractions that the update has just
    // changed.
    mean_diameters(state.layers, settings);
  }

  // One step under a frozen flow: neither the depth nor the shear stress is recomputed for the
  // moved bottom.
  void move_bedload() {
    bedload.bedload_main(state, {});
    apply(state.bedload.class_evolution);
  }

  double integral(const Vector& field) const { return dots(field, state.areas.volu2d); }

  // Declared first, so that it is in place before the other members are built and goes after them.
  ListingCapture listing;
  SedimentSettings settings;
  FeMesh mesh;
  SedimentState state;
  BedloadStep bedload{settings, mesh};
  // Empty unless the settings turn sorting on; apply() chooses between profiles and layers by
  // this.
  std::optional<SortingProfiles> sorting;
};

}  // namespace quirval::test
