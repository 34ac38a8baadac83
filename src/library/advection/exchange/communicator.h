// The collective operations that the exchanges of traces and particles need.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "library/advection/exchange/records.h"

namespace quirval {

/// How an array of records is split into one block for each processor.
struct RecordBlocks {
  std::vector<int> counts;
  std::vector<int> displs;  ///< where each block starts, in records

  /// Lays the blocks end to end, and returns their total length.
  int lay_out();
};

/// Forwards to the parallel layer. All but `nproc` and `rank` need several processors; another transport overrides
/// them.
class Communicator {
 public:
  virtual ~Communicator() = default;

  virtual int nproc() const;
  virtual int rank() const;
  bool several() const { return nproc() > 1; }

  virtual int sum(int value);
  virtual int max(int value);
  virtual void sync();

  /// Tells the transport the layout of a record, before the first of its kind is sent.
  virtual void describe(RecordKind kind);
  /// The two all-to-all exchanges. Each returns 0, or the transport's error code.
  virtual int exchange_counts(std::span<const int> sent, std::span<int> received);
  virtual int exchange_records(RecordKind kind, std::span<const std::byte> sent, const RecordBlocks& sent_blocks,
                               std::span<std::byte> received, const RecordBlocks& received_blocks);
};

}  // namespace quirval
