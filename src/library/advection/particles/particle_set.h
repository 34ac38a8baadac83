// The floats or algae that this processor holds: their release and their removal.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "library/advection/characteristics/streamline.h"
#include "library/advection/particles/algae_motion.h"

namespace quirval {

struct Particle {
  int tag = 0;  ///< its label in the drogues file
  Coordinates position{};
  Foot foot{};
  std::unique_ptr<Alga> alga{};  ///< from its first step on, if it is one
};

/// The place of (x, y) in the first triangle that holds it; nothing outside the mesh. It scans all the triangles.
std::optional<Foot> find_triangle(const TracingMesh& mesh, double x, double y);

/// Stops the run if a set of `count` particles has no room for another.
void require_room(int count, int capacity);

class ParticleSet {
 public:
  /// With a grid, whose axis is the elevation, the particles are in prisms. Its elevations are read at each release.
  ParticleSet(Streamline& streamline, int capacity, std::optional<PrismGrid> grid = std::nullopt)
      : streamline_(&streamline), capacity_(capacity), grid_(grid) {}

  const TracingMesh& mesh() const { return streamline_->mesh(); }
  const std::optional<PrismGrid>& grid() const { return grid_; }
  int capacity() const { return capacity_; }
  int size() const { return static_cast<int>(particles.size()); }

  /// Releases a particle at a drop point. The run stops if that is outside the domain, or if the set is full. With
  /// several processors all must call it, and the one that holds the point takes the particle.
  void add_particle(int tag, const Coordinates& drop_point);
  /// Adds one whose place is known.
  Particle& add_particle(int tag, const Foot& foot);

  /// Removes the first particle with this tag, if there is one. The others keep their order.
  void del_particle(int tag);

  /// The position that a place stands for.
  Coordinates position(const Foot& foot) const { return grid_ ? mesh().position(foot, *grid_) : mesh().position(foot); }

  std::vector<Particle> particles;  ///< in the order of their release

 private:
  void find_layer(int tag, double z, Foot& foot) const;

  Streamline* streamline_;
  int capacity_;
  std::optional<PrismGrid> grid_;
};

}  // namespace quirval
