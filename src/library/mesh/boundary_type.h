// What a boundary point imposes on one unknown.
#pragma once

namespace quirval {

/// The value is the code of the boundary-conditions file. Other codes are kept as they are read.
enum class BoundaryType {
  adhesion = 0,  ///< no slip
  replaced = 1,  ///< for the depth, read as `free`
  wall = 2,
  free = 4,
  prescribed = 5,  ///< the value; for a velocity, the discharge
  prescribed_velocity = 6,
};

/// Whether the file's value of a velocity component of that type is used.
constexpr bool prescribes_velocity(BoundaryType type) {
  return type == BoundaryType::prescribed || type == BoundaryType::prescribed_velocity;
}

}  // namespace quirval
