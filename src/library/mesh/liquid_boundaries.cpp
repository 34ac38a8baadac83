#include "library/mesh/liquid_boundaries.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "frame/stop.h"

namespace quirval {
namespace {

/// Hands out the contours in their order, each as its boundary points from its south-west corner.
class ContourWalker {
 public:
  explicit ContourWalker(const FeMesh& mesh) : mesh_(mesh), walked_(mesh.npbound), by_sum_(mesh.npbound) {
    std::iota(by_sum_.begin(), by_sum_.end(), 0);
    std::ranges::stable_sort(by_sum_, {}, [this](int k) { return sum(k); });
    remaining_ = by_sum_;
  }

  /// Empty once all have been walked.
  std::vector<int> next_contour() {
    while (!remaining_.empty() && walked_[remaining_.front()]) remaining_ = remaining_.subspan(1);
    while (!remaining_.empty() && walked_[remaining_.back()]) remaining_ = remaining_.first(remaining_.size() - 1);
    std::vector<int> contour;
    if (remaining_.empty()) return contour;
    for (int k = south_west_corner(); !walked_[k]; k = mesh_.boundary.next(k)) {
      walked_[k] = true;
      contour.push_back(k);
    }
    return contour;
  }

 private:
  double y(int k) const { return mesh_.y[mesh_.boundary.nbor[k]]; }
  double sum(int k) const { return mesh_.x[mesh_.boundary.nbor[k]] + y(k); }

  /// Of the points whose x + y is nearly the smallest, the southernmost.
  int south_west_corner() const {
    const int lowest = remaining_.front();
    const double tolerance = 1e-4 * (sum(remaining_.back()) - sum(lowest));
    int corner = lowest;
    for (const int k : remaining_) {
      if (sum(k) - sum(lowest) >= tolerance) break;
      if (!walked_[k] && y(k) < y(lowest) && std::pair(y(k), k) < std::pair(y(corner), corner)) corner = k;
    }
    return corner;
  }

  const FeMesh& mesh_;
  std::vector<bool> walked_;
  std::vector<int> by_sum_;
  std::span<const int> remaining_;  ///< the part of `by_sum_` that holds all points not yet walked
};

/// One contour with its types. A place counts from its corner, and wraps round.
struct Contour {
  std::span<const int> points;
  std::span<const BoundaryType> lihbor, liubor;

