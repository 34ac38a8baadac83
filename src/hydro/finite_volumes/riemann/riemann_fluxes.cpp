/*
 * Turns the water of one moment into the sums of the fluxes through the faces of every cell, for
 * five Riemann schemes. The scheme chosen at construction decides which flux functions are handed
 * to a common summation, which sets up the cell states, clears the balance, adds the inner faces
 * and then the open boundary faces. Roe's scheme alone adds wall pressures after that. The cell
 * states are a buffer that each evaluation overwrites, so one object cannot serve two evaluations
 * at once.
 */
#include "hydro/finite_volumes/riemann/riemann_fluxes.h"

#include "hydro/finite_volumes/boundary_states.h"
#include "hydro/finite_volumes/riemann/hllc.h"
#include "hydro/finite_volumes/riemann/roe.h"
#include "hydro/finite_volumes/riemann/surface_fluxes.h"
#include "hydro/finite_volumes/riemann/waf.h"

// The wide loops pass vectors of four doubles between inline functions only.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace quirval::hydro {
namespace {

// A depth equal to `dry` counts as dry. Only the velocities are dropped: the depth stays, and with
// it the pressure of the thin layer.
SideState at_rest_if_dry(SideState side, double dry) {
  if (side.h <= dry) side.un = side.ut = 0.0;
  return side;
}

}  // namespace

RiemannFluxes::RiemannFluxes(const FlowSettings& settings, const CellInterfaces& interfaces)
    : scheme_(settings.finite_volumes.scheme),
      gravity_(settings.forcing.gravity),
      interfaces_(interfaces),
      cells_(interfaces.mesh.npoin) {
  using enum FiniteVolumeScheme;
  // The switch in `evaluate` relies on this test: for a kinetic scheme it would return without
  // touching the balance.
  if (scheme_ != roe && scheme_ != zokagoa && scheme_ != tchamen && scheme_ != hllc && scheme_ != waf)
    fail({.fr = "SCHEMA DES VOLUMES FINIS = {} : CE N'EST PAS UN SCHEMA DE RIEMANN",
          .en = "FINITE VOLUME SCHEME = {}: NOT A RIEMANN SCHEME"},
         static_cast<int>(scheme_));
  // Worked out once, from the mesh as it stands now, and indexed by face number in `hyd_waf`. It
  // fails on a segment no longer than 1e-5 m. For the other schemes the table stays empty and must
  // not be read.
  if (scheme_ == waf) far_nodes_ = seg_neighbors(interfaces);
  leaves_out_rest_pressure_ = scheme_ == zokagoa || scheme_ == tchamen;
}

namespace {

template <class V>
[[gnu::always_inline]] inline void add_hllc_fluxes_in(FluxBalance& balance, const CellInterfaces& interfaces,
                                                      std::span<const CellState> states, double gravity) {
  const double root_g = std::sqrt(gravity);
  add_hydrostatic_fluxes_in_lanes<V>(
      balance, interfaces, states, gravity,
      [](const CellState& left, const CellState& right) {
        // A face is left out only if both cells are dry; one wet side is enough to keep it. The
        // test includes equality, whereas the one within `hllc_flux` is strict.
        return left.h <= single_dry_depth && right.h <= single_dry_depth;
      },
      [ root_g, gravity ](const LaneSides<V>& left, const LaneSides<V>& right)
          __attribute__((always_inline)) { return hllc_flux(left, right, root_g, gravity); },
      {});
}

// The attribute allows AVX instructions in this function alone. The template is always inlined, so
// its loop is compiled here with them, while the rest of the program still runs on a processor
// without AVX.
[[gnu::target("avx")]] void add_hllc_fluxes_wide(FluxBalance& balance, const CellInterfaces& interfaces,
                                                 std::span<const CellState> states, double gravity) {
  add_hllc_fluxes_in<WideLanes>(balance, interfaces, states, gravity);
}

}  // namespace

void add_hllc_fluxes(FluxBalance& balance, const CellInterfaces& interfaces, std::span<const CellState> states,
                     double gravity, bool wide) {
  // The choice is made at run time, so a caller that passes `wide` itself must have checked the
  // processor: without AVX the wide loop would stop on an illegal instruction.
  if (wide)
    add_hllc_fluxes_wide(balance, interfaces, states, gravity);
  else
    add_hllc_fluxes_in<Lanes>(balance, interfaces, states, gravity);
}

