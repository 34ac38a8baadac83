/*
 * Moves sand of several classes and checks that each class keeps its own volume, whether the bed
 * is stored as layers or as vertical profiles of fractions. Long runs from stirred_basin cover the
 * whole chain of bedload, slide and bed update. The other tests build small beds or profiles by
 * hand and pass them straight to a single routine, so that the expected volumes can be worked out
 * on paper or measured just before the call. Tolerances are close to rounding, because volume has
 * to be conserved and not merely approximated.
 */
#include "basin.h"
#include "frame/morevan/header.h"
#include "sediment/bed/sorting/active_thickness.h"
#include "sediment/bed/sorting/compression.h"
#include "sediment/bed/sorting/profile_update.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

/// 200 steps of an eddy over a mound, which is too steep for a friction angle of 5 degrees.
std::unique_ptr<Basin> stirred_basin(const SedimentSettings& settings) {
  // The mound is 0.25 m high with its top at (2, 3). Its steepest slope, one metre from the top,
  // is 0.25 exp(-0.5) = 0.15, against tan 5° = 0.087, so the slide has work to do from the first
  // step.
  const Field mound = [](double x, double y) {
    return 0.25 * std::exp(-0.5 * (std::pow(x - 2, 2) + std::pow(y - 3, 2)));
  };
  auto basin = std::make_unique<Basin>(settings, island_basin, mound);
  // A rotation about (5, 3), off the top of the mound, with no divergence of its own.
  basin->set_flow([](double, double y) { return 0.3 * (3.0 - y); }, [](double x, double) { return 0.2 * (x - 5.0); });
  for (int step = 0; step < 200; ++step) {
    basin->move_bedload();
    if (!settings.bed.sediment_slide) continue;
    // The slide starts from the bottom that bedload has just moved. maxslope only reports an
    // evolution for each class; the bottom and the layers change in apply().
    maxslope(basin->state, 5.0, basin->mesh);
    basin->apply(basin->state.evolution.zfcl_ms);
  }
  return basin;
}

// One run has neither a constant active layer nor a slide, the other has both. Each is repeated
// with the classes reversed, which may change the order of the sums but not the bottom.
TEST(GradedBed, KeepsEveryClassInAClosedBasinWhateverTheirOrder) {
  for (const bool constant_layer : {false, true}) {
    SedimentSettings settings = sands({2e-4, 5e-4, 1e-3});
    settings.bed = {.constant_active_layer = constant_layer, .sediment_slide = constant_layer};
    const auto basin = stirred_basin(settings);
    std::ranges::reverse(settings.classes);
    const auto reversed = stirred_basin(settings);

    const SedimentState& state = basin->state;
    // Each class starts with a third of 56 m² times 1 m of sand, 18.67 m³. Dividing by it makes
    // the tolerance relative.
    for (const double volume : state.layers.class_volume) EXPECT_NEAR(volume / (56.0 / 3.0), 1.0, 1e-10);
    // The shares start at 0.333, so this shows that the grains were really sorted; without it a
    // bed that never moved would pass the test of volumes.
    EXPECT_GT(std::ranges::max(state.layers.fractions[0][0]), 0.34);
    for (int point = 0; point < basin->mesh.npoin; ++point) {
      // The two layers together must fill the sand exactly, from the rigid bed to the bottom.
      EXPECT_NEAR(state.layers.es(point, 0) + state.layers.es(point, 1), state.zf[point] - state.zr[point], 1e-12);
      EXPECT_NEAR(state.zf[point], reversed->state.zf[point], 1e-11);
    }
  }
}

