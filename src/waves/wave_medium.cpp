/*
 * Creates the nodal fields of the water and the wind, all through `nodal_field`, which fills them
 * with zero so that they can be read before anything has computed them. Wave number, group
 * velocity and `propfac` get one column per frequency.
 */
#include "waves/wave_medium.h"

#include <utility>

namespace quirval::waves {

Vector nodal_field(std::string name, int npoin, int columns) {
  Vector field(std::move(name), Discretisation::linear, npoin, columns, AllocStatus::variable);
  field.fill(0.0);
  return field;
}

WaveMedium::WaveMedium(int npoin, const SpectralGrid& grid)
    : depth(nodal_field("SDEPTH", npoin)),
      depth_rate(nodal_field("SDZHDT", npoin)),
      depth_dx(nodal_field("SDZX", npoin)),
      depth_dy(nodal_field("SDZY", npoin)),
      u(nodal_field("SUC", npoin)),
      v(nodal_field("SVC", npoin)),
      u_dx(nodal_field("SDUX", npoin)),
      u_dy(nodal_field("SDUY", npoin)),
      v_dx(nodal_field("SDVX", npoin)),
      v_dy(nodal_field("SDVY", npoin)),
      cos_latitude(nodal_field("SCOSF", npoin)),
      tan_latitude(nodal_field("STGF", npoin)),
      k(nodal_field("SXK", npoin, grid.nf)),
      cg(nodal_field("SCG", npoin, grid.nf)),
      propfac(nodal_field("SB", npoin, grid.nf)) {
  // Must follow the zero fill of the initialisers. With the tangent left at zero, it describes
  // latitude zero.
  cos_latitude.fill(1.0);
}

WindState::WindState(int npoin)
    : u(nodal_field("SUV", npoin)),
      v(nodal_field("SVV", npoin)),
      direction(nodal_field("WDIR", npoin)),
      ustar(nodal_field("USTAR", npoin)),
      z0(nodal_field("Z0", npoin)),
      tau_wave(nodal_field("TAUW", npoin)) {}

}  // namespace quirval::waves
