// What carries the messages of a subdomain to its neighbours.
#pragma once

#include <span>

#include "frame/parallel.h"

namespace quirval {

/// Non-blocking messages, matched by rank and tag. This class goes to the entries of the parallel layer, which are
/// void; one that really carries messages derives from it.
class MessageChannel {
 public:
  virtual ~MessageChannel() = default;

  /// The tag of the next exchange, which keeps its messages apart from those of the one before.
  int next_tag() { return exchange_tag_ = exchange_tag_ < last_tag ? exchange_tag_ + 1 : first_tag; }

  /// A buffer must stay as it is until its message has been waited for.
  virtual void post_receive(std::span<double> /*buffer*/, int /*source*/, int /*tag*/) {
    call_parallel(ParallelEntry::p_iread);
  }
  virtual void post_send(std::span<const double> /*buffer*/, int /*destination*/, int /*tag*/) {
    call_parallel(ParallelEntry::p_iwrit);
  }
  virtual void wait_for_receive(int /*source*/) { call_parallel(ParallelEntry::p_wait_paraco); }
  virtual void wait_for_sends() { call_parallel(ParallelEntry::p_wait_paraco); }

 private:
  static constexpr int first_tag = 5001, last_tag = 1000000;
  int exchange_tag_ = first_tag - 1;
};

}  // namespace quirval
