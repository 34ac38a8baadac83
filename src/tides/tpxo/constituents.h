// The 29 constituents that a TPXO database may hold, and their nodal corrections.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tides/astronomy.h"
#include "tides/harmonics.h"

namespace quirval::tides {

inline constexpr int tpxo_constituent_count = 29;
inline constexpr int unknown_constituent = -1;
inline constexpr double tpxo_epoch = 48622.0;  ///< 1 January 1992, 0 h, as a modified Julian date

struct TpxoConstituent {
  std::string_view id;
  double omega = 0.0;        ///< angular frequency, rad/s
  double phase = 0.0;        ///< at the epoch, rad
  double load_factor = 1.0;  ///< what remains of the tide once the sea bed has yielded to it
};

extern const std::array<TpxoConstituent, tpxo_constituent_count> tpxo_constituents;

/// For each ID, its row of `tpxo_constituents`, or `unknown_constituent` and a warning.
std::vector<int> tpxo_constituent_index(std::span<const std::string> ids);

/// The longitudes at a modified Julian date.
Longitudes astronomical_longitudes(double date);

/// f·e^(iu) for each constituent: its nodal factor and its nodal phase.
using NodalCorrections = std::array<Complex, tpxo_constituent_count>;

NodalCorrections tpxo_nodal(double date);

/// f·e^(i(ωt + φ + u)) of one constituent, `seconds` after the epoch.
Complex constituent_factor(int constituent, double seconds, const NodalCorrections& nodal);

}  // namespace quirval::tides
