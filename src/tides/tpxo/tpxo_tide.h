// The tide of a TPXO database on a mesh: at its boundary all through a run, and everywhere at the start.
#pragma once

#include "frame/files/file_table.h"
#include "tides/astronomy.h"
#include "tides/boundary_tide.h"
#include "tides/projections.h"
#include "tides/tpxo/predictor.h"

namespace quirval::tides {

/// A database, and the points that are to be found in it.
struct TpxoSource {
  FileDescriptor& elevations;
  FileDescriptor& transports;
  std::span<const double> x = {}, y = {};
  CoordinateSystem system = {};
};

/// A point outside the grid of the database, or on its land, has no tide. Transports are not turned to the mesh's axes.
class TpxoTide {
 public:
  /// Reads the database and keeps the constituents of the boundary points that have a prescribed depth or velocity.
  /// If `initial` is given, it receives the flow of all points at the origin, without the two calibration coefficients.
  TpxoTide(const TpxoSource& source, const TideSettings& settings, const DateTime& origin, const BoundaryView& boundary,
           const FlowValues& initial = {});

  /// The tide at that time, s.
  const BoundaryTide& tpxo_boundary_tide(double time, const BoundaryView& boundary);

 private:
  TideSettings settings_;
  double origin_ = 0.0;            ///< modified Julian date of time 0
  std::vector<int> tidal_points_;  ///< their boundary numbers
  TidalConstants constants_;       ///< of each of them; the currents are transports
  TpxoPredictor predictor_;
  BoundaryTide tide_;
};

/// For each point, `factor` times the sum of the amplitudes of the level, or `fallback` where the database has none.
std::vector<double> tpxo_mean_sea_level(const TpxoSource& source, double factor, double fallback);

}  // namespace quirval::tides
