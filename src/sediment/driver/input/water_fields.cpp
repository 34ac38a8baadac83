/*
 * Brings the flow and the waves into the sediment state, and turns velocities into discharges and
 * back. A coupled step copies the flow's fields through take_flow; a run without a flow module
 * keeps its discharges and derives the velocities from them. Both ways pass each point through
 * settle_if_dry.
 */
#include "sediment/driver/input/water_fields.h"

#include "frame/stop.h"
#include "library/objects/vector_ops.h"

namespace quirval::sediment {
namespace {

/// Puts the point at rest if it is dry, and says whether it is. With tidal flats it then gets the threshold depth.
bool settle_if_dry(WaterFields& water, int point, const SedimentSettings& settings) {
  const bool tidal_flats = settings.tidal_flats_option != TidalFlatsOption::none;
  const double threshold = tidal_flats ? settings.physics.depth_threshold : 0.0;
  double& depth = water.hn[point];
  // The second test matters when the threshold is 0: a depth of 0 reaches that threshold and is
  // still dry. With tidal flats and a threshold of 0.1, a depth of 0.05 becomes 0.1 at rest.
  if (depth >= threshold && depth > 0.0) return false;
  water.u2d[point] = water.v2d[point] = 0.0;
  if (tidal_flats) depth = threshold;
  return true;
}

void take_wave_field(Vector& field, const Vector& source) {
  ov<"X=Y">({.x = field, .y = source});
  mark_as_given(field);
}

}  // namespace

void take_flow(SedimentState& state, const FlowFields& flow, const SedimentSettings& settings) {
  WaterFields& water = state.water;
  ov<"X=Y">({.x = water.u2d, .y = *flow.u});
  ov<"X=Y">({.x = water.v2d, .y = *flow.v});
  ov<"X=Y">({.x = water.hn, .y = *flow.h});
  ov<"X=Y">({.x = state.zf, .y = *flow.zf});
  for (int point = 0; point < water.hn.size(); ++point) settle_if_dry(water, point, settings);
  // Summed after the dry points are settled, so that the free surface includes any depth raised to
  // the threshold.
  os<"X=Y+Z">({.x = water.z, .y = state.zf, .z = water.hn});
  // This pointer alone decides: if it is set, the direction and the period must be set too.
  if (flow.hm0 == nullptr) return;
  take_wave_field(state.waves.thetaw, *flow.dirmoy);
  take_wave_field(state.waves.tw, *flow.tpr5);
  take_wave_field(state.waves.hw, *flow.hm0);
}

void velocities_from_discharges(WaterFields& water, const SedimentSettings& settings) {
  for (int point = 0; point < water.hn.size(); ++point) {
    // Skipping dry points also keeps a zero depth out of the divisions.
    if (settle_if_dry(water, point, settings)) continue;
    water.u2d[point] = water.qu[point] / water.hn[point];
    water.v2d[point] = water.qv[point] / water.hn[point];
  }
}

void fit_flow_to_bottom(SedimentState& state, const SedimentSettings& settings) {
  // With z = 5 and qu = 2, a bottom rising from 1 to 3 cuts the depth from 4 to 2 and doubles u2d
  // from 0.5 to 1.
  os<"X=Y-Z">({.x = state.water.hn, .y = state.water.z, .z = state.zf});
  velocities_from_discharges(state.water, settings);
}

void discharges_from_velocities(WaterFields& water) {
  os<"X=YZ">({.x = water.qu, .y = water.u2d, .z = water.hn});
  os<"X=YZ">({.x = water.qv, .y = water.v2d, .z = water.hn});
  os<"X=N(Y,Z)">({.x = water.q, .y = water.qu, .z = water.qv});
}

void require_wave_data(const WaveFields& waves) {
  if (is_given(waves.uw) || (is_given(waves.hw) && is_given(waves.tw) && is_given(waves.thetaw))) return;
  say({.fr = "\n\nDONNEES DE HOULE MANQUANTES", .en = "\n\nMISSING WAVE DATA"});
  if (!is_given(waves.hw)) say({.fr = "HAUTEUR HM0", .en = "WAVE HEIGHT HM0"});
  if (!is_given(waves.tw)) say({.fr = "PERIODE PIC TPR5", .en = "PEAK PERIOD TPR5"});
  if (!is_given(waves.thetaw)) say({.fr = "DIRECTION MOY", .en = "MEAN DIRECTION"});
  plante();
}

}  // namespace quirval::sediment
