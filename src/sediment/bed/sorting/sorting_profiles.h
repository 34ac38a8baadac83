// Continuous vertical sorting: a graded bed that remembers in what order its classes settled.
#pragma once

#include <span>
#include <vector>

#include "sediment/bed/sorting/sorting_output.h"

namespace quirval::sediment {

/// The profiles are the state of the bed. Of its layers, only the active one is kept up to date.
class SortingProfiles {
 public:
  /// Starts each profile from the layers, with a break at every interface. The settings and the mesh outlive this.
  /// Stops if the classes are not in order of size, or if a point to be written is not in the mesh.
  SortingProfiles(const SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh,
                  CoordinateHook to_file = {});

  /// Takes in the evolution of each class, m, renews the active layer and the class volumes, and writes the files that
  /// are due. `zf` has moved already.
  void cvsp_layer_update(const PerClass& zfcl, SedimentState& state);

  std::span<const Profile> profiles() const { return profiles_; }

 private:
  int global_point(int point) const { return mesh_.parallel ? mesh_.parallel->knolg[point] : point; }
  template <class Action>
  void for_all_profiles(const SedimentState& state, Action action);
  void report_emerged_points(std::string_view label, const SedimentState& state);
  void cvsp_make_al(SedimentState& state);
  void check_layer(int point, int layer, SedimentState& state);
  void sum_class_volumes(SedimentState& state) const;

  const SedimentSettings& settings_;
  const FeMesh& mesh_;
  SortingOutput output_;
  std::vector<Profile> profiles_;
};

}  // namespace quirval::sediment
