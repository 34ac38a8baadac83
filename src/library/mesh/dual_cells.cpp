/*
 * Builds the geometry of the cells around mesh points, whose interfaces join the centroids of the
 * two triangles beside a segment. The order of the steps is fixed: centroids and interface middles
 * first, from them the areas, normals and lengths, and last the ratio of cell area to perimeter,
 * which reads the lengths. `jmi` ties the steps together by naming one triangle for each segment,
 * so that a segment seen from two triangles is handled once. Neighbouring subdomains contribute
 * twice, to the centroids and to the sums of area and perimeter.
 */
#include "library/mesh/dual_cells.h"

#include <cmath>

#include "frame/numerics/polygon.h"
#include "frame/stop.h"
#include "library/mesh/interfaces.h"

namespace quirval {
namespace {

constexpr double least_interface_length = 1e-14;  // m

/// The first of the two columns of `coordg` that belong to a triangle which sees the segment so.
int centroid_column(Orientation orientation) { return orientation == Orientation::forward ? 0 : 2; }

std::array<double, 3> at_vertices(const Vector& values, const FeMesh& mesh, int element) {
  return {values[mesh.ikle(element, 0)], values[mesh.ikle(element, 1)], values[mesh.ikle(element, 2)]};
}

/// The points that the interfaces run between, needed only while the cells are built.
struct InterfaceEnds {
  Vector coordg;  ///< (segment, 0 to 3): x, y of the centroid on its left, then on its right; 0 where there is none
  Vector cmi;     ///< (segment, 0 or 1): x, y of the middle of the interface, or of a boundary side
};

/// Calls `action(element, side, segment)` once for each segment, from the later of its triangles.
template <class Action>
void for_each_segment(const FeMesh& mesh, const DualCells& cells, Action action) {
  // `jmi` holds the last triangle that wrote it, and triangles come in rising order: a segment
  // between 4 and 9 has `jmi` 9, so 4 passes it over.
  for (int element = 0; element < mesh.nelem; ++element)
    for (int side = 0; side < 3; ++side)
      if (const int segment = mesh.segments.eltseg(element, side); cells.jmi[segment] == element)
        action(element, side, segment);
}

void place_centroids(InterfaceEnds& ends, DualCells& cells, const FeMesh& mesh) {
  // Zero has to stand where no triangle here lies: the exchange keeps the larger magnitude, so a
  // neighbour's -250 replaces it. Both subdomains must give a shared segment the same direction,
  // or left and right would mix.
  ends.coordg.fill(0.0);
  cells.jmi.fill(no_element);
  for (int element = 0; element < mesh.nelem; ++element) {
    const auto x = at_vertices(mesh.x, mesh, element);
    const auto y = at_vertices(mesh.y, mesh, element);
    for (int side = 0; side < 3; ++side) {
      const int segment = mesh.segments.eltseg(element, side);
      const int column = centroid_column(mesh.segments.oriseg(element, side));
      ends.coordg(segment, column) = (x[0] + x[1] + x[2]) / 3.0;
      ends.coordg(segment, column + 1) = (y[0] + y[1] + y[2]) / 3.0;
      cells.jmi[segment] = element;
    }
  }
  for (const int column : {0, 2})
    parcom2_seg({ends.coordg.column(column), ends.coordg.column(column + 1)}, InterfaceMode::largest_magnitude, mesh);
}

void warn_of_poor_quality(const InterfaceEnds& ends, const FeMesh& mesh) {
  const auto holds_middle = [&](int element, int segment) {
    return is_element(element) && inpoly(ends.cmi(segment, 0), ends.cmi(segment, 1), at_vertices(mesh.x, mesh, element),
                                         at_vertices(mesh.y, mesh, element));
  };
  for (int element = 0; element < mesh.nelem; ++element)
    for (int side = 0; side < 3; ++side) {
      const int across = mesh.ifabor(element, side);
      // A pair is tested from its lower triangle: 3 beside 7 is tested at 3 and skipped at 7.
      if (is_boundary_side(across) || (is_element(across) && across < element)) continue;
      const int segment = mesh.segments.eltseg(element, side);
      if (holds_middle(element, segment) || holds_middle(across, segment)) continue;
      say("MESH WITH POOR QUALITY \nFOR INSTANCE, SEE ELEMENT : {}\nWITH NODES {} {} {}", element + 1,
          mesh.ikle(element, 0) + 1, mesh.ikle(element, 1) + 1, mesh.ikle(element, 2) + 1);
      return;
    }
}

/// Fills `coordg`, `jmi` and `cmi`.
void centre_mass_seg(InterfaceEnds& ends, DualCells& cells, const FeMesh& mesh) {
  place_centroids(ends, cells, mesh);
  // `for_each_segment` would silently pass over a segment without a triangle and leave its middle
  // uncomputed.
  for (int segment = 0; segment < mesh.nsegment; ++segment)
    if (cells.jmi[segment] == no_element) fail("CENTRE_MASS_SEG: PROBLEM JMI NOT GOOD\nFOR SEGMENT : {}", segment + 1);

  const IntVector& gloseg = mesh.segments.gloseg;
  for_each_segment(mesh, cells, [&](int element, int side, int s) {
    if (is_boundary_side(mesh.ifabor(element, side))) {
      ends.cmi(s, 0) = 0.5 * (mesh.x[gloseg(s, 0)] + mesh.x[gloseg(s, 1)]);
      ends.cmi(s, 1) = 0.5 * (mesh.y[gloseg(s, 0)] + mesh.y[gloseg(s, 1)]);
    } else {
      // This also holds at a side shared with another subdomain, as the exchange has brought the
      // far centroid.
      for (const int axis : {0, 1}) ends.cmi(s, axis) = 0.5 * (ends.coordg(s, axis) + ends.coordg(s, 2 + axis));
    }
  });
  warn_of_poor_quality(ends, mesh);
}

[[noreturn]] void fail_nil_interface(const FeMesh& mesh, int segment, double length) {
  constexpr std::string_view stars = "**************************************";
  fail({.fr = "{}\nINFCEL: LONGUEUR D INTERFACE NULLE {}\nPOUR LE SEGMENT {}\nAVEC LES NOEUDS GLOBAUX {} {}\n{}",
        .en = "{}\nINFCEL: INTERFACE LENGTH NIL {}\nFOR SEGMENT {}\nWITH GLOBAL NODES {} {}\n{}"},
       stars, length, segment + 1, mesh.segments.gloseg(segment, 0) + 1, mesh.segments.gloseg(segment, 1) + 1, stars);
}

/// Fills `airst` and `vnoin`. On the boundary the middle of the side stands for the missing centroid.
void infcel(const InterfaceEnds& ends, DualCells& cells, const FeMesh& mesh) {
  for_each_segment(mesh, cells, [&](int element, int side, int s) {
    std::array<double, 4> points{ends.coordg(s, 0), ends.coordg(s, 1), ends.coordg(s, 2), ends.coordg(s, 3)};
    if (is_boundary_side(mesh.ifabor(element, side))) {
      // A triangle that sees the segment forward has filled columns 0 and 1, so the middle of the
      // side goes into 2 and 3 in place of the zeros there.
      const int missing = centroid_column(opposite(mesh.segments.oriseg(element, side)));
      points[missing] = ends.cmi(s, 0);
      points[missing + 1] = ends.cmi(s, 1);
    }
    const auto [left_x, left_y, right_x, right_y] = points;
    for (const int end : {0, 1}) {
      const int point = mesh.segments.gloseg(s, end);
      const double x = mesh.x[point], y = mesh.y[point];
      // Half the cross product of the vectors from the centroids to the point: (0, 0) with
      // centroids (1, 1) and (1, -1) gives 0.5 * |-2| = 1.
      cells.airst(s, end) = 0.5 * std::abs((x - left_x) * (y - right_y) - (y - left_y) * (x - right_x));
    }
    const double along_x = left_x - right_x, along_y = left_y - right_y;
    const double length = std::sqrt(along_x * along_x + along_y * along_y);
    // The negated test also stops on a NaN length, which `length <= limit` would let through, and
    // it guards the divisions below.
    if (!(length > least_interface_length)) fail_nil_interface(mesh, s, length);
    // The vector from right to left centroid, turned a quarter clockwise, points from the first
    // end of the segment towards the second: (0, 0.6) becomes (1, 0).
    cells.vnoin(s, 0) = along_y / length;
    cells.vnoin(s, 1) = -along_x / length;
    cells.vnoin(s, 2) = length;
  });
}

/// Fills `dthaut`. A cell has a third of each triangle around its point.
void hloc(DualCells& cells, const FeMesh& mesh) {
  std::vector<double> area(mesh.npoin, 0.0), perimeter(mesh.npoin, 0.0);
  for (int element = 0; element < mesh.nelem; ++element)
    for (int k = 0; k < 3; ++k) area[mesh.ikle(element, k)] += mesh.surfac[element] / 3.0;
  for_each_segment(mesh, cells, [&](int element, int side, int segment) {
    // Both subdomains add a shared interface, so each brings half and the sum below restores the
    // whole length.
    const double share = mesh.ifabor(element, side) == interface_side ? 0.5 : 1.0;
    for (const int end : {0, 1}) perimeter[mesh.segments.gloseg(segment, end)] += share * cells.vnoin(segment, 2);
  });
  parcom_nodes({area, perimeter}, InterfaceMode::sum, mesh);
  // The division waits for the sums, since ratios of partial sums could not be put together
  // afterwards. Stretches along the boundary of the domain add nothing to the perimeter. Area 6
  // and perimeter 12 give 0.5.
  for (int point = 0; point < mesh.npoin; ++point) cells.dthaut[point] = area[point] / perimeter[point];
}

}  // namespace

DualCells build_dual_cells(const FeMesh& mesh) {
  InterfaceEnds ends{.coordg = allvec("COORDG", mesh.nsegment, 4), .cmi = allvec("CMI", mesh.nsegment, 2)};
  DualCells cells{.jmi = allvec<int>("JMI", mesh.nsegment),
                  .vnoin = allvec("VNOIN", mesh.nsegment, 3),
                  .airst = allvec("AIRST", mesh.nsegment, 2),
                  .dthaut = allvec("DTHAUT", Discretisation::linear, mesh.disc_table)};
  centre_mass_seg(ends, cells, mesh);
  infcel(ends, cells, mesh);
  hloc(cells, mesh);
  return cells;
}

}  // namespace quirval
