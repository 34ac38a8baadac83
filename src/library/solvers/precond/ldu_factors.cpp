/*
 * Makes or borrows approximate factors L·D·U for the diagonal members of a block matrix and runs
 * vectors through them. `dcpldu`, `gsebe` or `borrow` must come first: each fills `of_unknown_`,
 * which points to the factors of each unknown, and keeps the mesh that `apply` needs. `apply` then
 * copies B into X, unless they are the same vector, and calls one of the free sweep functions,
 * which choose their kernels by storage mode and element. The diagonal is kept as 1/D, so a sweep
 * multiplies by it.
 */
#include "library/solvers/precond/ldu_factors.h"

#include "frame/parallel.h"
#include "frame/stop.h"
#include "library/mesh/mesh.h"
#include "library/objects/vector_ops.h"
#include "library/solvers/precond/ldu_kernels.h"

namespace quirval {
namespace {

using Sweep = void (*)(std::span<double>, const Matrix&, const TermCells&, Half);

// The number of corners is a template argument of the kernels; this table lets a matrix choose
// them at run time. `reversed_ascent` undoes `ascent` by taking the cells in the opposite order.
struct Kernels {
  const char* name;
  void (*factorise)(Matrix&, const TermCells&);
  Sweep descent;
  Sweep ascent;
  Sweep reversed_ascent;
};

template <int N>
constexpr Kernels kernels_for(const char* name) {
  return {name, crout<N>, descend<N>, ascend<N>, multiply_upper<N>};
}

constexpr Kernels segment_kernels = kernels_for<2>("DLDUSEG");
constexpr Kernels three_point_kernels = kernels_for<3>("DLDU11");
constexpr Kernels four_point_kernels = kernels_for<4>("DLDU21");
constexpr Kernels prism_kernels = kernels_for<6>("DLDU41");

bool by_segment(const Matrix& matrix) { return matrix.storage_mode == StorageMode::by_segment; }

[[noreturn]] void refuse_element(const char* routine, const Matrix& matrix) {
  fail({.fr = "{} (IXOR) : IELM = {I6} ELEMENT NON PREVU", .en = "{} (IXOR) : IELM = {I6} ELEMENT NOT AVAILABLE"},
       routine, matrix.elmlin);
}

[[noreturn]] void refuse_shape(const char* routine) {
  fail({.fr = "{} (IXOR) : CAS NON PREVU", .en = "{} (IXOR) : UNEXPECTED CASE"}, routine);
}

const Kernels& kernels_of(const Matrix& matrix, const char* routine) {
  if (by_segment(matrix)) return segment_kernels;
  switch (matrix.elmlin) {
    case Discretisation::linear: return three_point_kernels;
    case Discretisation::quasi_bubble:
    case Discretisation::quadrilateral:
    case Discretisation::tetrahedron:
    case Discretisation::cut_tetrahedron: return four_point_kernels;
    case Discretisation::prism: return prism_kernels;
    default: refuse_element(routine, matrix);
  }
}

// `decldu` discards the stored diagonal and starts from 1, so on one processor another kind of
// diagonal is refused here. On several, the caller must see to it that the shares add up to 1.
void check_factorisable(const Matrix& matrix, const char* kernel) {
  // On several processors a unit diagonal is shared out at the interfaces, so it cannot be marked as such.
  if (matrix.diag_kind != DiagonalKind::identity && !several_processors())
    fail(by_segment(matrix) ? Text{.fr = "{} (IXOR) : DIAGONALE DE A NON IDENTITE :{}",
                                   .en = "{} (IXOR) : DIAGONAL OF A NOT IDENTITY :{}"}
                            : Text{.fr = "{} (IXOR) : DIAGONALE DE A NON EGALE A I :{}",
                                   .en = "{} (IXOR) : DIAGONAL OF A NOT EQUAL TO I :{}"},
         kernel, static_cast<char>(matrix.diag_kind));
  if (!has_terms(matrix))
    fail({.fr = "{} (IXOR) : TYPE DE MATRICE NON PREVU :{}",
          .en = by_segment(matrix) ? "{} (IXOR) : TYPE OF MATRIX NOT TREATED:{}"
                                   : "{} (IXOR) : TYPE OF MATRIX NOT AVAILABLE :{}"},
         kernel, static_cast<char>(matrix.offdiag_kind));
}

/// How one of the three sweeps is called in messages.
struct SweepNames {
  const char* element_routine;
  const char* segment_routine;
  bool shows_sense = false;
};

const Kernels& sweep_kernels(const Matrix& factors, Sense sense, const SweepNames& names) {
  if (has_terms(factors)) return kernels_of(factors, names.element_routine);
  const char kind = static_cast<char>(factors.offdiag_kind);
  const char ditr = sense == Sense::direct ? 'D' : 'T';
  if (by_segment(factors))
    fail("{}, CASE NOT IMPLEMENTED\n        TYPEXA={} DITR={}", names.segment_routine, kind, ditr);
  say({.fr = "{} (IXOR) : TYPE DE MATRICE NON PREVU :{}", .en = "{} (IXOR) : UNEXPECTED TYPE OF MATRIX :{}"},
      names.element_routine, kind);
  if (names.shows_sense) say({.fr = "AVEC DITR={}", .en = "WITH DITR={}"}, ditr);
  plante();
}

bool same_structure(const Matrix& first, const Matrix& second) {
  return first.elmlin == second.elmlin && first.elmcol == second.elmcol && first.storage_mode == second.storage_mode;
}

}  // namespace

void decldu(Matrix& matrix, const TermCells& cells, int points) {
  const Kernels& kernels = kernels_of(matrix, "DECLDU");
  check_factorisable(matrix, kernels.name);
  matrix.diag.reshape(points, 1);
  // The kernels multiply their pivots into the diagonal, so it starts at 1. Take two segments with
  // the same second point and all terms 0.5: each pivot is 1 − 0.25 = 0.75, their product is
  // 0.5625, and the inversion below stores about 1.778.
  matrix.diag.fill(1.0);
  kernels.factorise(matrix, cells);
  ov<"X=1/Y">({.x = matrix.diag, .y = matrix.diag});
  matrix.diag_kind = DiagonalKind::general;
}

void godwn1(std::span<double> x, const Matrix& factors, const TermCells& cells, Sense sense) {
  const Kernels& kernels = sweep_kernels(factors, sense, {"DESCEN", "DESSEG", true});
  // For the transpose the halves trade places, since (L·D·U)ᵀ = Uᵀ·D·Lᵀ: the descent then reads
  // the upper half as its L.
  kernels.descent(x, factors, cells, opposite(upper_half(sense)));
}

void goup1(std::span<double> x, const Matrix& factors, const TermCells& cells, Sense sense) {
  sweep_kernels(factors, sense, {"REMONT", "REMSEG"}).ascent(x, factors, cells, upper_half(sense));
}

void puog_single(std::span<double> x, const Matrix& factors, const TermCells& cells, Sense sense) {
  const Kernels& kernels = sweep_kernels(factors, sense, {"TNOMER", "TNOMER"});
  const bool tetrahedra =
      factors.elmlin == Discretisation::tetrahedron || factors.elmlin == Discretisation::cut_tetrahedron;
  // `kernels_of` has four-point kernels for these cells, which the other sweeps accept; this
  // product takes them only when they are stored by segment.
  if (tetrahedra && !by_segment(factors)) refuse_element("TNOMER", factors);
  kernels.reversed_ascent(x, factors, cells, upper_half(sense));
}

void downup_single(std::span<double> x, const Matrix& factors, const TermCells& cells, Sense sense) {
  godwn1(x, factors, cells, sense);
  // D⁻¹ belongs between the two sweeps. X may be longer than the diagonal, and then only its first
  // points are multiplied.
  if (factors.diag_kind != DiagonalKind::identity) ov<"X=XY">({.x = x.first(factors.diag.size()), .y = factors.diag});
  goup1(x, factors, cells, sense);
}

/// Returns the number of matrices copied: one for each unknown, or A11 alone.
int LduFactors::copy_diagonal_members(const char* routine, const MatrixBlock& a, int unknowns, const Auxiliary& aux) {
  if (aux.block && aux.block->size() != unknowns) refuse_shape(routine);
  const int count = aux.block ? unknowns : 1;
  // The members are counted row by row, so the diagonal ones are 0, 4 and 8 for three unknowns, 0
  // and 3 for two.
  for (int i = 0; i < count; ++i) own_[i] = a[i * (unknowns + 1)];
  // Without an auxiliary block every unknown uses the factors of A11. The pointers aim into
  // `own_`, so a plain copy of this object would still refer to the factors of the first.
  for (int i = 0; i < unknowns; ++i) of_unknown_[i] = &own_[aux.block ? i : 0];
  return count;
}

void LduFactors::dcpldu(const MatrixBlock& a, int unknowns, const Auxiliary& aux, const FeMesh& mesh) {
  mesh_ = &mesh;
  const int count = copy_diagonal_members("DCPLDU", a, unknowns, aux);
  for (int i = 0; i < count; ++i) decldu(own_[i], cells_of(own_[i], mesh), ixor_nbpts(own_[i].elmlin, mesh.disc_table));
}

void LduFactors::gsebe(const MatrixBlock& a, int unknowns, const Auxiliary& aux, const FeMesh& mesh) {
  mesh_ = &mesh;
  const int count = copy_diagonal_members("GSEBE", a, unknowns, aux);
  // Nothing is factorised: A's own off-diagonal terms serve as L and U. The mark stands for D = 1
  // and makes `downup_single` pass over the stored diagonal, even where several processors kept it
  // from being marked earlier.
  for (int i = 0; i < count; ++i) own_[i].diag_kind = DiagonalKind::identity;
}

void LduFactors::borrow(const MatrixBlock& a, int unknowns, const Auxiliary& aux, const FeMesh& mesh) {
  mesh_ = &mesh;
  if (aux.block && aux.block->size() != unknowns && aux.block->size() != a.size()) refuse_shape("DOWNUP");
  for (int i = 0; i < unknowns; ++i) {
    const int diagonal_member = i * (unknowns + 1);
    // For two unknowns, an auxiliary block of 2 gives its members 0 and 1, one of 4 its diagonal
    // members 0 and 3. Without a block, one matrix serves all unknowns and is compared with A11.
    // Only pointers are kept, so these matrices must outlive the sweeps.
    of_unknown_[i] = aux.block ? &(*aux.block)[aux.block->size() == unknowns ? i : diagonal_member] : aux.matrix;
    if (!of_unknown_[i] || !same_structure(*of_unknown_[i], a[aux.block ? diagonal_member : 0]))
      fail({.fr = "SOLVE (IXOR) : LE PRECONDITIONNEMENT 13 DEMANDE DES FACTEURS\n"
                  "               AYANT LA STRUCTURE DE LA MATRICE {}",
            .en = "SOLVE (IXOR): PRECONDITIONING 13 NEEDS FACTORS\n"
                  "              WITH THE STRUCTURE OF THE MATRIX {}"},
           a[diagonal_member].name);
  }
}

void LduFactors::apply(decltype(godwn1)& sweep, Block& x, const Block& b, Sense sense) const {
  for (int i = 0; i < x.size(); ++i) {
    // The factors of a linear A11 also serve a richer unknown, whose further points they leave as they are.
    const Matrix& factors = *of_unknown_[i];
    // The factors may cover fewer points than the unknown has but not more, since the sweeps index
    // X by the points of the factors.
    if (ixor_nbpts(factors.elmlin, mesh_->disc_table) > b[i].size()) refuse_shape("DOWNUP");
    if (&x[i] != &b[i]) os<"X=Y">({.x = x[i], .y = b[i]});
    sweep(x[i], factors, cells_of(factors, *mesh_), sense);
  }
}

}  // namespace quirval
