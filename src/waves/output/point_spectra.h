// The spectra at a few nodes: by direction and frequency in ODKLEO, by frequency alone in the text file ODKSPE.
#pragma once

#include <string>
#include <vector>

#include "frame/numerics/calendar.h"
#include "library/mesh/mesh.h"
#include "waves/setup/wave_files.h"
#include "waves/spectrum.h"

namespace quirval::waves {

/// The mesh of ODKLEO is the spectral plane, with the frequency as its radius, and each point is one of its variables.
class PointSpectra {
 public:
  /// `nodes` are those of `proxim`. A file that is not named is left out. The references must outlive this object.
  PointSpectra(WaveFiles& files, const FeMesh& mesh, const SpectralGrid& grid, std::vector<int> nodes,
               std::string title, const DateTime& start);

  /// Appends the spectra at `time`, s, after the headers if these are the first.
  void ecrspe(const Spectrum& spectrum, double time);

 private:
  using Bins = std::vector<double>;  ///< of one point: the direction runs fastest

  std::vector<std::string> variable_names() const;
  std::vector<Bins> gather(const Spectrum& spectrum) const;
  void write_binary_header(std::span<const std::string> names);
  void write_text_header(std::span<const std::string> names);
  void write_text(const std::vector<Bins>& spectra, double time);

  FileDescriptor& binary_;
  FileDescriptor& text_;
  const FeMesh& mesh_;
  const SpectralGrid& grid_;
  std::vector<int> nodes_;
  std::string title_;
  DateTime start_;
  bool headers_written_ = false;
};

}  // namespace quirval::waves
