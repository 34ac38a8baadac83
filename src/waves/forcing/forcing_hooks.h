// What a study may put in place of forcing files and of the parametric boundary spectrum.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "waves/setup/wave_files.h"

namespace quirval {
struct BoundaryRow;
struct FeMesh;
}  // namespace quirval

namespace quirval::waves {

class Spectrum;
struct WaveSettings;
struct WaveState;

/// Where and when a forcing is wanted.
struct ForcingRequest {
  const FeMesh& mesh;
  const WaveSettings& settings;
  double time = 0.0;  ///< s
};

/// A current or a wind, m/s.
struct VelocityFields {
  std::span<double> u, v;
};

struct LevelFields {
  std::span<double> depth;       ///< m
  std::span<double> depth_rate;  ///< m/s
};

/// The two records that bracket a time. Each has a place for the components along x and y, then for the depth.
struct ForcingRecords {
  double t1 = 0.0, t2 = 0.0;  ///< s
  std::array<std::vector<double>, 3> earlier = {}, later = {};
};

/// Reads on in a file of the study's own format until the records bracket the time. A forcing that is constant takes
/// the earlier record.
using UserReader = std::function<void(const ForcingRequest&, FileDescriptor&, ForcingRecords&)>;

/// What a study may look at when it changes the boundary spectrum.
struct BoundaryRequest {
  const FeMesh& mesh;
  const WaveSettings& settings;
  std::span<const BoundaryRow> boundary;
  const WaveState& state;
  WaveFiles& files;
  int step = 0;  ///< 0 at the start
};

/// No current in 3 m of still water.
void default_anamar(const ForcingRequest&, const VelocityFields& current, const LevelFields& level);
/// No current.
void default_anacos(const ForcingRequest&, const VelocityFields& current);
/// The uniform wind of the steering file.
void default_anaven(const ForcingRequest& request, const VelocityFields& wind);

struct ForcingHooks {
  std::function<decltype(default_anamar)> anamar = default_anamar;  ///< the tide without a file
  std::function<decltype(default_anacos)> anacos = default_anacos;  ///< the constant current without a file
  std::function<decltype(default_anaven)> anaven = default_anaven;  ///< the wind without a file

  // The run stops if the steering file asks for one of these and the study has none.
  UserReader couuti = {};  ///< currents
  UserReader venuti = {};  ///< winds
  UserReader maruti = {};  ///< depths
  /// Changes the spectrum, which has one point for each boundary point.
  std::function<void(const BoundaryRequest&, Spectrum&)> boundary_spectrum = {};
};

}  // namespace quirval::waves
