// Polynomials in the barycentric coordinates of an element, and their exact integrals.
//
// The same arithmetic runs at compile time on shape functions, whose coefficients are whole numbers and so exact, and
// at run time on fields.
#pragma once

#include <algorithm>
#include <type_traits>

#include "library/elements/core/unrolled.h"

namespace quirval::forms {

/// The kinds of operand in a weak form. An operator is defined with the simpler kind on its left, and the rules below
/// derive the others.
enum class Rank { foreign, number, field, polynomial, trial, test, quotient, zero };

template <class T>
inline constexpr Rank rank_of = std::is_arithmetic_v<T> ? Rank::number : Rank::foreign;
template <class T>
requires requires { T::rank; }
inline constexpr Rank rank_of<T> = T::rank;

template <class T>
concept Operand = rank_of<T>
!= Rank::foreign;
template <class T>
concept Expression = rank_of<T> > Rank::number;
template <class T, Rank rank>
concept SimplerThan = Operand<T> && rank_of<T> < rank;

/// What is known to vanish, and so is never computed.
struct Zero {
  static constexpr Rank rank = Rank::zero;
};

// clang-format off
template <Expression A, SimplerThan<A::rank> B> constexpr auto operator*(const A& a, const B& b) { return b * a; }
template <Expression A, SimplerThan<A::rank> B> constexpr auto operator+(const A& a, const B& b) { return b + a; }
template <Expression A> constexpr auto operator-(const A& a) { return -1.0 * a; }
template <Expression A> constexpr auto operator/(const A& a, double b) { return (1.0 / b) * a; }
template <Operand A, Operand B> constexpr auto operator-(const A& a, const B& b) { return a + -b; }
template <Operand A> constexpr Zero operator*(const A&, Zero) { return {}; }
template <Operand A> constexpr A operator+(const A& a, Zero) { return a; }
// clang-format on

constexpr double factorial(int n) { return n > 1 ? n * factorial(n - 1) : 1.0; }
constexpr int binomial(int n, int k) { return k == 0 ? 1 : binomial(n - 1, k - 1) * n / k; }

/// L₀^l[0] … L₃^l[3] · (1 − ζ)^lower · ζ^upper.
struct Monomial {
  int l[4] = {};
  int lower = 0;
  int upper = 0;
};

/// The polynomials that are homogeneous in the coordinates L of a simplex, and in (1 − ζ, ζ) along the height of the
/// prism or quadrilateral that stands on it. Since ΣL = 1, they include those of lower degrees.
struct Space {
  int dimension = 0;  ///< of the simplex; 0 for constants, which suit any
  int degree = 0;
  int vertical_degree = 0;
  int pieces = 1;  ///< 3 for a triangle cut at its centre: piece m is where L_m is the smallest coordinate

  constexpr int terms() const { return binomial(degree + dimension, dimension) * (vertical_degree + 1); }

  constexpr int index(const Monomial& monomial) const {
    int position = 0;
    for (int k = dimension, tail = 0; k >= 1; --k) {
      tail += monomial.l[k];
      position += binomial(tail + dimension - k, dimension - k + 1);
    }
    return position + monomial.upper * binomial(degree + dimension, dimension);
  }

