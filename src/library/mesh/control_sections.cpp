/*
 * Builds control sections as chains of mesh edges and integrates flows across them. Sections come
 * from a file or from a list of point pairs; both ways go through one `ChainBuilder`, which knows
 * the vertices around each point and either walks between two ends or checks edges that are given.
 * End points carry numbers of the whole mesh, the edges in `liste` numbers of the local one. The
 * integrals run over the local edges, so with several processors each has only its share until
 * `global_flow` adds them up.
 */
#include "library/mesh/control_sections.h"

#include <algorithm>
#include <numeric>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "library/mesh/element_tables.h"

namespace quirval {
namespace {

constexpr std::size_t longest_name = 24;

double squared_distance(const FeMesh& mesh, int point, double x, double y) {
  const double dx = mesh.x[point] - x, dy = mesh.y[point] - y;
  return dx * dx + dy * dy;
}

/// The lowest of equally near points.
int nearest_point(const FeMesh& mesh, double x, double y) {
  int best = 0;
  for (int point = 1; point < mesh.npoin; ++point)
    if (squared_distance(mesh, point, x, y) < squared_distance(mesh, best, x, y)) best = point;
  return best;
}

/// Makes sections whose chains follow the edges of the mesh.
class ChainBuilder {
 public:
  // Packs the vertex lists of all points into one array. A point gets 3 entries for each triangle
  // that holds it, so a triangle adds 9 in all, and a point in two triangles has 6 entries, itself
  // among them twice. The mesh is kept by reference and the routine's name as a view, so both must
  // outlive the builder.
  ChainBuilder(const FeMesh& mesh, std::string_view routine)
      : mesh_(mesh), routine_(routine), first_(mesh.npoin + 1, 0), vertices_(9 * std::size_t(mesh.nelem)) {
    for (int e = 0; e < mesh.nelem; ++e)
      for (int k = 0; k < 3; ++k) first_[mesh.ikle(e, k) + 1] += 3;
    // The counts were stored one place further on, so the running sum turns them into the start of
    // each list, with the total at the end.
    std::partial_sum(first_.begin(), first_.end(), first_.begin());
    // A copy serves as the write positions, since `first_` must keep the starts for `around`.
    std::vector<std::size_t> next = first_;
    for (int e = 0; e < mesh.nelem; ++e)
      for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j) vertices_[next[mesh.ikle(e, k)]++] = mesh.ikle(e, j);
  }

  /// Section `index`, between two points of the whole mesh.
  ControlSection between(int index, int first, int second) const {
    ControlSection section{.end_nodes = {first, second}};
    // With several processors a point that is absent here may belong to another subdomain, so only
    // a single processor can refuse it.
    if (!several_processors())
      for (const int point : section.end_nodes) check_point(index, point);
    const int from = local_node_number(first, mesh_), to = local_node_number(second, mesh_);
    // True if exactly one end is in this subdomain. The chain is then left empty, as it is if
    // neither end is here.
    section.straddles = (from == no_point) != (to == no_point);
    if (from == no_point || to == no_point) return section;

    int point = from;
    // Each edge starts where the last one ended: a walk 4, 7, 9 gives {4, 7} and {7, 9}. At least
    // one step is taken, so two equal ends stop in `step_towards`, where no neighbour can be
    // nearer than distance 0.
    do {
      section.liste.push_back({point, step_towards(point, to)});
      point = section.liste.back()[1];
    } while (point != to);
    return section;
  }

  /// Adds an edge to the chain of section `index`. In a subdomain a chain may have gaps.
  void extend(ControlSection& section, int index, int from, int to) const {
    // Both checks must come before `around`, which uses the point as an index.
    check_point(index, from);
    check_point(index, to);
    // The list around a point contains the point itself, so equal ends need a test of their own.
    if (from == to || std::ranges::count(around(from), to) == 0)
      fail({.fr = "{} : SECTION {} : LES POINTS {} ET {} NE FORMENT PAS UN SEGMENT DU MAILLAGE",
            .en = "{}: SECTION {}: POINTS {} AND {} ARE NOT AN EDGE OF THE MESH"},
           routine_, index + 1, from + 1, to + 1);
    if (!several_processors() && !section.liste.empty() && section.liste.back()[1] != from)
      fail({.fr = "{} : SECTION {} : LE SEGMENT {} {} NE PROLONGE PAS LA CHAINE",
            .en = "{}: SECTION {}: SEGMENT {} {} DOES NOT CONTINUE THE CHAIN"},
           routine_, index + 1, from + 1, to + 1);
    section.liste.push_back({from, to});
  }

 private:
  /// The vertices of the elements around a point, element after element.
  std::span<const int> around(int point) const {
    return std::span(vertices_).subspan(first_[point], first_[point + 1] - first_[point]);
  }

  void check_point(int index, int point) const {
    // The message adds 1 in `long long`, so even the largest `int` does not overflow there.
    if (point < 0 || point >= mesh_.npoin)
      fail({.fr = "{} : SECTION {} : LE POINT {} N'EST PAS DANS LE MAILLAGE",
            .en = "{}: SECTION {}: POINT {} IS NOT IN THE MESH"},
           routine_, index + 1, point + 1LL);
  }

  /// The neighbour nearest to the goal. It must be nearer than the point itself, so every walk ends.
  int step_towards(int point, int goal) const {
    // Squared distances are enough for comparing. As each step strictly lowers the distance to the
    // goal, no point can come up twice in a walk.
    const auto distance = [&](int p) { return squared_distance(mesh_, p, mesh_.x[goal], mesh_.y[goal]); };
    int best = point;
    for (const int neighbour : around(point))
      if (distance(neighbour) < distance(best)) best = neighbour;
    if (best == point)
      fail({.fr = "{} : BLOCAGE DE L'ALGORITHME\nAU POINT {}, EN ALLANT VERS LE POINT {}",
            .en = "{} : ALGORITHM FAILED\nAT POINT {}, ON THE WAY TO POINT {}"},
           routine_, point + 1, goal + 1);
    return best;
  }

