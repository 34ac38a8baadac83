/*
 * Imposes the incoming waves on the prescribed boundary points. `limodk` has `evaluate` renew the
 * stored spectrum when it may have changed, then copies it into the state at each call. When
 * nothing makes it vary along the boundary, a single spectrum is kept for all the points.
 */
#include "waves/forcing/boundary_spectra.h"

#include "frame/stop.h"
#include "library/mesh/mesh.h"
#include "waves/physics/parametric_spectrum.h"

namespace quirval::waves {

// The initialisers use one another, so the members must stay declared in this order:
// `wind_dependent_`, `local_`, then the vectors. With 40 boundary points the vectors get 40 values
// if the spectrum is local and 1 if not.
BoundarySpectra::BoundarySpectra(const WaveSettings& settings, WaveFiles& files, const ForcingHooks& hooks,
                                 const FeMesh& mesh, std::span<const BoundaryRow> boundary)
    : settings_(settings),
      files_(files),
      hooks_(hooks),
      mesh_(mesh),
      boundary_(boundary),
      wind_dependent_(settings.forcing.wind && follows_wind(settings.boundary_spectrum.type)),
      local_(wind_dependent_ || settings.boundary_spectrum.type == SpectrumType::height_tma ||
             settings.boundary_spectrum_modified_by_user),
      wind_x_(local_ ? boundary.size() : 1),
      wind_y_(wind_x_),
      depth_(wind_x_) {}

void BoundarySpectra::limodk(int step, WaveState& state) {
  // A change of depth alone does not renew the spectrum.
  if (!sfbor_ || (wind_dependent_ && !settings_.forcing.stationary_wind) ||
      settings_.boundary_spectrum_modified_by_user)
    evaluate(step, state);

  for (int k = 0; k < std::ssize(boundary_); ++k) {
    if (boundary_[k].lihbor != BoundaryType::prescribed) continue;
    // `k` counts boundary points, and `nbor` gives the mesh point where the whole spectrum is
    // overwritten.
    const int node = mesh_.boundary.nbor[k];
    for (int jf = 0; jf < state.grid.nf; ++jf)
      for (int plane = 0; plane < state.grid.nplan; ++plane)
        state.spectrum(node, plane, jf) = (*sfbor_)(local_ ? k : 0, plane, jf);
  }
}

void BoundarySpectra::evaluate(int step, const WaveState& state) {
  if (!sfbor_) sfbor_.emplace(static_cast<int>(depth_.size()), state.grid);
  // A shared spectrum belongs to no point in particular, so its wind and depth keep the zeros they
  // were built with.
  for (int k = 0; local_ && k < sfbor_->npoin(); ++k) {
    const int node = mesh_.boundary.nbor[k];
    wind_x_[k] = state.wind.u[node];
    wind_y_[k] = state.wind.v[node];
    depth_[k] = state.medium.depth[node];
  }
  // The parametric spectrum is computed first, so the study's hook receives it as a starting point
  // and may change only a part.
  speini(settings_.boundary_spectrum, state.grid, {wind_x_, wind_y_, depth_}, *sfbor_);

  if (!settings_.boundary_spectrum_modified_by_user) return;
  if (!hooks_.boundary_spectrum)
    fail({.fr = "*****  ERREUR LIMODK  ******\n VOUS NE MODIFIEZ PAS LE SPECTRE AUX LIMITES ALORS QUE\n"
                " VOUS EN DEMANDEZ LA POSSIBILITE",
          .en = "*****  ERROR LIMODK  ******\n YOU DID NOT MODIFY THE BOUNDARY SPECTRUM WHEREAS\n YOU ASK FOR THAT"});
  hooks_.boundary_spectrum({mesh_, settings_, boundary_, state, files_, step}, *sfbor_);
}

}  // namespace quirval::waves
