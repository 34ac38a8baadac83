/*
 * Grows a block with owned copies of a model, cutting the name to keep six characters: VELOCI as
 * twelfth member becomes VELO12.
 */
#include "library/objects/block.h"

#include <algorithm>

namespace quirval {

void ixor_allvec_in_block(Block& block, int count, const Vector& model) {
  constexpr int name_length = 6;
  for (int k = 0; k < count; ++k) {
    const std::string place = std::to_string(block.size() + 1);
    const int letters = std::max(name_length - static_cast<int>(place.size()), 0);
    block.adopt(model).name = model.name.substr(0, letters) + place;
  }
}

}  // namespace quirval
