// The tracing kernels. They are reached through `Streamline`.
#pragma once

#include <span>
#include <vector>

#include "library/advection/characteristics/foot.h"
#include "library/advection/characteristics/random_generator.h"
#include "library/advection/characteristics/tracing.h"
#include "library/advection/characteristics/tracing_mesh.h"
#include "library/advection/exchange/records.h"

namespace quirval {

/// The points that one call of a kernel moves.
struct Batch {
  PointSpan points{};
  int first = 0;  ///< the number of the first among all the points of the tracing
  int rank = 0;   ///< of this processor
  /// New traces start from `points`; those that leave the sub-domain are added here and lose their element.
  std::vector<CharacRecord>* heap_chars = nullptr;
  /// Unless empty, the traces go on from these records instead, one for each point. A record is marked `arrived`, or
  /// addressed to the next sub-domain.
  std::span<CharacRecord> resumed{};
};

/// Each returns the largest number of sub-steps. `ielm_vel` says how the velocity is interpolated.
int trace_triangles(const TracingMesh& mesh, const TriangleTracing& tracing, Discretisation ielm_vel,
                    RandomGenerator& random, const Batch& batch);
int trace_prisms(const TracingMesh& mesh, const PrismTracing& tracing, const Batch& batch);

/// Only finds the end of the last sub-step of each record.
void locate_in_triangles(const TracingMesh& mesh, const Batch& batch);

}  // namespace quirval
