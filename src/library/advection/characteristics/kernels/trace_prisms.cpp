/*
 * Moves points through a mesh of prisms and finds the prism, and the weights in it, where each
 * sub-step ends. `run` drives a `PrismWalker`, which supplies the velocity, the number of
 * sub-steps, the displacement and the search. `locate` walks from prism to prism: it finds which
 * face the sub-step met first, crosses it or stops there, and looks again until the position is
 * inside or the trace ends. The kind of third axis and the presence of frequencies are template
 * parameters, chosen once in `trace_prisms`. A trace's position, step and weights must stay
 * consistent throughout, since each crossing is worked out from them.
 */
#include <optional>

#include "frame/stop.h"
#include "library/advection/characteristics/kernels/shape_functions.h"
#include "library/advection/characteristics/kernels/walk.h"

namespace quirval {
namespace {

using namespace walk;

constexpr double thinnest = 1e-4;  ///< the smallest layer thickness, or step along the third axis, to divide by

/// −1 below an interval, +1 above it and 0 inside.
int beyond_interval(double weight) { return int{weight > 1.000001} - int{weight < epsilo}; }

// Not limited to 0..1, which is how an exit is noticed: in an interval from 2 to 4, the value 5
// gives 1.5. The two bounds must differ.
double weight_in_interval(std::span<const double> bounds, int interval, double value) {
  return (value - bounds[interval]) / (bounds[interval + 1] - bounds[interval]);
}

/// The share of `step` that lies beyond the bound of the interval that was crossed; 0 for a step up to `smallest`.
double share_beyond(double value, double bound, double step, double smallest) {
  // A step of 2 that ends at 5 after crossing a bound at 4 has 0.5 of itself beyond.
  return std::abs(step) > smallest ? (value - bound) / step : 0.0;
}

/// The larger, or not-a-number if either is.
double larger(double a, double b) { return a < b || std::isnan(b) ? b : a; }

template <ThirdAxis axis, bool ya4d>
class PrismWalker {
  static constexpr bool periodic = axis == ThirdAxis::periodic;
  static constexpr bool by_elevation = axis == ThirdAxis::elevation;

 public:
  static constexpr bool random_walk = false;

  PrismWalker(const TracingMesh& mesh, const PrismTracing& tracing, std::string_view name)
      : mesh_(mesh), tracing_(tracing), name_(name) {}

  /// A trace starts on one plane, which spares most of the reads.
  Coordinates velocity(const Trace& trace) const {
    const Foot& foot = trace.foot;
    const Vertices& vertices = mesh_.cell(foot.elt).vertices;
    Coordinates sum;
    for_each_plane<ya4d>(mesh_, grid(), foot, [&](std::size_t offset, double weight) {
      if (weight == 0.0) return;
      sum.x += weight * linear_value(tracing_.vel_x, vertices, foot.shp, offset);
      sum.y += weight * linear_value(tracing_.vel_y, vertices, foot.shp, offset);
      sum.z += weight * linear_value(tracing_.vel_z, vertices, foot.shp, offset);
      if constexpr (ya4d) sum.f += weight * linear_value(tracing_.vel_f, vertices, foot.shp, offset);
    });
    return sum;
  }

  // Counts the intervals that would be crossed in the whole time step, times `substep_factor`: a
  // rate of 0.5 through an interval of 2 during 10 is 2.5 intervals. The third axis counts only
  // where it is periodic. `larger` lets a not-a-number through instead of hiding it behind a valid
  // count.
  double substeps(const Trace& trace, const Coordinates& velocity) const {
    const auto along = [&](double rate, std::span<const double> bounds, int interval) {
      return std::abs(rate / (bounds[interval + 1] - bounds[interval])) * substep_factor * tracing_.dt;
    };
    double count = horizontal_substeps(mesh_.cell(trace.foot.elt), velocity, tracing_.dt);
    if constexpr (periodic) count = larger(count, along(velocity.z, grid().levels, trace.foot.eta));
    if constexpr (ya4d) count = larger(count, along(velocity.f, grid().frequencies, trace.foot.fre));
    return count;
  }

  Coordinates displacement(const Trace& trace, const Coordinates& velocity) const {
    return displacement(trace.foot, velocity, trace.h);
  }

  // The triangle comes first, because on an axis of elevations the layer's bounds are interpolated
  // with the triangle's weights.
  void place(Trace& trace) {
    place_in_triangle(mesh_, trace);
    place_in_layer(trace);
    if constexpr (ya4d) trace.foot.shf = weight_in_interval(grid().frequencies, trace.foot.fre, trace.position.f);
  }

