/*
 * Computes the transfer between resonant waves for a few fixed configurations, each with its
 * mirror image. For each centre frequency the partner stencils are placed once, then for each
 * plane they read the spectrum, and the transfer and its derivatives are shared out to the bins.
 * The loops run past the last frequency of the grid, as centres in the tail still exchange energy
 * with partners on it. Spectra are only read and results only added to the terms, so the order of
 * planes and frequencies does not affect what is read.
 */
#include "waves/sources/quadruplets/discrete_interaction.h"

#include <algorithm>
#include <cmath>

#include "waves/constants.h"

namespace quirval::waves {
namespace {

/// The transfer in finite depth over that in deep water, after Herterich and Hasselmann (1980).
NodeValues shallow_water_factors(const SeaBlock& sea) {
  NodeValues factor;
  factor.fill(1.0);
  if (sea.infinite_depth) return factor;
  for (int i = 0; i < sea.size(); ++i) {
    // The floor of 0.5 bounds the factor at about 4.4: 1 + 11 · 0.5835 · exp(−0.625). Above x =
    // 1.2 the correction turns negative, and the factor is then slightly below 1 and tends to 1 in
    // deep water.
    const double x = std::max(0.75 * sea.kmean[i] * sea.depth[i], 0.5);
    factor[i] += 5.5 / x * (1.0 - 0.833 * x) * std::exp(-std::min(1.25 * x, largest_exponent));
  }
  return factor;
}

/// A pair of partners around one centre frequency, with the spectrum that both its images see around one plane.
struct PairSample {
  // Depends on the centre frequency alone, so it is called once per frequency, before any read.
  void place(const PartnerPair& pair, const SpectralGrid& grid, int centre) {
    for (int image = 0; image < 2; ++image) {
      plus_stencil[image] = pair.plus[image].stencil(grid, centre);
      minus_stencil[image] = pair.minus[image].stencil(grid, centre);
    }
  }

  void read(const SeaBlock& sea, int plane) {
    for (int image = 0; image < 2; ++image) {
      plus_stencil[image].read(sea, plane, plus[image]);
      minus_stencil[image].read(sea, plane, minus[image]);
    }
  }

  // A default stencil has zero factors and no position inside the grid, so it reads zero and adds
  // nothing. dia_source relies on this to remove a partner.
  std::array<PartnerStencil, 2> plus_stencil = {}, minus_stencil = {};
  std::array<NodeValues, 2> plus = {}, minus = {};
};

/// The waves a, b of one pair gain C ((a + b) c d − (c + d) a b) from the waves c, d of another, which lose as much.
class PairExchange {
 public:
  /// Adds what both images of `own` gain from both images of `other`.
  void add(const PairSample& own, const PairSample& other, const NodeValues& strength, const SeaBlock& sea, int plane,
           SourceTerms& terms) {
    for (int image = 0; image < 2; ++image) {
      for (int i = 0; i < sea.size(); ++i) {
        // Summing c d and c + d over the two images of the other pair first gives the gain from
        // both in one expression, as a and b are common factors.
        const double products = other.plus[0][i] * other.minus[0][i] + other.plus[1][i] * other.minus[1][i];
        const double sums = other.plus[0][i] + other.minus[0][i] + other.plus[1][i] + other.minus[1][i];
        const double plus = own.plus[image][i];
        const double minus = own.minus[image][i];
        gain_[i] = strength[i] * ((plus + minus) * products - sums * plus * minus);
        // The derivative of the gain with respect to the plus wave: (a + b) P − S a b gives P − S
        // b. The next line does the same for the minus wave.
        plus_slope_[i] = strength[i] * (products - sums * minus);
        minus_slope_[i] = strength[i] * (products - sums * plus);
      }
      own.plus_stencil[image].add(sea.grid, plane, gain_, plus_slope_, terms);
      own.minus_stencil[image].add(sea.grid, plane, gain_, minus_slope_, terms);
    }
  }

