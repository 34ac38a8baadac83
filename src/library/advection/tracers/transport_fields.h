// What the advection schemes are given: the water that moves, and a quantity that it carries.
#pragma once

#include <algorithm>
#include <span>

#include "library/advection/options.h"
#include "library/objects/vector.h"
#include "library/solvers/condition_kind.h"

namespace quirval {

/// Water that enters or leaves inside the domain. A null pointer means that there is none.
struct WaterSupply {
  const Vector* smh = nullptr;
  SourceOption source_option = SourceOption::spread;
  const Vector* pluie = nullptr;      ///< rain, m/s; negative for evaporation
  const Vector* withdrawn = nullptr;  ///< what the sinks among the sources take, ≥ 0, in the units of `smh`

  /// How fast the sources raise the depth at a point, m/s.
  double source_rate(int point, const Vector& unsv2d) const { return per_area(smh, point, unsv2d); }
  /// How fast the sources' water enters a point, m/s: the sinks of the same point take none of it.
  double inflow_rate(int point, const Vector& unsv2d) const {
    return std::max(source_rate(point, unsv2d) + withdrawal_rate(point, unsv2d), 0.0);
  }
  /// How fast the sinks lower the depth at a point, m/s.
  double withdrawal_rate(int point, const Vector& unsv2d) const { return per_area(withdrawn, point, unsv2d); }
  double per_area(const Vector* rate, int point, const Vector& unsv2d) const {
    if (rate == nullptr) return 0.0;
    return source_option == SourceOption::at_node ? (*rate)[point] * unsv2d[point] : (*rate)[point];
  }
  double rain_rate(int point) const { return pluie != nullptr ? (*pluie)[point] : 0.0; }
};

/// The upwinding of the depth that the continuity equation's divergence carries, s ∫ (w · ∇φ) (u · ∇h): discharges
/// that carry it too move the water that the propagation moved. The length s w, m, is given at the points, or per
/// element (`per_element`). Without `wx` there is none.
struct DepthUpwinding {
  double s = 0.0;
  const Vector* wx = nullptr;
  const Vector* wy = nullptr;
  bool per_element = false;
};

/// The flow over one time step. Discharges at the boundary are positive when they leave.
struct CarryingFlow {
  const Vector& h;  ///< depth at the end of the step, m
  const Vector& hn;
  const Vector& u;  ///< the advection field, m/s
  const Vector& v;
  double dt;
  const Vector& v2dpar;  ///< the area of each point, m²
  const Vector& unsv2d;  ///< its inverse

  const Vector* flbor = nullptr;     ///< [boundary point]; without it the discharges are computed on `not_wall`
  const Vector* not_wall = nullptr;  ///< [boundary segment]
  const Vector* dm1 = nullptr;       ///< if given, the advection field lacks dm1 · grad(zconv)
  const Vector* zconv = nullptr;
  const Vector* flodel = nullptr;       ///< [segment]: if given, the positive schemes take these discharges
  const Vector* flulim = nullptr;       ///< [segment]: if given, the share that passes of those which they compute
  DepthUpwinding depth_upwinding = {};  ///< what the discharges that the schemes compute carry of it
  const Vector* reach = nullptr;        ///< (element, k): 0 at a vertex that the element's water does not reach
  WaterSupply supply = {};
  const Vector* maskel = nullptr;  ///< both or neither
  const Vector* maskpt = nullptr;
};

/// A tracer or a component of the velocity.
struct AdvectedField {
  Vector& value;  ///< receives the result
  const Vector& old_value;
  const Vector& explicit_source;  ///< per second
  const Vector& prescribed;       ///< [boundary point]
  std::span<const ConditionKind> kinds;

  const Vector* implicit_source = nullptr;  ///< the value grows at this rate over the depth
  const Vector* source_value = nullptr;     ///< needed with `smh`, whose water carries the old value plus this
  double rain_value = 0.0;
  std::span<double> flbtra = {};  ///< [boundary point]: if not empty, receives the flux that leaves
};

}  // namespace quirval
