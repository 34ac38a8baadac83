/*
 * Builds the bytes of TPXO files in memory: a header record with the grid and the names, then one
 * record of complex values for each wave. Both public writers go through file_of and differ only
 * in which quantities they sample and where in a cell.
 */
#include "support/tpxo_files.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "frame/numerics/constants.h"
#include "frame/text/strings.h"

namespace quirval::test {
namespace {

// Number must be 4 bytes wide, or the bit_cast does not compile.
template <class Number>
std::string word(Number value, std::endian order) {
  auto bytes = std::bit_cast<std::array<char, 4>>(value);
  if (order != std::endian::native) std::ranges::reverse(bytes);
  return {bytes.begin(), bytes.end()};
}

// The byte count stands before and after the payload, as in Fortran's sequential unformatted
// files.
std::string record(const std::string& payload, std::endian order) {
  const std::string count = word(static_cast<std::int32_t>(payload.size()), order);
  return count + payload + count;
}

/// A quantity, and where it lies in its cell, as shares of the sides.
struct Node {
  TpxoFunction TpxoWave::*quantity;
  double east, north;
};

std::string file_of(const TpxoDatabase& base, std::initializer_list<Node> nodes) {
  const std::endian order = base.byte_order;
  std::string header;
  for (const int count : {base.nlon, base.nlat, static_cast<int>(base.waves.size())}) header += word(count, order);
  for (const float limit : {base.south, base.north, base.west, base.east}) header += word(limit, order);
  for (const TpxoWave& wave : base.waves) header += padded(wave.id, 4);

  std::string file = record(header, order);
  for (const TpxoWave& wave : base.waves) {
    std::string payload;
    // Longitude runs fastest. The default 8 × 6 grid gives 48 cells, so 384 bytes for one node and
    // 768 for two.
    for (int j = 0; j < base.nlat; ++j)
      for (int i = 0; i < base.nlon; ++i)
        for (const Node& node : nodes) {
          // With the default limits a cell is 1° wide, so a node at 0.5 in the first cell lies at
          // -9.5° and one at 0 at -10°.
          const std::complex<float> value(
              (wave.*node.quantity)(base.west + (i + node.east) * (base.east - base.west) / base.nlon,
                                    base.south + (j + node.north) * (base.north - base.south) / base.nlat));
          payload += word(value.real(), order) + word(value.imag(), order);
        }
    file += record(payload, order);
  }
  return file;
}

}  // namespace

TpxoFunction uniform_wave(double amplitude, double lag) {
  return [=](double, double) { return amplitude * std::polar(1.0, -lag * radians_per_degree); };
}

std::string tpxo_elevations(const TpxoDatabase& database) { return file_of(database, {{&TpxoWave::level, 0.5, 0.5}}); }

std::string tpxo_transports(const TpxoDatabase& database) {
  return file_of(database, {{&TpxoWave::u, 0.0, 0.5}, {&TpxoWave::v, 0.5, 0.0}});
}

}  // namespace quirval::test
