/*
 * Recovers nodal derivatives by dividing assembled element integrals by the assembled integrals of
 * the basis functions. The latter are inverted once, at construction, and reused for each field.
 */
#include "waves/physics/nodal_gradient.h"

#include "frame/parallel.h"
#include "library/elements/vectors/vector.h"
#include "library/mesh/interfaces.h"
#include "waves/wave_medium.h"

namespace quirval::waves {
namespace {

void assemble(Vector& result, const Formula& formula, const FormulaInputs& inputs, const FeMesh& mesh) {
  vector(result, '=', formula, Discretisation::linear, inputs, mesh);
  // Nodes on an interface hold only their own subdomain's share until this sum, which must
  // therefore precede the inversion.
  if (several_processors()) parcom(result, InterfaceMode::sum, mesh);
}

}  // namespace

NodalGradient::NodalGradient(const FeMesh& mesh) : mesh_(mesh), inverse_mass_(nodal_field("INVMAS", mesh.npoin)) {
  assemble(inverse_mass_, "MASBAS", {}, mesh);
  for (double& value : inverse_mass_) value = 1.0 / value;
}

void NodalGradient::derive(const Formula& formula, const Vector& field, Vector& derivative) const {
  assemble(derivative, formula, {.f = field}, mesh_);
  for (int node = 0; node < mesh_.npoin; ++node) derivative[node] *= inverse_mass_[node];
}

}  // namespace quirval::waves