 private:
  NodeValues gain_ = {}, plus_slope_ = {}, minus_slope_ = {};
};

}  // namespace

void dia_source(const PartnerPair& pair, const SeaBlock& sea, SourceTerms& terms) {
  const SpectralGrid& grid = sea.grid;
  const NodeValues shallow = shallow_water_factors(sea);
  PairSample partners;
  NodeValues transfer{}, centre_slope{}, plus_slope{}, minus_slope{};
  // With 30 frequencies and a lower partner shifted by −3, the centres run up to 32, whose partner
  // starts at 29, the last on the grid.
  for (int index = 0; index < pair.centre_end(grid); ++index) {
    const double coefficient = 3000.0 * power<11>(grid.frequency_at(index));
    const FrequencyPosition centre = freq_index_weight(grid, index);
    // Must come before the lower stencils are cleared, since it fills them again. With the lower
    // partner gone, minus reads as zero and the centre still exchanges with the upper partner.
    partners.place(pair, grid, index);
    // A lower partner that straddles the first frequency takes no part at all.
    if (index + pair.minus[0].shift() < 0) partners.minus_stencil = {};
    for (int plane = 0; plane < grid.nplan; ++plane) {
      partners.read(sea, plane);
      const std::span<const double> f = sea.f.bin(plane, centre.jf);
      for (int image = 0; image < 2; ++image) {
        for (int i = 0; i < sea.size(); ++i) {
          const double strength = coefficient * shallow[i];
          const double own = centre.factor * f[i];
          const double plus = partners.plus[image][i];
          const double minus = partners.minus[image][i];
          const double imbalance = own * (plus + minus) - 2.0 * plus * minus;
          transfer[i] = strength * own * imbalance;
          // The transfer is C (F² (p + m) − 2 F p m), with F at the centre, so its derivative in F
          // is C (2 F (p + m) − 2 p m), which is the first term plus the imbalance.
          centre_slope[i] = strength * (own * (plus + minus) + imbalance);
          plus_slope[i] = strength * own * (own - 2.0 * minus);
          minus_slope[i] = strength * own * (own - 2.0 * plus);
        }
        // The centre wave counts twice, so it gives up two transfers while each partner takes one.
        // A centre in the tail is only read.
        if (centre.inside) terms.add_transfer(plane, centre.jf, -2.0, transfer, -2.0, centre_slope);
        partners.plus_stencil[image].add(grid, plane, transfer, plus_slope, terms);
        partners.minus_stencil[image].add(grid, plane, transfer, minus_slope, terms);
      }
    }
  }
}

std::vector<MdiaConfiguration> prenl2(const SpectralGrid& grid) {
  struct Row {
    double lambda, mu, coefficient;
  };
  constexpr std::array<Row, 4> rows{
      {{0.075, 0.023, 8.36e7}, {0.219, 0.127, 7.28e7}, {0.299, 0.184, 3.34e7}, {0.394, 0.135, 2.57e6}}};
  std::vector<MdiaConfiguration> configurations;
  configurations.reserve(rows.size());
  // The configurations are averaged, so each carries a quarter of its coefficient: 8.36e7 becomes
  // 2.09e7. The full transfer needs mdia_source to be called for all four.
  for (const Row& row : rows)
    configurations.push_back({{grid, row.lambda}, {grid, row.mu}, row.coefficient / rows.size()});
  return configurations;
}

void mdia_source(const MdiaConfiguration& configuration, const SeaBlock& sea, SourceTerms& terms) {
  const SpectralGrid& grid = sea.grid;
  const NodeValues shallow = shallow_water_factors(sea);
  // Runs to the farther of the two ends. A pair already wholly beyond the grid receives nothing
  // but still supplies its tail values to the other.
  const int end = std::max(configuration.lambda.centre_end(grid), configuration.mu.centre_end(grid));
  PairSample outer, inner;
  PairExchange exchange;
  NodeValues strength{};
  for (int index = 0; index < end; ++index) {
    const double coefficient =
        0.5 * configuration.coefficient * power<11>(grid.frequency_at(index)) / power<4>(gravity);
    for (int i = 0; i < sea.size(); ++i) strength[i] = coefficient * shallow[i];
    // Unlike in dia_source, a partner that straddles the first frequency keeps the part that falls
    // on the grid.
    outer.place(configuration.lambda, grid, index);
    inner.place(configuration.mu, grid, index);
    for (int plane = 0; plane < grid.nplan; ++plane) {
      outer.read(sea, plane);
      inner.read(sea, plane);
      exchange.add(outer, inner, strength, sea, plane, terms);
      // The same samples with their roles swapped give the opposite transfer, so what one pair
      // gains the other loses.
      exchange.add(inner, outer, strength, sea, plane, terms);
    }
  }
}

}  // namespace quirval::waves
