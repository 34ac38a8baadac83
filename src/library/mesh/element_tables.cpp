/*
 * Masks triangles, copies connectivity and turns point numbers of the whole mesh into local ones,
 * each by a plain loop or search.
 */
#include "library/mesh/element_tables.h"

#include <algorithm>

#include "frame/parallel.h"

namespace quirval {

void mask_by_threshold(std::span<double> mask, std::span<const double> values, double threshold, const FeMesh& mesh) {
  for (int element = 0; element < mesh.nelem; ++element)
    for (int k = 0; k < 3; ++k)
      if (values[mesh.ikle(element, k)] <= threshold) mask[element] = 0.0;
}

void copy_three_columns(IntVector& destination, const IntVector& source) {
  for (int k = 0; k < 3; ++k)
    for (int row = 0; row < destination.size(); ++row) destination(row, k) = row < source.size() ? source(row, k) : 0;
}

int local_node_number(int global_point, const FeMesh& mesh) {
  // On one processor both numberings agree, so the number comes back unchecked.
  if (!several_processors() || !mesh.parallel) return global_point;
  const std::vector<int>& knolg = mesh.parallel->knolg;
  // With `knolg` {7, 2, 9}, point 9 gives 2.
  const auto place = std::ranges::find(knolg, global_point);
  return place == knolg.end() ? no_point : static_cast<int>(place - knolg.begin());
}

}  // namespace quirval
