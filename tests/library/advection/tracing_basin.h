// A square basin of 100 m, ready for tracing.
#pragma once

#include <functional>
#include <initializer_list>

#include "library/advection/characteristics/streamline.h"
#include "library/advection/particles/particle_set.h"
#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {

struct BasinShape {
  int cells = 20;  ///< along each side
  double jitter = 0.2;
  bool open = false;  ///< all four sides are liquid, rather than walls
  Discretisation elm = Discretisation::linear;
};

// Everything is declared by value, so one basin can be built per test and keeps its mesh for as
// long as the streamline needs it.
struct TracingBasin {
  explicit TracingBasin(const BasinShape& shape) : mesh(build(shape)) {}

  static FeMesh build(const BasinShape& shape) {
    // The basin stays 100 m wide whatever the cell count: the default 20 gives cells of 5 m.
    const double side = 100.0 / shape.cells;
    MeshRecipe recipe{.elm = shape.elm};
    if (shape.open) recipe.boundary_type = [](double, double) { return BoundaryType::free; };
    return rectangle_mesh(
        {.nx = shape.cells, .ny = shape.cells, .dx = side, .dy = side, .jitter = shape.jitter, .shuffle = true},
        recipe);
  }

  Vector field(const std::function<double(double, double)>& f, Discretisation elm = Discretisation::linear) const {
    return sample(mesh, elm, f);
  }
  Vector uniform(double value, Discretisation elm = Discretisation::linear) const {
    return field([value](double, double) { return value; }, elm);
  }

  TracedPoints points(std::initializer_list<Coordinates> positions) const {
    TracedPoints located;
    // The search runs on the mesh the streamline reports, and `value()` has no fallback, so each
    // position has to lie inside the basin.
    for (const Coordinates& p : positions) located.add(p, find_triangle(streamline.mesh(), p.x, p.y).value());
    return located;
  }

  ListingCapture listing;
  FeMesh mesh;
  TracingContext context;
  // Members are initialised in the order of declaration, so `mesh` and `context` must stay above
  // this one, which is built from both.
  Streamline streamline{mesh, context};
};

}  // namespace quirval::test
