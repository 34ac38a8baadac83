/*
 * Gives each mesh point a weighted mean of at most four soundings, one from each quadrant. One box
 * tree over the soundings finds the nearest in a quadrant, and a second one over the boundary
 * segments tells whether the shore bars the way to it. Both trees are built once and then serve
 * all points. What passes is summed with its weight, and points where nothing passes are counted
 * for the caller.
 */
#include "library/mesh/bed/quadrant_interpolation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "library/mesh/bed/box_tree.h"

namespace quirval {
namespace {

constexpr double least_squared_distance = 1e-6;  // m²
// Every candidate starts with this distance, so a sounding more than 1e6 m away is never taken.
constexpr double most_squared_distance = 1e12;
constexpr double out_of_reach = std::numeric_limits<double>::infinity();

struct Place {
  double x = 0.0, y = 0.0;
};

Box box_of(Place place) { return {place.x, place.x, place.y, place.y}; }

double squared_distance(Place a, Place b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

/// The axes belong to the western and southern quadrants, except the northern half axis, which is eastern.
struct Quadrant {
  bool east = false, north = false;

  // Each offset falls in exactly one quadrant, so no sounding counts twice. A sounding on the
  // point itself, with dx = dy = 0, is in the south-western one.
  bool holds(double dx, double dy) const { return north == (dy > 0.0) && east == (north ? dx >= 0.0 : dx > 0.0); }
};

constexpr std::array<Quadrant, 4> quadrants{{{false, false}, {true, false}, {true, true}, {false, true}}};

struct Candidate {
  int sounding = no_point;
  double squared_distance = most_squared_distance;
};

// Returns a candidate with `no_point` if the quadrant is empty. Boxes outside the quadrant get an
// infinite bound, which is above any limit used here.
Candidate nearest_in(Quadrant quadrant, Place from, std::span<const Sounding> soundings, const BoxTree& tree) {
  const auto bound = [&](const Box& box) {
    // A box meets the quadrant if its outermost corner does.
    if (!quadrant.holds((quadrant.east ? box.east : box.west) - from.x,
                        (quadrant.north ? box.north : box.south) - from.y))
      return out_of_reach;
    return squared_distance(from, {std::clamp(from.x, box.west, box.east), std::clamp(from.y, box.south, box.north)});
  };
  Candidate best;
  // The limit is the field of `best` itself, passed by reference, so each better sounding at once
  // narrows the rest of the search.
  tree.search(bound, best.squared_distance, [&](int index) {
    const Place place{soundings[index].x, soundings[index].y};
    if (!quadrant.holds(place.x - from.x, place.y - from.y)) return;
    // The floor keeps 1/d² finite. Soundings within 1 mm of the point all count as 1e-6 m² away,
    // so the highest index among them wins, whatever order the tree visits them in.
    const double squared = std::max(squared_distance(from, place), least_squared_distance);
    if (squared < best.squared_distance || (squared == best.squared_distance && index > best.sounding))
      best = {index, squared};
  });
  return best;
}

/// Whether the boundary segment c–d bars the way from a to b. The last twentieth of each end of both does not count.
bool segment_cross_test(Place a, Place b, Place c, Place d, double minimum_distance) {
  // Solves a + t(b − a) = c + s(d − c) by Cramer's rule. The determinant nears 0 as the two
  // directions become parallel, and dividing by it would then give no usable shares.
  const double determinant = (b.x - a.x) * (c.y - d.y) - (b.y - a.y) * (c.x - d.x);
  if (std::abs(determinant) < 1e-6) return false;
  const double along_way = ((c.x - a.x) * (c.y - d.y) - (c.y - a.y) * (c.x - d.x)) / determinant;
  // For a (0, 0), b (10, 0), c (5, −5) and d (5, 5) the determinant is −100 and both shares are
  // 0.5, so the segment bars the way.
  const double along_side = ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / determinant;
  const auto inner = [](double share) { return share >= 0.05 && share <= 0.95; };
  return (inner(along_way) && inner(along_side)) ||
         minimum_distance * minimum_distance > std::min(squared_distance(b, c), squared_distance(b, d));
}

/// The boundary of a mesh, as an obstacle.
class Shore {
 public:
  // `segment_boxes` reads `mesh_`, so `mesh_` must stay declared before `tree_`. The mesh is held
  // by reference and has to outlive the shore.
  Shore(const FeMesh& mesh, double minimum_distance) : mesh_(mesh), margin_(minimum_distance), tree_(segment_boxes()) {}

  bool bars(Place from, Place to) const {
    // The box is widened by the margin around `to`, so that segments which end near the sounding
    // without crossing the way are tested too.
    const Box way = hull(box_of(from), {to.x - margin_, to.x + margin_, to.y - margin_, to.y + margin_});
    bool barred = false;
    // The bound is only a yes or no: 0 passes the limit of 0, infinity does not. Once a segment
    // bars the way, all further boxes are refused and the search runs out quickly.
    tree_.search([&](const Box& box) { return !barred && box.meets(way) ? 0.0 : out_of_reach; }, 0.0,
                 [&](int k) { barred = barred || segment_cross_test(from, to, start(k), end(k), margin_); });
    return barred;
  }

 private:
  Place start(int k) const { return {mesh_.x[mesh_.boundary.nbor[k]], mesh_.y[mesh_.boundary.nbor[k]]}; }
  Place end(int k) const { return start(mesh_.boundary.next(k)); }

  std::vector<Box> segment_boxes() const {
    std::vector<Box> boxes(mesh_.base.npbound);
    for (int k = 0; k < mesh_.base.npbound; ++k) boxes[k] = hull(box_of(start(k)), box_of(end(k)));
    return boxes;
  }

  const FeMesh& mesh_;
  double margin_;
  BoxTree tree_;
};

BoxTree tree_of(std::span<const Sounding> soundings) {
  std::vector<Box> boxes;
  boxes.reserve(soundings.size());
  for (const Sounding& sounding : soundings) boxes.push_back(box_of({sounding.x, sounding.y}));
  return BoxTree(boxes);
}

}  // namespace

Unserved quadrant_interpolation(std::span<double> values, std::span<const Sounding> soundings, const FeMesh& mesh,
                                double minimum_distance) {
  const BoxTree tree = tree_of(soundings);
  const Shore shore(mesh, minimum_distance);
  Unserved unserved;
  for (int point = 0; point < mesh.base.npoin; ++point) {
    const Place place{mesh.x[point], mesh.y[point]};
    double weighted = 0.0, weight = 0.0;
    for (const Quadrant quadrant : quadrants) {
      const Candidate candidate = nearest_in(quadrant, place, soundings, tree);
      if (candidate.sounding == no_point) continue;
      const Sounding& sounding = soundings[candidate.sounding];
      // A barred sounding is not replaced by the next nearest of its quadrant; the quadrant just
      // adds nothing.
      if (shore.bars(place, {sounding.x, sounding.y})) continue;
      // A level of 2 at 1 m and one of 5 at 2 m give (2 + 1.25) / (1 + 0.25) = 2.6.
      weighted += sounding.z / candidate.squared_distance;
      weight += 1.0 / candidate.squared_distance;
    }
    values[point] = weight > 0.0 ? weighted / weight : no_sounding_level;
    // The count rises only where the weight is 0, and `first` is set at the first rise, so it is
    // the lowest such point.
    if (weight == 0.0 && unserved.count++ == 0) unserved.first = point;
  }
  return unserved;
}

}  // namespace quirval
