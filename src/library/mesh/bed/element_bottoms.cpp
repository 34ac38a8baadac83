#include "library/mesh/bed/element_bottoms.h"

#include <algorithm>
#include <optional>

#include "frame/stop.h"

namespace quirval {
namespace {

constexpr double level_margin = 1e-6;  // m

/// The triangles around a point, counter-clockwise. An open ring runs from boundary to boundary.
struct Ring {
  std::span<const int> elements;
  bool closed = false;

  int size() const { return static_cast<int>(elements.size()); }
};

class Rings {
 public:
  explicit Rings(const FeMesh& mesh) : closed_(mesh.npoin) {
    std::vector<int> start(mesh.npoin, no_element);
    for (int element = 0; element < mesh.nelem; ++element)
      for (int k = 0; k < 3; ++k) start[mesh.ikle(element, k)] = element;
    for (int k = 0; k < mesh.npbound; ++k)
      if (is_element(mesh.boundary.nelbor[k])) start[mesh.boundary.nbor[k]] = mesh.boundary.nelbor[k];

    elements_.reserve(3 * static_cast<std::size_t>(mesh.nelem));
    for (int point = 0; point < mesh.npoin; ++point) walk_around(point, start[point], mesh);
  }

  Ring operator[](int point) const {
    return {std::span(elements_).subspan(first_[point], first_[point + 1] - first_[point]), closed_[point]};
  }

 private:
  void walk_around(int point, int start, const FeMesh& mesh) {
    for (int element = start, count = 1; is_element(element) && !closed_[point]; ++count) {
      if (count > mesh.mxptvs)
        fail({.fr = "TOPOGR : LE NOMBRE DE POINTS VOISINS MAXIMUM\n         TROUVE DANS TOPOGR EST SUPERIEUR A \n"
                    "         LA VALEUR ANNONCEE MXPTVS :{I6}",
              .en = "TOPOGR : THE MAXIMUM NUMBER OF NEIGHBOURS TO\n         A POINT IS GREATER THAN THE VALUE  \n"
                    "         GIVEN BY MXPTVS :{I6}"},
             mesh.mxptvs);
      elements_.push_back(element);
      int vertex = 0;
      while (mesh.ikle(element, vertex) != point) ++vertex;
      element = mesh.ifabor(element, previous_vertex(vertex));
      closed_[point] = element == start;
    }
    first_.push_back(elements_.size());
  }

  std::vector<int> elements_;
  std::vector<std::size_t> first_{0};
  std::vector<bool> closed_;
};

/// The ups and downs of the bottoms along a ring.
struct Profile {
  int runs = 0;                ///< monotone stretches
  bool ends_rising = false;    ///< the direction of the last
  std::array<int, 4> turns{};  ///< the places in the ring where the first four end: peaks and valleys in turn
};

Profile profile_of(const Ring& ring, std::span<const double> zfe) {
  Profile profile;
  for (int i = 0; i < ring.size() - (ring.closed ? 0 : 1); ++i) {
    const double here = zfe[ring.elements[i]], next = zfe[ring.elements[(i + 1) % ring.size()]];
    const bool rising = next > here + level_margin, falling = next < here - level_margin;
    if ((!rising && !falling) || (profile.runs > 0 && rising == profile.ends_rising)) continue;
    if (profile.runs > 0 && profile.runs <= std::ssize(profile.turns)) profile.turns[profile.runs - 1] = i;
    ++profile.runs;
    profile.ends_rising = rising;
  }
  return profile;
}

bool has_too_many_valleys(const Ring& ring, const Profile& profile) {
  return profile.runs > (ring.closed ? 5 : profile.ends_rising ? 4 : 3);
}

/// Raises the places `first` to `last` of a point's ring, round its start if need be, to `level`.
struct Filling {
  int first = 0, last = 0;
  double level = 0.0;
};

/// Two valleys have one peak between them: the higher valley is filled up to it.
template <class Level>
std::optional<Filling> fill_open_ring(const Profile& profile, int size, const Level& z) {
  const bool starts_rising = profile.ends_rising == (profile.runs % 2 == 1);
  const int peak_turn = starts_rising ? 0 : 1;
  if (profile.runs < peak_turn + 2) return std::nullopt;
  const int peak = profile.turns[peak_turn];
  const int before = starts_rising ? 0 : profile.turns[0];
  const int after = profile.ends_rising ? profile.turns[peak_turn + 1] : size - 1;
  return z(after) <= z(before) ? Filling{0, peak - 1, z(peak)} : Filling{peak + 1, size - 1, z(peak)};
}

/// Two valleys have two peaks between them: the higher valley is filled up to the lower peak.
template <class Level>
std::optional<Filling> fill_closed_ring(const Profile& profile, int size, const Level& z) {
  if (profile.runs < 4) return std::nullopt;
  // With four runs the start of the ring is itself a turn.
  const std::array<int, 4> turns =
      profile.runs == 4 ? std::array{0, profile.turns[0], profile.turns[1], profile.turns[2]} : profile.turns;
  const int first_peak = profile.ends_rising ? 0 : 1;
  const int first_valley = 1 - first_peak;
  const int valley = z(turns[first_valley + 2]) <= z(turns[first_valley]) ? first_valley : first_valley + 2;
  return Filling{(turns[(valley + 3) % 4] + 1) % size, (turns[(valley + 1) % 4] + size - 1) % size,
                 std::min(z(turns[first_peak]), z(turns[first_peak + 2]))};
}

std::optional<Filling> plan_filling(int point, const Ring& ring, std::span<const double> zfe) {
  const Profile profile = profile_of(ring, zfe);
  if (has_too_many_valleys(ring, profile))
    fail({.fr = "LE MAILLAGE AUTOUR DU POINT {} EST TROP\nGROSSIER PAR RAPPORT A LA BATHYMETRIE",
          .en = "THE MESH AROUND THE NODE {} HAS TO\nBE REFINED BECAUSE OF THE BATHYMETRY"},
         point + 1);
  const auto z = [&](int place) { return zfe[ring.elements[place]]; };
  return ring.closed ? fill_closed_ring(profile, ring.size(), z) : fill_open_ring(profile, ring.size(), z);
}

/// Whether anything rose.
bool apply(const Filling& filling, const Ring& ring, std::span<double> zfe) {
  bool raised = false;
  for (int place = filling.first;; place = (place + 1) % ring.size()) {
    double& level = zfe[ring.elements[place]];
    if (level < filling.level) {
      level = filling.level;
      raised = true;
    }
    if (place == filling.last) return raised;
  }
}

}  // namespace

void topogr(std::span<double> zfe, std::span<const double> zf, const FeMesh& mesh) {
  for (int element = 0; element < mesh.nelem; ++element)
    zfe[element] = std::max({zf[mesh.ikle(element, 0)], zf[mesh.ikle(element, 1)], zf[mesh.ikle(element, 2)]});

  // Steps within the margin can add up to a valley that no filling removes, so only a real rise earns another pass.
  const Rings rings(mesh);
  std::vector<std::optional<Filling>> fillings(mesh.npoin);
  for (bool raised = true; raised;) {
    for (int point = 0; point < mesh.npoin; ++point) fillings[point] = plan_filling(point, rings[point], zfe);
    raised = false;
    for (int point = 0; point < mesh.npoin; ++point)
      if (fillings[point] && apply(*fillings[point], rings[point], zfe)) raised = true;
  }
}

}  // namespace quirval
