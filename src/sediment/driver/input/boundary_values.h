// The boundary conditions of the sediment: their types, and what they prescribe to each class.
#pragma once

#include <optional>

#include "frame/files/file_table.h"
#include "frame/text/time_series.h"
#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

/// Reads a file laid out as the flow's. Column 2 is the type of the solid discharge and column 4 its profile; column 8
/// is the type of the bed evolution and column 9 its value.
void leclis(TextInput& file, FeMesh& mesh, BoundaryValues& boundary);

/// Numbers the liquid boundaries of a complete mesh from `liebor`, and sets `mask`. Where the evolution is prescribed,
/// the discharge is free. Stops if a solid discharge is prescribed on a wall, or is given where the bed is held.
void number_liquid_boundaries(BoundaryValues& boundary, const FeMesh& mesh, const SedimentSettings& settings);

/// The share of each point in the solid discharge prescribed on its liquid boundary, m³/s. It follows the profile;
/// for a boundary beyond the `totals`, the profile is itself a discharge per metre.
Vector disimp(const BoundaryValues& boundary, std::span<const double> totals, const FeMesh& mesh);

class BoundaryForcing {
 public:
  /// `dnrliq` need not be named. The settings, the mesh and the file must outlive the object.
  BoundaryForcing(const SedimentSettings& settings, const FeMesh& mesh, const BoundaryValues& boundary,
                  FileDescriptor& dnrliq);

  /// Renews the values of each class at `time`, s, sharing the totals out as the active layer is made up.
  void conlit(BoundaryValues& boundary, const BedLayers& layers, double time);

 private:
  void prescribe_concentrations(BoundaryValues& boundary, double time);
  /// The concentration that the file gives for a liquid boundary, kg/m³.
  double cgl(int liquid_boundary, double time);

  const SedimentSettings& settings_;
  const FeMesh& mesh_;
  FileDescriptor& dnrliq_;
  Vector solid_inflow_;
  std::optional<TimeSeriesTable> series_;    ///< read when it is first needed
  std::vector<std::optional<int>> columns_;  ///< [liquid boundary]: its column there, once found
};

}  // namespace quirval::sediment
