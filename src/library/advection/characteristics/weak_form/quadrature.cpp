/*
 * Supplies fixed quadrature rules and turns them into start points on a mesh. The rules are
 * constants joined from groups of points whose coordinates are permutations of one another, and
 * char_gauss picks one by its number of points. GaussPoints works out element and rule point from
 * the point number alone, so a batch can begin anywhere and no list of points is stored.
 */
#include "library/advection/characteristics/weak_form/quadrature.h"

#include <algorithm>
#include <array>

#include "frame/stop.h"

namespace quirval {
namespace {

template <std::size_t count>
using Rule = std::array<GaussPoint, count>;

constexpr Rule<1> centre(double weight) { return {{{{1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0}, weight}}}; }

/// The three points that have the coordinate `b` twice.
constexpr Rule<3> on_medians(double b, double weight, double shz = 0.0) {
  // The coordinates must sum to 1: b = 0.2 gives a = 0.6.
  const double a = 1.0 - b - b;
  return {{{{a, b, b}, weight, shz}, {{b, a, b}, weight, shz}, {{b, b, a}, weight, shz}}};
}

// Takes all six orderings of three different coordinates. Their sum is not enforced here, so p + q
// + r must already be 1.
constexpr Rule<6> off_medians(double p, double q, double r, double weight) {
  return {{{{p, q, r}, weight},
           {{p, r, q}, weight},
           {{r, p, q}, weight},
           {{q, p, r}, weight},
           {{r, q, p}, weight},
           {{q, r, p}, weight}}};
}

template <std::size_t... counts>
constexpr auto joined(const Rule<counts>&... groups) {
  Rule<(counts + ...)> rule;
  // The fold runs from left to right and moves `next` past each group, so the points keep the
  // order of the arguments.
  auto next = rule.begin();
  ((next = std::copy(groups.begin(), groups.end(), next)), ...);
  return rule;
}

constexpr auto degree1 = centre(1.0);
constexpr auto degree2 = on_medians(1.0 / 6.0, 1.0 / 3.0);
// The weights sum to 1, as -0.5625 + 3 * 0.520833 shows. With the negative one at the centre, a
// weighted mean can leave the range of its values.
constexpr auto degree3 = joined(centre(-27.0 / 48.0), on_medians(0.2, 25.0 / 48.0));
constexpr auto degree4 =
    joined(on_medians(0.445948490915965, 0.22338158967801), on_medians(0.091576213509771, 0.109951743655322));
constexpr auto degree5 = joined(centre(0.225), on_medians(0.47014206410511505, 0.13239415278850616),
                                on_medians(0.10128650732345634, 0.1259391805448272));
constexpr auto degree6 =
    joined(on_medians(0.063089014491502, 0.050844906370206), on_medians(0.24928674517091, 0.116786275726378),
           off_medians(0.636502499121399, 0.310352451033785, 0.053145049844816, 0.08285107561837467));
constexpr std::span<const GaussPoint> triangle_rules[] = {degree1, degree2, degree3, degree4, degree5, degree6};

/// The rule of degree 2 at the two Gauss-Legendre heights, (1 ∓ 1/√3) / 2.
constexpr auto prism_rule =
    joined(on_medians(1.0 / 6.0, 1.0 / 6.0, 0.21132486540518708), on_medians(1.0 / 6.0, 1.0 / 6.0, 0.7886751345948129));

}  // namespace

std::span<const GaussPoint> char_gauss(int ngauss, Discretisation ielm) {
  if (ielm == Discretisation::linear) {
    // No two of these rules have the same number of points, so the count alone identifies one.
    for (const auto rule : triangle_rules)
      if (std::ssize(rule) == ngauss) return rule;
  }
  if (ielm == Discretisation::prism && std::ssize(prism_rule) == ngauss) return prism_rule;
  fail({.fr = "CHAR_WEAK : OPTION NON PREVUE :{I6}", .en = "CHAR_WEAK: OPTION NOT IMPLEMENTED:{I6}"}, ngauss);
}

int GaussPoints::size() const {
  return static_cast<int>(rule_.size()) * mesh_.nelem() * (grid_ ? grid_->nplan - 1 : 1);
}

void GaussPoints::fill(int first, PointSpan points) const {
  const int ngauss = static_cast<int>(rule_.size());
  for (int i = 0; i < points.size(); ++i) {
    // The rule point varies fastest, then the triangle, then the layer. With 6 rule points and 40
    // triangles, number 256 is rule point 4 of element 42, which is triangle 2 in layer 1.
    const GaussPoint& gauss = rule_[(first + i) % ngauss];
    const int element = (first + i) / ngauss;
    const Foot foot{.shp = gauss.shp,
                    .shz = gauss.shz,
                    .elt = element % mesh_.nelem(),
                    .eta = static_cast<std::int16_t>(element / mesh_.nelem())};
    points.feet[i] = foot;
    points.positions[i] = grid_ ? mesh_.position(foot, *grid_) : mesh_.position(foot);
  }
}

}  // namespace quirval
