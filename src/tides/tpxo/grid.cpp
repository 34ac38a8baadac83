/*
 * Finds the tidal constituents of a place by bilinear interpolation on a staggered grid.
 * Constituents are added first, and each marks its nonzero nodes in wet_. A query then turns the
 * place into four corner nodes with weights, drops the dry ones, and applies the same weights to
 * each constituent.
 */
#include "tides/tpxo/grid.h"

#include <algorithm>

namespace quirval::tides {
namespace {

/// Two neighbouring nodes of one axis, and the weight of each.
struct Bracket {
  std::array<int, 2> node;
  std::array<double, 2> weight;
};

// The second modulo is for negative indices: with 10 nodes, -1 gives 9.
int tpxo_wrap_index(int index, int count) { return (index % count + count) % count; }

/// `position` counts nodes from 0. Unless the axis is periodic, its outer nodes serve what lies beyond them.
Bracket bracket(double position, int count, bool periodic) {
  // Clamped to the last node, the second node wraps to 0 but has weight 0.
  if (!periodic) position = std::clamp(position, 0.0, count - 1.0);
  const int below = static_cast<int>(std::floor(position));
  const double fraction = position - below;
  return {{tpxo_wrap_index(below, count), tpxo_wrap_index(below + 1, count)}, {1.0 - fraction, fraction}};
}

}  // namespace

void TpxoField::add_constituent(std::vector<std::complex<float>> values) {
  for (std::size_t node = 0; node < values.size(); ++node)
    if (values[node] != 0.0f) wet_[node] = true;
  constituents_.push_back(std::move(values));
}

std::optional<std::array<TpxoField::Corner, 4>> TpxoField::tpxo_weights(const LonLat& place) const {
  double longitude = place.longitude;
  if (longitude > grid_.east) longitude -= 360.0;
  if (longitude < grid_.west) longitude += 360.0;
  const double width = grid_.east - grid_.west;
  const bool global = std::abs(width - 360.0) <= 1e-3;
  const double x = (longitude - grid_.west) / width, y = (place.latitude - grid_.south) / (grid_.north - grid_.south);
  // With limits 0 and 359.9999, longitude 359.99995 goes to -0.00005 and back, so x ends just
  // above 1.
  const double slack = global ? 1e-3 / 360.0 : 0.0;  // limits in single precision may leave a gap at the seam
  // Written as a negation so that NaN is refused too.
  if (!(x >= 0.0 && x <= 1.0 + slack && y >= 0.0 && y <= 1.0)) return std::nullopt;

  // Of 4 columns, x = 0.5 is position 1.5 between centres, but 2.0 on western sides.
  const Bracket columns = bracket(x * grid_.nlon - (kind_ == GridKind::u ? 0.0 : 0.5), grid_.nlon, global);
  const Bracket rows = bracket(y * grid_.nlat - (kind_ == GridKind::v ? 0.0 : 0.5), grid_.nlat, false);
  std::array<Corner, 4> corners;
  double total = 0.0;
  for (const int j : {0, 1})
    for (const int i : {0, 1}) {
      const std::size_t node = static_cast<std::size_t>(rows.node[j]) * grid_.nlon + columns.node[i];
      corners[2 * j + i] = {node, wet_[node] ? columns.weight[i] * rows.weight[j] : 0.0};
      total += corners[2 * j + i].weight;
    }
  if (total == 0.0) return std::nullopt;
  // With one dry corner of weight 0.25, the others are divided by 0.75.
  for (Corner& corner : corners) corner.weight /= total;
  return corners;
}

bool TpxoField::tpxo_interpolate(const LonLat& place, std::span<Complex> amplitudes) const {
  std::ranges::fill(amplitudes, 0.0);
  const auto corners = tpxo_weights(place);
  if (!corners) return false;
  for (std::size_t k = 0; k < constituents_.size(); ++k)
    for (const auto& [node, weight] : *corners) amplitudes[k] += weight * Complex(constituents_[k][node]);
  return true;
}

}  // namespace quirval::tides
