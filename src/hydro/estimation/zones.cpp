/*
 * Carries friction values between the estimated parameters and the mesh points, in both
 * directions; without zones each point is its own parameter, and both directions merely copy.
 */
#include "hydro/estimation/zones.h"

#include "frame/stop.h"

namespace quirval::hydro {

void zone_values_to_nodes(std::span<double> point_values, std::span<const double> zone_values, const Zones& zones) {
  for (int point = 0; point < std::ssize(zones.zone); ++point)
    if (const int k = zones.parameter_of(point); k != no_zone) point_values[point] = zone_values[k];
}

std::vector<double> node_values_to_zones(std::span<const double> point_values, const Zones& zones) {
  std::vector<double> means(zones.nparam(), 0.0);
  std::vector<int> counts(zones.nparam(), 0);
  for (int point = 0; point < std::ssize(zones.zone); ++point) {
    const int k = zones.parameter_of(point);
    if (k == no_zone) continue;
    means[k] += point_values[point];
    ++counts[k];
  }
  // `means` holds sums until here: points of 30 and 40 give 70 / 2 = 35. The count is checked
  // before the division, and the message numbers zones from 1.
  for (int k = 0; k < zones.nparam(); ++k) {
    if (counts[k] == 0) fail({.fr = "ERREUR: LA ZONE {} N'A AUCUN POINT", .en = "ERROR: ZONE {} HAS NO POINT"}, k + 1);
    means[k] /= counts[k];
  }
  return means;
}

}  // namespace quirval::hydro
