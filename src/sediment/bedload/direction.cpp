/*
 * Turns the direction of the current into that of the bedload of one class and expresses the
 * effect of slopes as a coefficient. follow_current starts from the velocity, bedload_effpnt
 * copies such a direction and bends it down the bed slope, and secondary_current_deviation adds a
 * cross-current stress in place. The last two read the cosine, sine and coefficient left by an
 * earlier step, and take slopes that NodalGradient must have computed beforehand.
 */
#include "sediment/bedload/direction.h"

#include <algorithm>
#include <cmath>

#include "frame/numerics/constants.h"
#include "library/elements/vectors/vector.h"
#include "library/mesh/interfaces.h"
#include "library/objects/vector_ops.h"

namespace quirval::sediment {
namespace {

// Compared with speeds, squared speeds and stresses alike; against a squared speed it cuts off at
// 1e-6 m/s.
constexpr double negligible = 1e-12;

double quotient_or_zero(double dividend, double divisor) { return divisor > negligible ? dividend / divisor : 0.0; }

/// Adds −`pull`(1 / θ) ∇z to the direction, θ being the Shields parameter of the whole stress.
template <class Pull>
void deviate(TransportDirection& direction, const NodalGradient& slope, const Vector& tob, double weight, Pull pull) {
  for (int point = 0; point < tob.size(); ++point) {
    // The floor keeps the quotient finite where the bed bears no stress. A weight of 16 N/m² and a
    // stress of 1.6 N/m² make θ = 0.1, so the pull receives 10.
    const double factor = pull(weight / std::max(tob[point], 1e-10));
    const double x = direction.calfa[point] - factor * slope.x[point];
    const double y = direction.salfa[point] - factor * slope.y[point];
    // With the current along x, a factor of 6.67 and a slope of 0.03 along y, (1, −0.2) becomes
    // (0.981, −0.196). The floor leaves a zero vector where the pull exactly cancels the current.
    const double norm = std::max(std::sqrt(x * x + y * y), 1e-10);
    direction.calfa[point] = x / norm;
    direction.salfa[point] = y / norm;
  }
}

/// Soulsby (1997): the threshold of motion on a bed that rises by `along` with the flow and by `across` to its side,
/// over that of a level bed.
double threshold_on_slope(double along, double across, double tan_friction) {
  // A side slope steeper than the friction angle would put a negative number under the root, so it
  // counts as no resistance. A descent of 0.1 along the flow, with a friction tangent of 0.6,
  // gives 0.5 / (0.6 · 1.005) = 0.83.
  const double resistance = std::sqrt(std::max(tan_friction * tan_friction - across * across, 0.0)) + along;
  return std::max(resistance, 0.0) / (tan_friction * std::sqrt(1.0 + along * along + across * across));
}

void slope_coefficient(Vector& coefpn, const TransportDirection& current, const NodalGradient& slope,
                       const SedimentSettings& settings) {
  const auto apply = [&](auto coefficient) {
    for (int point = 0; point < coefpn.size(); ++point) {
      const double cosine = current.calfa[point], sine = current.salfa[point];
      coefpn[point] =
          coefficient(slope.x[point] * cosine + slope.y[point] * sine, slope.x[point] * sine - slope.y[point] * cosine);
    }
  };
  const double beta = settings.bedload.slope_beta;
  const double tan_friction = std::tan(settings.bed.friction_angle * radians_per_degree);
  // Any other formula writes nothing, and the coefficient copied from the current stays. With a
  // beta of 1.3, Koch and Flokstra give 0.87 on a rise of 0.1 and 1.13 on a descent of 0.1.
  if (settings.bedload.slope_formula == SlopeFormula::koch_flokstra)
    apply([=](double along, double) { return std::max(1.0 - beta * along, 0.0); });
  else if (settings.bedload.slope_formula == SlopeFormula::soulsby)
    apply([=](double along, double across) { return threshold_on_slope(along, across, tan_friction); });
}

}  // namespace

TransportDirection::TransportDirection(const FeMesh& mesh)
    : calfa(zero_vector("CALFA", Discretisation::linear, mesh.disc_table)),
      salfa(zero_vector("SALFA", Discretisation::linear, mesh.disc_table)),
      coefpn(zero_vector("COEFPN", Discretisation::linear, mesh.disc_table)) {}

NodalGradient::NodalGradient(const FeMesh& mesh)
    : x(zero_vector("GRADX", Discretisation::linear, mesh.disc_table)),
      y(zero_vector("GRADY", Discretisation::linear, mesh.disc_table)) {}

void NodalGradient::compute(const Vector& field, const SedimentState& state, const FeMesh& mesh) {
  const auto derive = [&](Vector& derivative, const Formula& formula) {
    vector(derivative, '=', formula, Discretisation::linear, {.f = field, .maskel = state.masks.element_mask()}, mesh);
    // Until this sum, a point shared by subdomains holds only the contributions of the local
    // elements.
    parcom(derivative, InterfaceMode::sum, mesh);
    os<"X=XY">({.x = derivative, .y = state.areas.unsv2d});
  };
  derive(x, "GRADF          X");
  derive(y, "GRADF          Y");
}

void follow_current(TransportDirection& direction, const Vector& u, const Vector& v) {
  for (int point = 0; point < direction.calfa.size(); ++point) {
    const double speed = std::sqrt(u[point] * u[point] + v[point] * v[point]);
    // Water at rest still needs a unit vector, which the zero of quotient_or_zero would not give.
    direction.calfa[point] = speed > negligible ? u[point] / speed : 1.0;
    direction.salfa[point] = quotient_or_zero(v[point], speed);
  }
  direction.coefpn.fill(1.0);
}

void bedload_effpnt(TransportDirection& direction, const TransportDirection& current, const NodalGradient& bed_slope,
                    double diameter, const SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh) {
  // The two must be distinct objects: current is read again below, for the slope coefficient and
  // the open boundaries, after direction has been turned.
  direction = current;
  const PhysicalConstants& physics = settings.physics;
  // Submerged weight of a grain per unit area, N/m²; the bed stress divided by it is the Shields
  // parameter.
  const double weight = (physics.sediment_density - physics.water_density) * physics.gravity * diameter;
  const double beta = std::abs(settings.bedload.deviation_beta);
  if (settings.bedload.deviation_formula == DeviationFormula::koch_flokstra)
    deviate(direction, bed_slope, state.shear.tob, weight, [](double inverse) { return 2.0 / 3.0 * inverse; });
  else if (settings.bedload.deviation_formula == DeviationFormula::talmon)
    deviate(direction, bed_slope, state.shear.tob, weight, [=](double inverse) { return std::sqrt(inverse) / beta; });
  slope_coefficient(direction.coefpn, current, bed_slope, settings);

  for (int k = 0; k < mesh.npbound; ++k) {
    const BoundaryType type = state.boundary.liqbor[k];
    if (type != BoundaryType::prescribed && type != BoundaryType::free) continue;
    const int point = mesh.boundary.nbor[k];
    direction.calfa[point] = current.calfa[point];
    direction.salfa[point] = current.salfa[point];
    direction.coefpn[point] = 1.0;
  }
}

void secondary_current_deviation(TransportDirection& direction, const NodalGradient& surface_slope,
                                 const SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh) {
  const double alpha = settings.bedload.secondary_currents_alpha;
  // An alpha of 0 or less switches the helical stress off, but the loop still runs and sets
  // direction and coefficient to 0 where the stress is negligible.
  const double scale = alpha > 0.0 ? 7.0 * settings.physics.water_density * settings.physics.gravity / alpha : 0.0;
  const auto clipped = [](double component) { return std::clamp(component, -1.0, 1.0); };
  for (int point = 0; point < mesh.npoin; ++point) {
    const double u = state.water.u2d[point], v = state.water.v2d[point], tob = state.shear.tob[point];
    // Surface slope across the current, divided by the speed; the products with v and −u below
    // restore that speed. For u = 2, v = 0 and a surface rising by 0.001 along y, the tilt is
    // 0.0005 and the added stress points to −y, the low side.
    const double tilt = quotient_or_zero(u * surface_slope.y[point] - v * surface_slope.x[point], u * u + v * v);
    const double helical = 0.5 * scale * tilt * state.water.hn[point] * state.shear.cf[point];
    const double x = tob * direction.coefpn[point] * direction.calfa[point] + helical * v;
    const double y = tob * direction.coefpn[point] * direction.salfa[point] - helical * u;
    const double resultant = std::sqrt(x * x + y * y);
    const double cosine = quotient_or_zero(x, resultant), sine = quotient_or_zero(y, resultant);
    if (std::abs(cosine) > 1.0 || std::abs(sine) > 1.0) say("NOT ACCEPTABLE BORDER CROSSING {}", point + 1);
    direction.calfa[point] = clipped(cosine);
    direction.salfa[point] = clipped(sine);
    // The resultant already contains the earlier coefficient, so this replaces it without losing
    // the slope effect. A second call would add the helical stress again.
    direction.coefpn[point] = quotient_or_zero(resultant, tob);
  }
  // Only the coefficient is reset here; the direction stays turned, unlike at the open boundaries
  // in bedload_effpnt.
  for (int k = 0; k < mesh.npbound; ++k)
    if (state.boundary.liebor[k] == BoundaryType::prescribed) direction.coefpn[mesh.boundary.nbor[k]] = 1.0;
}

}  // namespace quirval::sediment
