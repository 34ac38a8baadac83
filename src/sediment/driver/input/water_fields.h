// The flow and the waves as the sediment sees them.
#pragma once

#include "sediment/setup/flow_fields.h"
#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

/// Says that a file or the wave module gave the field its values.
inline void mark_as_given(Vector& field) { field.real_mark = 'Q'; }
inline bool is_given(const Vector& field) { return field.real_mark == 'Q'; }

/// Copies the velocities, the depth, the bottom and, if there are any, the waves. Dry points are put at rest.
void take_flow(SedimentState& state, const FlowFields& flow, const SedimentSettings& settings);

/// The velocities that carry the discharges at the present depth. Dry points are put at rest.
void velocities_from_discharges(WaterFields& water, const SedimentSettings& settings);

/// The same after taking the depth between the free surface and the present bottom.
void fit_flow_to_bottom(SedimentState& state, const SedimentSettings& settings);

/// The discharges and their norm, from the velocities and the depth.
void discharges_from_velocities(WaterFields& water);

/// Stops unless the orbital velocity, or all that it is computed from, was given.
void require_wave_data(const WaveFields& waves);

}  // namespace quirval::sediment
