// The estimated parameters: one friction coefficient for each zone or, without zones, for each point.
#pragma once

#include <functional>
#include <span>
#include <vector>

namespace quirval {
struct FeMesh;
}

namespace quirval::hydro {

inline constexpr int no_zone = -1;

struct Zones {
  int nzone = 0;
  std::vector<int> zone = {};  ///< [point]: from 0; any number that is not below `nzone` is no zone either

  bool in_use() const { return nzone > 0; }
  int nparam() const { return in_use() ? nzone : static_cast<int>(zone.size()); }
  /// The parameter that holds at a point, or `no_zone`.
  int parameter_of(int point) const {
    if (!in_use()) return point;
    return zone[point] >= 0 && zone[point] < nzone ? zone[point] : no_zone;
  }
};

struct EstimationHooks {
  /// If the settings ask for zones, gives their count and their points. Only the coordinates of the mesh are known yet.
  std::function<void(const FeMesh&, Zones&)> zones_user = [](const FeMesh&, Zones&) {};
};

/// A point outside all zones keeps its value.
void zone_values_to_nodes(std::span<double> point_values, std::span<const double> zone_values, const Zones& zones);

/// The mean of each zone. One without points stops the run.
std::vector<double> node_values_to_zones(std::span<const double> point_values, const Zones& zones);

}  // namespace quirval::hydro
