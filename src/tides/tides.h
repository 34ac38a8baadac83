// The tide of one run of the flow: its boundary values from the chosen database, and its initial state.
#pragma once

#include <memory>

#include "frame/numerics/calendar.h"
#include "frame/numerics/mercator.h"
#include "tides/boundary_tide.h"

namespace quirval {
class FileDescriptor;
}

namespace quirval::tides {

class HarmonicTide;
class LegosTide;
class TpxoTide;
struct TpxoSource;

struct TideFiles {
  FileDescriptor& q2dhar;  ///< harmonic constants, KVR or LEGOS-NEA
  FileDescriptor& q2dbb1;  ///< TPXO levels
  FileDescriptor& q2dbb2;  ///< TPXO transports
};

/// When and where the flow's time and coordinates are 0.
struct TideOrigin {
  DateTime date = {};
  GeographicOrigin place = {};  ///< for Mercator coordinates only
};

/// A database is read when it is first needed. The files and the mesh must outlive this object; a new run of the flow
/// takes a new one.
class Tides {
 public:
  Tides(const TideSettings& settings, const TideOrigin& origin, const TideFiles& files, const FeMesh& mesh);
  ~Tides();

  /// Gives every mesh point the flow of the TPXO database at time 0. Needs neither `numliq` nor `bndcol`. Does nothing
  /// once that database has been read.
  void tpxo_initial_state(const BoundaryView& boundary, const FlowValues& flow);

  /// At the tidal points, writes the depth and the velocity that their types prescribe into `prescribed` (by boundary
  /// point) and into `flow` (by mesh point). The times are in s.
  void bord_tidal_bc(double time, double time_step, const BoundaryView& boundary, const FlowValues& prescribed,
                     const FlowValues& flow);

 private:
  const BoundaryTide& tide_at(double time, double time_step, const BoundaryView& boundary);
  TextInput& harmonic_constants();
  TpxoSource tpxo_source() const;

  TideSettings settings_;
  TideOrigin origin_;
  TideFiles files_;
  const FeMesh& mesh_;
  std::unique_ptr<HarmonicTide> harmonic_;
  std::unique_ptr<LegosTide> legos_;
  std::unique_ptr<TpxoTide> tpxo_;
};

}  // namespace quirval::tides
