// Minor constituents, inferred from the major ones. A minor amplitude is a combination of major amplitudes, so its tide
// is folded into the factors of those majors.
#pragma once

#include "tides/tpxo/constituents.h"

namespace quirval::tides {

/// Adds, to the factors of the majors among `ids`, the share of the 18 minors that `ids` does not hold, at a modified
/// Julian date. Changes nothing and returns false without six of q1, o1, k1, n2, m2 and s2.
[[nodiscard]] bool tpxo_infer_minor(std::span<Complex> factors, std::span<const std::string> ids, double date);

/// [constituent][major]: the first 17 of `tpxo_constituents` as combinations of the first 8.
using InferenceMatrix = std::array<std::array<double, 8>, 17>;

/// The rows of the constituents in `held`, those that a database holds, are 0: they are not inferred. The majors keep
/// their own.
InferenceMatrix tpxo_inference_matrix(std::span<const int> held = {});

struct FactorOptions {
  const InferenceMatrix* inference = nullptr;  ///< with it, a major stands for its whole column
  bool no_load = false;                        ///< leave the load factors out; not with `inference`
};

/// One factor for each constituent of `index`, `seconds` after the epoch.
std::vector<Complex> tpxo_prediction_factors(std::span<const int> index, double seconds, const NodalCorrections& nodal,
                                             const FactorOptions& options);

}  // namespace quirval::tides
