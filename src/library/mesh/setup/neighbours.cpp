/*
 * Finds the element across each side or face by listing the faces of all elements, sorting them so
 * that equal ones are adjacent, and linking each equal pair in `ifabor`. Faces left without a
 * partner keep `solid_side`. In a subdomain a second pass then turns faces that lie on the
 * partition into `interface_side`; it has to come second, because it reads the neighbours already
 * found. `segbor` skips that pass and only counts the sides without a partner.
 */
#include "library/mesh/setup/neighbours.h"

#include <algorithm>
#include <numeric>

#include "frame/stop.h"

namespace quirval {
namespace {

// One face as seen from one element; a face between two elements appears twice, with equal
// `points` but different `element`.
template <std::size_t n>
struct Face {
  std::array<int, n> points{};  ///< in increasing order
  int element = 0;
  int side = 0;
};

// Two neighbours list a common face from different starting points and in opposite directions.
// Sorting removes that difference, so the faces can be compared directly.
template <std::size_t n>
std::array<int, n> sorted_points(const IntVector& ikle, int element, const std::array<int, n>& local) {
  std::array<int, n> points{};
  for (std::size_t j = 0; j < n; ++j) points[j] = ikle(element, local[j]);
  std::ranges::sort(points);
  return points;
}

/// All faces, with equal ones next to each other: a counting sort on the lowest point, then a small sort at each point.
template <std::size_t n, std::size_t sides>
std::vector<Face<n>> sorted_faces(const IntVector& ikle, int npoin,
                                  const std::array<std::array<int, n>, sides>& local) {
  // Counts are stored one place further on, so that the running sum turns entry p into the first
  // slot of point p and entry p + 1 into its end. Triangles (0, 1, 2) and (2, 1, 3) have 2, 3, 1
  // and 0 sides with lowest point 0, 1, 2 and 3, which gives 0, 2, 5, 6, 6.
  std::vector<std::size_t> first_slot(npoin + 1);
  for (int element = 0; element < ikle.size(); ++element)
    for (const auto& face : local) ++first_slot[sorted_points(ikle, element, face)[0] + 1];
  std::partial_sum(first_slot.begin(), first_slot.end(), first_slot.begin());

  std::vector<Face<n>> faces(first_slot.back());
  // The filling moves these positions forward, while `first_slot` must stay as it is to delimit
  // the small sorts below.
  std::vector<std::size_t> free_slot = first_slot;
  for (int element = 0; element < ikle.size(); ++element)
    for (int side = 0; side < std::ssize(local); ++side) {
      const auto points = sorted_points(ikle, element, local[side]);
      faces[free_slot[points[0]]++] = {points, element, side};
    }
  for (int point = 0; point < npoin; ++point)
    std::ranges::sort(faces.begin() + first_slot[point], faces.begin() + first_slot[point + 1], {}, &Face<n>::points);
  return faces;
}

template <std::size_t n, std::size_t sides>
void match_faces(IntVector& ifabor, const IntVector& ikle, int npoin,
                 const std::array<std::array<int, n>, sides>& local, const char* routine) {
  ifabor.fill(solid_side);
  const auto faces = sorted_faces(ikle, npoin, local);
  for (std::size_t k = 1; k < faces.size(); ++k) {
    const Face<n>&first = faces[k - 1], &second = faces[k];
    if (first.points != second.points) continue;
    // With three equal faces in a row, the first pair links the middle one; the second pair then
    // finds it already taken and stops the run.
    if (is_element(ifabor(first.element, first.side)))
      fail({.fr = "{} : ERREUR DANS LE MAILLAGE       \n         PEUT-ETRE DES POINTS CONFONDUS\n"
                  "         PLUS DE DEUX ELEMENTS ENTRE LES POINTS {} ET {}",
            .en = "{} : ERROR IN THE MESH             \n         MAYBE SUPERIMPOSED POINTS     \n"
                  "         MORE THAN TWO ELEMENTS BETWEEN POINTS {} AND {}"},
           routine, first.points.front() + 1, first.points.back() + 1);
    ifabor(first.element, first.side) = second.element;
    ifabor(second.element, second.side) = first.element;
  }
}

IntVector new_ifabor(const FeMesh& mesh) {
  return allvec<int>("IFABOR", per_element(mesh.elm), mesh.disc_table, ixor_nbfel(mesh.elm, mesh.disc_table),
                     AllocStatus::fixed);
}

/// Marks the faces of a subdomain whose points all lie on its interface, except those for which `stays` holds. It is
/// given the present code, the points, and whether all of them are boundary points.
template <std::size_t n, std::size_t sides, class Stays>
void mark_interface(IntVector& ifabor, const FeMesh& mesh, const std::array<std::array<int, n>, sides>& local,
                    Stays stays) {
  // Both tables cover the base points only. A point of a higher plane is reduced by the remainder
  // below, so it counts as shared or boundary when the base point under it does.
  std::vector<bool> on_interface(mesh.base.npoin), on_boundary(mesh.base.npoin);
  for (const auto& shared : mesh.parallel->nachb) on_interface[shared.point] = true;
  for (int k = 0; k < mesh.base.npbound; ++k) on_boundary[mesh.boundary.nbor[k]] = true;

  for (int side = 0; side < std::ssize(local); ++side)
    for (int element = 0; element < mesh.nelem; ++element) {
      const auto points = sorted_points(mesh.ikle, element, local[side]);
      const auto all = [&](const std::vector<bool>& flags) {
        return std::ranges::all_of(points, [&](int point) { return flags[point % mesh.base.npoin]; });
      };
      // Lying on the interface by its points is not proof enough: a side between two elements of
      // the subdomain can have both ends there. `stays` decides such cases.
      if (all(on_interface) && !stays(ifabor(element, side), points, all(on_boundary)))
        ifabor(element, side) = interface_side;
    }
}

template <std::size_t sides>
IntVector neighbours_in_plane(const FeMesh& mesh, const std::array<LocalPair, sides>& local) {
  IntVector ifabor = new_ifabor(mesh);
  match_faces(ifabor, mesh.ikle, mesh.npoin, local, "VOISIN");
  // A side keeps its code if it has a neighbour or if both its ends are boundary points, even when
  // both ends are shared.
  if (mesh.parallel)
    mark_interface(ifabor, mesh, local,
                   [](int across, const LocalPair&, bool on_boundary) { return is_element(across) || on_boundary; });
  return ifabor;
}

[[noreturn]] void refuse_element(const char* routine, Discretisation elm) {
  fail({.fr = "{}: IELM={I6} TYPE D'ELEMENT NON PREVU", .en = "{}: IELM={I6} TYPE OF ELEMENT NOT AVAILABLE"}, routine,
       elm);
}

/// A repeated point would make two faces of one tetrahedron match.
void check_distinct_points(const FeMesh& mesh) {
  for (const auto [a, b] : four_point_segments)
    for (int element = 0; element < mesh.nelem; ++element)
      if (mesh.ikle(element, a) == mesh.ikle(element, b))
        fail({.fr = "VOISIN: IELM={I6},                            PROBLEME DE VOISIN\nELEMENT {}",
              .en = "VOISIN: IELM={I6},                            NEIGHBOUR PROBLEM\nELEMENT {}"},
             mesh.elm, element + 1);
}

}  // namespace

IntVector voisin(const FeMesh& mesh) {
  if (mesh.elm == Discretisation::linear) return neighbours_in_plane(mesh, triangle_sides);
  if (mesh.elm == Discretisation::quadrilateral) return neighbours_in_plane(mesh, quadrilateral_sides);
  refuse_element("VOISIN", mesh.elm);
}

IntVector voisin31(const FeMesh& mesh, std::span<const std::array<int, 3>> boundary_triangles) {
  const bool layered = mesh.elm == Discretisation::cut_tetrahedron;
  if (!layered && mesh.elm != Discretisation::tetrahedron) refuse_element("VOISIN31", mesh.elm);
  // This must precede the matching. A tetrahedron with points 5, 5, 7, 8 has the face 5, 7, 8
  // twice and would become its own neighbour.
  check_distinct_points(mesh);
  IntVector ifabor = new_ifabor(mesh);
  match_faces(ifabor, mesh.ikle, mesh.npoin, tetrahedron_faces, "VOISIN");
  if (mesh.parallel)
    mark_interface(ifabor, mesh, tetrahedron_faces, [&](int across, const LocalFace& points, bool on_boundary) {
      // `points` arrives sorted while the boundary triangles keep their own order, hence a
      // comparison that ignores order.
      const auto is_this_face = [&](const auto& triangle) { return std::ranges::is_permutation(triangle, points); };
      // In a layered mesh the position of the points decides alone and `boundary_triangles` is not
      // consulted. Otherwise the search through that list comes last, as it is linear and the two
      // cheaper tests often settle the matter.
      return !layered && (is_element(across) || (on_boundary && std::ranges::any_of(boundary_triangles, is_this_face)));
    });
  return ifabor;
}

int segbor(const IntVector& ikles, int npoin) {
  IntVector ifabor = allvec<int>("IFABOR", ikles.size(), 3);
  match_faces(ifabor, ikles, npoin, triangle_sides, "SEGBOR");
  // Two triangles with one common side have 6 sides, of which 2 are matched, so 4 are counted.
  int open_sides = 0;
  for (int side = 0; side < 3; ++side)
    open_sides += static_cast<int>(std::ranges::count(ifabor.column(side), solid_side));
  say({.fr = "SEGBOR (IXOR) : NOMBRE DE SEGMENTS DE BORD = {I6}\nEN COMPTANT CEUX DUS A LA DECOMPOSITION DE DOMAINE",
       .en = "SEGBOR (IXOR) : NUMBER OF BOUNDARY SEGMENTS = {I6}\nINCLUDING THOSE DUE TO DOMAIN DECOMPOSITION"},
      open_sides);
  return open_sides;
}

}  // namespace quirval
