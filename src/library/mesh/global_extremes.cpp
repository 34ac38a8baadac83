/*
 * Finds the extreme here, reduces it over the processors, then agrees on its point.
 */
#include "library/mesh/global_extremes.h"

#include "frame/parallel.h"

namespace quirval {
namespace {

Extreme locate(Extreme local, double value, const FeMesh& mesh) {
  if (!several_processors()) return local;
  // A processor without the extreme bids -1, below the point numbers. Exact equality works because
  // the reduced value is one of the local values.
  return {.value = value, .index = global_max(local.value == value ? mesh.parallel->knolg[local.index] : -1)};
}

}  // namespace

Extreme global_maximum(const Vector& field, const FeMesh& mesh) {
  const Extreme local = max_and_index(field);
  return locate(local, global_max(local.value), mesh);
}

Extreme global_minimum(const Vector& field, const FeMesh& mesh) {
  const Extreme local = min_and_index(field);
  return locate(local, global_min(local.value), mesh);
}

}  // namespace quirval