  // Each pass deals with one face and then tests the new place afresh, since crossing one face can
  // change what the others say. An empty outcome means that the walk goes on; the limit on passes
  // ends a walk that would circle for ever.
  Outcome locate(Trace& trace) {
    for (int moves = 0; moves < max_moves; ++moves) {
      const Exits exits{side_crossed(mesh_.cell(trace.foot.elt), trace), beyond_interval(trace.foot.shz),
                        ya4d ? beyond_interval(trace.foot.shf) : 0};
      std::optional<Outcome> outcome;
      switch (first_face(trace, exits)) {
        case Face::none: return Outcome::inside;
        case Face::lateral: outcome = cross_side(trace, exits.side); break;
        case Face::plane: outcome = cross_plane(trace, exits.rise); break;
        case Face::frequency: cross_frequency(trace, exits.shift); break;
      }
      if (outcome) return *outcome;
    }
    refuse_endless_walk(trace.point);
  }

 private:
  /// The ways in which a position is outside its prism.
  struct Exits {
    int side;
    int rise;   ///< along the third axis: −1, 0 or +1
    int shift;  ///< along the frequencies, likewise
  };
  enum class Face { none, lateral, plane, frequency };

  const PrismGrid& grid() const { return tracing_.grid; }

  double elevation(int element, const Barycentric& shp, int plane) const {
    return linear_value(grid().elevations, mesh_.vertices(element), shp, mesh_.plane_offset(grid(), plane));
  }

  Coordinates displacement(const Foot& foot, const Coordinates& velocity, double h) const {
    Coordinates step{h * velocity.x, h * velocity.y, h * velocity.z, h * velocity.f};
    if constexpr (axis == ThirdAxis::sigma) {
      // The vertical velocity is in units of elevation, but the position is in levels. A rise of
      // 0.5 in a layer 2 thick between levels 0.2 and 0.4 becomes 0.05. A layer too thin to divide
      // by gets no vertical movement.
      const double thickness = elevation(foot.elt, foot.shp, foot.eta + 1) - elevation(foot.elt, foot.shp, foot.eta);
      step.z =
          thickness > thinnest ? step.z * (grid().levels[foot.eta + 1] - grid().levels[foot.eta]) / thickness : 0.0;
    }
    return step;
  }

  // With elevations, `weight_in_layer` reads the bounds kept here, so a measurement has to come
  // before it.
  void measure_layer(const Foot& foot, const Barycentric& shp) {
    z_lower_ = elevation(foot.elt, shp, foot.eta);
    z_upper_ = elevation(foot.elt, shp, foot.eta + 1);
  }

  double weight_in_layer(const Trace& trace) const {
    // For planes at 1 and 3, an elevation of 2.5 gives 0.75. The floor keeps the weight finite
    // where the planes meet.
    if constexpr (by_elevation) return (trace.position.z - z_lower_) / std::max(z_upper_ - z_lower_, thinnest);
    return weight_in_interval(grid().levels, trace.foot.eta, trace.position.z);
  }

  void place_in_layer(Trace& trace) {
    if constexpr (by_elevation) measure_layer(trace.foot, trace.foot.shp);
    trace.foot.shz = weight_in_layer(trace);
  }

  double share_beyond_plane(const Trace& trace, int rise) const {
    // Leaving upwards crosses the plane `eta + 1`, leaving downwards the plane `eta`. Without
    // frequencies, a step no larger than `thinnest` counts as having met the plane at its very
    // end.
    return share_beyond(trace.position.z, grid().levels[trace.foot.eta + (rise > 0)], trace.step.z,
                        ya4d ? 0.0 : thinnest);
  }

  /// The face that the sub-step met first: the one that leaves most of it beyond.
  Face first_face(const Trace& trace, const Exits& exits) {
    if (exits.rise == 0 && exits.shift == 0) return exits.side == no_side ? Face::none : Face::lateral;
    if constexpr (by_elevation) {
      return exits.side == no_side || leaves_layer_before(trace, exits.side) ? Face::plane : Face::lateral;
    } else {
      Face face = Face::plane;
      // A larger share beyond means an earlier crossing: 0.6 beyond was crossed after 40 % of the
      // step, 0.3 only after 70 %. Between a plane and a frequency, a tie goes to the frequency.
      double beyond = exits.rise != 0 ? share_beyond_plane(trace, exits.rise) : 0.0;
      if (exits.shift != 0) {
        const double bound = grid().frequencies[trace.foot.fre + (exits.shift > 0)];
        const double beyond_frequency = share_beyond(trace.position.f, bound, trace.step.f, 0.0);
        if (exits.rise == 0 || beyond_frequency >= beyond) {
          face = Face::frequency;
          beyond = beyond_frequency;
        }
      }
      if (exits.side == no_side) return face;
      // The side is tested at the moment of the earlier of the other crossings: a trace still
      // within it then met the plane or frequency first.
      return Side(mesh_.cell(trace.foot.elt), exits.side).was_inside(trace, beyond) ? face : Face::lateral;
    }
  }

