// The choices of numerical method that the flow, its tracers and the suspended sediment share.
#pragma once

namespace quirval {

enum class AdvectionScheme {
  characteristics = 1,
  supg = 2,
  upwind = 3,          ///< explicit finite volumes with sub-steps
  conservative_n = 4,  ///< the same as `upwind`
  conservative_psi = 5,
  psi = 6,
  implicit_n = 7,
  positive_upwind = 13,  ///< edge by edge, for tidal flats
  positive_n = 14,       ///< the same as `positive_upwind`
  positive_psi = 15,
};

/// The schemes that work with the volumes of water that cross the edges.
constexpr bool is_sub_stepped(AdvectionScheme scheme) {
  return scheme >= AdvectionScheme::upwind && scheme <= AdvectionScheme::conservative_psi;
}
constexpr bool is_positive_edge_based(AdvectionScheme scheme) {
  return scheme >= AdvectionScheme::positive_upwind && scheme <= AdvectionScheme::positive_psi;
}
constexpr bool is_finite_volume(AdvectionScheme scheme) {
  return is_sub_stepped(scheme) || is_positive_edge_based(scheme);
}

enum class SupgOption {
  none = 0,
  classical = 1,  ///< upwinding by half an element
  modified = 2,   ///< upwinding by half the path of one time step
};

enum class DiffusionOption {
  plain = 1,           ///< div(ν grad f)
  depth_weighted = 2,  ///< div(h ν grad f) / h
};

enum class SourceOption {
  spread = 1,   ///< over the node's basis function; `smh` is in m/s
  at_node = 2,  ///< `smh` is in m³/s
};

enum class TidalFlatsOption { none = 0, corrected_gradient = 1, masked_elements = 2, porosity = 3 };

/// How the finite element flow step is solved.
enum class LinearSystem {
  coupled = 1,        ///< depth and velocities together
  wave_equation = 2,  ///< the velocities are eliminated from the continuity equation
};

}  // namespace quirval
