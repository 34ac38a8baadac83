/*
 * Computes how triads of waves exchange variance, and adds the rates to `tot`. The lumped form
 * works node by node and moves energy from a frequency to its double within one direction. The
 * pair form loops over two grid frequencies, finds the place of their difference once, then visits
 * the nodes and the directions of a sector, which `preqt2` must have filled beforehand. Both read
 * the densities from `sea.f` and only add to or subtract from `tot`, and both interpolate between
 * frequencies through `BetweenFrequencies`.
 */
#include "waves/sources/triads.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "waves/constants.h"
#include "waves/physics/dispersion.h"

namespace quirval::waves {
namespace {

/// A free wave. With both signs changed it is the conjugate of that wave.
struct Wave {
  double k = 0.0;      ///< rad/m
  double omega = 0.0;  ///< rad/s

  double speed() const { return omega / k; }
  Wave operator-() const { return {-k, -omega}; }
};

Wave free_wave(double frequency, double depth) { return {dispersion_wavenumber(frequency, depth), two_pi * frequency}; }

/// The dispersion of the Boussinesq equations of Madsen and Sørensen (1992), m²/s².
double depth_factor(const Wave& wave, double depth) {
  return gravity * depth * (1.0 + 2.0 / 15.0 * power<2>(wave.k * depth)) - 0.4 * power<2>(wave.omega * depth);
}

/// c cg R² of the harmonic that `parent` feeds, R being their coupling.
double harmonic_efficiency(const Wave& parent, const Wave& harmonic, double depth) {
  const double coupling = power<2>(parent.k) * (2.0 * power<2>(parent.speed()) + gravity * depth) /
                          (harmonic.k * depth * depth_factor(harmonic, depth));
  // Multiplying c² by the ratio cg/c gives the c cg of the result.
  return power<2>(harmonic.speed() * coupling) * group_velocity_ratio(harmonic.k * depth);
}

/// The sine of the biphase, from the Ursell number; 0 where the waves are nearly linear.
double biphase_factor(double variance, double fmoy, double depth) {
  const double ursell = std::numbers::sqrt2 * gravity * std::sqrt(variance) / power<2>(two_pi * fmoy * depth);
  if (ursell <= 0.1) return 0.0;
  // For an Ursell number of 0.2 this is sin(π/2 · (1 − tanh 1)) ≈ 0.37. At 10 the sine has already
  // reached 0.9995, so the switch to 1 makes almost no jump.
  return ursell > 10.0 ? 1.0 : std::sin(half_pi * (1.0 - std::tanh(0.2 / ursell)));
}

/// A place between the frequencies `lower` and `lower + 1`.
struct BetweenFrequencies {
  int lower = 0;
  double fraction = 0.0;