  /// An estimate: the fraction of the side stands in for that of the path.
  bool leaves_layer_before(const Trace& trace, int side_number) {
    const Side side(mesh_.cell(trace.foot.elt), side_number);
    const double fraction = side.cut_by(trace, 1e-10);
    measure_layer(trace.foot, side.weights(fraction));
    // Takes the elevation back to the crossing of the side: at 5 after a step of 2, a fraction of
    // 0.25 gives 3.5. If that is already outside the layer, the plane was met first.
    const double z = trace.position.z - trace.step.z * (1.0 - fraction);
    return z > z_upper_ || z < z_lower_;
  }

  int code_across(const Foot& foot, int face) const {
    // A periodic axis has one code per triangle and face, the others one per prism: with 100
    // triangles, triangle 7 in layer 2 is entry 207. The table must exist, so callers test
    // `ifabor` first.
    return (*tracing_.ifabor)(periodic ? foot.elt : foot.eta * mesh_.nelem() + foot.elt, face);
  }

  /// Nothing is returned while the walk goes on.
  std::optional<Outcome> cross_side(Trace& trace, int side) {
    const Cell& cell = mesh_.cell(trace.foot.elt);
    const int beyond = tracing_.ifabor ? code_across(trace.foot, side) : cell.neighbours[side];
    if (is_element(beyond)) {
      trace.foot.elt = beyond;
      place_in_triangle(mesh_, trace);
      return std::nullopt;
    }
    if (beyond == interface_side) {
      trace.side = side;
      return Outcome::at_interface;
    }
    // The codes change roles on a periodic axis: there a free side is slid along and a solid one
    // ends the trace.
    if ((beyond == solid_side && !periodic) || (beyond == free_side && periodic)) {
      Side(cell, side).slide(trace);
      return std::nullopt;
    }
    // With all three weights at 0, a field interpolated at this foot is 0.
    if (beyond == solid_side)
      trace.foot.shp = {};
    else if (beyond == liquid_side || ya4d)
      stop_on_open_side(trace, Side(cell, side));
    else
      refuse_neighbour(name_, beyond);
    return end_on_boundary(trace, tracing_.direction);
  }

  void stop_on_open_side(Trace& trace, const Side& side) const {
    // A copy, because `stop_at_crossing` moves the position and the overshoot is measured from
    // where it was.
    const Coordinates outside = trace.position;
    const Coordinates& step = trace.step;
    side.stop_at_crossing(trace);
    // The larger horizontal component gives the better-conditioned quotient. With a step of 4 in x
    // that ends at 10 and a side met at 9, a quarter lies beyond, and the other axes go back by a
    // quarter of their steps.
    const double beyond = std::abs(step.x) > std::abs(step.y) ? share_beyond(outside.x, trace.position.x, step.x, 0.0)
                                                              : share_beyond(outside.y, trace.position.y, step.y, 0.0);
    trace.position.z -= beyond * step.z;
    trace.foot.shz = weight_in_layer(trace);
    // A turn too small to be ordered against the side must not give a spectrum negative weights.
    if constexpr (periodic) trace.foot.shz = std::clamp(trace.foot.shz, 0.0, 1.0);
    if constexpr (ya4d) {
      trace.position.f -= beyond * step.f;
      trace.foot.shf = std::clamp(weight_in_interval(grid().frequencies, trace.foot.fre, trace.position.f), 0.0, 1.0);
    }
  }

  std::optional<Outcome> cross_plane(Trace& trace, int rise) {
    if constexpr (periodic) {
      turn(trace, rise);
    } else {
      const int code = plane_code(trace.foot, rise);
      if (code == layer_beyond) {
        trace.foot.eta += rise;
        place_in_layer(trace);
      } else if (code == solid_side) {
        put_on_plane(trace, rise);
        // With no step left along the axis, `share_beyond_plane` gives 0 from here on instead of a
        // share of a movement that was cancelled.
        trace.step.z = 0.0;
      } else if (by_elevation) {
        fail("SORTIE EN VERTICALE PAR FRONTIERE LIQUIDE\nCAS NON PROGRAMME");
      } else {
        // Taken before `go_back_to_plane` changes the position it is measured from.
        const double beyond = share_beyond_plane(trace, rise);
        go_back_to_plane(trace, rise, beyond);
        if (code != layer_beyond_with_plane_velocity) return end_on_boundary(trace, tracing_.direction);
        leave_plane(trace, rise, beyond * trace.h);
      }
    }
    return std::nullopt;
  }

