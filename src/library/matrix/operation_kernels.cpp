/*
 * Decides which kernel carries out a matrix operation on M and N, and stops the run when none
 * fits. choose_kernel looks at M's storage, finds a kernel through the element table or the
 * segment rules, then checks the operation against the kernel's set and the kinds of both
 * matrices. The resulting OperationRequest carries the operands, the kernel's name and its
 * placement to the code that does the sums. That code reports unsuitable kinds through the
 * request's refuse methods.
 */
#include "library/matrix/operation_kernels.h"

#include <algorithm>
#include <initializer_list>

#include "frame/stop.h"
#include "library/matrix/couplings.h"

namespace quirval {
namespace {

using enum MatrixOperation;

using OperationSet = unsigned;

// Gives each operation the bit of its enumerator's value, so value 3 sets 8. The values must stay
// below the number of bits in an unsigned int.
constexpr OperationSet set_of(std::initializer_list<MatrixOperation> operations) {
  OperationSet set = 0;
  for (const MatrixOperation operation : operations) set |= 1U << static_cast<int>(operation);
  return set;
}

// These replace M's content. For that reason check_kinds leaves out M's old kinds, and
// choose_kernel treats the two matrices as alike.
constexpr OperationSet copies = set_of({copy, copy_scaled, copy_transposed});
constexpr OperationSet additions = set_of({add, add_transposed});
constexpr OperationSet layer_additions =
    set_of({add_on_floor, add_transposed_on_floor, add_on_surface, add_transposed_on_surface});
constexpr OperationSet basic = copies | set_of({add, add_scaled, scale_columns, scale_rows, mask});
constexpr OperationSet rectangular = basic | set_of({add_diagonal, clear});
// Unlike the rectangular set, this one has neither add_diagonal nor clear; the union below brings
// them back for the larger sets.
constexpr OperationSet two_points = basic | set_of({add_transposed, scale_both, generalise});
constexpr OperationSet six_points = two_points | rectangular;
constexpr OperationSet four_points = six_points | set_of({add_scaled_transposed});
constexpr OperationSet three_points = four_points | set_of({subtract_dn, subtract_nd});
// A mask has one value for each element, whereas a segment's term is already summed over the
// elements that share it.
constexpr OperationSet segments = three_points & ~set_of({mask});

// The codes serve the search in element_kernel. Kernels built by segment_kernel fill them with
// placeholders, since after the choice just the name, placement and operations are read.
struct Kernel {
  std::string_view name;
  int rows, columns;  ///< discretisation codes of M
  int n_code;         ///< of a square N that is not like M
  Placement placement;
  OperationSet operations;
};

// Marks rows where N is matched through `alike` instead of by its own code, so it must differ from
// the discretisation codes.
constexpr int like_m = -1;

// clang-format off
constexpr Kernel element_kernels[] = {
    {"OM0101",  1,  1, like_m, Placement::alike, two_points},
    {"OM1111",  2,  2, like_m, Placement::alike, three_points},
    {"OM1111", 11, 11, like_m, Placement::alike, three_points},
    {"OM1111", 61, 61, like_m, Placement::alike, three_points},
    {"OM1111", 81, 81, like_m, Placement::alike, three_points},
    {"OM2121", 12, 12, like_m, Placement::alike, four_points},
    {"OM2121", 21, 21, like_m, Placement::alike, four_points},
    {"OM2121", 31, 31, like_m, Placement::alike, four_points},
    {"OM2121", 51, 51, like_m, Placement::alike, four_points},
    {"OM2121", 71, 71, like_m, Placement::alike, four_points},
    {"OM4141", 13, 13, like_m, Placement::alike, six_points},
    {"OM4141", 41, 41, like_m, Placement::alike, six_points},
    {"OM1112", 11, 12, like_m, Placement::alike, rectangular},
    {"OM1113", 11, 13, like_m, Placement::alike, rectangular},
    {"OM1211", 12, 11, like_m, Placement::alike, rectangular},
    {"OM1311", 13, 11, like_m, Placement::alike, rectangular},
    {"OM1101", 11, 11,  1, Placement::on_boundary, additions},
    {"OM1201", 12, 12,  1, Placement::on_boundary, additions},
    {"OM1302", 13, 13,  2, Placement::on_boundary, additions},
    {"OM4121", 41, 41, 71, Placement::on_boundary, additions},
    {"OM5161", 51, 51, 61, Placement::on_boundary, additions},
    {"OM3181", 31, 31, 81, Placement::on_boundary, additions},
    {"OM4111", 41, 41, 11, Placement::on_layer, layer_additions},
    {"OM5111", 51, 51, 11, Placement::on_layer, layer_additions},
};
// clang-format on

bool is_among(MatrixOperation operation, OperationSet set) { return (set & set_of({operation})) != 0; }
bool is_square(const Matrix& matrix) { return matrix.elmlin == matrix.elmcol; }

constexpr Text name_line{.fr = "OM (IXOR) : MATRICE {} (NOM REEL : {A6})",
                         .en = "OM (IXOR) : MATRIX  {} (REAL NAME:{A6})"};
constexpr Text unforeseen{.fr = "            CAS NON PREVU", .en = "            THIS CASE IS NOT IMPLEMENTED"};

void say_pair(char role, const Matrix& matrix) {
  say(name_line, role, matrix.name);
  say("            IEL{}1 = {I6} IEL{}2 = {I6}", role, matrix.elmlin, role, matrix.elmcol);
}

/// `with_pair`: M's own pair is one that no kernel takes.
[[noreturn]] void refuse_storages(const Matrix& m, const Matrix& n, bool with_pair = false) {
  if (with_pair)
    say_pair('M', m);
  else
    say(name_line, 'M', m.name);
  say({.fr = "ET STOCKAGES   M  : {I6}    N  : {I6}", .en = "AND STORAGES   M  : {I6} STON  : {I6}"}, m.storage_mode,
      n.storage_mode);
  fail(unforeseen);
}

[[noreturn]] void refuse_pairs(const Matrix& m, const Matrix& n) {
  say_pair('M', m);
  say_pair('N', n);
  fail(unforeseen);
}

// Several rows share M's pair, and N settles which one applies. For an M of 41 by 41, an N of the
// same pair gives OM4141, a square N of code 71 gives OM4121 and one of code 11 gives OM4111. For
// a copy, `alike` holds whatever N's elements are, so M's pair alone picks the row.
Kernel element_kernel(const Matrix& m, const Matrix& n, bool alike) {
  if (n.storage_mode != StorageMode::by_element) refuse_storages(m, n);
  for (const Kernel& kernel : element_kernels) {
    const bool fits_n = kernel.n_code == like_m ? alike : is_square(n) && code_of(n.elmlin) == kernel.n_code;
    if (kernel.rows == code_of(m.elmlin) && kernel.columns == code_of(m.elmcol) && fits_n) return kernel;
  }
  const auto takes_m = [&](const Kernel& kernel) {
    return kernel.rows == code_of(m.elmlin) && kernel.columns == code_of(m.elmcol);
  };
  // Separates two failures: either no row takes M's pair at all, or M's pair is known but N does
  // not go with it, in which case both pairs are printed.
  if (std::ranges::none_of(element_kernels, takes_m)) refuse_storages(m, n, true);
  refuse_pairs(m, n);
}

// Handles an M stored by segment. An N stored by segment is either like M or a square boundary
// matrix, which can be added but not transposed. An N stored by element must be a boundary matrix
// next to a square M on triangles.
Kernel segment_kernel(const Matrix& m, const Matrix& n, bool alike, const FeMesh& mesh) {
  if (n.storage_mode == StorageMode::by_segment) {
    // A rectangular M loses these three operations and keeps the rest of the segment set.
    constexpr OperationSet square_only = set_of({scale_both, subtract_dn, subtract_nd});
    if (alike) return {"OMSEG", 0, 0, like_m, Placement::alike, is_square(m) ? segments : segments & ~square_only};
    if (!is_square(m) || !is_square(n) || !lives_on_boundary(n.elmlin, mesh)) refuse_pairs(m, n);
    return {"OMBORSEG", 0, 0, 0, Placement::on_boundary_segments, set_of({add})};
  }
  if (n.storage_mode != StorageMode::by_element) refuse_storages(m, n);

  // The range test relies on the order of the enumerators: whatever lies between linear and
  // quadratic is taken for a triangle.
  const bool triangles = is_square(m) && m.elmlin >= Discretisation::linear && m.elmlin <= Discretisation::quadratic;
  // N may be linear on the boundary whatever the triangle, or else must be the boundary element
  // that ielbor gives for M.
  if (!triangles || !is_square(n) || (n.elmlin != Discretisation::boundary_linear && n.elmlin != ielbor(m.elmlin)))
    fail(
        "OM : UNEXPECTED CASE IN SEGMENT STORAGE\n     M%ELMLIN={}\n     M%ELMCOL={}\n     M%NAME={}\n"
        "     NN%ELMLIN={}\n     NN%ELMCOL={}\n     NN%NAME={}\n     IMPLEMENTATION MISSING",
        m.elmlin, m.elmcol, m.name, n.elmlin, n.elmcol, n.name);
  return {"OMSEGBOR", 0, 0, 0, Placement::on_boundary, additions};
}

// Runs once the kernel is known, because the messages name it. A symmetric kind is refused for a
// rectangular matrix and reported as 'S'; an undefined kind is reported as '?'.
void check_kinds(const OperationRequest& request) {
  const auto unknown = [&](std::string_view kind_name, char kind) {
    fail({.fr = "{} (IXOR) : {} INCONNU :{}", .en = "{} (IXOR) : {} UNKNOWN :{}"}, request.kernel, kind_name, kind);
  };
  const auto check = [&](const Matrix& matrix, std::string_view diagonal, std::string_view off_diagonal) {
    if (matrix.diag_kind == DiagonalKind::undefined) unknown(diagonal, '?');
    if (matrix.offdiag_kind == OffDiagonalKind::undefined) unknown(off_diagonal, '?');
    if (matrix.offdiag_kind == OffDiagonalKind::symmetric && !is_square(matrix)) unknown(off_diagonal, 'S');
  };
  if (!is_among(request.operation, copies)) check(request.m, "TYPDIM", "TYPEXM");
  check(request.n, "TYPDIN", "TYPEXN");
}

}  // namespace

// The kind is printed straight after the reason, with no space between them, so a reason that
// introduces a kind must end accordingly.
void OperationRequest::refuse(const Text& reason, char kind) const {
  fail("{} (IXOR) : {}{}", kernel, reason.str(), kind);
}

void OperationRequest::refuse_diagonal_kinds() const {
  fail({.fr = "{} (IXOR) : TYPDIM = {} NON PROGRAMME\nPOUR L'OPERATION : {A8} AVEC TYPDIN = {}",
        .en = "{} (IXOR) : TYPDIM = {} NOT IMPLEMENTED\nFOR THE OPERATION : {A8} WITH TYPDIN = {}"},
       kernel, static_cast<char>(m.diag_kind), code(), static_cast<char>(n.diag_kind));
}

// The kinds are printed as letters, which works because their enumerators have character values.
void OperationRequest::refuse_off_diagonal_kinds() const {
  fail({.fr = "{} (IXOR) : TYPEXM = {} NE CONVIENT PAS\nPOUR L'OPERATION : {A8} AVEC TYPEXN = {}",
        .en = "{} (IXOR) : TYPEXM = {} DOES NOT GO\nFOR THE OPERATION : {A8} WITH TYPEXN = {}"},
       kernel, static_cast<char>(m.offdiag_kind), code(), static_cast<char>(n.offdiag_kind));
}

// The checks go from general to particular, and each later one relies on those before it. The
// request refers to M itself, so M must outlive it.
OperationRequest choose_kernel(MatrixOperation operation, Matrix& m, const Matrix& n, const FeMesh& mesh) {
  if (operation == generalise && !is_square(m))
    fail({.fr = "OM (IXOR) : M (NOM REEL : {A6}) NON CARREE\n            EST DEJA NON SYMETRIQUE",
          .en = "OM (IXOR) : M (REAL NAME: {A6}) NOT SQUARE\n            IS ALREADY NON SYMMETRICAL"},
         m.name);
  // Must come before the kernel is chosen, since from there on a matrix that is not stored by
  // element is handled as stored by segment.
  if (m.storage_mode != StorageMode::by_element && m.storage_mode != StorageMode::by_segment) refuse_storages(m, n);

  const bool alike = is_among(operation, copies) || (m.elmlin == n.elmlin && m.elmcol == n.elmcol);
  const Kernel kernel =
      m.storage_mode == StorageMode::by_element ? element_kernel(m, n, alike) : segment_kernel(m, n, alike, mesh);
  const OperationRequest request{operation, m, n, kernel.name, kernel.placement};

  // Transposing changes nothing when N's off-diagonal terms are symmetric or zero, so the limits
  // below apply to general ones.
  const bool really_transposes = request.transposes() && n.offdiag_kind == OffDiagonalKind::general;
  // Kernels with exactly the six-point set accept add_transposed for a symmetric N but not for a
  // general one. The test compares whole sets, so another kernel given this same set would fall
  // under the limit too.
  const bool six_point_transpose = kernel.operations == six_points && operation == add_transposed && really_transposes;
  if (!is_among(operation, kernel.operations) || six_point_transpose)
    fail({.fr = "{} (IXOR) : OPERATION INCONNUE : {A8}", .en = "{} (IXOR) : UNKNOWN OPERATION : {A8}"}, kernel.name,
         request.code());
  // The message drops the first two characters of the code, so "M=M+TN" is shown as "M+TN".
  if (m.storage_mode == StorageMode::by_segment && really_transposes && !is_square(n))
    fail("{} : RECTANGULAR MATRIX NOT IMPLEMENTED", request.code().substr(2));
  check_kinds(request);
  return request;
}

}  // namespace quirval
