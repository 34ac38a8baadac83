// The constants of the wave module.
#pragma once

#include <numbers>

namespace quirval::waves {

inline constexpr double two_pi = 2.0 * std::numbers::pi;
inline constexpr double half_pi = 0.5 * std::numbers::pi;
inline constexpr double gravity = 9.81;        ///< m/s²
inline constexpr double earth_radius = 6.4e6;  ///< m

/// The largest argument that is handed to `exp` or `sinh`.
inline constexpr double largest_exponent = 700.0;

/// xⁿ by multiplications.
template <int n>
constexpr double power(double x) {
  if constexpr (n < 0)
    return 1.0 / power<-n>(x);
  else if constexpr (n == 0)
    return 1.0;
  else if constexpr (n % 2 == 0)
    return power<n / 2>(x * x);
  else
    return x * power<n - 1>(x);
}

}  // namespace quirval::waves
