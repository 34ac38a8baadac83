// The flux balance of the kinetic scheme, at first or second order, with the viscous term.
#pragma once

#include "hydro/finite_volumes/flux_balance.h"
#include "hydro/finite_volumes/kinetic/half_fluxes.h"
#include "hydro/finite_volumes/kinetic/reconstruction.h"
#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

/// Adds to `balance` the first-order kinetic flux, with the hydrostatic reconstruction, of every face but those between
/// two cells without water, and keeps in `discharges`, unless it is empty, what each face passes from left to right,
/// m³/s (0 on the faces left out). With `wide`, which needs a processor that `has_wide_lanes`, the faces go four at a
/// time rather than two, to the same bits.
void add_first_order_fluxes(FluxBalance& balance, const CellInterfaces& interfaces, std::span<const CellState> states,
                            const BoxDistribution& box, std::span<double> discharges, bool wide = has_wide_lanes());

/// A face with an end on the boundary, whose cell keeps the rate at which its faces drain it: which ends those are.
struct DrainedEnds {
  int face;
  bool left, right;
};

/// The fastest rate at which the faces drain the parts of the cells next to them, over the rates given so far, as
/// `std::max` from `fastest` on would make it (a NaN is passed over). `bar` lies under it by enough that a rate whose
/// dividend is below `bar` times its divisor, a normal number, cannot be faster: that rate need not be divided out.
struct FastestDrain {
  double fastest;  ///< 1/s
  double bar = under(fastest);

  void add(double rate) {
    if (fastest < rate) {
      fastest = rate;
      bar = under(rate);
    }
  }
  /// Four roundings under `rate`; 0 (every rate divided) where `rate` is too small to keep its relative precision.
  static double under(double rate) { return rate >= 0x1p-1000 ? rate * (1.0 - 0x1p-50) : 0.0; }
};

class KineticFluxes {
 public:
  /// The interfaces must outlive this object. The increments of the bottom are those of `zf` for the whole run. Only
  /// with `carries_tracers` are the discharges and the depths of the faces kept for the tracers. With `wide`, which
  /// needs a processor that `has_wide_lanes`, the faces of the second order go four at a time rather than two, to the
  /// same bits.
  KineticFluxes(const FlowSettings& settings, const CellInterfaces& interfaces, const Vector& zf, bool carries_tracers,
                bool wide = has_wide_lanes());

  /// The balance of `water`, with the bottom and the boundary conditions of `state`. Returns the time step `dt`, or a
  /// shorter one if the boundaries or the reconstruction need it.
  double flux_kinetic(FluxBalance& balance, const ConservedState& water, const FlowState& state, double dt);

  bool second_order() const { return second_order_; }
  /// m²/s, of the viscous term; 0 without diffusion.
  double viscosity() const { return viscosity_; }
  /// [segment], with tracers only: the discharge from left to right in the last balance, m³/s.
  std::span<const double> fluxte() const { return fluxte_; }
  /// [segment], second order only: the reconstructed depths of the last balance (with tracers only), and the
  /// increments of the bottom.
  std::span<const EndValues> hc() const { return hc_; }
  std::span<const EndValues> dsz() const { return dsz_; }

 private:
  void limit_surface();
  void flucin(FluxBalance& balance);
  void second_order_fluxes(FluxBalance& balance);
  double second_order_time_step() const;
  double kinetic_boundary_fluxes(FluxBalance& balance, const FlowState& state, double dt) const;

  const CellInterfaces& interfaces_;
  BoxDistribution box_;
  bool second_order_;
  double courant_;
  double viscosity_;  ///< m²/s; 0 without diffusion
  bool wide_lanes_;

  std::vector<CellState> cells_;
  std::vector<std::uint8_t> moving_;  ///< [point], first order with viscosity: 1 where the water has a velocity
  std::vector<double> fluxte_;
  FlowGradients gradients_;
  std::vector<EndValues> dsz_, hc_;
  /// [point]: the share of its increments of the surface that a node keeps, so that those of each sign cancel; of the
  /// positive ones if it is positive, of the negative ones if negative (−0 included)
  std::vector<double> share_;
  /// [point], on the boundary only: the fastest at which a face drains its part of the cell, 1/s
  std::vector<double> emptying_rate_;
  std::vector<std::uint8_t> still_;         ///< [point]: 1 where the water and its gradients are at rest
  std::vector<std::uint8_t> settled_;       ///< [point]: 1 where the cell has the bits of the step before
  std::vector<DrainedEnds> boundary_ends_;  ///< in the order of the faces, closed by one beyond them all
  double fastest_drain_ = 0.0;              ///< over every face, 1/s
  /// m/m: the steepest nodal gradient of the surface by which a level surface gives the ends of its faces no rise but
  /// a zero
  double steepest_gradient_ = 0.0;
  bool finite_gradients_ = false;  ///< whether every finite nodal gradient of the surface does so on this mesh
};

}  // namespace quirval::hydro
