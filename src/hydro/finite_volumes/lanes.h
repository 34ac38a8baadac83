// Two doubles that go through the same operations side by side, in the two lanes of one vector register where the
// processor has them. Each lane is rounded as the same operation on one double would be, so that a loop that does two
// faces at once gives the bits of one that does them in turn.
#pragma once

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quirval::hydro {

using Lanes = double __attribute__((vector_size(16)));

/// Two adjacent values.
inline Lanes load_lanes(const double* values) {
  Lanes both;
  __builtin_memcpy(&both, values, sizeof both);
  return both;
}

/// A negative value gives NaN, as `std::sqrt` does.
inline Lanes square_roots(Lanes values) {
#if defined(__SSE2__)
  return _mm_sqrt_pd(values);
#else
  return Lanes{std::sqrt(values[0]), std::sqrt(values[1])};
#endif
}

/// `std::max(0.0, value)` in each lane: 0 for −0 and NaN.
inline Lanes positive_part(Lanes values) { return values > Lanes{} ? values : Lanes{}; }

/// `std::max(value, 0.0)` in each lane: −0 and NaN kept.
inline Lanes at_least_zero(Lanes values) { return values < Lanes{} ? Lanes{} : values; }

}  // namespace quirval::hydro