// The 0.18 m of sand are an active layer of 0.1 m, in equal shares, over strata of 0.01, 0.02 and
// 0.05 m. Each erosion must refill the active layer from the strata beneath, in order, with the
// grains they hold.
TEST(GradedBed, DrawsOnAsManyStrataAsItNeeds) {
  SedimentSettings settings = sands({2e-4, 5e-4});
  settings.bed.layer_count = 4;
  Basin basin(settings, {}, constant(0.0), 0.18);
  BedLayers& layers = basin.state.layers;
  layers.nlayer.fill(4);
  for (const auto& [k, thickness, fine] : {std::tuple{1, 0.01, 1.0}, {2, 0.02, 0.0}, {3, 0.05, 0.2}}) {
    layers.thickness[k].fill(thickness);
    layers.fractions[0][k].fill(fine);
    layers.fractions[1][k].fill(1.0 - fine);
  }
  const auto erode = [&](double fine, double coarse) {
    PerClass& evolution = basin.state.bedload.class_evolution;
    evolution[0].fill(-fine);
    evolution[1].fill(-coarse);
    basin.apply(evolution);
  };
  // The active layer lacks 0.04 m. It takes the whole first stratum (0.01, all fine), the whole
  // second (0.02, no fine) and 0.01 of the third, a fifth of it fine. With the 0.01 of fine grains
  // left on top, that makes 0.022 m in 0.1 m, and 0.04 m of the third stratum remain.
  erode(0.04, 0.0);
  EXPECT_EQ(layers.nlayer[0], 2);
  EXPECT_NEAR(layers.avail(0, 0, 0), (0.01 + 0.01 + 0.2 * 0.01) / 0.1, 1e-14);
  EXPECT_NEAR(layers.estrat[0], 0.04, 1e-15);
  EXPECT_EQ(layers.es(0, 2) + layers.es(0, 3), 0.0);

  // Of 0.14 m of sand 0.08 m are left, less than a full active layer, so the last stratum is used
  // up and a single layer remains, with 0.022 + 0.008 = 0.03 m of fine grains.
  erode(0.0, 0.06);
  EXPECT_EQ(layers.nlayer[0], 1);
  EXPECT_NEAR(layers.avail(0, 0, 0), (0.022 + 0.2 * 0.04) / 0.08, 1e-14);

  // A negative erosion is a deposit. The sand is 0.11 m thick again, enough for a second layer,
  // while the fine class keeps its 0.03 m over the 12 m² of the basin.
  erode(0.0, -0.03);
  EXPECT_EQ(layers.nlayer[0], 2);
  EXPECT_NEAR(layers.class_volume[0], 0.03 * 12.0, 1e-13);
  // This asks for 0.05 m of the fine class where 0.03 m are left.
  EXPECT_TRUE(stops_with("TOO MUCH EROSION AT POINT J=1", [&] { erode(0.05, 0.06); }));
}

// The three points have equal areas, so what point 1 loses goes half to each neighbour. From 4 m,
// a drop of 2 leaves 2 m beside 1 m, the slope of 1 that 45 degrees allow. With the rigid bed at
// 3.5 m only 0.5 m can slide. Both cases start from the same bottom, since maxslope does not move
// it.
TEST(Slide, FlattensToTheFrictionAngleOrTheRigidBed) {
  const FeMesh mesh = make_mesh({.x = {0.0, 1.0, 0.0}, .y = {0.0, 0.0, 1.0}, .triangles = {{0, 1, 2}}});
  SedimentState state = allocate_sediment_state({.bed = {.sediment_slide = true}}, mesh);
  compute_point_areas(mesh, state.areas);
  state.zf[1] = 4.0;
  for (const auto& [rigid, drop] : {std::pair{-10.0, 2.0}, {3.5, 0.5}}) {
    state.zr[1] = rigid;
    maxslope(state, 45.0, mesh);
    EXPECT_NEAR(state.evolution.slide[1], -drop, 1e-12);
    EXPECT_NEAR(state.evolution.slide[0], drop / 2.0, 1e-12);
  }
}

// Levels are given from the bottom up; the second class takes what the first leaves of 1.
Profile two_class_profile(std::initializer_list<std::array<double, 2>> levels) {
  Profile profile(2, 200);
  for (const auto& [elevation, first] : levels) profile.append(elevation, std::array{first, 1.0 - first});
  return profile;
}

// Over a section 1 m thick with a linear fraction, the first class has the volume 0.5 (lower +
// upper). From 0.3 to 0.8 this is 0.55, and taking 0.375 leaves 0.175. No case takes more of a
// class than the section holds.
TEST(SortingProfile, ChangesEachClassByItsOwnEvolution) {
  for (const auto& [lower, upper] : {std::pair{0.0, 1.0}, {1.0, 0.0}, {0.3, 0.8}, {0.5, 0.5}})
    for (const auto& change : {std::array{-0.375, 0.0}, {-0.1, 0.1}, {0.2, -0.1}, {0.05, -0.3}}) {
      Profile profile = two_class_profile({{0.0, lower}, {1.0, upper}});
      const double first = 0.5 * (lower + upper);
      // The fractions add up to 1, so the thickness changes by the sum of both changes: 0.2 and
      // -0.1 give 1.1 m, and an even exchange keeps 1 m.
      update_profile(profile, change, 1.0 + change[0] + change[1], {});
      EXPECT_NEAR(profile.total_volume(0), first + change[0], 1e-12);
      EXPECT_NEAR(profile.total_volume(1), 1.0 - first + change[1], 1e-12);
      EXPECT_NEAR(profile.elevation(0), 0.0, 1e-12);
    }
}

