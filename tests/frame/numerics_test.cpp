/*
 * Holds numerical routines against results found another way: known dates, a winding angle, the
 * inverse projection, closed formulas and the standard library. Where the result is a rounded real
 * the test allows a small tolerance, while indices and dates must match exactly. Bad input is
 * expected to stop with a message, not to return a number.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "frame/numerics/calendar.h"
#include "frame/numerics/constants.h"
#include "frame/numerics/dense_lu.h"
#include "frame/numerics/extremes.h"
#include "frame/numerics/gamma.h"
#include "frame/numerics/mercator.h"
#include "frame/numerics/polygon.h"
#include "support/listing_capture.h"

namespace quirval::test {
namespace {

TEST(Calendar, ConvertsCenturiesAndCarriesIntoTheYear) {
  // A century here is 36525 days, counted from noon on 31 December 1899. Times go to the nearest
  // second: 0.3 s before midnight becomes midnight of the new year, 0.7 s before it becomes
  // 23:59:59.
  const double day = 1.0 / 36525.0;
  EXPECT_EQ(centuries_to_date(0.0), (DateTime{1899, 12, 31, 12, 0, 0}));
  EXPECT_EQ(centuries_to_date(1.0), (DateTime{2000, 1, 1, 12, 0, 0}));
  EXPECT_EQ(centuries_to_date(1.0 - (0.5 + 0.3 / 86400.0) * day), (DateTime{2000, 1, 1, 0, 0, 0}));
  EXPECT_EQ(centuries_to_date(1.0 - (0.5 + 0.7 / 86400.0) * day), (DateTime{1999, 12, 31, 23, 59, 59}));
  EXPECT_EQ(centuries_to_date(1.0 + 59.25 * day), (DateTime{2000, 2, 29, 18, 0, 0}));
  EXPECT_EQ(centuries_to_date(-0.75 * day), (DateTime{1899, 12, 30, 18, 0, 0}));
  EXPECT_EQ(julian_day_number({2000, 1, 1}), 2451545);
  // The calendar passed from 4 straight to 15 October 1582, so these dates are one day apart.
  EXPECT_EQ(julian_day_number({1582, 10, 15}) - julian_day_number({1582, 10, 4}), 1);
}

TEST(Inpoly, AgreesWithTheWindingNumber) {
  const std::array x{0.0, 4.0, 4.0, 3.0, 2.0, 1.0, 0.0, 0.5};
  const std::array y{0.0, 0.0, 4.0, 1.0, 3.5, 1.0, 4.0, 2.0};
  int inside = 0;
  for (int k = 1; k <= 1000; ++k) {
    // Multiples of an irrational-looking step, reduced to their fraction, spread the points evenly
    // over -0.5 to 4.5, which also covers a margin outside the polygon.
    const double px = 5.0 * std::fmod(k * 0.7548776662, 1.0) - 0.5;
    const double py = 5.0 * std::fmod(k * 0.5698402910, 1.0) - 0.5;
    // The angles under which a point sees the sides add up to about 6.28 inside and 0 outside, so
    // any limit well between them, such as 1, tells the two apart.
    double turn = 0.0;
    for (std::size_t a = 0, b = 1; a < x.size(); b = (++a + 1) % x.size())
      turn += std::atan2((x[a] - px) * (y[b] - py) - (y[a] - py) * (x[b] - px),
                         (x[a] - px) * (x[b] - px) + (y[a] - py) * (y[b] - py));
    ASSERT_EQ(inpoly(px, py, x, y), turn > 1.0) << px << ' ' << py;
    inside += turn > 1.0 ? 1 : 0;
  }
  EXPECT_GT(inside, 300);

  for (std::size_t k = 0; k < x.size(); ++k) EXPECT_TRUE(inpoly(x[k], y[k], x, y));
  EXPECT_FALSE(inpoly(0.0, 0.0, {}, {}));
  // The polygon closes itself; repeating the first point at the end is an error and stops.
  const std::array closed_x{0.0, 1.0, 0.0, 0.0};
  const std::array closed_y{0.0, 0.0, 1.0, 0.0};
  EXPECT_TRUE(stops_with("WITH NUMBER 4\n THE LAST POINT", [&] { inpoly(0.2, 0.3, closed_x, closed_y); }));
}

TEST(Mercator, PutsTheOriginAtZeroAndCanBeInverted) {
  std::array<double, 3> x{}, y{};
  for (int k = 0; k < 3; ++k) {
    x[k] = (k - 5) * radians_per_degree;
    y[k] = (47 + k) * radians_per_degree;
  }
  project_mercator(x, y, {.latitude = 48.0, .longitude = -4.0});
  EXPECT_NEAR(std::hypot(x[1], y[1]), 0.0, 1e-6);
  // One degree of longitude is 6370000 * pi / 180 = 111177.47 m. The projection overwrites the
  // angles, in radians, with metres.
  EXPECT_NEAR(x[2], 111177.47, 0.01);
  for (int k = 0; k < 3; ++k) {
    const double isometric = y[k] / 6370000.0 + std::asinh(std::tan(48.0 * radians_per_degree));
    EXPECT_NEAR(std::atan(std::sinh(isometric)), (47 + k) * radians_per_degree, 1e-12);
  }

  // 45 is a latitude in degrees, not in radians.
  y = {0.8, 45.0, 0.8};
  EXPECT_TRUE(stops_with("HERE Y(I)=45", [&] { project_mercator(x, y, {}); }));
  EXPECT_TRUE(stops_with("IS PROBABLY WRONG", [&] { project_mercator(x, y, {.latitude = 90.0}); }));
}

TEST(Extremes, TheFirstOfEqualsWins) {
  const std::array a{3.0, 7.0, 1.0, 7.0, 1.0};
  const std::array b{3.0, 7.0, 3.0, 5.0, 1.0};
  EXPECT_EQ(max_and_index(a).index, 1);
  EXPECT_EQ(min_and_index(a).index, 2);
  EXPECT_EQ(max_abs_difference(a, b).value, 2.0);
  EXPECT_EQ(max_abs_difference(a, b).index, 2);
  // No real difference is negative, so -1 marks empty input.
  EXPECT_EQ(max_abs_difference({}, {}).value, -1.0);
}

TEST(Gamma, MatchesTheStandardLibrary) {
  // Steps of 1/256 and 1/16 are exact in binary, so the loops reach their end values without
  // drift.
  for (double x = -6.0; x <= 6.0; x += 1.0 / 256) ASSERT_NEAR(erf_from_gamma(x), std::erf(x), 3e-7) << x;
  for (double x = 0.5; x <= 50.0; x += 1.0 / 16) ASSERT_NEAR(ln_gamma(x), std::lgamma(x), 2e-7) << x;
  // For a = 3 the function has this closed form. The values 3.9 and 4.1 lie on either side of a +
  // 1 = 4, where the usual method changes from a series to a continued fraction.
  for (const double x : {0.5, 3.9, 4.1, 12.0})
    EXPECT_NEAR(incomplete_gamma_p(3.0, x), 1.0 - std::exp(-x) * (1.0 + x + x * x / 2.0), 5e-7) << x;
  EXPECT_TRUE(stops_with("UNEXPECTED NEGATIVE X", [] { incomplete_gamma_p(1.0, -1.0); }));
}

TEST(DenseLu, InvertsAMatrixThatNeedsPivoting) {
  constexpr int order = 6;
  DenseMatrix a(order);
  for (int row = 0; row < order; ++row)
    for (int k = 0; k < order; ++k) a(row, k) = std::sin(row * k + 2.0 * k) + (k == (row + 2) % order ? 6.0 : 0.0);
  ASSERT_EQ(a(0, 0), 0.0);
  const DenseMatrix inverse = invmtx(a);
  for (int row = 0; row < order; ++row) {
    for (int column = 0; column < order; ++column) {
      double product = 0.0;
      for (int k = 0; k < order; ++k) product += a(row, k) * inverse(k, column);
      EXPECT_NEAR(product, row == column ? 1.0 : 0.0, 1e-12);
    }
  }
}

TEST(DenseLu, StopsOnlyAtARowOfZeros) {
  DenseMatrix a(2);
  a(0, 0) = a(0, 1) = 1.0;
  EXPECT_TRUE(stops_with("SINGULAR MATRIX IN LUDCMP", [&] { ludcmp(a); }));
  a(1, 0) = a(1, 1) = 1.0;
  // Two equal rows leave the pivot 1 - 1 * 1 = 0. It is replaced by 1e-20, so the factorization
  // succeeds although the matrix is singular; only a row of zeros stops.
  EXPECT_EQ(ludcmp(a).lu(1, 1), 1e-20);
}

}  // namespace
}  // namespace quirval::test
