// The face loop of the first-order kinetic scheme, in a file of its own: it is built with the scheduling that suits it.
#include "hydro/finite_volumes/face_pairs.h"
#include "hydro/finite_volumes/kinetic/kinetic_fluxes.h"

// The wide loop passes vectors of four doubles between inline functions only.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace quirval::hydro {
namespace {

/// Not even a film: a depth that is exactly 0 on both sides.
constexpr auto without_water = [](const CellState& left, const CellState& right) {
  return left.h == 0.0 && right.h == 0.0;
};

template <class V>
[[gnu::always_inline]] inline void add_first_order_fluxes_in(FluxBalance& balance, const CellInterfaces& interfaces,
                                                             std::span<const CellState> states,
                                                             const BoxDistribution& box, std::span<double> discharges) {
  const auto level_flux = [&box](const LaneSides<V>& left, const LaneSides<V>& right) __attribute__((always_inline)) {
    // The particles of the left side that move along the normal, and those of the right one that move against it.
    const BoxDistribution::LaneMoments<V> outgoing = box.moments(left.root_h, left.un);
    const BoxDistribution::LaneMoments<V> incoming = box.moments(right.root_h, -right.un);
    const V mass = outgoing.mass + -incoming.mass;
    return LaneFlux<V>{mass, outgoing.normal + incoming.normal, mass * (mass >= V{} ? left.ut : right.ut)};
  };
  add_hydrostatic_fluxes_in_lanes<V>(balance, interfaces, states, box.gravity(), without_water, level_flux, discharges);
}

[[gnu::target("avx")]] void add_first_order_fluxes_wide(FluxBalance& balance, const CellInterfaces& interfaces,
                                                        std::span<const CellState> states, const BoxDistribution& box,
                                                        std::span<double> discharges) {
  add_first_order_fluxes_in<WideLanes>(balance, interfaces, states, box, discharges);
}

}  // namespace

void add_first_order_fluxes(FluxBalance& balance, const CellInterfaces& interfaces, std::span<const CellState> states,
                            const BoxDistribution& box, std::span<double> discharges, bool wide) {
  if (wide)
    add_first_order_fluxes_wide(balance, interfaces, states, box, discharges);
  else
    add_first_order_fluxes_in<Lanes>(balance, interfaces, states, box, discharges);
}

}  // namespace quirval::hydro
