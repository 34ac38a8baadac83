// The tracing of points through a mesh: the one entry for characteristics and for particles.
#pragma once

#include <memory>
#include <span>

#include "library/advection/characteristics/foot.h"
#include "library/advection/characteristics/interpolate.h"
#include "library/advection/characteristics/random_generator.h"
#include "library/advection/characteristics/start_points.h"
#include "library/advection/characteristics/tracing.h"
#include "library/advection/characteristics/tracing_mesh.h"
#include "library/advection/exchange/communicator.h"
#include "library/advection/exchange/tracebacks.h"

namespace quirval {

/// What all the tracings of a run share. The run owns one and hands it to each module.
struct TracingContext {
  RandomGenerator random;
  std::unique_ptr<Communicator> processors = std::make_unique<Communicator>();
  bool announced = false;  ///< the version line is in the listing
};

/// Traces on one triangle mesh, and on the prisms built on it. One object serves all the users of that mesh.
///
/// A trace is made of Euler sub-steps, about three for each element that its start velocity would cross. It slides
/// along walls and ends on an open side, where a forward trace is marked `lost`. With several processors every
/// function is collective, and the position of a point that changed sub-domain is left where it crossed over.
class Streamline {
 public:
  /// Both arguments must outlive this object, and the mesh must be complete.
  Streamline(const FeMesh& mesh, TracingContext& context);

  const TracingMesh& mesh() const { return mesh_; }
  TracingContext& context() { return *context_; }

  /// Moves the points over the time step, and interpolates the fields where they end.
  void scaract(const TriangleTracing& tracing, PointSpan points, const CarriedFields& fields = {});
  void scaract(const PrismTracing& tracing, PointSpan points, const CarriedFields& fields = {});

  /// The same from start points that nobody stores. `kept` is empty, or gets all the feet.
  void scaract(const TriangleTracing& tracing, const StartPoints& starts, const CarriedFields& fields,
               std::span<Foot> kept = {});
  void scaract(const PrismTracing& tracing, const StartPoints& starts, const CarriedFields& fields,
               std::span<Foot> kept = {});

  /// Finds the places of particles that something else has just moved by `steps`; their feet are still the old ones.
  void locate(PointSpan points, std::span<const Coordinates> steps);

  /// Interpolates the fields at feet that were traced earlier. With a grid they are on prisms.
  void post_interp(const CarriedFields& fields, std::span<const Foot> feet, const PrismGrid* grid = nullptr);

 private:
  template <class Tracing>
  class Call;

  TracingMesh mesh_;
  TracingContext* context_;
  TracedPoints batch_;
  Tracebacks tracebacks_;
};

}  // namespace quirval
