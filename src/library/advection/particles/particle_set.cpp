/*
 * Places particles in the mesh and keeps the list of those that this processor holds. A release by
 * drop point searches for the triangle, then for the layer if there is a grid, and hands the
 * resulting foot to the other add_particle, which checks the room and appends. The processors then
 * agree on who took the particle.
 */
#include "library/advection/particles/particle_set.h"

#include <algorithm>

#include "frame/stop.h"

namespace quirval {

std::optional<Foot> find_triangle(const TracingMesh& mesh, double x, double y) {
  for (int element = 0; element < mesh.nelem(); ++element) {
    const Cell& cell = mesh.cell(element);
    // The small negative tolerance keeps a point on an edge inside despite rounding. If two
    // triangles accept the point, the lower element number wins.
    if (std::ranges::all_of(cell.doubled_areas(x, y), [](double area) { return area >= -1e-10; }))
      return Foot{.shp = cell.barycentric(x, y), .elt = element};
  }
  return std::nullopt;
}

void require_room(int count, int capacity) {
  if (count >= capacity)
    fail({.fr = "NOMBRE DE PARTICULES SUPERIEUR A :\n{}", .en = "NUMBER OF PARTICLES GREATER THAN:\n{}"}, capacity);
}

void ParticleSet::add_particle(int tag, const Coordinates& drop_point) {
  std::optional<Foot> foot = find_triangle(mesh(), drop_point.x, drop_point.y);
  if (foot) {
    if (grid_) find_layer(tag, drop_point.z, *foot);
    // The exact drop point replaces the position that was computed from the foot.
    add_particle(tag, *foot).position = drop_point;
  }

  Communicator& processors = *streamline_->context().processors;
  if (processors.several()) {
    // Reached by all processors, whether or not they found the point. Exactly one must have taken
    // it; 0 or 2 stop the run.
    const int takers = processors.sum(foot ? 1 : 0);
    if (takers == 0) fail("PARTICLE {} IN NONE OF THE SUB-DOMAINS", tag);
    if (takers > 1) fail("PARTICLE IN {} SUB-DOMAINS", takers);
  } else if (!foot) {
    fail({.fr = "LARGAGE DU FLOTTEUR{I6}\n{G16.7} {G16.7}\nEN DEHORS DU DOMAINE DE CALCUL",
          .en = "DROP POINT OF FLOAT{I6}\n{G16.7} {G16.7}\nOUT OF THE DOMAIN"},
         tag, drop_point.x, drop_point.y);
  }
}

Particle& ParticleSet::add_particle(int tag, const Foot& foot) {
  require_room(size(), capacity_);
  Particle& particle = particles.emplace_back(Particle{tag, position(foot), foot});
  // Marks the particle as held here, so that Migration does not take it for one that leaves.
  particle.foot.isub = streamline_->context().processors->rank();
  return particle;
}

void ParticleSet::del_particle(int tag) {
  const auto found = std::ranges::find(particles, tag, &Particle::tag);
  if (found != particles.end()) particles.erase(found);
}

/// A point on an inner plane belongs to the layer above it.
void ParticleSet::find_layer(int tag, double z, Foot& foot) const {
  // Interpolates a plane's elevation at the foot, so the element and shp must be set beforehand.
  const auto elevation = [&](int plane) {
    return linear_value(grid_->elevations, mesh().vertices(foot.elt), foot.shp, mesh().plane_offset(*grid_, plane));
  };
  if (z < elevation(0))
    fail({.fr = "LARGAGE DU FLOTTEUR{I6} A Z={G16.7}\nEN DESSOUS DU FOND ZF={G16.7}",
          .en = "DROP POINT OF FLOAT{I6} AT Z={G16.7}\nBELOW THE BOTTOM ZF={G16.7}"},
         tag, z, elevation(0));
  // Going down from the top makes the upper layer match first on a shared plane. With 5 planes the
  // layers run from 3 to 0.
  for (int layer = grid_->nplan - 2; layer >= 0; --layer) {
    const double lower = elevation(layer), upper = elevation(layer + 1);
    if (lower <= z && z <= upper) {
      foot.eta = static_cast<std::int16_t>(layer);
      // The relative height in the layer: z = 2.5 between 2 and 4 gives 0.25. The lower limit on
      // the thickness avoids a division by zero where two planes meet.
      foot.shz = (z - lower) / std::max(upper - lower, 1e-10);
      return;
    }
  }
  fail({.fr = "LARGAGE DU FLOTTEUR{I6} AU DESSUS DE LA SURFACE", .en = "DROP POINT OF FLOAT{I6} ABOVE FREE SURFACE"},
       tag);
}

}  // namespace quirval
