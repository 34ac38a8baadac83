/*
 * Turns a formula into a vector in two stages: element values go to the work vector shared through
 * the mesh, then each is added at the point that the connectivity gives. The target is checked
 * before anything is computed. It takes its new discretisation only after the element values
 * exist, because it may itself be one of the fields they are computed from. Results with one value
 * per element skip the assembly and are copied or added directly. The assembly can also be called
 * alone on element values that the caller holds.
 */
#include "library/elements/vectors/vector.h"

#include <algorithm>

#include "frame/stop.h"
#include "library/mesh/mesh.h"

namespace quirval {
namespace {

bool is_on_boundary(Discretisation elm, const FeMesh& mesh) { return dimens(elm) != dimens(mesh.elm); }

template <int points, class Weight>
void scatter_add(std::span<double> x, const Vector& w, const IntVector& ikle, int elements, Weight weight_of) {
  for (int e = 0; e < elements; ++e) {
    const double weight = weight_of(e);
    for (int k = 0; k < points; ++k) {
      // The cast also catches a negative index, which becomes a huge unsigned number and fails the
      // comparison.
      assert(static_cast<std::size_t>(ikle(e, k)) < x.size());
      x[ikle(e, k)] += w(e, k) * weight;
    }
  }
}

// Connectivity and element count are chosen by the same test, so `weight_of` receives a boundary
// element number whenever the boundary connectivity is in use.
template <class Weight>
void scatter_add(std::span<double> x, const Vector& w, Discretisation elm, const FeMesh& mesh, Weight weight_of) {
  const bool on_boundary = is_on_boundary(elm, mesh);
  const IntVector& ikle = on_boundary ? mesh.boundary.iklbor : mesh.ikle;
  const int elements = on_boundary ? mesh.neleb : mesh.nelem;
  switch (ixor_nbpel(elm, mesh.disc_table)) {
    case 2: return scatter_add<2>(x, w, ikle, elements, weight_of);
    case 3: return scatter_add<3>(x, w, ikle, elements, weight_of);
    case 4: return scatter_add<4>(x, w, ikle, elements, weight_of);
    case 6: return scatter_add<6>(x, w, ikle, elements, weight_of);
    default: assert(!"a discretisation without points to assemble on");
  }
}

/// Stops unless `vec` may become a vector of `ielm1` by the operation.
void check_result(const Vector& vec, char op, Discretisation ielm1, int points) {
  if (vec.alloc_status() == AllocStatus::fixed && vec.elm() != ielm1)
    fail({.fr = "VECTOR : CHANGEMENT DE DISCRETISATION IMPOSSIBLE POUR VECTEUR {A6} : {I6} <=> {I6}",
          .en = "VECTOR: CHANGING DISCRETIZATION FORBIDDEN FOR THE VECTOR {A6} : {I6} <=> {I6}"},
         vec.name, vec.elm(), ielm1);
  // A vector that only its caller sized can be set but not added to.
  if (vec.alloc_status() == AllocStatus::sized_by_caller && op != '=')
    fail({.fr = "LE VECTEUR {A6} A UN STATUT EGAL A {} IL NE PEUT ETRE UTILISE DANS VECTOR",
          .en = "VECTOR {A6} HAS A STATUS {} IT CANNOT BE USED IN SUBROUTINE VECTOR"},
         vec.name, vec.alloc_status());
  if (vec.max_size() < points)
    fail({.fr = "LE VECTEUR {A6}\nA UNE DIMENSION TROP PETITE : {}\nIL NE PEUT ETRE UTILISE DANS VECTOR\n"
                "POUR UNE TAILLE DE {}",
          .en = "VECTOR {A6}\nHAS A FIRST DIMENSION OF: {}\nIT CANNOT BE USED IN VECTOR\nFOR A SIZE OF {}"},
         vec.name, vec.max_size(), points);
  // Later code tests only for '=' and treats anything else as '+', so other operations have to
  // stop here.
  if (op != '=' && op != '+')
    fail({.fr = "VECTOS (IXOR) : OP NON PREVU :{}", .en = "VECTOS (IXOR) : OP NOT RECOGNISED:{}"}, op);
}

/// A vector that its caller sized becomes an ordinary one.
void give_discretisation(Vector& vec, Discretisation ielm1, const DiscTable& table) {
  if (vec.alloc_status() == AllocStatus::sized_by_caller)
    cpstvc(allvec(vec.name, ielm1, table, vec.columns()), vec);
  else
    vec.set_discretisation(ielm1, table);
}

}  // namespace

void vector(Vector& vec, char op, const Formula& formula, Discretisation ielm1, const FormulaInputs& inputs,
            const FeMesh& mesh) {
  check_result(vec, op, ielm1, ixor_nbpts(ielm1, mesh.disc_table));
  // With no boundary elements, no element values are computed and the work vector is left alone;
  // `vec` only takes the discretisation.
  if (is_on_boundary(ielm1, mesh) && mesh.neleb < 1) return give_discretisation(vec, ielm1, mesh.disc_table);

  Vector& w = mesh.work.w;
  vectos(formula, ielm1, inputs, mesh, w);
  give_discretisation(vec, ielm1, mesh.disc_table);
  // A discretisation that is its own per-element one has no shared points, so value e belongs to
  // element e alone.
  if (ielm1 != per_element(ielm1)) return assemble_element_vector(vec, w, ielm1, mesh, op == '=', inputs.maskel);
  for (int e = 0; e < vec.size(); ++e) vec[e] = op == '=' ? w[e] : vec[e] + w[e];
}

void assemble_element_vector(std::span<double> x, const Vector& w, Discretisation elm, const FeMesh& mesh, bool init,
                             OptionalField maskel) {
  if (init) std::ranges::fill(x, 0.0);
  // The mask is tested once here and not per element: without one, the loop is built with a
  // constant weight of 1.
  if (maskel)
    scatter_add(x, w, elm, mesh, [&mask = *maskel](int e) { return mask[e]; });
  else
    scatter_add(x, w, elm, mesh, [](int) { return 1.0; });
}

}  // namespace quirval
