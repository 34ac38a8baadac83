#include "hydro/finite_volumes/time_step.h"

#include <cmath>

#include "frame/parallel.h"
#include "frame/stop.h"

namespace quirval::hydro {
namespace {

/// The least of dthaut · Courant / (√(g h) + |u|). The particles of the kinetic scheme reach √(1.5 g h).
double courant_time_step(std::span<const double> h, const FlowState& state, const FlowSettings& settings,
                         const Vector& dthaut) {
  const double gravity = (is_kinetic(settings.finite_volumes.scheme) ? 1.5 : 1.0) * settings.forcing.gravity;
  const Vector &u = state.flow.u, &v = state.flow.v;
  const double courant = settings.time.desired_courant < 1.0 ? settings.time.desired_courant : 0.9;
  bool warning_due = state.clock.step_listed;
  double dt = 1e12F;
  for (int i = 0; i < dthaut.size(); ++i) {
    if (warning_due && h[i] < 0.0) {
      say("CALDT WARNING : NEGATIVE WATER DEPTH\n SEE NODE: {} FOR EXAMPLE", i + 1);
      warning_due = false;
      continue;
    }
    const double speed = std::sqrt(gravity * std::abs(h[i])) + std::sqrt(u[i] * u[i] + v[i] * v[i]);
    dt = std::min(dt, dthaut[i] * courant / std::max(least_wave_speed, speed));
  }
  return dt;
}

void require_positive(double dt, bool listed) {
  if (dt > 0.0) return;
  if (listed && lng() == Language::french) say("PAS DE TEMPS NEGATIF OU NUL: {}", dt);
  say("PROBABLEMENT A CAUSE D UNE HAUTEUR\nD EAU NULLE PARTOUR ...");
  if (listed && lng() == Language::english) say("NEGATIVE (OR NIL) TIME-STEP: {}", dt);
  fail("PROBABLY DUE TO NIL WATER\nDEPTH EVERYWHERE IN THE DOMAIN ...");
}

double variable_step(double dt, double courant, const FlowClock& clock) {
  if (clock.end_time > 0.0) dt = std::min(dt, clock.end_time);
  const double remaining = clock.end_time - clock.flow_time;
  if (remaining < 0.0)
    fail({.fr = "CALDT: MAUVAIS CHOIX DE PARAMETRES DE TEMPS \nTEMPS ET TEMPS MAX {} {}",
          .en = "CALDT: BAD TIME PARAMETERS\nTIME AND TMAX {} {}"},
         clock.flow_time, clock.end_time);
  if (dt < 1e-12 * remaining)
    fail({.fr = "CALDT: LE PAS DE TEMPS {} EST TROP PETIT POUR ATTEINDRE LA FIN DU CALCUL",
          .en = "CALDT: THE TIME-STEP {} IS TOO SMALL EVER TO REACH THE END OF THE RUN"},
         dt);
  dt = global_min(remaining > 0.0 ? std::min(dt, remaining) : dt);

  if (!clock.step_listed) return dt;
  say({.fr = "PAS DE TEMPS : {}", .en = "TIME-STEP: {}"}, dt);
  if (courant >= 1.0)
    say({.fr = "ATTENTION CFL NON FOURNI OU > 1 !...!\nPAS DE TEMPS (AVEC CFL = 0.9) : {}",
         .en = "WARNING: CFL NOT GIVEN OR >1 !...! \nTIME-STEP (WITH CFL = 0.9): {}"},
        dt);
  return dt;
}

}  // namespace

bool is_kinetic(FiniteVolumeScheme scheme) {
  return scheme == FiniteVolumeScheme::kinetic || scheme == FiniteVolumeScheme::kinetic_second_order;
}

double caldt(double fixed_step, std::span<const double> h, const FlowState& state, const FlowSettings& settings,
             const CellInterfaces& interfaces) {
  const bool variable = settings.time.variable_time_step;
  const double dt = variable ? courant_time_step(h, state, settings, interfaces.dthaut) : fixed_step;
  require_positive(dt, state.clock.step_listed);
  if (variable) return variable_step(dt, settings.time.desired_courant, state.clock);

  if (state.clock.step_listed)
    say({.fr = "ATTENTION: PAS DE TEMPS FIXE ET CFL NON FOURNI.!\nPAS DE TEMPS PEUT NE PAS VERIFIER LE CFL : {}",
         .en = "WARNING: FIXED TIME-STEP AND CFL NOT GIVEN!...! \nTIME-STEP MAY NOT SATISFY CFL CONDITION: {}"},
        dt);
  return dt;
}

}  // namespace quirval::hydro
