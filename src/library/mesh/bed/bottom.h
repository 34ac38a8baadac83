// The bottom and the friction with which a module starts.
#pragma once

#include <span>

#include "library/mesh/mesh.h"
#include "library/mesh/mesh_hooks.h"

namespace quirval {

class FileDescriptor;
class MorevanReader;
class TextInput;

/// One value for each point.
struct BedFields {
  std::span<double> zf = {};      ///< bottom level, m
  std::span<double> chestr = {};  ///< friction coefficient
  /// If given, these receive the depth and the free surface of a geometry file that has no bottom.
  std::span<double> depth = {}, free_surface = {};
};

struct BedOptions {
  FileDescriptor* bottom_file = nullptr;  ///< if it is named, its soundings replace the bottom of the geometry
  double default_friction = 0.0;          ///< for a geometry without friction
  bool listing = true;                    ///< say where the bottom comes from
  FrictionHook strche = {};               ///< run last; only the flow module gives one
};

/// Takes the friction and the bottom (or the free surface less the depth) from the first step of the geometry file,
/// under their French or English names. Without any source the bottom is 0.
void fonstr(const BedFields& fields, MorevanReader& geometry, const FeMesh& mesh, const BedOptions& options = {});

/// Interpolates the bottom from a file of x, y, z. Blank lines, and those that start with C or B, are passed over.
/// Stops if some point of the mesh has no sounding in sight.
void fond(std::span<double> zf, TextInput& file, const FeMesh& mesh);

}  // namespace quirval
