#include "sediment/bed/sorting/compression.h"

#include <algorithm>
#include <cmath>

#include "frame/listing.h"

namespace quirval::sediment {
namespace {

/// The area of the triangle of three levels in the plane of elevation and fraction, summed over the classes, m.
double triangle_area(const Profile& profile, int low, int middle, int high) {
  const double span = profile.elevation(high) - profile.elevation(low);
  const double rise = profile.elevation(middle) - profile.elevation(low);
  double area = 0.0;
  for (int grain = 0; grain < profile.class_count(); ++grain) {
    const double base = profile.fractions(low)[grain];
    area += std::abs((profile.fractions(middle)[grain] - base) * span - (profile.fractions(high)[grain] - base) * rise);
  }
  return 0.5 * area;
}

/// The levels whose fractions a thinning may have moved, from `first` to `last`.
struct Span {
  int first = 0, last = -1;
  void take(int low, int high) {
    first = last < first ? low : std::min(first, low);
    last = std::max(last, high);
  }
};

/// Moves the levels worth keeping after `low` and up to `high` down behind the `kept` ones, and returns their new
/// count. No level is overwritten while it is still needed. `thinned` takes in the kept levels around those left out.
int simplify(Profile& profile, int low, int high, int kept, double tolerance, Span& thinned) {
  int worst = low;
  double largest = tolerance;
  for (int level = low + 1; level < high; ++level)
    if (const double area = triangle_area(profile, low, level, high); area > largest) {
      largest = area;
      worst = level;
    }
  if (worst != low)
    return simplify(profile, worst, high, simplify(profile, low, worst, kept, tolerance, thinned), tolerance, thinned);
  if (high - low > 1) thinned.take(kept - 1, kept);
  profile.copy_level(high, kept);
  return kept + 1;
}

}  // namespace

void cvsp_clean_profile(Profile& profile, const ProfileContext& context) {
  if (profile.size() <= 2) return;
  const ClassValues volumes = class_volumes(profile);
  int last = 0;
  const int top = profile.top();
  for (int level = 1; level <= top; ++level)
    if (std::abs(profile.elevation(level) - profile.elevation(last)) > context.zero ||
        !std::ranges::equal(profile.fractions(level), profile.fractions(last)))
      profile.copy_level(level, ++last);
    else if (level == top && last > 0)
      profile.elevation(last) = profile.elevation(top);  // the profile keeps its thickness, and so its volume
  // A point left out within a hair of one that has the same fractions moves a hair of each class to the others.
  if (last < top) {
    profile.truncate(last + 1);
    keep_class_volumes(profile, volumes, 0, profile.top());
  }
  if (profile.size() > context.pro_max_max - 8 * profile.class_count()) cvsp_compress_dp(profile, context);
  if (profile.size() < 4) compress_brut(profile, context);
}

void cvsp_compress_dp(Profile& profile, const ProfileContext& context, double tolerance) {
  if (profile.size() <= 2) return;
  const ClassValues volumes = class_volumes(profile);
  Span thinned;
  profile.truncate(simplify(profile, 0, profile.top(), 1, tolerance, thinned));
  if (thinned.last >= thinned.first) keep_class_volumes(profile, volumes, thinned.first, thinned.last);
  if (profile.size() <= context.pro_max_max - 4 * profile.class_count() - 4) return;
  say("CVSP_COMPRESS_DP RESIGNS AND CALLS COMPRESS_BRUT:");
  compress_brut(profile, context);
}

void compress_brut(Profile& profile, const ProfileContext& context) {
  const int count = std::max(8, 7 * (context.pro_max_max - 4 * profile.class_count()) / 10);
  const double bottom = profile.elevation(0), top = profile.elevation(profile.top());
  const auto elevation = [=](double level) {
    return std::lerp(bottom, top, std::clamp(level / (count - 1), 0.0, 1.0));
  };

  const ClassValues volumes = class_volumes(profile);
  Profile resampled(profile.class_count(), context.pro_max_max);
  for (int level = 0; level < count; ++level) {
    const ClassValues mean = integrate_vol_er(profile, elevation(level + 0.5), elevation(level - 0.5), context);
    if (holds_nothing(mean))
      resampled.append(elevation(level), profile.fractions(profile.top()));
    else
      resampled.append(elevation(level), mean);
  }
  profile = std::move(resampled);
  for (int level = 0; level < count; ++level) cvsp_check_fractions(profile, level, "AFTERBRUT:", context);
  keep_class_volumes(profile, volumes, 0, profile.top());
  cvsp_check_steady(profile, context);
}

}  // namespace quirval::sediment
