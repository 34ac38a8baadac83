// Writes small TPXO databases.
#pragma once

#include <bit>
#include <complex>
#include <functional>
#include <string>
#include <vector>

namespace quirval::test {

/// A complex amplitude at a longitude and a latitude in degrees. A node at which all constituents are 0 is land.
using TpxoFunction = std::function<std::complex<double>(double longitude, double latitude)>;

/// The same wave everywhere: A·(cos G − i·sin G), with the lag G in degrees.
TpxoFunction uniform_wave(double amplitude, double lag = 0.0);

struct TpxoWave {
  std::string id;                                         ///< such as "m2"
  TpxoFunction level = uniform_wave(0);                   ///< m
  TpxoFunction u = uniform_wave(0), v = uniform_wave(0);  ///< transports, m²/s
};

struct TpxoDatabase {
  std::vector<TpxoWave> waves = {};
  int nlon = 8, nlat = 6;
  float west = -10, east = -2, south = 44, north = 50;
  std::endian byte_order = std::endian::big;
};

/// The bytes of the two files, for `write_file`.
std::string tpxo_elevations(const TpxoDatabase& database);
std::string tpxo_transports(const TpxoDatabase& database);

}  // namespace quirval::test