  double of(const Spectrum& f, int i, int plane) const {
    return (1.0 - fraction) * f(i, plane, lower) + fraction * f(i, plane, lower + 1);
  }
};

BetweenFrequencies at_index(double index) {
  // The floor, unlike a cast, sends −0.27 to −1, so that a caller can recognise a place below the
  // grid by a negative `lower`.
  const double lower = std::floor(index);
  return {static_cast<int>(lower), index - lower};
}

void add_lumped_triads(const TriadSettings& settings, const SeaBlock& sea, int i, Spectrum& tot) {
  const SpectralGrid& grid = sea.grid;
  const double depth = sea.depth[i];
  const double strength = settings.alpha * biphase_factor(sea.variance[i], sea.fmoy[i], depth);
  const double reach = std::max(sea.fmoy[i] / grid.freq[0], 1.0) * settings.freq_factor;
  if (strength == 0.0 || reach <= 0.0) return;
  // One past the last frequency not above `freq_factor` times the mean one. With 0.04 Hz, a ratio
  // of 1.1 and a reach of 6.25, the shift is 19.2 and `end` is 20. The minimum is taken before the
  // cast, which a huge shift would overflow.
  const int end = static_cast<int>(std::min<double>(grid.index_shift(reach) + 1.0, grid.nf));
  const double octave = grid.index_shift(2.0);
  for (int jf = 0; jf < end; ++jf) {
    const Wave wave{sea.k(i, jf), two_pi * grid.freq[jf]};
    if (const BetweenFrequencies half = at_index(jf - octave); half.lower >= 0) {
      const double gain = strength * harmonic_efficiency(free_wave(0.5 * grid.freq[jf], depth), wave, depth);
      for (int plane = 0; plane < grid.nplan; ++plane) {
        const double parent = half.of(sea.f, i, plane);
        tot(i, plane, jf) += std::max(gain * parent * (parent - 2.0 * sea.f(i, plane, jf)), 0.0);
      }
    }
    // Both frequencies around the double must lie below `end`, so a wave gives nothing to a
    // harmonic out of reach.
    if (const BetweenFrequencies twice = at_index(jf + octave); twice.lower + 1 < end) {
      // The factor 2 balances the gain of the harmonic: a band around the double frequency is
      // twice as wide, so the same variance there makes half the density.
      const double loss = 2.0 * strength * harmonic_efficiency(wave, free_wave(2.0 * grid.freq[jf], depth), depth);
      for (int plane = 0; plane < grid.nplan; ++plane) {
        const double parent = sea.f(i, plane, jf);
        tot(i, plane, jf) -= std::max(loss * parent * (parent - 2.0 * twice.of(sea.f, i, plane)), 0.0);
      }
    }
  }
}

/// The same angle in [0, 2π].
double wrapped(double angle) { return angle - two_pi * std::floor(angle / two_pi); }

/// The second-order coupling of two waves whose directions make an angle of the given cosine.
double triad_coupling(const Wave& a, const Wave& b, double cosine, double depth) {
  // With the cosine term below, this makes the squared length of the vector sum, or of the
  // difference when one wave is passed negated.
  const double squares = a.k * a.k + b.k * b.k;
  const double product = a.k * b.k;
  return 0.5 * gravity * (squares + 2.0 * product * cosine) +
         a.omega * b.omega * (product * (1.0 + cosine * cosine) + squares * cosine) / (product * depth);
}

/// The width, Hz, that a frequency's density stands for in the variance: the last also carries the tail beyond it.
double variance_width(const SpectralGrid& grid, int jf) {
  // A density falling as f⁻ⁿ from the last frequency f integrates to f / (n − 1) times its value
  // there: 0.15 Hz for f = 0.6 and n = 5. The integral is finite only for n above 1.
  const bool tail = jf == grid.nf - 1 && grid.tail_exponent > 1.0;
  return grid.dfreq[jf] + (tail ? grid.freq[jf] / (grid.tail_exponent - 1.0) : 0.0);
}

/// Two frequencies of the grid, and the place of their difference.
struct FrequencyTriad {
  int high = 0;
  int low = 0;
  BetweenFrequencies difference = {};
};

void add_pair_triads(const FrequencyTriad& triad, double broadening, const DirectionSector& sector, const SeaBlock& sea,
                     int i, Spectrum& tot) {
  const SpectralGrid& grid = sea.grid;
  const double depth = sea.depth[i];
  const auto [lower, fraction] = triad.difference;
  const Wave high{sea.k(i, triad.high), two_pi * grid.freq[triad.high]};
  const Wave low{sea.k(i, triad.low), two_pi * grid.freq[triad.low]};
  const Wave third{(1.0 - fraction) * sea.k(i, lower) + fraction * sea.k(i, lower + 1), high.omega - low.omega};
  const auto inertia = [&](const Wave& wave) { return wave.omega * (1.0 + 0.4 * power<2>(depth * wave.k)); };
  const double high_share = grid.dfreq[triad.low] * grid.dtheta / inertia(high);
  // What the high component gains, in variance, the two others give, each in proportion to its frequency, so that
  // the wave action of the three changes alike and the variance of the sea is kept.
  const double high_width = variance_width(grid, triad.high);
  // For 0.2 Hz interacting with 0.12 and 0.08 Hz, the two give 0.6 and 0.4 of the variance that
  // the high one gains. The widths turn these shares of variance into densities.
  const double low_part = high_width / variance_width(grid, triad.low) * low.omega / high.omega;
  const double third_part = high_width * third.omega / high.omega;
  const double high_response = 1.0 / depth_factor(high, depth);
  const double low_response = 1.0 / depth_factor(low, depth);
  const double third_response = 1.0 / depth_factor(third, depth);

  for (const int high_plane : sector.planes) {
    for (const int low_plane : sector.planes) {
      const double kx = high.k * grid.sin_theta[high_plane] - low.k * grid.sin_theta[low_plane];
      const double ky = high.k * grid.cos_theta[high_plane] - low.k * grid.cos_theta[low_plane];
      // The x component comes first because angles run from the y axis towards the x axis.
      const double direction = wrapped(std::atan2(kx, ky));
      if (!sector.contains(direction)) continue;
      const double length = std::sqrt(kx * kx + ky * ky);
      const auto cosine_with = [&](int plane) {
        return (kx * grid.sin_theta[plane] + ky * grid.cos_theta[plane]) / length;
      };
      const double c1 = triad_coupling(low, third, cosine_with(low_plane), depth);
      // The directions are equally spaced, so the cosine of their difference is found in the
      // table; being even, it allows the absolute index.
      const double c2 = triad_coupling(-low, high, grid.cos_theta[std::abs(high_plane - low_plane)], depth);
      const double c3 = triad_coupling(-third, high, cosine_with(high_plane), depth);

      // The direction is not negative, so the cast rounds down. Rounding may leave exactly 2π,
      // which gives `nplan`; `turned` brings that back to plane 0.
      const int plane = static_cast<int>(direction / grid.dtheta);
      const double beyond = direction / grid.dtheta - plane;
      const int below = grid.turned(plane, 0), above = grid.turned(plane, 1);
      const double e_third =
          (1.0 - beyond) * triad.difference.of(sea.f, i, below) + beyond * triad.difference.of(sea.f, i, above);
      const double e_high = sea.f(i, high_plane, triad.high);
      const double e_low = sea.f(i, low_plane, triad.low);

      // Largest, 1 / (2 k `broadening`), where the wave number at the difference frequency equals
      // the length of the vector difference, and half of that where they differ by `broadening`.
      const double resonance = broadening / (2.0 * third.k * (power<2>(third.k - length) + power<2>(broadening)));
      const double transfer = resonance * (c1 * e_low * e_third * high_response -
                                           e_high * (c2 * e_low * third_response + c3 * e_third * low_response));
      const double gain = high_share * c1 * transfer;
      tot(i, high_plane, triad.high) += gain;
      tot(i, low_plane, triad.low) -= low_part * gain;
      const double given = third_part * gain;
      // The loss is spread over two frequencies and two directions with weights that sum to 1. For
      // `fraction` 0.25 and `beyond` 0.5 they are 0.375 twice and 0.125 twice. Each frequency is
      // divided by its own width, which keeps the variance.
      for (const auto& [bin, weight] : {std::pair{triad.difference.lower, 1.0 - fraction}, {lower + 1, fraction}}) {
        const double per_bin = given * weight / variance_width(grid, bin);
        tot(i, below, bin) -= (1.0 - beyond) * per_bin;
        tot(i, above, bin) -= beyond * per_bin;
      }
    }
  }
}

}  // namespace

void triad_lumped(const TriadSettings& settings, const SeaBlock& sea, Spectrum& tot) {
  for (int i = 0; i < sea.size(); ++i) add_lumped_triads(settings, sea, i, tot);
}

bool DirectionSector::contains(double angle) const {
  // Measuring from the start lets the sector pass through zero: from 350° over 20°, an angle of 5°
  // lies at 15° and is inside, while 340° lies at 350° and is outside.
  return wrapped(angle - start + tolerance) <= span + 2.0 * tolerance;
}

DirectionSector preqt2(const WaveSettings& settings, const SpectralGrid& grid) {
  double first = settings.sources.triads.angle_min;
  double last = settings.sources.triads.angle_max;
  // The conversion from the trigonometric convention reverses the order of angles: 0° to 30° has
  // become 90° to 60°, which the swap makes 60° to 90°.
  if (settings.trigonometric_convention) std::swap(first, last);
  // Wrapping is kept for the reversed case, since it would turn a full circle into an empty
  // sector.
  const double span = last >= first ? std::min(last - first, two_pi) : wrapped(last - first);
  DirectionSector sector{.start = first, .span = span, .tolerance = 1e-5 * grid.dtheta};
  for (int plane = 0; plane < grid.nplan; ++plane) {
    if (sector.contains(grid.theta[plane])) sector.planes.push_back(plane);
  }
  return sector;
}

void triad_pairs(double broadening, const DirectionSector& sector, const SeaBlock& sea, Spectrum& tot) {
  const SpectralGrid& grid = sea.grid;
  for (int high = 0; high < grid.nf; ++high) {
    for (int low = 0; low < high; ++low) {
      const double difference = grid.freq[high] - grid.freq[low];
      // The difference shrinks as `low` rises, so the remaining ones fail too.
      if (difference <= grid.freq[0]) break;
      // The bound keeps `lower + 1` on the grid. For indices 10 and 4 of a grid from 0.04 Hz with
      // ratio 1.1, the difference is 0.0452 Hz, so `lower` is 1 and `fraction` 0.27.
      const int lower = std::min(static_cast<int>(grid.index_shift(difference / grid.freq[0])), high - 1);
      const double fraction = (difference - grid.freq[lower]) / (grid.freq[lower + 1] - grid.freq[lower]);
      for (int i = 0; i < sea.size(); ++i)
        add_pair_triads({high, low, {lower, fraction}}, broadening, sector, sea, i, tot);
    }
  }
}

}  // namespace quirval::waves
