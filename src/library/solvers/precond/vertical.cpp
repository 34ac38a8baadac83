/*
 * Builds one small tridiagonal system for each vertical of a layered mesh and solves them all
 * together, plane by plane. `preverebe` and `preverseg` both start from a cleared state, pick out
 * the terms that join a point to its vertical neighbour, and finish with a sum over the
 * processors. `trid3d` needs what they leave, including `plane_points`, the stride from a point to
 * the one above it.
 */
#include "library/solvers/precond/vertical.h"

#include <algorithm>
#include <cmath>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "library/elements/term_layout.h"
#include "library/mesh/interfaces.h"
#include "library/mesh/mesh.h"
#include "library/solvers/term_cells.h"

namespace quirval {
namespace {

/// Checks the matrix and the mesh, takes the diagonal and clears the couplings.
void start_systems(VerticalSystems& systems, const Matrix& a, const FeMesh& mesh, const char* routine, bool mesh_fits) {
  if (a.diag_kind == DiagonalKind::undefined)
    fail({.fr = "{}\nDIAGONALE INCONNUE DANS {}", .en = "{}\nUNKNOWN TYPE OF DIAGONAL IN {}"},
         static_cast<char>(a.diag_kind), routine);
  if (!mesh_fits)
    fail({.fr = "{I11}\nTYPE DE MAILLAGE\nINCONNU DANS {} : {I11}", .en = "{I11}\nUNKNOWN TYPE OF MESH\nIN {}: {I11}"},
         per_element(mesh.elm), routine, per_element(mesh.elm));
  if (a.offdiag_kind == OffDiagonalKind::undefined)
    fail({.fr = "{}\nTYPE DE TERMES EXTRA-DIAGONAUX\nINCONNUS DANS {}",
          .en = "{}\nUNKNOWN TYPE OF OFF-DIAGONAL TERMS\nIN {}"},
         static_cast<char>(a.offdiag_kind), routine);

  systems.plane_points = ixor_nbpts(Discretisation::linear, mesh.disc_table);
  // Clearing matters beyond the first use: `preverebe` adds into the couplings, and neither
  // routine writes `below` in the bottom plane or `above` in the top one.
  for (Vector* column : {&systems.below, &systems.diagonal, &systems.above}) {
    column->reshape(mesh.npoin, 1);
    column->fill(0.0);
  }
  for (int point = 0; point < mesh.npoin; ++point) systems.diagonal[point] = diagonal_term(a, point);
}

void complete_at_interfaces(VerticalSystems& systems, const FeMesh& mesh) {
  if (!several_processors()) return;
  Block columns("TRID", {&systems.below, &systems.diagonal, &systems.above});
  parcom(columns, InterfaceMode::sum, mesh);
}

void check_pivot(double pivot, bool bottom_plane) {
  // The threshold is absolute, which suits a matrix already scaled to a unit diagonal. A pivot of
  // 1e-9 or -1e-9 stops the run, while 1e-8 itself passes.
  constexpr double smallest_pivot = 1e-8;
  if (!(std::abs(pivot) < smallest_pivot)) return;
  say({.fr = "TRID3D : SYSTEME NON DEFINI", .en = "TRID3D: SYSTEM ILL-DEFINED"});
  if (!bottom_plane)
    say({.fr = "         PRECONDITIONNEMENT 17 IMPOSSIBLE", .en = "        PRECONDITIONING 17 IMPOSSIBLE"});
  plante();
}

}  // namespace

void preverebe(VerticalSystems& systems, const Matrix& a, const FeMesh& mesh) {
  start_systems(systems, a, mesh, "PREVEREBE", mesh.elm == Discretisation::prism);
  if (a.offdiag_kind != OffDiagonalKind::zero) {
    const TermCells prisms = cells_of(a, mesh);
    for (int foot = 0; foot < 3; ++foot) {
      // Corner `foot` + 3 stands above corner `foot`, so only the pairs 0-3, 1-4 and 2-5 of a
      // prism are read.
      const int head = foot + 3;
      const int pair = TermLayout<6>::term(foot, head);
      const double* upward = terms_of(a, prisms, Half::upper, pair);
      const double* downward = terms_of(a, prisms, Half::lower, pair);
      for (int element = 0; element < prisms.count; ++element) {
        // Neighbouring prisms share vertical edges, hence the additions. The upper term belongs to
        // the row of the foot, the lower one to the row of the head.
        systems.above[prisms.points(element, foot)] += upward[element];
        systems.below[prisms.points(element, head)] += downward[element];
      }
    }
  }
  complete_at_interfaces(systems, mesh);
}

void preverseg(VerticalSystems& systems, const Matrix& a, const FeMesh& mesh) {
  start_systems(systems, a, mesh, "PREVERSEG", mesh.is_layered());
  if (a.offdiag_kind != OffDiagonalKind::zero) {
    // The vertical segments follow the horizontal ones of all planes, in the order of their lower ends.
    const int planes = mesh.npoin / systems.plane_points;
    // With 3 planes of 100 points and 250 segments in each plane, the vertical segments start at
    // 750 and there are 200 of them.
    const int first_vertical = planes * ixor_nbseg(Discretisation::linear, mesh.disc_table);
    const int verticals = mesh.npoin - systems.plane_points;
    const TermCells segments = cells_of(a, mesh);
    std::copy_n(terms_of(a, segments, Half::upper, 0) + first_vertical, verticals, systems.above.begin());
    std::copy_n(terms_of(a, segments, Half::lower, 0) + first_vertical, verticals,
                systems.below.begin() + systems.plane_points);
  }
  complete_at_interfaces(systems, mesh);
}

void trid3d(VerticalSystems& systems, std::span<double> x, std::span<const double> y) {
  auto& [plane, below, diagonal, above, pivots, factors] = systems;
  const int points = diagonal.size();
  pivots.resize(plane);
  factors.resize(points);

  for (int p = 0; p < plane; ++p) {
    pivots[p] = diagonal[p];
    check_pivot(pivots[p], true);
    // For two planes of one point, with diagonals 2, couplings 1 and y = (4, 5): x starts as 2,
    // the factor is 0.5, the next pivot 1.5 and x above it 2. The way back gives 2 - 0.5 · 2 = 1
    // below.
    x[p] = y[p] / pivots[p];
  }
  for (int start = plane; start < points; start += plane) {
    for (int vertical = 0, p = start; vertical < plane; ++vertical, ++p) {
      // This needs the pivot of the plane underneath, so it must come before the next line
      // overwrites it.
      factors[p] = above[p - plane] / pivots[vertical];
      pivots[vertical] = diagonal[p] - below[p] * factors[p];
      check_pivot(pivots[vertical], false);
      // y[p] is read before x[p] is written and not read again, which is what lets both share
      // storage.
      x[p] = (y[p] - below[p] * x[p - plane]) / pivots[vertical];
    }
  }
  // The top plane is already final, so the descent starts just under it. With a single plane the
  // loop does not run.
  for (int p = points - plane - 1; p >= 0; --p) x[p] -= factors[p + plane] * x[p + plane];
}

}  // namespace quirval
