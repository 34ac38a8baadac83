// The current, the depth and the wind of the wave module: from the flow, from files, or from a study's formulas.
#pragma once

#include <initializer_list>

#include "waves/forcing/forcing_series.h"
#include "waves/physics/nodal_gradient.h"
#include "waves/wave_state.h"

namespace quirval::waves {

/// The flow's own fields, at the points of the wave mesh.
struct FlowFields {
  std::span<const double> u, v;  ///< m/s
  std::span<const double> h;     ///< m
};

/// Each forcing keeps the file that it started with. `flow` is null where no flow drives the waves.
class WaveForcing {
 public:
  /// All the arguments must outlive this object.
  WaveForcing(const WaveSettings& settings, WaveFiles& files, const ForcingHooks& hooks, const FeMesh& mesh,
              const NodalGradient& gradient)
      : settings_(settings), files_(files), hooks_(hooks), mesh_(mesh), gradient_(gradient) {}

  /// A cold start at `start_time`, s: the forcing, then the initial spectrum.
  void condiw(const FlowFields* flow, WaveState& state, double start_time = 0.0);

  /// A start from a restored state: brackets its time in the forcing that varies.
  void resume(WaveState& state);

  /// The latitude terms, and the gradients of the depth and the current.
  void initab(WaveMedium& medium) const;

  /// Brings the current, the depth and their derivatives to a time, s. With a flow, no file is read.
  void cormar(double time, const FlowFields* flow, WaveMedium& medium);

  /// Brings a wind that varies to a time, s.
  void update_wind(double time, WindState& wind);

 private:
  FileDescriptor* first_named(std::initializer_list<WaveFile> choices) const;
  void start_tidal_current(double time, WaveMedium& medium);
  void start_tidal_depth(double time, WaveMedium& medium);
  void start_constant_current(WaveMedium& medium) const;
  void start_wind(double time, WindState& wind);
  void follow_tide(double time, WaveMedium& medium);
  void analytic_level(double time, const LevelFields& level) const;
  void derive(WaveMedium& medium) const;
  bool depth_comes_with_current() const { return current_ && current_->has_depth(); }
  ForcingRequest at(double time) const { return {mesh_, settings_, time}; }

  const WaveSettings& settings_;
  WaveFiles& files_;
  const ForcingHooks& hooks_;
  const FeMesh& mesh_;
  const NodalGradient& gradient_;
  std::optional<ForcingSeries> current_, tide_, wind_;
};

}  // namespace quirval::waves
