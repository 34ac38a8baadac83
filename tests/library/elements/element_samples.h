// Small meshes laid out by hand, fields on them, and the comparison of element terms with expected ones.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "library/elements/matrices/element_matrices.h"
#include "quadrature_oracle.h"

namespace quirval::test {

/// The element of a sample mesh that has the shape asked for.
inline constexpr int sample_element = 1;

struct SampleShape {
  double x2 = 3.5, y2 = 0.7, x3 = -0.7, y3 = 2.6;  ///< the first corner is the origin
  std::array<double, 6> z{0, 0.5, -0.3, 2, 3.5, 1.3};
};

/// Two triangles with scrambled point numbers, or one layer on them, fit for `elm`. For a boundary code it is the
/// mesh that has such a boundary. A mesh of linear triangles also has the centre points.
FeMesh sample_mesh(Discretisation elm, const SampleShape& shape = {});

/// Unrelated values between −2 and 3; another name gives other values.
Vector sample_field(const std::string& name, Discretisation elm, const FeMesh& mesh, int columns = 1);

/// The given values at the local points of the sample element, and 0 elsewhere.
Vector field_with(std::initializer_list<double> values, Discretisation elm, const FeMesh& mesh);
Vector uniform_field(double value, Discretisation elm, const FeMesh& mesh);

/// What `matriy` writes.
struct ElementMatrices {
  ElementMatrices(const Formula& formula, Discretisation ielm1, Discretisation ielm2, const FormulaInputs& inputs,
                  const FeMesh& mesh);

  /// All terms of an element, row by row.
  std::vector<double> of(int element = sample_element) const;
  double operator()(int i, int j, int element = sample_element) const { return of(element)[i * cols + j]; }

  int rows, cols;
  Vector t, xm;
  ElementMatrixKinds kinds;
};

/// The first `expected.size()` terms agree within `tolerance` times the largest of them.
testing::AssertionResult same_terms(const std::vector<double>& actual, const std::vector<double>& expected,
                                    double tolerance = 1e-12);

/// On every element, `matriy` gives XMUL times the integral of `form`.
testing::AssertionResult matrix_is_integral(const Formula& formula, Discretisation rows, Discretisation cols,
                                            const FormulaInputs& inputs, const FeMesh& mesh,
                                            const MatrixIntegrand& form);

}  // namespace quirval::test
