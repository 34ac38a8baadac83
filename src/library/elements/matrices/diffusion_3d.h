// Diffusion on tetrahedra and prisms, with the diffusivities F, G and H along x, y and z.
#pragma once

#include "library/elements/core/cells.h"
#include "library/elements/matrices/dispatch.h"

namespace quirval::forms {

ElementMatrixKinds tetrahedron_diffusion(const MatrixRequest& request);
ElementMatrixKinds prism_diffusion(const MatrixRequest& request);
ElementMatrixKinds split_prism_diffusion(const MatrixRequest& request);

/// Whether nothing diffuses in the prism: an edge is shorter than 1e-4 or, with `sigmag`, the lower triangle reaches
/// above the upper one.
bool is_crushed(const Prism& cell, bool sigmag);

/// The diffusivities at the points of a prism, m²/s.
struct PrismDiffusivity {
  Field<prism> f, g, h;
  bool lower_ends_only = false;  ///< the value on a vertical edge is that of its foot, not the mean of both ends
};

/// The parts of the split operator, by what they take of the row function. The two halves add up to the whole.
enum class SplitPart {
  horizontal,  ///< "1 3 ": its gradient along the triangles
  across,      ///< " 2 4": its variation from the lower triangle to the upper one
  whole,       ///< "1234"
};

/// Diffusion in the coordinates (x, y, ζ), lumped in the vertical, with one slope for the whole prism, which must not
/// be crushed.
LocalMatrix<6> split_diffusion_terms(const Prism& cell, const PrismDiffusivity& k, SplitPart part, double xmul);

}  // namespace quirval::forms
