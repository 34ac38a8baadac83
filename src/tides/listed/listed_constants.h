// Harmonic constants that a text file lists point by point, and that find their boundary points by colour.
#pragma once

#include <array>
#include <string_view>

#include "tides/boundary_tide.h"
#include "tides/harmonics.h"

namespace quirval::tides {

/// The tidal segments at the head of the file: ranges of colours, whose points follow in that order.
class ColourRanges {
 public:
  struct Place {
    int segment = not_tidal;
    long long file_point = 0;
  };

  /// Reads the count and the ranges from the start of the file.
  explicit ColourRanges(TextInput& file);

  /// Of several segments that hold the colour, the last counts.
  Place find(int colour) const;

 private:
  struct Range {
    int first = 0, last = 0;
    long long offset = 0;  ///< file points before it
  };

  std::vector<Range> ranges_;
};

/// One wave at one point: amplitude and phase (degrees) of the level, m, then of u and of v, m/s.
using ConstantsLine = std::array<double, 6>;

/// Stores a line of amplitudes and phases, the phases taken from `reference_phase`.
void set_wave(TidalConstants& constants, int point, int wave, const ConstantsLine& line, double reference_phase = 0.0);

class ListedConstants {
 public:
  /// Stops if a colour of the boundary leads beyond the points that the file lists.
  ListedConstants(const ColourRanges& ranges, TidalConstants constants, std::span<const int> bndcol,
                  const Calibration& calibration);

  /// The tide, given one factor for each wave of the level and one for each wave of the currents.
  const BoundaryTide& evaluate(const BoundaryView& boundary, std::span<const Complex> level_factors,
                               std::span<const Complex> current_factors);
  const BoundaryTide& last() const { return tide_; }

 private:
  TidalConstants constants_;
  Calibration calibration_;
  std::vector<int> file_point_;  ///< [tidal boundary point]
  BoundaryTide tide_;
};

}  // namespace quirval::tides
