// Puts a module's mesh into a results file.
#pragma once

#include <string_view>

#include "frame/files/file_table.h"
#include "frame/morevan/geometry.h"
#include "frame/morevan/writer.h"
#include "frame/output_variables.h"
#include "library/mesh/mesh.h"

namespace quirval {

/// Appends the geometry after `create_dataset`. `to_file` undoes the coordinate hook through which the mesh was read,
/// on a copy; it may be empty. A layered mesh gives its own plane count, and is written as prisms. Stops for a mesh of
/// free tetrahedra.
void write_mesh(FileDescriptor& file, const FeMesh& mesh, MeshLabel label, const CoordinateHook& to_file);

/// The same for a mesh that is not a place on the Earth, such as that of a spectrum. One plane is stored as 0.
void write_mesh(FileDescriptor& file, const MeshView& mesh, MeshLabel label);

/// Writes the title, the names of the rows that are `written` and the geometry at once. The file is in single
/// precision whatever its format was, which therefore becomes MOREVAN for the steps that follow.
void ecrgeo(FileDescriptor& file, std::string_view title, const OutputTable& table, const FeMesh& mesh,
            const MeshLabel& label, const CoordinateHook& to_file);

}  // namespace quirval
