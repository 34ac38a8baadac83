/*
 * Forwards the collective operations to the parallel layer, choosing by the kind of record which
 * entry point describes it and which exchanges it. The block layout is computed locally, without
 * communication.
 */
#include "library/advection/exchange/communicator.h"

#include <numeric>

#include "frame/parallel.h"

namespace quirval {
namespace {

struct Entries {
  ParallelEntry describe;
  ParallelEntry exchange;
};

/// The description of an alga's record is only a meeting point.
Entries entries_of(RecordKind kind) {
  using enum ParallelEntry;
  if (kind == RecordKind::oil) return {oil_org_charac_type, p_mpi_alltoallv_oil};
  if (kind == RecordKind::alga) return {p_sync, p_mpi_alltoallv_alg};
  return {org_charac_type1, p_mpi_alltoallv};
}

}  // namespace

// Each block starts where the previous ones end: counts 3, 0, 2 give displacements 0, 3, 3 and a
// total of 5. The empty case is separate because `back()` needs an element.
int RecordBlocks::lay_out() {
  displs.resize(counts.size());
  std::exclusive_scan(counts.begin(), counts.end(), displs.begin(), 0);
  return counts.empty() ? 0 : displs.back() + counts.back();
}

// The qualified name is needed: a plain `nproc()` would find this member and call itself without
// end.
int Communicator::nproc() const { return quirval::nproc(); }
int Communicator::rank() const { return ipid(); }
int Communicator::sum(int value) { return p_isum(value); }
int Communicator::max(int value) { return p_imax(value); }
void Communicator::sync() { call_parallel(ParallelEntry::p_sync); }
void Communicator::describe(RecordKind kind) { call_parallel(entries_of(kind).describe); }

int Communicator::exchange_counts(std::span<const int>, std::span<int>) {
  call_parallel(ParallelEntry::p_mpi_alltoall);
  return 0;
}

int Communicator::exchange_records(RecordKind kind, std::span<const std::byte>, const RecordBlocks&,
                                   std::span<std::byte>, const RecordBlocks&) {
  call_parallel(entries_of(kind).exchange);
  return 0;
}

}  // namespace quirval
