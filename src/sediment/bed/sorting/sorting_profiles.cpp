/*
 * Keeps one vertical profile of grain fractions for each mesh point and derives the active layer
 * from it. The constructor builds the profiles from the layers; after that cvsp_layer_update
 * applies the evolution of each class to them, then cuts the active layer from their tops and sums
 * the class volumes. Work on single profiles goes through for_all_profiles, whose context lets the
 * called routines write the present point to a file. Loops use local point numbers, while the
 * output calls take global ones.
 */
#include "sediment/bed/sorting/sorting_profiles.h"

#include <algorithm>
#include <cmath>

#include "frame/memory.h"
#include "frame/parallel.h"
#include "frame/stop.h"
#include "sediment/bed/sorting/active_thickness.h"
#include "sediment/bed/sorting/compression.h"
#include "sediment/bed/sorting/profile_update.h"

namespace quirval::sediment {
namespace {

/// The layers hang from the bottom, and the deepest reaches the rigid bed: those of a continued run need not add up.
Profile profile_from_layers(const SedimentState& state, int point, int capacity) {
  const BedLayers& layers = state.layers;
  const double zf = state.zf[point];
  Profile profile(layers.class_count(), capacity);
  // Where the rigid bed lies above the bottom, the profile starts at zf and has no height.
  double reached = std::min(state.zr[point], zf);
  for (int layer = layers.nlayer[point] - 1; layer >= 0; --layer) {
    // With zf 10, zr 7 and thicknesses 1 and 1.5, the lower layer is entered from 7 to 9 and the
    // upper one from 9 to 10: the lower is stretched to the rigid bed whatever its own thickness.
    double top = zf;
    for (int above = 0; above < layer; ++above) top -= layers.es(point, above);
    ClassValues fractions = layer_fractions(layers, point, layer);
    // A skipped layer leaves `reached` where it was, so the next one above fills its place. Layer
    // 0 is never skipped, which gives the profile its end at zf even when all layers are empty.
    if (layer > 0 && (top <= reached || holds_nothing(fractions))) continue;
    // Only layer 0 can get here empty; it takes equal shares, 0.25 each for 4 classes.
    if (holds_nothing(fractions)) fractions.fill(1.0 / layers.class_count());
    // Two breaks, at the foot and at the top, with the same fractions. The next layer starts at
    // the same elevation, which makes the step between them sharp.
    profile.append(reached, fractions);
    reached = std::max(top, reached);
    profile.append(reached, fractions);
  }
  return profile;
}

}  // namespace

template <class Action>
void SortingProfiles::for_all_profiles(const SedimentState& state, Action action) {
  ProfileContext context = {.pro_max_max = settings_.sorting.pro_max_max,
                            .zero = settings_.physics.sed_zero,
                            .time = sorting_time(state.clock)};
  // Captures the context by reference and so writes whichever point the loop has reached. It must
  // not be called after for_all_profiles returns.
  context.snapshot = [&](std::string_view directory, std::string_view tag) {
    output_.write_vsp_csv(directory, tag, context.point, profiles_, state);
  };
  for (int point = 0; point < mesh_.npoin; ++point) {
    context.point = global_point(point);
    action(point, profiles_[point], context);
  }
}

SortingProfiles::SortingProfiles(const SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh,
                                 CoordinateHook to_file)
    : settings_(settings), mesh_(mesh), output_(settings, mesh, std::move(to_file)) {
  require_ascending_classes(settings.classes);
  // The wanted points have global numbers, so they are held against the size of the whole mesh;
  // the message counts from 1.
  const int point_count = mesh.parallel ? static_cast<int>(mesh.parallel->knogl.size()) : mesh.npoin;
  for (const int point : settings.sorting.cvsp_nodes)
    if (point < 0 || point >= point_count)
      fail({.fr = "PROFIL DE TRI DEMANDE AU POINT {} : LE MAILLAGE A {} POINTS",
            .en = "SORTING PROFILE WANTED AT POINT {}: THE MESH HAS {} POINTS"},
           point + 1, point_count);

  // Each point's profile keeps room for its levels, an elevation and a fraction of each class at each.
  refuse_beyond_memory(static_cast<double>(mesh.npoin) * settings.sorting.pro_max_max,
                       sizeof(double) * (1.0 + static_cast<double>(settings.classes.size())),
                       compose(Text{.fr = "MOT-CLE POINTS DES PROFILS DE TRI = {} SUR LES {} POINTS DU MAILLAGE",
                                    .en = "KEY-WORD SORTING PROFILE POINTS = {} ON THE {} POINTS OF THE MESH"}
                                   .str(),
                               settings.sorting.pro_max_max, mesh.npoin));
  profiles_.reserve(mesh.npoin);
  for (int point = 0; point < mesh.npoin; ++point)
    profiles_.push_back(profile_from_layers(state, point, settings.sorting.pro_max_max));
  // Runs once all profiles exist, since a snapshot reads them from `profiles_`. With 100 levels
  // and 4 classes the limit is 89: a profile of 90 levels is compressed, one of 89 is not.
  for_all_profiles(state, [](int, Profile& profile, const ProfileContext& context) {
    if (profile.size() > context.pro_max_max - 2 * profile.class_count() - 3) cvsp_compress_dp(profile, context);
  });
}

void SortingProfiles::cvsp_layer_update(const PerClass& zfcl, SedimentState& state) {
  const SortingSettings& sorting = settings_.sorting;
  report_emerged_points("UHM_Z.LT.ZF_BEF", state);
  for_all_profiles(state, [&](int point, Profile& profile, const ProfileContext& context) {
    ClassValues evolutions{};
    for (int grain = 0; grain < profile.class_count(); ++grain) evolutions[grain] = zfcl[grain][point];
    update_profile(profile, evolutions, state.zf[point], context);
  });
  // Written before cvsp_make_al, so the new profiles appear beside the active thickness not yet
  // renewed. The layer files further down come after it and show the renewed layer.
  if (state.clock.profile_output_step) {
    if (sorting.cvsp_result_output) output_.cvsp_write_profile(profiles_, state);
    for (const int point : sorting.cvsp_nodes) output_.write_vsp_csv("./", "V_", point, profiles_, state);
  }
  cvsp_make_al(state);
  sum_class_volumes(state);
  report_emerged_points(compose("UHM_Z.LT.ZF {}", settings_.class_count() + 1), state);
  if (state.clock.profile_output_step)
    for (const int point : sorting.cvsp_nodes) output_.write_lay_csv("./VSP_", point, state);
}

void SortingProfiles::report_emerged_points(std::string_view label, const SedimentState& state) {
  for (int point = 0; point < mesh_.npoin; ++point) {
    const double z = state.water.z[point], zf = state.zf[point], depth = state.water.hn[point];
    // Water level with the bottom is not reported, but a NaN is, as it fails the comparison. The
    // last number printed is zero when hn agrees with z - zf.
    if (z >= zf) continue;
    say("{} {} {} {} {} {}", label, sorting_time(state.clock), z, zf, depth, z - zf - depth);
    output_.write_vsp_csv("./", "Z_", global_point(point), profiles_, state);
  }
}

/// The active layer is the slice on top of the profile. An empty one keeps its last fractions.
void SortingProfiles::cvsp_make_al(SedimentState& state) {
  BedLayers& layers = state.layers;
  for_all_profiles(state, [&](int point, Profile& profile, const ProfileContext& context) {
    // Uses the fractions the active layer had so far, so it must come before they are overwritten
    // below.
    const double wanted = cvsp_dynamic_alt(layer_fractions(layers, point, 0), state.shear.tob[point], settings_);
    // Never thicker than the sediment present: with 0.3 wanted and 0.2 above the rigid bed it is
    // 0.2, and 0 if zr lies above zf. `wanted` must not be negative, or std::clamp has no defined
    // result.
    const double thickness = std::clamp(state.zf[point] - state.zr[point], 0.0, wanted);
    const double top = profile.elevation(profile.top());
    const ClassValues mean = integrate_vol_er(profile, top, top - thickness, context);
    if (!holds_nothing(mean))
      for (int grain = 0; grain < profile.class_count(); ++grain) layers.avail(point, 0, grain) = mean[grain];
    // The thickness is held in two places that must agree; the bedload step reads `elay`.
    layers.elay[point] = layers.es(point, 0) = thickness;
    layers.nlayer[point] = layers.layer_count();
    // The message also does work: its argument takes the empty active layer off `nlayer`, so it
    // cannot be removed or made conditional alone.
    if (thickness == 0.0)
      say("NOT ENOUGH SPACE FOR NLAYER {}\nPOSSIBLE ERROR! RIGID BED? {}", point + 1, --layers.nlayer[point]);
  });
  for (int point = 0; point < mesh_.npoin; ++point)
    for (int layer = 0; layer < layers.nlayer[point]; ++layer) check_layer(point, layer, state);
}

void SortingProfiles::check_layer(int point, int layer, SedimentState& state) {
  constexpr double round_off = 1e-12;
  BedLayers& layers = state.layers;
  double sum = 0.0;
  for (int grain = 0; grain < layers.class_count(); ++grain) {
    const double fraction = layers.avail(point, layer, grain);
    sum += fraction;
    // Written so that a NaN, which fails both comparisons, counts as an error.
    if (fraction >= -round_off && fraction <= 1.0 + round_off) continue;
    say("ERROR AVAIL {} {} {} {}", point + 1, layer + 1, grain + 1, fraction);
    output_.write_vsp_csv("./ERR/", "ERR_AVAIL_VSP_", global_point(point), profiles_, state);
    output_.write_lay_csv("./ERR/ERR_AVAIL_LAY_", global_point(point), state);
    plante();
  }
  const double defect = std::abs(sum - 1.0);
  // A defect below 1e-12 is put on the first class, held at zero or above. One between 1e-12 and
  // 1e-4 is left alone. Beyond that all are rescaled: 0.5 and 0.4 become 0.556 and 0.444. A sum of
  // zero is not divided.
  if (defect < round_off) {
    double& first = layers.avail(point, layer, 0);
    first = std::max(first + (1.0 - sum), 0.0);
  } else if (defect > 1e-4 && sum > 0.0) {
    say("ERROR SUMAV TOO BAD: {} {} {}", point + 1, layer + 1, sum);
    for (int grain = 0; grain < layers.class_count(); ++grain) layers.avail(point, layer, grain) /= sum;
  }
}

// Takes the volumes from the profiles, not from the layers, of which only the active one is up to
// date.
void SortingProfiles::sum_class_volumes(SedimentState& state) const {
  for (int grain = 0; grain < settings_.class_count(); ++grain) {
    double volume = 0.0;
    for (int point = 0; point < mesh_.npoin; ++point)
      volume += state.areas.volu2d[point] * profiles_[point].total_volume(grain);
    state.layers.class_volume[grain] = global_sum(volume);
  }
}

}  // namespace quirval::sediment
