/*
 * Imposes values on a linear system without changing its size: the equation of a prescribed point
 * is reduced to its diagonal term times the value. Both overloads check their arguments and pass
 * to eliminate, a single matrix as a system of one. There the known values are first moved to the
 * right-hand sides, then X and B are set, and the couplings are cleared last, because the first
 * step still needs the columns that the last one empties.
 */
#include "library/solvers/dirichlet.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <utility>

#include "frame/stop.h"
#include "library/matrix/matvec.h"
#include "library/mesh/mesh.h"
#include "library/objects/vector_ops.h"
#include "library/solvers/precond/scaling.h"
#include "library/solvers/workspace_contents.h"

namespace quirval {
namespace {

/// Calls `visit(point, value)` for each value imposed on an unknown whose equation has the right-hand side `b`.
template <class Visit>
void for_each_prescribed(const PrescribedValues& prescribed, const Vector& b, const FeMesh& mesh, Visit visit) {
  const auto& [values, kinds] = prescribed;
  assert(std::ssize(kinds) >= values.size());
  // If the elements differ, k counts boundary points and nbor gives the point of the mesh;
  // otherwise k is the point itself.
  const bool on_boundary = values.elm() != b.elm();
  for (int k = 0; k < values.size(); ++k)
    if (kinds[k] == ConditionKind::dirichlet) visit(on_boundary ? mesh.boundary.nbor[k] : k, values[k]);
}

void check_on_boundary(const Vector& values, const Vector& unknown) {
  if (dimens(values.elm()) != dimens(unknown.elm()) - 1)
    fail({.fr = "OSDBIF (IXOR) : X ET Y MAUVAISES DIMENSIONS", .en = "OSDBIF (IXOR) : X AND Y WRONG DIMENSIONS"});
}

/// B = B − A·F, where F is 0 except for the prescribed values. `field` is scratch.
void move_to_right_side(const EquationSystem& system, std::span<const PrescribedValues> prescribed, Block& field,
                        const FeMesh& mesh) {
  for (int j = 0; j < system.unknowns(); ++j) {
    bool any = false;
    field[j].fill(0.0);
    for_each_prescribed(prescribed[j], system.b[j], mesh, [&](int point, double value) {
      field[j][point] = value;
      any = any || value != 0.0;
    });
    for (int i = 0; any && i < system.unknowns(); ++i)
      matvec<"X=X-AY">({.x = system.b[i], .a = system.member(i, j), .y = field[j]}, mesh);
  }
}

/// `DIRICH_ZERO_ROWS`: sets X and B at the prescribed points, where `keep` becomes 0; it is 1 elsewhere.
void impose_values(const EquationSystem& system, int i, const PrescribedValues& prescribed, Vector& keep,
                   const FeMesh& mesh) {
  keep.fill(1.0);
  for_each_prescribed(prescribed, system.b[i], mesh, [&](int point, double value) {
    // The row will keep only this diagonal term, so with a term of 5 and a value of 3, B becomes
    // 15 and the solution 3.
    system.b[i][point] = diagonal_term(system.member(i, i), point) * value;
    system.x[i][point] = value;
    keep[point] = 0.0;
  });
}

// Values past the end of the mask are left as they are, so an empty mask changes nothing.
void apply_mask(std::span<double> values, std::span<const double> mask) {
  ov<"X=XY">({.x = values.first(std::min(values.size(), mask.size())), .y = mask});
}

/// Multiplies rows and columns by `keep`, except on the diagonal of the system: a scaling skips one marked as zero.
void clear_couplings(const EquationSystem& system, const Block& keep, const FeMesh& mesh) {
  std::array<DiagonalKind, 3> kinds{};
  // Only the mark changes, for the length of the scaling; the kinds must be put back, or the kept
  // terms would go on counting as zero.
  for (int i = 0; i < system.unknowns(); ++i)
    kinds[i] = std::exchange(system.member(i, i).diag_kind, DiagonalKind::zero);
  scale_members(system, keep, mesh);
  for (int i = 0; i < system.unknowns(); ++i) system.member(i, i).diag_kind = kinds[i];
}

void eliminate(const EquationSystem& system, std::span<const PrescribedValues> prescribed, const FeMesh& mesh,
               WorkBlocks& work, std::span<const double> point_mask) {
  work.release();
  Block& scratch = work.take(system.b);
  // Has to treat all unknowns before impose_values overwrites any B, since its products also
  // change B at the prescribed points.
  move_to_right_side(system, prescribed, scratch, mesh);

  Block& keep = scratch;
  for (int i = 0; i < system.unknowns(); ++i) {
    impose_values(system, i, prescribed[i], keep[i], mesh);
    // Masking `keep` as well clears the couplings where the mask is 0: the equation there becomes
    // the diagonal term times X = 0.
    for (Vector* masked : {&system.b[i], &system.x[i], &keep[i]}) apply_mask(*masked, point_mask);
  }
  clear_couplings(system, keep, mesh);
}

}  // namespace

void dirich(Vector& x, Matrix& a, Vector& b, const PrescribedValues& prescribed, const FeMesh& mesh,
            SolverWorkspace& workspace, std::span<const double> point_mask) {
  if (prescribed.values.elm() != b.elm()) check_on_boundary(prescribed.values, b);
  Block unknowns("BX", {&x});
  MatrixBlock members("BA", {&a});
  Block right_sides("BB", {&b});
  eliminate({unknowns, members, right_sides}, {&prescribed, 1}, mesh, workspace.contents().work, point_mask);
}

void dirich(Block& x, MatrixBlock& a, Block& b, std::span<const PrescribedValues> prescribed, const FeMesh& mesh,
            SolverWorkspace& workspace, std::span<const double> point_mask) {
  constexpr int block_type = 4;
  const int n = x.size();
  // clear_couplings has room for three diagonal kinds, and n coupled unknowns need n·n matrices: 9
  // for n = 3.
  if (n < 2 || n > 3 || a.size() != n * n || b.size() != n || std::ssize(prescribed) != n)
    fail({.fr = "DIRICH (IXOR) : MAUVAIS TYPE POUR S :{I6}", .en = "DIRICH (IXOR): WRONG TYPE FOR S:{I6}"}, block_type);
  for (int i = 0; i < n; ++i) {
    check_on_boundary(prescribed[i].values, x[i]);
    cpstvc(x[i], b[i]);
  }
  eliminate({x, a, b}, prescribed, mesh, workspace.contents().work, point_mask);
}

}  // namespace quirval
