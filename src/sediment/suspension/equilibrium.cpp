/*
 * Computes how much sand the flow can hold near the bed, with one of four published formulas.
 * `reference_elevation` must run first with the same `icq`, since the Bijker and van Rijn formulas
 * divide by the height it sets. `equilibrium_concentration` then runs the formula over the points
 * and, except for Bijker, weights the result by the share of the class in the top layer.
 * `start_at_equilibrium` chains the two and turns the near-bed value into a depth mean in place.
 */
#include "sediment/suspension/equilibrium.h"

#include <cmath>

#include "frame/stop.h"
#include "library/objects/vector_ops.h"
#include "sediment/setup/grain_laws.h"
#include "sediment/suspension/profile_laws.h"

namespace quirval::sediment {
namespace {

/// Zyserman and Fredsøe (1994): C = 0.331 x / (1 + 0.72 x), with x = (θ − θc)^1.75.
double zyserman_fredsoe(double excess_shields) {
  // Below the threshold nothing is picked up, and `std::pow` of a negative number to the power
  // 1.75 would be NaN.
  if (excess_shields <= 0.0) return 0.0;
  const double x = std::pow(excess_shields, 1.75);
  // Levels off towards 0.331 / 0.72 = 0.46 under strong stress, so it needs no cap. An excess of 1
  // gives 0.331 / 1.72 = 0.19.
  return 0.331 * x / (1.0 + 0.72 * x);
}

/// Bijker (1971): the bedload, m²/s, moves at 6.34 u* in a layer of height `zref`.
double bijker(double bedload, double shear_velocity, double zref) {
  // The cap of 0.6 keeps the volume fraction below that of packed grains. For 1e-5 m²/s, 0.02 m/s
  // and a height of 0.01 m, the result is 1e-5 / 0.001268 = 0.0079.
  return bedload == 0.0 ? 0.0 : std::min(bedload / (6.34 * shear_velocity * zref), 0.6);
}

/// What the waves add to the square of the speed, m²/s², over a roughness length of 6 mm (Soulsby, 1997).
double wave_stirring(double orbital_velocity, double depth) {
  constexpr double z0 = 0.006;
  // The depth is taken as at least `z0`, so that the logarithm stays finite and does not go below
  // 0 in very thin water.
  const double inverse_root_drag = (std::log(std::max(depth, z0) / z0) - 1.0) / karman_constant;
  return 0.018 * inverse_root_drag * inverse_root_drag * orbital_velocity * orbital_velocity;
}

/// The stress at a Shields parameter of 1, N/m².
double grain_weight(const GrainClass& grain, const PhysicalConstants& physics) {
  return (physics.sediment_density - physics.water_density) * physics.gravity * grain.diameter;
}

/// What the formulas read.
struct SandInFlow {
  const SedimentState& state;
  const SedimentSettings& settings;
  const Vector& zref;
  int grain;