  // Wraps the layer and the position together, so that they still match. With 4 planes and levels
  // from 0 to 4, a point at 4.3 leaving layer 3 goes to 0.3 in layer 0. The levels need `nplan +
  // 1` entries, the last closing the turn.
  void turn(Trace& trace, int rise) {
    const int nplan = grid().nplan;
    trace.foot.eta += rise;
    if (trace.foot.eta < 0 || trace.foot.eta == nplan) {
      trace.foot.eta -= rise * nplan;
      trace.position.z -= rise * (grid().levels[nplan] - grid().levels[0]);
    }
    place_in_layer(trace);
  }

  /// No table opens a layer under the bed or over the surface.
  int plane_code(const Foot& foot, int rise) const {
    const int code = tracing_.ifabor ? code_across(foot, rise > 0 ? 4 : 3) : layer_beyond;
    // `nplan` planes bound `nplan - 1` layers: with 5 planes the last layer is 3, so rising from
    // it meets a solid surface. Without a table this is what holds a trace between bed and
    // surface.
    const bool outermost = foot.eta + rise < 0 || foot.eta + rise > grid().nplan - 2;
    return outermost && (code == layer_beyond || code == layer_beyond_with_plane_velocity) ? solid_side : code;
  }

  void put_on_plane(Trace& trace, int rise) const {
    const int plane = trace.foot.eta + (rise > 0);
    trace.position.z = by_elevation ? elevation(trace.foot.elt, trace.foot.shp, plane) : grid().levels[plane];
    // An exact 0 or 1 leaves the other plane without weight, so `velocity` then reads this plane
    // alone.
    trace.foot.shz = rise > 0 ? 1.0 : 0.0;
  }

  void go_back_to_plane(Trace& trace, int rise, double beyond) const {
    trace.position.x -= beyond * trace.step.x;
    trace.position.y -= beyond * trace.step.y;
    place_in_triangle(mesh_, trace);
    put_on_plane(trace, rise);
  }

  /// Spends the rest of the sub-step in the next layer, with the velocity of the plane.
  void leave_plane(Trace& trace, int rise, double remaining) {
    // Read before the layer changes, while the weight still points to the plane just reached. The
    // displacement comes after the change, so that it is scaled by the thickness of the layer
    // being entered.
    const Coordinates on_plane = velocity(trace);
    trace.foot.eta += rise;
    trace.step = displacement(trace.foot, on_plane, remaining);
    trace.position.x += trace.step.x;
    trace.position.y += trace.step.y;
    trace.position.z += trace.step.z;
    place(trace);
  }

  /// The first and the last frequency hold what reaches them.
  void cross_frequency(Trace& trace, int shift) const {
    const std::span<const double> frequencies = grid().frequencies;
    const int next = trace.foot.fre + shift;
    // The last interval starts at the last frequency but one: 30 frequencies make intervals 0 to
    // 28. Beyond either end the point is held on the bound and its step along the frequencies is
    // cancelled.
    if (next < 0 || next > std::ssize(frequencies) - 2) {
      trace.position.f = shift > 0 ? frequencies.back() : frequencies.front();
      trace.step.f = 0.0;
      trace.foot.shf = shift > 0 ? 1.0 : 0.0;
    } else {
      trace.foot.fre += shift;
      trace.foot.shf = weight_in_interval(frequencies, next, trace.position.f);
    }
  }

  const TracingMesh& mesh_;
  // Held by value, whereas the mesh is a reference and must outlive the walker.
  PrismTracing tracing_;
  std::string_view name_;
  double z_lower_ = 0.0;  ///< the elevations of the layer's two planes where they were last measured
  double z_upper_ = 0.0;
};

}  // namespace

// The axis is tested before the frequencies, so these take part only on a periodic axis.
int trace_prisms(const TracingMesh& mesh, const PrismTracing& tracing, const Batch& batch) {
  using enum ThirdAxis;
  const auto trace_with = [&](const auto& walker) { return run(mesh, walker, tracing, batch); };
  if (tracing.grid.axis == elevation) return trace_with(PrismWalker<elevation, false>(mesh, tracing, "SCHAR41"));
  if (tracing.grid.axis == sigma) return trace_with(PrismWalker<sigma, false>(mesh, tracing, "SCHAR41_SIGMA"));
  if (tracing.grid.ya4d()) return trace_with(PrismWalker<periodic, true>(mesh, tracing, "SCHAR41_PER_YA4D"));
  // The periodic kernel names itself as the general one in its message.
  return trace_with(PrismWalker<periodic, false>(mesh, tracing, "SCHAR41"));
}

}  // namespace quirval