TEST(SortingProfile, CompressionKeepsTheCorners) {
  Profile profile = two_class_profile({{0.0, 0.0}, {1.0, 0.5}, {2.0, 1.0}, {3.0, 0.6}, {4.0, 0.2}});
  // The points at 1 and 3 m lie on the straight lines between their neighbours and can go; the
  // peak at 2 m cannot.
  cvsp_compress_dp(profile, {});
  ASSERT_EQ(profile.size(), 3);
  EXPECT_EQ(profile.elevation(1), 2.0);
  // Between 1 and 3 m the first class holds 0.75 + 0.8 = 1.55 m, a mean fraction of 0.775 over the
  // 2 m.
  EXPECT_NEAR(integrate_vol_er(profile, 3.0, 1.0, {})[0], 0.775, 1e-14);
  // Unlike the simplification above, this resamples the profile, here to more points than it had,
  // and must keep the 1.0 + 1.2 = 2.2 m of the first class.
  compress_brut(profile, {.pro_max_max = 28});
  EXPECT_EQ(profile.size(), 14);
  EXPECT_NEAR(profile.total_volume(0), 2.2, 1e-12);
}

TEST(SortingProfile, ThinningKeepsEachClass) {
  // Thin deposits of alternating composition, each too thin for the simplification to keep it.
  Profile layered(2, 200);
  // The spacing grows with the level, up to a top at 0.014 m, and the first fraction jumps between
  // 0.5, 0.9, 0.2 and 0.6.
  for (int level = 0; level < 120; ++level)
    layered.append(1e-6 * level * level, std::array{0.5 + 0.4 * (level % 3 == 0) - 0.3 * (level % 7 == 0), 0.0});
  for (int level = 0; level < layered.size(); ++level) layered.fractions(level)[1] = 1.0 - layered.fractions(level)[0];
  const double first = layered.total_volume(0), second = layered.total_volume(1);
  const struct {
    int room;
    bool resampled;
  } cases[] = {{200, false}, {28, true}};
  for (const auto& [room, resampled] : cases) {
    Profile profile = layered;
    cvsp_compress_dp(profile, {.pro_max_max = room});
    EXPECT_LT(profile.size(), layered.size());
    // With room for 200 points the simplified profile is kept. With room for 28 it does not fit
    // and is resampled, which shows as exactly 14 points.
    EXPECT_EQ(profile.size() == 14, resampled);
    EXPECT_NEAR(profile.total_volume(0), first, 1e-15);
    EXPECT_NEAR(profile.total_volume(1), second, 1e-15);
    // The volumes must not be made good with fractions that are negative or do not add up to 1.
    for (int level = 0; level < profile.size(); ++level) {
      EXPECT_NEAR(profile.fractions(level)[0] + profile.fractions(level)[1], 1.0, 1e-15);
      EXPECT_GE(profile.fractions(level)[0], 0.0);
      EXPECT_GE(profile.fractions(level)[1], 0.0);
    }
  }
}

TEST(SortingProfile, ErosionKeepsTheOtherClassesUnderThinDeposits) {
  // Thin deposits over a thick section, each holding less of the eroded class than counts as none on its own.
  Profile profile(3, 200);
  profile.append(0.0, std::array{0.5, 0.3, 0.2});
  profile.append(1.0, std::array{0.5, 0.3, 0.2});
  // Forty deposits of 1e-10 m, with about 0.45e-10 m of the first class in each. The erosion of
  // 0.1 m has to pass through them all into the thick section; discarding them as empty would lose
  // about 2e-9 m of the other classes, far above the tolerance.
  for (int level = 1; level <= 40; ++level)
    profile.append(1.0 + 1e-10 * level, level % 2 ? std::array{0.3, 0.5, 0.2} : std::array{0.6, 0.1, 0.3});
  const ClassValues before = class_volumes(profile);
  const double erosion = 0.1;
  cvsp_rm_fraction(profile, 0, erosion, {});
  const ClassValues after = class_volumes(profile);
  EXPECT_NEAR(after[0], before[0] - erosion, 1e-14);
  EXPECT_NEAR(after[1], before[1], 1e-14);
  EXPECT_NEAR(after[2], before[2], 1e-14);
}

