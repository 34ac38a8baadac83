// What the finite element advection schemes need besides their element formulas.
#pragma once

#include "library/advection/options.h"
#include "library/elements/core/formula.h"
#include "library/objects/matrix.h"

namespace quirval {

struct FeMesh;

/// An advection field over one time step.
struct AdvectionField {
  const Vector& u;
  const Vector& v;
  double dt;
  const Vector* maskel = nullptr;
};

/// The Courant number of the distributive schemes at each point of `elm`, which is linear or quasi-bubble.
void cflpsi(Vector& courant, const AdvectionField& field, Discretisation elm, const FeMesh& mesh);

/// The explicit advection term of the PSI scheme, averaged over as many sub-steps as its Courant number asks for.
class PsiAdvection {
 public:
  /// The mesh must outlive this object.
  PsiAdvection(const FeMesh& mesh, Discretisation elm);

  /// Adds `xmul` times the term, whose interfaces are not completed, and returns the largest Courant number.
  double vgfpsi(Vector& right_side, const Vector& advected, const AdvectionField& field, double xmul);

 private:
  const FeMesh& mesh_;
  Vector function_, term_, inverse_area_;
};

/// For each element, a vector along the flow of a third of the element's extent in that direction, times `xmul`.
void ksupg(Vector& kx, Vector& ky, double xmul, const Vector& u, const Vector& v, const FeMesh& mesh);

/// Sets `advection` to the centred advection matrix plus the upwinding of `option`. The classical one leaves its
/// vectors in `kx` and `ky`.
void supg_advection_matrix(Matrix& advection, Discretisation elm, const AdvectionField& field, SupgOption option,
                           Vector& kx, Vector& ky, const FeMesh& mesh);

/// Sets `te` to 1 for each element whose lowest free surface is not below its highest bottom, and to 0 for the others.
void decvrt(Vector& te, const Vector& free_surface, const Vector& bottom, const FeMesh& mesh);

}  // namespace quirval
