/*
 * Sums matrix rows by multiplying the matrix by a constant vector, then uses those sums to move
 * weight onto the diagonal or to normalise repeated mass-matrix products.
 */
#include "library/matrix/lumping.h"

#include "frame/stop.h"
#include "library/matrix/matrix.h"
#include "library/matrix/matvec.h"
#include "library/mesh/interfaces.h"
#include "library/mesh/mesh.h"
#include "library/objects/vector_ops.h"

namespace quirval {

void lump(Vector& diag, const Matrix& a, const FeMesh& mesh, double xmul) {
  if (a.elmlin != a.elmcol)
    fail({.fr = "LUMP (IXOR) : A N'EST PAS UNE MATRICE CARREE", .en = "LUMP (IXOR) : A IS NOT A SQUARE MATRIX"});
  diag.set_discretisation(a.elmlin, mesh.disc_table);
  diag.fill(xmul);
  matvec<"X=AY">({.x = diag, .a = a, .y = diag}, mesh);
}

void lump_partly(Matrix& mass, double share, Vector& row_sums, const FeMesh& mesh) {
  if (share <= 1e-3) return;
  // The sums must be taken before the matrix is scaled. With a share of 0.25, a row with diagonal
  // 4 and terms 1 and 1 becomes 4.5, 0.75 and 0.75, and still sums to 6.
  lump(row_sums, mass, mesh, share);
  om<"M=CN">({.m = mass, .n = mass, .c = 1.0 - share}, mesh);
  om<"M=M+D">({.m = mass, .d = row_sums}, mesh);
}

void mass_smoothing(Vector& field, int passes, const FeMesh& mesh, SmoothingWorkspace& work,
                    const SmoothingWeights& weights) {
  if (passes < 1) return;
  if (weights.build) matrix<"M=N">(work.am, weights.formula, field.elm(), field.elm(), weights.inputs, mesh);
  work.product.reshape(field.size(), 1);
  work.inverse_mass.reshape(field.size(), 1);

  lump(work.inverse_mass, work.am, mesh, weights.inputs.xmul);
  // Interface points hold partial sums, which must be added before the inversion: parts 2 and 2
  // give 1/4, not 1/2 + 1/2.
  parcom(work.inverse_mass, InterfaceMode::sum, mesh);
  os<"X=1/Y">({.x = work.inverse_mass, .y = work.inverse_mass}, {.option = DivOption::replace, .criterion = 1e-20});
  for (int pass = 0; pass < passes; ++pass) {
    matvec<"X=AY">({.x = work.product, .a = work.am, .y = field}, mesh);
    parcom(work.product, InterfaceMode::sum, mesh);
    os<"X=YZ">({.x = field, .y = work.product, .z = work.inverse_mass});
  }
}

}  // namespace quirval
