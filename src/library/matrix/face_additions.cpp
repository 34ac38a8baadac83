/*
 * Adds a matrix N defined on faces to a matrix M of the whole domain, changing M in place. Each
 * entry point carries N's diagonal over through a map from face points to domain points, then adds
 * N's off-diagonal terms. Two of them send those terms through FaceAdder, which turns local face
 * points into a storage place in M; the segment version adds matching runs of segments instead.
 * FaceAdder's constructor refuses unsuitable kinds, so it is built before M is touched.
 */
#include "library/matrix/face_additions.h"

#include "frame/stop.h"
#include "library/matrix/couplings.h"

namespace quirval {
namespace {

/// The local numbers, in an element, of the points of one of its faces.
using FacePoints = std::array<int, 4>;

// Entry a is the element's local number for point a of the face, so the order must match N's own
// numbering. With k = 0 and a next vertex of 1, a prism's side is {0, 1, 4, 3}. The default case
// lists three points, but FaceAdder reads just as many as N's element has rows.
FacePoints boundary_face_points(Discretisation elm, int face, const MeshBoundary& boundary) {
  const int k = boundary.nulone(face, 0);
  switch (elm) {
    case Discretisation::tetrahedron:
    case Discretisation::cut_tetrahedron: return {k, boundary.nulone(face, 1), boundary.nulone(face, 2)};
    case Discretisation::prism: return {k, next_vertex(k), next_vertex(k) + 3, k + 3};
    default: return {k, next_vertex(k), k + 3};
  }
}

/// Adds the terms of N's elements, one face at a time.
class FaceAdder {
 public:
  FaceAdder(const OperationRequest& request, const FeMesh& mesh)
      : request_(request), mesh_(mesh), domain_(element_shape(request.m, mesh)), face_(element_shape(request.n, mesh)) {
    const bool has_terms =
        request.m.offdiag_kind != OffDiagonalKind::zero && request.n.offdiag_kind != OffDiagonalKind::zero;
    // A symmetric M keeps one term for both directions, so it cannot take in an N whose two
    // directions differ.
    if (!has_terms || (domain_.symmetric && !face_.symmetric)) request.refuse_off_diagonal_kinds();
  }

  void add(int face, int element, const FacePoints& points) const {
    const bool transposes = request_.transposes();
    // With three points, a symmetric M gets the pairs (0,1), (0,2) and (1,2); otherwise the six
    // ordered pairs are added. Equal points are left out because add_face_diagonal deals with the
    // diagonal.
    for (int a = 0; a < face_.rows; ++a)
      for (int b = domain_.symmetric ? a + 1 : 0; b < face_.rows; ++b)
        if (a != b)
          domain_term(element, points[a], points[b]) +=
              request_.n.offdiag(face, transposes ? face_.term(b, a) : face_.term(a, b));
  }

 private:
  // By segment, a general M keeps in its first half the terms whose row is the segment's first
  // point, and in its second half the opposite direction. With 200 terms and segment 7, the place
  // is 7 if point i comes first in the segment and 107 if not.
  double& domain_term(int element, int i, int j) const {
    Matrix& m = request_.m;
    if (m.storage_mode == StorageMode::by_element) return m.offdiag(element, domain_.term(i, j));

    const std::span<const LocalPair> pairs = local_segments(m.elmlin);
    const auto joins = [&](const LocalPair& pair) { return pair == LocalPair{i, j} || pair == LocalPair{j, i}; };
    const int segment =
        mesh_.segments.eltseg(element, static_cast<int>(std::ranges::find_if(pairs, joins) - pairs.begin()));
    const bool first_half = domain_.symmetric || mesh_.segments.gloseg(segment, 0) == mesh_.ikle(element, i);
    return m.offdiag[first_half ? segment : segment + m.offdiag.size() / 2];
  }

