/*
 * Sorts the collected records into one block for each destination rank, then exchanges first the
 * block sizes and then the records. Sending and sending back differ only in the field that names
 * the destination and in the order within a block. Both fill `send_blocks_` and `sorted_`, which
 * the common exchange then reads.
 */
#include "library/advection/exchange/record_exchange.h"

#include "frame/stop.h"

namespace quirval {

template <class Record>
void RecordExchange<Record>::send(Communicator& processors) {
  prepare_send(processors.nproc());
  glob_char_comm(processors);
}

template <class Record>
void RecordExchange<Record>::send_back(Communicator& processors) {
  prepare_return(processors.nproc(), processors.rank());
  glob_char_comm(processors);
}

template <class Record>
void RecordExchange<Record>::migrate(Communicator& processors) {
  received.clear();
  // Summed before `send`, which empties the heap. As the sum is global, either every processor
  // returns here or none does, and `received` is already empty in that case.
  const int total_sent = processors.sum(static_cast<int>(heap.size()));
  if (total_sent == 0) return;
  send(processors);
  const int total_received = processors.sum(static_cast<int>(received.size()));
  if (total_received != total_sent) fail("TOTAL SENT = {} TOTAL RECEIVED = {}", total_sent, total_received);
  for (const Record& record : received)
    if (record.target_pid != processors.rank()) fail("ERROR IPID={} NEPID={}", processors.rank(), record.target_pid);
}

// Checks each rank before it serves as an index, so the fills that follow can use the same field
// unchecked. Also sizes `sorted_` to hold exactly the heap.
template <class Record>
void RecordExchange<Record>::count_by(int nproc, std::int32_t Record::*destination) {
  send_blocks_.counts.assign(nproc, 0);
  for (const Record& record : heap) {
    const int rank = record.*destination;
    if (rank < 0 || rank >= nproc) fail("STREAMLINE: NEPID OUT OF RANGE:{}", rank);
    ++send_blocks_.counts[rank];
  }
  sorted_.resize(send_blocks_.lay_out());
}

template <class Record>
void RecordExchange<Record>::prepare_send(int nproc) {
  count_by(nproc, &Record::target_pid);
  fill_counts_ = send_blocks_.counts;
  // Fills each block from its end: with 3 records and displacement 5, they go to 7, 6 and 5.
  for (const Record& record : heap)
    sorted_[send_blocks_.displs[record.target_pid] + --fill_counts_[record.target_pid]] = record;
  heap.clear();
}

template <class Record>
void RecordExchange<Record>::prepare_return(int nproc, int rank) {
  count_by(nproc, &Record::origin_pid);
  fill_counts_.assign(nproc, 0);
  for (Record& record : heap) {
    record.target_pid = rank;
    // Fills each block from its start, here 5, 6, 7, which keeps the heap's order. Overwriting
    // `target_pid` does no harm, as the place depends on `origin_pid`.
    sorted_[send_blocks_.displs[record.origin_pid] + fill_counts_[record.origin_pid]++] = record;
  }
  heap.clear();
}

template <class Record>
void RecordExchange<Record>::glob_char_comm(Communicator& processors) {
  if (!described_) processors.describe(Record::kind);
  described_ = true;

  // The incoming counts must be known before `received` can be sized and its blocks laid out.
  recv_blocks_.counts.resize(send_blocks_.counts.size());
  if (const int code = processors.exchange_counts(send_blocks_.counts, recv_blocks_.counts))
    fail(" @STREAMLINE::GLOB_CHAR_COMM::MPI_ALLTOALL ERROR: {}", code);
  received.resize(recv_blocks_.lay_out());

  // Records travel as raw bytes, while counts and displacements stay in records.
  if (const int code = processors.exchange_records(Record::kind, std::as_bytes(std::span(sorted_)), send_blocks_,
                                                   std::as_writable_bytes(std::span(received)), recv_blocks_))
    fail(Record::kind == RecordKind::alga ? " @STREAMLINE::GLOB_ALG_COMM::MPI_ALLTOALLV ERROR: {}"
                                          : " @STREAMLINE::GLOB_CHAR_COMM::MPI_ALLTOALLV ERROR: {}",
         code);
}

template class RecordExchange<CharacRecord>;
template class RecordExchange<OilCharacRecord>;
template class RecordExchange<AlgInfoRecord>;

}  // namespace quirval