/// Walls get nothing here: the force that they would exert lies along their normal, and the update projects it away.
/// `inner_flux` is an `InterfaceFlux` of a face, or null if `add_inner_fluxes(balance)` adds those of all faces.
template <class InnerFlux, class BoundaryFlux, class AddInnerFluxes>
void RiemannFluxes::sum_fluxes(FluxBalance& balance, const ConservedState& water, const FlowState& state, DryDepths dry,
                               InnerFlux inner_flux, BoundaryFlux boundary_flux, AddInnerFluxes add_inner_fluxes) {
  // This must come before any inner flux: the HLLC lanes and the far cells of WAF read `cells_`
  // directly, and would otherwise see the water of the previous evaluation.
  fill_cell_states(cells_, water, state.flow.zf, dry.inner);
  balance.clear();
  const auto both_dry = [dry](const CellState& left, const CellState& right) {
    return left.h <= dry.inner && right.h <= dry.inner;
  };
  // The branch is settled at compile time because the other one would not compile: a null pointer
  // can be called neither as a face flux nor as `add_inner_fluxes`.
  if constexpr (std::is_same_v<InnerFlux, std::nullptr_t>)
    add_inner_fluxes(balance);
  else
    add_interface_fluxes(balance, interfaces_, cells_, both_dry, inner_flux);
  balance.complete(interfaces_.mesh);

  // None through a dry face.
  const auto through = [&](const BoundaryFace& face, const FaceCondition& condition) -> NormalFlux {
    const int i = face.node;
    const SideState inside = cell_state(water.h[i], water.qu[i], water.qv[i], 0.0, dry_depth).facing(face.normal);
    // An entering state settles the flux by itself, with no Riemann problem against the cell. With
    // g = 9.81, water entering 2 m deep at 1 m/s has a thrust of 2 + 19.62 = 21.62; beside a cell
    // 1 m deep, the centred schemes pass 21.62 − 4.905 = 16.715.
    if (const auto entering = entering_state(condition, inside, face.normal, gravity_)) {
      NormalFlux flux = physical_flux(*entering, gravity_);
      if (leaves_out_rest_pressure_) flux.normal -= 0.5 * gravity_ * inside.h * inside.h;
      return flux;
    }
    SideState outside = boundary_state(condition, inside, face.normal, gravity_);
    if (inside.h <= dry.boundary && outside.h <= dry.boundary) return {};
    const SideState inner = at_rest_if_dry(inside, dry.boundary);
    // A point that takes no share of the discharge passes none: beyond it stands its own cell's mirror image, as
    // beyond a wall. Still water of the cell's depth there would give the water that runs in past it a reservoir to
    // draw from, and more than the prescribed discharge would enter.
    const bool takes_nothing = condition.velocity_imposed() && !condition.depth_imposed() && outside.un == 0.0;
    // With the velocity imposed and the depth free, `meeting_discharge` is given the mass flux as
    // a function of the outside state. That function uses the same `boundary_flux` and the same
    // treatment of dry water as the final flux below, so the two agree on what a state passes. A
    // dry cell keeps the outside state of the condition.
    if (condition.velocity_imposed() && !condition.depth_imposed() && inside.h > dry.boundary)
      outside = takes_nothing
                    ? SideState{.h = inside.h, .un = -inner.un, .ut = inner.ut, .z = inside.z}
                    : meeting_discharge(outside, dry_bed_outflow(inner, gravity_), [&](const SideState& side) {
                        return boundary_flux(face, condition, inner, at_rest_if_dry(side, dry.boundary)).mass;
                      });
    NormalFlux flux = boundary_flux(face, condition, inner, at_rest_if_dry(outside, dry.boundary));
    // The mirror image may leave a rounding error in the mass, and a dry cell has no mirror image
    // at all. The pressure in `flux.normal` is kept.
    if (takes_nothing) flux.mass = 0.0;
    return flux;
  };
  const MeshBoundary& contour = interfaces_.mesh.boundary;
  // The faces are gone through twice: first with the conditions as given, for the masses from
  // which the factors come, then with the scaled conditions, for the balance. `through` changes
  // nothing, so the first pass leaves no trace.
  const std::vector<double> factors = outflow_factors(
      state, contour, interfaces_.boundary,
      [&](const BoundaryFace& face, const FaceCondition& condition) { return through(face, condition).mass; });
  for_each_open_face(state, contour, interfaces_.boundary,
                     [&](int k, const BoundaryFace& face, const FaceCondition& condition, int liquid) {
                       // A face without a liquid boundary number, or with one beyond the end of
                       // `factors`, keeps its condition unscaled.
                       const double factor = liquid >= 0 && liquid < std::ssize(factors) ? factors[liquid] : 1.0;
                       balance.add_outflow(k, face, through(face, scaled(condition, factor)));
                     });
}

template <InterfaceFlux (*flux)(const SideState&, const SideState&, double)>
void RiemannFluxes::sum_two_sided_fluxes(FluxBalance& balance, const ConservedState& water, const FlowState& state,
                                         DryDepths dry) {
  const double g = gravity_;
  sum_fluxes(
      balance, water, state, dry,
      [g](int, const SideState& left, const SideState& right) { return flux(left, right, g); },
      [g](const BoundaryFace&, const FaceCondition&, const SideState& inside, const SideState& outside) {
        // The inside is the left side of a boundary face, so its share is `leaving`; there is no
        // cell outside to receive `entering`.
        return flux(inside, outside, g).leaving;
      });
}

