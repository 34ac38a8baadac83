/*
 * Checks how init_sediment divides the erodible thickness of a bed into layers, for graded sand,
 * mud and a mixture, in fresh and continued runs. Bed joins mesh, settings and state; a test may
 * give it layers or a hook that sets a stack, then calls init and compares layers, volumes or
 * masses. As the bed is uniform over 12 m², one point stands for all of them and volumes are 12
 * times a thickness.
 */
#include "sediment/setup/initial_bed.h"

#include <gtest/gtest.h>

#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {
namespace {

using namespace sediment;

/// A bed of 12 m², of one thickness everywhere.
struct Bed {
  // The bottom level is set to the thickness, which takes the rigid bottom to lie at 0. The areas
  // must be there before init, as volumes and masses are summed with them.
  Bed(SedimentSettings bed_settings, double thickness)
      : settings(std::move(bed_settings)), state(allocate_sediment_state(settings, mesh)) {
    compute_point_areas(mesh, state.areas);
    state.zf.fill(thickness);
  }

  void give_layers(const std::vector<double>& thicknesses) {
    for (std::size_t layer = 0; layer < thicknesses.size(); ++layer)
      state.layers.thickness[layer].fill(thicknesses[layer]);
  }
  void init(const SedimentHooks& hooks = {}) { init_sediment(state, settings, mesh, hooks); }
  void expect_layers(const std::vector<double>& thicknesses) const {
    for (std::size_t layer = 0; layer < thicknesses.size(); ++layer)
      EXPECT_NEAR(state.layers.thickness[layer][5], thicknesses[layer], 1e-14) << "layer " << layer;
  }

  FeMesh mesh = rectangle_mesh();
  SedimentSettings settings;
  SedimentState state;
};

SedimentSettings graded(bool continued = false) {
  return {.classes = {{.diameter = 1e-3, .initial_fraction = 0.25}, {.diameter = 2e-3, .initial_fraction = 0.75}},
          .bed = {.layer_count = 3},
          .continued = continued};
}

SedimentSettings muddy(bool continued = false) {
  return {.classes = {{.cohesive = true}},
          .bed = {.layer_count = 3},
          .mud = {.concentration = {100.0, 200.0, 300.0}},
          .output = {.mass_balance = true},
          .continued = continued};
}

TEST(InitialBed, FitsTheDefaultLayersToTheErodibleThickness) {
  const ListingCapture listing;
  // Sand gets an active layer of at most 0.1 m with the rest below it: 1.0 gives 0.1 and 0.9. Mud
  // fills layers of 0.1 m and the last takes what remains: 0.5 gives 0.1, 0.1 and 0.3. The
  // thickness of -1e-15 stands for rounding and must give empty layers, not negative ones.
  const std::tuple<SedimentSettings, double, std::vector<double>> cases[] = {
      {graded(), 1.0, {0.1, 0.9, 0.0}},  {graded(), 0.05, {0.05, 0.0, 0.0}}, {graded(), -1e-15, {0.0, 0.0, 0.0}},
      {muddy(), 0.25, {0.1, 0.1, 0.05}}, {muddy(), 0.04, {0.04, 0.0, 0.0}},  {muddy(), 0.5, {0.1, 0.1, 0.3}}};
  for (const auto& [settings, thickness, layers] : cases) {
    Bed bed(settings, thickness);
    bed.init();
    bed.expect_layers(layers);
    EXPECT_GE(bed.state.layers.elay[5], 0.0);
  }
}

TEST(InitialBed, SplitsTheActiveLayerOffAGivenStack) {
  const ListingCapture listing;
  const auto stack = [](double top) {
    return SedimentHooks{.set_initial_composition = [top](SedimentState& state, const auto&, const auto&) {
      state.layers.nlayer.fill(2);
      state.layers.thickness[0].fill(top);
      state.layers.thickness[1].fill(5.0);
      state.layers.fractions[0][0].fill(1.0);
      state.layers.fractions[1][1].fill(1.0);
    }};
  };
  Bed bed(graded(), 1.0);
  bed.init(stack(0.3));
  // The given 0.3 m splits into 0.1 and 0.2, and the 5 m below is cut to 1.0 - 0.3 = 0.7 so that
  // the stack fits the erodible thickness.
  bed.expect_layers({0.1, 0.2, 0.7});
  EXPECT_NEAR(bed.state.layers.class_volume[0], 12 * 0.3, 1e-12);
  EXPECT_NEAR(bed.state.layers.class_volume[1], 12 * 0.7, 1e-12);

  Bed exact(graded(), 1.0);
  exact.init(stack(0.1));
  EXPECT_EQ(exact.state.layers.acladm[5], 1e-3);
  EXPECT_EQ(exact.state.layers.unladm[5], 2e-3) << "a class that the active layer lacks still counts below it";
  EXPECT_TRUE(stops_with("ACTIVE LAYER TOO BIG", [&] { Bed(graded(), 1.0).init(stack(0.05)); }));

  SedimentSettings two_layers = graded();
  two_layers.bed.layer_count = 2;
  // Splitting the top of a stack of two needs a third layer.
  EXPECT_TRUE(stops_with("MORE THAN   2 LAYERS", [&] { Bed(two_layers, 1.0).init(stack(0.3)); }));
}

TEST(InitialBed, AContinuedGradedBedKeepsALayerBelowAnEmptyOne) {
  const ListingCapture listing;
  Bed bed(graded(true), 1.0);
  bed.give_layers({0.1, 0.0, 0.9});
  for (PerLayer& fractions : bed.state.layers.fractions)
    for (Vector& fraction : fractions) fraction.fill(0.3);
  bed.init();
  EXPECT_EQ(bed.state.layers.nlayer[5], 3);
  // Two fractions of 0.3 add up to 0.6 and are scaled to a sum of 1, so each becomes 0.5.
  EXPECT_DOUBLE_EQ(bed.state.layers.avail(5, 2, 0), 0.5);
}

TEST(InitialBed, AContinuedMudBedAbsorbsRoundingOnly) {
  const ListingCapture listing;
  Bed bed(muddy(true), 0.2 - 5e-5);
  bed.give_layers({0.1, 0.1, 0.0});
  bed.init();
  bed.expect_layers({0.1, 0.1 - 5e-5, 0.0});
  // The first init left layers of 0.19995 m in all. The gap is now 2.5e-4 m, more than is put down
  // to rounding.
  bed.state.zf.fill(0.2002);
  EXPECT_TRUE(stops_with("ERROR IN INIT-MIXTE", [&] { bed.init(); }));
}

TEST(InitialBed, AMixedBedHoldsTheMassesOfItsFractions) {
  const ListingCapture listing;
  SedimentSettings settings = muddy();
  settings.classes = {{.initial_fraction = 0.6}, {.initial_fraction = 0.4, .cohesive = true}};
  settings.bed.mixed_sediment = true;
  Bed bed(settings, 0.375);
  bed.init();
  // At 40 % mud, 0.25 m of bed holds 0.1 m of mud, as much as one layer of pure mud; the other
  // 0.125 m holds 0.05 m.
  bed.expect_layers({0.25, 0.125, 0.0});
  EXPECT_NEAR(bed.state.mud.initial_mud_mass, 12 * (0.1 * 100 + 0.05 * 200), 1e-9);
  EXPECT_NEAR(bed.state.mud.initial_sand_mass, 12 * 0.225 * 2650, 1e-9);
}

}  // namespace
}  // namespace quirval::test
