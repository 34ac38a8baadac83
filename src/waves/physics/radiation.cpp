/*
 * Sums the waves' momentum flux over frequency and direction at each node, then takes its
 * divergence to get the force on the water. The stresses must be summed first, because both calls
 * of diverge read them and share the two derivative vectors as scratch space.
 */
#include "waves/physics/radiation.h"

#include "frame/numerics/constants.h"
#include "waves/constants.h"

namespace quirval::waves {

Radiation::Radiation(int npoin, const SpectralGrid& grid, const NodalGradient& gradient, bool spherical)
    : sxx(nodal_field("SXX", npoin)),
      sxy(nodal_field("SXY", npoin)),
      syy(nodal_field("SYY", npoin)),
      fx(nodal_field("FX", npoin)),
      fy(nodal_field("FY", npoin)),
      grid_(grid),
      gradient_(gradient),
      units_per_metre_(spherical ? 1.0 / (radians_per_degree * earth_radius) : 1.0),
      speed_ratio_(nodal_field("CGOVC", npoin)),
      x_derivative_(nodal_field("DSDX", npoin)),
      y_derivative_(nodal_field("DSDY", npoin)) {}

void Radiation::radiation_forces(const Spectrum& spectrum, const WaveMedium& medium) {
  sum_stresses(spectrum, medium);
  diverge(sxx, sxy, medium, fx);
  diverge(sxy, syy, medium, fy);
}

void Radiation::sum_stresses(const Spectrum& spectrum, const WaveMedium& medium) {
  for (Vector* stress : {&sxx, &sxy, &syy}) stress->fill(0.0);
  const int npoin = spectrum.npoin();
  const std::span<double> n = speed_ratio_;
  for (int jf = 0; jf < grid_.nf; ++jf) {
    const double omega = two_pi * grid_.freq[jf];
    // The phase speed is omega / k, so this is cg / c. It does not vary with direction and is
    // formed once per frequency.
    for (int node = 0; node < npoin; ++node) n[node] = medium.cg(node, jf) * medium.k(node, jf) / omega;
    const double weight = gravity * grid_.dfreq[jf] * grid_.dtheta;
    for (int plane = 0; plane < grid_.nplan; ++plane) {
      const double ex = grid_.sin_theta[plane];
      const double ey = grid_.cos_theta[plane];
      const std::span<const double> f = spectrum.bin(plane, jf);
      for (int node = 0; node < npoin; ++node) {
        const double energy = weight * f[node];
        // For n = 0.5 and waves along x (ex = 1, ey = 0), sxx gains (2 · 0.5 − 0.5) = 0.5 times
        // the energy and syy gains nothing.
        sxx[node] += ((1.0 + ex * ex) * n[node] - 0.5) * energy;
        sxy[node] += ex * ey * n[node] * energy;
        syy[node] += ((1.0 + ey * ey) * n[node] - 0.5) * energy;
      }
    }
  }
}

void Radiation::diverge(const Vector& along_x, const Vector& along_y, const WaveMedium& medium, Vector& force) {
  gradient_.dx(along_x, x_derivative_);
  gradient_.dy(along_y, y_derivative_);
  for (int node = 0; node < force.size(); ++node) {
    // A degree of longitude shrinks with the cosine of the latitude: at 60° the x derivative
    // counts twice. The division also runs on a plane mesh, where the cosine must therefore be 1.
    const double divergence =
        units_per_metre_ * (x_derivative_[node] / medium.cos_latitude[node] + y_derivative_[node]);
    force[node] = 0.0 - divergence / medium.depth[node];  // never −0
  }
}

}  // namespace quirval::waves
