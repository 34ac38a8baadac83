// Doubles that go through the same operations side by side, in the lanes of one vector register: two in every x86-64
// processor, four where it has AVX. Each lane is rounded as the same operation on one double would be, so that a loop
// that does two or four faces at once gives the bits of one that does them in turn.
#pragma once

#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

// Vectors of four doubles pass through inline functions only, which the wide loops compile with AVX.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace quirval::hydro {

using Lanes = double __attribute__((vector_size(16)));
using WideLanes = double __attribute__((vector_size(32)));

template <class V>
inline constexpr int lane_count = sizeof(V) / sizeof(double);

/// Two adjacent values.
inline Lanes load_lanes(const double* values) {
  Lanes both;
  __builtin_memcpy(&both, values, sizeof both);
  return both;
}

/// `value(k)` in lane k.
template <class V, class Value>
[[gnu::always_inline]] inline V gathered(Value value) {
  V lanes;
  for (int k = 0; k < lane_count<V>; ++k) lanes[k] = value(k);
  return lanes;
}

/// A negative value gives NaN, as `std::sqrt` does.
[[gnu::always_inline]] inline Lanes square_roots(Lanes values) {
#if defined(__SSE2__)
  return _mm_sqrt_pd(values);
#else
  return Lanes{std::sqrt(values[0]), std::sqrt(values[1])};
#endif
}

/// Lane by lane, which the loops compiled for AVX make one instruction.
[[gnu::always_inline]] inline WideLanes square_roots(WideLanes values) {
  return WideLanes{std::sqrt(values[0]), std::sqrt(values[1]), std::sqrt(values[2]), std::sqrt(values[3])};
}

/// `std::max(0.0, value)` in each lane: 0 for −0 and NaN.
template <class V>
[[gnu::always_inline]] inline V positive_part(V values) {
  return values > V{} ? values : V{};
}

/// `std::max(value, 0.0)` in each lane: −0 and NaN kept.
template <class V>
[[gnu::always_inline]] inline V at_least_zero(V values) {
  return values < V{} ? V{} : values;
}

/// Whether any lane of a comparison holds: the sign bits of the lanes, gathered in one instruction.
template <class M>
[[gnu::always_inline]] inline bool any_lane(M mask) {
#if defined(__SSE2__)
  // Four lanes are two pairs, whose bits are merged first.
  static_assert(sizeof(M) == sizeof(Lanes) || sizeof(M) == 2 * sizeof(Lanes));
  std::array<Lanes, sizeof(M) / sizeof(Lanes)> pairs;
  __builtin_memcpy(pairs.data(), &mask, sizeof mask);
  Lanes bits = pairs[0];
  if constexpr (pairs.size() == 2) bits = _mm_or_pd(bits, pairs[1]);
  return _mm_movemask_pd(bits) != 0;
#else
  for (int k = 0; k < static_cast<int>(sizeof(M) / sizeof(mask[0])); ++k)
    if (mask[k]) return true;
  return false;
#endif
}

/// `a / b` in each lane, to the bit. Where every lane divides ±0 by a positive number, the quotient is `a` itself,
/// and there is no division to wait for: on still water a flux divides little else.
template <class V>
[[gnu::always_inline]] inline V quotients(V a, V b) {
  if (!any_lane(~((a == V{}) & (b > V{})))) return a;
  return a / b;
}

/// Whether the processor has the wide lanes. Not on Windows, where the compiler does not align the stack for the spills
/// of their registers.
inline bool has_wide_lanes() {
#if defined(__SSE2__) && defined(__GNUC__) && !defined(_WIN32)
  return __builtin_cpu_supports("avx");
#else
  return false;
#endif
}

}  // namespace quirval::hydro

#pragma GCC diagnostic pop