  int size() const { return static_cast<int>(points.size()); }
  int point(int place) const { return points[(place + size()) % size()]; }
  bool solid(int place) const { return lihbor[point(place)] == BoundaryType::wall; }
  bool kind_changes_after(int place) const {
    return lihbor[point(place)] != lihbor[point(place + 1)] || liubor[point(place)] != liubor[point(place + 1)];
  }
};

void check_no_lone_point(const Contour& contour) {
  for (int place = 1; place <= contour.size(); ++place) {
    const bool solid = contour.solid(place);
    if (contour.solid(place - 1) == solid || contour.solid(place + 1) == solid) continue;
    constexpr Text lone_solid{"POINT SOLIDE ENTRE DEUX POINTS LIQUIDES", "SOLID POINT BETWEEN TWO LIQUID POINTS"};
    constexpr Text lone_liquid{"POINT LIQUIDE ENTRE DEUX POINTS SOLIDES", "LIQUID POINT BETWEEN TWO SOLID POINTS"};
    fail({.fr = "\nFRONT2 : ERREUR AU POINT DE BORD {I5}\n         {}",
          .en = "\nFRONT2 : ERROR AT BOUNDARY POINT {I5}\n         {}"},
         contour.point(place) + 1, (solid ? lone_solid : lone_liquid).str());
  }
}

/// One stretch ends at the place `end`, and the next begins at `start`.
struct Cut {
  int end = 0;
  int start = 0;
  bool to_solid = false;
};

/// The cuts in the order of the walk, which takes the second point first and the corner last.
std::vector<Cut> cuts_of(const Contour& contour) {
  const int size = contour.size();
  bool has_wall = false;
  for (int place = 0; place < size; ++place) has_wall = has_wall || contour.solid(place);

  std::vector<Cut> cuts;
  for (int place = 1; place <= size; ++place) {
    if (contour.solid(place)) continue;
    // A change of kind cuts nothing just after a wall, nor just after the corner of a contour that has a wall: the
    // numbers in users' files rely on it.
    if (contour.solid(place + 1)) {
      cuts.push_back({place, place, true});
    } else if (contour.solid(place - 1)) {
      cuts.push_back({place, place, false});
    } else if (contour.kind_changes_after(place) && (place < size || !has_wall)) {
      cuts.push_back({place, place + 1, false});
    }
  }
  return cuts;
}

/// The stretch that follows the last cut wraps round to hold the contour's second point, and comes first.
void add_stretches(BoundaryNumbering& numbering, const Contour& contour) {
  check_no_lone_point(contour);
  const std::vector<Cut> cuts = cuts_of(contour);
  if (cuts.empty()) {
    (contour.solid(0) ? numbering.solid : numbering.liquid)
        .push_back({contour.point(0), contour.point(0), contour.size()});
    return;
  }
  Cut opening = cuts.back();
  opening.start -= contour.size();
  for (const Cut& closing : cuts) {
    (opening.to_solid ? numbering.solid : numbering.liquid)
        .push_back({contour.point(opening.start), contour.point(closing.end), closing.end - opening.start + 1});
    opening = closing;
  }
}

void check_capacity(const BoundaryNumbering& numbering) {
  const auto count = std::max(std::ssize(numbering.liquid), std::ssize(numbering.solid));
  if (count > maxfro)
    fail({.fr = "FRONT2 : DEPASSEMENT DE TABLEAUX\n         AUGMENTER MAXFRO DANS LE CODE APPELANT\n"
                "         A LA VALEUR {}",
          .en = "FRONT2: SIZE OF ARRAYS EXCEEDED\n        INCREASE MAXFRO IN THE CALLING PROGRAM\n"
                "        UP TO THE VALUE {}"},
         count);
}

void print_end(const Text& message, int k, const FeMesh& mesh) {
  const int point = mesh.boundary.nbor[k];
  say(message, k + 1, point + 1);
  say({.fr = " ET DE COORDONNEES : {G16.7}   {G16.7}", .en = " AND COORDINATES: {G16.7}   {G16.7}"}, mesh.x[point],
      mesh.y[point]);
}

void print_stretches(const Text& heading, const std::vector<BoundaryStretch>& stretches, const FeMesh& mesh) {
  if (!stretches.empty()) say(heading, stretches.size());
  int number = 0;
  for (const BoundaryStretch& stretch : stretches) {
    say({.fr = "\nFRONTIERE {I3} : ", .en = "\nBOUNDARY {I3} : "}, ++number);
    print_end({.fr = " DEBUT AU POINT DE BORD {I6} , DE NUMERO GLOBAL {I8}",
               .en = " BEGINS AT BOUNDARY POINT: {I6} , WITH GLOBAL NUMBER: {I8}"},
              stretch.first, mesh);
    print_end({.fr = " FIN AU POINT DE BORD {I6} , DE NUMERO GLOBAL {I8}",
               .en = " ENDS AT BOUNDARY POINT: {I6} , WITH GLOBAL NUMBER: {I8}"},
              stretch.last, mesh);
  }
}

void print_numbering(const BoundaryNumbering& numbering, int islands, const FeMesh& mesh) {
  if (islands > 0)
    say({.fr = "\nIL Y A {I3} ILE(S) DANS LE DOMAINE", .en = "\nTHERE IS {I3} ISLAND(S) IN THE DOMAIN"}, islands);
  print_stretches({.fr = "\nIL Y A {I3} FRONTIERE(S) LIQUIDE(S) :", .en = "\nTHERE IS {I3} LIQUID BOUNDARIES:"},
                  numbering.liquid, mesh);
  print_stretches({.fr = "\nIL Y A {I3} FRONTIERE(S) SOLIDE(S) :", .en = "\nTHERE IS {I3} SOLID BOUNDARIES:"},
                  numbering.solid, mesh);
}

}  // namespace

BoundaryNumbering front2(const FeMesh& mesh, std::span<const BoundaryType> lihbor, std::span<const BoundaryType> liubor,
                         bool print) {
  BoundaryNumbering numbering;
  ContourWalker walker(mesh);
  int contours = 0;
  for (auto points = walker.next_contour(); !points.empty(); points = walker.next_contour(), ++contours)
    add_stretches(numbering, {points, lihbor, liubor});
  check_capacity(numbering);

  numbering.numliq.assign(mesh.npbound, no_liquid_boundary);
  for (int number = 0; number < std::ssize(numbering.liquid); ++number) {
    const BoundaryStretch& stretch = numbering.liquid[number];
    for (int k = stretch.first, filled = 0; filled < stretch.length; k = mesh.boundary.next(k), ++filled)
      numbering.numliq[k] = number;
  }
  if (print) print_numbering(numbering, contours - 1, mesh);
  return numbering;
}

}  // namespace quirval
