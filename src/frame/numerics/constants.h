// Numbers that every layer uses.
#pragma once

#include <numbers>

namespace quirval {

inline constexpr double radians_per_degree = std::numbers::pi / 180.0;
inline constexpr int seconds_per_day = 86400;

}  // namespace quirval
