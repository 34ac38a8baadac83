/*
 * Computes X = factor · A·Y, with A plain or transposed and the old X kept or not. matvct first
 * checks that operands, storage and kinds fit, then lets apply_diagonal set, clear or keep X. The
 * off-diagonal terms are added last, by scattering along pairs of points or, with the frontal
 * option, by gathering at each point. Both of these steps only add, so they rely on the diagonal
 * step having prepared X.
 */
#include "library/matrix/matvec.h"

#include "frame/stop.h"
#include "library/matrix/couplings.h"
#include "library/objects/vector_ops.h"

namespace quirval {
namespace {

struct ProductKernel {
  std::string_view name;
  int rows, columns;  ///< discretisation codes
};

// The table says which element pairs are accepted. The name goes into error messages and does not
// select the code that runs, so a new row also needs coupling_runs to handle its pair.
constexpr ProductKernel element_kernels[] = {
    {"MV0202", 1, 1},   {"MV0303", 11, 11}, {"MV0304", 11, 12}, {"MV0306", 11, 13},
    {"MV0403", 12, 11}, {"MV0404", 12, 12}, {"MV0404", 31, 31}, {"MV0404", 51, 51},
    {"MV0603", 13, 11}, {"MV0603", 41, 11}, {"MV0606", 13, 13}, {"MV0606", 41, 41},
};

bool is_frontal(const Matrix& a) {
  return a.storage_mode == StorageMode::by_segment && a.product_opt == ProductOption::frontal;
}

/// The name of the kernel that multiplies by this matrix. Stops the run if there is none.
std::string_view kernel_for(const Matrix& a, const FeMesh& mesh) {
  // An element matrix whose pair is not in the table falls through to the last message.
  if (a.storage_mode == StorageMode::by_element) {
    for (const ProductKernel& kernel : element_kernels)
      if (kernel.rows == code_of(a.elmlin) && kernel.columns == code_of(a.elmcol)) return kernel.name;
  } else if (a.storage_mode != StorageMode::by_segment) {
    fail({.fr = "STOCKAGE INCONNU DANS MATVEC : {}", .en = "UNKNOWN STORAGE IN MATVEC : {}"}, a.storage_mode);
  } else if (a.product_opt == ProductOption::ordinary) {
    return "MVSEG";
  } else if (!is_frontal(a) || !mesh.frontal) {
    fail({.fr = "MATVCT (IXOR) : {I2} ET {I2}\nSTOCKAGE ET PRODUIT MATRICE-VECTEUR INCOMPATIBLES",
          .en = "MATVCT (IXOR) : {I2} AND {I2}\nSTORAGE AND MATRIX-VECTOR PRODUCT INCOMPATIBLE"},
         a.storage_mode, a.product_opt);
  } else if (a.elmlin == Discretisation::linear && a.elmcol == Discretisation::linear) {
    // The frontal product takes linear rows and columns, and gets this far only if the mesh has
    // its frontal tables.
    return "MW0303";
  }
  fail({.fr = "MATVCT (IXOR) : ELEMENTS {I2} ET {I2}\nET STOCKAGE {I2}   CAS NON PREVU",
        .en = "MATVCT (IXOR) : ELEMENTS {I2} AND {I2}\nAND STORAGE {I2}   CASE NOT IMPLEMENTED"},
       a.elmlin, a.elmcol, a.storage_mode);
}

void check_operand(const Vector& x, const Matrix& a, const Vector& y, bool transposed) {
  // If A has rows of code 11 and columns of code 12, Y must have code 12, or 11 when A is
  // transposed.
  if (y.elm() == (transposed ? a.elmlin : a.elmcol)) return;
  say({.fr = "MATVEC (IXOR) : NOM DE X : {A6}  TYPE :      2\n                NOM DE Y : {A6}  TYPE :      2\n"
             "                NOM DE A : {A6}  TYPE :      3",
       .en = "MATVEC (IXOR) : NAME OF X : {A6}  TYPE :      2\n                NAME OF Y : {A6}  TYPE :      2\n"
             "                NAME OF A : {A6}  TYPE :      3"},
      x.name, y.name, a.name);
  constexpr std::string_view mismatch_en = "A AND Y INCOMPATIBLE  : {I6}  {I6} AND {I6}";
  say(transposed ? Text{.fr = "A ET Y INCOMPATIBLES : {I6}  {I6} ET {I6}", .en = mismatch_en}
                 : Text{.fr = "A ET Y INCOMPATIBLES  : {I6}  {I6} ET {I6}", .en = mismatch_en},
      a.elmlin, a.elmcol, y.elm());
  if (transposed) say({.fr = "POUR UNE OPERATION SUR LA TRANSPOSEE DE A", .en = "BECAUSE THE TRANSPOSED OF A IS USED"});
  plante();
}

void check_kinds(const Matrix& a, std::string_view kernel) {
  if (a.diag_kind == DiagonalKind::undefined)
    fail({.fr = "{} (IXOR) : DIAGONALE : TYPE INCONNU: ?", .en = "{} (IXOR) : DIAGONAL : UNKNOWN TYPE : ?"}, kernel);
  // Symmetric storage uses one term for both directions, which has no meaning when rows and
  // columns are on different elements.
  if (a.offdiag_kind == OffDiagonalKind::undefined ||
      (a.offdiag_kind == OffDiagonalKind::symmetric && a.elmlin != a.elmcol))
    fail({.fr = "{} (IXOR) : TERMES EXTRADIAG. TYPE INCONNU: {}",
          .en = "{} (IXOR) : EXTRADIAG. TERMS  UNKNOWN TYPE : {}"},
         kernel, static_cast<char>(a.offdiag_kind));
}

void apply_diagonal(const ProductForm& form, std::span<double> x, const Matrix& a, std::span<const double> y) {
  // In a rectangular matrix the diagonal covers the leading points that X and Y share. With 150
  // values in X and 100 in Y, the last 50 get nothing from it, and are cleared unless X
  // accumulates.
  const std::span<double> shared = x.first(std::min(x.size(), y.size()));
  if (a.diag_kind == DiagonalKind::general && !form.accumulates) {
    ov<"X=CYZ">({.x = shared, .y = y, .z = a.diag, .c = form.factor});
    ov<"X=0">({.x = x.subspan(shared.size())});
    return;
  }
  // Needed even when the diagonal is zero, because the off-diagonal terms are added to whatever X
  // holds.
  if (!form.accumulates) ov<"X=0">({.x = x});
  if (a.diag_kind == DiagonalKind::general) ov<"X=X+CYZ">({.x = shared, .y = y, .z = a.diag, .c = form.factor});
  if (a.diag_kind == DiagonalKind::identity) ov<"X=X+CY">({.x = shared, .y = y, .c = form.factor});
}

void scatter_run(const CouplingRun<const double>& run, double factor, std::span<double> x, std::span<const double> y) {
  const auto [first, second, forward, backward] = run;
  // An empty side means that the run has terms in one direction. With both, for points 2 and 5,
  // forward 3 and backward 4, x[2] gains 3 · y[5] and x[5] gains 4 · y[2], each times the factor.
  if (backward.empty()) {
    for (std::size_t k = 0; k < forward.size(); ++k) x[first[k]] += factor * forward[k] * y[second[k]];
  } else if (forward.empty()) {
    for (std::size_t k = 0; k < backward.size(); ++k) x[second[k]] += factor * backward[k] * y[first[k]];
  } else {
    for (std::size_t k = 0; k < forward.size(); ++k) {
      const double y_first = y[first[k]];
      x[first[k]] += factor * forward[k] * y[second[k]];
      x[second[k]] += factor * backward[k] * y_first;
    }
  }
}

/// The frontal product: every point gathers from its neighbours.
void opass(const ProductForm& form, std::span<double> x, const Matrix& a, std::span<const double> y,
           const FeMesh& mesh) {
  constexpr int most_neighbours = 11;
  if (mesh.mxptvs > most_neighbours)
    fail({.fr = "OPASS (IXOR) : PROGRAMME JUSQU'A 11 VOISINS\nCHOISIR STOCKAGE DES MATRICES : 1",
          .en = "OPASS (IXOR): IMPLEMENTED UP TO 11 NEIGHBOURS ONLY\nCHOOSE STORAGE OF MATRICES : 1"});

  using Link = FrontalTables::Link;
  int Link::*term = form.transposed ? &Link::transposed_term : &Link::term;
  // A symmetric matrix has one value for each segment, so both directions read it at the segment's
  // own number, transposed or not.
  if (a.offdiag_kind == OffDiagonalKind::symmetric) term = &Link::segment;
  // The iterator runs on through the three loops, so iklem1 must list its links in the order in
  // which limvoi's runs visit the points. A run over points 0 to 2 with 6 neighbours uses up 18
  // links.
  auto link = mesh.frontal->iklem1.begin();
  for (const FrontalTables::Run& run : mesh.frontal->limvoi) {
    for (int point = run.first; point < run.end; ++point) {
      double sum = 0.0;
      for (int k = 0; k < run.neighbours; ++k, ++link) sum += a.offdiag[(*link).*term] * y[link->neighbour];
      x[point] += form.factor * sum;
    }
  }
}

}  // namespace

void matvct(const ProductForm& form, Vector& x, const Matrix& a, const Vector& y, const FeMesh& mesh) {
  check_operand(x, a, y, form.transposed);
  check_kinds(a, kernel_for(a, mesh));

  Vector& scratch = mesh.work.t;
  // The product still reads Y after it has begun to write X, so a shared vector is first copied
  // and the call repeated with the copy.
  if (&x == &y) {
    os<"X=Y">({.x = scratch, .y = y});
    return matvct(form, x, a, scratch, mesh);
  }
  const Discretisation result = form.transposed ? a.elmcol : a.elmlin;
  // This comes before the diagonal step, which works on X at its final size.
  if (x.elm() != result) x.set_discretisation(result, mesh.disc_table);

  apply_diagonal(form, x, a, y);
  if (is_frontal(a) && a.offdiag_kind != OffDiagonalKind::zero) return opass(form, x, a, y, mesh);
  // A transposed product uses the same runs with their roles exchanged, so scatter_run needs no
  // case for it.
  for (const CouplingRun<const double>& run : coupling_runs(a, mesh))
    scatter_run(form.transposed ? run.transposed() : run, form.factor, x, y);
}

}  // namespace quirval
