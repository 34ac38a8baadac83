// The staggered grids of a TPXO database, and the interpolation of its constituents.
#pragma once

#include <array>
#include <optional>

#include "tides/harmonics.h"
#include "tides/projections.h"

namespace quirval::tides {

/// Equal cells between limits in degrees.
struct TpxoGrid {
  int nlon = 0, nlat = 0;
  double south = 0.0, north = 0.0, west = 0.0, east = 0.0;

  std::size_t nodes() const { return static_cast<std::size_t>(nlon) * nlat; }
  bool operator==(const TpxoGrid&) const = default;
};

/// Levels lie at the centres of the cells, u on their western sides and v on their southern sides.
enum class GridKind { z, u, v };

/// The constituents of one quantity. A node at which all are 0 is land.
class TpxoField {
 public:
  TpxoField(const TpxoGrid& grid, GridKind kind) : grid_(grid), kind_(kind), wet_(grid.nodes()) {}

  /// One value for each node, row by row from the south-west.
  void add_constituent(std::vector<std::complex<float>> values);

  /// Bilinear between the wet nodes around the place. Outside the grid and on land, returns false and amplitudes of 0.
  /// Only a grid that goes round the globe joins its eastern and western edges.
  bool tpxo_interpolate(const LonLat& place, std::span<Complex> amplitudes) const;

 private:
  struct Corner {
    std::size_t node = 0;
    double weight = 0.0;
  };

  std::optional<std::array<Corner, 4>> tpxo_weights(const LonLat& place) const;

  TpxoGrid grid_;
  GridKind kind_;
  std::vector<bool> wet_;
  std::vector<std::vector<std::complex<float>>> constituents_;
};

}  // namespace quirval::tides
