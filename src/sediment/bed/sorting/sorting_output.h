// The files through which a user looks into a sorted bed.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "frame/files/record_file.h"
#include "frame/morevan/geometry.h"
#include "sediment/bed/sorting/profile.h"
#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

/// The time of the flow step, from the start of this run, s.
inline double sorting_time(const SedimentClock& clock) { return clock.step * clock.dt / clock.percou; }

/// The fractions of one layer at one point.
ClassValues layer_fractions(const BedLayers& layers, int point, int layer);

/// Points are those of the whole mesh; one that lies in another subdomain gets no file. A directory that a name needs
/// is created.
class SortingOutput {
 public:
  /// The settings and the mesh outlive this. `to_file` gives the coordinates of the result files, and may be empty.
  SortingOutput(const SedimentSettings& settings, const FeMesh& mesh, CoordinateHook to_file);

  /// The profile of a point, from the top down, in a file whose name has a serial number, the tag and the time.
  void write_vsp_csv(std::string_view directory, std::string_view tag, int global_point,
                     std::span<const Profile> profiles, const SedimentState& state);

  /// The layers of a point, from the top down, in a file whose name starts with `head`.
  void write_lay_csv(std::string_view head, int global_point, const SedimentState& state) const;

  /// Appends all profiles to DNRVSP and the water above them to DNRVSH, two meshes of prisms in double precision.
  void cvsp_write_profile(std::span<const Profile> profiles, const SedimentState& state);

 private:
  int local_point(int global_point) const;
  RecordFile start_prism_file(const std::string& name, std::span<const std::string> variables, int planes) const;

  const SedimentSettings& settings_;
  const FeMesh& mesh_;
  CoordinateHook to_file_;
  std::optional<RecordFile> profile_file_, water_file_;
  int csv_count_ = 0, record_count_ = 0;
};

}  // namespace quirval::sediment
