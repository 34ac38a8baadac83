// Element vectors by formula name, and their assembly.
//
//   vector(volume, '=', "MASBAS", linear, {.maskel = mask}, mesh);
//   vector(rhs, '+', "GRADF          X", linear, {.xmul = -gravity, .f = surface}, mesh);
//
// Value i of an element is XMUL times the integral over it of:
//
// | formula            | integrand                  | formula     | integrand                         |
// |--------------------|----------------------------|-------------|-----------------------------------|
// | "MASBAS"           | φi                         | "VGRADP"    | (U, V) · ∇φi                      |
// | "MASVEC"           | F φi                       | "VGRADP 2"  | U ∇V · ∇φi                        |
// | "GRADF          X" | ∂F/∂x φi                   | "HUGRADP"   | F (U, V) · ∇φi                    |
// | "GGRADF         X" | G ∂F/∂x φi                 | "HUGRADP2"  | F ((U, V) + G ∇H) · ∇φi           |
// | "VGRADF"           | (U, V) · ∇F φi             | "HUGRADP3"  | F G ∇H · ∇φi                      |
// | "VGRADF       PSI" | (U, V) · ∇F, sent downwind | "SUPG"      | (U, V) · ∇F (G, H) · ∇φi          |
// | "QGRADF"           | G (U, V) · ∇F φi           | "SUPGDIVU"  | div(U, V) (F, G) · ∇φi / 3        |
// | "DIVQ"             | div(F (U, V)) φi           | "FLUBOR"    | (U, V) · n φi, on the boundary    |
// | "PRODF"            | shear production × φi      | "FLUBDF"    | F (U, V) · n φi, on the boundary  |
//
// "MASBAS2", "VGRADF2" and "VECDIF *" are for layered meshes.
#pragma once

#include <span>

#include "library/elements/core/formula.h"

namespace quirval {

struct FeMesh;

/// Sets `vec` to the assembled vector of `formula` if `op` is '=', and adds to it if `op` is '+'. `vec` takes the
/// discretisation `ielm1`, and may be one of the fields. A boundary discretisation takes the boundary elements, and
/// the mask then has one weight for each of those. A result with one value per element is not masked.
///
/// The element values stay in `mesh.work.w`, unmasked, until the next element or matrix routine runs.
void vector(Vector& vec, char op, const Formula& formula, Discretisation ielm1, const FormulaInputs& inputs,
            const FeMesh& mesh);

/// The element values alone, neither assembled nor masked: that of local point k of element e goes to `w(e, k)`. `w` is
/// `mesh.work.w` or any vector of the caller's that is not one of the fields; it is enlarged if need be.
/// A formula, a discretisation or a field that is not provided for stops the run before anything is written.
void vectos(const Formula& formula, Discretisation ielm1, const FormulaInputs& inputs, const FeMesh& mesh, Vector& w);

/// Adds each `w(e, k)`, times `maskel[e]` if there is a mask, to `x` at local point k of element e. `elm` tells how
/// many local points there are, and whether the elements are those of the domain or of the boundary. With `init`, all
/// of `x` is cleared first.
void assemble_element_vector(std::span<double> x, const Vector& w, Discretisation elm, const FeMesh& mesh, bool init,
                             OptionalField maskel = {});

}  // namespace quirval
