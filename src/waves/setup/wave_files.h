// The files of the wave module, by their logical names.
#pragma once

#include "frame/files/file_table.h"

namespace quirval::waves {

/// An enumerator's value is the file's slot.
enum class WaveFile {
  odkgeo = 1,  ///< geometry
  odkcli,      ///< boundary conditions
  odkfon,      ///< bottom soundings
  odkres,      ///< results
  odkleo,      ///< directional spectra at points
  odkspe,      ///< frequency spectra at points, text
  odkpre,      ///< global spectrum of a previous computation
  odkrbi,      ///< global spectrum for a later one
  odkref,      ///< reference results
  odkcob,      ///< currents, binary
  odkcof,      ///< currents, formatted
  odkveb,      ///< winds, binary
  odkvef,      ///< winds, formatted
  odkmab,      ///< tidal levels, binary
  odkmaf,      ///< tidal levels, formatted
  odkbi1,      ///< binary data, for a study's own use
  odkfo1,      ///< formatted data, for a study's own use
  odkpar,      ///< parallel data
};

inline constexpr int wave_file_slots = 44;

using WaveFiles = FileTable<WaveFile>;

}  // namespace quirval::waves
