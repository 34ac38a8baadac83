// Keeps a sorting profile within its room, and the volume of each class as it was.
#pragma once

#include "sediment/bed/sorting/profile.h"

namespace quirval::sediment {

/// Drops the levels that repeat the one below, then compresses a profile that is nearly full and resamples a short one.
void cvsp_clean_profile(Profile& profile, const ProfileContext& context);

/// Simplifies as Douglas and Peucker do a line: a level stays if leaving it out would misplace more than `tolerance`,
/// m, of the classes. The levels around those left out then give back to each class what it lost. Resamples if that
/// does not make enough room.
void cvsp_compress_dp(Profile& profile, const ProfileContext& context, double tolerance = 1e-5);

/// Resamples on evenly spaced levels, each with the mean fractions around it, corrected so that each class keeps its
/// volume.
void compress_brut(Profile& profile, const ProfileContext& context);

}  // namespace quirval::sediment
