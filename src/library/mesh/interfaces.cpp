/*
 * Makes the values at points and sides shared by subdomains agree: each processor sends its values
 * to its neighbours and merges what it receives. The public functions describe as slabs where the
 * shared values lie in the array, and one routine does the exchange for points and sides alike.
 * Messages hold bare values without indices, so neighbouring processors must make the same calls
 * in the same order and list their shared items in the same order. Without parallel tables the
 * calls do nothing.
 */
#include "library/mesh/interfaces.h"

#include <algorithm>
#include <cmath>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "library/mesh/parallel/message_channel.h"

namespace quirval {
namespace {

constexpr int max_fields = 3;

using Fields = std::span<const std::span<double>>;

/// The values of an array that one exchange covers: `planes` runs of `plane_size`, from `first` on.
struct Slab {
  int first = 0;
  int plane_size = 0;
  int planes = 1;
};

// Local 2 and received -3 give -3 by magnitude, -1 as sum, 2 as maximum and -3 as minimum.
double combine(double local, double received, InterfaceMode mode) {
  switch (mode) {
    case InterfaceMode::largest_magnitude: return std::abs(received) > std::abs(local) ? received : local;
    case InterfaceMode::sum: return local + received;
    case InterfaceMode::maximum: return received > local ? received : local;
    case InterfaceMode::minimum: return received < local ? received : local;
  }
  return local;
}

/// The order of a message: plane, then shared point, then field.
template <class Action>
void for_each_shared(Fields fields, const Slab& slab, std::span<const int> shared, Action action) {
  // `slot` must advance alike in packing and unpacking. With one plane, points {4, 7} and two
  // fields, slots 0 and 1 belong to point 4, 2 and 3 to point 7.
  std::size_t slot = 0;
  for (int plane = 0; plane < slab.planes; ++plane)
    for (const int item : shared)
      for (const std::span<double> field : fields) action(field[slab.first + plane * slab.plane_size + item], slot++);
}

struct Partner {
  int rank = no_processor;
  std::span<const int> shared;
};

Partner partner_of(const ParallelTables::PointNeighbour& neighbour) { return {neighbour.lssend, neighbour.nh_com}; }
Partner partner_of(const ParallelTables::SideNeighbour& neighbour) { return {neighbour.lssesg, neighbour.nh_csg}; }

/// One exchange with every neighbour. All messages are packed before any value changes. Side neighbours borrow the
/// buffers of the point neighbours, of which there are at least as many.
template <class Neighbour>
void parcom_exchange(Fields fields, const Slab& slab, InterfaceMode mode, const std::vector<Neighbour>& neighbours,
                     const ParallelTables& tables) {
  if (fields.empty() || fields.size() > max_fields)
    fail("FALSCHE FREIWERTZAHL BEI KOMMUNIKATION {} AUF PROZESSOR {}", fields.size(), ipid());
  MessageChannel& channel = *tables.channel;
  const int tag = channel.next_tag();

  for (std::size_t i = 0; i < neighbours.size(); ++i) {
    const Partner partner = partner_of(neighbours[i]);
    ParallelTables::PointNeighbour& buffers = tables.neighbours[i];
    // Sized before the receive is posted: resizing later could move the storage that the message
    // arrives in.
    buffers.burecv.resize(partner.shared.size() * fields.size() * slab.planes);
    buffers.busend.resize(buffers.burecv.size());
    channel.post_receive(buffers.burecv, partner.rank, tag);
  }
  // Packing is finished before merging because three subdomains holding 1, 2 and 4 at one point
  // must each reach 7. Had the first already merged the 2, it would send 3 to the third, which
  // would reach 4 + 3 + 2 = 9.
  for (std::size_t i = 0; i < neighbours.size(); ++i) {
    const Partner partner = partner_of(neighbours[i]);
    std::vector<double>& message = tables.neighbours[i].busend;
    for_each_shared(fields, slab, partner.shared, [&](double value, std::size_t slot) { message[slot] = value; });
    channel.post_send(message, partner.rank, tag);
  }
  // Messages are merged in list order, not order of arrival, so the rounding of a sum does not
  // depend on which comes first.
  for (std::size_t i = 0; i < neighbours.size(); ++i) {
    const Partner partner = partner_of(neighbours[i]);
    channel.wait_for_receive(partner.rank);
    const std::vector<double>& message = tables.neighbours[i].burecv;
    for_each_shared(fields, slab, partner.shared,
                    [&](double& value, std::size_t slot) { value = combine(value, message[slot], mode); });
  }
  // The send buffers must stay untouched until the sends end; the next exchange refills them.
  channel.wait_for_sends();
}

void exchange_points(Fields fields, const Slab& slab, InterfaceMode mode, const FeMesh& mesh) {
  parcom_exchange(fields, slab, mode, mesh.parallel->neighbours, *mesh.parallel);
}

void exchange_sides(Fields fields, const Slab& slab, InterfaceMode mode, const FeMesh& mesh) {
  parcom_exchange(fields, slab, mode, mesh.parallel->side_neighbours, *mesh.parallel);
}

bool has_interface(const FeMesh& mesh) { return mesh.parallel && nptir() != 0; }

Slab all_points(const FeMesh& mesh) { return {.plane_size = mesh.base.npoin, .planes = mesh.nplan}; }

// The values at the middles stand behind the `npoin` point values.
void complete_middles(Vector& x, InterfaceMode mode, const FeMesh& mesh) {
  if (x.elm() == Discretisation::quadratic) parcom2_seg({x.column(0).subspan(mesh.npoin)}, mode, mesh);
}

int diagonals_per_side(Discretisation elm) {
  if (elm == Discretisation::prism) return 2;
  if (elm == Discretisation::cut_tetrahedron) return 1;
  fail("UNKNOWN ELEMENT IN PARCOM2_SEG: {}", elm);
}

}  // namespace

void parcom(Vector& x, InterfaceMode mode, const FeMesh& mesh) {
  if (!has_interface(mesh)) return;
  parcom_nodes({x.column(0)}, mode, mesh, mesh.nplan);
  complete_middles(x, mode, mesh);
}

void parcom(Block& x, InterfaceMode mode, const FeMesh& mesh) {
  if (!has_interface(mesh)) return;
  if (x.empty() || x.size() > max_fields)
    fail({.fr = "PARCOM PREVU JUSQU'A 3 VECTEURS", .en = "PARCOM: NO MORE THAN 3 VECTORS"});
  std::array<std::span<double>, max_fields> members;
  for (int k = 0; k < x.size(); ++k) members[k] = x[k].column(0);
  exchange_points(Fields(members).first(x.size()), all_points(mesh), mode, mesh);
  for (int k = 0; k < x.size(); ++k) complete_middles(x[k], mode, mesh);
}

void parcom_boundary(std::span<double> values, InterfaceMode mode, const FeMesh& mesh) {
  if (!has_interface(mesh)) return;
  // `mesh.work.t` is overwritten here, so `values` must not lie in it.
  const std::span<double> at_points(mesh.work.t.data(), mesh.base.npoin);
  const IntVector& nbor = mesh.boundary.nbor;
  // Shared points off the boundary are sent too; they need 0 rather than leftovers, so that a sum
  // stays right.
  std::ranges::fill(at_points, 0.0);
  for (int k = 0; k < mesh.base.npbound; ++k) at_points[nbor[k]] = values[k];
  parcom_nodes({at_points}, mode, mesh);
  for (int k = 0; k < mesh.base.npbound; ++k) values[k] = at_points[nbor[k]];
}

void parcom_nodes(InterfaceFields fields, InterfaceMode mode, const FeMesh& mesh, int nplan) {
  if (mesh.parallel) exchange_points(fields, {.plane_size = mesh.base.npoin, .planes = nplan}, mode, mesh);
}

void parcom2_seg(InterfaceFields fields, InterfaceMode mode, const FeMesh& mesh, const SegmentLayout& layout) {
  if (!mesh.parallel) return;
  const int sides = ixor_nbseg(Discretisation::linear, mesh.disc_table);
  // With `nplan` 0 or 1 there are no layers, and one plane of sides is exchanged.
  const int layers = layout.nplan - 1;
  // `first` walks through the planes of sides, then the runs of one value per point between
  // planes, then the diagonals. With 3 planes, 10 sides, 6 points and prisms, these start at 0,
  // 10, 20, then 30, 36, then 42, 62.
  int first = 0;
  for (int plane = 0; plane < std::max(layout.nplan, 1); ++plane, first += sides)
    exchange_sides(fields, {first, sides}, mode, mesh);
  for (int layer = 0; layer < layers; ++layer, first += mesh.base.npoin)
    exchange_points(fields, {first, mesh.base.npoin}, mode, mesh);
  if (layout.diagonals == Discretisation::none) return;
  for (int layer = 0; layer < layers; ++layer) {
    const int runs = diagonals_per_side(layout.diagonals);
    exchange_sides(fields, {first, sides, runs}, mode, mesh);
    first += runs * sides;
  }
}

}  // namespace quirval
