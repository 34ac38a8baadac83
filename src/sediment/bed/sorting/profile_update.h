// Deposition on a sorting profile, and erosion from it.
#pragma once

#include "sediment/bed/sorting/profile.h"

namespace quirval::sediment {

/// Starts a section of no thickness on top, for deposits to fill.
void cvsp_add_top_points(Profile& profile);

/// Mixes a deposit of one class, m, into the top section.
void cvsp_add_fraction(Profile& profile, int grain, double deposit, const ProfileContext& context);

/// Washes a volume of one class, m, out of the profile from the top down; the other classes sink into its place. What
/// the profile does not hold is dropped. Stops if the profile has no room left.
void cvsp_rm_fraction(Profile& profile, int grain, double erosion, const ProfileContext& context);

/// Applies the evolution of each class, m, makes room for the next one, and sets the top at `zf`.
void update_profile(Profile& profile, std::span<const double> evolutions, double zf, const ProfileContext& context);

}  // namespace quirval::sediment
