/*
 * Hands each call of `matriy` to `not_built` under the name MATRIY, reading no argument.
 */
#include "library/elements/matrices/matriy.h"

#include "frame/stop.h"

namespace quirval {

ElementMatrixKinds matriy(const Formula&, Discretisation, Discretisation, const FormulaInputs&, const FeMesh&, Vector&,
                          Vector&) {
  not_built("MATRIY");
}

}  // namespace quirval
