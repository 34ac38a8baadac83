/*
 * Corrects the ray velocities of one frequency for diffraction, plane by plane. For each plane the
 * spectrum gives an amplitude, its second derivatives give a Laplacian, and the two give δ, whose
 * root scales the velocities and whose gradient turns the rays. The steps must run in that order,
 * as they pass their results through shared member vectors that the next plane overwrites.
 */
#include "waves/propagation/diffraction.h"

#include <cmath>

#include "frame/stop.h"
#include "waves/constants.h"
#include "waves/output/progress.h"

namespace quirval::waves {
namespace {

/// The phase speed times the group velocity, m²/s².
double ccg(const WaveState& state, int node, int jf) {
  return two_pi * state.grid.freq[jf] * state.medium.cg(node, jf) / state.medium.k(node, jf);
}

}  // namespace

DiffractionCorrection::DiffractionCorrection(const WaveSettings& settings, const FeMesh& mesh,
                                             const NodalGradient& gradient)
    : settings_(settings), options_(settings.diffraction), mesh_(mesh), gradient_(gradient), active_(mesh.npoin) {
  laplacian_ = amplitude_dyy_ = nodal_field("DIFFRA", mesh.npoin);
  coefficient_ = amplitude_ = delta_ = {laplacian_, laplacian_, laplacian_};
  // The stencils depend on the mesh alone, so they are built once. Whether the optional is filled
  // later selects the method in form_laplacian.
  if (options_.optder == SecondDerivatives::free_mesh) free_mesh_.emplace(mesh);
}

void DiffractionCorrection::diffrac(const WaveState& state, int jf, AdvectionField& field) {
  check_setting();
  const bool mild_slope = options_.option == Diffraction::mild_slope;
  for (int node = 0; node < mesh_.npoin; ++node)
    coefficient_.value[node] = mild_slope ? ccg(state, node, jf) : power<-2>(state.medium.k(node, jf));
  // The coefficient is the same for all directions, so its gradient is taken once, before the loop
  // over the planes.
  derive(coefficient_);

  // Counts through the planes without a restart and begins at 0, so the field must hold this
  // frequency at its start, as advection_field_3d leaves it.
  std::size_t bin = 0;
  for (int plane = 0; plane < state.grid.nplan; ++plane) {
    form_amplitude(state, plane, jf);
    form_laplacian();
    form_delta(state, plane, jf);
    const double s = state.grid.sin_theta[plane], c = state.grid.cos_theta[plane];
    for (int node = 0; node < mesh_.npoin; ++node, ++bin) {
      // An inactive point keeps its velocities. Its δ is 0, but the gradient there may not be,
      // because neighbours can be active. The loop header still advances bin.
      if (!active_[node]) continue;
      // Rays bend towards the larger k √(1 + δ), as they do in refraction.
      const double factor = std::sqrt(1.0 + delta_.value[node]);
      const double across = c * delta_.dx[node] - s * delta_.dy[node];
      // The second term comes from the gradient of √(1 + δ), which is ∇δ / (2√(1 + δ)). For δ =
      // 0.21 the factor is 1.1: cx and cy grow by a tenth, and ct becomes 1.1 ct + 0.5 cg / 1.1
      // times the slope across the ray.
      field.ct[bin] = field.ct[bin] * factor + 0.5 * state.medium.cg(node, jf) / factor * across;
      field.cx[bin] *= factor;
      field.cy[bin] *= factor;
    }
  }
}

void DiffractionCorrection::check_setting() const {
  if (settings_.infinite_depth) {
    say_framed({.fr = " ATTENTION : LA DIFFRACTION N'EST PAS\n PRISE EN COMPTE DANS LE CAS D'UNE\n PROFONDEUR INFINIE",
                .en = " ATTENTION : DIFFRACTION IS NOT TAKEN\n INTO ACCOUNT IN THE CASE OF INFINITE\n WATER DEPTH"});
    plante();
  }
  if (settings_.spherical_coordinates) {
    say_framed({.fr = " ATTENTION : LA VERSION ACTUELLE DE\n ONDRAKE NE PEUT PAS SIMULER LA\n"
                      " DIFFRACTION AVEC LES COORDONNES\n SPHERIQUES",
                .en = " ATTENTION : THE PRESENT VERSION OF\n ONDRAKE CANNOT SIMULATE DIFFRACTION\n"
                      " WHEN SPHERICAL COORDINATES ARE SET"});
    plante();
  }
  // The optional is filled just for the free mesh, so finite elements are the one other choice
  // that passes.
  if (!free_mesh_ && options_.optder != SecondDerivatives::finite_elements)
    fail("OPTDER={} NOT TREATED", options_.optder);
}

void DiffractionCorrection::derive(Sloped& field) const {
  gradient_.dx(field.value, field.dx);
  gradient_.dy(field.value, field.dy);
}

void DiffractionCorrection::form_amplitude(const WaveState& state, int plane, int jf) {
  const std::span<const double> density = state.spectrum.bin(plane, jf);
  const double bin_size = state.grid.dfreq[jf] * state.grid.dtheta;
  // The amplitude of a sine wave with the energy of the bin: a density of 0.5 in a bin of size
  // 0.01 gives √0.01 = 0.1. The density must not be negative.
  for (int node = 0; node < mesh_.npoin; ++node) amplitude_.value[node] = std::sqrt(2.0 * density[node] * bin_size);
  if (options_.option == Diffraction::revised_mild_slope)
    for (int node = 0; node < mesh_.npoin; ++node)
      amplitude_.value[node] *= state.medium.k(node, jf) * std::sqrt(std::abs(ccg(state, node, jf)));
  // Smoothing comes before the derivatives, so that the gradient and the Laplacian belong to the
  // same smoothed amplitude.
  if (options_.filter) mass_smoothing(amplitude_.value, 1, mesh_, smoothing_);
  derive(amplitude_);
}

void DiffractionCorrection::form_laplacian() {
  if (free_mesh_) {
    for (int node = 0; node < mesh_.npoin; ++node)
      laplacian_[node] = free_mesh_->freemesh_deriv(amplitude_.value, node).laplacian();
    return;
  }
  // Second derivatives by deriving twice: this needs the gradient that form_amplitude has left in
  // amplitude_.
  gradient_.dx(amplitude_.dx, laplacian_);
  gradient_.dy(amplitude_.dy, amplitude_dyy_);
  for (int node = 0; node < mesh_.npoin; ++node) laplacian_[node] += amplitude_dyy_[node];
}

/// δ = ∇·(C Cg ∇A) / (k² C Cg A), or in the revised equation ∇·(k⁻² ∇A) / A.
void DiffractionCorrection::form_delta(const WaveState& state, int plane, int jf) {
  const bool mild_slope = options_.option == Diffraction::mild_slope;
  for (int node = 0; node < mesh_.npoin; ++node) {
    const double coefficient = coefficient_.value[node];
    // The product rule: ∇·(a∇A) = a ΔA + ∇a·∇A.
    const double divergence = coefficient * laplacian_[node] + coefficient_.dx[node] * amplitude_.dx[node] +
                              coefficient_.dy[node] * amplitude_.dy[node];
    const double scale = amplitude_.value[node] * (mild_slope ? coefficient * power<2>(state.medium.k(node, jf)) : 1.0);
    // A positive scale keeps the quotient below from dividing by 0 where there is no amplitude.
    const bool has_waves = state.spectrum(node, plane, jf) > options_.threshold && scale > 0.0;
    const double delta = has_waves ? divergence / scale : 0.0;
    // The test against −1 comes first, so the root is not taken of a negative number. The root
    // itself must exceed the threshold because diffrac divides by it. With δ = −1.2 the point is
    // left uncorrected and its δ stored as 0.
    active_[node] = has_waves && delta > -1.0 && std::sqrt(1.0 + delta) > options_.threshold;
    delta_.value[node] = active_[node] ? delta : 0.0;
  }
  // Boundary points are left uncorrected. They are cleared before the gradient of δ is taken, so
  // that their neighbours see 0 there as well.
  for (int k = 0; k < mesh_.npbound; ++k) {
    active_[mesh_.boundary.nbor[k]] = false;
    delta_.value[mesh_.boundary.nbor[k]] = 0.0;
  }
  derive(delta_);
}

}  // namespace quirval::waves
