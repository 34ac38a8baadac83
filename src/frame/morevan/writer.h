// Writes MOREVAN files from plain arrays: the dataset, then the mesh, then any number of steps.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "frame/morevan/header.h"

namespace quirval {

/// Starts the file again with its title, its tag (the format keyword) and the 32-character names of its variables.
void create_dataset_morevan(RecordFile& file, std::string_view title, std::string_view tag,
                            std::span<const std::string> names);

/// A mesh to be written. Point numbers count from 0.
struct MeshView {
  int ndp = 3;                      ///< points of each element
  std::span<const int> ikles = {};  ///< the points of each element in turn
  std::span<const int> nbor = {};   ///< the boundary points in their order
  std::span<const double> x = {};
  std::span<const double> y = {};
  std::span<const int> knolg = {};  ///< on several processors: each point's number in the whole mesh
};

/// What a module says about its mesh.
struct MeshLabel {
  DateTime date = {};  ///< stored unless its six numbers add up to 0
  int origin_x = 0;
  int origin_y = 0;
  int nplan = 0;  ///< stored as it is
};

/// Appends the parameters and the geometry.
void write_mesh_morevan(RecordFile& file, Precision precision, const MeshView& mesh, const MeshLabel& label = {});

/// Stops, naming the variable, the point and the value, if a field holds a value that is not finite or that single
/// precision cannot hold: a run that has blown up ends in error, and the records already written stay whole.
void check_storable(const RecordFile& file, Precision precision, double time,
                    std::span<const std::span<const double>> fields, std::span<const std::string> names);

/// Appends one time step, wherever reading has left the file: the time, s, and a field for each variable.
void write_step_morevan(RecordFile& file, Precision precision, double time,
                        std::span<const std::span<const double>> fields);

}  // namespace quirval
