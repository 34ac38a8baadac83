// One particle of an oil spill. The model is the flow module's; the record is here because it travels between
// processors.
#pragma once

#include <algorithm>
#include <vector>

#include "library/advection/characteristics/foot.h"

namespace quirval {

enum class OilState { floating = 1, stranded = 2 };

struct OilComponent {
  double solubility = 0.0;  ///< mass per m³; 0 for an insoluble component
  double mass = 0.0;        ///< kg
  double boiling_t = 0.0;   ///< K
};

struct OilParticle {
  OilState state = OilState::floating;
  int strand_step = 0;  ///< the step at which it stranded; 0 while it floats
  int tag = 0;
  Coordinates position{};
  Foot foot{};
  double mass0 = 0.0;               ///< at release, kg
  double mass = 0.0;                ///< of all its components, kg
  double mass_evap = 0.0;           ///< evaporated, kg
  double mass_diss = 0.0;           ///< dissolved, kg
  double area = 0.0;                ///< of its slick, m²
  std::vector<OilComponent> ins{};  ///< insoluble
  std::vector<OilComponent> sol{};  ///< soluble
};

/// Removes the first particle with this tag, if there is one. The others keep their order.
inline void del_oil_particle(std::vector<OilParticle>& particles, int tag) {
  const auto found = std::ranges::find(particles, tag, &OilParticle::tag);
  if (found != particles.end()) particles.erase(found);
}

}  // namespace quirval
