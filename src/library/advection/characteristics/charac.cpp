/*
 * Traces characteristics in the strong form for triangles and prisms, handing `scaract` the
 * starting points and the carried fields. On triangles the points come from the richest
 * discretisation among the fields, so one tracing serves them all.
 */
#include "library/advection/characteristics/charac.h"

#include "frame/stop.h"

namespace quirval {
namespace {

/// The discretisation whose points include those of every field.
Discretisation richest_of(const CarriedFields& fields) {
  // Linear fields never raise the choice, so a list with only linear fields, or an empty one,
  // stays linear.
  Discretisation richest = Discretisation::linear;
  for (int k = 0; k < fields.size(); ++k) {
    const Discretisation elm = fields[k].elm;
    if (elm != Discretisation::quasi_bubble && elm != Discretisation::quadratic) continue;
    if (richest != Discretisation::linear && richest != elm) fail("CHARAC: QUADRATIC AND QUASI-BUBBLE CANNOT BE MIXED");
    richest = elm;
  }
  return richest;
}

}  // namespace

void charac(Streamline& streamline, const TriangleTracing& tracing, const CarriedFields& fields) {
  streamline.scaract(tracing, MeshPoints(streamline.mesh(), richest_of(fields)), fields);
}

void charac(Streamline& streamline, const PrismTracing& tracing, const CarriedFields& fields, std::span<Foot> kept,
            int frequency) {
  streamline.scaract(tracing, PrismPoints(streamline.mesh(), tracing, frequency), fields, kept);
}

}  // namespace quirval
