/*
 * Lends scratch blocks from a pool, in call order, rebuilding a block's member list only when its
 * size differs.
 */
#include "library/solvers/work_blocks.h"

#include <cassert>

namespace quirval {

Block& WorkBlocks::take(const Block& model) {
  assert(model.size() <= most_members);
  // Growing a deque at its end leaves references to earlier entries valid.
  if (taken_ == entries_.size()) entries_.emplace_back();
  Entry& entry = entries_[taken_++];
  if (entry.block.size() != model.size()) {
    entry.block = allblo("TB");
    for (int k = 0; k < model.size(); ++k) entry.block.addblo(entry.members[k]);
  }
  for (int k = 0; k < model.size(); ++k) {
    entry.members[k].reshape(model[k].size(), model[k].columns());
    cpstvc(model[k], entry.members[k]);
  }
  return entry.block;
}

}  // namespace quirval
