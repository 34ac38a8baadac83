// The laws of bottom friction that the flow, its weirs and the sediment share, each written here once for one point:
// the friction coefficient CF, defined so that the stress on the bed is ρ CF |u| u / 2. With them, the critical depth.
#pragma once

#include <algorithm>
#include <cmath>

namespace quirval {

enum class FrictionLaw {
  none = 0,
  haaland = 1,           ///< the coefficient is a sand roughness, m
  chezy = 2,             ///< m^(1/2)/s
  strickler = 3,         ///< m^(1/3)/s
  manning = 4,           ///< s/m^(1/3)
  nikuradse = 5,         ///< sand roughness, m
  logarithmic_wall = 6,  ///< sand roughness, m; for solid boundaries only
  colebrook_white = 7,   ///< sand roughness, m
};

/// Von Kármán's constant κ of the logarithmic velocity profile of the flow and of the sediment.
inline constexpr double karman_constant = 0.4;

/// Nikuradse's ratio of depth to sand roughness in his law of a rough bed: the mean of the logarithmic profile
/// u* / κ ln(30 z / ks) over the depth is u* / κ ln(11.036 h / ks), 11.036 being 30 / e.
inline constexpr double nikuradse_depth_ratio = 11.036;

/// Chézy (1775), C in m^(1/2)/s: CF = 2 g / C².
inline double chezy(double c, double gravity) { return 2.0 * gravity / (c * c); }

/// Strickler (1923), K in m^(1/3)/s, `cube_root_h` the cube root of the depth in m: CF = 2 g / (K² h^(1/3)).
inline double strickler(double k, double cube_root_h, double gravity) { return 2.0 * gravity / (k * k * cube_root_h); }

/// Manning (1891), n in s/m^(1/3), `cube_root_h` the cube root of the depth in m: CF = 2 g n² / h^(1/3).
inline double manning(double n, double cube_root_h, double gravity) { return 2.0 * gravity * n * n / cube_root_h; }

/// Nikuradse (1933), sand roughness `ks` and depth `h` in m: CF = 2 (κ / ln(11.036 h / ks))². The argument of the
/// logarithm is held at 1.001 or above, so that water shallower than ks / 11.036 keeps a large but finite CF.
inline double nikuradse(double ks, double h) {
  const double profile = karman_constant / std::log(std::max(1.001, nikuradse_depth_ratio * h / ks));
  return 2.0 * profile * profile;
}

/// The depth, m, at which a discharge per unit width `q`, m²/s, runs at the speed of its waves: (q² / g)^(1/3).
inline double critical_depth(double q, double gravity) { return std::cbrt(q * q / gravity); }

}  // namespace quirval
