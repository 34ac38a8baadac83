// The one-step model of the depth weight against the same step taken point by point on a periodic row.
#include "hydro/propagation/depth_weights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace quirval::hydro {
namespace {

using Complex = std::complex<double>;
using Row = std::vector<Complex>;
constexpr int cells = 180;  // the row whose modes are those of the model

/// Solves a dense system by Gaussian elimination with partial pivoting.
Row solve_dense(std::vector<Row> a, Row b) {
  const int n = static_cast<int>(b.size());
  for (int c = 0; c < n; ++c) {
    int pivot = c;
    for (int r = c + 1; r < n; ++r)
      if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
    std::swap(a[c], a[pivot]);
    std::swap(b[c], b[pivot]);
    for (int r = c + 1; r < n; ++r) {
      const Complex f = a[r][c] / a[c][c];
      for (int k = c; k < n; ++k) a[r][k] -= f * a[c][k];
      b[r] -= f * b[c];
    }
  }
  Row x(n);
  for (int r = n - 1; r >= 0; --r) {
    Complex sum = b[r];
    for (int k = r + 1; k < n; ++k) sum -= a[r][k] * x[k];
    x[r] = sum / a[r][r];
  }
  return x;
}

struct Step {
  double depth_weight, flow_courant, wave_courant, velocity_weight = 0.55;
};

/// One step of the wave equation in a uniform current over a flat bed, on a periodic row of unit cells, depth 1 and
/// gravity 1: the velocity from its foot by linear interpolation, centred differences for the old surface's pull and
/// the old depth's transport, the three-point Laplacian for the increment.
void step_row(const Step& s, Row& surface, Row& velocity) {
  const double dt = s.wave_courant, current = s.flow_courant / s.wave_courant;
  const int behind = static_cast<int>(std::floor(s.flow_courant));
  const double share = s.flow_courant - behind;
  const auto at = [](const Row& f, int i) { return f[((i % cells) + cells) % cells]; };
  const auto centred = [&](const Row& f, int i) { return 0.5 * (at(f, i + 1) - at(f, i - 1)); };
  Row predicted(cells), right(cells);
  for (int i = 0; i < cells; ++i)
    predicted[i] =
        (1 - share) * at(velocity, i - behind) + share * at(velocity, i - behind - 1) - dt * centred(surface, i);
  for (int i = 0; i < cells; ++i)
    right[i] = -(s.velocity_weight * centred(predicted, i) + (1 - s.velocity_weight) * centred(velocity, i)) -
               current * centred(surface, i);
  const double coupling = s.velocity_weight * s.depth_weight * dt;
  std::vector<Row> system(cells, Row(cells, 0.0));
  for (int i = 0; i < cells; ++i) {
    system[i][i] += 1 / dt + 2 * coupling;
    system[i][(i + 1) % cells] -= coupling;
    system[i][(i + cells - 1) % cells] -= coupling;
  }
  const Row increment = solve_dense(system, right);
  for (int i = 0; i < cells; ++i) {
    surface[i] += increment[i];
    velocity[i] = predicted[i] - dt * s.depth_weight * centred(increment, i);
  }
}

/// The largest growth over the row's modes: each mode exp(i k x) of the surface and of the velocity is stepped, and
/// its coefficients after the step make the 2 × 2 matrix whose eigenvalues are the mode's growths.
double row_growth(const Step& s) {
  double largest = 0;
  for (int j = 1; j <= cells / 2; ++j) {
    const double k = 2 * std::numbers::pi * j / cells;
    Complex m[2][2];
    for (int column = 0; column < 2; ++column) {
      Row surface(cells, 0.0), velocity(cells, 0.0);
      for (int i = 0; i < cells; ++i) (column == 0 ? surface : velocity)[i] = std::exp(Complex(0, k * i));
      step_row(s, surface, velocity);
      // The coefficient of the mode, and a check that the step kept it alone.
      m[0][column] = surface[0];
      m[1][column] = velocity[0];
      for (int i = 0; i < cells; ++i) {
        EXPECT_LT(std::abs(surface[i] - surface[0] * std::exp(Complex(0, k * i))), 1e-9);
        EXPECT_LT(std::abs(velocity[i] - velocity[0] * std::exp(Complex(0, k * i))), 1e-9);
      }
    }
    const Complex trace = m[0][0] + m[1][1], det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    const Complex root = std::sqrt(trace * trace - 4.0 * det);
    largest = std::max({largest, std::abs((trace + root) / 2.0), std::abs((trace - root) / 2.0)});
  }
  return largest;
}

TEST(DepthWeights, TheModelGrowsAsTheRowSteppedPointByPoint) {
  // Still water, currents within a cell and beyond, waves within a cell and across many; growing rows among them.
  for (const Step& s : {Step{0.55, 0.0, 2.0}, Step{0.55, 0.2, 0.5}, Step{0.55, 1.0, 5.0}, Step{0.8, 1.0, 5.0},
                        Step{0.55, 2.4, 9.0}, Step{1.0, 0.4, 9.5}, Step{0.6, 1.25, 5.0, 0.7}}) {
    const double model = step_growth(s.depth_weight, s.flow_courant, s.wave_courant, s.velocity_weight);
    EXPECT_NEAR(model, row_growth(s), 1e-9)
        << "weight " << s.depth_weight << ", Courant numbers " << s.flow_courant << " and " << s.wave_courant;
  }
}

TEST(DepthWeights, StillWaterNeedsHalfAndACurrentAcrossACellMore) {
  // Without a current the step keeps every mode from a weight of one half, whatever the step, as the weights of the
  // new time do for a free wave from one half up.
  for (const double wave_courant : {0.5, 2.0, 9.5, 50.0})
    EXPECT_EQ(least_depth_weight(0.0, wave_courant, 0.55), 0.5) << wave_courant;
  // A current across a cell a step, waves across five: 0.55 grows, and the least weight holds every mode just.
  const double least = least_depth_weight(1.0, 5.0, 0.55);
  EXPECT_GT(step_growth(0.55, 1.0, 5.0, 0.55), 1.1);
  EXPECT_GT(least, 0.7);
  EXPECT_LE(step_growth(least, 1.0, 5.0, 0.55), 1.0 + 1e-9);
  EXPECT_GT(step_growth(least - 0.01, 1.0, 5.0, 0.55), 1.0 + 1e-9);
  // A current that outruns its waves grows at any weight.
  EXPECT_EQ(least_depth_weight(3.0, 2.0, 0.55), 1.0);
}

TEST(DepthWeights, APointTakesTheMostThatSlowerCurrentsNeed) {
  // The least weight is not monotone in the current: a point between two currents takes the larger.
  DepthWeights weights(0.55);
  const double between = least_depth_weight(1.25, 5.0, 0.55), slower = least_depth_weight(1.0, 5.0, 0.55);
  ASSERT_LT(between, slower);
  EXPECT_GE(weights.needed(1.25, 5.0), slower);
  // Courant numbers are rounded to the safe side: a little more current, a little less wave.
  EXPECT_GE(weights.needed(0.97, 5.1), least_depth_weight(1.0, 5.0, 0.55));
}

}  // namespace
}  // namespace quirval::hydro
