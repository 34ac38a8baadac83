/*
 * Takes from one particle what evaporates and what dissolves in a time step. Both processes share
 * the mole sums over its components, lower the component masses, book the loss in `mass_evap` or
 * `mass_diss`, and add up `mass` anew. They rely on `mass` being the sum of the components on
 * entry. Dissolution also hands back the rise in concentration at each vertex, which the caller
 * gathers.
 */
#include "hydro/oil/weathering.h"

#include <algorithm>
#include <cmath>

namespace quirval::hydro {
namespace {

constexpr double gas_constant = 8.206e-5;  // m³ atm / (mol K)

/// kg/mol
double molecular_weight(const OilComponent& component) {
  // Positive for any boiling point, so it can be divided by; 500 K gives about 0.179 kg/mol.
  return (9.494e-7 * component.boiling_t - 1.985e-4) * component.boiling_t + 0.04132;
}

double moles_of(const OilComponent& component) { return component.mass / molecular_weight(component); }
double mass_of(const OilComponent& component) { return component.mass; }

template <class Term>
double over_components(OilParticle& particle, Term term) {
  // The term gets each component by reference and may change it, as the evaporation does.
  double sum = 0.0;
  for (OilComponent& component : particle.ins) sum += term(component);
  for (OilComponent& component : particle.sol) sum += term(component);
  return sum;
}

/// atm. Not a number for a component so light that the temperature exceeds 1.5 times its boiling point.
double vapour_pressure(double boiling_t, double temperature) {
  // At the boiling point the ratio is 1, the exponent vanishes and the pressure is 1 atm.
  const double ratio = temperature / boiling_t;
  return std::exp(std::pow(3.0 - 2.0 * ratio, 0.4133 - 0.2575 * ratio) * (1.0 - 1.0 / ratio) *
                  std::log(82.06 * boiling_t));
}

/// The mass that each vertex would take, as its water tends to `equilibrium`. `swept` is area × transfer × time, m³.
VertexValues dissolving_masses(const ReceivingWater& water, const Barycentric& shp, double equilibrium, double swept) {
  VertexValues masses{};
  for (int i = 0; i < 3; ++i) {
    if (water.volume[i] <= 0.0) continue;
    // The share of the way to equilibrium, from 0 to 1: a swept volume equal to the water's gives
    // 0.63. Water already beyond equilibrium gives nothing back to the slick.
    const double approach = -std::expm1(-swept * shp[i] / water.volume[i]);
    masses[i] = std::max((equilibrium - water.concentration[i]) * water.volume[i] * approach, 0.0);
  }
  return masses;
}

}  // namespace

/// Raoult's law, with the transfer coefficient K = 0.00656 U^0.78 (0.018 / M)^(1/3) in m/s.
void oil_evaporation(OilParticle& particle, double air_speed, double temperature, double dt) {
  const double mean_weight =
      over_components(particle, [](const OilComponent& c) { return c.mass * molecular_weight(c); }) / particle.mass;
  const double transfer = std::pow(air_speed, 0.78) * 0.00656448 * std::cbrt(0.018 / mean_weight);
  // Taken once, before any component shrinks, so that all of them meet the same total of moles.
  const double exposure =
      particle.area * dt * transfer / (gas_constant * temperature * over_components(particle, moles_of));

  particle.mass_evap += over_components(particle, [&](OilComponent& component) {
    const double before = std::max(component.mass, 0.0);
    // A product of 0.693 leaves half of the component.
    const double left = before * std::exp(-exposure * vapour_pressure(component.boiling_t, temperature));
    component.mass = left > 0.0 ? left : 0.0;  // not a number: all of it goes
    return before - component.mass;
  });
  // Summed again rather than reduced by the loss, so it is exactly zero once all components are.
  particle.mass = over_components(particle, mass_of);
}

void oil_dissolution(OilParticle& particle, const OilProperties& oil, std::span<ReceivingWater> waters, double dt) {
  // Fixed before the loop, so a component's mole fraction does not depend on its place in the
  // order.
  const double moles = over_components(particle, moles_of);
  for (int k = 0; k < oil.ncomp_sol(); ++k) {
    OilComponent& component = particle.sol[k];
    ReceivingWater& water = waters[k];
    // Cleared before the early exit: the caller reuses `waters` and would otherwise add the last
    // particle's gain again.
    water.gain = {};
    if (component.mass <= 0.0) continue;

    // With 2 of 10 moles and a solubility of 0.05, the water tends to 0.01.
    const double equilibrium = moles_of(component) / moles * component.solubility;
    const VertexValues masses =
        dissolving_masses(water, particle.foot.shp, equilibrium, particle.area * oil.sol[k].transfer * dt);
    const double wanted = masses[0] + masses[1] + masses[2];
    // The vertices cannot take more than there is: if they want 2, 1 and 1 of a component of 3,
    // each gets three quarters, 1.5, 0.75 and 0.75. A positive mass at a vertex also means that
    // `wanted` is not zero.
    const double dissolved = std::min(wanted, component.mass);
    for (int i = 0; i < 3; ++i)
      if (masses[i] > 0.0) water.gain[i] = masses[i] * (dissolved / wanted) / water.volume[i];
    component.mass -= dissolved;
    particle.mass_diss += dissolved;
  }
  particle.mass = over_components(particle, mass_of);
}

}  // namespace quirval::hydro
