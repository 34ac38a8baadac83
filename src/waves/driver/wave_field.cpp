// Where the driver meets the forcing, the boundary spectra and the propagation.
#include "frame/stop.h"
#include "waves/driver/wave_driver.h"

namespace quirval::waves {
namespace {

// One named file of the two is enough.
bool has_wind_file(const WaveFiles& files) {
  return files.is_named(WaveFile::odkvef) || files.is_named(WaveFile::odkveb);
}

}  // namespace

void WaveDriver::freemesh() { not_built("FREEMESH"); }

// The medium takes the flow's fields before the wind is set. The wind is asked for at
// `state_.wave_time`, so the clock must be right before this call.
void WaveDriver::condiw(const FlowInput& flow) {
  cormar(flow);
  if (settings_.forcing.wind) update_wind(state_.wave_time, state_.wind);
  if (settings_.initial_spectrum.type != SpectrumType::zero) not_built("SPEINI");
}

/// After a restart, a wind file that varies must be bracketed at the restored time.
void WaveDriver::resume_forcing() {
  if (settings_.forcing.wind && !settings_.forcing.stationary_wind && has_wind_file(module_.files)) not_built("LECDOI");
}

void WaveDriver::initab() {
  if (settings_.spherical_coordinates || settings_.propagation) not_built("INITAB");
}

void WaveDriver::limodk() {
  // The projection compares the `lihbor` of each row. Without a prescribed point there is nothing
  // to impose, unless the study changes the spectrum.
  const bool imposed = std::ranges::count(boundary_, BoundaryType::prescribed, &BoundaryRow::lihbor) > 0;
  if (imposed || settings_.boundary_spectrum_modified_by_user) not_built("LIMODK");
}

// The copies go point by point, so the fields of the medium must be at least as long as those of
// the flow.
void WaveDriver::cormar(const FlowInput& flow) {
  std::ranges::copy(flow.u, state_.medium.u.begin());
  std::ranges::copy(flow.v, state_.medium.v.begin());
  std::ranges::copy(flow.h, state_.medium.depth.begin());
  if (settings_.propagation) not_built("CORMAR");
}

void WaveDriver::prepro() { not_built("PREPRO"); }

void WaveDriver::predif() { not_built("PREDIF"); }

void WaveDriver::propa() { not_built("PROPA"); }

// The time has no name because the uniform wind is the same at any time.
void WaveDriver::update_wind(double, WindState& wind) {
  if (has_wind_file(module_.files)) not_built("NOUDON");
  wind.u.fill(settings_.forcing.uniform_wind_x);
  wind.v.fill(settings_.forcing.uniform_wind_y);
}

}  // namespace quirval::waves
