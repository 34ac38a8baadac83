// Interactions of four waves, by whichever method the settings choose.
#pragma once

#include <optional>
#include <vector>

#include "waves/sources/quadruplets/discrete_interaction.h"
#include "waves/sources/quadruplets/quadrature_nodes.h"

namespace quirval::waves {

class Quadruplets {
 public:
  /// Prepares the method, and stops on a parameter that it cannot use.
  Quadruplets(const QuadrupletSettings& settings, const SpectralGrid& grid, int debug_level = 0);

  void add(const SeaBlock& sea, SourceTerms& terms) const;

 private:
  std::optional<PartnerPair> dia_;
  std::vector<MdiaConfiguration> multiple_dia_;
  std::vector<GqmConfiguration> quadrature_;
  double spectrum_cut_ = 0.0;
};

}  // namespace quirval::waves
