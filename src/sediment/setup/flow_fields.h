// What a flow module shows of itself to the sediment module.
#pragma once

#include "library/advection/options.h"
#include "library/advection/tracers/transport_fields.h"
#include "library/friction_law.h"
#include "library/objects/vector.h"

namespace quirval::sediment {

/// Borrowed vectors, all null in a run without a flow module. Those of points may be longer than the sediment's.
struct FlowFields {
  int npoin = 0;  ///< of the flow's mesh, which must be the sediment's
  int npbound = 0;
  const Vector* u = nullptr;  ///< m/s, at the end of the flow step
  const Vector* v = nullptr;
  const Vector* h = nullptr;             ///< m, at the end of the flow step
  const Vector* hn = nullptr;            ///< m, at its start
  Vector* zf = nullptr;                  ///< bottom, m: it receives the sediment's after each step
  const Vector* cf = nullptr;            ///< the bottom stress is ρ cf |u| u / 2
  const Vector* bed_friction = nullptr;  ///< a 3D flow's squared friction velocity, m²/s²; a 2D flow gives `cf` again
  Vector* chestr = nullptr;              ///< friction coefficient: the roughness predictor writes it
  FrictionLaw friction_law = FrictionLaw::nikuradse;
  const Vector* bed_u = nullptr;  ///< the velocity near the bed of a 3D flow, m/s; a 2D flow gives `u` and `v` again
  const Vector* bed_v = nullptr;
  const Vector* visc = nullptr;   ///< m²/s, one or three columns
  const Vector* flbor = nullptr;  ///< [boundary point]: discharge that leaves, m³/s
  LinearSystem solsys = LinearSystem::coupled;
  const Vector* uconv = nullptr;  ///< the velocity of the continuity equation, m/s
  const Vector* vconv = nullptr;
  const Vector* dm1 = nullptr;  ///< wave equation: that velocity lacks dm1 · grad(zconv)
  const Vector* zconv = nullptr;
  const DepthUpwinding* depth_upwinding = nullptr;  ///< what the continuity equation's divergence carried of it
  const bool* holds_inflows = nullptr;  ///< coupled system: so does the water, beside the inflows, when this is true
  const Vector* flodel = nullptr;       ///< [segment]: the discharges that made `h` from `hn`, m³/s, if known
  double time_step = 0.0;               ///< s, of the flow step
  const Vector* dirmoy = nullptr;       ///< mean wave direction, degrees clockwise from y; null without a wave module
  const Vector* hm0 = nullptr;          ///< significant wave height, m
  const Vector* tpr5 = nullptr;         ///< peak period, s
};

}  // namespace quirval::sediment
