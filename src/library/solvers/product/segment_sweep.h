// The product of a whole block system in one pass over the segments.
#pragma once

#include <span>

#include "library/objects/block.h"
#include "library/objects/matrix.h"
#include "library/solvers/term_cells.h"

namespace quirval {

/// Whether `sweep_segments` serves these 4 or 9 members: all are stored by segment on one discretisation, and all have
/// off-diagonal terms, except perhaps the two that couple the second and third unknowns.
bool can_sweep_segments(std::span<const Matrix* const> members);

/// X = A·Y or Aᵀ·Y, with X and Y distinct. The ends of a segment, and Y there, are read once for all members.
void sweep_segments(Block& x, std::span<const Matrix* const> members, const Block& y, const TermCells& segments,
                    Sense sense);

}  // namespace quirval
