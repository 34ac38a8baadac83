// The factors that turn the amplitudes of a TPXO database into the tide of an instant.
#pragma once

#include <string>

#include "tides/harmonics.h"

namespace quirval::tides {

class TpxoPredictor {
 public:
  TpxoPredictor() = default;
  /// For the constituents of a database, in its order. Warns of those that are unknown, which give no tide.
  TpxoPredictor(std::vector<std::string> ids, bool minor_inference);

  /// Moves to a modified Julian date. If the inference lacks majors it says so, once, and goes on without it.
  void set_date(double date);

  /// The level or the transport of a place that has these amplitudes.
  double tpxo_predict(std::span<const Complex> amplitudes) const { return harmonic_sum(amplitudes, factors_); }

 private:
  std::vector<std::string> ids_;
  std::vector<int> index_;
  bool minor_inference_ = false;
  std::vector<Complex> factors_;
};

}  // namespace quirval::tides