  const OperationRequest& request_;
  const FeMesh& mesh_;
  ElementShape domain_;
  ElementShape face_;
};

/// Adds N's diagonal at the points `domain_point(k)`.
template <class PointMap>
void add_face_diagonal(const OperationRequest& request, const FeMesh& mesh, PointMap domain_point) {
  if (request.n.diag_kind == DiagonalKind::zero) return;
  store_diagonal(request.m, mesh);
  // An identity N counts as 1.0 at each point, and its stored values are not read.
  const bool identity = request.n.diag_kind == DiagonalKind::identity;
  for (int k = 0; k < ixor_nbpts(request.n.elmlin, mesh.disc_table); ++k)
    request.m.diag[domain_point(k)] += identity ? 1.0 : request.n.diag[k];
}

void require_stored_diagonals(const OperationRequest& request, bool also_of_n) {
  if (request.m.diag_kind != DiagonalKind::general || (also_of_n && request.n.diag_kind != DiagonalKind::general))
    request.refuse_diagonal_kinds();
}

}  // namespace

void add_boundary_matrix(const OperationRequest& request, const FeMesh& mesh) {
  // N may have an identity or zero diagonal unless M's elements are three-dimensional.
  require_stored_diagonals(request, dimens(request.m.elmlin) == 3);
  const FaceAdder adder(request, mesh);
  const MeshBoundary& boundary = mesh.boundary;
  add_face_diagonal(request, mesh, [&](int k) { return boundary.nbor[k]; });
  // Faces without an element are skipped here, though their points have already received N's
  // diagonal.
  for (int face = 0; face < mesh.neleb; ++face)
    if (is_element(boundary.nelbor[face]))
      adder.add(face, boundary.nelbor[face], boundary_face_points(request.m.elmlin, face, boundary));
}

void add_boundary_segments(const OperationRequest& request, const FeMesh& mesh) {
  Matrix& m = request.m;
  const Matrix& n = request.n;
  add_face_diagonal(request, mesh, [&](int k) { return mesh.boundary.nbor[k]; });
  if (n.offdiag_kind == OffDiagonalKind::zero) return;
  if (n.offdiag_kind == OffDiagonalKind::general && m.offdiag_kind != OffDiagonalKind::general)
    request.refuse_off_diagonal_kinds();
  // A general N has been refused by now, so symmetric storage is enough. It is zeroed because the
  // loop below adds to it.
  if (m.offdiag_kind == OffDiagonalKind::zero) {
    shape_off_diagonal(m, OffDiagonalKind::symmetric, mesh);
    m.offdiag.fill(0.0);
  }

  const CouplingRun<double> target = coupling_runs(m, mesh).runs[0];
  const CouplingRun<const double> source = coupling_runs(n, mesh).runs[0];
  // Boundary segment s goes to domain segment s, so M's numbering must start with the boundary
  // segments, in N's order.
  for (std::size_t s = 0; s < source.forward.size(); ++s) {
    target.forward[s] += source.forward[s];
    if (m.offdiag_kind == OffDiagonalKind::general) target.backward[s] += source.backward[s];
  }
}

void add_layer_matrix(const OperationRequest& request, const FeMesh& mesh) {
  if (mesh.nplan < 2) request.refuse({.fr = "IL FAUT AU MOINS DEUX PLANS", .en = "AT LEAST TWO PLANES ARE NEEDED"});
  if (request.operation == MatrixOperation::add_on_floor) require_stored_diagonals(request, true);
  const FaceAdder adder(request, mesh);
  const bool on_surface = request.code().ends_with('S');
  // With 5 planes of 100 points, the surface starts at point 400.
  const int first_point = on_surface ? (mesh.nplan - 1) * mesh.base.npoin : 0;
  add_face_diagonal(request, mesh, [&](int k) { return first_point + k; });

  // The upper face of a cut prism belongs to its second tetrahedron, which sees it from below.
  const bool prisms = request.m.elmlin == Discretisation::prism;
  const int top_layer = mesh.nplan - 2;
  // Elements are numbered layer by layer. With 5 planes and 150 triangles, the top layer is 3: its
  // prisms start at 450, its second tetrahedra at 10 · 150 = 1500.
  const int first_element = on_surface ? (prisms ? top_layer : 3 * top_layer + 1) * mesh.base.nelem : 0;
  const FacePoints upper_face = prisms ? FacePoints{3, 4, 5} : FacePoints{0, 2, 1};
  for (int triangle = 0; triangle < mesh.base.nelem; ++triangle)
    adder.add(triangle, first_element + triangle, on_surface ? upper_face : FacePoints{0, 1, 2});
}

}  // namespace quirval
