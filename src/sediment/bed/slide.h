// Slopes steeper than the friction angle of the sand give way.
#pragma once

#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

/// One pass over the triangles. Each one that is too steep is turned about its mean level down to the angle, degrees,
/// or until a vertex meets the rigid bed. Writes `evolution.slide` and, with several classes, `evolution.zfcl_ms`, in
/// which the sand has the composition of the active layer that it leaves. The volume of each class is kept.
void maxslope(SedimentState& state, double friction_angle, const FeMesh& mesh);

}  // namespace quirval::sediment
