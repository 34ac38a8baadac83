/*
 * Derives the calibration factors from the user's settings, and stops the run when a database that
 * gives only the real tide is asked for another kind.
 */
#include "tides/boundary_tide.h"

#include <cmath>

#include "frame/stop.h"

namespace quirval::tides {

Calibration calibration_of(const TideSettings& settings) {
  Calibration calibration{settings.tidal_range_coefficient, settings.tidal_velocity_coefficient,
                          settings.sea_level_offset};
  // A velocity coefficient that differs from its default is kept as given, and a negative range
  // then passes. Otherwise it follows from the range: 1.21 for the range gives 1.1 for the
  // currents. The root is why a negative range stops here.
  if (calibration.velocity != TideSettings{}.tidal_velocity_coefficient) return calibration;
  if (calibration.range < 0.0)
    fail({.fr = "COEFFICIENT DE CALAGE DU MARNAGE NEGATIF ({}) : DONNER AUSSI CELUI DES VITESSES",
          .en = "NEGATIVE COEFFICIENT TO CALIBRATE TIDAL RANGE ({}): GIVE THE ONE FOR VELOCITIES TOO"},
         calibration.range);
  calibration.velocity = std::sqrt(calibration.range);
  return calibration;
}

void require_real_tide(const TideSettings& settings, std::string_view database) {
  if (settings.tidal_bc_option == 1) return;
  fail({.fr = "MAUVAISE VALEUR POUR TIDALTYPE = {}\nELLE DOIT ETRE EGALE A 1 ACTUELLEMENT\n"
              "AVEC LA BASE DE DONNEES DE MAREE {}",
        .en = "UNEXPECTED VALUE FOR TIDALTYPE= {}\nIT MUST BE CHOSEN EQUAL TO 1 CURRENTLY\nWITH {} TIDAL DATA BASE"},
       settings.tidal_bc_option, database);
}

}  // namespace quirval::tides
