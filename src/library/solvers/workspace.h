// What the solvers keep from one call to the next.
#pragma once

#include <memory>

namespace quirval {

/// Work vectors, the packed operator, the preconditioner's factors and the direct solver's ordering. It starts empty
/// and grows on demand, so that later calls reuse its arrays. One workspace serves all the equations of one mesh.
class SolverWorkspace {
 public:
  SolverWorkspace();
  SolverWorkspace(SolverWorkspace&&) noexcept;
  SolverWorkspace& operator=(SolverWorkspace&&) noexcept;
  ~SolverWorkspace();

  struct Contents;  ///< known to the solvers alone
  Contents& contents() { return *contents_; }

 private:
  std::unique_ptr<Contents> contents_;
};

}  // namespace quirval
