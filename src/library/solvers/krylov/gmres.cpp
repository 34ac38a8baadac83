// Restarted GMRES (Saad and Schultz, 1986). With factors it solves (L⁻¹·A·U⁻¹)·(U·X) = L⁻¹·B.
#include <cmath>
#include <vector>

#include "frame/listing.h"
#include "library/objects/vector_ops.h"
#include "library/solvers/krylov/methods.h"
#include "library/solvers/krylov/monitor.h"

namespace quirval {
namespace {

/// The least-squares problem of one cycle: min ‖ρ·e₁ − H·y‖ for a Hessenberg matrix H.
class Hessenberg {
 public:
  explicit Hessenberg(int dimension)
      : h_(allvec("H", dimension + 1, dimension)), y_(dimension + 1), cosine_(dimension), sine_(dimension) {}

  double& operator()(int i, int j) { return h_(i, j); }
  double weight(int j) const { return y_[j]; }

  /// Finds y from the first columns of H, and returns how many it uses. A column that the earlier ones nearly span
  /// adds nothing: the basis before it already holds the solution of this cycle, which is then taken. Says so and
  /// returns 0 if even the first column is singular.
  int minimise(int columns, double rho) {
    y_[0] = rho;
    int used = 0;
    while (used < columns && rotate_column(used, used == 0)) ++used;
    for (int i = used - 1; i >= 0; --i) {
      for (int l = i + 1; l < used; ++l) y_[i] -= h_(i, l) * y_[l];
      y_[i] /= h_(i, i);
    }
    return used;
  }

 private:
  /// Applies the earlier plane rotations to column j, and finds the one that clears H(j+1, j). The pivot is weighed
  /// against the whole column, the length of the operator's image of the basis vector: a matrix whose entries are all
  /// small, as that of a step with little diffusion, is no reason to fail.
  bool rotate_column(int j, bool say_failure) {
    constexpr double smallest_pivot = 1e-6;
    double column = 0.0;
    for (int i = 0; i <= j + 1; ++i) column += h_(i, j) * h_(i, j);
    for (int i = 0; i < j; ++i) {
      const double above = h_(i, j);
      h_(i, j) = cosine_[i] * above + sine_[i] * h_(i + 1, j);
      h_(i + 1, j) = cosine_[i] * h_(i + 1, j) - sine_[i] * above;
    }
    const double pivot = std::sqrt(h_(j, j) * h_(j, j) + h_(j + 1, j) * h_(j + 1, j));
    if (!(pivot > 0.0 && pivot >= smallest_pivot * std::sqrt(column))) {
      if (say_failure)
        say({.fr = "GMRES (IXOR) : ECHEC DE L'ALGORITHME  R= {G16.7}\n"
                   "               SI LA MATRICE EST DIAGONALE, PRENDRE\n"
                   "               COMME SOLVEUR LE GRADIENT CONJUGUE.",
             .en = "GMRES (IXOR) : ALGORITHM FAILED  R={G16.7}\n"
                   "               IF THE MATRIX IS DIAGONAL, CHOOSE\n"
                   "               THE CONJUGATE GRADIENT SOLVER."},
            pivot);
      return false;
    }
    cosine_[j] = h_(j, j) / pivot;
    sine_[j] = h_(j + 1, j) / pivot;
    h_(j, j) = pivot;
    y_[j + 1] = -sine_[j] * y_[j];
    y_[j] *= cosine_[j];
    return true;
  }

  Vector h_;
  std::vector<double> y_;
  std::vector<double> cosine_;
  std::vector<double> sine_;
};

/// One restart cycle, with the orthonormal basis V and its image AV under the operator.
class Cycle {
 public:
  explicit Cycle(const KrylovProblem& problem)
      : p_(problem), dimension_(problem.options.krylov_dimension), h_(dimension_) {
    for (int j = 0; j < dimension_; ++j) {
      v_.push_back(&problem.new_vector());
      av_.push_back(&problem.new_vector());
    }
  }

