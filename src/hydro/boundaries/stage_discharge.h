// Curves that give the level of a liquid boundary from the discharge that leaves through it.
#pragma once

#include <span>
#include <vector>

#include "hydro/setup/flow_files.h"
#include "hydro/setup/flow_settings.h"

namespace quirval::hydro {

struct StagePoint {
  double discharge = 0.0;  ///< m³/s
  double level = 0.0;      ///< m
};

using StageCurve = std::vector<StagePoint>;

/// One curve, possibly empty, for each liquid boundary; they are listed. Stops if one that the settings ask for is
/// missing, as all are when the file is not named.
std::vector<StageCurve> read_fic_curves(FileDescriptor& file, const BoundarySettings& settings, int boundary_count);

/// The level moved by 2 % of its distance to the curve, which is constant beyond its ends.
double stage_discharge_level(std::span<const StagePoint> curve, double discharge, double level);

}  // namespace quirval::hydro
