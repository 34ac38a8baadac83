// The LEGOS-NEA database: up to 47 waves at each boundary point.
#pragma once

#include "tides/astronomy.h"
#include "tides/listed/legos_waves.h"
#include "tides/listed/listed_constants.h"

namespace quirval::tides {

class LegosTide {
 public:
  LegosTide(TextInput& file, const TideSettings& settings, const TideClock& clock, std::span<const int> bndcol,
            NodalFactorMode mode = NodalFactorMode::first_call);

  /// The tide at that time, s.
  const BoundaryTide& legos_nea_tide(double time, const BoundaryView& boundary);

 private:
  std::vector<int> wave_index_;  ///< [wave of the file]: its number among the 47
  ListedConstants constants_;
  DateTime origin_;
  NodalFactorMode mode_;
  LegosArguments arguments_;
  LegosValues nodal_factors_;
};

}  // namespace quirval::tides
