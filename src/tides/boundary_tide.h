// What the tidal databases take from the flow, and what they give back.
#pragma once

#include <span>
#include <vector>

#include "library/mesh/boundary_file.h"
#include "tides/tide_settings.h"

namespace quirval::tides {

/// The flow's boundary as it stands: one value for each boundary point, except `zf`.
struct BoundaryView {
  std::span<const int> nbor = {};
  std::span<const BoundaryType> lihbor = {}, liubor = {};
  std::span<const int> numliq = {};  ///< liquid boundary, or `no_liquid_boundary`
  std::span<const int> bndcol = {};  ///< colour: the point's own number in the boundary-conditions file
  std::span<const double> zf = {};   ///< [mesh point]: bottom level, m

  int size() const { return static_cast<int>(lihbor.size()); }
  double bottom(int k) const { return zf[nbor[k]]; }
  bool takes_depth(int k) const { return lihbor[k] == BoundaryType::prescribed; }
  bool takes_velocity(int k) const {
    return liubor[k] == BoundaryType::prescribed_velocity && numliq[k] != no_liquid_boundary;
  }
};

/// A depth, m, and a velocity, m/s, at the mesh points or at the boundary points.
struct FlowValues {
  std::span<double> h = {}, u = {}, v = {};
};

inline constexpr int not_tidal = -1;

/// The tide of one instant, at the boundary points that are tidal and whose types ask for it.
struct BoundaryTide {
  explicit BoundaryTide(int npbound) : numtid(npbound, not_tidal), hbtide(npbound), ubtide(npbound), vbtide(npbound) {}

  std::vector<int> numtid;             ///< the tidal segment, or `not_tidal`
  std::vector<double> hbtide;          ///< depth, m
  std::vector<double> ubtide, vbtide;  ///< velocity, m/s
};

/// How the user tunes the tide of a database.
struct Calibration {
  double range = 1.0;      ///< multiplies the level
  double velocity = 1.0;   ///< multiplies the currents
  double sea_level = 0.0;  ///< m

  /// The depth under a tide of that height, both in m; never negative.
  double depth(double tide, double bottom) const {
    const double depth = range * tide + sea_level - bottom;
    return depth > 0.0 ? depth : 0.0;
  }
};

/// By default the currents scale as the root of the range.
Calibration calibration_of(const TideSettings& settings);

/// Stops unless the settings ask for the real tide, the only one that the named database gives.
void require_real_tide(const TideSettings& settings, std::string_view database);

}  // namespace quirval::tides
