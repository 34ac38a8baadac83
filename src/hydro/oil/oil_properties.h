// The spilled oil, as its own steering file describes it.
#pragma once

#include <vector>

namespace quirval {
class TextInput;
}

namespace quirval::hydro {

/// Any other number is refused when the first particle is released.
enum class Spreading { fay = 1, viscous = 2, fixed_area = 3 };

/// One component. An insoluble one has only the first two members.
struct OilFraction {
  double fraction = 0.0;    ///< of the mass
  double boiling_t = 0.0;   ///< K
  double solubility = 0.0;  ///< mass per m³
  double transfer = 0.0;    ///< mass-transfer coefficient of the dissolution, m/s
  double decay = 0.0;       ///< loss rate once dissolved, 1/s
};

struct OilProperties {
  std::vector<OilFraction> ins = {};  ///< insoluble
  std::vector<OilFraction> sol = {};  ///< soluble: component k dissolves into tracer k
  double oil_density = 0.0;           ///< kg/m³
  double oil_viscosity = 0.0;         ///< m²/s
  double spill_volume = 0.0;          ///< m³
  double oil_temperature = 0.0;       ///< K
  Spreading etal = Spreading::fay;
  double fixed_area = 0.0;  ///< of each particle's slick, m²

  int ncomp_ins() const { return static_cast<int>(ins.size()); }
  int ncomp_sol() const { return static_cast<int>(sol.size()); }
  bool weathers() const { return !ins.empty() || !sol.empty(); }
};

/// Reads the file from its start. Values that describe no oil stop the run.
OilProperties read_oil_properties(TextInput& file);

}  // namespace quirval::hydro
