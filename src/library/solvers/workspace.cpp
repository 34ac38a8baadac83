/*
 * Defines the special members where Contents is complete, which unique_ptr needs to delete it; a
 * moved-from workspace holds no contents.
 */
#include "library/solvers/workspace.h"

#include "library/solvers/workspace_contents.h"

namespace quirval {

SolverWorkspace::SolverWorkspace() : contents_(std::make_unique<Contents>()) {}
SolverWorkspace::SolverWorkspace(SolverWorkspace&&) noexcept = default;
SolverWorkspace& SolverWorkspace::operator=(SolverWorkspace&&) noexcept = default;
SolverWorkspace::~SolverWorkspace() = default;

}  // namespace quirval
