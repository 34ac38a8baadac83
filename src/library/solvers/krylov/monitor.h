// The stop test and the reports that all iterative methods share.
#pragma once

#include <string_view>

#include "library/solvers/solve.h"

namespace quirval {

/// The name by which the listing knows an iterative method.
std::string_view method_name(SolverChoice method);

/// Follows one solve. Residuals are given as R·R and measured against max(1, B·B). One that is not finite stops the
/// run at once.
class Monitor {
 public:
  Monitor(const SolverOptions& options, bool info, double b_squared);

  double reference() const { return reference_; }  ///< max(1, B·B)
  int iterations() const { return report_.iterations; }
  bool at_limit() const { return report_.iterations >= options_.max_iterations; }
  void next_iteration() { ++report_.iterations; }

  /// Takes note of the residual, the first one as the start, and returns its norm over max(1, ‖B‖).
  double measure(double r_squared);

  /// The test of the initial guess is strict; that of the iterations is not.
  bool solved_at_start(double r_squared);
  bool converged(double r_squared);

  /// The two ends of a method. Success is printed only on request.
  SolveReport success() const;
  SolveReport failure() const;

 private:
  double threshold() const { return reference_ * options_.accuracy * options_.accuracy; }

  const SolverOptions& options_;
  bool info_;
  bool started_ = false;
  bool relative_;
  double reference_;
  double zero_guess_;  ///< the measure of the residual B that X = 0 leaves
  SolveReport report_;
};

}  // namespace quirval
