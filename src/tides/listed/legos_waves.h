// The 47 waves of the LEGOS-NEA database, with the arguments and nodal factors of Schureman (1958).
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "frame/numerics/calendar.h"

namespace quirval::tides {

inline constexpr int legos_wave_count = 47;

/// One value for each wave.
using LegosValues = std::array<double, legos_wave_count>;

/// The number of the wave of exactly that name.
std::optional<int> find_legos_wave(std::string_view name);

struct LegosArguments {
  LegosValues v0u = {};    ///< equilibrium argument with its nodal phase, radians in [0, 2π)
  LegosValues omega = {};  ///< angular speed, rad/s
};

LegosArguments legos_astronomical_arguments(const DateTime& date);

/// The nodal factors `seconds` after the origin.
LegosValues legos_nodal_factors(const DateTime& origin, double seconds);

}  // namespace quirval::tides
