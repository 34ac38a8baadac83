/*
 * Solves the stress, friction velocity and roughness that the wind makes at each node. The Janssen
 * option iterates on a roughness that depends on the stress itself, and the other options use an
 * explicit drag law without roughness. The wave stress closes a loop: update_wind_state reads the
 * value left in the wind state, so initialise_wind_state must clear it before the first solve.
 */
#include "waves/sources/friction_velocity.h"

#include <algorithm>
#include <cmath>

#include "frame/stop.h"
#include "waves/constants.h"
#include "waves/trace.h"

namespace quirval::waves {
namespace {

/// The total stress u*², m²/s², by Newton's method on u* − κ U / ln(z / z0).
double ustar_newton(double speed, double tau_wave, const WindInputSettings& settings) {
  constexpr double tolerance = 1e-7;
  constexpr int most_iterations = 15;
  constexpr double smooth_roughness = 0.1 * 1e-5;  // z0 u* of a smooth surface: a tenth of the viscosity of air
  // Keeps the total stress above the wave stress, so that 1 − wave_share stays positive under the
  // roots and in the slope.
  const double least_stress = tau_wave + 1e-5;
  const double scaled_speed = settings.von_karman * speed;
  double tau = std::max(settings.drag_coef * speed * speed, least_stress);
  for (int iteration = 0; iteration < most_iterations; ++iteration) {
    const double ustar = std::sqrt(tau);
    const double wave_share = tau_wave / tau;
    const double charnock_roughness = settings.charnock * tau / (gravity * std::sqrt(1.0 - wave_share));
    const double log_height = std::log(settings.wind_height / std::max(smooth_roughness / ustar, charnock_roughness));
    const double slope =
        1.0 - 2.0 * scaled_speed * (1.0 - 1.5 * wave_share) / (log_height * log_height * ustar * (1.0 - wave_share));
    const double next = std::max(power<2>(ustar - (ustar - scaled_speed / log_height) / slope), least_stress);
    // A NaN passes through std::max when it is the first argument, so this test catches it and the
    // last finite stress is returned.
    if (!std::isfinite(next)) break;
    const double change = std::abs(next - tau) / tau;
    tau = next;
    if (change <= tolerance) break;
  }
  return tau;
}

bool some_term_uses_the_wind(const SourceSettings& settings) {
  const WindInputSettings& input = settings.wind_input;
  // Any option other than none settles the answer alone. A value below none is refused even if
  // linear growth would use the wind.
  if (input.svent != WindInput::none) return input.svent > WindInput::none;
  return input.linear_growth == LinearGrowth::cavaleri || settings.whitecapping.option == Whitecapping::saturation;
}

}  // namespace

// The two branches meet at 7.5 m/s, where 8e-4 + 6.5e-5 · 7.5 = 1.2875e-3. At 20 m/s the
// coefficient is 2.1e-3 and u* about 0.92 m/s.
double ustar2(double speed) { return speed * std::sqrt(speed < 7.5 ? 1.2875e-3 : 8e-4 + 6.5e-5 * speed); }

SurfaceLayer ustar1(double speed, double tau_wave, const WindInputSettings& settings) {
  const double tau = ustar_newton(speed, tau_wave, settings);
  // The solver only keeps the stress 1e-5 above the wave stress, so the share can come very near
  // 1. The cap limits the root's effect on z0 to a factor of about 32.
  const double wave_share = std::min(tau_wave / tau, 0.999);
  return {.ustar = std::sqrt(tau), .z0 = settings.charnock * tau / (gravity * std::sqrt(1.0 - wave_share))};
}

void update_wind_state(const WindInputSettings& settings, int first, int count, WindState& wind) {
  constexpr double calm = 0.001;  // m/s
  for (int node = first; node < first + count; ++node) {
    const double speed = std::sqrt(power<2>(wind.u[node]) + power<2>(wind.v[node]));
    // The arguments are u, then v, so the angle is measured from the v axis: u = 1, v = 0 gives
    // π/2.
    wind.direction[node] = speed > calm ? std::atan2(wind.u[node], wind.v[node]) : 0.0;
    const SurfaceLayer layer = settings.svent == WindInput::janssen ? ustar1(speed, wind.tau_wave[node], settings)
                                                                    : SurfaceLayer{.ustar = ustar2(speed)};
    wind.ustar[node] = layer.ustar;
    wind.z0[node] = layer.z0;
  }
}

void initialise_wind_state(const WaveSettings& settings, WindState& wind) {
  // Comes before the return, so the wave stress is zero even without wind.
  wind.tau_wave.fill(0.0);
  if (!settings.forcing.wind) return;
  if (!some_term_uses_the_wind(settings.sources))
    fail({.fr = "PB DANS ODK : VENT PRESENT, MAIS SVENT NON CORRECT",
          .en = "PB IN ODK : WIND PRESENT, BUT SVENT NOT CORRECT"});
  const WindInputSettings& input = settings.sources.wind_input;
  traced(settings.debug_level, input.svent == WindInput::janssen ? "USTAR1" : "USTAR2",
         [&] { update_wind_state(input, 0, wind.u.size(), wind); });
}

}  // namespace quirval::waves
