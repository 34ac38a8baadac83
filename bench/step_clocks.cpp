// Built into the timed copy of the program: adds up the processor time spent in the linear solvers, in the
// finite-volume step and in the calls of the coupled modules, and leaves it in the file `step_clocks` at the end of the
// run, with the number of calls of each and the peak of the resident set in bytes. The linker sends each call of these
// routines here first, so that every step is timed as it runs rather than found as the difference of two runs.
#include <time.h>

#include <fstream>
#include <string>

#include "library/solvers/solve.h"

namespace quirval {
namespace hydro {
class FiniteVolumeSolver;
class FlowDriver;
}  // namespace hydro

namespace {

struct Clock {
  const char* name;
  double seconds = 0.0;
  long calls = 0;
};

Clock solver{"solver"}, finite_volumes{"finite_volumes"}, sediment{"sediment"}, waves{"waves"};

/// The largest resident set of this program alone. What the kernel tells the parent also counts the memory that the
/// parent held when it started the program.
double peak_bytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return 1024.0 * std::stod(line.substr(6));
  return 0.0;
}

struct Report {
  ~Report() {
    std::ofstream file("step_clocks");
    for (const Clock* clock : {&solver, &finite_volumes, &sediment, &waves})
      file << clock->name << ' ' << clock->seconds << ' ' << clock->calls << '\n';
    file << "peak_bytes " << peak_bytes() << " 1\n";
  }
} report;

double processor_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

template <class Call>
auto timed(Clock& clock, Call call) {
  const double start = processor_seconds();
  struct Stop {
    Clock& clock;
    double start;
    ~Stop() {
      clock.seconds += processor_seconds() - start;
      ++clock.calls;
    }
  } stop{clock, start};
  return call();
}

}  // namespace

SolveReport
real_solve_one(Vector&, Matrix&, Vector&, const SolverOptions&, bool, const FeMesh&, SolverWorkspace&, Auxiliary) __asm__(
    "__real__ZN7quirval5solveERNS_11BasicVectorIdEERNS_6MatrixES2_RKNS_13SolverOptionsEbRKNS_6FeMeshERNS_"
    "15SolverWorkspaceENS_9AuxiliaryE");
SolveReport
real_solve_block(Block&, MatrixBlock&, Block&, const SolverOptions&, bool, const FeMesh&, SolverWorkspace&, Auxiliary) __asm__(
    "__real__ZN7quirval5solveERNS_7BlockOfINS_11BasicVectorIdEEEERNS0_INS_6MatrixEEES4_RKNS_13SolverOptionsEbRKNS_"
    "6FeMeshERNS_15SolverWorkspaceENS_9AuxiliaryE");
void real_volfin(hydro::FiniteVolumeSolver*) __asm__("__real__ZN7quirval5hydro18FiniteVolumeSolver6volfinEv");
void real_sediment(hydro::FlowDriver*) __asm__("__real__ZN7quirval5hydro10FlowDriver22exchange_with_sedimentEv");
void real_waves(hydro::FlowDriver*) __asm__("__real__ZN7quirval5hydro10FlowDriver19exchange_with_wavesEv");

SolveReport
timed_solve_one(Vector& x, Matrix& a, Vector& b, const SolverOptions& options, bool info, const FeMesh& mesh, SolverWorkspace& workspace, Auxiliary aux) __asm__(
    "__wrap__ZN7quirval5solveERNS_11BasicVectorIdEERNS_6MatrixES2_RKNS_13SolverOptionsEbRKNS_6FeMeshERNS_"
    "15SolverWorkspaceENS_9AuxiliaryE");
SolveReport
timed_solve_block(Block& x, MatrixBlock& a, Block& b, const SolverOptions& options, bool info, const FeMesh& mesh, SolverWorkspace& workspace, Auxiliary aux) __asm__(
    "__wrap__ZN7quirval5solveERNS_7BlockOfINS_11BasicVectorIdEEEERNS0_INS_6MatrixEEES4_RKNS_13SolverOptionsEbRKNS_"
    "6FeMeshERNS_15SolverWorkspaceENS_9AuxiliaryE");
void timed_volfin(hydro::FiniteVolumeSolver* self) __asm__("__wrap__ZN7quirval5hydro18FiniteVolumeSolver6volfinEv");
void timed_sediment(hydro::FlowDriver* self) __asm__("__wrap__ZN7quirval5hydro10FlowDriver22exchange_with_sedimentEv");
void timed_waves(hydro::FlowDriver* self) __asm__("__wrap__ZN7quirval5hydro10FlowDriver19exchange_with_wavesEv");

SolveReport timed_solve_one(Vector& x, Matrix& a, Vector& b, const SolverOptions& options, bool info,
                            const FeMesh& mesh, SolverWorkspace& workspace, Auxiliary aux) {
  return timed(solver, [&] { return real_solve_one(x, a, b, options, info, mesh, workspace, aux); });
}

SolveReport timed_solve_block(Block& x, MatrixBlock& a, Block& b, const SolverOptions& options, bool info,
                              const FeMesh& mesh, SolverWorkspace& workspace, Auxiliary aux) {
  return timed(solver, [&] { return real_solve_block(x, a, b, options, info, mesh, workspace, aux); });
}

void timed_volfin(hydro::FiniteVolumeSolver* self) {
  timed(finite_volumes, [&] { real_volfin(self); });
}

void timed_sediment(hydro::FlowDriver* self) {
  timed(sediment, [&] { real_sediment(self); });
}

void timed_waves(hydro::FlowDriver* self) {
  timed(waves, [&] { real_waves(self); });
}

}  // namespace quirval
