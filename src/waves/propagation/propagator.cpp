/*
 * Moves the spectrum over one wave step by following each ray back to its foot and taking the
 * action found there. prepro or predif computes the velocities and stores the feet, and propa
 * interpolates at them, so one of the two must run before the first propa. In three dimensions the
 * velocities and the action are held for one frequency at a time, in four for all of them.
 */
#include "waves/propagation/propagator.h"

#include "frame/stop.h"
#include "library/advection/characteristics/characteristic_advection.h"
#include "library/mesh/interfaces.h"
#include "waves/output/progress.h"
#include "waves/propagation/diffraction.h"

namespace quirval::waves {

namespace {

// Works on a copy, so the mesh keeps its own table. A liquid side between a prescribed point and a
// free one becomes free; it stays liquid if both ends are prescribed.
IntVector sides_for_rays(const FeMesh& mesh, std::span<const BoundaryRow> boundary) {
  IntVector sides(mesh.ifabor);
  const auto prescribed = [&](int k) { return boundary[k].lihbor == BoundaryType::prescribed; };
  for (int k = 0; k < mesh.npbound; ++k) {
    const int element = mesh.boundary.nelbor[k], follower = mesh.boundary.next(k);
    // Without a triangle or a second end here there is no side to change.
    if (element == no_element || follower == no_point) continue;
    int& across = sides(element, mesh.boundary.nulone(k, 0));
    if (across == liquid_side && !(prescribed(k) && prescribed(follower))) across = free_side;
  }
  return sides;
}

}  // namespace

// Members are initialised in the order of their declaration: feet_ needs npoin3_, and action_
// takes its size from field_, so these must stay declared in that order.
Propagator::Propagator(const WaveSettings& settings, const SpectralGrid& grid, const FeMesh& mesh,
                       std::span<const BoundaryRow> boundary, TracingContext& tracing, RayAxes axes)
    : settings_(settings),
      grid_(grid),
      mesh_(mesh),
      four_d_(axes == RayAxes::four_d),
      npoin3_(static_cast<std::size_t>(mesh.npoin) * grid.nplan),
      prisms_{.nplan = grid.nplan, .levels = grid.theta},
      streamline_(mesh, tracing),
      sibor_(mesh.ifabor),
      ray_sides_(sides_for_rays(mesh, boundary)),
      field_(settings, grid, mesh.npoin, four_d_),
      feet_(npoin3_ * grid.nf),
      action_(field_.cx.size()) {
  if (four_d_) prisms_.frequencies = grid.freq;
}

void Propagator::prepro(const WaveMedium& medium) {
  // A ray in four dimensions can cross frequencies, so the whole field must be ready before the
  // first is traced. In three, each frequency overwrites the last, and filling and tracing must
  // alternate.
  if (four_d_)
    for (int jf = 0; jf < grid_.nf; ++jf) field_.advection_field_4d(medium, jf);
  else
    close_dry_sides(medium.depth);
  for (int jf = 0; jf < grid_.nf; ++jf) {
    if (!four_d_) field_.advection_field_3d(medium, jf);
    trace(jf);
  }
}

void Propagator::predif(const WaveState& state, DiffractionCorrection& diffraction) {
  if (four_d_) {
    say_framed({.fr = " ATTENTION : LA DIFFRACTION N'EST PAS\n PRISE EN COMPTE EN PRESENCE D'UN\n"
                      " COURANT OU D'UNE HAUTEUR D'EAU\n VARIABLE",
                .en = " ATTENTION : DIFFRACTION IS NOT TAKEN\n INTO ACCOUNT IF CURRENTS OF VARYING\n"
                      " WATER LEVELS ARE CONSIDERED"});
    plante();
  }
  close_dry_sides(state.medium.depth);
  for (int jf = 0; jf < grid_.nf; ++jf) {
    field_.advection_field_3d(state.medium, jf);
    // Must come between the two: it corrects the velocities just computed, and the tracing reads
    // them.
    diffraction.diffrac(state, jf, field_);
    trace(jf);
  }
}

void Propagator::propa(const WaveMedium& medium, Spectrum& spectrum) {
  // In four dimensions a foot may lie at another frequency, so all the action is formed before the
  // loop below starts to overwrite the spectrum.
  for (int jf = 0; four_d_ && jf < grid_.nf; ++jf) form_action(medium, spectrum, jf);
  for (int jf = 0; jf < grid_.nf; ++jf) {
    if (!four_d_) form_action(medium, spectrum, jf);
    // A view of the spectrum's own storage, so the interpolation replaces the old densities of
    // this frequency with action, which the loop below turns back into density.
    const std::span<double> arrived = spectrum.values().subspan(jf * npoin3_, npoin3_);
    streamline_.post_interp(CarriedField{action_, arrived}, feet_of(jf), &prisms_);
    parcom_nodes({arrived}, InterfaceMode::largest_magnitude, mesh_, grid_.nplan);

    const std::span<const double> propfac = medium.propfac.column(jf);
    for (int plane = 0; plane < grid_.nplan; ++plane) {
      const std::span<double> bin = spectrum.bin(plane, jf);
      for (int node = 0; node < mesh_.npoin; ++node) {
        const double density = bin[node] / propfac[node];
        // The comparison also fails for NaN, as 0 / 0 would give, so such a value becomes 0 like a
        // negative one.
        bin[node] = density > 0.0 ? density : 0.0;
      }
    }
  }
}

void Propagator::close_dry_sides(const Vector& depth) {
  for (int element = 0; element < mesh_.nelem; ++element) {
    const auto dry = [&](int vertex) { return depth[mesh_.ikle(element, vertex)] < settings_.min_depth; };
    for (int side = 0; side < 3; ++side)
      if (dry(side) && dry(next_vertex(side)) && is_element(sibor_(element, side))) sibor_(element, side) = solid_side;
  }
}

void Propagator::trace(int jf) {
  if (!four_d_) say("FREQUENCE : {}", jf + 1);
  const PrismTracing rays{.grid = prisms_,
                          .vel_x = field_.cx,
                          .vel_y = field_.cy,
                          .vel_z = field_.ct,
                          .vel_f = field_.cf,
                          .dt = settings_.wave_time_step,
                          .ifabor = &ray_sides_};
  // Just the feet are stored, in the block of this frequency; propa interpolates from them later.
  // The last argument is the frequency at which the rays start, 0 in three dimensions.
  charac(streamline_, rays, {}, feet_of(jf), four_d_ ? jf : 0);
}

void Propagator::form_action(const WaveMedium& medium, const Spectrum& spectrum, int jf) {
  const std::span<const double> propfac = medium.propfac.column(jf);
  // With 1000 nodes and 36 planes, frequency 2 starts at 72000 in four dimensions. In three, each
  // frequency starts at 0 and replaces the one before.
  double* action = action_.data() + (four_d_ ? jf * npoin3_ : 0);
  for (int plane = 0; plane < grid_.nplan; ++plane, action += mesh_.npoin) {
    const std::span<const double> bin = spectrum.bin(plane, jf);
    for (int node = 0; node < mesh_.npoin; ++node) action[node] = bin[node] * propfac[node];
  }
}

}  // namespace quirval::waves
