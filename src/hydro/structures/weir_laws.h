// How much water passes over a weir, and how fast it runs along it.
#pragma once

#include <array>
#include <string_view>

#include "library/friction_law.h"

namespace quirval::hydro {

/// q = μ √(2g) (Z₁ − Zc)^1.5, m²/s.
double weir_free_flow(double upstream, double crest, double mu, double gravity);

/// q = 2.598 μ √(2g) (Z₂ − Zc) √(Z₁ − Z₂), m²/s. It meets the free law where the tail is 2/3 of the head.
double weir_submerged_flow(double upstream, double downstream, double crest, double mu, double gravity);

/// Whether the two levels call for the drowned law: the lower stands at 2/3 of the head over the crest or above.
bool weir_is_drowned(double level_a, double level_b, double crest);

/// The law that the two levels call for, positive from side A to side B, m²/s.
double weir_unit_discharge(double level_a, double level_b, double crest, double mu, double gravity);

/// The discharge over a straight crest, m³/s: √(2g) times the integral of (Z₂ − Zc) √(Z₁ − Z₂) over its drowned part
/// and of μ (Z₁ − Zc)^1.5 over the rest of its wet part.
double weir_segment_discharge(double upstream, double downstream, const std::array<double, 2>& crests, double length,
                              double mu, double gravity);

/// The speed of a uniform flow of depth `head`, m, on `slope`, with the sign of the slope, m/s: √(2 g h |S| / CF), CF
/// that of the law. A law other than those of Chézy, Strickler, Manning and Nikuradse stops the run in the name of
/// `routine`.
double tangential_velocity(FrictionLaw law, double coefficient, double head, double slope, double gravity,
                           std::string_view routine);

/// Water running along a crest over one time step.
struct CrestFlow {
  FrictionLaw law = FrictionLaw::none;
  double coefficient = 0.0;
  double head = 0.0;   ///< the depth over the crest, m
  double slope = 0.0;  ///< the fall of the surface along the crest
  double start = 0.0;  ///< the speed along the crest at the start of the step, m/s
  double dt = 0.0;     ///< s
};

/// The speed along the crest at the end of the step, m/s: the slope pulls the water from its speed at the start, and
/// the bed holds it back by the law's stress at the end of the step. It tends to `tangential_velocity` as the flow
/// settles or the step grows, but answers a change of slope by at most g Δt times that change, where the steady law's
/// answer, u / (2 S), grows without bound as the surface along the crest flattens. A law other than those of Chézy,
/// Strickler, Manning and Nikuradse stops the run in the name of `routine`.
double tangential_velocity_after(const CrestFlow& crest, double gravity, std::string_view routine);

/// How much the speed of `tangential_velocity_after` changes for each unit that its pull, the speed at the start plus
/// g S Δt, changes, the bed's hold included: between 0 and 1.
double tangential_velocity_answer(const CrestFlow& crest, double gravity, std::string_view routine);

}  // namespace quirval::hydro
