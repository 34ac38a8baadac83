// What the steering file says about the tide.
#pragma once

namespace quirval::tides {

enum class TidalDatabase { not_given = -1, harmonic_constants = 1, tpxo = 2, legos_nea = 3 };

/// What the coordinates of the mesh are.
enum class GeoSystem {
  not_given = -1,
  user_defined = 0,
  longitude_latitude = 1,
  utm_north = 2,
  utm_south = 3,
  lambert = 4,
  mercator = 5,
};

struct TideSettings {
  /// 0: no tidal boundaries; 1: the real tide; 2 to 6: schematic tides from spring to neap; 7: the real tide, older
  /// form.
  int tidal_bc_option = 0;
  TidalDatabase tidal_database = TidalDatabase::not_given;
  GeoSystem geo_system = GeoSystem::not_given;
  int geo_zone = -1;  ///< UTM or Lambert zone
  double tidal_range_coefficient = 1.0;
  double tidal_velocity_coefficient = 999999.0;  ///< this value asks for the root of the range coefficient
  double sea_level_offset = 0.0;                 ///< m
  bool minor_inference = false;                  ///< minor constituents are inferred from the major ones

  bool on_boundaries() const { return tidal_bc_option > 0; }
};

}  // namespace quirval::tides
