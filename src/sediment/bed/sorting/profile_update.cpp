#include "sediment/bed/sorting/profile_update.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "frame/stop.h"
#include "sediment/bed/sorting/compression.h"

namespace quirval::sediment {
namespace {

/// Inserts a level in the section below `level`, so that `volume` of the class lies above it. It takes that number.
void cut_section(Profile& profile, int level, int grain, double volume, const ProfileContext& context) {
  const double thickness = profile.thickness(level), upper = profile.fractions(level)[grain];
  const double gradient = (profile.fractions(level - 1)[grain] - upper) / thickness;
  const double root = std::sqrt(std::max(upper * upper + 2.0 * gradient * volume, 0.0));
  const double depth = std::min(2.0 * volume / (upper + root), thickness);

  profile.duplicate(level);
  profile.elevation(level) = std::max(profile.elevation(level) - depth, profile.elevation(level - 1));
  const std::span<double> cut = profile.fractions(level);
  for (int other = 0; other < profile.class_count(); ++other)
    cut[other] = std::lerp(cut[other], profile.fractions(level - 1)[other], depth / thickness);
  cvsp_check_fractions(profile, level, "RMF:CAS2 B", context);
}

/// The level above which the profile holds `volume` of the class, inserted if need be; or else the lowest.
int level_under_volume(Profile& profile, int grain, double volume, const ProfileContext& context) {
  int level = profile.top();
  for (; level > 0 && volume > 0.0; --level) {
    if (profile.thickness(level) <= 0.0) continue;
    const double held = profile.volume(level, grain);
    if (held > volume) {
      cut_section(profile, level, grain, volume, context);
      break;
    }
    volume -= held;
  }
  return level;
}

/// Takes the thickness of the class out of every section above `first`, however little a section holds: the class
/// leaves them all, and what it leaves behind must be only the others.
void sink_levels(Profile& profile, int first, int grain) {
  double removed = 0.0, old_below = profile.elevation(first);
  for (int level = first + 1; level < profile.size(); ++level) {
    const double old = profile.elevation(level);
    const double held =
        0.5 * (profile.fractions(level - 1)[grain] + profile.fractions(level)[grain]) * (old - old_below);
    removed += std::max(held, 0.0);
    profile.elevation(level) = std::max(profile.elevation(level - 1), old - removed);
    old_below = old;
  }
}

/// Leaves the other classes alone in the levels from `first` up. A level that held none of them takes the mixture at
/// the other end of a section, preferably of one that still has a thickness.
void remove_class(Profile& profile, int first, int grain, double zero) {
  for (int level = first; level < profile.size(); ++level) {
    const std::span<double> fractions = profile.fractions(level);
    // What the other classes hold, rather than 1 less this one: near a pure level the two differ by more than them.
    const double others = std::accumulate(fractions.begin(), fractions.end(), 0.0) - fractions[grain];
    if (others <= zero) continue;
    for (double& fraction : fractions) fraction /= others;
    fractions[grain] = 0.0;
  }

  const auto washed = [&](int level) { return level <= profile.top() && profile.fractions(level)[grain] == 0.0; };
  bool from_below = false;
  for (int level = first; level < profile.size(); ++level) {
    const bool was_mixed = washed(level);
    if (!was_mixed) {
      const std::span<double> fractions = profile.fractions(level);
      if (washed(level + 1) && !(from_below && profile.thickness(level) > 0.0))
        std::ranges::copy(profile.fractions(level + 1), fractions.begin());
      else if (from_below)
        std::ranges::copy(profile.fractions(level - 1), fractions.begin());
      else
        std::ranges::fill(fractions, 1.0 / profile.class_count());
    }
    from_below = was_mixed;
  }
}

}  // namespace

void cvsp_add_top_points(Profile& profile) {
  ClassValues even;
  even.fill(1.0 / profile.class_count());
  for (int added = 0; added < 2; ++added) profile.append(profile.elevation(profile.top()), even);
}

void cvsp_add_fraction(Profile& profile, int grain, double deposit, const ProfileContext& context) {
  if (profile.size() > 2 && profile.thickness(profile.top() - 1) > 0.0) profile.duplicate(profile.top() - 1);
  const int top = profile.top();
  const double old = profile.thickness(top), thickness = old + deposit;
  profile.elevation(top) += deposit;
  for (const int level : {top - 1, top}) {
    const std::span<double> fractions = profile.fractions(level);
    for (double& fraction : fractions) fraction *= old / thickness;
    fractions[grain] += deposit / thickness;
  }
  constexpr std::array<std::string_view, 4> labels = {"ADF: MAX  ", "ADF: MAX+1", "ADF: MAX+2", "ADF: MAX+3"};
  for (int below = 0; below < std::min(4, profile.size()); ++below)
    cvsp_check_fractions(profile, top - below, labels[below], context);
}

void cvsp_rm_fraction(Profile& profile, int grain, double erosion, const ProfileContext& context) {
  const int untouched = level_under_volume(profile, grain, erosion, context);
  if (profile.size() + 2 > context.pro_max_max) {
    say("PRO_MAX_MAX_: {} {}", context.point + 1, profile.size());
    context.snapshot("./ERR/", "MAX_I");
    plante();
  }
  ClassValues kept = class_volumes(profile);
  profile.duplicate(untouched);
  sink_levels(profile, untouched + 1, grain);
  remove_class(profile, untouched + 1, grain, context.zero);
  // Dividing the fractions of each level by what the others hold is not linear along a section, which would change
  // the others a little.
  kept[grain] = profile.total_volume(grain);
  keep_class_volumes(profile, kept, untouched + 1, profile.top());
  cvsp_clean_profile(profile, context);
}

void update_profile(Profile& profile, std::span<const double> evolutions, double zf, const ProfileContext& context) {
  if (std::accumulate(evolutions.begin(), evolutions.end(), 0.0) > 0.0) cvsp_add_top_points(profile);
  for (int grain = 0; grain < profile.class_count(); ++grain) {
    if (evolutions[grain] > 0.0) cvsp_add_fraction(profile, grain, evolutions[grain], context);
    if (evolutions[grain] < 0.0) cvsp_rm_fraction(profile, grain, -evolutions[grain], context);
  }
  if (profile.size() > 3 * (context.pro_max_max / 4) ||
      context.pro_max_max - profile.size() < 8 * profile.class_count())
    cvsp_compress_dp(profile, context);

  const double shift = zf - profile.elevation(profile.top());
  for (int level = 0; level < profile.size(); ++level) {
    profile.elevation(level) += shift;
    cvsp_check_fractions(profile, level, " FINAL:   ", context);
  }
  cvsp_check_steady(profile, context);
}

}  // namespace quirval::sediment
