/*
 * Turns conserved depths and discharges into the cell states that the face fluxes read, and keeps
 * the per-cell sums to which those fluxes are added. A balance is cleared, filled by the face
 * loop, summed over the subdomains, given its boundary outflows and last corrected at the weirs.
 * That correction relies on each outflow having been booked already in the volume of its cell.
 */
#include "hydro/finite_volumes/flux_balance.h"

#include <bit>

#include "hydro/structures/weirs.h"
#include "library/mesh/interfaces.h"

namespace quirval::hydro {

void fill_cell_states(std::span<CellState> cells, const ConservedState& state, const Vector& zf, double dry,
                      std::span<std::uint8_t> moving) {
  if (moving.empty()) {
    for (int i = 0; i < std::ssize(cells); ++i) cells[i] = cell_state(state.h[i], state.qu[i], state.qv[i], zf[i], dry);
    return;
  }
  for (int i = 0; i < std::ssize(cells); ++i) {
    const double qu = state.qu[i], qv = state.qv[i];
    cells[i] = cell_state(state.h[i], qu, qv, zf[i], dry);
    // Without a discharge, no velocity; with one, a cell may still be dry.
    moving[i] = static_cast<std::uint8_t>((qu != 0.0) | (qv != 0.0));
  }
}

namespace {

template <bool comparing>
void fill_states_at_rest(std::span<CellState> cells, const ConservedState& state, const Vector& zf, double dry,
                         std::span<std::uint8_t> at_rest, std::span<std::uint8_t> settled) {
  const auto bits = [](double value) { return std::bit_cast<std::uint64_t>(value); };
  for (int i = 0; i < std::ssize(cells); ++i) {
    const CellState cell = cell_state(state.h[i], state.qu[i], state.qv[i], zf[i], dry);
    if constexpr (comparing) {
      // Bits are compared rather than values, so 0.0 and -0.0 count as different here. The old
      // state must be read before it is overwritten below.
      const CellState& was = cells[i];
      settled[i] = static_cast<std::uint8_t>(((bits(cell.h) ^ bits(was.h)) | (bits(cell.u) ^ bits(was.u)) |
                                              (bits(cell.v) ^ bits(was.v)) | (bits(cell.z) ^ bits(was.z))) == 0);
    }
    cells[i] = cell;
    // The shift drops the sign bit, so a velocity of -0.0 counts as rest.
    at_rest[i] = static_cast<std::uint8_t>(((bits(cell.u) | bits(cell.v)) << 1) == 0);
  }
}

}  // namespace

void fill_cell_states_at_rest(std::span<CellState> cells, const ConservedState& state, const Vector& zf, double dry,
                              std::span<std::uint8_t> at_rest, std::span<std::uint8_t> settled) {
  if (settled.empty())
    fill_states_at_rest<false>(cells, state, zf, dry, at_rest, settled);
  else
    fill_states_at_rest<true>(cells, state, zf, dry, at_rest, settled);
}

void FluxBalance::clear() {
  if (!cleared_)
    for (auto* column : {&volume, &x_momentum, &y_momentum}) std::ranges::fill(*column, 0.0);
  std::ranges::fill(boundary_outflow, 0.0);
  // The flag serves one call only: sums are added from here on, so the next call fills the columns
  // again unless `mark_cleared` comes first.
  cleared_ = false;
}

void FluxBalance::complete(const FeMesh& mesh) {
  parcom_nodes({volume, x_momentum, y_momentum}, InterfaceMode::sum, mesh);
}

void FluxBalance::balance_weir_pairs(std::span<const std::array<int, 2>> pairs, std::span<const char> spills,
                                     std::span<const BoundaryFace> faces) {
  for (std::size_t p = 0; p < pairs.size(); ++p) {
    const std::array<int, 2>& pair = pairs[p];
    std::array<double, 2> before{};
    for (const int side : {side_a, side_b})
      if (pair[side] != no_point) before[side] = boundary_outflow[pair[side]];
    balance_weir_pair(boundary_outflow, pair, p < spills.size() && spills[p] != 0);
    // The cell has already given `before`, so only the change is booked: an outflow that goes from
    // 0 to -2 m³/s raises the volume by 2.
    for (const int side : {side_a, side_b})
      if (const int k = pair[side]; k != no_point) volume[faces[k].node] -= boundary_outflow[k] - before[side];
  }
}

}  // namespace quirval::hydro
