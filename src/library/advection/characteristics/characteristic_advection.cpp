/*
 * Runs the strong form of the method of characteristics and then makes the results agree between
 * sub-domains. Each `charac` first lets `scaract` fill the values at the feet, then completes the
 * points on interfaces, which needs those values in place.
 */
#include "library/advection/characteristics/characteristic_advection.h"

#include "frame/stop.h"
#include "library/mesh/interfaces.h"

namespace quirval {
namespace {

/// The discretisation whose points include those of every field.
Discretisation richest_of(const CarriedFields& fields) {
  Discretisation richest = Discretisation::linear;
  for (int k = 0; k < fields.size(); ++k) {
    const Discretisation elm = fields[k].elm;
    if (elm != Discretisation::quasi_bubble && elm != Discretisation::quadratic) continue;
    if (richest != Discretisation::linear && richest != elm) fail("CHARAC: QUADRATIC AND QUASI-BUBBLE CANNOT BE MIXED");
    richest = elm;
  }
  return richest;
}

/// Only one of the sub-domains that share a point traces it; the others hold 0.
void complete_interfaces(const FeMesh& mesh, const CarriedFields& fields, int nplan) {
  // The magnitude decides, so the sign survives: -3 from the sub-domain that traced the point and
  // 0 from another give -3, where a plain maximum would give 0.
  constexpr auto mode = InterfaceMode::largest_magnitude;
  for (int k = 0; mesh.parallel && k < fields.size(); ++k) {
    const CarriedField field = fields[k];
    parcom_nodes({field.at_feet}, mode, mesh, nplan);
    // The values that a quadratic field has beyond its vertices start at `npoin` and need an
    // exchange of their own.
    if (field.elm == Discretisation::quadratic) parcom2_seg({field.at_feet.subspan(mesh.npoin)}, mode, mesh);
  }
}

}  // namespace

void charac(Streamline& streamline, const TriangleTracing& tracing, const CarriedFields& fields) {
  streamline.scaract(tracing, MeshPoints(streamline.mesh(), richest_of(fields)), fields);
  complete_interfaces(streamline.mesh().fe_mesh(), fields, 1);
}

void charac(Streamline& streamline, const PrismTracing& tracing, const CarriedFields& fields, std::span<Foot> kept,
            int frequency) {
  streamline.scaract(tracing, PrismPoints(streamline.mesh(), tracing, frequency), fields, kept);
  complete_interfaces(streamline.mesh().fe_mesh(), fields, tracing.grid.nplan);
}

}  // namespace quirval
