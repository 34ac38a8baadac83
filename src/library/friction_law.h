// The laws of bottom and wall friction, by which the flow and the sediment read a friction coefficient.
#pragma once

namespace quirval {

enum class FrictionLaw {
  none = 0,
  haaland = 1,           ///< the coefficient is a sand roughness, m
  chezy = 2,             ///< m^(1/2)/s
  strickler = 3,         ///< m^(1/3)/s
  manning = 4,           ///< s/m^(1/3)
  nikuradse = 5,         ///< sand roughness, m
  logarithmic_wall = 6,  ///< sand roughness, m; for solid boundaries only
  colebrook_white = 7,   ///< sand roughness, m
};

}  // namespace quirval
