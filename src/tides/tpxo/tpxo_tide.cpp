/*
 * Brings the tide of a database onto a mesh. The constructor interpolates the constituents once,
 * keeps those of the boundary points in constants_, and can predict the flow of all points at the
 * origin. Each later call to tpxo_boundary_tide then only renews the factors of predictor_ and
 * sums the stored constants, without going back to the files. A separate function sums the level
 * amplitudes of each point into a mean sea level.
 */
#include "tides/tpxo/tpxo_tide.h"

#include <algorithm>

#include "frame/files/record_file.h"
#include "frame/stop.h"
#include "tides/tpxo/constituents.h"
#include "tides/tpxo/database.h"

namespace quirval::tides {
namespace {

// At or below this depth the initial velocity is 0, while at the boundary it is a floor for the
// divisor.
constexpr double least_depth = 0.1;           // m, by which a transport is divided
constexpr double fastest_initial_flow = 2.0;  // m/s

TpxoField acquire_levels(const TpxoSource& source) {
  say({.fr = " - OBTENTION DES NIVEAUX", .en = " - ACQUIRING LEVELS"});
  TpxoField levels = tpxo_read_elevations(source.elevations.records().bytes());
  say({.fr = " - INTERPOLATION DES NIVEAUX", .en = " - INTERPOLATING LEVELS"});
  return levels;
}

TpxoTransports acquire_transports(const TpxoSource& source, const TpxoHeader& header) {
  say({.fr = " - OBTENTION DES VITESSES", .en = " - ACQUIRING VELOCITIES"});
  TpxoTransports transports = tpxo_read_transports(source.transports.records().bytes(), header);
  say({.fr = " - INTERPOLATION DES VITESSES", .en = " - INTERPOLATING VELOCITIES"});
  return transports;
}

// The results are boundary numbers; nbor turns them into mesh points.
std::vector<int> points_with_prescribed_values(const BoundaryView& boundary) {
  std::vector<int> points;
  for (int k = 0; k < boundary.size(); ++k)
    if (boundary.takes_depth(k) || boundary.liubor[k] == BoundaryType::prescribed_velocity) points.push_back(k);
  return points;
}

/// Turns levels and transports into depths and velocities.
void settle_on_bed(const FlowValues& flow, std::span<const double> zf, double sea_level) {
  const Calibration calibration{.sea_level = sea_level};
  for (std::size_t point = 0; point < flow.h.size(); ++point) {
    // On entry flow.h holds levels. They are overwritten by depths, so this may run only once on
    // the same values.
    const double depth = flow.h[point] = calibration.depth(flow.h[point], zf[point]);
    const double transport = std::hypot(flow.u[point], flow.v[point]);
    // The second term caps the speed: a transport of 3 m²/s on 0.5 m is divided by 1.5, which
    // gives 2 m/s instead of 6. On 10 m the depth rules, giving 0.3 m/s.
    const double per_depth = depth > least_depth ? 1.0 / std::max(depth, transport / fastest_initial_flow) : 0.0;
    flow.u[point] *= per_depth;
    flow.v[point] *= per_depth;
  }
}

}  // namespace

TpxoTide::TpxoTide(const TpxoSource& source, const TideSettings& settings, const DateTime& origin,
                   const BoundaryView& boundary, const FlowValues& initial)
    : settings_(settings), tidal_points_(points_with_prescribed_values(boundary)), tide_(boundary.size()) {
  if (!source.elevations.is_named() || !source.transports.is_named())
    fail({.fr = "FICHIERS TPXO NON DISPONIBLES", .en = "TPXO FILES NOT AVAILABLE"});
  say({.fr = "INITIALISATION BASEE SUR TPXO :", .en = "INITIALISATION BASED ON TPXO:"});
  const TpxoHeader header = tpxo_read_header(source.elevations.records().bytes());
  predictor_ = TpxoPredictor(header.ids, settings.minor_inference);
  constants_ = TidalConstants(static_cast<int>(tidal_points_.size()), header.ncon());
  for (const int k : tidal_points_) tide_.numtid[k] = 0;
  origin_ = modified_julian_date(origin);
  const std::vector<LonLat> places = tpxo_to_lonlat(source.x, source.y, source.system);

  // Each field is let go before the next is read: a global one is large.
  const std::size_t predicted = initial.h.empty() ? 0 : places.size();
  // Must come before the first sample, which predicts with the factors of this date.
  if (predicted > 0) predictor_.set_date(origin_);
  std::vector<Complex> amplitudes(header.ncon());
  // Takes one field to the boundary table and, if asked for, to the values at the origin. The
  // result of tpxo_interpolate can be ignored, since a place without data gets amplitudes of 0 and
  // so no tide.
  const auto sample = [&](const TpxoField& field, AmplitudeTable& at_boundary, std::span<double> at_origin) {
    for (int b = 0; b < at_boundary.points(); ++b)
      field.tpxo_interpolate(places[boundary.nbor[tidal_points_[b]]], at_boundary[b]);
    for (std::size_t point = 0; point < predicted; ++point) {
      field.tpxo_interpolate(places[point], amplitudes);
      at_origin[point] = predictor_.tpxo_predict(amplitudes);
    }
  };
  // The field is a temporary, freed at the end of this statement, before the transports are read.
  sample(acquire_levels(source), constants_.level, initial.h);
  const TpxoTransports transports = acquire_transports(source, header);
  sample(transports.u, constants_.u, initial.u);
  sample(transports.v, constants_.v, initial.v);

  // Waits for all three samples, as the velocities need both the level and the transports. Without
  // initial values, h has length 0 and the loop does nothing.
  settle_on_bed({initial.h.first(predicted), initial.u, initial.v}, boundary.zf, settings.sea_level_offset);
  say({.fr = "FIN DE L'INITIALISATION TPXO", .en = "END OF TPXO INITIALISATION"});
}

// The returned reference is to tide_, which the next call overwrites.
const BoundaryTide& TpxoTide::tpxo_boundary_tide(double time, const BoundaryView& boundary) {
  if (tidal_points_.empty()) return tide_;
  const Calibration calibration = calibration_of(settings_);
  // One date serves all points, so the factors are computed once for each call.
  predictor_.set_date(origin_ + time / seconds_per_day);
  for (int b = 0; b < std::ssize(tidal_points_); ++b) {
    const int k = tidal_points_[b];
    // Needed even where only the velocity is prescribed, as the divisor of the transport.
    const double depth = calibration.depth(predictor_.tpxo_predict(constants_.level[b]), boundary.bottom(k));
    if (boundary.takes_depth(k)) tide_.hbtide[k] = depth;
    if (!boundary.takes_velocity(k)) continue;
    // A depth of 0.02 m, or a negative one, divides by 0.1. Unlike the initial flow, the speed is
    // not capped at 2 m/s here.
    const double scale = calibration.velocity / std::max(depth, least_depth);
    tide_.ubtide[k] = scale * predictor_.tpxo_predict(constants_.u[b]);
    tide_.vbtide[k] = scale * predictor_.tpxo_predict(constants_.v[b]);
  }
  return tide_;
}

std::vector<double> tpxo_mean_sea_level(const TpxoSource& source, double factor, double fallback) {
  if (!source.elevations.is_named())
    fail({.fr = "FICHIER TPXO POUR H NON DISPONIBLE", .en = "TPXO FILE FOR H NOT AVAILABLE"});
  say({.fr = "NIVEAU MOYEN BASE SUR TPXO :", .en = "MEAN SEA LEVEL BASED ON TPXO:"});
  const TpxoHeader header = tpxo_read_header(source.elevations.records().bytes());
  tpxo_constituent_index(header.ids);  // for its warnings: unknown constituents count here all the same
  const std::vector<LonLat> places = tpxo_to_lonlat(source.x, source.y, source.system);
  const TpxoField field = acquire_levels(source);

  // Places without data keep the fallback; the others start again from 0 below.
  std::vector<double> levels(places.size(), fallback);
  std::vector<Complex> amplitudes(header.ncon());
  for (std::size_t point = 0; point < places.size(); ++point) {
    if (!field.tpxo_interpolate(places[point], amplitudes)) continue;
    levels[point] = 0.0;
    // Phases are dropped: amplitudes of modulus 0.5 and 0.2 with a factor of 1 give 0.7, the level
    // if both peaked together.
    for (const Complex amplitude : amplitudes) levels[point] += factor * std::abs(amplitude);
  }
  say({.fr = "FIN DE CONSTRUCTION DE NIVEAU MOYEN", .en = "END OF BUILDING OF MEAN SEA LEVEL"});
  return levels;
}

}  // namespace quirval::tides
