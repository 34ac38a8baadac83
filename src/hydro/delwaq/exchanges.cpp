/*
 * Describes the mesh as cells joined by exchanges and writes that geometry for DELWAQ. Each mesh
 * point is a cell; the exchanges are the segments, followed by one for each open boundary point.
 * The pointer records, the lengths and the flows must all keep this order. A search tree over the
 * points finds the cells that lie beyond the two ends of a segment.
 */
#include "hydro/delwaq/exchanges.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "frame/files/record_file.h"

namespace quirval::hydro {
namespace {

constexpr float boundary_exchange_length = 10.0F;  // m

double segment_length(const FeMesh& mesh, int segment) {
  const int a = mesh.segments.gloseg(segment, 0);
  const int b = mesh.segments.gloseg(segment, 1);
  return std::hypot(mesh.x[b] - mesh.x[a], mesh.y[b] - mesh.y[a]);
}

}  // namespace

struct NearestPoints::Query {
  double x, y;
  int best = 0;
  double best_square = HUGE_VAL;
};

NearestPoints::NearestPoints(std::span<const double> x, std::span<const double> y) : x_(x), y_(y), tree_(x.size()) {
  std::iota(tree_.begin(), tree_.end(), 0);
  arrange(tree_, true);
}

// Builds a k-d tree in place: the median goes to the middle of the span, the halves on each side
// are the subtrees, and the axis alternates. search() finds its way by the same middle and the
// same alternation, so the two must change together.
void NearestPoints::arrange(std::span<int> points, bool along_x) {
  if (points.size() < 2) return;
  const std::size_t middle = points.size() / 2;
  std::ranges::nth_element(points, points.begin() + middle, {},
                           [&](int point) { return along_x ? x_[point] : y_[point]; });
  arrange(points.first(middle), !along_x);
  arrange(points.subspan(middle + 1), !along_x);
}

void NearestPoints::search(std::span<const int> points, bool along_x, Query& query) const {
  if (points.empty()) return;
  const std::size_t middle = points.size() / 2;
  const int point = points[middle];
  const double dx = query.x - x_[point];
  const double dy = query.y - y_[point];
  // Comparing pairs settles equal distances in favour of the lower point number, so the result
  // does not depend on how the tree was arranged.
  if (std::pair(dx * dx + dy * dy, point) < std::pair(query.best_square, query.best)) {
    query.best = point;
    query.best_square = dx * dx + dy * dy;
  }

  const double offset = along_x ? dx : dy;
  const std::span<const int> lower = points.first(middle);
  const std::span<const int> upper = points.subspan(middle + 1);
  search(offset < 0.0 ? lower : upper, !along_x, query);
  // The other half can only help if the dividing line is no farther than the best point. Equality
  // counts, since a point there may be just as near and have a lower number.
  if (offset * offset <= query.best_square) search(offset < 0.0 ? upper : lower, !along_x, query);
}

int NearestPoints::nearest_points(double x, double y) const {
  Query query{x, y};
  search(tree_, true, query);
  return query.best;
}

Exchanges describe_exchanges(const FeMesh& mesh, std::span<const BoundaryType> lihbor) {
  Exchanges exchanges{{}, std::vector<int>(mesh.npoin), std::vector<double>(mesh.nsegment)};
  std::iota(exchanges.cell_number.begin(), exchanges.cell_number.end(), 1);
  for (int k = 0; k < mesh.npbound; ++k) {
    if (lihbor[k] == BoundaryType::wall) continue;
    exchanges.open_points.push_back(mesh.boundary.nbor[k]);
    // Open points get -1, -2 and so on in boundary order, in place of their positive number: if
    // points 7 and 3 are open, in that order, they become -1 and -2.
    exchanges.cell_number[mesh.boundary.nbor[k]] = -static_cast<int>(exchanges.open_points.size());
  }
  for (int element = 0; element < mesh.nelem; ++element) {
    for (int side = 0; side < 3; ++side) {
      const int segment = mesh.segments.eltseg(element, side);
      const double height = 1.0 / (mesh.surdet[element] * segment_length(mesh, segment));
      // A triangle's centroid lies a third of its height from the side. Both neighbours of an
      // inner segment add their part: heights of 3 m and 6 m give a width of 3 m.
      exchanges.wet_width[segment] += height / 3.0;
    }
  }
  return exchanges;
}

void write_exchange_geometry(FlowFiles& files, const Exchanges& exchanges, const FeMesh& mesh,
                             std::span<const double> cell_areas) {
  RecordFile& surfaces = files[FlowFile::q2ddl5].records();
  surfaces.rewind();
  surfaces.ecri2(std::array{mesh.npoin, 0, mesh.npoin, mesh.npoin, mesh.npoin, 0});
  surfaces.write_reals(cell_areas, Precision::r4);

  // The cell that lies beyond `end` as far as `other` lies before it.
  const NearestPoints finder(mesh.x, mesh.y);
  // Mirrors `other` through `end` and takes the nearest point: from (0, 0) through (10, 0) it
  // looks at (20, 0). If `end` itself is nearest, its cell number is returned, which is negative
  // on an open boundary.
  const auto beyond = [&](int end, int other) {
    const int point =
        finder.nearest_points(mesh.x[end] + (mesh.x[end] - mesh.x[other]), mesh.y[end] + (mesh.y[end] - mesh.y[other]));
    return point == end ? exchanges.cell_number[point] : point + 1;
  };

  RecordFile& pointers = files[FlowFile::q2ddl6].records();
  pointers.rewind();
  std::vector<float> lengths(2 * exchanges.count(), boundary_exchange_length);
  for (int segment = 0; segment < mesh.nsegment; ++segment) {
    const int from = mesh.segments.gloseg(segment, 0);
    const int to = mesh.segments.gloseg(segment, 1);
    pointers.ecri2(std::array{from + 1, to + 1, beyond(from, to), beyond(to, from)});
    // Each cell gets half of the segment; the open-point exchanges after the segments keep the
    // default length.
    lengths[2 * segment] = lengths[2 * segment + 1] = static_cast<float>(0.5 * segment_length(mesh, segment));
  }
  // The outer cell comes first, so a positive flow enters the mesh, as in
  // DelwaqWriter::close_open_cells().
  for (const int point : exchanges.open_points)
    pointers.ecri2(std::array{exchanges.cell_number[point], point + 1, exchanges.cell_number[point], point + 1});

  files[FlowFile::q2ddl7].records().rewind();
  files[FlowFile::q2ddl7].records().ecri2(0, lengths);
}

}  // namespace quirval::hydro
