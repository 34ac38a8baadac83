// Advection by the method of characteristics: fⁿ⁺¹(x) = fⁿ(foot of the characteristic that ends at x).
//
//   charac(streamline, {.u = uconv, .v = vconv, .dt = dt, .ifabor = masking ? &ifamas : nullptr}, {fncar, ftild});
#pragma once

#include <span>

#include "library/advection/characteristics/streamline.h"

namespace quirval {

class WeakProjection;

/// Strong form: the characteristics start from the points of the fields. They are traced once for all the fields,
/// among which quasi-bubble and quadratic ones may not be mixed.
void charac(Streamline& streamline, const TriangleTracing& tracing, const CarriedFields& fields);

/// Strong form on prisms, from the points of all planes; with a fourth axis, from those of one `frequency`. `kept` is
/// empty, or gets their feet for `Streamline::post_interp`.
void charac(Streamline& streamline, const PrismTracing& tracing, const CarriedFields& fields, std::span<Foot> kept = {},
            int frequency = 0);

/// Weak form: the characteristics start from Gauss points, and the values at their feet are projected on the nodes.
/// With `listing` the solver reports.
void charac(Streamline& streamline, const TriangleTracing& tracing, const CarriedFields& fields,
            WeakProjection& projection, bool listing);
void charac(Streamline& streamline, const PrismTracing& tracing, const CarriedFields& fields,
            WeakProjection& projection, bool listing);

}  // namespace quirval
