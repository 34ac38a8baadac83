// The fields that describe the sea at each node: those of the results file, and those that other modules need.
#pragma once

#include <vector>

#include "library/results/variable_set.h"
#include "waves/physics/moments.h"
#include "waves/physics/radiation.h"
#include "waves/wave_settings.h"
#include "waves/wave_state.h"

namespace quirval::waves {

/// The integrals of one spectrum. Each is up to date only after its own member has taken the spectrum.
struct SeaAnalysis {
  /// The arguments must outlive this object.
  SeaAnalysis(const WaveSettings& wave_settings, const WaveState& wave_state, const NodalGradient& gradient);

  double hm0(int node) const;             ///< significant height, m
  double period(double frequency) const;  ///< s, kept within those of the grid

  const WaveSettings& settings;
  const WaveState& state;
  FrequencySpectrum energy;      ///< of the spectrum written, in absolute frequencies on a current
  FrequencySpectrum own_energy;  ///< of the spectrum in relative frequencies, those of the medium's k and cg
  DirectionalMoments directions;
  Radiation radiation;
};

/// The 35 output variables, in the language of the listing, none of them selected.
OutputTable nomvar_ondrake();

/// The same with the user's selection, less the wind if there is none, and the stresses over an infinite depth.
OutputTable select_outputs(const WaveSettings& settings);

/// The rows that a validation compares.
std::vector<bool> validated_outputs();

class WaveResults {
 public:
  /// The table must outlive this object.
  WaveResults(const OutputTable& table, int npoin);
  WaveResults(const WaveResults&) = delete;

  /// Computes the variables that are written. One that the settings leave without meaning is 0.
  void dump2d(const Spectrum& spectrum, SeaAnalysis& sea);

  VariableSet variables() const { return {table_, varsor_, fields_.front().size()}; }

 private:
  const OutputTable& table_;
  std::vector<Vector> fields_;
  std::vector<Vector*> varsor_;
};

}  // namespace quirval::waves