  const GrainClass& sand() const { return settings.classes[grain]; }
  double taup(int point) const { return skin_stress(state.shear, point, settings.physics); }
};

void suspension_fredsoe(Vector& cstaeq, const SandInFlow& in) {
  const double weight = grain_weight(in.sand(), in.settings.physics);
  // Stress over `weight` is the Shields parameter, so the difference from the critical one is the
  // excess that the formula expects.
  for (int point = 0; point < cstaeq.size(); ++point)
    cstaeq[point] = zyserman_fredsoe(in.taup(point) / weight - in.sand().critical_shields);
}

void suspension_bijker(Vector& cstaeq, const SandInFlow& in) {
  // The concentration is derived from the bedload rate of the class, so bedload has to be switched
  // on and computed beforehand.
  if (!in.settings.bedload.charr) fail("SUSPENSION_BIJKER ERROR ON CHARR");
  const PhysicalConstants& physics = in.settings.physics;
  const Vector& bedload = in.state.bedload.of_class[in.grain].norm;
  for (int point = 0; point < cstaeq.size(); ++point) {
    const double taup = in.taup(point);
    // `skin_stress` never returns less than `sed_zero`, so this test catches the points that sit
    // on that floor, where there is no real stress to move grains.
    cstaeq[point] = taup <= physics.sed_zero
                        ? 0.0
                        : bijker(bedload[point], std::sqrt(taup / physics.water_density), in.zref[point]);
  }
}

/// Van Rijn (1984): C = 0.015 d T^1.5 / (zref D*^0.3), with the transport stage T = τ / τc − 1.
void suspension_vanrijn(Vector& cstaeq, const SandInFlow& in) {
  const PhysicalConstants& physics = in.settings.physics;
  const double dstar = dimensionless_diameter(in.sand().diameter, physics);
  if (dstar <= physics.sed_zero) fail("ERROR SUSPENSION_VANRIJN");
  const double critical_stress = in.sand().critical_shields * grain_weight(in.sand(), physics);
  // The constant is rounded to single precision before it is widened. Writing 0.015 as a double
  // would shift the results by less than one part in ten million, enough to break an exact
  // comparison.
  const double scale = double{0.015F} * in.sand().diameter / std::pow(dstar, 0.3);
  for (int point = 0; point < cstaeq.size(); ++point) {
    const double stage = (in.taup(point) - critical_stress) / critical_stress;
    // The product is the stage to the power 1.5: a stress of five times the critical one has a
    // stage of 4 and a factor of 4 × 2 = 8. The test also keeps negative stages out of the square
    // root.
    cstaeq[point] = stage > physics.sed_zero ? scale * stage * std::sqrt(stage) / in.zref[point] : 0.0;
  }
}

/// The suspended part of Soulsby and van Rijn, as a depth mean: C = 0.012 d D*^−0.6 (U − Ucr)^2.4 / (h (Δ g d)^1.2).
/// `copy` may be null; it keeps its values at dry points.
void suspension_sandflow(Vector& cstaeq, Vector* copy, const SandInFlow& in) {
  const PhysicalConstants& physics = in.settings.physics;
  const WaterFields& water = in.state.water;
  const double diameter = in.sand().diameter, dstar = dimensionless_diameter(diameter, physics);
  if (dstar <= physics.sed_zero)
    fail("ERROR SUSPENSION_SANDFLOW:DSTAR = {} {} {} {}", dstar, diameter, physics.water_viscosity, physics.gravity);
  // Must come before the early return and the loop, because points that are dry or below the
  // critical velocity are not written again and rely on this 0.
  cstaeq.fill(0.0);
  const double buoyancy = std::pow(physics.relative_density() * physics.gravity * diameter, 1.2);
  if (buoyancy <= physics.sed_zero) return;

  const double scale = 0.012 * diameter * std::pow(dstar, -0.6) / buoyancy;
  const CriticalVelocity critical_velocity(in.sand());
  for (int point = 0; point < cstaeq.size(); ++point) {
    const double depth = water.hn[point], u = water.u2d[point], v = water.v2d[point];
    if (depth <= physics.sed_zero) continue;
    const double stirring = in.settings.wave_effects ? wave_stirring(in.state.waves.uw[point], depth) : 0.0;
    // Waves add to the square of the current speed, under the root, so they can lift a weak
    // current over the critical velocity.
    const double excess = std::sqrt(u * u + v * v + stirring) - critical_velocity.at(depth);
    if (excess > 0.0) cstaeq[point] = scale * std::pow(excess, 2.4) / depth;
    // Taken before the caller applies the share of the class, which is why the copy holds
    // unweighted values.
    if (copy != nullptr) (*copy)[point] = cstaeq[point];
  }
}

}  // namespace

void reference_elevation(Vector& zref, const ShearFields& shear, ReferenceConcentration icq) {
  using enum ReferenceConcentration;
  switch (icq) {
    case zyserman_fredsoe: return os<"X=Y">({.x = zref, .y = shear.ksp});
    case bijker: return os<"X=Y">({.x = zref, .y = shear.ksr});
    case van_rijn:
    // Both formulas share half of `ks` as their height.
    case soulsby_van_rijn: return os<"X=CY">({.x = zref, .y = shear.ks, .c = 0.5});
  }
  fail({.fr = "SUSPENSION_COMPUTATION :\nFORMULE POUR LA CONCENTRATION DE REFERENCE\nVALEUR NON PREVUE : {I6}",
        .en = "SUSPENSION_COMPUTATION:\nREFERENCE CONCENTRATION FORMULA\nUNEXPECTED VALUE:{I6}"},
       icq);
}

void equilibrium_concentration(Vector& cstaeq, SedimentState& state, const SedimentSettings& settings,
                               const Vector& zref, int grain) {
  const SandInFlow in = {state, settings, zref, grain};
  switch (settings.suspension.icq) {
    case ReferenceConcentration::zyserman_fredsoe:
      settings.traced("SUSPENSION_FREDSOE", "END SUSPENSION_FREDSOE", [&] { suspension_fredsoe(cstaeq, in); });
      break;
    case ReferenceConcentration::bijker:
      settings.traced("SUSPENSION_BIJKER", "END SUSPENSION_BIJKER", [&] { suspension_bijker(cstaeq, in); });
      return;  // the bedload of a class already goes with its share
    case ReferenceConcentration::van_rijn:
      settings.traced("SUSPENSION_VANRIJN", "END SUSPENSION_VANRIJN", [&] { suspension_vanrijn(cstaeq, in); });
      break;
    case ReferenceConcentration::soulsby_van_rijn:
      settings.traced("SUSPENSION_SANDFLOW", "END SUSPENSION_SANDFLOW",
                      [&] { suspension_sandflow(cstaeq, state.prive.empty() ? nullptr : &state.prive[0], in); });
      break;
  }
  // The formulas treat the bed as if it were all of this class. With a share of 0.3, a
  // concentration of 0.1 becomes 0.03.
  os<"X=XY">({.x = cstaeq, .y = state.layers.fractions[grain][0]});
}

void start_at_equilibrium(SedimentState& state, const SedimentSettings& settings, int grain) {
  const PhysicalConstants& physics = settings.physics;
  Vector& concentration = state.cs[grain];
  // Starts from `ksp` to have one value per point; `reference_elevation` then sets the values that
  // count.
  Vector zref = state.shear.ksp;
  reference_elevation(zref, state.shear, settings.suspension.icq);
  equilibrium_concentration(concentration, state, settings, zref, grain);
  if (settings.suspension.icq == ReferenceConcentration::soulsby_van_rijn) return;  // a depth mean already
  // Over the ratio that the deposition takes, so that the water starts where erosion and deposition balance.
  const GrainClass& sand = settings.classes[grain];
  for (int point = 0; point < concentration.size(); ++point) {
    const WaterColumn column = {.depth = state.water.hn[point],
                                .zref = zref[point],
                                .shear_velocity = std::sqrt(state.shear.tob[point] / physics.water_density),
                                .speed = state.water.unorm[point]};
    // `concentration` still holds the value at `zref` here. With a ratio of 5, a near-bed 0.01
    // becomes a depth mean of 0.002. The Rouse ratio is at least 1, so that branch never raises
    // the concentration.
    concentration[point] /= settings.suspension.with_beta_factor
                                ? suspension_betafactor(column, sand, settings, state.clock.dt)
                                : suspension_rouse(column, sand.settling_velocity, physics.sed_zero);
  }
}

}  // namespace quirval::sediment
