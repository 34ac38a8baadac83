// Adds a matrix that lives on faces (the boundary, the floor or the surface) to one of the whole domain.
#pragma once

#include "library/matrix/operation_kernels.h"

namespace quirval {

void add_boundary_matrix(const OperationRequest& request, const FeMesh& mesh);
void add_boundary_segments(const OperationRequest& request, const FeMesh& mesh);
void add_layer_matrix(const OperationRequest& request, const FeMesh& mesh);

}  // namespace quirval
