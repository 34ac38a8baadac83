// The values that `vectos` gives on one element.
#pragma once

#include "../element_samples.h"
#include "library/elements/vectors/vector.h"

namespace quirval::test {

// `vectos` fills a fresh `w` for all elements, without mask or assembly. The row of `element` is
// returned, one value for each column that the formula produced.
inline std::vector<double> element_vector(const Formula& formula, Discretisation elm, const FormulaInputs& inputs,
                                          const FeMesh& mesh, int element = sample_element) {
  Vector w;
  vectos(formula, elm, inputs, mesh, w);
  std::vector<double> values;
  for (int k = 0; k < w.columns(); ++k) values.push_back(w(element, k));
  return values;
}

}  // namespace quirval::test
