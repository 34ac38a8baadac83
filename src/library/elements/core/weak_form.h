// Integrands written as ordinary arithmetic on fields, test functions and trial functions, and their exact integrals.
//
// An integrand is kept as Σ c_ab · ∂_a φ · ∂_b ψ. At run time only the few coefficients of the functions c_ab are
// computed. Their weights in each term (i, j) are integrated at compile time, and the zero ones are left out.
#pragma once

#include "library/elements/core/local_terms.h"
#include "library/elements/core/reference_element.h"

namespace quirval::forms {

/// value · φ + d1 · ∂₁φ + d2 · ∂₂φ + d3 · ∂₃φ, where φ is any shape function of `elm`, in the role of test function or
/// of trial function. In a bilinear form the parts of the test form are trial forms.
template <Rank role, Discretisation elm, class Value, class D1 = Zero, class D2 = Zero, class D3 = Zero>
struct Form {
  static constexpr Rank rank = role;
  static constexpr Discretisation discretisation = elm;

  Value value;
  D1 d1{};
  D2 d2{};
  D3 d3{};
};

/// The shape function of row i, and that of column j.
template <Discretisation elm>
inline constexpr Form<Rank::test, elm, double> test_function{1.0};
template <Discretisation elm>
inline constexpr Form<Rank::trial, elm, double> trial_function{1.0};

template <Rank role, Discretisation elm, class... Parts>
constexpr Form<role, elm, Parts...> form_of(const Parts&... parts) {
  return {parts...};
}

template <Rank role, Discretisation elm, SimplerThan<role> Factor, class... Parts>
constexpr auto operator*(const Factor& c, const Form<role, elm, Parts...>& form) {
  return form_of<role, elm>(c * form.value, c * form.d1, c * form.d2, c * form.d3);
}

template <Rank role, Discretisation elm, class... A, class... B>
constexpr auto operator+(const Form<role, elm, A...>& a, const Form<role, elm, B...>& b) {
  return form_of<role, elm>(a.value + b.value, a.d1 + b.d1, a.d2 + b.d2, a.d3 + b.d3);
}

/// ∂(c φ) = ∂c · φ + c · ∂φ.
template <int direction, Rank role, Discretisation elm, class Value>
constexpr auto derivative(const Form<role, elm, Value>& form) {
  const auto along = [&]<int m>() {
    if constexpr (m == direction)
      return form.value;
    else
      return Zero{};
  };
  return form_of<role, elm>(derivative<direction>(form.value), along.template operator()<1>(),
                            along.template operator()<2>(), along.template operator()<3>());
}

/// numerator / det^power. A derivative in space is of power 1, and the division waits for the integral, which cancels
/// one power: a form with one derivative never divides, and stays finite on a flat element.
template <int power, class Numerator>
struct Quotient {
  static constexpr Rank rank = Rank::quotient;

  Numerator numerator;
  double det;
};

template <int power, class Numerator>
constexpr Quotient<power, Numerator> over_det(const Numerator& numerator, double det) {
  return {numerator, det};
}

template <SimplerThan<Rank::quotient> Factor, int power, class A>
constexpr auto operator*(const Factor& c, const Quotient<power, A>& a) {
  return over_det<power>(c * a.numerator, a.det);
}

template <int m, class A, int n, class B>
constexpr auto operator*(const Quotient<m, A>& a, const Quotient<n, B>& b) {
  return over_det<m + n>(a.numerator * b.numerator, a.det);
}

template <int m, class A, int n, class B>
constexpr auto operator+(const Quotient<m, A>& a, const Quotient<n, B>& b) {
  if constexpr (m == n)
    return over_det<m>(a.numerator + b.numerator, a.det);
  else if constexpr (m < n)
    return over_det<m + 1>(a.det * a.numerator, a.det) + b;
  else
    return b + a;
}

template <SimplerThan<Rank::quotient> Term, int power, class A>
constexpr auto operator+(const Term& term, const Quotient<power, A>& a) {
  return over_det<0>(term, a.det) + a;
}

/// The integrand times the determinant: what is to be integrated over the reference element.
template <SimplerThan<Rank::quotient> Integrand>
constexpr auto pulled_back(const Integrand& integrand, double det) {
  return det * integrand;
}

template <int power, class Numerator>
constexpr auto pulled_back(const Quotient<power, Numerator>& integrand, double det) {
  if constexpr (power == 1)
    return integrand.numerator;
  else
    return pulled_back(over_det<power - 1>(integrand.numerator / det, det), det);
}

/// One product ∂_a φ_i · ∂_b ψ_j of an integrand, and which of its terms (i, j) are wanted. A vector has columns of one
/// value per element, and a number has such rows too.
struct ShapeProduct {
  int dimension = 0;
  Discretisation rows = per_triangle;
  Discretisation cols = per_triangle;
  int a = value_itself;
  int b = value_itself;
  bool with_diagonal = true;
  bool with_lower_terms = true;

