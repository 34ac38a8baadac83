/*
 * Keeps the processor words of the run and answers calls to a parallel layer that does no message
 * passing. Each call picks a row of a table by the value of its entry, says that row's message
 * and, unless the row lets the run go on, throws `Stop`. The inline functions of the header read
 * the shared words, and only a processor count above 1 leads the `global_` functions here.
 */
#include "frame/parallel.h"

#include <array>

#include "frame/stop.h"

namespace quirval {
namespace {

ProcessorWords words_in_force;

// `ends_run` defaults to true, so a row that gives only its text stops the run; the rows that let
// it go on say false.
struct VoidEntry {
  Text message;
  bool ends_run = true;
};

// Shared by the rows of `oil_org_charac_type` and `p_mpi_type_get_extent`, which therefore say the
// same thing.
constexpr Text type_extent_message{.fr = "APPEL DE P_MPI_TYPE_GET_EXTENT VERSION VIDE",
                                   .en = "CALL OF P_MPI_TYPE_GET_EXTENT IN ITS VOID VERSION"};

/// In the order of `ParallelEntry`.
constexpr auto void_entries = std::to_array<VoidEntry>({
    {{"APPEL DE P_DMIN VERSION VIDE", "CALL OF P_DMIN IN ITS VOID VERSION"}},
    {{"APPEL DE P_DMAX VERSION VIDE", "CALL OF P_DMAX IN ITS VOID VERSION"}},
    {{"APPEL DE P_DSUM VERSION VIDE", "CALL OF P_DSUM IN ITS VOID VERSION"}},
    {{"APPEL DE P_IMIN VERSION VIDE", "CALL OF P_IMIN IN ITS VOID VERSION"}},
    {{"APPEL DE P_IMAX VERSION VIDE", "CALL OF P_IMAX IN ITS VOID VERSION"}},
    {{"APPEL DE P_ISUM VERSION VIDE", "CALL OF P_ISUM IN ITS VOID VERSION"}},
    {{"APPEL DE P_SYNC VERSION VIDE", "CALL OF P_SYNC IN ITS VOID VERSION"}},
    {{"APPEL DE P_EXIT VERSION VIDE", "CALL OF P_EXIT IN ITS VOID VERSION"}},
    {{"APPEL DE P_IREAD VERSION VIDE", "CALL OF P_IREAD IN ITS VOID VERSION"}, false},
    {{"APPEL DE P_IWRIT VERSION VIDE", "CALL OF P_IWRIT IN ITS VOID VERSION"}, false},
    {{"APPEL DE P_WAIT_PARACO VERSION VIDE", "CALL OF P_WAIT_PARACO IN VOID VERSION"}, false},
    {{"APPEL DE ORG_CHARAC_TYPE1 VERSION VIDE", "CALL OF ORG_CHARAC_TYPE1, VOID VERSION"}, false},
    {type_extent_message},  // describing the oil record starts by asking for the extent of an integer
    {{"APPEL DE P_MPI_ALLTOALL VERSION VIDE", "CALL OF P_MPI_ALLTOALL VOID VERSION"}},
    {{"APPEL DE  P_MPI_ALLTOALLV  VERSION VIDE", "CALL OF P_MPI_ALLTOALLV VOID VERSION"}},
    {{"APPEL DE P_MPI_ALLTOALLV_ALG VERSION VIDE", "CALL OF P_MPI_ALLTOALLV_ALG IN ITS VOID VERSION"}},
    {{"APPEL DE P_MPI_ALLTOALLV_OIL VERSION VIDE", "CALL OF P_MPI_ALLTOALLV_OIL IN ITS VOID VERSION"}},
    {type_extent_message},
    {{"APPEL DE P_MPI_TYPE_CREATE_STRUCT VERSION VIDE", "CALL OF P_MPI_TYPE_CREATE_STRUCT IN ITS VOID VERSION"}},
    {{"APPEL DE P_MPI_TYPE_COMMIT VERSION VIDE", "CALL OF P_MPI_TYPE_COMMIT VOID VERSION"}},
    {{"APPEL DE  P_MPI_TYPE_FREE  VERSION VIDE", "CALL OF P_MPI_TYPE_FREE VOID VERSION"}},
});
// The last enumerator has the value 20, so the table needs 21 rows. This catches a missing or
// extra row but not two rows in the wrong order.
static_assert(void_entries.size() == static_cast<std::size_t>(ParallelEntry::p_mpi_type_free) + 1);

// The return only satisfies the type: the rows of all the reductions below end the run, so
// `call_parallel` throws first.
template <class T>
T reduce(ParallelEntry entry, T value) {
  call_parallel(entry);
  return value;
}

}  // namespace

const ProcessorWords& processor_words() { return words_in_force; }

void set_processor_words(const ProcessorWords& words) { words_in_force = words; }

// Puts back the default zeros, with which `several_processors` is false and `global_sum(3.5)`
// gives 3.5 without coming here.
void parallel_init() { set_processor_words({}); }

void call_parallel(ParallelEntry entry) {
  const VoidEntry& row = void_entries[static_cast<std::size_t>(entry)];
  say(row.message);
  if (row.ends_run) throw Stop(error_exit_status);
}

double p_dmin(double value) { return reduce(ParallelEntry::p_dmin, value); }
double p_dmax(double value) { return reduce(ParallelEntry::p_dmax, value); }
double p_dsum(double value) { return reduce(ParallelEntry::p_dsum, value); }
int p_imin(int value) { return reduce(ParallelEntry::p_imin, value); }
int p_imax(int value) { return reduce(ParallelEntry::p_imax, value); }
int p_isum(int value) { return reduce(ParallelEntry::p_isum, value); }

}  // namespace quirval
