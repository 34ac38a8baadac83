/*
 * Builds the forces and the water sources that drive one step of the flow. prosou clears the force
 * arrays, adds wind, Coriolis and tide at the vertices, extends the result to the points of the
 * velocity, and then lets the water sources, the rain, the waves and the groundwater add their
 * part. The rain and the groundwater act on the water alone and leave the forces as they are. What
 * lasts between steps is the velocities at the last two starts, for the Coriolis term, and flags
 * that avoid needless clearing and reading.
 */
#include "hydro/forcing/source_terms.h"

#include <cmath>

#include "frame/morevan/reader.h"
#include "frame/stop.h"
#include "hydro/forcing/astronomy.h"
#include "library/mesh/field_ops.h"

namespace quirval::hydro {
namespace {

constexpr double twice_earth_rotation = 1.458424703398075e-4;  // rad/s
// 1000 mm in a metre times 86400 s in a day.
constexpr double one_metre_per_second = 8.64e7;                // mm per day

constexpr Text cartesian_coriolis{
    .fr =
        "PROSOU : EN COORDONNEES CARTESIENNES, LE\n         COEFFICIENT DE CORIOLIS EST LU DANS LE\n"
        "         FICHIER DES PARAMETRES ET CORRESPOND\n         AU MOT-CLE 'COEFFICIENT DE CORIOLIS'\n"
        "         IL EST ALORS CONSTANT EN ESPACE",
    .en =
        "PROSOU : IN CARTESIAN COORDINATES, THE CORIOLIS\n         PARAMETER IS READ IN THE STEERING FILE\n"
        "         IT IS THE KEY WORD 'CORIOLIS\n         COEFFICIENT', IT IS UNIFORM IN SPACE"};
constexpr Text spherical_coriolis{
    .fr =
        "PROSOU : EN COORDONNEES SHERIQUES, LE\n         COEFFICIENT DE CORIOLIS EST\n"
        "         CALCULE EN FONCTION DE LA LATITUDE.\n         LE MOT-CLE 'COEFFICIENT DE CORIOLIS'\n"
        "         N'EST DONC PAS PRIS EN COMPTE.",
    .en =
        "PROSOU : IN SPHERICAL COORDINATES, THE CORIOLIS\n         PARAMETER DEPENDS ON THE LATITUDE.\n"
        "         THE KEY WORD 'CORIOLIS COEFFICIENT'\n         IS CONSEQUENTLY IGNORED."};

}  // namespace

double wind_drag_coefficient(double wind_speed) {
  constexpr double density_ratio = 0.001023f;  // air over water
  if (wind_speed < 5.0) return density_ratio * 0.000565f;
  if (wind_speed < 19.22f) return density_ratio * (0.000137f * wind_speed - 0.00012f);
  return density_ratio * 0.002513f;
}

SourceTerms::SourceTerms(FlowState& state, const FlowSettings& settings, FlowFiles& files, const FeMesh& mesh)
    : state_(state), settings_(settings), files_(files), mesh_(mesh), sources_(state, settings, files, mesh) {
  // The pull needs the latitude and longitude of each vertex, so a Cartesian mesh is refused
  // before the first step.
  if (settings.forcing.tide_generating_force && !mesh.spherical)
    fail({.fr = "PROSOU : LA FORCE GENERATRICE DE LA MAREE DEMANDE DES COORDONNEES SPHERIQUES",
          .en = "PROSOU: THE TIDE GENERATING FORCE NEEDS SPHERICAL COORDINATES"});
}

void SourceTerms::prosou() {
  const ForcingSettings& wanted = settings_.forcing;
  // Clearing is skipped when the last call left the arrays at zero and nobody has flagged a force
  // since. A new force that is not counted in one of these two flags would pile up from step to
  // step.
  if (!forces_zero_ || forcing_.forces_added) {
    forcing_.fu.fill(0.0);
    forcing_.fv.fill(0.0);
    forcing_.forces_added = false;
  }
  if (wanted.wind) add_wind();
  if (wanted.coriolis) add_coriolis();
  if (wanted.tide_generating_force)
    tide_generating_force(forcing_.fu, forcing_.fv, {settings_.time.origin, state_.clock.flow_time},
                          settings_.geometry.geographic_origin.longitude, wanted.gravity, mesh_);
  // The terms above fill the vertices only, so the extension has to follow them; a force added at
  // the vertices after this would not reach the other points of the velocity.
  extend(forcing_.fu);
  extend(forcing_.fv);
  const bool moved = sources_.add_to_flow();
  if (wanted.rain) add_rain();
  if (wanted.wave_driven_currents) add_wave_forces();
  // Rain is left out because it goes to its own array and not to fu or fv.
  forces_zero_ =
      !(wanted.wind || wanted.coriolis || wanted.tide_generating_force || moved || wanted.wave_driven_currents);
  groundwater_.groundwater_add_infiltration(forcing_, state_.masses.unsv2d);
}

void SourceTerms::extend(Vector& field) const {
  const Discretisation elm = state_.flow.un.elm();
  if (elm != Discretisation::linear) chgdis(field, Discretisation::linear, elm, mesh_);
}

void SourceTerms::add_wind() {
  const Vector& hn = state_.flow.hn;
  for (int i = 0; i < mesh_.npoin; ++i) {
    // The stress is spread over the depth, so the acceleration grows without bound as the depth
    // falls to 0; shallow points therefore get no wind.
    if (hn[i] <= settings_.forcing.wind_min_depth) continue;
    const double wx = forcing_.windx[i], wy = forcing_.windy[i];
    const double speed = std::sqrt(wx * wx + wy * wy);
    // At 10 m/s on 2 m of water the rate is about 6.4e-6 1/s and the acceleration 6.4e-5 m/s².
    const double rate = wind_drag_coefficient(speed) * speed / hn[i];
    forcing_.fu[i] += rate * wx;
    forcing_.fv[i] += rate * wy;
  }
}

double rain_rate(const ForcingSettings& forcing) { return forcing.rain_rate / one_metre_per_second; }

// A negative rate takes water away, but no more than the point holds: −0.01 m/s asked over 10 s on
// 0.05 m becomes −0.005 m/s. A negative depth counts as dry, so nothing is taken from it. The step
// must be above 0.
double rain_over_step(double asked, double depth, double dt) {
  depth = std::max(depth, 0.0);
  double rate = std::max(asked, -depth / dt);
  // Rounded, the rate that takes the whole depth may take an ulp more.
  while (depth + dt * rate < 0.0) rate = std::nextafter(rate, 0.0);
  return rate;
}

void let_rain_fall(Vector& pluie, double asked, const Vector& hn, double dt) {
  for (int i = 0; i < pluie.size(); ++i) pluie[i] = rain_over_step(asked, hn[i], dt);
}

/// The finite volumes take it again as they update the depths, from what each cell then holds.
void SourceTerms::add_rain() {
  let_rain_fall(forcing_.pluie, rain_rate(settings_.forcing), state_.flow.hn, state_.clock.flow_time_step);
}

// At 45° of latitude the spherical form gives about 1.03e-4 1/s, and it changes sign across the
// equator.
double coriolis_parameter(const FeMesh& mesh, const ForcingSettings& forcing, int point) {
  return mesh.spherical ? twice_earth_rotation * mesh.sinlat[point] : forcing.coriolis_coefficient;
}

/// The finite volumes turn their discharges themselves, within their update. For the finite elements the term is
/// f k × u at the middle of the step, extrapolated from the starts of this step and of the last (Adams and
/// Bashforth): f k × u at the start alone makes a current that turns gain speed by a factor √(1 + (f Δt)²) each step,
/// while this form leaves a growth of (f Δt)⁴ / 4, and takes a flow in geostrophic balance as it stands. The first
/// step of a run has no last start and takes the term at its own.
void SourceTerms::add_coriolis() {
  if (state_.clock.step_counter == 1) say(mesh_.spherical ? spherical_coriolis : cartesian_coriolis);
  if (settings_.uses_finite_volumes()) return;
  const FlowClock& clock = state_.clock;
  const Vector &un = state_.flow.un, &vn = state_.flow.vn;
  // The starts move on only once per step: a second call within the same step would otherwise
  // replace the last start by the present one and lose the extrapolation.
  if (this_start_.step != clock.step_counter) {
    std::swap(last_start_, this_start_);
    this_start_.u = un;
    this_start_.v = vn;
    this_start_.dt = clock.flow_time_step;
    this_start_.step = clock.step_counter;
  }
  // The stored start counts only if it belongs to the step just before; after a gap, or in adjoint
  // mode, the term takes the present velocity.
  const bool extrapolated = !clock.adjoint_mode && last_start_.step == clock.step_counter - 1 && last_start_.dt > 0.0;
  // Half of this step measured in lengths of the last one. For equal steps it is 0.5, so
  // velocities of 1.0 and then 1.2 give 1.3; if the step has halved, it is 0.25 and they give
  // 1.25.
  const double ahead = extrapolated ? 0.5 * clock.flow_time_step / last_start_.dt : 0.0;
  for (int i = 0; i < mesh_.npoin; ++i) {
    const double f = coriolis_parameter(mesh_, settings_.forcing, i);
    const double u = extrapolated ? un[i] + ahead * (un[i] - last_start_.u[i]) : un[i];
    const double v = extrapolated ? vn[i] + ahead * (vn[i] - last_start_.v[i]) : vn[i];
    forcing_.fu[i] += f * v;
    forcing_.fv[i] -= f * u;
  }
}

void SourceTerms::add_wave_forces() {
  // Without a coupled wave model the forces come from a file, read at the first call only and
  // reused afterwards.
  if (!settings_.coupling.with_waves() && !wave_forces_read_) read_wave_forces();
  extend(forcing_.fxwave);
  extend(forcing_.fywave);
  os<"X=X+Y">({.x = forcing_.fu, .y = forcing_.fxwave});
  os<"X=X+Y">({.x = forcing_.fv, .y = forcing_.fywave});
}

void SourceTerms::read_wave_forces() {
  MorevanReader& file = files_[FlowFile::q2dbi1].morevan();
  if (file.header().npoin != mesh_.npoin)
    fail({.fr = "PROSOU : SIMULATION DES COURANTS DE HOULE.\nLES MAILLAGES HOULE ET COURANTS SONT \n"
                "DIFFERENTS : PAS POSSIBLE POUR LE MOMENT.",
          .en = "PROSOU: WAVE DRIVEN CURRENTS MODELLING.\nWAVE AND CURRENT MODELS MESHES ARE \n"
                "DIFFERENT : NOT POSSIBLE AT THE MOMENT."});
  // The setting counts records from 1, the file from 0.
  const int record = settings_.forcing.wave_record - 1;
  const auto read = [&](Vector& field, std::string_view name) {
    return read_named_variable(field, name, file, record).found;
  };
  // Both components must be found under the same spelling; if either is missing under the first,
  // both are read again under the second.
  const bool found = (read(forcing_.fxwave, "FORCE FX") && read(forcing_.fywave, "FORCE FY")) ||
                     (read(forcing_.fxwave, "FORCE_FX") && read(forcing_.fywave, "FORCE_FY"));
  for (std::size_t k = 0; k < state_.varcl.size(); ++k)
    if (const std::string& name = settings_.output.additional_variable_names[k]; !read(state_.varcl[k], name))
      fail({.fr = "PROSOU : VARIABLE CLANDESTINE :\n{A16}\n         NON TROUVEE\n         DANS LE FICHIER DE HOULE",
            .en = "PROSOU : CLANDESTINE VARIABLE:\n{A16}\n         NOT FOUND\n         IN THE WAVE RESULTS FILE"},
           name);
  if (!found)
    fail({.fr = "PROSOU : FORCE FX OU FY NON TROUVES\n         DANS LE FICHIER DE HOULE",
          .en = "PROSOU: FORCE FX OR FY NOT FOUND\n         IN THE WAVE RESULTS FILE"});
  say({.fr = "\nPROSOU : COURANTS DE HOULE\n         LECTURE AU TEMPS {F10.3}",
       .en = "\nPROSOU: WAVE DRIVEN CURRENTS MODELLING\n         READING FILE AT TIME {F10.3}"},
      file.time(record));
  wave_forces_read_ = true;
}

}  // namespace quirval::hydro
