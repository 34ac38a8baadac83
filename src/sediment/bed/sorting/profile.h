// The composition of the bed under one point, as a continuous function of the elevation.
#pragma once

#include <array>
#include <cassert>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "sediment/setup/sediment_settings.h"

namespace quirval::sediment {

/// Levels from the bottom up, each with an elevation and the fraction of every class. The fractions are linear in the
/// section between two levels; two levels at one elevation make a break.
class Profile {
 public:
  /// Empty, with room for `capacity` levels.
  Profile(int class_count, int capacity);

  int class_count() const { return class_count_; }
  int size() const { return static_cast<int>(elevations_.size()); }
  int top() const { return size() - 1; }

  double& elevation(int level) { return elevations_[level]; }
  double elevation(int level) const { return elevations_[level]; }
  std::span<double> fractions(int level) { return std::span(fractions_).subspan(start(level), class_count_); }
  std::span<const double> fractions(int level) const {
    return std::span(fractions_).subspan(start(level), class_count_);
  }

  /// Of the section below `level`, m.
  double thickness(int level) const { return elevation(level) - elevation(level - 1); }
  double volume(int level, int grain) const {
    return 0.5 * (fractions(level - 1)[grain] + fractions(level)[grain]) * thickness(level);
  }
  /// Of a class in the whole profile, m.
  double total_volume(int grain) const;

  /// Puts a level on top. The fractions must not be those of another of its levels.
  void append(double elevation, std::span<const double> fractions);
  /// Inserts a copy of a level just above it.
  void duplicate(int level);
  void copy_level(int from, int to);
  void truncate(int count);

 private:
  std::size_t start(int level) const {
    assert(level >= 0 && level < size());
    return static_cast<std::size_t>(level) * class_count_;
  }

  int class_count_;
  std::vector<double> elevations_;  ///< m
  std::vector<double> fractions_;   ///< the classes of each level in turn
};

/// The limits of a profile, and what its messages need.
struct ProfileContext {
  int pro_max_max = 200;  ///< most levels
  double zero = 1e-10;    ///< a smaller length or fraction is none
  int point = 0;          ///< in the whole mesh
  double time = 0.0;      ///< s
  /// Writes the profile to a file, in that directory and with that tag in its name.
  std::function<void(std::string_view directory, std::string_view tag)> snapshot = [](auto, auto) {};
};

using ClassValues = std::array<double, max_classes>;

/// Of each class in the whole profile, m.
ClassValues class_volumes(const Profile& profile);

/// Moves volume from class to class, so that each holds `wanted`, m: in the levels from `first` to `last` if they hold
/// enough, or else in all. The fractions still add up to 1 and stay within [0, 1]. The classes together must want what
/// the profile holds.
void keep_class_volumes(Profile& profile, const ClassValues& wanted, int first, int last);

/// Makes the fractions of a level add up to 1 and clears small negative ones. Reports the others under `label`.
void cvsp_check_fractions(Profile& profile, int level, std::string_view label, const ProfileContext& context);

/// Stops if the elevations decrease anywhere.
void cvsp_check_steady(const Profile& profile, const ProfileContext& context);

/// The mean fractions between two elevations, scaled to add up to 1; all 0 if the window holds nothing. Warns if the
/// profile does not fill the window, and stops at a negative volume.
ClassValues integrate_vol_er(Profile& profile, double z_high, double z_low, const ProfileContext& context);

inline bool holds_nothing(const ClassValues& fractions) { return fractions == ClassValues{}; }

/// The mean of the class diameters, weighted by the fractions, m.
double mean_diameter(std::span<const double> fractions, std::span<const GrainClass> classes);

}  // namespace quirval::sediment
