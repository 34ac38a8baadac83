// The source terms work on a few nodes at a time, so that their spectra stay in the cache.
#pragma once

#include <array>
#include <vector>

#include "waves/physics/moments.h"
#include "waves/spectrum.h"
#include "waves/wave_medium.h"

namespace quirval::waves {

inline constexpr int block_size = 32;

/// A value for each node of a block.
using NodeValues = std::array<double, block_size>;

/// The wind over a block at one time.
struct BlockWind {
  explicit BlockWind(const SpectralGrid& grid) : alignment(grid.nplan) {}

  /// Takes `count` nodes of `wind`, from `first` on.
  void load(const WindState& wind, const SpectralGrid& grid, int first, int count);

  NodeValues ustar = {};  ///< m/s
  NodeValues z0 = {};     ///< m
  NodeValues direction = {};
  std::vector<NodeValues> alignment;  ///< for each plane, the cosine of its angle with the wind
};

/// What the source terms read at up to `block_size` consecutive nodes.
struct SeaBlock {
  SeaBlock(const SpectralGrid& spectral_grid, bool is_infinitely_deep);

  int size() const { return f.npoin(); }

  /// Takes the spectrum, the depth and the wave numbers of the block that starts at node `first`, and its means.
  void load(const Spectrum& spectrum, const WaveMedium& medium, int first);
  void store(Spectrum& spectrum, int first) const;

  /// Brings `e`, `variance` and `fmoy` up to date with `f`.
  void update_means();

  const SpectralGrid& grid;
  bool infinite_depth;
  Spectrum f;
  FrequencySpectrum e;
  Vector k;  ///< rad/m, a column for each frequency
  NodeValues depth = {};
  NodeValues variance = {};  ///< m0, m²
  NodeValues fmoy = {};      ///< mean frequency, Hz
  NodeValues kmean = {};     ///< mean wave number, rad/m
  BlockWind old_wind;        ///< at the start of the sub-step
  BlockWind new_wind;        ///< at its end
};

/// The sum of the source terms of a block. Every term adds to it.
struct SourceTerms {
  explicit SourceTerms(const SpectralGrid& grid) : tot(block_size, grid), der(block_size, grid) {}

  /// Zeros for `count` nodes.
  void reset(int count);

  /// Adds the term `rate` · F in one bin. Its derivative is taken as `slope`.
  void add_rate(const Spectrum& f, int plane, int jf, const NodeValues& rate, const NodeValues& slope) {
    const std::span<const double> value = f.bin(plane, jf);
    const std::span<double> total = tot.bin(plane, jf);
    const std::span<double> derivative = der.bin(plane, jf);
    for (int i = 0; i < f.npoin(); ++i) {
      total[i] += rate[i] * value[i];
      derivative[i] += slope[i];
    }
  }

  /// The same in all directions.
  void add_rate(const Spectrum& f, int jf, const NodeValues& rate, const NodeValues& slope) {
    for (int plane = 0; plane < f.nplan(); ++plane) add_rate(f, plane, jf, rate, slope);
  }

  /// Adds a multiple of `transfer` and a multiple of `slope` in one bin.
  void add_transfer(int plane, int jf, double share, const NodeValues& transfer, double slope_share,
                    const NodeValues& slope) {
    const std::span<double> total = tot.bin(plane, jf);
    const std::span<double> derivative = der.bin(plane, jf);
    for (int i = 0; i < tot.npoin(); ++i) {
      total[i] += share * transfer[i];
      derivative[i] += slope_share * slope[i];
    }
  }

  Spectrum tot;  ///< ∂F/∂t
  Spectrum der;  ///< the derivative of each bin of `tot` with respect to the same bin of F, 1/s
};

/// A value between the start and the end of a sub-step, weighted by the implicitness.
inline double blend(double at_start, double at_end, double cimpli) { return at_start + (at_end - at_start) * cimpli; }

}  // namespace quirval::waves
