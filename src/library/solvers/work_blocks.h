// The solvers' work vectors.
#pragma once

#include <deque>

#include "library/objects/block.h"

namespace quirval {

/// Hands out blocks whose storage outlives the call that uses them.
class WorkBlocks {
 public:
  /// Takes back all that was handed out.
  void release() { taken_ = 0; }

  /// `SOLAUX`: a block whose members have the structures of those of `model`. Its values mean nothing.
  Block& take(const Block& model);

 private:
  static constexpr int most_members = 3;

  struct Entry {
    Vector members[most_members];
    Block block;
  };

  std::deque<Entry> entries_;
  std::size_t taken_ = 0;
};

}  // namespace quirval
