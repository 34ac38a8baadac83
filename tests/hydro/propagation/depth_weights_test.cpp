// The one-step model of the depth weight against the same step taken point by point on a periodic row.
#include "hydro/propagation/depth_weights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>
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

/// A dense matrix factorised once, by Gaussian elimination with partial pivoting, for many right-hand sides.
class Factorised {
 public:
  explicit Factorised(std::vector<Row> a) : a_(std::move(a)), pivots_(a_.size()) {
    const int n = static_cast<int>(a_.size());
    for (int c = 0; c < n; ++c) {
      int pivot = c;
      for (int r = c + 1; r < n; ++r)
        if (std::abs(a_[r][c]) > std::abs(a_[pivot][c])) pivot = r;
      pivots_[c] = pivot;
      std::swap(a_[c], a_[pivot]);
      for (int r = c + 1; r < n; ++r) {
        a_[r][c] /= a_[c][c];
        for (int k = c + 1; k < n; ++k) a_[r][k] -= a_[r][c] * a_[c][k];
      }
    }
  }
  Row solve(Row b) const {
    const int n = static_cast<int>(b.size());
    for (int c = 0; c < n; ++c) std::swap(b[c], b[pivots_[c]]);
    for (int c = 0; c < n; ++c)
      for (int r = c + 1; r < n; ++r) b[r] -= a_[r][c] * b[c];
    for (int r = n - 1; r >= 0; --r) {
      for (int k = r + 1; k < n; ++k) b[r] -= a_[r][k] * b[k];
      b[r] /= a_[r][r];
    }
    return b;
  }

 private:
  std::vector<Row> a_;
  std::vector<int> pivots_;
};

struct Step {
  double depth_weight, flow_courant, wave_courant, velocity_weight = 0.55;
  double upwind_cells = 0;  ///< how far upstream the continuity's test functions reach
};

/// One step of the wave equation in a uniform current over a flat bed, on a periodic row of unit cells, depth 1 and
/// gravity 1: the velocity from its foot by linear interpolation, centred differences for the old surface's pull and
/// the old depth's transport, the latter with a streamline diffusion of the upwinding, the three-point Laplacian for
/// the increment.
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
               current * (centred(surface, i) +
                          s.upwind_cells * (2.0 * at(surface, i) - at(surface, i + 1) - at(surface, i - 1)));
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

/// One step of the coupled system on the same row: the depth and the velocity solved together, the continuity equation
/// (h₁ − h₀) / Δt + θu δu₁ + (1 − θu) δu₀ + U δh₀ = 0 carrying the old depth, and the momentum equation
/// (u₁ − u₀ at the foot) / Δt + θh δh₁ + (1 − θh) δh₀ = 0, δ the centred difference.
void step_coupled_row(const Step& s, Row& surface, Row& velocity) {
  const double dt = s.wave_courant, current = s.flow_courant / s.wave_courant;
  const int behind = static_cast<int>(std::floor(s.flow_courant));
  const double share = s.flow_courant - behind;
  const auto at = [](const Row& f, int i) { return f[((i % cells) + cells) % cells]; };
  const auto centred = [&](const Row& f, int i) { return 0.5 * (at(f, i + 1) - at(f, i - 1)); };
  const auto wrap = [](int i) { return ((i % cells) + cells) % cells; };
  // Unknowns: the surfaces, then the velocities. The system is alike for every mode of a step.
  static std::vector<std::pair<std::vector<double>, Factorised>> factorised;
  const std::vector<double> key{s.depth_weight, s.flow_courant, s.wave_courant, s.velocity_weight};
  auto known = std::ranges::find_if(factorised, [&](const auto& entry) { return entry.first == key; });
  if (known == factorised.end()) {
    std::vector<Row> system(2 * cells, Row(2 * cells, 0.0));
    for (int i = 0; i < cells; ++i) {
      system[i][i] = 1 / dt;
      system[i][cells + wrap(i + 1)] += 0.5 * s.velocity_weight;
      system[i][cells + wrap(i - 1)] -= 0.5 * s.velocity_weight;
      system[cells + i][cells + i] = 1 / dt;
      system[cells + i][wrap(i + 1)] += 0.5 * s.depth_weight;
      system[cells + i][wrap(i - 1)] -= 0.5 * s.depth_weight;
    }
    known = factorised.emplace(factorised.end(), key, Factorised(std::move(system)));
  }
  Row right(2 * cells);
  for (int i = 0; i < cells; ++i) {
    right[i] = surface[i] / dt - (1 - s.velocity_weight) * centred(velocity, i) - current * centred(surface, i);
    right[cells + i] = ((1 - share) * at(velocity, i - behind) + share * at(velocity, i - behind - 1)) / dt -
                       (1 - s.depth_weight) * centred(surface, i);
  }
  const Row next = known->second.solve(right);
  for (int i = 0; i < cells; ++i) {
    surface[i] = next[i];
    velocity[i] = next[cells + i];
  }
}

