// The processor words, and the parallel layer in the form that one process needs.
#pragma once

namespace quirval {

struct ProcessorWords {
  int nproc = 0;  ///< processors; 0 in one process
  int ipid = 0;   ///< rank of this processor
  int nptir = 0;  ///< interface points of this subdomain
};

const ProcessorWords& processor_words();
void set_processor_words(const ProcessorWords& words);

inline int nproc() { return processor_words().nproc; }
inline int ipid() { return processor_words().ipid; }
inline int nptir() { return processor_words().nptir; }
inline bool several_processors() { return nproc() > 1; }

/// Starts the layer: one process, rank 0, no interface.
void parallel_init();

/// The entries of the message-passing layer. No such library is linked, so all of them are void.
enum class ParallelEntry {
  p_dmin,
  p_dmax,
  p_dsum,
  p_imin,
  p_imax,
  p_isum,
  p_sync,
  p_exit,
  p_iread,
  p_iwrit,
  p_wait_paraco,
  org_charac_type1,
  oil_org_charac_type,
  p_mpi_alltoall,
  p_mpi_alltoallv,
  p_mpi_alltoallv_alg,
  p_mpi_alltoallv_oil,
  p_mpi_type_get_extent,
  p_mpi_type_create_struct,
  p_mpi_type_commit,
  p_mpi_type_free,
};

/// Says that the entry is void. `p_iread`, `p_iwrit`, `p_wait_paraco` and `org_charac_type1` then return; the others
/// end the run with an error.
void call_parallel(ParallelEntry entry);

/// Reductions over the processors. They are void, so they end the run: call them through `global_sum` and its kin.
double p_dmin(double value);
double p_dmax(double value);
double p_dsum(double value);
int p_imin(int value);
int p_imax(int value);
int p_isum(int value);

/// The sum, the smallest and the largest of a value over all processors: in one process, the value itself.
inline double global_sum(double value) { return several_processors() ? p_dsum(value) : value; }
inline double global_min(double value) { return several_processors() ? p_dmin(value) : value; }
inline double global_max(double value) { return several_processors() ? p_dmax(value) : value; }
inline int global_sum(int value) { return several_processors() ? p_isum(value) : value; }
inline int global_min(int value) { return several_processors() ? p_imin(value) : value; }
inline int global_max(int value) { return several_processors() ? p_imax(value) : value; }

}  // namespace quirval
