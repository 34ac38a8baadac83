/*
 * Reads a file of named waves, each followed by its constants at all points, and sums those waves
 * at the boundary. While the amplitudes are read, wave_index_ records which entry of the LEGOS
 * table each wave of the file is. legos_nea_tide uses it to pick the speed, phase and nodal
 * factor, then hands the same factors to ListedConstants for level and currents.
 */
#include "tides/listed/legos_tide.h"

#include "frame/stop.h"
#include "frame/text/strings.h"
#include "frame/text/text_input.h"

namespace quirval::tides {
namespace {

int read_wave_name(TextInput& file) {
  std::string word;
  file.read(word);
  // The message shows the padded name, while the search needs it without trailing blanks because
  // it compares whole names.
  const std::string name = padded(word, 4);
  if (const auto wave = find_legos_wave(trimmed_right(name))) return *wave;
  fail({.fr = "LEGOS : ATTENTION :COMPOSANTE ID {} N'EST PAS PERMISE",
        .en = "LEGOS : WARNING:CONSTITUENT ID {} IS NOT ALLOWED"},
       name);
}

/// Also appends the number of each wave of the file to `wave_index`.
ListedConstants read_constants(TextInput& file, const TideSettings& settings, std::span<const int> bndcol,
                               std::vector<int>& wave_index) {
  require_real_tide(settings, "LEGOS-NEA");
  const ColourRanges ranges(file);
  int points = 0, waves = 0;
  std::string unused_word;
  file.read(points, waves, unused_word);
  // legos_nea_tide holds its factors in an array of this fixed size, so a longer list of waves
  // must not get through.
  if (waves > legos_wave_count)
    fail({.fr = "NOMBRE D ONDES PRESENTES DANS LE FICHIER DE\nCONSTANTES HARMONIQUES SUPERIEUR A {}\n"
                "CERTAINES ONDES NE SONT PAS PREVUES.\nLE FICHIER EST A AJUSTER",
          .en = "NUMBER OF WAVES IN THE HARMONIC CONSTITUENTS\nFILE GREATER THAN {}\n"
                "SOME WAVES ARE NOT EXPECTED. THE FILE IS TO\nBE ADJUSTED"},
         legos_wave_count);
  // Checked before the table is allocated, so that a negative or absurdly large count stops as a
  // malformed file.
  if (points < 0 || waves < 0 || static_cast<std::size_t>(points) * waves > file.size())
    file.fail_read(ReadStatus::malformed);

  TidalConstants constants(points, waves);
  for (int wave = 0; wave < waves; ++wave) {
    wave_index.push_back(read_wave_name(file));
    for (int point = 0; point < points; ++point) {
      std::array<double, 2> unused_position{};
      ConstantsLine line{};
      file.read(unused_position, line);
      set_wave(constants, point, wave, line);
    }
  }
  return {ranges, std::move(constants), bndcol, calibration_of(settings)};
}

}  // namespace

LegosTide::LegosTide(TextInput& file, const TideSettings& settings, const TideClock& clock, std::span<const int> bndcol,
                     NodalFactorMode mode)
    : constants_(read_constants(file, settings, bndcol, wave_index_)),
      origin_(clock.origin),
      mode_(mode),
      arguments_(legos_astronomical_arguments(origin_)),
      nodal_factors_(legos_nodal_factors(origin_, clock.time - clock.time_step)) {}

const BoundaryTide& LegosTide::legos_nea_tide(double time, const BoundaryView& boundary) {
  if (mode_ == NodalFactorMode::every_call) nodal_factors_ = legos_nodal_factors(origin_, time);
  // Filled in the order of the file, like the columns of the amplitude table. Entries beyond the
  // waves read are not used, because harmonic_sum stops at the number of amplitudes.
  std::array<Complex, legos_wave_count> factors;
  for (std::size_t k = 0; k < wave_index_.size(); ++k) {
    const int wave = wave_index_[k];
    factors[k] = std::polar(nodal_factors_[wave], arguments_.omega[wave] * time + arguments_.v0u[wave]);
  }
  return constants_.evaluate(boundary, factors, factors);
}

}  // namespace quirval::tides