/// The largest growth over the row's modes: each mode exp(i k x) of the surface and of the velocity is stepped, and
/// its coefficients after the step make the 2 × 2 matrix whose eigenvalues are the mode's growths.
double row_growth(const Step& s, void (*step)(const Step&, Row&, Row&) = step_row) {
  double largest = 0;
  for (int j = 1; j <= cells / 2; ++j) {
    const double k = 2 * std::numbers::pi * j / cells;
    Complex m[2][2];
    for (int column = 0; column < 2; ++column) {
      Row surface(cells, 0.0), velocity(cells, 0.0);
      for (int i = 0; i < cells; ++i) (column == 0 ? surface : velocity)[i] = std::exp(Complex(0, k * i));
      step(s, surface, velocity);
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
                        Step{0.55, 2.4, 9.0}, Step{1.0, 0.4, 9.5}, Step{0.6, 1.25, 5.0, 0.7},
                        Step{0.55, 0.4, 1.75, 0.55, 1.0 / 3}, Step{0.55, 1.0, 5.0, 0.55, 0.5}}) {
    const double model = step_growth(s.depth_weight, s.flow_courant, s.wave_courant, s.velocity_weight, s.upwind_cells);
    EXPECT_NEAR(model, row_growth(s), 1e-9) << "weight " << s.depth_weight << ", Courant numbers " << s.flow_courant
                                            << " and " << s.wave_courant << ", upwinding " << s.upwind_cells;
  }
}

TEST(DepthWeights, TheCoupledModelGrowsAsTheCoupledRowSteppedPointByPoint) {
  for (const Step& s : {Step{0.55, 0.0, 2.0}, Step{0.55, 0.2, 0.5}, Step{0.55, 1.0, 5.0}, Step{0.8, 1.0, 5.0},
                        Step{0.55, 2.4, 9.0}, Step{1.0, 0.4, 9.5}, Step{0.6, 1.25, 5.0, 0.7}}) {
    const double model =
        step_growth(s.depth_weight, s.flow_courant, s.wave_courant, s.velocity_weight, 0.0, StepSystem::coupled);
    EXPECT_NEAR(model, row_growth(s, step_coupled_row), 1e-9)
        << "weight " << s.depth_weight << ", Courant numbers " << s.flow_courant << " and " << s.wave_courant;
  }
  // The current's transport of the old depth is what grows: a flow across a cell and a half a step, its waves across
  // three and a half, grows by a quarter a step at 0.55, and still water keeps every mode from one half up.
  EXPECT_GT(step_growth(0.55, 1.5, 3.5, 0.55, 0.0, StepSystem::coupled), 1.2);
  for (const double wave_courant : {0.5, 2.0, 9.5, 50.0})
    EXPECT_EQ(least_depth_weight(0.0, wave_courant, 0.55, 0.0, StepSystem::coupled), 0.5) << wave_courant;
  const double least = least_depth_weight(1.5, 3.5, 0.55, 0.0, StepSystem::coupled);
  EXPECT_LE(step_growth(least, 1.5, 3.5, 0.55, 0.0, StepSystem::coupled), 1.0 + 1e-9);
  EXPECT_GT(step_growth(least - 0.01, 1.5, 3.5, 0.55, 0.0, StepSystem::coupled), 1.0 + 1e-9);
}

