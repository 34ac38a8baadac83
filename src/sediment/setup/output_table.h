// The numbered variables that the sediment module writes, prints and reads back.
#pragma once

#include <vector>

#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

/// The rows of the table, from 0. Those after `uw` move with the numbers of classes and layers.
struct OutputRows {
  enum Fixed { u, v, h, z, zf, q, qu, qv, zr, chestr, tob, hw, tw, thetaw, qs, qsx, qsy, esomt, ks, mu, acladm, uw };
  static constexpr int named_private_arrays = 4;

  explicit OutputRows(const SedimentSettings& settings)
      : classes(settings.class_count()), layers(settings.bed.layer_count) {}

  int fraction(int grain, int layer) const { return uw + 1 + grain * layers + layer; }
  int qscl(int grain) const { return fraction(classes, 0) + grain; }
  int cs(int grain) const { return qscl(classes) + grain; }
  /// Component 0 is the norm, 1 and 2 are x and y.
  int bedload(int component) const { return cs(classes) + component; }
  int suspension(int component) const { return bedload(3) + component; }
  int class_bedload(int grain) const { return suspension(3) + grain; }
  int class_suspension(int grain) const { return class_bedload(classes) + grain; }
  int thickness(int layer) const { return class_suspension(classes) + layer; }
  int mud_concentration(int layer) const { return thickness(layers) + layer; }
  int prive(int array) const { return mud_concentration(layers) + array; }
  int count() const { return prive(named_private_arrays); }

  int classes;
  int layers;
};

/// The names, units and mnemonics, in the language of the listing. No row is selected.
OutputTable nomvar_dunaris(const SedimentSettings& settings);

/// The field of the state behind each row; null for a private array that does not exist.
std::vector<Vector*> output_fields(const SedimentSettings& settings, SedimentState& state);

}  // namespace quirval::sediment
