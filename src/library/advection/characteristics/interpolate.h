// The values of fields at located points.
#pragma once

#include <span>

#include "library/advection/characteristics/foot.h"
#include "library/advection/characteristics/tracing.h"
#include "library/advection/characteristics/tracing_mesh.h"
#include "library/objects/block.h"

namespace quirval {

/// A field on the mesh, and where its values at the feet go. The two must not overlap.
struct CarriedField {
  std::span<const double> values{};
  /// Gets one value for each point; if it is shorter, the last points are left out.
  std::span<double> at_feet{};
  Discretisation elm = Discretisation::linear;  ///< of `values` on triangles; prisms are always linear
  /// Empty, or the depth at each point, whose feet are given in the points' order: a linear field on triangles then
  /// takes at a foot the value of the water that reaches the point, no vertex giving it more than its own water holds.
  /// A film's value, which evaporation may have raised many times over, then counts for the little water that the film
  /// holds, and a dry point's for none.
  std::span<const double> weights{};
};

/// A view of the fields that one tracing carries: none, a vector, the members of a block, or a list.
class CarriedFields {
 public:
  CarriedFields() = default;
  CarriedFields(const Vector& vars, Vector& vars_feet) : one_(pair(vars, vars_feet)), size_(1) {}
  /// The first `nomb` members. Stops if a block has fewer.
  CarriedFields(const Block& vars, Block& vars_feet, int nomb);
  CarriedFields(const Block& vars, Block& vars_feet) : CarriedFields(vars, vars_feet, vars_feet.size()) {}
  CarriedFields(const CarriedField& field) : one_(field), size_(1) {}
  explicit CarriedFields(std::span<const CarriedField> list) : list_(list), size_(static_cast<int>(list.size())) {}

  int size() const { return size_; }
  CarriedField operator[](int k) const;

 private:
  static CarriedField pair(const Vector& vars, Vector& vars_feet);

  CarriedField one_;
  std::span<const CarriedField> list_;
  const Block* vars_ = nullptr;
  Block* vars_feet_ = nullptr;
  int size_ = 0;
};

/// Writes the field's value at `feet[i]` to `field.at_feet[first + i]`. With a grid the field is on prisms.
void ixor_interp(const TracingMesh& mesh, const CarriedField& field, std::span<const Foot> feet,
                 const PrismGrid* grid = nullptr, int first = 0);

/// The value of a field on triangles at one place.
double value_at(const TracingMesh& mesh, const Vector& field, const Foot& foot);

}  // namespace quirval