TEST(DepthWeights, TheDepthsUpwindingDampsWhatACurrentWouldGrow) {
  // The classical upwinding reaches a third of an element upstream, the modified one half a step's path.
  EXPECT_EQ(upwind_reach(SupgOption::none, 0.8), 0.0);
  EXPECT_EQ(upwind_reach(SupgOption::classical, 0.8), 1.0 / 3);
  EXPECT_EQ(upwind_reach(SupgOption::modified, 0.8), 0.4);
  // A current across 0.4 of a cell a step, waves across 1.75: the upwound transport grows less at the light weight,
  // and needs less weight to hold every mode.
  const double upwind = upwind_reach(SupgOption::classical, 0.4);
  EXPECT_LT(step_growth(0.55, 0.4, 1.75, 0.55, upwind), step_growth(0.55, 0.4, 1.75, 0.55) - 0.01);
  const double centred = least_depth_weight(0.4, 1.75, 0.55), upwound = least_depth_weight(0.4, 1.75, 0.55, upwind);
  EXPECT_LT(upwound, centred - 0.02);
  // A point takes at least what its own current needs, and under the upwinding less than without it.
  const double upwound_point = DepthWeights(0.55, 0.5, SupgOption::classical).needed(0.4, 1.75);
  EXPECT_GE(upwound_point, upwound);
  EXPECT_LT(upwound_point, DepthWeights(0.55).needed(0.4, 1.75) - 0.02);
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

TEST(DepthWeights, AFloorGivesTheLargerOfItAndTheWeightNeeded) {
  // The keyword is the floor: the model is stepped once where it holds, and searched only where it does not.
  for (const double floor : {0.6, 0.8, 0.95})
    for (const auto& [flow, wave] : {std::pair{0.2, 0.5}, {1.0, 5.0}, {1.25, 5.0}, {2.4, 9.0}, {0.4, 50.0}}) {
      DepthWeights unfloored(0.55), floored(0.55, floor);
      EXPECT_EQ(floored.needed(flow, wave), std::max(floor, unfloored.needed(flow, wave)))
          << "floor " << floor << ", Courant numbers " << flow << " and " << wave;
    }
}

TEST(DepthWeights, TheEnvelopeIsTheLargestLeastWeightOfTheSlowerCurrents) {
  // Grown from still water, a faster current is searched only where the weight so far lets a mode grow. On the grid's
  // nodes the answer is that of every least weight up to the point's own current, searched one by one, taken one bin
  // to the safe side; between them it is interpolated. Currents that outrun their waves take 1.
  const auto searched = [](double floor, int flow_bins, int wave_bins) {
    double most = floor;
    for (int c = 1; c <= flow_bins; ++c) most = std::max(most, least_depth_weight(0.05 * c, 0.25 * wave_bins, 0.55));
    return most;
  };
  for (const double floor : {0.5, 0.55, 0.8}) {
    for (const auto& [flow, wave] : {std::pair{0.95, 5.0}, {2.4, 9.0}, {3.3, 1.5}, {6.0, 30.0}, {0.2, 0.25}}) {
      DepthWeights weights(0.55, floor);
      const int bins = static_cast<int>(std::lround(flow / 0.05)), waves = static_cast<int>(std::lround(wave / 0.25));
      EXPECT_NEAR(weights.needed(flow, wave), searched(floor, bins + 1, std::max(1, waves - 1)), 1e-12)
          << "floor " << floor << ", Courant numbers " << flow << " and " << wave;
      // Halfway to the next nodes, halfway between the nodes' weights.
      const double halfway =
          0.25 *
          (searched(floor, bins + 1, std::max(1, waves - 1)) + searched(floor, bins + 2, std::max(1, waves - 1)) +
           searched(floor, bins + 1, std::max(1, waves)) + searched(floor, bins + 2, std::max(1, waves)));
      if (waves > 1) {
        EXPECT_NEAR(weights.needed(flow + 0.025, wave + 0.125), halfway, 1e-12);
      }
    }
  }
}

// A point whose current or depth changes a little takes a weight a little different: rounded to the grid, a point on
// the edge of a bin took the next node's weight or not as the last digits of a solve fell, and two solver accuracies
// parted by centimetres in an estuary. Every weight stays at least what the point's own Courant numbers need.
TEST(DepthWeights, FollowsTheCurrentContinuouslyAndStaysOnTheSafeSide) {
  DepthWeights weights(0.55, 0.55);
  for (const double wave : {0.8, 1.0, 2.3, 5.1}) {
    double last = weights.needed(0.1, wave), most = 0;
    for (double flow = 0.1; flow < 1.2; flow += 1e-3) {
      const double weight = weights.needed(flow, wave);
      most = std::max(most, std::abs(weight - last));
      last = weight;
      EXPECT_GE(weight, least_depth_weight(flow, wave, 0.55) - 1e-3) << flow << " and " << wave;
    }
    EXPECT_LT(most, 0.01) << "wave Courant number " << wave;
  }
  for (const double flow : {0.2, 0.5, 1.0}) {
    double last = weights.needed(flow, 0.5), most = 0;
    for (double wave = 0.5; wave < 6; wave += 1e-2) {
      const double weight = weights.needed(flow, wave);
      most = std::max(most, std::abs(weight - last));
      last = weight;
    }
    EXPECT_LT(most, 0.01) << "flow Courant number " << flow;
  }
}

}  // namespace
}  // namespace quirval::hydro
