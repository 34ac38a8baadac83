// Gauss points of triangles and prisms.
#pragma once

#include <span>

#include "library/advection/characteristics/start_points.h"

namespace quirval {

struct GaussPoint {
  Barycentric shp{};
  double weight = 0.0;  ///< share of the element
  double shz = 0.0;     ///< height in the layer of a prism
};

/// The rule with `ngauss` points: 1, 3, 4, 6, 7 or 12 on `linear` triangles, where they are Dunavant's (1985) of the
/// degrees 1 to 6, and 6 on prisms. Any other stops the run.
std::span<const GaussPoint> char_gauss(int ngauss, Discretisation ielm);

/// The points of a rule, element after element; with a grid, layer after layer.
class GaussPoints final : public StartPoints {
 public:
  GaussPoints(const TracingMesh& mesh, std::span<const GaussPoint> rule, const PrismGrid* grid = nullptr)
      : mesh_(mesh), rule_(rule), grid_(grid) {}
  int size() const override;
  void fill(int first, PointSpan points) const override;

 private:
  const TracingMesh& mesh_;
  std::span<const GaussPoint> rule_;
  const PrismGrid* grid_;
};

}  // namespace quirval
