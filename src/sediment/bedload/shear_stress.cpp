/*
 * Renews the stresses at the bed in a fixed chain: grain roughness, friction coefficient and total
 * roughness, current stress, wave stress, then the share that acts on the grains. Each step reads
 * from the shared shear fields what earlier ones wrote, so the order matters. Friction and
 * roughness are found in either direction: a predicted roughness gives the friction, or a known
 * friction gives the roughness. The wave velocities must already be in place when waves are on.
 */
#include "sediment/bedload/shear_stress.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frame/stop.h"
#include "library/objects/vector_ops.h"
#include "sediment/bedload/roughness.h"

namespace quirval::sediment {
namespace {

using std::numbers::pi;

/// The roughness for which cf = 2 (κ / ln(12 h / ks))², but no less than that of the grains.
void roughness_from_friction(ShearFields& shear, const Vector& depth, double zero) {
  for (int point = 0; point < depth.size(); ++point) {
    // A larger coefficient means a rougher bed: as `cf` grows, the logarithm shrinks and `ks`
    // rises towards 12 h. The floor on `cf` avoids a division by zero.
    const double log_ratio = karman_constant * std::sqrt(2.0 / std::max(shear.cf[point], zero));
    shear.ks[point] = std::max(12.0 * depth[point] * std::exp(-log_ratio), shear.ksp[point]);
  }
}

void friction_and_roughness(SedimentState& state, const SedimentSettings& settings, const FlowFields& flow) {
  ShearFields& shear = state.shear;
  const Vector& depth = state.water.hn;
  if (settings.friction.roughness_predictor) {
    // Must come before the friction law, which takes the new `ks` as its coefficient. The flow
    // then gets the same roughness for its own friction.
    ks_dunaris(state, settings);
    coefro(shear.cf, depth, settings.friction.friction_law, shear.ks, settings.physics);
    if (settings.flow_coupled()) std::ranges::copy(shear.ks, flow.chestr->begin());
    return;
  }
  // In a coupled run the flow's coefficient is taken as it is, so both modules feel the same
  // friction; alone, it comes from the law.
  if (settings.flow_coupled())
    std::copy_n(flow.cf->begin(), shear.cf.size(), shear.cf.begin());
  else
    coefro(shear.cf, depth, settings.friction.friction_law, shear.chestr, settings.physics);
  roughness_from_friction(shear, depth, settings.physics.sed_zero);
}

void wave_stress(SedimentState& state, double density) {
  ShearFields& shear = state.shear;
  for (int point = 0; point < shear.fw.size(); ++point) {
    const double uw = state.waves.uw[point];
    shear.fw[point] = wave_friction_factor(uw, state.waves.tw[point], state.water.hn[point], shear.cf[point]);
    shear.tobw[point] = 0.5 * density * shear.fw[point] * uw * uw;
  }
}

/// The friction coefficient of the grains alone; 0 where they stand out of the water.
double flat_bed_friction(double depth, double ksp) {
  // Past this test the logarithm exceeds ln 12 = 2.48, so the division is sound and the result
  // stays below 0.052.
  if (depth <= ksp) return 0.0;
  const double skin = std::log(12.0 * depth / ksp);
  return 0.32 / (skin * skin);
}

/// The same among ripples: the skin weighs three quarters in a geometric mean, the ripples one.
double rippled_bed_friction(double depth, double ksp, double ksr) {
  if (depth <= std::max(ksp, ksr)) return 0.0;
  const double skin = std::log(12.0 * depth / ksp);
  return 0.32 / std::sqrt(skin * skin * skin * std::log(12.0 * depth / ksr));
}

// `mu` is the skin friction over the total, and 0 where the total is negligible. With `ksr` equal
// to `ksp`, the options for ripples and for a flat bed agree.
void skin_friction_ratio(ShearFields& shear, const Vector& depth, SkinFriction option, double zero) {
  const auto share_of = [&](auto skin_friction) {
    for (int point = 0; point < depth.size(); ++point)
      shear.mu[point] = shear.cf[point] > zero ? skin_friction(point) / shear.cf[point] : 0.0;
  };
  switch (option) {
    case SkinFriction::total: return shear.mu.fill(1.0);
    case SkinFriction::flat_bed: return share_of([&](int i) { return flat_bed_friction(depth[i], shear.ksp[i]); });
    case SkinFriction::ripples:
      return share_of([&](int i) { return rippled_bed_friction(depth[i], shear.ksp[i], shear.ksr[i]); });
  }
}

}  // namespace

double orbital_velocity(double height, double period, double depth, double gravity) {
  if (height <= 0.0 || period <= 0.0 || depth <= 0.0) return 0.0;
  // This is ω² h / g, the value that kh takes in deep water.
  const double y = 4.0 * pi * pi / gravity * depth / (period * period);
  double series = 0.0;
  // Horner's scheme, so the coefficients run from the highest power down and end with the constant
  // 1.
  for (const double term : {0.00011, 0.00039, 0.00171, 0.00654, 0.02174, 0.0632, 0.16084, 0.3555, 0.66667, 1.0})
    series = series * y + term;
  // For small y the series tends to 1 and kh to √y, the shallow-water limit. Beyond 10 the
  // hyperbolic sine exceeds 11000 and the velocity is set to 0.
  const double kh = std::sqrt(y * y + y / series);
  return kh <= 10.0 ? pi * height / (period * std::sinh(kh)) : 0.0;
}

void calcuw(WaveFields& waves, const Vector& depth, double gravity) {
  for (int point = 0; point < waves.uw.size(); ++point)
    waves.uw[point] = orbital_velocity(waves.hw[point], waves.tw[point], depth[point], gravity);
}

void coefro(Vector& cf, const Vector& depth, FrictionLaw law, const Vector& chestr, const PhysicalConstants& physics) {
  // Checks the whole field before writing any coefficient. The message counts points from 1.
  for (int point = 0; point < cf.size(); ++point)
    if (chestr[point] <= 0.0) fail("FROTTEMENT NON DEFINI DANS COEFRO AU POINT {}", point + 1);

  const double g = physics.gravity, floor = physics.depth_threshold;
  const auto apply = [&](auto friction) {
    for (int point = 0; point < cf.size(); ++point) cf[point] = friction(depth[point], chestr[point]);
  };
  // Strickler and Manning take the depth no lower than the threshold; Nikuradse takes it bare.
  switch (law) {
    case FrictionLaw::chezy: return apply([=](double, double c) { return chezy(c, g); });
    case FrictionLaw::strickler:
      return apply([=](double h, double c) { return strickler(c, std::cbrt(std::max(h, floor)), g); });
    case FrictionLaw::manning:
      return apply([=](double h, double c) { return manning(c, std::cbrt(std::max(h, floor)), g); });
    case FrictionLaw::nikuradse: return apply([](double h, double c) { return nikuradse(c, h); });
    default:
      fail({.fr = "COEFRO : LOI DE FROTTEMENT INCONNUE :{I6}", .en = "COEFRO: UNKNOWN LAW OF BOTTOM FRICTION: {I6}"},
           law);
  }
}

double wave_friction_factor(double uw, double period, double depth, double cf) {
  // Inverts a logarithmic law with 30 h / e, about 11 h, in place of the 12 h used for `ks`. The
  // floors keep it positive, even on a dry point.
  const double roughness =
      30.0 * std::max(depth, 1e-8) * std::exp(-1.0 - karman_constant * std::sqrt(2.0 / std::max(cf, 1e-10)));
  const double excursion = uw * period / (2.0 * pi);
  // Swart's law gives 0.29 at the limit of 1.59, close to the constant 0.3 used for short
  // excursions. Still water takes the constant too, which avoids a division by a zero excursion.
  return excursion > 1.59 * roughness ? std::exp(5.2 * std::pow(roughness / excursion, 0.19) - 6.0) : 0.3;
}

void tob_dunaris(SedimentState& state, const SedimentSettings& settings, const FlowFields& flow) {
  ShearFields& shear = state.shear;
  const WaterFields& water = state.water;
  const double density = settings.physics.water_density;
  os<"X=CY">({.x = shear.ksp, .y = state.layers.acladm, .c = settings.friction.skin_roughness_ratio});
  // A default for the runs in which nothing predicts ripples; the predictor may overwrite it in
  // the next step.
  os<"X=Y">({.x = shear.ksr, .y = shear.ksp});
  friction_and_roughness(state, settings, flow);

  // The three-dimensional flow supplies its own bed friction, which only needs the density, so
  // `cf` does not enter `tob`. The pointer must be set for this caller.
  if (settings.caller == Caller::flow_3d) {
    for (int point = 0; point < shear.tob.size(); ++point) shear.tob[point] = density * (*flow.bed_friction)[point];
  } else {
    for (int point = 0; point < shear.tob.size(); ++point)
      shear.tob[point] = 0.5 * density * shear.cf[point] * water.unorm[point] * water.unorm[point];
  }
  // Comes after the friction step because the wave factor reads `cf`. Without waves, `fw` and
  // `tobw` are left untouched.
  if (settings.wave_effects) wave_stress(state, density);
  skin_friction_ratio(shear, water.hn, settings.friction.skin_friction_option, settings.physics.sed_zero);
}

}  // namespace quirval::sediment
