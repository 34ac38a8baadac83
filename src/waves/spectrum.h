// A value for each node, direction and frequency.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <span>
#include <vector>

#include "waves/spectral_grid.h"

namespace quirval::waves {

/// The variance density, m²/(Hz·rad), or anything else of its shape. The node runs fastest, then the plane.
class Spectrum {
 public:
  Spectrum() = default;
  /// Zero everywhere.
  Spectrum(int npoin, const SpectralGrid& grid) : nplan_(grid.nplan), nf_(grid.nf) { resize(npoin); }

  int npoin() const { return npoin_; }
  int nplan() const { return nplan_; }
  int nf() const { return nf_; }

  double& operator()(int node, int plane, int jf) { return bin(plane, jf)[node]; }
  double operator()(int node, int plane, int jf) const { return bin(plane, jf)[node]; }

  /// One direction and frequency at all nodes.
  std::span<double> bin(int plane, int jf) { return values().subspan(start(plane, jf), npoin_); }
  std::span<const double> bin(int plane, int jf) const { return values().subspan(start(plane, jf), npoin_); }

  std::span<double> values() { return values_; }
  std::span<const double> values() const { return values_; }

  void fill(double value) { std::ranges::fill(values_, value); }

  /// Multiplies the bins of each node by that node's factor.
  void scale(std::span<const double> factor) {
    for (int jf = 0; jf < nf_; ++jf) {
      for (int plane = 0; plane < nplan_; ++plane) {
        const std::span<double> f = bin(plane, jf);
        for (int node = 0; node < npoin_; ++node) f[node] *= factor[node];
      }
    }
  }

  /// The values lose their meaning. Allocates only for more nodes than ever before.
  void resize(int npoin) {
    npoin_ = npoin;
    values_.resize(static_cast<std::size_t>(npoin) * nplan_ * nf_);
  }

 private:
  std::size_t start(int plane, int jf) const {
    assert(plane >= 0 && plane < nplan_ && jf >= 0 && jf < nf_);
    return (static_cast<std::size_t>(jf) * nplan_ + plane) * npoin_;
  }

  std::vector<double> values_;
  int npoin_ = 0;
  int nplan_ = 0;
  int nf_ = 0;
};

}  // namespace quirval::waves
