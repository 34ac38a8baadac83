// Masks that take dry elements out of the computation. A mask holds 1 where it is wet and 0 where it is masked.
#pragma once

#include <span>

#include "library/mesh/mesh.h"

namespace quirval {

constexpr bool is_masked(double mask) { return mask < 0.5; }

/// Masks the triangles whose mean free surface `zf` + `h` is not `threshold` above their bottom `zfe`; if there are
/// any, the masking spreads to all neighbours that lie higher, and on from them. A neighbour that lies as high is left
/// to its own water: spreading over level ground would keep every flood off a plain or a breach as long as one of its
/// triangles is dry. No element is ever unmasked.
void dry_element_mask(std::span<double> maskel, std::span<const double> zfe, std::span<const double> zf,
                      std::span<const double> h, double threshold, const FeMesh& mesh);

/// From the mask of the triangles: `maskpt` masks the points that no wet triangle holds, and `ifamas` (element, side)
/// is `ifabor` with `liquid_side` on both sides of every segment of a masked triangle.
void maskto(Vector& maskpt, IntVector& ifamas, std::span<const double> maskel, const FeMesh& mesh);

}  // namespace quirval
