// The mesh as DELWAQ sees it: one cell for each point, one exchange for each segment, and one more for each point of an
// open boundary, which is fed from a boundary cell of its own.
#pragma once

#include <span>
#include <vector>

#include "hydro/setup/flow_files.h"
#include "library/mesh/boundary_type.h"
#include "library/mesh/mesh.h"

namespace quirval::hydro {

/// Finds the mesh point nearest to a place; of equally near ones, that with the lowest number.
class NearestPoints {
 public:
  /// The coordinates must outlive this object.
  NearestPoints(std::span<const double> x, std::span<const double> y);

  int nearest_points(double x, double y) const;

 private:
  struct Query;
  void arrange(std::span<int> points, bool along_x);
  void search(std::span<const int> points, bool along_x, Query& query) const;

  std::span<const double> x_, y_;
  std::vector<int> tree_;  ///< the middle point of every range splits it, along x and y in turn
};

struct Exchanges {
  std::vector<int> open_points;   ///< the mesh point of each boundary cell
  std::vector<int> cell_number;   ///< [point]: as in the files, its own from 1, or minus that of its boundary cell
  std::vector<double> wet_width;  ///< [segment]: from it to the centroids on both its sides, m

  int count() const { return static_cast<int>(wet_width.size() + open_points.size()); }
};

Exchanges describe_exchanges(const FeMesh& mesh, std::span<const BoundaryType> lihbor);

/// Writes the files of surfaces, pointers and lengths.
void write_exchange_geometry(FlowFiles& files, const Exchanges& exchanges, const FeMesh& mesh,
                             std::span<const double> cell_areas);

}  // namespace quirval::hydro
