/*
 * Copies consecutive nodes from the full fields into a block, writes the spectrum back, and
 * derives the means that go with it. After load, a change to f calls for update_means, which
 * leaves kmean as it was.
 */
#include "waves/sources/sea_block.h"

#include <algorithm>
#include <cmath>

namespace quirval::waves {

void BlockWind::load(const WindState& wind, const SpectralGrid& grid, int first, int count) {
  for (int i = 0; i < count; ++i) {
    ustar[i] = wind.ustar[first + i];
    z0[i] = wind.z0[first + i];
    direction[i] = wind.direction[first + i];
    // The alignment is the cosine of a difference of angles: a plane at 90° and a wind at 30° give
    // 0 · 0.866 + 1 · 0.5 = 0.5.
    const double cosine = std::cos(direction[i]);
    const double sine = std::sin(direction[i]);
    for (int plane = 0; plane < grid.nplan; ++plane)
      alignment[plane][i] = grid.cos_theta[plane] * cosine + grid.sin_theta[plane] * sine;
  }
}

SeaBlock::SeaBlock(const SpectralGrid& spectral_grid, bool is_infinitely_deep)
    : grid(spectral_grid),
      infinite_depth(is_infinitely_deep),
      f(block_size, grid),
      e(grid),
      k(allvec("SXK", block_size, grid.nf)),
      old_wind(grid),
      new_wind(grid) {}

void SeaBlock::load(const Spectrum& spectrum, const WaveMedium& medium, int first) {
  // The last block may be short: of 70 nodes, the one from 64 on holds 6.
  const int count = std::min(block_size, spectrum.npoin() - first);
  f.resize(count);
  for (int jf = 0; jf < grid.nf; ++jf) {
    std::ranges::copy(medium.k.column(jf).subspan(first, count), k.column(jf).begin());
    for (int plane = 0; plane < grid.nplan; ++plane)
      std::ranges::copy(spectrum.bin(plane, jf).subspan(first, count), f.bin(plane, jf).begin());
  }
  // Has to precede the loop below, since mean_wavenumber is read from e.
  update_means();
  for (int i = 0; i < count; ++i) {
    depth[i] = medium.depth[first + i];
    kmean[i] = e.mean_wavenumber(i, k);
  }
}

void SeaBlock::store(Spectrum& spectrum, int first) const {
  for (int jf = 0; jf < grid.nf; ++jf) {
    for (int plane = 0; plane < grid.nplan; ++plane)
      std::ranges::copy(f.bin(plane, jf), spectrum.bin(plane, jf).begin() + first);
  }
}

void SeaBlock::update_means() {
  e.direction_integral(f);
  for (int i = 0; i < size(); ++i) {
    variance[i] = e.spectrum_variance(i);
    fmoy[i] = e.mean_freq_minus1(i);
  }
}

void SourceTerms::reset(int count) {
  // Both take the same count, because add_transfer loops over the nodes of tot and writes to der
  // as well.
  for (Spectrum* sum : {&tot, &der}) {
    sum->resize(count);
    sum->fill(0.0);
  }
}

}  // namespace quirval::waves