  /// Improves X and its residual R, whose norm is ρ. Leaves both and returns false if the cycle fails.
  bool run(Block& r, double rho) {
    os<"X=CY">({.x = *v_[0], .y = r, .c = -1.0 / rho});
    const int columns = h_.minimise(build_basis(), rho);
    if (columns == 0) return false;
    for (int j = 0; j < columns; ++j) {
      os<"X=X+CY">({.x = p_.x, .y = *v_[j], .c = h_.weight(j)});
      os<"X=X+CY">({.x = r, .y = *av_[j], .c = h_.weight(j)});
    }
    return true;
  }

 private:
  void apply_operator(int j) {
    if (p_.factors) p_.factors->goup(p_.b, *v_[j]);
    p_.a.matrbl(*av_[j], p_.factors ? p_.b : *v_[j]);
    if (p_.factors) p_.factors->godown(*av_[j], *av_[j]);
  }

  /// Arnoldi's process. Returns the number of columns of H that it has filled.
  int build_basis() {
    const int last = dimension_ - 1;
    for (int j = 0; j < last; ++j)
      if (!extend_basis(j)) return j + 1;

    // The last column needs no new vector: its lowest entry follows from Pythagoras.
    apply_operator(last);
    double remainder = p_.dot(*av_[last], *av_[last]);
    for (int i = 0; i <= last; ++i) {
      h_(i, last) = p_.dot(*av_[last], *v_[i]);
      remainder -= h_(i, last) * h_(i, last);
    }
    h_(dimension_, last) = std::sqrt(std::abs(remainder));
    return dimension_;
  }

  /// Column j by modified Gram-Schmidt. Returns false if only round-off is left for the next vector: the basis then
  /// already spans the solution.
  bool extend_basis(int j) {
    constexpr double invariant_ratio = 1e-8;
    apply_operator(j);
    Block& next = *v_[j + 1];
    os<"X=Y">({.x = next, .y = *av_[j]});
    double projected = 0.0;
    for (int i = 0; i <= j; ++i) {
      h_(i, j) = p_.dot(next, *v_[i]);
      projected += h_(i, j) * h_(i, j);
      os<"X=X+CY">({.x = next, .y = *v_[i], .c = -h_(i, j)});
    }
    const double remainder = p_.dot(next, next);
    h_(j + 1, j) = std::sqrt(remainder);
    if (h_(j + 1, j) <= invariant_ratio * std::sqrt(projected + remainder)) return false;
    os<"X=CX">({.x = next, .c = 1.0 / h_(j + 1, j)});
    return true;
  }

  const KrylovProblem& p_;
  int dimension_;
  Hessenberg h_;
  std::vector<Block*> v_;
  std::vector<Block*> av_;
};

/// Runs cycles until the residual is small or the limit is reached. Returns false if one fails.
bool iterate(const KrylovProblem& p, Block& r, Monitor& monitor) {
  double rr = p.dot(r, r);
  if (monitor.measure(rr) <= p.options.accuracy) return true;
  Cycle cycle(p);
  do {
    monitor.next_iteration();
    if (!cycle.run(r, std::sqrt(rr))) return false;
    // Not the estimate that the rotations give: any error in ρ spoils the next basis, and grows from cycle to cycle.
    rr = p.dot(r, r);
  } while (monitor.measure(rr) >= p.options.accuracy && rr > 0.0 && !monitor.at_limit());
  return true;
}

}  // namespace

SolveReport gmres(const KrylovProblem& p) {
  Block& r = p.new_vector();
  p.a.matrbl(r, p.x);
  if (p.factors) {
    p.factors->godown(p.b, p.b);
    p.factors->godown(r, r);
    p.factors->puog(p.x, p.x);
  }
  os<"X=X-Y">({.x = r, .y = p.b});

  Monitor monitor(p.options, p.info, p.dot(p.b, p.b));
  const bool sound = iterate(p, r, monitor);
  if (p.factors) p.factors->goup(p.x, p.x);
  return sound && !monitor.at_limit() ? monitor.success() : monitor.failure();
}

}  // namespace quirval
