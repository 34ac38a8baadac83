// The sorting and the all-to-all exchange of records of one kind.
#pragma once

#include <span>
#include <vector>

#include "library/advection/exchange/communicator.h"

namespace quirval {

/// Its arrays grow as needed and keep their room. Every function is collective.
template <class Record>
class RecordExchange {
 public:
  std::vector<Record> heap;      ///< collected to be sent; a sending empties it
  std::vector<Record> received;  ///< by the last sending, in the order of the senders' ranks

  /// Sends each record to its `target_pid`. Those for one processor arrive in reverse order.
  void send(Communicator& processors);

  /// Sends each record back to its `origin_pid`, in order, with this processor as its `target_pid`.
  void send_back(Communicator& processors);

  /// As `send`, for particles: nothing is exchanged if nobody has any, and the totals and the addresses are checked.
  void migrate(Communicator& processors);

 private:
  void prepare_send(int nproc);
  void prepare_return(int nproc, int rank);
  void count_by(int nproc, std::int32_t Record::*destination);
  void glob_char_comm(Communicator& processors);

  std::vector<Record> sorted_;
  RecordBlocks send_blocks_;
  RecordBlocks recv_blocks_;
  std::vector<int> fill_counts_;
  bool described_ = false;
};

extern template class RecordExchange<CharacRecord>;
extern template class RecordExchange<OilCharacRecord>;
extern template class RecordExchange<AlgInfoRecord>;

}  // namespace quirval
