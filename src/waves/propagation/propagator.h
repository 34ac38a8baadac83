// The transport of the spectrum along the rays, by backward characteristics.
#pragma once

#include <vector>

#include "library/advection/characteristics/streamline.h"
#include "library/mesh/boundary_file.h"
#include "waves/propagation/advection_field.h"
#include "waves/wave_state.h"

namespace quirval::waves {

class DiffractionCorrection;

/// The axes along which rays are traced. A current, or a flow that drives the waves, needs the frequency too.
enum class RayAxes { three_d, four_d };

class Propagator {
 public:
  /// All the arguments must outlive this object, and the mesh must be complete. `boundary` gives the type of the
  /// spectrum at each boundary point.
  Propagator(const WaveSettings& settings, const SpectralGrid& grid, const FeMesh& mesh,
             std::span<const BoundaryRow> boundary, TracingContext& tracing, RayAxes axes);

  /// Traces the rays back over one wave step. Their feet serve until the next tracing.
  void prepro(const WaveMedium& medium);

  /// The same with diffraction, which is refused in four dimensions.
  void predif(const WaveState& state, DiffractionCorrection& diffraction);

  /// One wave step: each bin takes the action at the foot of its ray. No value ends below 0.
  void propa(const WaveMedium& medium, Spectrum& spectrum);

  /// (triangle, side): the neighbours, less the sides that a tracing in three dimensions has found dry at both ends.
  /// The rays themselves cross such sides.
  const IntVector& sibor() const { return sibor_; }

 private:
  void close_dry_sides(const Vector& depth);
  void trace(int jf);
  void form_action(const WaveMedium& medium, const Spectrum& spectrum, int jf);
  std::span<Foot> feet_of(int jf) { return std::span(feet_).subspan(jf * npoin3_, npoin3_); }

  const WaveSettings& settings_;
  const SpectralGrid& grid_;
  const FeMesh& mesh_;
  const bool four_d_;
  const std::size_t npoin3_;  ///< the points of all the planes of one frequency
  PrismGrid prisms_;
  Streamline streamline_;
  IntVector sibor_;
  /// The mesh's neighbours, with `free_side` on the liquid sides whose two ends are not both prescribed: there the sea
  /// beyond is the sea beside, so that a free side lets waves out without feeding those it sends in.
  IntVector ray_sides_;
  AdvectionField field_;
  std::vector<Foot> feet_;
  std::vector<double> action_;  ///< the spectrum times `propfac`, for the frequencies that `field_` holds
};

}  // namespace quirval::waves
