// Derivatives of linear fields, taken at the nodes.
#pragma once

#include "library/elements/core/formula.h"
#include "library/mesh/mesh.h"

namespace quirval::waves {

/// The mean, weighted by area, of the gradients in the triangles around each node, per unit of the mesh's coordinates.
class NodalGradient {
 public:
  /// The mesh must be complete, and outlive this object.
  explicit NodalGradient(const FeMesh& mesh);

  void dx(const Vector& field, Vector& derivative) const { derive("GRADF          X", field, derivative); }
  void dy(const Vector& field, Vector& derivative) const { derive("GRADF          Y", field, derivative); }

 private:
  void derive(const Formula& formula, const Vector& field, Vector& derivative) const;

  const FeMesh& mesh_;
  Vector inverse_mass_;
};

}  // namespace quirval::waves