  /// Where the products of two polynomials lie, and where their sums do.
  friend constexpr Space operator*(Space a, Space b) {
    return {std::max(a.dimension, b.dimension), a.degree + b.degree, a.vertical_degree + b.vertical_degree,
            std::max(a.pieces, b.pieces)};
  }
  friend constexpr Space operator+(Space a, Space b) {
    return {std::max(a.dimension, b.dimension), std::max(a.degree, b.degree),
            std::max(a.vertical_degree, b.vertical_degree), std::max(a.pieces, b.pieces)};
  }
  friend constexpr bool operator==(Space, Space) = default;
};

template <Space space>
inline constexpr auto monomials = [] {
  std::array<Monomial, space.terms()> all{};
  const auto highest = [](int k, int used) { return k <= space.dimension ? space.degree - used : 0; };
  for (int a = 0; a <= highest(1, 0); ++a)
    for (int b = 0; b <= highest(2, a); ++b)
      for (int c = 0; c <= highest(3, a + b); ++c)
        for (int upper = 0; upper <= space.vertical_degree; ++upper) {
          const Monomial monomial{{space.degree - a - b - c, a, b, c}, space.vertical_degree - upper, upper};
          all[space.index(monomial)] = monomial;
        }
  return all;
}();

/// One coefficient for each monomial, piece after piece.
template <Space S>
struct Polynomial {
  static constexpr Rank rank = Rank::polynomial;
  static constexpr Space space = S;
  static constexpr int terms = S.terms();
  static constexpr int size = S.pieces * terms;

  /// Where the coefficients of a piece start. A polynomial in one piece holds on all.
  static constexpr int start(int piece) { return S.pieces == 1 ? 0 : piece * terms; }

  double values[size] = {};
};

/// L_k on a simplex.
template <int dimension>
constexpr Polynomial<Space{dimension, 1}> barycentric(int k) {
  Polynomial<Space{dimension, 1}> coordinate;
  coordinate.values[k] = 1;
  return coordinate;
}

/// The constant 1, as (ΣL)^degree · ((1 − ζ) + ζ)^vertical_degree.
template <Space space>
inline constexpr auto one = tabulate<Polynomial<space>>([](int k) {
  const Monomial monomial = monomials<space>[k % space.terms()];
  double multinomial = factorial(space.degree) * binomial(space.vertical_degree, monomial.upper);
  for (const int power : monomial.l) multinomial /= factorial(power);
  return multinomial;
});

/// Which monomial is the product of monomial i of `a` and monomial j of `b`.
template <Space a, Space b>
struct ProductIndex {
  int of[a.terms()][b.terms()] = {};

  constexpr ProductIndex() {
    for (int i = 0; i < a.terms(); ++i)
      for (int j = 0; j < b.terms(); ++j) {
        const Monomial &m = monomials<a>[i], &n = monomials<b>[j];
        of[i][j] = (a * b).index({{0, m.l[1] + n.l[1], m.l[2] + n.l[2], m.l[3] + n.l[3]}, 0, m.upper + n.upper});
      }
  }
};
template <Space a, Space b>
inline constexpr ProductIndex<a, b> product_index{};

template <Space space>
constexpr auto operator*(double factor, const Polynomial<space>& p) {
  return tabulate<Polynomial<space>>([&](int k) { return factor * p.values[k]; });
}

template <Space a, Space b>
constexpr auto operator*(const Polynomial<a>& p, const Polynomial<b>& q) {
  using Product = Polynomial<a * b>;
  constexpr int m = Polynomial<a>::terms, n = Polynomial<b>::terms;
  auto product = filled_with<Product>(empty_sum);
  unrolled<Product::space.pieces * m * n>([&](int k) {
    const int piece = k / (m * n), i = k / n % m, j = k % n;
    product.values[Product::start(piece) + product_index<a, b>.of[i][j]] +=
        p.values[p.start(piece) + i] * q.values[q.start(piece) + j];
  });
  return product;
}

/// The same function, written in a larger space.
template <Space to, Space from>
constexpr Polynomial<to> raised(const Polynomial<from>& p) {
  if constexpr (to == from)
    return p;
  else
    return p * one<Space{to.dimension, to.degree - from.degree, to.vertical_degree - from.vertical_degree, to.pieces}>;
}

template <Space a, Space b>
constexpr auto operator+(const Polynomial<a>& p, const Polynomial<b>& q) {
  const auto left = raised<a + b>(p), right = raised<a + b>(q);
  return tabulate<Polynomial<a + b>>([&](int k) { return left.values[k] + right.values[k]; });
}

template <Space space>
constexpr auto operator+(double constant, const Polynomial<space>& p) {
  return constant * one<space> + p;
}

/// The directions of the reference element are 1 to 3. Direction m of the simplex runs from vertex 0 to vertex m;
/// on a prism the third is ζ.
inline constexpr int vertical = 3;

constexpr Space derivative_space(Space space, int direction) {
  int& degree = direction <= space.dimension ? space.degree : space.vertical_degree;
  degree = std::max(degree - 1, 0);
  return space;
}

/// The derivative of a shape function along a direction of the reference element.
template <int direction, Space space>
constexpr auto shape_derivative(const Polynomial<space>& p) {
  Polynomial<derivative_space(space, direction)> result;
  for (int piece = 0; piece < space.pieces; ++piece)
    for (int k = 0; k < p.terms; ++k) {
      Monomial monomial = monomials<space>[k];
      const auto differentiate = [&](int& power, double sign) {
        if (power == 0) return;
        const double coefficient = sign * power-- * p.values[p.start(piece) + k];
        result.values[result.start(piece) + result.space.index(monomial)] += coefficient;
        ++power;
      };
      differentiate(direction <= space.dimension ? monomial.l[direction] : monomial.upper, 1);
      differentiate(direction <= space.dimension ? monomial.l[0] : monomial.lower, -1);
    }
  return result;
}

/// The integrals of a space's monomials over the reference element, of measure 1/dimension!, as whole numbers over one
/// denominator: sums of them are exact, and a weight that should vanish does.
template <Space space>
struct MonomialIntegrals {
  double numerator[space.pieces * space.terms()] = {};
  double denominator = factorial(space.degree + space.dimension) * factorial(space.vertical_degree + 1);

