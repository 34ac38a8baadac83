/*
 * Prepares a subdomain for its exchanges with the others, in two steps.
 * `global_to_local_numbering` inverts `knolg` into `knogl` and renumbers the interface points in
 * place; `parini` then uses these local numbers to list the neighbours, size their buffers and
 * weigh the shared points. The first step must run before the second, and once only, because a
 * second pass would read local numbers as global ones.
 */
#include "library/mesh/parallel/parallel_setup.h"

#include <algorithm>

#include "frame/stop.h"
#include "library/mesh/parallel/message_channel.h"

namespace quirval {
namespace {

constexpr int max_neighbours_each_way = 80;

// Stops the run for a number outside the table or a point that this subdomain lacks, so callers
// can use the result as an index unchecked.
int local_number(const ParallelTables& tables, int global) {
  if (global < 0 || global >= std::ssize(tables.knogl) || tables.knogl[global] == no_point)
    fail({.fr = "LE POINT {} N'EST PAS DANS LE SOUS-DOMAINE {}", .en = "POINT {} IS NOT IN SUBDOMAIN {}"}, global + 1,
         ipid());
  return tables.knogl[global];
}

/// Appends the neighbours above this processor (`step` 1) or below it (−1), the nearest rank first.
void add_point_neighbours(ParallelTables& tables, int step, int nplan) {
  int found = 0;
  for (int rank = ipid() + step; rank >= 0 && rank < nproc(); rank += step) {
    ParallelTables::PointNeighbour neighbour;
    neighbour.lssend = rank;
    for (const ParallelTables::InterfacePoint& shared : tables.nachb)
      if (std::ranges::count(shared.processors, rank) > 0) neighbour.nh_com.push_back(shared.point);
    if (neighbour.nh_com.empty()) continue;
    if (++found > max_neighbours_each_way)
      fail({.fr = "PARINI : NBMAXDSHARE TROP PETIT", .en = "PARINI: NBMAXDSHARE TOO SMALL"});
    // Room for three arrays over all planes, as `nh_com` lists points of the base only: 10 shared
    // points on 4 planes give 120 values.
    neighbour.busend.assign(3 * neighbour.nh_com.size() * nplan, 0.0);
    neighbour.burecv = neighbour.busend;
    tables.neighbours.push_back(std::move(neighbour));
  }
}

std::vector<ParallelTables::SideNeighbour> find_side_neighbours(const ParallelTables& tables) {
  std::vector<ParallelTables::SideNeighbour> neighbours;
  for (int element = 0; element < std::ssize(tables.ifapar); ++element) {
    const std::array<int, 3>& across = tables.ifapar[element].processor;
    if (across == std::array{0, 0, 0}) continue;  // a record that says nothing
    for (int side = 0; side < 3; ++side) {
      if (across[side] < 0 || across[side] == ipid()) continue;
      auto neighbour = std::ranges::find(neighbours, across[side], &ParallelTables::SideNeighbour::lssesg);
      if (neighbour == neighbours.end()) neighbour = neighbours.insert(neighbour, {across[side], {}, {}});
      neighbour->sides.push_back({element, side});
    }
  }
  return neighbours;
}

void weigh_interface_points(FeMesh& mesh) {
  ParallelTables& tables = *mesh.parallel;
  tables.indpu.assign(mesh.base.npoin, no_point);
  tables.fac = allvec("FAC", mesh.richest, mesh.disc_table);
  tables.fac.fill(1.0);
  for (int i = 0; i < std::ssize(tables.nachb); ++i) {
    const auto& [point, processors] = tables.nachb[i];
    // The search skips the first slot, which is taken to be filled. With processors {2, 5, −1,
    // ...} it stops at index 2, so two others share the point and its weight is 1/3; the sharers'
    // weights then add up to one.
    const auto others = std::find(processors.begin() + 1, processors.end(), no_processor) - processors.begin();
    tables.indpu[point] = i;
    tables.fac[point] = 1.0 / static_cast<double>(1 + others);
  }
  // Every point of a vertical is shared as the point at its foot is.
  const auto foot = tables.fac.begin();
  for (int plane = 1; plane < mesh.nplan; ++plane)
    std::copy_n(foot, mesh.base.npoin, foot + static_cast<std::ptrdiff_t>(plane) * mesh.base.npoin);
}

}  // namespace

void global_to_local_numbering(FeMesh& mesh, bool boundary_is_global) {
  ParallelTables& tables = *mesh.parallel;
  const std::span<const int> knolg = std::span(tables.knolg).first(mesh.base.npoin);
  // A table that is already larger keeps its size, but all its old entries are cleared. The
  // subdomain needs at least one point, since the maximum of an empty range is undefined.
  tables.knogl.assign(std::max<std::size_t>(tables.knogl.size(), std::ranges::max(knolg) + 1), no_point);
  for (int point = 0; point < mesh.base.npoin; ++point) tables.knogl[knolg[point]] = point;

  if (boundary_is_global)
    for (int k = 0; k < mesh.base.npbound; ++k) mesh.boundary.nbor[k] = local_number(tables, mesh.boundary.nbor[k]);
  for (ParallelTables::InterfacePoint& shared : tables.nachb) shared.point = local_number(tables, shared.point);
}

void parini(FeMesh& mesh) {
  ParallelTables& tables = *mesh.parallel;
  tables.neighbours.clear();
  add_point_neighbours(tables, 1, mesh.nplan);
  add_point_neighbours(tables, -1, mesh.nplan);

  tables.side_neighbours = find_side_neighbours(tables);
  // Subdomains that share a side also share its two ends, so there cannot be more side neighbours
  // than point neighbours in consistent tables.
  if (tables.side_neighbours.size() > tables.neighbours.size())
    fail("IN PARINI NB_NEIGHB    = {}\n          NB_NEIGHB_SEG= {}", tables.neighbours.size(),
         tables.side_neighbours.size());

  weigh_interface_points(mesh);
  if (!tables.channel) tables.channel = std::make_shared<MessageChannel>();
}

}  // namespace quirval
