/*
 * Computes the phase at the origin, the angular speed and the nodal factor of each wave in a fixed
 * table. The date gives the mean longitudes, these give the tilt and the crossing point of the
 * moon's orbit, and from that orbit come six nodal angles and a few basic factors. Each row of the
 * table then says which multiples to add and which factors to multiply. Results are indexed by
 * row, and find_legos_wave gives the row of a name, so the order of the rows is free as long as
 * all three use the same table.
 */
#include "tides/listed/legos_waves.h"

#include <cmath>

#include "frame/numerics/constants.h"
#include "tides/astronomy.h"

namespace quirval::tides {
namespace {

/// The waves whose nodal factors make up those of all others.
enum BasicFactor { one, m2, o1, k1, k2, l2, m1, j1, mf, kj2, mm, basic_factor_count };

/// ξ, ν, ν′, ν″, Q and R.
constexpr int nodal_angle_count = 6;

// The columns of `u` follow the order in which nodal_angles returns its values. Factors left out
// of `f` are 0, which is `one`, so a row may name from none to three: M4 has {m2, m2}, hence f(M2)
// squared times 1, and S2 has none, hence 1.
struct LegosWave {
  std::string_view name;
  Argument v0;
  std::array<int, nodal_angle_count> u;  ///< the multiples of the nodal angles in its nodal phase
  std::array<BasicFactor, 3> f;          ///< their product is its nodal factor
};

// clang-format off
constexpr std::array<LegosWave, legos_wave_count> legos_waves{{
    //         T   s   h   p  p1    °     ξ   ν  ν′  ν″   Q   R
    {"2MK6", { 6, -4,  6,  0,  0,   0}, { 4, -4,  0, -2,  0,  0}, {m2, m2, k2}},
    {"2MN6", { 6, -7,  6,  1,  0,   0}, { 6, -6,  0,  0,  0,  0}, {m2, m2, m2}},
    {"2MS6", { 6, -4,  4,  0,  0,   0}, { 4, -4,  0,  0,  0,  0}, {m2, m2}},
    {"2N2",  { 2, -4,  2,  2,  0,   0}, { 2, -2,  0,  0,  0,  0}, {m2}},
    {"2Q1",  { 1, -4,  1,  2,  0,  90}, { 2, -1,  0,  0,  0,  0}, {o1}},
    {"2SM2", { 2,  2, -2,  0,  0,   0}, {-2,  2,  0,  0,  0,  0}, {m2}},
    {"2SM6", { 6, -2,  2,  0,  0,   0}, { 2, -2,  0,  0,  0,  0}, {m2}},
    {"E2",   { 2, -5,  4,  1,  0,   0}, { 4, -4,  0,  0,  0,  0}, {m2, m2}},
    {"J1",   { 1,  1,  1, -1,  0, -90}, { 0, -1,  0,  0,  0,  0}, {j1}},
    {"K1",   { 1,  0,  1,  0,  0, -90}, { 0,  0, -1,  0,  0,  0}, {k1}},
    {"K2",   { 2,  0,  2,  0,  0,   0}, { 0,  0,  0, -2,  0,  0}, {k2}},
    {"KJ2",  { 2,  1,  2, -1,  0,   0}, { 0, -2,  0,  0,  0,  0}, {kj2}},
    {"L2",   { 2, -1,  2, -1,  0, 180}, { 2, -2,  0,  0,  0, -1}, {l2}},
    {"La2",  { 2, -1,  0,  1,  0, 180}, { 2, -2,  0,  0,  0,  0}, {m2}},
    {"M1",   { 1, -1,  1,  1,  0, -90}, { 0, -1,  0,  0, -1,  0}, {m1}},
    {"M2",   { 2, -2,  2,  0,  0,   0}, { 2, -2,  0,  0,  0,  0}, {m2}},
    {"M4",   { 4, -4,  4,  0,  0,   0}, { 4, -4,  0,  0,  0,  0}, {m2, m2}},
    {"M6",   { 6, -6,  6,  0,  0,   0}, { 6, -6,  0,  0,  0,  0}, {m2, m2, m2}},
    {"Mf",   { 0,  2,  0,  0,  0,   0}, {-2,  0,  0,  0,  0,  0}, {mf}},
    {"MK3",  { 3, -2,  3,  0,  0, -90}, { 2, -2, -1,  0,  0,  0}, {m2, k1}},
    {"MK4",  { 4, -2,  4,  0,  0,   0}, { 2, -2,  0, -2,  0,  0}, {m2, k2}},
    {"MKS2", { 2, -2,  4,  0,  0,   0}, { 2, -2,  0, -2,  0,  0}, {m2, k2}},
    {"Mm",   { 0,  1,  0, -1,  0,   0}, { 0,  0,  0,  0,  0,  0}, {mm}},
    {"MN4",  { 4, -5,  4,  1,  0,   0}, { 4, -4,  0,  0,  0,  0}, {m2, m2}},
    {"MO3",  { 3, -4,  3,  0,  0,  90}, { 4, -3,  0,  0,  0,  0}, {m2, o1}},
    {"MP1",  { 1, -2,  3,  0,  0, -90}, { 0, -1,  0,  0,  0,  0}, {j1}},
    {"MS4",  { 4, -2,  2,  0,  0,   0}, { 2, -2,  0,  0,  0,  0}, {m2}},
    {"MSK6", { 6, -2,  4,  0,  0,   0}, { 2, -2,  0, -2,  0,  0}, {m2, k2}},
    {"MSN2", { 2,  1,  0, -1,  0,   0}, { 0,  0,  0,  0,  0,  0}, {m2, m2}},
    {"MSN6", { 6, -5,  4,  1,  0,   0}, { 4, -4,  0,  0,  0,  0}, {m2, m2}},
    {"MSqm", { 0,  4, -2,  0,  0,   0}, {-2,  0,  0,  0,  0,  0}, {mf}},
    {"Mtm",  { 0,  3,  0, -1,  0,   0}, {-2,  0,  0,  0,  0,  0}, {mf}},
    {"Mu2",  { 2, -4,  4,  0,  0,   0}, { 2, -2,  0,  0,  0,  0}, {m2}},
    {"N2",   { 2, -3,  2,  1,  0,   0}, { 2, -2,  0,  0,  0,  0}, {m2}},
    {"Nu2",  { 2, -3,  4, -1,  0,   0}, { 2, -2,  0,  0,  0,  0}, {m2}},
    {"O1",   { 1, -2,  1,  0,  0,  90}, { 2, -1,  0,  0,  0,  0}, {o1}},
    {"P1",   { 1,  0, -1,  0,  0,  90}, { 0,  0,  0,  0,  0,  0}, {}},
    {"Q1",   { 1, -3,  1,  1,  0,  90}, { 2, -1,  0,  0,  0,  0}, {o1}},
    {"R2",   { 2,  0,  1,  0, -1, 180}, { 0,  0,  0,  0,  0,  0}, {}},
    {"Ro1",  { 1, -3,  3, -1,  0,  90}, { 2, -1,  0,  0,  0,  0}, {o1}},
    {"S2",   { 2,  0,  0,  0,  0,   0}, { 0,  0,  0,  0,  0,  0}, {}},
    {"S4",   { 4,  0,  0,  0,  0,   0}, { 0,  0,  0,  0,  0,  0}, {}},
    {"Sig1", { 1, -4,  3,  0,  0,  90}, { 2, -1,  0,  0,  0,  0}, {o1}},
    {"SK4",  { 4,  0,  2,  0,  0,   0}, { 0,  0,  0, -2,  0,  0}, {k2}},
    {"SN4",  { 4, -3,  2,  1,  0,   0}, { 2, -2,  0,  0,  0,  0}, {m2}},
    {"T2",   { 2,  0, -1,  0,  1,   0}, { 0,  0,  0,  0,  0,  0}, {}},
    {"Z0",   { 0,  0,  0,  0,  0,   0}, { 0,  0,  0,  0,  0,  0}, {}},
}};
// clang-format on

/// Degrees in a Julian century.
constexpr double hour_angle_rate = 360.0 * days_per_century;
// Linear terms of the longitudes, in degrees per Julian century. They serve both the positions and
// the angular speeds, so the two cannot drift apart.
constexpr Longitudes rates{.s = 481267.892, .h = 36000.768925, .p = 4069.0322056, .n = -1934.1423972, .p1 = 1.719175};

// Takes days since 1900 began, as days_since_1900 counts them, and unlike the KVR polynomials also
// fills p1, which T2 and R2 need.
Longitudes legos_longitudes(double days) {
  const double t = days / days_per_century;
  return {.s = reduced_degrees(277.0256206 + (rates.s + 0.002525 * t) * t),
          .h = reduced_degrees(280.1895014 + (rates.h + 0.0003025 * t) * t),
          .p = reduced_degrees(334.3837215 + (rates.p - 0.0103444 * t) * t),
          .n = reduced_degrees(259.1560564 + (rates.n + 0.0021056 * t) * t),
          .p1 = reduced_degrees(281.2208569 + (rates.p1 + 0.0004528 * t) * t)};
}

/// The moon's orbit against the equator, radians.
struct LunarOrbit {
  // Between about 18.3 degrees, with the node at 180, and 28.6, with the node at 0. It never
  // reaches 0, so the divisions by its tangent below are defined.
  double inclination = 0.0;  ///< I
  double nu = 0.0;           ///< ν: right ascension of their intersection
  double xi = 0.0;           ///< ξ: longitude of the intersection in the orbit
  double perigee = 0.0;      ///< P: the perigee, from the intersection
};

// Solves the spherical triangle between the equator, the ecliptic and the moon's orbit; the only
// inputs are the node and the perigee.
LunarOrbit lunar_orbit(const Longitudes& sky) {
  // Bringing the node into (-180, 180] keeps its half within a quarter turn of 0, where atan
  // undoes tan, so ξ and ν come out as small angles about 0. A node of 200 becomes -160, giving a
  // ≈ -80.2 and b ≈ -74.7 degrees, so ν ≈ -5.5 and ξ ≈ -5.1.
  const double node = (sky.n > 180.0 ? sky.n - 360.0 : sky.n) * radians_per_degree;
  const double a = std::atan(1.01883 * std::tan(node / 2.0)), b = std::atan(0.64412 * std::tan(node / 2.0));
  const double xi = node - a - b;
  return {std::acos(0.913694997 - 0.035692561 * std::cos(node)), a - b, xi, sky.p * radians_per_degree - xi};
}

double square(double value) { return value * value; }

// Results are in radians. Over the range of inclinations that lunar_orbit yields, each denominator
// stays positive, so a plain atan finds the right quadrant. The fourth angle is halved here, which
// is why the table holds it in multiples of 2.
std::array<double, nodal_angle_count> nodal_angles(const LunarOrbit& orbit) {
  using std::sin, std::cos, std::tan, std::atan;
  const auto [i, nu, xi, p] = orbit;
  return {xi,
          nu,
          atan(sin(2 * i) * sin(nu) / (sin(2 * i) * cos(nu) + 0.3347)),
          atan(square(sin(i)) * sin(2 * nu) / (square(sin(i)) * cos(2 * nu) + 0.0727)) / 2,
          atan(sin(2 * p) / (3 * cos(i) / square(cos(i / 2)) + cos(2 * p))),
          atan(sin(2 * p) / (1 / (6 * square(tan(i / 2))) - cos(2 * p)))};
}

// Each factor is a function of the orbit divided by a mean value, or a root fitted in the same
// way, so it varies around 1. For M2 it runs from about 0.963 at the greatest inclination to about
// 1.038 at the least.
std::array<double, basic_factor_count> basic_factors(const LunarOrbit& orbit) {
  using std::sin, std::cos, std::sqrt;
  const auto [i, nu, xi, p] = orbit;
  const double sine2 = square(sin(i)), half_cosine2 = square(cos(i / 2)), half_tangent2 = square(std::tan(i / 2));
  std::array<double, basic_factor_count> f{};
  f[one] = 1.0;
  f[m2] = square(half_cosine2) / 0.9154;
  f[o1] = sin(i) * half_cosine2 / 0.38;
  f[k1] = sqrt(0.8965 * square(sin(2 * i)) + 0.6001 * sin(2 * i) * cos(nu) + 0.1006);
  f[k2] = sqrt(19.0444 * square(sine2) + 2.7702 * sine2 * cos(2 * nu) + 0.0981);
  // Needs f[m2] from above, just as M1 needs f[o1], so those lines must come first. The root is
  // real for any perigee: with x = 6 tan²(I/2) its argument is at least (1 - x)².
  f[l2] = f[m2] * sqrt(1 - 12 * half_tangent2 * cos(2 * p) + 36 * square(half_tangent2));
  f[m1] = f[o1] * sqrt(2.31 + 1.435 * cos(2 * p));
  f[j1] = sin(2 * i) / 0.7214;
  f[mf] = sine2 / 0.1578;
  f[kj2] = sine2 / 0.1565;
  f[mm] = (2.0 / 3.0 - sine2) / 0.5021;
  return f;
}

}  // namespace

// Case counts: "La2" is found, "LA2" is not. The result indexes the arrays of LegosArguments and
// LegosValues.
std::optional<int> find_legos_wave(std::string_view name) {
  for (int wave = 0; wave < legos_wave_count; ++wave)
    if (legos_waves[wave].name == name) return wave;
  return std::nullopt;
}

// Everything here holds for the given date. Later times enter only through omega, so the nodal
// phases stay as they were at that date even when the nodal factors are renewed.
LegosArguments legos_astronomical_arguments(const DateTime& date) {
  const double days = days_since_1900(date);
  const Longitudes sky = legos_longitudes(days);
  const auto angles = nodal_angles(lunar_orbit(sky));
  LegosArguments arguments;
  for (int number = 0; number < legos_wave_count; ++number) {
    const LegosWave& wave = legos_waves[number];
    double degrees = wave.v0.at(solar_hour_angle(days), sky);
    // The nodal angles are in radians and the argument in degrees, so each term is converted
    // before it is added.
    for (int k = 0; k < nodal_angle_count; ++k) degrees += wave.u[k] * angles[k] / radians_per_degree;
    arguments.v0u[number] = reduced_degrees(degrees) * radians_per_degree;
    // The derivative of the argument: the constant falls out, and so do the quadratic terms of the
    // longitudes. For M2 this is 2 · 13149000 - 2 · 481267.892 + 2 · 36000.768925 ≈ 25407465.75
    // degrees a century, or about 1.40519e-4 rad/s. A row of zeros gives speed 0, a constant
    // level.
    arguments.omega[number] =
        wave.v0.variable_part(hour_angle_rate, rates) * radians_per_degree / (days_per_century * seconds_per_day);
  }
  return arguments;
}

// Goes through the whole chain again for the new instant: longitudes, orbit, basic factors. Only
// the node and the perigee affect the result.
LegosValues legos_nodal_factors(const DateTime& origin, double seconds) {
  const auto basic = basic_factors(lunar_orbit(legos_longitudes(days_since_1900(origin, seconds))));
  LegosValues factors;
  for (int number = 0; number < legos_wave_count; ++number) {
    const auto& f = legos_waves[number].f;
    // Three factors are multiplied whatever the row; the unused places contribute 1.
    factors[number] = basic[f[0]] * basic[f[1]] * basic[f[2]];
  }
  return factors;
}

}  // namespace quirval::tides
