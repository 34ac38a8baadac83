/*
 * Completes an allocated mesh in a fixed sequence: subdomain numbering, latitudes, element
 * geometry, then neighbours, boundary elements and segments. Each step reads what earlier ones
 * stored in the mesh, so the order matters. The middle part branches on the element. Layered
 * meshes solve the boundary on a plane base mesh first and then extend the result upwards.
 */
#include "library/mesh/setup/completion.h"

#include <algorithm>

#include "frame/stop.h"
#include "library/mesh/dual_cells.h"
#include "library/mesh/parallel/parallel_setup.h"
#include "library/mesh/setup/boundary_topology.h"
#include "library/mesh/setup/geometry.h"
#include "library/mesh/setup/layered.h"
#include "library/mesh/setup/neighbours.h"
#include "library/mesh/setup/point_tables.h"
#include "library/mesh/setup/segments.h"

namespace quirval {
namespace {

/// The length of a chunk of elements. Element loops never lose an update to a repeated point, so any numbering allows
/// the longest.
constexpr int veclen = 1024;

// Returns 1 for a length of 1 and `veclen` for any other value. A given length of 256 thus yields
// 1024, as does 4096, which also prints the notice of the limit.
int announce_vector_length(int lvmac) {
  if (lvmac == 1) {
    say({.fr = "INIXOR (IXOR) : MACHINE NON VECTORIELLE (SELON VOS DONNEES)",
         .en = "INIXOR (IXOR): NOT A VECTOR MACHINE (ACCORDING TO YOUR DATA)"});
    return 1;
  }
  say({.fr = "INIXOR (IXOR) : MACHINE VECTORIELLE\n"
             "AVEC LONGUEUR DE VECTEUR :{I6} (SELON VOS DONNEES OU DANS LE DICTIONNAIRE DES MOTS-CLES)",
       .en = "INIXOR (IXOR): VECTOR MACHINE\n"
             "WITH VECTOR LENGTH :{I6} (ACCORDING TO YOUR DATA OR IN THE DICTIONNARY OF KEY-WORDS)"},
      lvmac);
  if (veclen < lvmac)
    say({.fr = "LONGUEUR LIMITEE A {I4} PAR LA NUMEROTATION DESELEMENTS (VOIR LA DOCUMENTATION DE PRAVOK)",
         .en = "THIS LENGTH IS REDUCED TO {I4} BY THE NUMBERING OF THE ELEMENTS (SEE PRAVOK DOCUMENTATION)"},
        veclen);
  return veclen;
}

// `elebd` finds the boundary sides in the `ifabor` that `voisin` returns, and then marks them
// there as solid or liquid.
void link_triangles(FeMesh& mesh, std::span<const BoundaryType> lihbor) {
  mesh.ifabor = voisin(mesh);
  elebd(mesh, lihbor);
  mesh.segments = stoseg(mesh);
}

void complete_triangles(FeMesh& mesh, std::span<const BoundaryType> lihbor) {
  link_triangles(mesh, lihbor);
  // Needs the element and local vertices of each segment from `elebd`, and the local coordinates
  // and areas from `set_element_geometry`.
  boundary_normals(mesh);
  if (mesh.parallel) comp_nh_com_seg(mesh);
  if (mesh.parallel && mesh.richest == Discretisation::quadratic) half_at_interface_sides(mesh);
  if (mesh.storage.product == ProductOption::frontal) mesh.frontal = fropro(mesh);
  comp_ikle(mesh);
  comp_seg(mesh);
  if (mesh.finite_volumes) mesh.cells = build_dual_cells(mesh);
}

/// Room for the five faces of every prism, with the neighbours of the base on the upright faces of the first layer.
IntVector prism_neighbours(const FeMesh& mesh, const FeMesh& base) {
  IntVector ifabor = allvec<int>("IFABOR", Discretisation::per_prism, mesh.disc_table, 5, AllocStatus::fixed);
  // What the copy below does not reach stays solid: the last two columns in every layer, and all
  // faces above the first layer. The copied columns bring along the solid and liquid marks set on
  // the base.
  ifabor.fill(solid_side);
  for (int side = 0; side < 3; ++side) std::ranges::copy(base.ifabor.column(side), ifabor.column(side).begin());
  return ifabor;
}

// `lihbor` describes the base alone, so the outline is linked on a separate mesh of triangles.
// That mesh lives only for this call, and its results are carried over to the layers.
void complete_layers(FeMesh& mesh, std::span<const BoundaryType> lihbor) {
  FeMesh base = base_of(mesh);
  link_triangles(base, lihbor);
  if (mesh.elm == Discretisation::prism) {
    eleb3d(mesh, base);
    mesh.segments = stoseg41(mesh, base);
    mesh.ifabor = prism_neighbours(mesh, base);
  } else {
    eleb3dt(mesh, base);
    mesh.segments = stoseg51(mesh, base);
    mesh.ifabor = voisin31(mesh);
  }
}

[[noreturn]] void complete_tetrahedra(FeMesh& mesh) {
  mesh.ifabor = voisin31(mesh);
  elebd31(mesh);
  fail("ELEMENT {} NOT IMPLEMENTED FOR SEGMENTS", mesh.elm);
}

}  // namespace

void inixor(FeMesh& mesh, std::span<const BoundaryType> lihbor, const CompletionOptions& options) {
  const bool triangles = mesh.elm == Discretisation::linear;
  if (!triangles && !mesh.is_layered() && mesh.elm != Discretisation::tetrahedron)
    fail("UNEXPECTED ELEMENT IN INIXOR: {}", mesh.elm);
  if (mesh.parallel) {
    // Comes before the boundary work, since `elebd` cuts the outline at the interfaces when
    // subdomain tables are present.
    global_to_local_numbering(mesh);
    parini(mesh);
  }
  check_points_used(mesh);
  if (triangles) mesh.veclength = announce_vector_length(options.lvmac);

  // The geometry comes first, so that a flipped triangle is reported as such and not as a fault of the boundary.
  if (mesh.spherical) set_latitudes(mesh, options.origin_latitude, options.corlat);
  // On a spherical mesh this reads `coslat` for the scale of each element, so the latitudes have
  // to be set already.
  set_element_geometry(mesh);

  if (triangles) {
    complete_triangles(mesh, lihbor);
  } else if (mesh.is_layered()) {
    complete_layers(mesh, lihbor);
  } else {
    complete_tetrahedra(mesh);
  }
  mesh.eltcar = make_eltcar(mesh);
}

}  // namespace quirval
