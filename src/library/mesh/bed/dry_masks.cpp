/*
 * Masks triangles with too little water, lets that masking climb to higher neighbours, and turns
 * the result into masks for points and sides. The first step writes only zeros into `maskel`,
 * which also feeds the spreading, so earlier masking takes part in it. `maskto` merely reads
 * `maskel`; a later change to it needs another call.
 */
#include "library/mesh/bed/dry_masks.h"

#include <algorithm>

#include "frame/stop.h"
#include "library/mesh/interfaces.h"

namespace quirval {
namespace {

constexpr double level_margin = 1e-6;  // m

// A flood fill over a stack. An element is masked before it is pushed, so none is pushed twice and
// the loop ends.
void spread_uphill(std::span<double> maskel, std::span<const double> zfe, const FeMesh& mesh) {
  std::vector<int> pending;
  pending.reserve(mesh.nelem);
  for (int element = 0; element < mesh.nelem; ++element)
    if (is_masked(maskel[element])) pending.push_back(element);
  while (!pending.empty()) {
    const int masked = pending.back();
    pending.pop_back();
    for (int side = 0; side < 3; ++side) {
      const int across = mesh.ifabor(masked, side);
      // `is_element` has to come first, since `across` is an index into the mask only if there is
      // an element on that side.
      if (!is_element(across) || is_masked(maskel[across]) || !(zfe[masked] + level_margin < zfe[across])) continue;
      maskel[across] = 0.0;
      pending.push_back(across);
    }
  }
}

}  // namespace

void dry_element_mask(std::span<double> maskel, std::span<const double> zfe, std::span<const double> zf,
                      std::span<const double> h, double threshold, const FeMesh& mesh) {
  bool any_dry = false;
  for (int element = 0; element < mesh.nelem; ++element) {
    double surface = 0.0;
    for (int k = 0; k < 3; ++k) surface += zf[mesh.ikle(element, k)] + h[mesh.ikle(element, k)];
    // With a bottom of 2.0, a threshold of 0.1 and a mean surface of 2.05, 2.100001 > 2.05 masks
    // the triangle.
    if (zfe[element] + threshold + level_margin > surface / 3.0) {
      maskel[element] = 0.0;
      any_dry = true;
    }
  }
  if (any_dry) spread_uphill(maskel, zfe, mesh);
}

void maskto(Vector& maskpt, IntVector& ifamas, std::span<const double> maskel, const FeMesh& mesh) {
  if (mesh.elm != Discretisation::linear && mesh.elm != Discretisation::prism)
    fail({.fr = "MASKTO: TYPE D'ELEMENT INCONNU :{I6}", .en = "MASKTO: UNKNOWN TYPE OF ELEMENT :{I6}"}, mesh.elm);
  const IntVector& eltseg = mesh.segments.eltseg;

  maskpt.fill(0.0);
  std::vector<double> segment_mask(mesh.nsegment, 1.0);
  for (int k = 0; k < 3; ++k)
    for (int element = 0; element < mesh.base.nelem; ++element) {
      double& at_point = maskpt[mesh.ikle(element, k)];
      at_point = std::max(at_point, maskel[element]);
      if (is_masked(maskel[element])) segment_mask[eltseg(element, k)] = 0.0;
    }
  // Maximum keeps a point wet if one subdomain has a wet triangle there; minimum masks a segment
  // if one side's triangle is masked. Both must precede the loop that fills `ifamas`.
  parcom(maskpt, InterfaceMode::maximum, mesh);
  parcom2_seg({segment_mask}, InterfaceMode::minimum, mesh);

  for (int side = 0; side < 3; ++side)
    for (int element = 0; element < mesh.base.nelem; ++element)
      ifamas(element, side) = is_masked(segment_mask[eltseg(element, side)]) ? liquid_side : mesh.ifabor(element, side);
}

}  // namespace quirval
