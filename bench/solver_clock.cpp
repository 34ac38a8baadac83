// Built into the timed copy of the program: adds up the processor time spent in the linear solvers, and leaves it in
// the file `solver_seconds` at the end of the run with the peak of the resident set, in bytes. The linker sends each
// call of `solve` here first.
#include <ctime>
#include <fstream>
#include <string>

#include "library/solvers/solve.h"

namespace quirval {
namespace {

double solver_seconds = 0.0;

/// The largest resident set of this program alone. What the kernel tells the parent also counts the memory that the
/// parent held when it started the program.
double peak_bytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return 1024.0 * std::stod(line.substr(6));
  return 0.0;
}

struct Report {
  ~Report() { std::ofstream("solver_seconds") << solver_seconds << ' ' << peak_bytes() << '\n'; }
} report;

template <class Call>
SolveReport timed(Call call) {
  const std::clock_t start = std::clock();
  const SolveReport result = call();
  solver_seconds += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  return result;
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

SolveReport
timed_solve_one(Vector& x, Matrix& a, Vector& b, const SolverOptions& options, bool info, const FeMesh& mesh, SolverWorkspace& workspace, Auxiliary aux) __asm__(
    "__wrap__ZN7quirval5solveERNS_11BasicVectorIdEERNS_6MatrixES2_RKNS_13SolverOptionsEbRKNS_6FeMeshERNS_"
    "15SolverWorkspaceENS_9AuxiliaryE");
SolveReport
timed_solve_block(Block& x, MatrixBlock& a, Block& b, const SolverOptions& options, bool info, const FeMesh& mesh, SolverWorkspace& workspace, Auxiliary aux) __asm__(
    "__wrap__ZN7quirval5solveERNS_7BlockOfINS_11BasicVectorIdEEEERNS0_INS_6MatrixEEES4_RKNS_13SolverOptionsEbRKNS_"
    "6FeMeshERNS_15SolverWorkspaceENS_9AuxiliaryE");

SolveReport timed_solve_one(Vector& x, Matrix& a, Vector& b, const SolverOptions& options, bool info,
                            const FeMesh& mesh, SolverWorkspace& workspace, Auxiliary aux) {
  return timed([&] { return real_solve_one(x, a, b, options, info, mesh, workspace, aux); });
}

SolveReport timed_solve_block(Block& x, MatrixBlock& a, Block& b, const SolverOptions& options, bool info,
                              const FeMesh& mesh, SolverWorkspace& workspace, Auxiliary aux) {
  return timed([&] { return real_solve_block(x, a, b, options, info, mesh, workspace, aux); });
}

}  // namespace quirval