void RiemannFluxes::flux_roe(FluxBalance& balance, const ConservedState& water, const FlowState& state) {
  // `roe_flux` takes a side no deeper than `dry_depth` as empty, so the inner faces are left out
  // at that same depth.
  sum_two_sided_fluxes<roe_flux>(balance, water, state, {dry_depth, dry_depth});
  for (int k = 0; k < std::ssize(interfaces_.boundary); ++k) {
    const auto end = boundary_end(state, interfaces_.mesh.boundary, k);
    // Walls count, and so do the ends of open boundaries, whose wall part is a face of its own in
    // `end->wall`.
    if (!end && !face_condition(state, k).wall()) continue;
    const BoundaryFace& face = end ? end->wall : interfaces_.boundary[k];
    const int i = face.node;
    const SideState side = cell_state(water.h[i], water.qu[i], water.qv[i], 0.0, 1e-100).facing(face.normal);
    // The normal points into the wall, hence the minus sign: the wall pushes the water back. With
    // g = 9.81, still water 2 m deep presses with 19.62, so a face of 10 m adds −196.2 along its
    // normal.
    balance.add(i, {.normal = roe_wall_pressure(side, gravity_)}, face.normal, -face.length);
  }
}

void RiemannFluxes::flux_hllc(FluxBalance& balance, const ConservedState& water, const FlowState& state) {
  const double g = gravity_, root_g = std::sqrt(g);
  const auto level_flux = [g, root_g](const SideState& left, const SideState& right) {
    return hllc_flux(left, right, wave_speeds(left, right, root_g), g);
  };
  sum_fluxes(
      balance, water, state, {}, nullptr,
      [&](const BoundaryFace&, const FaceCondition&, const SideState& inside, const SideState& outside) {
        return level_flux(inside, outside);
      },
      [&](FluxBalance& sums) { add_hllc_fluxes(sums, interfaces_, cells_, g, wide_lanes_); });
}

void RiemannFluxes::hyd_waf(FluxBalance& balance, const ConservedState& water, const FlowState& state) {
  const double g = gravity_, dt = state.clock.flow_time_step;
  const Vector& dthaut = interfaces_.dthaut;
  const auto inner_flux = [&](int s, const SideState& left, const SideState& right) {
    const Interface& face = interfaces_.face(s);
    // The far cells stand on the face's bottom too, as the two sides do, so that the jumps that the limiter compares
    // are those of the surface: on a slope the depths of a uniform flow would not jump at all.
    const double bottom = std::max(left.z, right.z);
    // For a face between bottoms at 1 m and 2 m, a far cell 3 m deep on a bottom at 0.5 m counts
    // as 3.5 − 2 = 1.5 m deep. One whose surface lies below 2 m counts as 0, not as a negative
    // depth.
    const auto raised = [bottom](SideState far) {
      far.h = std::max(0.0, far.h + far.z - bottom);
      return far;
    };
    // Entry 0 lies beyond the left node and entry 1 beyond the right one. Where `far_node` finds
    // no candidate it gives the node across the face, so the far state is then that of the
    // opposite cell.
    const WafStencil stencil{raised(cells_[far_nodes_[s][0]].facing(face.normal)),
                             raised(cells_[far_nodes_[s][1]].facing(face.normal)),
                             dt / face_width(interfaces_.mesh, face)};
    return hydrostatic_flux(left, right, g,
                            [&](const SideState& a, const SideState& b) { return waf_flux(a, b, stencil, g); });
  };
  const auto boundary_flux = [&](const BoundaryFace& face, const FaceCondition& condition, const SideState& inside,
                                 const SideState& outside) {
    WafStencil stencil{inside, outside, dt / dthaut[face.node]};
    // As first set, each side is its own far cell, and the jumps beyond the face are zero.
    // Swapped, they are the face's own jump reversed: with 2 m inside and 1.5 m outside, the
    // face's jump is −0.5 and both outer ones are +0.5.
    if (!condition.depth_imposed()) std::swap(stencil.far_left, stencil.far_right);
    return waf_flux(inside, outside, stencil, g);
  };
  sum_fluxes(balance, water, state, {}, inner_flux, boundary_flux);
}

void RiemannFluxes::evaluate(FluxBalance& balance, const ConservedState& water, const FlowState& state) {
  switch (scheme_) {
    case FiniteVolumeScheme::zokagoa:
      // The depth at which `zz_segment_flux` itself lets a side give no water, so that the faces
      // left out are those that could pass none.
      return sum_two_sided_fluxes<zz_segment_flux>(balance, water, state, {zokagoa_dry_depth, zokagoa_dry_depth});
    case FiniteVolumeScheme::tchamen: return sum_two_sided_fluxes<tch_segment_flux>(balance, water, state, {});
    case FiniteVolumeScheme::hllc: return flux_hllc(balance, water, state);
    case FiniteVolumeScheme::waf: return hyd_waf(balance, water, state);
    case FiniteVolumeScheme::roe: return flux_roe(balance, water, state);
    case FiniteVolumeScheme::kinetic:
    case FiniteVolumeScheme::kinetic_second_order: break;  // refused by the constructor
  }
}

}  // namespace quirval::hydro