  constexpr bool wants(int i, int j) const { return i < j || (i == j ? with_diagonal : with_lower_terms); }
  constexpr ShapeProduct taking(Rank role, int taken) const {
    ShapeProduct product = *this;
    (role == Rank::test ? product.a : product.b) = taken;
    return product;
  }
};

/// The weights of the values of a field or polynomial, from those of the monomials.
template <Space space>
constexpr auto value_weights(const Polynomial<space>*, const Polynomial<space>& monomial_weights) {
  return monomial_weights;
}

template <Discretisation elm>
constexpr auto value_weights(const Field<elm>*, const Polynomial<Field<elm>::space>& monomial_weights) {
  Field<elm> weights;
  for (const auto& [monomial, point, coefficient] : non_zeros<shape_coefficients<elm, value_itself, 0>>)
    weights[point] += coefficient * monomial_weights.values[monomial];
  return weights;
}

/// Row (i, j), column k: the weight of value k of the coefficient c in ∫ c · ∂_a φ_i · ∂_b ψ_j.
template <ShapeProduct product, class Coefficient>
inline constexpr auto weights = [] {
  constexpr int rows = local_points<product.rows>, cols = local_points<product.cols>;
  Table<rows * cols, Coefficient::size> table;
  for (int i = 0; i < rows; ++i) {
    const auto row_shape = one<Space{product.dimension}> * shapes_taken<product.rows, product.a>[i];
    for (int j = 0; j < cols; ++j) {
      if (!product.wants(i, j)) continue;
      const auto both = row_shape * shapes_taken<product.cols, product.b>[j];
      const auto numerators = value_weights(static_cast<Coefficient*>(nullptr), moments<Coefficient::space>(both));
      const double denominator = monomial_integrals<Coefficient::space* decltype(both)::space>.denominator;
      for (int k = 0; k < Coefficient::size; ++k) table.at[i * cols + j][k] = numerators.values[k] / denominator;
    }
  }
  return table;
}();

/// Adds the integral of `part` · ∂_a φ_i · ∂_b ψ_j to each term.
template <ShapeProduct product, class Part>
constexpr void add_integral([[maybe_unused]] const Part& part, [[maybe_unused]] double* terms) {
  constexpr Rank rank = rank_of<Part>;
  if constexpr (rank == Rank::test || rank == Rank::trial) {
    add_integral<product.taking(rank, value_itself)>(part.value, terms);
    add_integral<product.taking(rank, 1)>(part.d1, terms);
    add_integral<product.taking(rank, 2)>(part.d2, terms);
    add_integral<product.taking(rank, 3)>(part.d3, terms);
  } else if constexpr (rank == Rank::number) {
    add_product<weights<product, Polynomial<Space{}>>>(&part, terms);
  } else if constexpr (rank != Rank::zero) {
    add_product<weights<product, Part>>(part.values, terms);
  }
}

/// What the parts of a test form say of its trial function.
template <class Part>
struct TrialUse {
  static constexpr Discretisation discretisation = none;
  static constexpr bool takes_value = false;
};

template <Discretisation elm, class Value, class... Derivatives>
struct TrialUse<Form<Rank::trial, elm, Value, Derivatives...>> {
  static constexpr Discretisation discretisation = elm;
  static constexpr bool takes_value = !std::is_same_v<Value, Zero>;
};

template <Discretisation elm, class... Parts>
struct TrialUse<Form<Rank::test, elm, Parts...>> {
  static constexpr Discretisation discretisation = std::max({TrialUse<Parts>::discretisation...});
  static constexpr bool takes_value = (TrialUse<Parts>::takes_value || ...);
};

/// The matrix of a bilinear form. The shape functions sum to 1, so where only their derivatives appear the rows or
/// the columns sum to 0, and the diagonal is taken from that.
template <int dimension, bool symmetric, class Bilinear>
constexpr auto reference_matrix(const Bilinear& form) {
  constexpr Discretisation rows = Bilinear::discretisation, cols = TrialUse<Bilinear>::discretisation;
  constexpr bool zero_rows = !TrialUse<Bilinear>::takes_value;
  constexpr bool zero_columns = std::is_same_v<decltype(form.value), Zero>;

  auto matrix = filled_with<LocalMatrix<local_points<rows>, local_points<cols>, symmetric>>(empty_sum);
  add_integral<ShapeProduct{.dimension = dimension,
                            .rows = rows,
                            .cols = cols,
                            .with_diagonal = !zero_rows && !zero_columns,
                            .with_lower_terms = !symmetric}>(form, matrix.values);
  if constexpr (zero_rows)
    matrix.complete_rows();
  else if constexpr (zero_columns)
    matrix.complete_columns();
  return matrix;
}

/// The integral over the reference element: a number, a `LocalVector` or a `LocalMatrix`.
template <int dimension, class Integrand>
constexpr auto reference_integral(const Integrand& integrand) {
  if constexpr (SimplerThan<Integrand, Rank::trial>) {
    double integral = empty_sum;
    add_integral<ShapeProduct{dimension}>(integrand, &integral);
    return integral;
  } else if constexpr (TrialUse<Integrand>::discretisation == none) {
    auto vector = filled_with<LocalVector<local_points<Integrand::discretisation>>>(empty_sum);
    add_integral<ShapeProduct{dimension, Integrand::discretisation}>(integrand, vector.values);
    return vector;
  } else {
    return reference_matrix<dimension, false>(integrand);
  }
}

}  // namespace quirval::forms
