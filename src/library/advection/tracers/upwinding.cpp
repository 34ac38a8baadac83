/*
 * Prepares the upwinding of the finite element schemes: Courant numbers and a sub-stepped explicit
 * term for PSI, streamline vectors and matrices for SUPG, and a mask of partly dry elements.
 * `vgfpsi` calls `cflpsi` first, because the Courant number decides how many sub-steps it takes.
 * `supg_advection_matrix` calls `ksupg` for the classical option alone. `cflpsi` overwrites
 * `mesh.work.w` and `mesh.work.t`, so a caller must keep nothing there across the call.
 */
#include "library/advection/tracers/upwinding.h"

#include "frame/parallel.h"
#include "frame/stop.h"
#include "library/elements/core/accepted_fields.h"
#include "library/elements/core/element_loops.h"
#include "library/elements/core/n_scheme.h"
#include "library/elements/vectors/vector.h"
#include "library/matrix/matrix.h"
#include "library/mesh/interfaces.h"
#include "library/objects/vector_ops.h"

namespace quirval {
namespace {

using namespace forms;

/// What point i receives from the two others.
double received(const Field<linear>& k, int i) { return n_weight(k, i, (i + 1) % 3) + n_weight(k, i, (i + 2) % 3); }

LocalVector<3> linear_inflows(const Triangle& cell, const AdvectionField& field) {
  const auto k = inflow_coefficients(cell, cell.field<linear>(field.u), cell.field<linear>(field.v));
  return {{received(k, 0), received(k, 1), received(k, 2)}};
}

// Each side forms a small triangle with the centre, which gets its own N scheme coefficients.
// Vertices and centre belong to several of these thirds, so their inflows are accumulated.
LocalVector<4> bubble_inflows(const Triangle& cell, const AdvectionField& field) {
  // A linear velocity has its mean at the centre.
  const auto with_centre = [&](const Vector& component) {
    if (component.elm() == quasi_bubble) return cell.field<quasi_bubble>(component);
    const auto at_vertices = cell.field<linear>(component);
    return Field<quasi_bubble>{{at_vertices[0], at_vertices[1], at_vertices[2], at_vertices.sum() / 3}};
  };
  const auto u = with_centre(field.u), v = with_centre(field.v);
  LocalVector<4> inflows;
  for (int side = 0; side < 3; ++side) {
    const auto k = inflow_coefficients(cell, side, u, v);
    for (int i = 0; i < 3; ++i) inflows[point_of_third(side, i)] += received(k, i);
  }
  return inflows;
}

// The integral of each point's basis function. The sum over interfaces is needed because each
// subdomain sees only its own elements around a shared point. A point whose elements are all
// masked gets zero, so divisions by these areas need a criterion.
void point_areas(Vector& areas, Discretisation elm, const Vector* maskel, const FeMesh& mesh) {
  vector(areas, '=', "MASBAS", elm, {.maskel = maskel}, mesh);
  parcom(areas, InterfaceMode::sum, mesh);
}

}  // namespace

// Computes dt × inflow / area. An inflow of 2 over an area of 50 with a step of 10 gives 0.4.
void cflpsi(Vector& courant, const AdvectionField& field, Discretisation elm, const FeMesh& mesh) {
  if (elm == linear)
    store_vectors<Triangle>(mesh, mesh.work.w, [&](const Triangle& cell) { return linear_inflows(cell, field); });
  else if (elm == quasi_bubble)
    store_vectors<Triangle>(mesh, mesh.work.w, [&](const Triangle& cell) { return bubble_inflows(cell, field); });
  else
    fail({.fr = "CFLPSI : IELM = {I6}  CAS NON PREVU |", .en = "CFLPSI: IELM = {I6} COMBINATION NOT AVAILABLE |"}, elm);
  courant.set_discretisation(elm, mesh.disc_table);
  assemble_element_vector(courant, mesh.work.w, elm, mesh, true, field.maskel);
  point_areas(mesh.work.t, elm, field.maskel, mesh);
  ovd<"X=CY/Z">({.x = courant, .y = courant, .z = mesh.work.t, .c = field.dt},
                {.option = DivOption::replace, .criterion = 1e-6});
}

PsiAdvection::PsiAdvection(const FeMesh& mesh, Discretisation elm)
    : mesh_(mesh), function_(allvec("VGFPSI", elm, mesh.disc_table)), term_(function_), inverse_area_(function_) {}

// The sub-steps advance a private copy of the tracer, and the right side receives the mean of
// their terms.
double PsiAdvection::vgfpsi(Vector& right_side, const Vector& advected, const AdvectionField& field, double xmul) {
  constexpr int most_substeps = 100;
  const Discretisation elm = function_.elm();
  cflpsi(function_, field, elm, mesh_);
  // The maximum is taken over all processes, since each must run the same number of sub-steps to
  // meet the others in `parcom`.
  const double courant = global_max(std::ranges::max(function_));
  // A Courant number of 2.3 gives 3 sub-steps, and exactly 2 also gives 3, so each stays below 1.
  // The bound keeps a huge value or a NaN out of the integer conversion and sends it to the stop
  // below.
  const int substeps = courant < 999998 ? static_cast<int>(courant) + 1 : 999999;
  if (substeps > most_substeps)
    fail({.fr = "VGFPSI : {I6} SOUS-ITERATIONS DEMANDEES POUR LE\n         SCHEMA PSI. DIMINUER LE PAS DE TEMPS",
          .en = "VGFPSI: {I6} SUB-ITERATIONS REQUIRED FOR THE\n        PSI SCHEME. DECREASE THE TIME-STEP"},
         substeps);

  if (substeps > 1) {
    point_areas(inverse_area_, elm, field.maskel, mesh_);
    os<"X=1/Y">({.x = inverse_area_, .y = inverse_area_}, {.option = DivOption::replace, .criterion = 1e-8});
  }
  os<"X=Y">({.x = function_, .y = advected});
  for (int substep = 1;; ++substep) {
    vector(term_, '=', "VGRADF       PSI", elm,
           {.xmul = xmul, .f = function_, .u = field.u, .v = field.v, .maskel = field.maskel}, mesh_);
    // Added before `parcom`, so that the right side keeps uncompleted contributions; completed
    // ones would count twice at interfaces when it is summed later.
    os<"X=X+CY">({.x = right_side, .y = term_, .c = 1.0 / substeps});
    // The last term needs no further update of the copy, so a single sub-step never uses
    // `inverse_area_`.
    if (substep == substeps) return courant;
    parcom(term_, InterfaceMode::sum, mesh_);
    // Dividing by `xmul` takes the caller's factor back out of the term, so it must not be zero
    // here. With dt = 10, 4 sub-steps and `xmul` = -1, the factor is 2.5.
    os<"X=X+CYZ">({.x = function_, .y = term_, .z = inverse_area_, .c = -field.dt / (substeps * xmul)});
  }
}

void ksupg(Vector& kx, Vector& ky, double xmul, const Vector& u, const Vector& v, const FeMesh& mesh) {
  constexpr double third = 0.33333333;
  if (u.elm() < linear || u.elm() > quadratic)
    fail({.fr = "KSUPG (IXOR) : U%ELM = {I6} ELEMENT NON PREVU",
          .en = "KSUPG (IXOR): U%ELM = {I6} ELEMENT NOT AVAILABLE"},
         u.elm());
  for (int e = 0; e < mesh.nelem; ++e) {
    const Triangle cell(mesh, e);
    // Sums serve as well as means, because only the direction of the flow is used. The floor on
    // the speed lets still water give a zero vector instead of a division by zero.
    const double sum_u = cell.field<linear>(u).sum(), sum_v = cell.field<linear>(v).sum();
    const double speed = std::max(std::sqrt(sum_u * sum_u + sum_v * sum_v), 1e-10);
    const double ux = sum_u / speed, uy = sum_v / speed;

    std::array<double, 3> height{}, inwards{};  // of each vertex over its side, and the flow across that side
    for (int k = 0; k < 3; ++k) {
      const double side = std::sqrt(cell.gx[k] * cell.gx[k] + cell.gy[k] * cell.gy[k]);
      height[k] = cell.det / side;
      inwards[k] = (cell.gx[k] * ux + cell.gy[k] * uy) / side;
    }
    // Starts from the largest height and shortens it for sides that the flow enters squarely
    // enough. With vertices (0,0), (3,0), (0,4), the heights are 2.4, 3 and 4; a flow along x has
    // `inwards` -0.8, 1 and 0, so the length drops from 4 to 3 and `kx` is about 1 for `xmul` = 1.
    double length = std::ranges::max(height);
    for (int k = 0; k < 3; ++k)
      if (inwards[k] * length > height[k]) length = height[k];
    kx[e] = third * xmul * ux * length;
    ky[e] = third * xmul * uy * length;
  }
}

void supg_advection_matrix(Matrix& advection, Discretisation elm, const AdvectionField& field, SupgOption option,
                           Vector& kx, Vector& ky, const FeMesh& mesh) {
  FormulaInputs inputs{.f = kx, .g = ky, .u = field.u, .v = field.v, .maskel = field.maskel};
  matrix<"M=N">(advection, "MATVGR", elm, elm, inputs, mesh);
  if (option == SupgOption::classical) {
    // Must come before the MASUPG matrix, which reads `kx` and `ky` as its f and g.
    ksupg(kx, ky, 1.0, field.u, field.v, mesh);
    matrix<"M=M+N">(advection, "MASUPG", elm, elm, inputs, mesh);
  } else if (option == SupgOption::modified) {
    // This upwinding is scaled by half the time step, and `kx` and `ky` are left unfilled.
    inputs.xmul = 0.5 * field.dt;
    matrix<"M=M+N">(advection, "MAUGUG", elm, elm, inputs, mesh);
  }
}

void decvrt(Vector& te, const Vector& free_surface, const Vector& bottom, const FeMesh& mesh) {
  const Discretisation elm = free_surface.elm();
  if (elm != bottom.elm() || (elm != linear && elm != quasi_bubble && elm != quadrilateral))
    fail({.fr = "DECVRT : DISCRETISATION NON PREVUE :{I6} {I6}",
          .en = "DECVRT : DISCRETIZATION NOT IMPLEMENTED:{I6} {I6}"},
         elm, bottom.elm());
  // The fourth point is the centre of a quasi-bubble element or the last vertex of a
  // quadrilateral.
  const int points = elm == linear ? 3 : 4;
  for (int e = 0; e < mesh.nelem; ++e) {
    double highest_bottom = -HUGE_VAL, lowest_surface = HUGE_VAL;
    for (int k = 0; k < points; ++k) {
      highest_bottom = std::max(highest_bottom, bottom[mesh.ikle(e, k)]);
      lowest_surface = std::min(lowest_surface, free_surface[mesh.ikle(e, k)]);
    }
    // Bottoms 0, 0 and 2 under surfaces 1, 1 and 2 give 0, since 2 > 1. Equality gives 1.
    te[e] = highest_bottom > lowest_surface ? 0.0 : 1.0;
  }
}

}  // namespace quirval
