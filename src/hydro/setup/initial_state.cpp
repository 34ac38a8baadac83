/*
 * Gives the flow its first values, either from the initial conditions of the settings or by
 * filling the gaps of a previous computation. It also computes the lumped masses, smooths the
 * bottom and derives the celerity at the boundary. The bottom must be final before `condin` or
 * `rescue` runs, since both may obtain the depth by subtracting it from a level.
 * `boundary_celerity` in turn needs the finished depth.
 */
#include "hydro/setup/initial_state.h"

#include "frame/stop.h"
#include "hydro/setup/fault.h"
#include "library/elements/vectors/vector.h"
#include "library/matrix/lumping.h"
#include "library/mesh/field_ops.h"
#include "library/mesh/interfaces.h"

namespace quirval::hydro {
namespace {

constexpr Discretisation linear = Discretisation::linear;

// Matches the beginning of the setting against the French and the English wording, whichever
// language is in force, so text after the known phrase is ignored.
void set_initial_depth(FlowFields& flow, const StartSettings& start, const std::function<void()>& tidal_start) {
  const auto is = [&](const Text& name) {
    return start.initial_conditions.starts_with(name.fr) || start.initial_conditions.starts_with(name.en);
  };
  // The depth is the level minus the bottom: level 2 over a bottom at -3 gives 5. Nothing is
  // clipped here, so a bottom at 3 gives -1.
  const auto set_level = [&](double level) {
    flow.h.fill(level);
    os<"X=X-Y">({.x = flow.h, .y = flow.zf});
  };

  if (is({.fr = "COTE NULLE", .en = "ZERO ELEVATION"})) {
    set_level(0.0);
  } else if (is({.fr = "COTE CONSTANTE", .en = "CONSTANT ELEVATION"})) {
    set_level(start.initial_elevation);
  } else if (is({.fr = "HAUTEUR NULLE", .en = "ZERO DEPTH"})) {
    flow.h.fill(0.0);
  } else if (is({.fr = "HAUTEUR CONSTANTE", .en = "CONSTANT DEPTH"})) {
    flow.h.fill(start.initial_depth);
  } else if (is({.fr = "ALTIMETRIE SATELLITE TPXO", .en = "TPXO SATELLITE ALTIMETRY"})) {
    set_level(0.0);
    // Called for this choice alone, once the depth holds a level of 0. The function must not be
    // empty here, or the call throws.
    tidal_start();
  } else if (is({.fr = "PARTICULIERES", .en = "PARTICULAR"}) || start.initial_conditions.starts_with("SPECIAL")) {
    fail({.fr = "CONDIN : AVEC DES CONDITIONS INITIALES PARTICULIERES\n         VOUS DEVEZ MODIFIER CONDIN",
          .en = "CONDIN : WITH SPECIAL INITIAL CONDITIONS\n         YOU HAVE TO MODIFY CONDIN"});
  } else {
    fail({.fr = "CONDIN : CONDITION INITIALE NON PREVUE : {}", .en = "CONDIN: INITIAL CONDITION UNKNOWN: {}"},
         start.initial_conditions);
  }
}

void rescue_velocity(Vector& component, char letter) {
  say({.fr = "RESCUE : FICHIER DE RESULTATS DU CALCUL PRECEDENT\n         SANS LA VITESSE {}, ON LA PREND NULLE",
       .en = "RESCUE : PREVIOUS COMPUTATION RESULTS FILE\n         WITHOUT VELOCITY {}, WE FIX IT TO ZERO"},
      letter);
  component.fill(0.0);
}

}  // namespace

// The sum over the interfaces must come before the inverse. A point shared by two subdomains with
// 3 and 5 m² keeps those in VOLU2D, gets 8 in V2DPAR on both sides, and 0.125 in UNSV2D.
LumpedMasses masbas2d(const FeMesh& mesh) {
  LumpedMasses masses{allvec("VOLU2D", linear, mesh.disc_table), allvec("V2DPAR", linear, mesh.disc_table),
                      allvec("UNSV2D", linear, mesh.disc_table)};
  vector(masses.volu2d, '=', "MASBAS", linear, {}, mesh);
  os<"X=Y">({.x = masses.v2dpar, .y = masses.volu2d});
  parcom(masses.v2dpar, InterfaceMode::sum, mesh);
  os<"X=1/Y">({.x = masses.unsv2d, .y = masses.v2dpar});
  return masses;
}

// Smoothing works on linear values, so the element of the bottom is noted before `zf` is declared
// linear, and `chgdis` brings it back afterwards. `maskel` may be null, as `element_mask` gives it
// without masking.
void corfon(Vector& zf, int smoothings, const Vector* maskel, const FeMesh& mesh) {
  const Discretisation elm = zf.elm();
  zf.set_discretisation(linear, mesh.disc_table);
  SmoothingWorkspace work;
  mass_smoothing(zf, smoothings, mesh, work, {.inputs = {.maskel = maskel}});
  if (elm != linear) chgdis(zf, linear, elm, mesh);

  if (smoothings == 0)
    say({.fr = "\nCORFON (QUIRVAL2D) : PAS DE MODIFICATION DU FOND\n",
         .en = "\nCORFON (QUIRVAL2D): NO MODIFICATION OF BOTTOM\n"});
  else
    say({.fr = "\nCORFON (QUIRVAL2D) : {} LISSAGES DU FOND\n", .en = "\nCORFON (QUIRVAL2D): {} BOTTOM SMOOTHINGS\n"},
        smoothings);
}

void condin(FlowState& state, const FlowSettings& settings, const FeMesh& mesh,
            const std::function<void()>& tidal_start) {
  // Time and velocities are reset before the depth is set, so that whatever `tidal_start` writes
  // to them is not erased.
  state.clock.flow_time = 0.0;
  state.flow.u.fill(0.0);
  state.flow.v.fill(0.0);
  set_initial_depth(state.flow, settings.start, tidal_start);
  // Acts on the depth just set; done earlier, it would be overwritten by the fill.
  if (settings.start.fault_displacement)
    fault_displacement_init(state.flow.h, mesh.x, mesh.y, settings.start.fault_parameters,
                            settings.geometry.geographic_origin);
  // `state.tracers` must hold at least as many entries as the settings list, which
  // `allocate_flow_state` ensures for the same settings.
  for (int k = 0; k < settings.tracers.count(); ++k) state.tracers[k].t.fill(settings.tracers.list[k].initial_value);
  state.turbulence.visc.fill(settings.turbulence.velocity_diffusivity);
}

// Computes the square root of gravity times depth. With gravity 10, a depth of 2.5 gives 25, then
// 5. The bound at 0 comes before the root because a negative depth would have none; such a point
// gets a celerity of 0.
void boundary_celerity(BoundaryValues& boundary, const Vector& h, double gravity, const FeMesh& mesh) {
  osbd<"X=CY">({.x = boundary.c0, .y = h, .c = gravity}, mesh);
  bound_vector(boundary.c0, {.min = 0.0});
  os<"X=SQR(Y)">({.x = boundary.c0, .y = boundary.c0});
}

// Only touches what `found` reports as absent; the rest of the state must already hold the values
// read. `found` is indexed by `row_of`.
bool rescue(FlowState& state, const FlowSettings& settings, const std::vector<bool>& found,
            std::span<const double> free_surface) {
  const auto has = [&](OutputRow row) -> bool { return found[row_of(row)]; };
  FlowFields& flow = state.flow;
  if (!has(OutputRow::velocity_u)) rescue_velocity(flow.u, 'U');
  if (!has(OutputRow::velocity_v)) rescue_velocity(flow.v, 'V');
  if (!has(OutputRow::depth)) {
    if (!has(OutputRow::free_surface))
      fail({.fr = "RESCUE : IMPOSSIBLE DE CALCULER LA HAUTEUR D'EAU", .en = "RESCUE : WATER DEPTH CANNOT BE COMPUTED"});
    say({.fr = "RESCUE : HAUTEUR D'EAU CALCULEE AVEC LE FOND\n         ET LA SURFACE LIBRE",
         .en = "RESCUE : WATER DEPTH COMPUTED WITH BATHYMETRY\n         AND SURFACE ELEVATION"});
    // Writes only as many depths as the free surface has values, so `h` must be at least that long
    // and further points keep what they had. A surface at 4 over a bottom at 1 gives 3.
    ov<"X=Y-Z">({.x = flow.h.column(0).first(free_surface.size()), .y = free_surface, .z = flow.zf});
  }
  for (int k = 0; k < settings.tracers.count(); ++k) {
    // Tracers occupy consecutive rows, so the third one (k = 2) is two rows after the first. Each
    // is judged alone: a missing one takes its initial value and the others keep theirs.
    if (found[row_of(OutputRow::first_tracer) + k]) continue;
    say({.fr = "RESCUE : CALCUL PRECEDENT SANS TRACEUR,\n         ON PREND TRAC0",
         .en = "RESCUE : PREVIOUS CALCULATION WITHOUT TRACER\n         WE FIX IT TO TRAC0"});
    state.tracers[k].t.fill(settings.tracers.list[k].initial_value);
  }

  // One of the two without the other counts as neither. The result does not depend on the
  // turbulence model in use; only the message does.
  const bool has_turbulence = has(OutputRow::turbulent_energy) && has(OutputRow::dissipation);
  if (settings.turbulence.keps_on() && !has_turbulence)
    say({.fr = "RESCUE : K ET EPSILON SERONT REINITIALISES", .en = "RESCUE : K ET EPSILON WILL BE SET AGAIN"});
  return has_turbulence;
}

}  // namespace quirval::hydro
