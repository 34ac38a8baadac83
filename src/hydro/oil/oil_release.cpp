/*
 * Puts particles into the water and gives each its share of the spill. A release hook works on an
 * OilRelease: it may clear the list and set the number of shares, then adds particles point by
 * point. Mass and first area are computed from the shares as a particle is added, so the sharing
 * has to be settled first.
 */
#include "hydro/oil/oil_release.h"

#include <cmath>

#include "frame/parallel.h"
#include "library/advection/particles/particle_set.h"

namespace quirval::hydro {

bool OilRelease::holds(double x, double y) const { return find_triangle(streamline_.mesh(), x, y).has_value(); }

void OilRelease::add_particle(int tag, double x, double y) {
  const std::optional<Foot> foot = find_triangle(streamline_.mesh(), x, y);
  if (!foot) return;
  // Checked after the mesh search, so a point outside this processor's mesh cannot stop the run.
  require_room(static_cast<int>(particles_.size()), noil_max());

  const OilProperties& oil = spreading_.oil;
  OilParticle particle{.tag = tag,
                       .position = {x, y},
                       .foot = *foot,
                       .mass0 = oil.oil_density * oil.spill_volume / spreading_.shares,
                       .area = spreading_.initial_area()};
  particle.foot.isub = streamline_.context().processors->rank();
  const auto take = [&particle](const std::vector<OilFraction>& fractions, std::vector<OilComponent>& components) {
    for (const OilFraction& share : fractions) {
      components.push_back({share.solubility, share.fraction * particle.mass0, share.boiling_t});
      particle.mass += components.back().mass;
    }
  };
  take(oil.ins, particle.ins);
  take(oil.sol, particle.sol);
  particles_.push_back(std::move(particle));
}

void release_square_patch(OilRelease& release, const ParticleClock& clock) {
  constexpr int release_step = 10000;
  constexpr double west = 336000.0, south = 371000.0;
  if (clock.step != release_step || release.noil_max() < 1) return;

  // The root is cut to a whole number: room for 1000 particles gives a side of 31, hence 961
  // points.
  const int side = static_cast<int>(std::sqrt(release.noil_max()));
  int inside = 0;
  for (int row = 0; row < side; ++row)
    for (int column = 0; column < side; ++column)
      if (release.holds(west + column, south + row)) ++inside;
  release.share_among(global_sum(inside));
  release.clear();
  // Points outside the mesh use up a tag too, so tags agree between processors: with side 31, row
  // 2 and column 3 give 66.
  for (int row = 0; row < side; ++row)
    for (int column = 0; column < side; ++column)
      release.add_particle(row * side + column + 1, west + column, south + row);
}

}  // namespace quirval::hydro
