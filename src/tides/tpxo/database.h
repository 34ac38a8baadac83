// The two binary files of a TPXO database. Each has a header record, then one record for each constituent: complex
// levels, m, in the first file; pairs of complex transports, m²/s, in the second. Either byte order is read.
#pragma once

#include <string>

#include "frame/files/byte_stream.h"
#include "tides/tpxo/grid.h"

namespace quirval::tides {

struct TpxoHeader {
  TpxoGrid grid;
  std::vector<std::string> ids;  ///< of the constituents, without their trailing blanks

  int ncon() const { return static_cast<int>(ids.size()); }
  bool operator==(const TpxoHeader&) const = default;
};

/// Stops if the file is no TPXO database, or holds more constituents than are known.
TpxoHeader tpxo_read_header(ByteStream& file);

TpxoField tpxo_read_elevations(ByteStream& file);

struct TpxoTransports {
  TpxoField u, v;  ///< eastward and northward
};

/// Stops unless the file has the same header as that of the levels.
TpxoTransports tpxo_read_transports(ByteStream& file, const TpxoHeader& levels);

}  // namespace quirval::tides
