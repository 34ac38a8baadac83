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

}  // namespace quirval::hydro
