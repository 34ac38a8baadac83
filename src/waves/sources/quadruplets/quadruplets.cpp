/*
 * Prepares the chosen four-wave method once, then adds its transfer to each block it is given. The
 * constructor fills at most one of three members, and add skips those left empty, so no option is
 * stored.
 */
#include "waves/sources/quadruplets/quadruplets.h"

#include "waves/sources/quadruplets/quadrature.h"
#include "waves/trace.h"

namespace quirval::waves {

Quadruplets::Quadruplets(const QuadrupletSettings& settings, const SpectralGrid& grid, int debug_level)
    : spectrum_cut_(settings.gqm.spectrum_cut) {
  if (settings.option == QuadrupletMethod::dia)
    traced(debug_level, "PRENL1", [&] { dia_.emplace(grid, settings.dia_lambda); });
  if (settings.option == QuadrupletMethod::multiple_dia)
    traced(debug_level, "PRENL2", [&] { multiple_dia_ = prenl2(grid); });
  if (settings.option == QuadrupletMethod::gaussian_quadrature)
    traced(debug_level, "PRENL3", [&] { quadrature_ = prenl3(settings.gqm, grid); });
}

void Quadruplets::add(const SeaBlock& sea, SourceTerms& terms) const {
  if (dia_) dia_source(*dia_, sea, terms);
  for (const MdiaConfiguration& configuration : multiple_dia_) mdia_source(configuration, sea, terms);
  // Also skipped when prenl3 kept no configuration, which spares the scan for thresholds.
  if (!quadrature_.empty()) gqm_source(quadrature_, spectrum_cut_, sea, terms);
}

}  // namespace quirval::waves
