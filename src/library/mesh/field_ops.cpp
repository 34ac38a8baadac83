/*
 * Converts vectors between linear, quasi-bubble and quadratic values, forms scalar products over
 * all processors, and chooses the index maps that pair boundary vectors with domain vectors. The
 * conversions rely on one layout: vertex values first, then one value for each triangle or
 * segment. A scalar product is a local sum followed by a global one, so all processors must call
 * it together. The two map functions differ in the discretisations they accept and share one
 * check, which stops the run on a pair that does not fit.
 */
#include "library/mesh/field_ops.h"

#include <algorithm>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "library/objects/sums.h"

namespace quirval {
namespace {

using enum Discretisation;

// The vector must already count the extra values, which start at `npoin`: vertices with 1, 2 and 6
// give their triangle 3.
void linear_to_quasi_bubble(std::span<double> values, const FeMesh& mesh) {
  const auto a = mesh.ikle.column(0), b = mesh.ikle.column(1), c = mesh.ikle.column(2);
  for (int element = 0; element < mesh.nelem; ++element)
    values[mesh.npoin + element] = (values[a[element]] + values[b[element]] + values[c[element]]) * (1.0 / 3.0);
}

void linear_to_quadratic(std::span<double> values, const FeMesh& mesh) {
  const auto first = mesh.segments.gloseg.column(0), second = mesh.segments.gloseg.column(1);
  for (int side = 0; side < mesh.nsegment; ++side)
    values[mesh.npoin + side] = (values[first[side]] + values[second[side]]) * 0.5;
}

// This is one processor's share, to be passed through `global_sum`. `fac` scales the points shared
// with others: a product of 6 held by two subdomains with factors 0.5 adds 3 + 3.
double local_product(const Vector& x, const Vector& y, const FeMesh& mesh) {
  const bool weighted = several_processors() && nptir() != 0;
  return weighted ? sum_xyz(x, y, mesh.parallel.value().fac) : sum_xy(x, y);
}

[[noreturn]] void refuse_dimensions(const char* routine) {
  fail({.fr = "{} (IXOR) : X ET Y ONT DE MAUVAISES DIMENSIONS", .en = "{} (IXOR) : X AND Y HAVE WRONG DIMENSIONS"},
       routine);
}

bool is_among(Discretisation elm, std::initializer_list<Discretisation> codes) {
  return std::ranges::find(codes, elm) != codes.end();
}

/// The start of `map` that serves the boundary vector. There is no map for a discretisation that is not supported.
std::span<const int> checked_map(const char* routine, const Vector& boundary, const Vector& domain,
                                 const IntVector* map) {
  if (dimens(domain.elm()) != dimens(boundary.elm()) + 1) refuse_dimensions(routine);
  if (!map)
    fail({.fr = "{} (IXOR) : DISCRETISATIONS NON PREVUES", .en = "{} (IXOR) : DISCRETIZATIONS NOT IMPLEMENTED"},
         routine);
  // The middles are the second half of a quadratic boundary vector: with 40 values against a
  // linear domain, the first 20 entries of the map are used.
  const bool middles_unmatched = boundary.elm() == boundary_quadratic && domain.elm() != quadratic;
  const int count = middles_unmatched ? boundary.size() / 2 : boundary.size();
  // Checked before `first`, whose behaviour is undefined for a count beyond the span.
  if (count > map->size()) refuse_dimensions(routine);
  return std::span<const int>(*map).first(count);
}

bool on_points(Discretisation elm) {
  return is_among(
      elm, {linear, quasi_bubble, quadratic, quadrilateral, tetrahedron, prism, cut_tetrahedron, lateral_triangle});
}

}  // namespace

void chgdis(Vector& x, Discretisation old_elm, Discretisation new_elm, const FeMesh& mesh) {
  const bool raises = old_elm == linear && is_among(new_elm, {quasi_bubble, quadratic});
  const bool lowers = new_elm == linear && is_among(old_elm, {quasi_bubble, quadratic});
  if (!(raises || lowers) || mesh.elm != linear)
    fail({.fr = "CHGDIS : CAS NON PREVU :{I6} {I6}\nSTRUCTURE X = {A6}",
          .en = "CHGDIS: CASE NOT IMPLEMENTED:{I6} {I6}\nSTRUCTURE X = {A6}"},
         old_elm, new_elm, x.name);
  // The new discretisation is set before the loop, as the interpolation writes behind the point
  // values. Lowering ends here: neither branch below applies to a linear target.
  x.set_discretisation(new_elm, mesh.disc_table);
  for (int k = 0; k < x.columns(); ++k) {
    if (new_elm == quasi_bubble) linear_to_quasi_bubble(x.column(k), mesh);
    if (new_elm == quadratic) linear_to_quadratic(x.column(k), mesh);
  }
}

double p_dots(const Vector& x, const Vector& y, const FeMesh& mesh) {
  if (x.size() != y.size())
    fail({.fr = "P_DOTS (IXOR) : NOM DE X : {A6}  TYPE :      2\n                NOM DE Y : {A6}  TYPE :      2\n"
                "TAILLES DIFFERENTES : {I6} ET {I6}",
          .en = "P_DOTS (IXOR) : NAME OF X : {A6}  TYPE :      2\n                NAME OF Y : {A6}  TYPE :      2\n"
                "DIFFERENT SIZES: {I6} AND {I6}"},
         x.name, y.name, x.size(), y.size());
  return global_sum(local_product(x, y, mesh));
}

double p_dots(const Block& x, const Block& y, const FeMesh& mesh) {
  double sum = 0.0;
  // Shares are added up locally, so the whole block costs one global sum. `y` needs at least as
  // many members as `x`.
  for (int k = 0; k < x.size(); ++k) sum += local_product(x[k], y[k], mesh);
  return global_sum(sum);
}

std::span<const int> detail::gather_map(const Vector& boundary, const Vector& domain, const FeMesh& mesh) {
  const bool supported = on_points(domain.elm()) || domain.elm() == lateral_quadrilateral;
  return checked_map("OSBD", boundary, domain, supported ? &mesh.boundary.nbor : nullptr);
}

std::span<const int> detail::scatter_map(const Vector& boundary, const Vector& domain, const FeMesh& mesh) {
  const IntVector* map = nullptr;
  if (on_points(domain.elm()) || domain.elm() == boundary_triangle) map = &mesh.boundary.nbor;
  // Values held by elements are reached through `nelbor` instead of the point map.
  if (is_among(domain.elm(), {per_triangle, per_quadrilateral, per_prism, per_cut_tetrahedron, per_boundary_triangle}))
    map = &mesh.boundary.nelbor;
  return checked_map("OSDB", boundary, domain, map);
}

}  // namespace quirval