TEST(SortingProfile, CleaningKeepsEachClass) {
  // A point within a hair of the one below it, with the same fractions, is left out: at the top, and inside.
  using Level = std::pair<double, double>;  // elevation, fraction of the first class
  const std::vector<Level> hair_on_top = {{0.0, 0.5}, {0.3, 0.9}, {0.5, 0.1},
                                          {0.7, 0.6}, {1.0, 0.2}, {1.0 + 5e-11, 0.2}};
  const std::vector<Level> hair_inside = {{0.0, 0.5},         {0.3, 0.9}, {0.5, 0.1},
                                          {0.5 + 5e-11, 0.1}, {0.7, 0.6}, {1.0, 0.2}};
  for (const std::vector<Level>& levels : {hair_on_top, hair_inside}) {
    Profile profile(2, 200);
    for (const auto& [elevation, first] : levels) profile.append(elevation, std::array{first, 1.0 - first});
    const ClassValues before = class_volumes(profile);
    // The hair holds some 1e-11 m of a class, well above the tolerance of 1e-15, so its volume has
    // to be made up elsewhere when the point goes.
    cvsp_clean_profile(profile, {});
    EXPECT_EQ(profile.size(), 5);
    EXPECT_NEAR(profile.total_volume(0), before[0], 1e-15);
    EXPECT_NEAR(profile.total_volume(1), before[1], 1e-15);
  }
}

TEST(SortedBed, TakesItsActiveThicknessFromTheChosenFormula) {
  SedimentSettings settings = sands({2e-4, 1e-3});
  // The classes are 0.2 and 1 mm in equal shares, with a mean of 0.6 mm: 5e-3 is five times the
  // coarser diameter and 1.8e-3 three times the mean.
  for (const auto& [formula, thickness] : {std::pair{0, 0.1}, {1, 5e-3}, {3, 2e-4}, {5, 8.4e-4 / 0.6}, {6, 1.8e-3}}) {
    settings.sorting.alt_formula = formula;
    EXPECT_NEAR(cvsp_dynamic_alt(std::array{0.5, 0.5}, 0.0, settings), thickness, 1e-15);
  }
  // Equal diameters are refused too: the order must be strictly ascending.
  EXPECT_TRUE(stops_with("ASCENDING ORDER", [] { require_ascending_classes(sands({1e-3, 1e-3}).classes); }));
}

TEST(SortedBed, KeepsItsClassesAndWritesItsFiles) {
  const ScratchDirectory scratch;
  SedimentSettings settings = sands({2e-4, 5e-4, 1e-3});
  settings.sorting = {.on = true, .cvsp_nodes = {11}, .cvsp_result_output = true};
  const auto basin = stirred_basin(settings);
  for (const double volume : basin->state.layers.class_volume) EXPECT_NEAR(volume / (56.0 / 3.0), 1.0, 1e-10);
  EXPECT_GT(std::ranges::max(basin->state.layers.fractions[0][0]), 0.34);

  // With a time step of 1 s, step 3600 gives the 3600 s in the file names. The next move then
  // writes the files.
  basin->state.clock.step = 3600;
  basin->state.clock.profile_output_step = true;
  basin->move_bedload();
  // Node 11, counted from 0 in the settings, is point 12 in the name.
  EXPECT_TRUE(read_file("00001_V_______12_T___3600.0000____.VSP.CSV").starts_with(" J K FD50(I) AT PRO_D(K_I)"));
  EXPECT_EQ(std::ranges::count(read_file("VSP_______12_T___3600.0000____.LAY.CSV"), '\n'), 1 + 3 * 3);
  RecordFile file("DNRVSP", FileAction::read);
  const MorevanHeader header = read_morevan_header(file);
  EXPECT_EQ(header.npoin, 200 * basin->mesh.npoin);
  EXPECT_EQ(header.variable_count(), 6);
}

}  // namespace
}  // namespace quirval::test
