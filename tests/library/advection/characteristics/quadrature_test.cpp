/*
 * Integrates products of powers of the three barycentric coordinates with each quadrature rule and
 * compares the weighted sum with the closed form, then checks that an unsupported point count or
 * element stops the run with a message.
 */
#include "library/advection/characteristics/weak_form/quadrature.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/listing_capture.h"

namespace quirval::test {
namespace {

using enum Discretisation;

double factorial(int n) { return std::tgamma(n + 1); }

TEST(Quadrature, EachRuleIntegratesTheMonomialsOfItsDegree) {
  int degree = 0;
  for (const int ngauss : {1, 3, 4, 6, 7, 12}) {
    ++degree;
    for (int a = 0; a <= degree; ++a) {
      for (int b = 0; a + b <= degree; ++b) {
        for (int c = 0; a + b + c <= degree; ++c) {
          double mean = 0.0;
          for (const GaussPoint& g : char_gauss(ngauss, linear))
            mean += g.weight * std::pow(g.shp[0], a) * std::pow(g.shp[1], b) * std::pow(g.shp[2], c);
          // The closed form is the mean over the triangle, so the weights must add up to 1: a = b
          // = c = 0 gives 2 / 2! = 1.
          EXPECT_NEAR(mean, 2 * factorial(a) * factorial(b) * factorial(c) / factorial(a + b + c + 2), 1e-13) << ngauss;
        }
      }
    }
  }
  EXPECT_TRUE(stops_with(" CHAR_WEAK: OPTION NOT IMPLEMENTED:     5\n", [] { char_gauss(5, linear); }));
  EXPECT_TRUE(stops_with(" CHAR_WEAK: OPTION NOT IMPLEMENTED:     3\n", [] { char_gauss(3, prism); }));
}

}  // namespace
}  // namespace quirval::test
