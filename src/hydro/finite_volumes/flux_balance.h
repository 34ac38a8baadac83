// The state of the cells, the sum of the fluxes around each, and the loop over the faces that all schemes share.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "hydro/finite_volumes/cell_interfaces.h"
#include "hydro/finite_volumes/normal_frame.h"

namespace quirval::hydro {

/// The conserved quantities of the cells.
struct ConservedState {
  explicit ConservedState(int npoin) : h(npoin), qu(npoin), qv(npoin) {}

  std::vector<double> h;       ///< m
  std::vector<double> qu, qv;  ///< discharge per unit width, m²/s
};

/// One cell as the fluxes read it.
struct CellState {
  double h = 0.0, u = 0.0, v = 0.0, z = 0.0;
  double root_h = root_of_depth(h);

  SideState facing(const PlaneVector& n) const { return {h, u * n.x + v * n.y, v * n.x - u * n.y, z, root_h}; }
};

/// Water no deeper than `dry` is at rest.
inline CellState cell_state(double h, double qu, double qv, double z, double dry) {
  const double inverse = h > dry ? 1.0 / h : 0.0;
  return {.h = h, .u = qu * inverse, .v = qv * inverse, .z = z};
}

/// With `moving`, marks there with 1 the cells whose water may have a velocity: all but those without a discharge.
void fill_cell_states(std::span<CellState> cells, const ConservedState& state, const Vector& zf, double dry,
                      std::span<std::uint8_t> moving = {});
/// The same, marking in `at_rest` with 1 the cells whose velocities are zeros (of either sign), and with 0 the others;
/// in `settled`, if given, with 1 those whose depth, velocities and bottom keep the bits they had in `cells`.
void fill_cell_states_at_rest(std::span<CellState> cells, const ConservedState& state, const Vector& zf, double dry,
                              std::span<std::uint8_t> at_rest, std::span<std::uint8_t> settled = {});

/// What each cell gains per second.
struct FluxBalance {
  explicit FluxBalance(const FeMesh& mesh)
      : volume(mesh.npoin), x_momentum(mesh.npoin), y_momentum(mesh.npoin), boundary_outflow(mesh.npbound) {}

  /// Zeroes the sums, unless they are still as they were made or the update that read them last has already zeroed
  /// them, and keeps nothing of them: the boundary outflows are zeroed in any case.
  void clear();
  /// The update that reads the sums zeroes them as it goes, in the pass that it makes anyway.
  void mark_cleared() { cleared_ = true; }
  /// Sums over the subdomains. It comes before the boundary fluxes, which every subdomain adds whole.
  void complete(const FeMesh& mesh);

  void add(int node, const NormalFlux& flux, const PlaneVector& n, double length) {
    volume[node] += length * flux.mass;
    x_momentum[node] += length * (n.x * flux.normal - n.y * flux.tangential);
    y_momentum[node] += length * (n.y * flux.normal + n.x * flux.tangential);
  }
  /// The same as adding with the opposite length, to the bit; the products that it shares with an `add` of the other
  /// side of the face are then worked out once.
  void take(int node, const NormalFlux& flux, const PlaneVector& n, double length) {
    volume[node] -= length * flux.mass;
    x_momentum[node] -= length * (n.x * flux.normal - n.y * flux.tangential);
    y_momentum[node] -= length * (n.y * flux.normal + n.x * flux.tangential);
  }

  /// Books what leaves through the face of boundary point `k`.
  void add_outflow(int k, const BoundaryFace& face, const NormalFlux& flux) {
    take(face.node, flux, face.normal, face.length);
    boundary_outflow[k] = face.length * flux.mass;
  }

  /// What leaves through one side of each weir point enters through the other; the cells of both sides give or take
  /// what that changes of their boundary outflow. `spills` [pair] marks the pairs whose upstream side sets it.
  void balance_weir_pairs(std::span<const std::array<int, 2>> pairs, std::span<const char> spills,
                          std::span<const BoundaryFace> faces);

  std::vector<double> volume;                  ///< m³/s
  std::vector<double> x_momentum, y_momentum;  ///< m⁴/s²
  std::vector<double> boundary_outflow;        ///< [boundary point]: m³/s

 private:
  bool cleared_ = true;  ///< the three columns of sums are all 0, as they are made
};

/// Adds `flux(segment, left, right)`, an `InterfaceFlux`, of every face but those between two cells that `passes_none`
/// finds to pass nothing.
template <class PassesNone, class Flux>
[[gnu::flatten]] void add_interface_fluxes(FluxBalance& balance, const CellInterfaces& interfaces,
                                           std::span<const CellState> cells, PassesNone passes_none, Flux flux) {
  const int count = static_cast<int>(interfaces.face_count());
  for (int s = 0; s < count; ++s) {
    const Interface face = interfaces.face(s);
    const CellState &left = cells[face.node[0]], &right = cells[face.node[1]];
    if (passes_none(left, right)) continue;
    const InterfaceFlux through = flux(s, left.facing(face.normal), right.facing(face.normal));
    balance.take(face.node[0], through.leaving, face.normal, face.length);
    balance.add(face.node[1], through.entering, face.normal, face.length);
  }
}

}  // namespace quirval::hydro
