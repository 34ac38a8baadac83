/*
 * Finds where the partners of a wave fall between the bins, and moves values between them and the
 * grid. The constructor of Partner computes interpolation weights that do not depend on the centre
 * wave, and stencil then attaches the two frequencies for one centre. PartnerStencil reads and
 * adds through the same four corners, so the slopes it passes on match the interpolation that
 * produced the values.
 */
#include "waves/sources/quadruplets/partner.h"

#include <algorithm>
#include <cmath>

#include "frame/stop.h"
#include "waves/constants.h"

namespace quirval::waves {
namespace {

constexpr Text lambda_refusal{.fr =
                                  "/!/-----------------------------------------------/!/\n"
                                  "/!/  ARRET DU PROGRAMME DANS SUBROUTINE ANGLES    /!/\n"
                                  "/!/-----------------------------------------------/!/\n"
                                  "/!/  LA VALEUR CHOISIE POUR LE PARAMETRE LAMBDA   /!/\n"
                                  "/!/  INTERVENANT DANS LA METHODE DISCRETE INTER-  /!/\n"
                                  "/!/  ACTION APPROXIMATION DOIT ETRE INCLUSE DANS  /!/\n"
                                  "/!/  L INTERVALLE [ 0. ; 0.5 ].                   /!/\n"
                                  "/!/  OR LA VALEUR UTILISEE EST : {G10.4}       /!/\n"
                                  "/!/-----------------------------------------------/!/",
                              .en =
                                  "/!/-----------------------------------------------/!/\n"
                                  "/!/        PROGRAM STOP IN SUBROUTINE ANGLES      /!/\n"
                                  "/!/-----------------------------------------------/!/\n"
                                  "/!/       THE VALUE OF THE LAMBDA PARAMETER       /!/\n"
                                  "/!/             USED IN THE DIA METHOD            /!/\n"
                                  "/!/  MUST BE INCLUDED IN THE INTERVAL [ 0. ; 0.5 ]/!/\n"
                                  "/!/  THE VALUE HERE IMPOSED IS : {G10.4}       /!/\n"
                                  "/!/-----------------------------------------------/!/"};

}  // namespace

PartnerAngles angles(double lambda) {
  // The negated test also refuses a NaN.
  if (!(lambda >= 0.0 && lambda <= 0.5)) fail(lambda_refusal, lambda);
  const auto angle_at = [](double x) {
    // The cosine follows from closing the wave vectors, whose lengths go with the square of the
    // frequency. For λ = 0.25 the angles are about 11.5° and 33.6°. At λ = 0.5 the lower cosine is
    // exactly −1, where a rounding error without the clamp would give a NaN.
    return std::acos(std::clamp((1.0 + 2.0 * x * (x * x + 1.0)) / power<2>(1.0 + x), -1.0, 1.0));
  };
  return {.plus = angle_at(lambda), .minus = angle_at(-lambda)};
}

Partner::Partner(const SpectralGrid& grid, double frequency_factor, double angle) {
  // A partner that falls on a frequency of the grid is bracketed on the far side, however its shift was rounded.
  constexpr double nudge = 1e-7;
  const double exact_shift = grid.index_shift(frequency_factor);
  // The cast truncates towards zero, so a lower partner needs one more step down. A shift of 2.4
  // gives 2, −2.4 gives −3, and exactly −3 gives −4 with all the weight on the upper level.
  shift_ = frequency_factor > 1.0 ? static_cast<int>(exact_shift + nudge) : static_cast<int>(exact_shift - nudge) - 1;
  // The interpolation is linear in frequency, not in index. With a grid ratio of 1.1 and a factor
  // of 1.25, the shift is 2 and the weight is (1.25 / 1.21 − 1) / 0.1 = 0.33.
  const double upper = (frequency_factor / std::pow(grid.frequency_ratio, shift_) - 1.0) / (grid.frequency_ratio - 1.0);
  // Rounding down keeps the remainder between 0 and 1 for negative angles too. At −11.5° with
  // planes of 10°, the planes are −2 and −1, with weights 0.15 and 0.85.
  const double turn = std::floor(angle / grid.dtheta);
  const double further = angle / grid.dtheta - turn;
  weights_.turn = {static_cast<int>(turn), static_cast<int>(turn) + 1};
  weights_.weight[0] = {(1.0 - upper) * (1.0 - further), (1.0 - upper) * further};
  weights_.weight[1] = {upper * (1.0 - further), upper * further};
  weights_.jacobian = power<-4>(frequency_factor);
}

PartnerStencil Partner::stencil(const SpectralGrid& grid, int centre) const {
  PartnerStencil placed = weights_;
  // Either level may lie off the grid: below it the factor is 0, and above it the factor continues
  // the tail from the last frequency.
  placed.frequency = {freq_index_weight(grid, centre + shift_), freq_index_weight(grid, centre + shift_ + 1)};
  return placed;
}

void PartnerStencil::read(const SeaBlock& sea, int plane, NodeValues& value) const {
  const std::array planes{sea.grid.turned(plane, turn[0]), sea.grid.turned(plane, turn[1])};
  std::array<const double*, 4> bin{};
  std::array<double, 4> share{};
  for (int corner = 0; corner < 4; ++corner) {
    const FrequencyPosition& position = frequency[corner / 2];
    // A position below the grid still points to frequency 0, a valid bin, and its zero share
    // cancels it. The loop over the nodes therefore needs no test.
    bin[corner] = sea.f.bin(planes[corner % 2], position.jf).data();
    share[corner] = jacobian * position.factor * weight[corner / 2][corner % 2];
  }
  for (int i = 0; i < sea.size(); ++i)
    value[i] = share[0] * bin[0][i] + share[1] * bin[1][i] + share[2] * bin[2][i] + share[3] * bin[3][i];
}

void PartnerStencil::add(const SpectralGrid& grid, int plane, const NodeValues& transfer, const NodeValues& slope,
                         SourceTerms& terms) const {
  for (int side = 0; side < 2; ++side) {
    const int target = grid.turned(plane, turn[side]);
    for (int level = 0; level < 2; ++level) {
      const double share = weight[level][side];
      // The slope takes the share twice by the chain rule: the bin enters the partner's value with
      // share · jacobian, and receives share of the transfer. With a share of 0.5 and a Jacobian
      // of 0.41 the weight is about 0.10. The tail factor is left out because it is 1 inside the
      // grid.
      if (frequency[level].inside)
        terms.add_transfer(target, frequency[level].jf, share, transfer, share * share * jacobian, slope);
    }
  }
}

}  // namespace quirval::waves