  const FeMesh& mesh_;
  std::string_view routine_;
  std::vector<std::size_t> first_;
  std::vector<int> vertices_;
};

// Turns numbers from 1 into indices from 0: 5 becomes 4, while 0 and −3 both become −1, which is
// no valid point. Raising negatives to 0 first keeps the subtraction from overflowing.
std::array<int, 2> read_point_pair(TextInput& file) {
  std::array<int, 2> numbers{};
  file.read(numbers);
  return {std::max(numbers[0], 0) - 1, std::max(numbers[1], 0) - 1};
}

/// A negative mode gives the two ends by number, 0 gives them by position, a positive one lists the edges.
ControlSection read_section(TextInput& file, int mode, int index, const ChainBuilder& chains, const FeMesh& mesh) {
  if (mode < 0) {
    const auto [first, second] = read_point_pair(file);
    return chains.between(index, first, second);
  }
  if (mode == 0) {
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    file.read(x1, y1, x2, y2);
    return chains.between(index, nearest_point(mesh, x1, y1), nearest_point(mesh, x2, y2));
  }
  ControlSection section;
  int segment_count = 0;
  file.read(segment_count);
  for (int j = 0; j < segment_count; ++j) {
    // The points listed here are used as local indices directly, without `local_node_number`.
    const auto [from, to] = read_point_pair(file);
    chains.extend(section, index, from, to);
  }
  return section;
}

/// The vector at `point`, times the left normal of the edge, which is as long as the edge.
double across(const std::array<int, 2>& edge, int point, const Vector& x, const Vector& y, const FeMesh& mesh) {
  // For an edge from (0, 0) to (2, 0) the vector (0, 1) gives 2. Flow from the right of the edge
  // to its left is positive, and swapping the two ends changes the sign.
  const auto [a, b] = edge;
  return x[point] * (mesh.y[a] - mesh.y[b]) + y[point] * (mesh.x[b] - mesh.x[a]);
}

}  // namespace

std::vector<ControlSection> read_sections(TextInput& file, const FeMesh& mesh, std::string_view routine) {
  file.rewind();
  file.skip_lines();
  int count = 0, mode = 0;
  file.read(count, mode);

  const ChainBuilder chains(mesh, routine);
  std::vector<ControlSection> sections;
  for (int index = 0; index < count; ++index) {
    std::string name;
    file.read(name);
    // Cutting comes before trimming, because the cut may leave spaces at the end. For a blank name
    // the search gives `npos`, and adding 1 wraps it to 0, so the whole name is erased.
    name.resize(std::min(name.size(), longest_name));
    name.erase(name.find_last_not_of(' ') + 1);
    sections.push_back(read_section(file, mode, index, chains, mesh));
    // The name is set last, as `read_section` returns a new section without one.
    sections.back().name = std::move(name);
  }
  return sections;
}

std::vector<ControlSection> sections_between(std::span<const int> ctrlsc, const FeMesh& mesh,
                                             std::string_view routine) {
  // An odd count would leave the last point without a partner, and the halved count below would
  // silently drop it.
  if (ctrlsc.size() % 2 != 0)
    fail({.fr = "{} : IL FAUT DEUX POINTS PAR SECTION DE CONTROLE, ET NON {} EN TOUT",
          .en = "{}: EACH CONTROL SECTION NEEDS TWO POINTS, BUT THERE ARE {} IN ALL"},
         routine, ctrlsc.size());
  const ChainBuilder chains(mesh, routine);
  std::vector<ControlSection> sections;
  sections.reserve(ctrlsc.size() / 2);
  // Points 0 and 1 of the list make the first section, 2 and 3 the second. They count from 0,
  // unlike the numbers in the file.
  for (int index = 0; index < std::ssize(ctrlsc) / 2; ++index)
    sections.push_back(chains.between(index, ctrlsc[2 * index], ctrlsc[2 * index + 1]));
  return sections;
}

// The mean of the two ends times the length is exact for a flow that varies linearly along the
// edge. An empty chain gives 0.
double section_flux(const ControlSection& section, const Vector& qx, const Vector& qy, const FeMesh& mesh) {
  double flux = 0.0;
  for (const auto& edge : section.liste)
    flux += 0.5 * (across(edge, edge[0], qx, qy, mesh) + across(edge, edge[1], qx, qy, mesh));
  return flux;
}

double section_discharge(const ControlSection& section, const Vector& h, const Vector& u, const Vector& v,
                         const FeMesh& mesh) {
  double discharge = 0.0;
  for (const auto& edge : section.liste) {
    const auto [a, b] = edge;
    const double qa = across(edge, a, u, v, mesh), qb = across(edge, b, u, v, mesh);
    // Depth and velocity each vary linearly along the edge, and this is the exact integral of
    // their product. Depths 1 and 3 with `qa` = 2 and `qb` = 4 give (2 + 4 · 6 + 12) / 6 = 6.33,
    // where the mean of the end products would give 7.
    discharge += (h[a] * qa + (h[a] + h[b]) * (qa + qb) + h[b] * qb) / 6.0;
  }
  return discharge;
}

// The braces fill the fields by position, so the order of the sums must follow that of the fields.
SectionFlow global_flow(const SectionFlow& share) {
  return {global_sum(share.discharge), global_sum(share.negative_volume), global_sum(share.positive_volume)};
}

}  // namespace quirval
