// The user's choices for solving one equation.
#pragma once

namespace quirval {

enum class SolverChoice {
  conjugate_gradient = 1,  ///< `GRACJG`, for symmetric matrices
  conjugate_residual = 2,  ///< `RESCJG`, for symmetric matrices
  normal_equations = 3,    ///< `EQUNOR`
  minimum_error = 4,       ///< `ERRMIN`
  squared_gradient = 5,    ///< `CGSQUA`
  stabilised_squared = 6,  ///< `CGSTAB`
  gmres = 7,
  direct = 8,           ///< needs storage by segment
  parallel_direct = 9,  ///< not installed: always refused
};

/// The prime factors of a preconditioning code. They combine by multiplication; the codes 0 and 1 ask for none.
enum class Preconditioning {
  diagonal = 2,
  block_diagonal = 3,     ///< as `diagonal` for a single unknown
  absolute_diagonal = 5,  ///< as `diagonal` unless the code is exactly 5
  crout = 7,              ///< L·D·U factors, element by element or segment by segment
  gauss_seidel = 11,      ///< the matrix itself serves as its factors
  given_factors = 13,     ///< the caller's factors
  vertical = 17,          ///< tridiagonal systems along the verticals of a layered mesh
};

constexpr bool includes(int precond_code, Preconditioning factor) {
  return precond_code != 0 && precond_code % static_cast<int>(factor) == 0;
}

struct SolverOptions {
  SolverChoice solver_choice = SolverChoice::conjugate_gradient;
  int max_iterations = 100;  ///< for GMRES, of restart cycles
  int precond_code = 2;      ///< a product of `Preconditioning` factors
  int krylov_dimension = 3;  ///< vectors in one cycle of GMRES
  /// Iterations end when the residual of the scaled system is below accuracy · max(1, ‖B‖).
  double accuracy = 1e-8;
  /// `CGSTAB` returns X = 0 when this exceeds max(1, ‖B‖).
  double zero_threshold = 1e-12;
};

}  // namespace quirval
