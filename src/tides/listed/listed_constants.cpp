/*
 * Links boundary points to the points of a constants file by their colour, and sums the waves
 * there. ColourRanges reads the segments at the head of the file, and the ListedConstants
 * constructor uses them once to fix the file point and segment of each boundary point. After that,
 * evaluate only needs the factors of the instant and overwrites one stored tide, to which it
 * returns a reference.
 */
#include "tides/listed/listed_constants.h"

#include "frame/stop.h"
#include "frame/text/text_input.h"

namespace quirval::tides {

ColourRanges::ColourRanges(TextInput& file) {
  file.rewind();
  int segment_count = 0;
  file.read(segment_count);
  if (segment_count < 0) file.fail_read(ReadStatus::malformed);
  for (long long offset = 0; std::ssize(ranges_) < segment_count;) {
    Range range{.offset = offset};
    file.read(range.first, range.last);
    if (range.last < range.first)
      fail({.fr = "{}, LIGNE {} : LA DERNIERE COULEUR ({}) PRECEDE LA PREMIERE ({})",
            .en = "{}, LINE {}: THE LAST COLOUR ({}) COMES BEFORE THE FIRST ({})"},
           file.name(), file.line_number(), range.last, range.first);
    // File points are numbered through all ranges in turn. Ranges 10 to 14 and 20 to 22 get
    // offsets 0 and 5, so colour 21 is file point 5 + 21 - 20 = 6. The sum is done in long long,
    // as a wide range could overflow an int.
    offset += 1LL + range.last - range.first;
    ranges_.push_back(range);
  }
}

// Searches from the last range back, so where ranges overlap the later one wins.
ColourRanges::Place ColourRanges::find(int colour) const {
  for (int segment = static_cast<int>(ranges_.size()) - 1; segment >= 0; --segment)
    if (const Range& range = ranges_[segment]; range.first <= colour && colour <= range.last)
      return {segment, range.offset + colour - range.first};
  return {};
}

void set_wave(TidalConstants& constants, int point, int wave, const ConstantsLine& line, double reference_phase) {
  // The lag is subtracted from the reference: a lag equal to it gives a real amplitude, whose
  // crest falls where the wave's angle is 0.
  constants.level[point][wave] = line[0] * phasor(reference_phase - line[1]);
  constants.u[point][wave] = line[2] * phasor(reference_phase - line[3]);
  constants.v[point][wave] = line[4] * phasor(reference_phase - line[5]);
}

ListedConstants::ListedConstants(const ColourRanges& ranges, TidalConstants constants, std::span<const int> bndcol,
                                 const Calibration& calibration)
    : constants_(std::move(constants)),
      calibration_(calibration),
      file_point_(bndcol.size(), no_point),
      tide_(static_cast<int>(bndcol.size())) {
  for (std::size_t k = 0; k < bndcol.size(); ++k) {
    const ColourRanges::Place place = ranges.find(bndcol[k]);
    if (place.segment == not_tidal) continue;
    // Only colours that occur on the boundary are checked, so ranges may promise more points than
    // the file holds. The message counts points from 1.
    if (place.file_point >= constants_.level.points())
      fail({.fr = "FICHIER DES CONSTANTES HARMONIQUES : LA COULEUR {} DEMANDE LE POINT {}, IL N'Y EN A QUE {}",
            .en = "HARMONIC CONSTANTS FILE: COLOUR {} NEEDS POINT {}, BUT THERE ARE ONLY {}"},
           bndcol[k], place.file_point + 1, constants_.level.points());
    tide_.numtid[k] = place.segment;
    file_point_[k] = static_cast<int>(place.file_point);
  }
}

// The boundary must have the points of `bndcol` in the same order, and each span at least one
// factor for each wave. Values that a point's types do not ask for keep what they held before.
const BoundaryTide& ListedConstants::evaluate(const BoundaryView& boundary, std::span<const Complex> level_factors,
                                              std::span<const Complex> current_factors) {
  for (int k = 0; k < boundary.size(); ++k) {
    const int point = file_point_[k];
    if (point == no_point) continue;
    if (boundary.takes_depth(k))
      tide_.hbtide[k] = calibration_.depth(harmonic_sum(constants_.level[point], level_factors), boundary.bottom(k));
    if (boundary.takes_velocity(k)) {
      tide_.ubtide[k] = calibration_.velocity * harmonic_sum(constants_.u[point], current_factors);
      tide_.vbtide[k] = calibration_.velocity * harmonic_sum(constants_.v[point], current_factors);
    }
  }
  return tide_;
}

}  // namespace quirval::tides
