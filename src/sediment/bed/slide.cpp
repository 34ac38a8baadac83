/*
 * Flattens the triangles of the bed that are steeper than the friction angle and books the result
 * as evolutions of the points. The slopes are all taken from `state.zf`, which stays unchanged
 * during the pass, so no triangle sees what another has moved. The volumes gathered at the points
 * become levels only at the end.
 */
#include "sediment/bed/slide.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "frame/numerics/constants.h"
#include "library/mesh/interfaces.h"
#include "library/objects/vector_ops.h"

namespace quirval::sediment {
namespace {

struct TriangleSlide {
  std::array<int, 3> points{};
  std::array<double, 3> gain{};  ///< m³; they add up to 0
  double moved = 0.0;            ///< the sum of the positive gains
};

TriangleSlide slide_of(int element, double steepest, const SedimentState& state, const FeMesh& mesh) {
  TriangleSlide slide = {.points = {mesh.ikle(element, 0), mesh.ikle(element, 1), mesh.ikle(element, 2)}};
  const std::array<double, 3> z = {state.zf[slide.points[0]], state.zf[slide.points[1]], state.zf[slide.points[2]]};
  const double x1 = mesh.xel(element, 1), x2 = mesh.xel(element, 2), y1 = mesh.yel(element, 1),
               y2 = mesh.yel(element, 2);
  const double det = x1 * y2 - x2 * y1;
  // The gradient of the plane through the three vertices, with vertex 0 as the origin; `det` is
  // twice the area.
  const double slope_x = (y2 * (z[1] - z[0]) - y1 * (z[2] - z[0])) / det;
  const double slope_y = (x1 * (z[2] - z[0]) - x2 * (z[1] - z[0])) / det;
  double kept = steepest / std::max(std::sqrt(slope_x * slope_x + slope_y * slope_y), 1e-8);
  if (kept >= 1.0) return slide;

  const double mean = (z[0] + z[1] + z[2]) / 3.0;
  // A vertex ends at mean + kept * (z - mean), which must not fall below the rigid bed. If `kept`
  // is 0.5, the vertex 0.6 m and the rigid bed 0.48 m above the mean, `kept` rises to 0.8 and the
  // vertex sinks by 0.12 m.
  for (int k = 0; k < 3; ++k)
    if (z[k] > mean) kept = std::max(kept, (state.zr[slide.points[k]] - mean) / std::max(z[k] - mean, 1e-8));
  for (int k = 0; k < 3; ++k) {
    slide.gain[k] = (mean - z[k]) * det * std::max(1.0 - kept, 0.0) / 6.0;
    slide.moved += std::max(slide.gain[k], 0.0);
  }
  return slide;
}

/// The vertices that gain share out what the others lose of the class.
void add_class_gains(Vector& gains, const Vector& fraction, const TriangleSlide& slide) {
  double released = 0.0;
  for (int k = 0; k < 3; ++k) released -= std::min(slide.gain[k], 0.0) * fraction[slide.points[k]];
  for (int k = 0; k < 3; ++k)
    gains[slide.points[k]] +=
        slide.gain[k] * (slide.gain[k] < 0.0 ? fraction[slide.points[k]] : released / slide.moved);
}

}  // namespace

void maxslope(SedimentState& state, double friction_angle, const FeMesh& mesh) {
  const double steepest = std::tan(friction_angle * radians_per_degree);
  // With a single class the loops over the classes do not run, and `zfcl_ms` is left as it was.
  const int classes = state.layers.class_count() > 1 ? state.layers.class_count() : 0;
  BedEvolution& evolution = state.evolution;
  evolution.slide.fill(0.0);
  for (int grain = 0; grain < classes; ++grain) evolution.zfcl_ms[grain].fill(0.0);

  for (int element = 0; element < mesh.nelem; ++element) {
    const TriangleSlide slide = slide_of(element, steepest, state, mesh);
    // Also keeps `add_class_gains` from dividing by 0.
    if (slide.moved == 0.0) continue;
    for (int k = 0; k < 3; ++k) evolution.slide[slide.points[k]] += slide.gain[k];
    for (int grain = 0; grain < classes; ++grain)
      add_class_gains(evolution.zfcl_ms[grain], state.layers.fractions[grain][0], slide);
  }

  const auto volumes_to_levels = [&](Vector& gains) {
    // Until this sum, a point shared between subdomains has the gains from the triangles of its
    // own subdomain alone.
    parcom(gains, InterfaceMode::sum, mesh);
    os<"X=XY">({.x = gains, .y = state.areas.unsv2d});
  };
  for (int grain = 0; grain < classes; ++grain) volumes_to_levels(evolution.zfcl_ms[grain]);
  volumes_to_levels(evolution.slide);
}

}  // namespace quirval::sediment
