/*
 * Fills the forcing fields with values that are uniform over the mesh and constant in time. The
 * caller sets the length of the fields beforehand.
 */
#include "waves/forcing/forcing_hooks.h"

#include <algorithm>

#include "waves/wave_settings.h"

namespace quirval::waves {

void default_anamar(const ForcingRequest& request, const VelocityFields& current, const LevelFields& level) {
  default_anacos(request, current);
  std::ranges::fill(level.depth, 3.0);
  // The rate is zero to agree with a depth that does not change.
  std::ranges::fill(level.depth_rate, 0.0);
}

void default_anacos(const ForcingRequest&, const VelocityFields& current) {
  std::ranges::fill(current.u, 0.0);
  std::ranges::fill(current.v, 0.0);
}

void default_anaven(const ForcingRequest& request, const VelocityFields& wind) {
  std::ranges::fill(wind.u, request.settings.forcing.uniform_wind_x);
  std::ranges::fill(wind.v, request.settings.forcing.uniform_wind_y);
}

}  // namespace quirval::waves
