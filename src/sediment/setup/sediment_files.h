// The files of the sediment module, by their logical names.
#pragma once

#include "frame/files/file_table.h"

namespace quirval::sediment {

/// An enumerator's value is the file's slot.
enum class SedimentFile {
  dnrgeo = 1,  ///< geometry
  dnrcli = 7,  ///< boundary conditions
  dnrres,      ///< results
  dnrhyd,      ///< flow results, for a run without the flow module
  dnrpre,      ///< previous computation
  dnrfon,      ///< bottom soundings
  dnrref,      ///< reference results
  dnrmaf,      ///< not read
  dnrcou,      ///< wave results
  dnrsec,      ///< control sections
  dnrseo,      ///< discharges through the control sections
  dnrliq,      ///< time series of the concentrations at the liquid boundaries
};

inline constexpr int sediment_file_slots = 46;

using SedimentFiles = FileTable<SedimentFile>;

/// A table in which no file is named yet.
inline SedimentFiles empty_sediment_files() { return {"DUNARIS", sediment_file_slots}; }

}  // namespace quirval::sediment
