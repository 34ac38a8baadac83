/*
 * Stores the levels of a profile, integrates the fractions over them and repairs what has drifted.
 * The volumes come from the trapezoidal rule, which is exact because the fractions are linear
 * within a section. Code that reshapes a profile takes `class_volumes` before and hands them to
 * `keep_class_volumes` after, which changes fractions but no elevation. Fractions that do not add
 * up to 1 are mended in place, whereas negative volumes and decreasing elevations stop the run.
 */
#include "sediment/bed/sorting/profile.h"

#include <algorithm>
#include <cmath>

#include "frame/stop.h"

namespace quirval::sediment {
namespace {

/// Adds the volumes that the section below `level` holds between two of its elevations.
void add_piece(ClassValues& volumes, const Profile& profile, int level, double high, double low,
               const ProfileContext& context) {
  const double bottom = profile.elevation(level - 1), thickness = profile.thickness(level);
  for (int grain = 0; grain < profile.class_count(); ++grain) {
    const double below = profile.fractions(level - 1)[grain], above = profile.fractions(level)[grain];
    // If the fraction goes from 0.2 to 0.6 over a section 1 m thick, its upper half has 0.4 and
    // 0.6 at its ends and holds 0.25 m. The thickness is above 0 here, since `window_volumes`
    // passes on only pieces with high > low.
    const double at_high = std::lerp(below, above, (high - bottom) / thickness);
    const double at_low = std::lerp(below, above, (low - bottom) / thickness);
    const double volume = 0.5 * (at_high + at_low) * (high - low);
    if (volume < 0.0) {
      say("INTEGRATE_VOL_ER_TMP:<0: {} {} {} {} {} {} {} {} {} {} {} {} {}", context.point + 1, grain + 1, context.time,
          at_high, at_low, high, low, high - low, level + 1, below, above, bottom, profile.elevation(level));
      context.snapshot("./", "IVKT");
      plante();
    }
    volumes[grain] += volume;
  }
}

ClassValues window_volumes(const Profile& profile, double z_high, double z_low, const ProfileContext& context) {
  ClassValues volumes{};
  for (int level = profile.top(); level > 0 && profile.elevation(level) > std::min(z_low, z_high); --level) {
    const double upper = profile.elevation(level), lower = profile.elevation(level - 1);
    const double high = std::min(upper, z_high), low = std::max(lower, z_low);
    // Sections without thickness and those outside the window fail this test and add nothing. The
    // two branches below report an inverted window or section and carry on.
    if (high > low) {
      add_piece(volumes, profile, level, high, low, context);
    } else if (upper != lower && z_low > z_high) {
      say("Z_LOW >= Z_HIGH {} {} {} {}", upper, lower, z_high, z_low);
      context.snapshot("./", "ZLOHI");
    } else if (lower > upper) {
      say("DHIG <= DLOW {} {} {} {} {}", context.point + 1, upper, lower, z_high, z_low);
      context.snapshot("./", "DLOHI");
    }
  }
  return volumes;
}

/// Of a level in the volumes of the profile: half the sections on either side, m.
double level_weight(const Profile& profile, int level) {
  // With these weights the sum over all levels equals `total_volume`. The lowest and the highest
  // level have a section on one side only.
  return 0.5 *
         ((level > 0 ? profile.thickness(level) : 0.0) + (level < profile.top() ? profile.thickness(level + 1) : 0.0));
}

/// A class that has more than `wanted` shrinks in the same ratio at every level from `first` to `last`, and the room
/// that it leaves goes to those that have too little, in proportion to what they lack. False if those levels do not
/// hold enough of a class.
bool restore_class_volumes(Profile& profile, const ClassValues& wanted, int first, int last) {
  const int classes = profile.class_count();
  ClassValues held{}, excess{};
  for (int level = first; level <= last; ++level)
    for (int grain = 0; grain < classes; ++grain)
      held[grain] += level_weight(profile, level) * profile.fractions(level)[grain];
  const ClassValues now = class_volumes(profile);
  double lacking = 0.0;
  for (int grain = 0; grain < classes; ++grain) {
    const double surplus = now[grain] - wanted[grain];
    if (surplus > 0.0) {
      // No fraction has been changed yet, so `keep_class_volumes` can try again with more levels
      // on the same profile. A class that these levels lack altogether also ends here, before the
      // division by `held`.
      if (surplus > held[grain]) return false;
      // If 0.5 m is there, 0.4 m is wanted and these levels hold 0.2 m, the ratio is 0.1 / 0.2,
      // and the class is halved at each of them.
      excess[grain] = surplus / held[grain];
    } else {
      lacking -= surplus;
    }
  }
  if (lacking <= 0.0) return true;
  for (int level = first; level <= last; ++level) {
    const std::span<double> fractions = profile.fractions(level);
    double room = 0.0;
    for (int grain = 0; grain < classes; ++grain) {
      // What is taken at a level is handed out again at the same level, so the sum of its
      // fractions does not change.
      room += excess[grain] * fractions[grain];
      fractions[grain] -= excess[grain] * fractions[grain];
    }
    for (int grain = 0; grain < classes; ++grain)
      if (const double lack = wanted[grain] - now[grain]; lack > 0.0) fractions[grain] += room * lack / lacking;
  }
  return true;
}

}  // namespace

Profile::Profile(int class_count, int capacity) : class_count_(class_count) {
  elevations_.reserve(capacity);
  fractions_.reserve(static_cast<std::size_t>(capacity) * class_count);
}

double Profile::total_volume(int grain) const {
  double sum = 0.0;
  for (int level = 1; level < size(); ++level) sum += volume(level, grain);
  return sum;
}

ClassValues class_volumes(const Profile& profile) {
  ClassValues volumes{};
  for (int grain = 0; grain < profile.class_count(); ++grain) volumes[grain] = profile.total_volume(grain);
  return volumes;
}

void keep_class_volumes(Profile& profile, const ClassValues& wanted, int first, int last) {
  // Over the whole profile `held` equals the present volume, rounding aside, so a wanted volume of
  // 0 or more can be reached.
  if (!restore_class_volumes(profile, wanted, first, last)) restore_class_volumes(profile, wanted, 0, profile.top());
}

void Profile::append(double elevation, std::span<const double> fractions) {
  elevations_.push_back(elevation);
  // A `ClassValues` has room for `max_classes`; only the classes of this profile are taken from
  // it.
  fractions_.insert(fractions_.end(), fractions.begin(), fractions.begin() + class_count_);
}

void Profile::duplicate(int level) {
  // The blank level only makes room. Copying from the top down moves each level before it is
  // overwritten, and those above `level` go up by one number.
  append(0.0, ClassValues{});
  for (int k = top(); k > level; --k) copy_level(k - 1, k);
}

void Profile::copy_level(int from, int to) {
  if (from == to) return;
  elevation(to) = elevation(from);
  std::ranges::copy(fractions(from), fractions(to).begin());
}

void Profile::truncate(int count) {
  elevations_.resize(count);
  fractions_.resize(static_cast<std::size_t>(count) * class_count_);
}

void cvsp_check_fractions(Profile& profile, int level, std::string_view label, const ProfileContext& context) {
  const std::span<double> fractions = profile.fractions(level);
  double sum = 0.0;
  for (int grain = 0; grain < profile.class_count(); ++grain) {
    double& fraction = fractions[grain];
    if (fraction < -1e-8)
      say("CF:,PRO_F <0: BAD !! {} {} {} {} {}", label, context.point + 1, level + 1, grain + 1, fraction);
    else if (fraction < 0.0)
      fraction = 0.0;
    sum += fraction;
  }
  // A level that holds nothing stays as it is, since there is no mixture to scale.
  if (sum == 1.0 || sum <= 0.0) return;
  if (std::abs(sum - 1.0) > 1e-6) {
    for (double& fraction : fractions) fraction /= sum;
    return;
  }
  // A small error goes to a single class, one large enough not to turn negative. Fractions 0.3 and
  // 0.7000005 exceed 1 by 5e-7, and the first becomes 0.2999995.
  const double least = std::max(context.zero, sum - 1.0);
  const auto first = std::ranges::find_if(fractions, [least](double fraction) { return fraction > least; });
  if (first != fractions.end()) *first += 1.0 - sum;
}

void cvsp_check_steady(const Profile& profile, const ProfileContext& context) {
  for (int level = 1; level < profile.size(); ++level) {
    // Thickness 0 is allowed, as it marks a break.
    if (profile.thickness(level) >= 0.0) continue;
    say("ERR: UNSTEADY VSP! ,J,K,AT {} {} {} {} {}", context.point + 1, level, context.time, profile.elevation(level),
        profile.elevation(level - 1));
    context.snapshot("./", "UNSTEADY_");
    plante();
  }
}

ClassValues integrate_vol_er(Profile& profile, double z_high, double z_low, const ProfileContext& context) {
  ClassValues volumes = window_volumes(profile, z_high, z_low, context);
  double total = 0.0;
  for (const double volume : volumes) total += volume;
  // Fractions that add up to 1 make the total equal to the height of the window. A window of 0.1 m
  // that reaches 0.05 m above the top has an error of -0.05 m. The repair acts on the levels of
  // the profile, while the volumes already summed are only scaled.
  if (const double error = total - std::abs(z_high - z_low); std::abs(error) > 1e-5) {
    context.snapshot("./", "IV_E");
    say("INTEGRATE VOLUME ACCURACY!!! {} {}", error, context.point + 1);
    for (int level = 0; level < profile.size(); ++level) cvsp_check_fractions(profile, level, " IV_FIX:  ", context);
  }
  if (total > 0.0)
    for (double& volume : volumes) volume /= total;
  return volumes;
}

double mean_diameter(std::span<const double> fractions, std::span<const GrainClass> classes) {
  // Not divided by the sum of the fractions, so a level that holds nothing gives 0.
  double mean = 0.0;
  for (std::size_t grain = 0; grain < classes.size(); ++grain) mean += classes[grain].diameter * fractions[grain];
  return mean;
}

}  // namespace quirval::sediment
