/*
 * Hands traces and feet that lie in another sub-domain to the processor that holds it,
 * interpolates the carried fields there and brings the results back to the points that asked.
 * Records leave through the exchange's heap and come in through `received`; guest feet and values
 * run parallel to that list by index. `finish_traces` repeats send, resume and interpolate until
 * the heaps are empty on all processors, while `interpolate` needs one pass because its feet are
 * known. Both decide by sums over the processors, so all must enter them together.
 */
#include "library/advection/exchange/tracebacks.h"

#include "frame/stop.h"

namespace quirval {
namespace {

constexpr int max_passes = 100;

template <class T>
int count_of(const std::vector<T>& items) {
  return static_cast<int>(items.size());
}

}  // namespace

void Tracebacks::finish_traces(const Cycle& cycle, std::span<Foot> kept, const Resume& resume) {
  const int nlostchar = count_of(exchange_.heap);
  if (cycle.processors.sum(nlostchar) == 0) return;

  finished_.clear();
  for (int igen = 1;; ++igen) {
    exchange_.send(cycle.processors);
    guests_.resize(count_of(exchange_.received));
    resume(exchange_.received, guests_);
    interp_recvchar(cycle);
    // The baskets must be filled by now: the copy in `finished_` takes the values along.
    // `store_foot` then overwrites the copy's position and step, which a trace still under way
    // keeps.
    for (int i = 0; i < guests_.size(); ++i) {
      const CharacRecord& record = exchange_.received[i];
      if (record.target_pid == arrived)
        finished_.emplace_back(record).store_foot(guests_.feet[i]);
      else
        exchange_.heap.push_back(record);
    }
    if (cycle.processors.sum(count_of(exchange_.heap)) == 0) break;
    // Tested after the break, so a last trace that arrives on pass 100 is accepted, and one still
    // under way then stops the run.
    if (igen == max_passes) fail("@STREAMLINE::SCARACT: THE NUMBER OF TRACEBACK INTERFACE CROSSINGS IGEN > 99");
  }

  exchange_.heap.swap(finished_);
  bring_back(cycle, "SCARACT", nlostchar);
  introduce_recvchar(cycle.fields, kept);
}

void Tracebacks::interpolate(const Cycle& cycle, std::span<const Foot> feet) {
  const int rank = cycle.processors.rank();
  const int nplot = static_cast<int>(feet.size());
  exchange_.heap.clear();
  // Each run of local feet is interpolated when the remote foot that ends it is met.
  for (int first = 0, i = 0; i <= nplot; ++i) {
    // The extra turn at i = nplot flushes the last run. With feet local, local, remote, local, the
    // runs are [0, 2) and [3, 4), and the record sent has `iplot` 2.
    if (i < nplot && feet[i].isub == rank) continue;
    for (int k = 0; k < cycle.fields.size(); ++k)
      ixor_interp(cycle.mesh, cycle.fields[k], feet.subspan(first, i - first), cycle.grid, first);
    first = i + 1;
    if (i == nplot) break;
    exchange_.heap.push_back({.origin_pid = rank, .target_pid = feet[i].isub, .iplot = i});
    exchange_.heap.back().store_foot(feet[i]);
  }
  const int nlostchar = count_of(exchange_.heap);
  if (cycle.processors.sum(nlostchar) == 0) return;

  exchange_.send(cycle.processors);
  guests_.resize(count_of(exchange_.received));
  for (int i = 0; i < guests_.size(); ++i) guests_.feet[i] = exchange_.received[i].stored_foot();
  interp_recvchar(cycle);

  exchange_.heap.swap(exchange_.received);
  bring_back(cycle, "POST_INTERP", nlostchar);
  introduce_recvchar(cycle.fields, {});
}

/// A guest that travels on has no element, and gets 0 for now.
void Tracebacks::interp_recvchar(const Cycle& cycle) {
  // An eleventh field would be written past the end of the record's `basket`.
  if (cycle.fields.size() > max_basket_size)
    fail("STREAMLINE::INTRODUCE_RECVCHAR\nNOMB>MAX_BASKET_SIZE\nNOMB,MAX_BASKET_SIZE={} {}", cycle.fields.size(),
         max_basket_size);
  guest_values_.resize(guests_.size());
  for (int k = 0; k < cycle.fields.size(); ++k) {
    CarriedField field = cycle.fields[k];
    field.at_feet = guest_values_;
    field.weights = {};  // a guest's record does not carry its point's depth: its feet take the plain value
    ixor_interp(cycle.mesh, field, guests_.feet, cycle.grid);
    for (int i = 0; i < guests_.size(); ++i) exchange_.received[i].basket[k] = guest_values_[i];
  }
}

void Tracebacks::bring_back(const Cycle& cycle, const char* routine, int nlostchar) {
  exchange_.send_back(cycle.processors);
  if (count_of(exchange_.received) != nlostchar)
    fail(
        " @STREAMLINE::{} :: THE NUMBER OF INITALLY LOST TRACEBACKS /= THE NUMBER OF FINALLY ARRIVED ONES \n"
        "             NLOSTCHAR, NARRV: {} {}",
        routine, nlostchar, count_of(exchange_.received));
}

void Tracebacks::introduce_recvchar(const CarriedFields& fields, std::span<Foot> kept) const {
  if (!kept.empty())
    for (const CharacRecord& record : exchange_.received) kept[record.iplot] = record.stored_foot();
  for (int k = 0; k < fields.size(); ++k) {
    // A field may have fewer slots than there are points: with 10 slots, a record with `iplot` 12
    // is passed over.
    const std::span<double> at_feet = fields[k].at_feet;
    for (const CharacRecord& record : exchange_.received)
      if (record.iplot < std::ssize(at_feet)) at_feet[record.iplot] = record.basket[k];
  }
}

}  // namespace quirval
