// The files of the flow module, by their logical names.
#pragma once

#include "frame/files/file_table.h"

namespace quirval::hydro {

/// An enumerator's value is the file's slot.
enum class FlowFile {
  q2dgeo = 1,   ///< geometry
  q2dpre = 4,   ///< previous computation
  q2dcli = 7,   ///< boundary conditions
  q2dres,       ///< results
  q2dfon,       ///< bottom soundings
  q2dbi1,       ///< binary data: wave forces
  q2dbi2,       ///< binary data: wind and pressure
  q2dfo1,       ///< formatted data: tide, friction zones or the estimation's list of tests
  q2dfo2,       ///< formatted data, for a study's own use
  q2drbi,       ///< binary results: adjoint variables
  q2drfo,       ///< formatted results
  q2dref,       ///< reference results
  q2dimp,       ///< time series of the liquid boundaries
  q2dcof,       ///< friction data
  q2dmab,       ///< stage-discharge curves
  q2dvef,       ///< time series of the sources
  q2dsec,       ///< control sections
  q2dseo,       ///< discharges through the control sections
  q2dmig,       ///< oil spill
  q2dhar,       ///< harmonic constants
  q2dtid,       ///< tidal model
  q2dbdd,       ///< tidal database, text
  q2dbb1,       ///< tidal database of levels
  q2dbb2,       ///< tidal database of transports
  q2dflo,       ///< positions of the floats
  q2dseu = 33,  ///< weirs
  q2dsip,       ///< culverts
  q2dbus,       ///< tubes
  q2dbrc,       ///< breaches
  q2ddl1,       ///< this and the following: DELWAQ
  q2ddl2,
  q2ddl3,
  q2ddl4,
  q2ddl5,
  q2ddl6,
  q2ddl7,
  q2ddl8,
  q2ddl9,
  q2dl10,
  q2dl11,
};

inline constexpr int flow_file_slots = static_cast<int>(FlowFile::q2dl11);

using FlowFiles = FileTable<FlowFile>;

}  // namespace quirval::hydro