  /// ∫ Π L_k^a_k = Π a_k! / (degree + dimension)!, and likewise in ζ.
  constexpr MonomialIntegrals() {
    if (space.pieces > 1) denominator *= power_of_three(space.degree + 1);
    for (int k = 0; k < space.pieces * space.terms(); ++k) {
      const auto& [l, lower, upper] = monomials<space>[k % space.terms()];
      const int m = k / space.terms();
      numerator[k] = factorial(lower) * factorial(upper) *
                     (space.pieces > 1 ? on_third(l[m], l[(m + 1) % 3], l[(m + 2) % 3])
                                       : factorial(l[0]) * factorial(l[1]) * factorial(l[2]) * factorial(l[3]));
    }
  }

 private:
  static constexpr double power_of_three(int n) { return n > 0 ? 3 * power_of_three(n - 1) : 1.0; }

  /// With the coordinates (λ, μ, ν) of piece m, ν being the centre's: L_m = ν/3, L_a = λ + ν/3, L_b = μ + ν/3.
  static constexpr double on_third(int power_m, int power_a, int power_b) {
    double sum = 0;
    for (int i = 0; i <= power_a; ++i)
      for (int j = 0; j <= power_b; ++j)
        sum += binomial(power_a, i) * binomial(power_b, j) * power_of_three(i + j) * factorial(i) * factorial(j) *
               factorial(power_m + power_a + power_b - i - j);
    return sum;
  }
};
template <Space space>
inline constexpr MonomialIntegrals<space> monomial_integrals{};

/// For each monomial of `a` on each piece, the numerator of its integral against `q`.
template <Space a, Space b>
constexpr Polynomial<a> moments(const Polynomial<b>& q) {
  Polynomial<a> result;
  for (int piece = 0; piece < (a * b).pieces; ++piece) {
    const double* integrals = monomial_integrals<a * b>.numerator + Polynomial<a * b>::start(piece);
    double* sums = result.values + result.start(piece);
    for (int j = 0; j < q.terms; ++j)
      if (const double coefficient = q.values[q.start(piece) + j]; coefficient != 0)
        for (int i = 0; i < result.terms; ++i) sums[i] += coefficient * integrals[product_index<a, b>.of[i][j]];
  }
  return result;
}

}  // namespace quirval::forms
