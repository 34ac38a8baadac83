// Where the characteristics start.
#pragma once

#include <span>

#include "library/advection/characteristics/foot.h"
#include "library/advection/characteristics/tracing.h"
#include "library/advection/characteristics/tracing_mesh.h"

namespace quirval {

/// Start points that follow from a rule. They are made a few at a time, so that they never leave the cache.
class StartPoints {
 public:
  virtual ~StartPoints() = default;
  virtual int size() const = 0;
  /// Writes the points from number `first` on.
  virtual void fill(int first, PointSpan points) const = 0;
};

/// The place of a point of the discretisation `elm`, in the element that `ELTCAR` gives for it.
Foot gtsh11(const TracingMesh& mesh, int point, Discretisation elm = Discretisation::linear);

/// The points of a linear, quasi-bubble or quadratic field.
class MeshPoints final : public StartPoints {
 public:
  explicit MeshPoints(const TracingMesh& mesh, Discretisation elm = Discretisation::linear) : mesh_(mesh), elm_(elm) {}
  int size() const override;
  void fill(int first, PointSpan points) const override;

 private:
  const TracingMesh& mesh_;
  Discretisation elm_;
};

/// The points of all planes, at one frequency. Each starts in the layer and the interval that its backward trace
/// enters.
class PrismPoints final : public StartPoints {
 public:
  PrismPoints(const TracingMesh& mesh, const PrismTracing& tracing, int frequency = 0)
      : mesh_(mesh), tracing_(tracing), frequency_(tracing.grid.ya4d() ? frequency : 0) {}
  int size() const override { return mesh_.npoin() * tracing_.grid.nplan; }
  void fill(int first, PointSpan points) const override;

 private:
  void gtsh41(int node, int plane, Coordinates& position, Foot& foot) const;

  const TracingMesh& mesh_;
  const PrismTracing& tracing_;
  int frequency_;
};

}  // namespace quirval
