// The direction in which a matrix on triangles takes its derivative.
#pragma once

#include "frame/stop.h"
#include "library/elements/matrices/kernel.h"

namespace quirval::forms {

/// 0 for X and 1 for Y; any other letter stops the run.
inline int horizontal_axis(const MatrixRequest& request) {
  const int axis = request.formula.icoord();
  if (axis != 0 && axis != 1)
    fail({.fr = "{} (IXOR) : COMPOSANTE IMPOSSIBLE {I6} VERIFIER ICOORD",
          .en = "{} (IXOR) : IMPOSSIBLE COMPONENT {I6} CHECK ICOORD"},
         request.kernel, axis + 1);
  return axis;
}

}  // namespace quirval::forms
