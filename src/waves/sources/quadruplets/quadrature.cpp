/*
 * Adds the transfer of many four-wave configurations to the source terms of one block of nodes.
 * For each centre frequency and plane, gqm_source shifts and turns the ready-made configurations
 * there and passes them to one QuadrupletExchange. That object holds the thresholds, found once
 * from the spectrum, and the scratch arrays that its calls overwrite. centre_on has to come before
 * add, which reuses the mask it left.
 */
#include "waves/sources/quadruplets/quadrature.h"

#include <algorithm>

#include "waves/constants.h"
#include "waves/physics/dispersion.h"
#include "waves/sources/quadruplets/extended_spectrum.h"

namespace quirval::waves {
namespace {

/// One configuration around one centre frequency. Index 0 is the centre wave.
struct PlacedQuadruplet {
  std::array<FrequencyPosition, 4> frequency = {};
  std::array<double, 4> fourth_power = {};  ///< of each frequency over that of the centre
};

/// Waves 0 and 1 gain C ((n1 + r⁴ n0) n2 n3 − (q3⁴ n2 + q2⁴ n3) n0 n1), and waves 2 and 3 lose as much.
class QuadrupletExchange {
 public:
  // The thresholds start at zero, so with a cut of 0 the strict comparison in centre_on still
  // drops empty centres. A node whose largest bin is 2.0 gets 0.02 from a cut of 0.01.
  QuadrupletExchange(const SeaBlock& sea, double spectrum_cut) : sea_(sea) {
    for (int jf = 0; jf < sea.grid.nf; ++jf) {
      for (int plane = 0; plane < sea.grid.nplan; ++plane) {
        const std::span<const double> f = sea.f.bin(plane, jf);
        for (int i = 0; i < sea.size(); ++i) threshold_[i] = std::max(threshold_[i], f[i]);
      }
    }
    for (double& largest : threshold_) largest *= spectrum_cut;
  }

  /// Takes the centre wave. Returns whether it passes the threshold at any node.
  bool centre_on(const FrequencyPosition& centre, int plane) {
    const std::span<const double> f = sea_.f.bin(plane, centre.jf);
    double count = 0.0;
    for (int i = 0; i < sea_.size(); ++i) {
      active_[i] = centre.factor * f[i] > threshold_[i] ? 1.0 : 0.0;
      count += active_[i];
    }
    return count > 0.0;
  }

  // The slopes are the partial derivatives of the transfer, each with respect to the density of
  // its own wave. With four equal densities and fourth powers of 1, the two products cancel and
  // nothing moves.
  void add(const PlacedQuadruplet& waves, const std::array<int, 4>& planes, double coefficient, SourceTerms& terms) {
    const auto [frequency, fourth] = waves;
    std::array<const double*, 4> f{};
    for (int wave = 0; wave < 4; ++wave) f[wave] = sea_.f.bin(planes[wave], frequency[wave].jf).data();
    for (int i = 0; i < sea_.size(); ++i) {
      const double n0 = frequency[0].factor * f[0][i];
      const double n1 = frequency[1].factor * f[1][i];
      const double n2 = frequency[2].factor * f[2][i];
      const double n3 = frequency[3].factor * f[3][i];
      const double strength = coefficient * active_[i];
      const double first_pair = n1 + fourth[1] * n0;
      const double second_pair = fourth[3] * n2 + fourth[2] * n3;
      transfer_[i] = strength * (first_pair * n2 * n3 - second_pair * n0 * n1);
      slope_[0][i] = strength * (fourth[1] * n2 * n3 - second_pair * n1);
      slope_[1][i] = strength * (n2 * n3 - second_pair * n0);
      slope_[2][i] = strength * (first_pair * n3 - fourth[3] * n0 * n1);
      slope_[3][i] = strength * (first_pair * n2 - fourth[2] * n0 * n1);
    }
    for (int wave = 0; wave < 4; ++wave) {
      const double sign = wave < 2 ? 1.0 : -1.0;
      // A wave off the grid still counts in the products above, but has no bin to receive its
      // share.
      if (frequency[wave].inside)
        terms.add_transfer(planes[wave], frequency[wave].jf, sign, transfer_, sign, slope_[wave]);
    }
  }

 private:
  const SeaBlock& sea_;
  NodeValues threshold_ = {}, active_ = {}, transfer_ = {};
  std::array<NodeValues, 4> slope_ = {};
};

}  // namespace

void gqm_source(std::span<const GqmConfiguration> configurations, double spectrum_cut, const SeaBlock& sea,
                SourceTerms& terms) {
  const SpectralGrid& grid = sea.grid;
  QuadrupletExchange exchange(sea, spectrum_cut);
  // Centre waves of the tail, up to 1.3 times the last frequency, still reach the grid.
  const int end = grid.nf + static_cast<int>(grid.index_shift(1.3));
  for (int index = 0; index < end; ++index) {
    const double frequency = grid.frequency_at(index);
    // Depends on the frequency alone. It scales the strengths, which prenl3 computed for a centre
    // wave number of 1.
    const double jacobian = power<6>(deep_wavenumber(frequency)) / (power<3>(two_pi) * frequency);
    const auto at = [&](int shift) { return freq_index_weight(grid, index + shift); };
    for (const auto& [wave1, wave2, wave3, turn1, geometries] : configurations) {
      const PlacedQuadruplet waves{{at(0), at(wave1.shift), at(wave2.shift), at(wave3.shift)},
                                   {1.0, wave1.fourth_power, wave2.fourth_power, wave3.fourth_power}};
      for (int plane = 0; plane < grid.nplan; ++plane) {
        // Tested here, one weak centre saves the four calls of add below.
        if (!exchange.centre_on(waves.frequency[0], plane)) continue;
        // prenl3 takes the angle of wave 1 from an arc cosine, between 0 and π, so the other half
        // comes from flipping all three turns together: 2, 1, −1 becomes −2, −1, 1.
        for (const int sense : {1, -1}) {
          for (const auto& [turn2, turn3, strength] : geometries) {
            const std::array planes{plane, grid.turned(plane, sense * turn1), grid.turned(plane, sense * turn2),
                                    grid.turned(plane, sense * turn3)};
            exchange.add(waves, planes, jacobian * strength, terms);
          }
        }
      }
    }
  }
}

}  // namespace quirval::waves
