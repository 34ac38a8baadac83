/*
 * Sets the air pressure and the wind at the nodes, either uniform or interpolated in time between
 * two consecutive records of a weather file. Records are read on as the time passes the later one,
 * so calls must come with times that do not fall back before the earlier one. The wind is kept as
 * speed and direction, so that a turning wind does not lose speed between two records.
 */
#include "hydro/forcing/meteo.h"

#include <cmath>

#include "frame/morevan/reader.h"
#include "frame/numerics/constants.h"
#include "frame/stop.h"

namespace quirval::hydro {

void steady_weather(ForcingFields& forcing, const ForcingSettings& settings) {
  constexpr double standard_pressure = 101325.0;  // Pa
  forcing.patmos.fill(standard_pressure);
  forcing.windx.fill(settings.wind_component_x);
  forcing.windy.fill(settings.wind_component_y);
}

WeatherFile::WeatherFile(MorevanReader& file, int npoin, double time) : file_(file), npoin_(npoin) {
  if (file.header().npoin != npoin)
    fail({.fr = "METEO : LE FICHIER A {} POINTS ET LE MAILLAGE {}", .en = "METEO: THE FILE HAS {} POINTS, THE MESH {}"},
         file.header().npoin, npoin);
  // The first read fills the later record; the second moves it to the earlier one and fills the
  // later again.
  read_next();
  read_next();
  if (before_.time > time || after_.time < time)
    fail(" PB IN METEO FOR THE INITIAL DATES\nAT ={} AT1={} AT2={}", time, before_.time, after_.time);
  say(" (SUB. METEO) INITIAL METEO DATA READ : OK");
}

void WeatherFile::read_field(std::string_view prefix, std::vector<double>& values) {
  values.assign(npoin_, 0.0);
  for (int variable = 0; variable < file_.header().variable_count(); ++variable)
    if (file_.header().names[variable].starts_with(prefix)) file_.read_field(next_record_, variable, values);
}

void WeatherFile::read_next() {
  std::swap(before_, after_);
  after_.time = file_.time(next_record_) * seconds_per_day;
  read_field("PRESSU", after_.pressure);
  // The two components rest in the arrays of speed and direction until the loop below converts
  // them in place.
  read_field("WIND_X", after_.speed);
  read_field("WIND_Y", after_.direction);
  for (int i = 0; i < npoin_; ++i) {
    const double wx = after_.speed[i], wy = after_.direction[i];
    after_.speed[i] = std::hypot(wx, wy);
    after_.direction[i] = std::atan2(wy, wx);
  }
  say(next_record_++ == 0 ? " (SUB. METEO) METEO DATA READ AT1 = {}" : " (SUB. METEO) METEO DATA READ AT2 = {}",
      after_.time);
}

void WeatherFile::meteo(ForcingFields& forcing, double time) {
  while (time > after_.time) read_next();
  // Two records at the same time would divide by zero; the later one is then taken whole.
  const double t = after_.time > before_.time ? (time - before_.time) / (after_.time - before_.time) : 1.0;
  for (int i = 0; i < npoin_; ++i)
    forcing.patmos[i] = before_.pressure[i] + t * (after_.pressure[i] - before_.pressure[i]);
  if (forcing.windx.empty()) return;
  for (int i = 0; i < npoin_; ++i) {
    const double speed = before_.speed[i] + t * (after_.speed[i] - before_.speed[i]);
    // From 170° to −170° the plain difference is −340°, but the remainder is 20°, so halfway the
    // wind points to 180° and not to 0°.
    const double turn = std::remainder(after_.direction[i] - before_.direction[i], 2.0 * std::numbers::pi);
    forcing.windx[i] = speed * std::cos(before_.direction[i] + t * turn);
    forcing.windy[i] = speed * std::sin(before_.direction[i] + t * turn);
  }
}

}  // namespace quirval::hydro
