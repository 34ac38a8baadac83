// The time step of the finite volumes.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "hydro/finite_volumes/cell_interfaces.h"
#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

/// No time step is computed from a slower wave, m/s.
inline constexpr double least_wave_speed = 0.01;

bool is_kinetic(FiniteVolumeScheme scheme);

/// The points that let a discharge in, and the depth at which it enters: a step over which the discharge rises must
/// stay within the waves of the water that enters, though none has entered yet.
struct EnteringWater {
  std::vector<std::pair<int, int>> points;  ///< node, liquid boundary
  /// m: the critical depth of the largest discharge that a liquid boundary takes in up to a time.
  std::function<double(int boundary, double until)> critical_depth;
};

/// What the explicit diffusion of the velocity allows a variable step: the viscous term of the kinetic schemes takes
/// the velocities at the start of the step, and a step longer than its own bound, about (cell size)² / ν, makes the
/// velocity alternate from point to point and grow.
class ViscousTimeStep {
 public:
  /// `viscosity`, m²/s; `newmark`, the weight of this step's fluxes against the last one's.
  ViscousTimeStep(const CellInterfaces& interfaces, double viscosity, double newmark);

  /// The least over the points of the step that keeps the step times the fastest decay that the diffusion can give
  /// each within `courant` times half the update's limit, for the depths `h`; infinity where no point can need less
  /// than `dt`.
  double step(std::span<const double> h, double courant, double dt) const;
  /// The point that bounds `step`, with its step.
  std::pair<int, double> bounding_point(std::span<const double> h, double courant) const;

 private:
  void rates(std::span<const double> h) const;

  const CellInterfaces& interfaces_;
  double viscosity_;
  double explicit_limit_;  ///< half the largest step times rate of decay that the update keeps stable
  /// [triangle][corner], m²·m⁻²: the area times the sum of the absolute couplings of the corner's basis function.
  std::vector<std::array<double, 3>> couplings_;
  double stiffest_ = 0.0;             ///< the largest over the points of their couplings over their area, 1/m²
  mutable std::vector<double> rate_;  ///< [point], 1/s
};

/// The largest Courant number of a step `dt` over the points wet in `h`, by the measure of `caldt`: `dt` times the
/// speed of the waves and of the water, of velocity (`u`, `v`), over the point's characteristic length. The point, with
/// its number.
std::pair<int, double> largest_courant_number(double dt, std::span<const double> h, std::span<const double> u,
                                              std::span<const double> v, const FlowSettings& settings,
                                              const Vector& dthaut);

/// The Courant time step for the depths `h` and the present velocities, cut so as not to pass the end time and, with
/// `viscous`, bound by the diffusion of the velocity. If the step is fixed, `fixed_step` is checked and returned.
double caldt(double fixed_step, std::span<const double> h, const FlowState& state, const FlowSettings& settings,
             const CellInterfaces& interfaces, const EnteringWater* entering = nullptr,
             const ViscousTimeStep* viscous = nullptr);

}  // namespace quirval::hydro
