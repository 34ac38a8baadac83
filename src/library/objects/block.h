// Blocks: ordered groups of vectors or of matrices that are handled as one.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "library/objects/vector.h"

namespace quirval {

/// A member is either borrowed (`addblo`), and must then stay where it is while the block lives, or owned (`adopt`).
template <class Member>
class BlockOf : public FeObject {
 public:
  BlockOf() = default;
  explicit BlockOf(std::string block_name, std::initializer_list<Member*> members = {})
      : FeObject{std::move(block_name)}, members_(members) {}

  int size() const { return static_cast<int>(members_.size()); }
  bool empty() const { return members_.empty(); }
  Member& operator[](int k) { return *members_[k]; }
  const Member& operator[](int k) const { return *members_[k]; }

  void addblo(Member& member) { members_.push_back(&member); }

  Member& adopt(Member member) {
    addblo(*owned_.emplace_back(std::make_unique<Member>(std::move(member))));
    return *members_.back();
  }

 private:
  std::vector<Member*> members_;
  std::vector<std::unique_ptr<Member>> owned_;
};

using Block = BlockOf<Vector>;

inline Block allblo(std::string name) { return Block(std::move(name)); }

/// Appends `count` copies of `model`, each named after it and its place in the block: T gives T1, T2 and so on.
void ixor_allvec_in_block(Block& block, int count, const Vector& model);

/// Whether two blocks have the same number of members.
inline bool cmpobj(const Block& first, const Block& second) { return first.size() == second.size(); }

}  // namespace quirval
