/*
 * Gathers the spectra at chosen nodes and appends them to a binary file, a text file or both.
 * `ecrspe` has all processors build the names and gather the values, then lets the first one alone
 * write. The binary file keeps each direction and frequency on a polar mesh, while the text file
 * holds the sum over directions. Both rely on the layout made by `gather`, where bin `jf * nplan +
 * plane` is also the number of the mesh point.
 */
#include "waves/output/point_spectra.h"

#include <cmath>
#include <cstdio>
#include <numeric>

#include "frame/parallel.h"
#include "frame/text/text_output.h"
#include "library/results/mesh_output.h"

namespace quirval::waves {
namespace {

/// Brings the spectra to the first processor, each through a file that the owner of its point writes.
void collect(std::vector<std::vector<double>>& spectra, const std::vector<bool>& owned) {
  const int count = static_cast<int>(spectra.size());
  const auto name = [&](int point) { return proc_extension(count, point + 1); };
  for (int point = 0; point < count; ++point)
    if (owned[point]) RecordFile(name(point), FileAction::write).ecri2(spectra[point]);
  // Nothing may be read until every owner has written its file.
  call_parallel(ParallelEntry::p_sync);
  if (ipid() != 0) return;
  for (int point = 0; point < count; ++point) {
    RecordFile(name(point), FileAction::read).lit(spectra[point]);
    // The exchange files are removed once read, so the next call starts afresh.
    std::remove(name(point).c_str());
  }
}

}  // namespace

PointSpectra::PointSpectra(WaveFiles& files, const FeMesh& mesh, const SpectralGrid& grid, std::vector<int> nodes,
                           std::string title, const DateTime& start)
    : binary_(files[WaveFile::odkleo]),
      text_(files[WaveFile::odkspe]),
      mesh_(mesh),
      grid_(grid),
      nodes_(std::move(nodes)),
      title_(std::move(title)),
      start_(start) {}

void PointSpectra::ecrspe(const Spectrum& spectrum, double time) {
  const std::vector<std::string> names = variable_names();
  const std::vector<Bins> spectra = gather(spectrum);
  // The other processors may leave only here: the names need `global_max` and the gathering needs
  // `p_sync`, in which they take part.
  if (ipid() != 0) return;
  if (binary_.is_named()) {
    if (!headers_written_) write_binary_header(names);
    const std::vector<std::span<const double>> fields(spectra.begin(), spectra.end());
    check_storable(binary_.records(), precision_of(binary_.file_format), time, fields, names);
    write_step_morevan(binary_.records(), precision_of(binary_.file_format), time, fields);
  }
  if (text_.is_named()) {
    if (!headers_written_) write_text_header(names);
    write_text(spectra, time);
  }
  // One flag serves both files, so it is set only after each has had its chance to write a header.
  headers_written_ = true;
}

std::vector<std::string> PointSpectra::variable_names() const {
  std::vector<std::string> names;
  for (int node : nodes_) {
    // The local number becomes that of the whole mesh, and `global_max` then gives all processors
    // the same name. Node 41 of the whole mesh, as the first point, gives F01 PT2D000042.
    if (mesh_.parallel && node != no_point) node = mesh_.parallel->knolg[node];
    names.push_back(variable_name(compose("F{I2.2} PT2D{I6.6}", names.size() + 1, global_max(node) + 1), "UNITE SI"));
  }
  return names;
}

std::vector<PointSpectra::Bins> PointSpectra::gather(const Spectrum& spectrum) const {
  std::vector<Bins> spectra;
  std::vector<bool> owned;
  for (const int node : nodes_) {
    Bins& bins = spectra.emplace_back(grid_.nplan * grid_.nf);
    // With several processors, having the node is not enough: the point must also have an element
    // here. Bins that are not owned stay zero until `collect` fills them on the first processor.
    owned.push_back(node != no_point && (!several_processors() || mesh_.eltcar[node] != no_element));
    if (!owned.back()) continue;
    for (int jf = 0; jf < grid_.nf; ++jf)
      for (int plane = 0; plane < grid_.nplan; ++plane) bins[jf * grid_.nplan + plane] = spectrum(node, plane, jf);
  }
  if (several_processors()) collect(spectra, owned);
  return spectra;
}

void PointSpectra::write_binary_header(std::span<const std::string> names) {
  const int nplan = grid_.nplan;
  std::vector<double> x, y;
  std::vector<int> ikles, nbor;
  for (int jf = 0; jf < grid_.nf; ++jf) {
    for (int plane = 0; plane < nplan; ++plane) {
      // The sine goes with x and the cosine with y, so direction zero points along y.
      x.push_back(grid_.freq[jf] * grid_.sin_theta[plane]);
      y.push_back(grid_.freq[jf] * grid_.cos_theta[plane]);
      const int here = jf * nplan + plane;
      // `turned` finds the neighbour, because plane + 1 would step into the next ring after the
      // last plane.
      const int next = jf * nplan + grid_.turned(plane, 1);
      // Each quadrilateral joins a ring to the next one out, so the outermost ring starts none.
      // With 12 planes, the first is 1, 0, 12, 13.
      if (jf + 1 < grid_.nf) ikles.insert(ikles.end(), {next, here, here + nplan, next + nplan});
    }
  }
  for (int plane = 0; plane < nplan; ++plane) nbor.push_back(plane);
  // The boundary takes the inner ring forwards, then the outer one backwards: 0 to 11, then 35 to
  // 24 for 12 planes and 3 frequencies.
  for (int plane = 0; plane < nplan; ++plane) nbor.push_back(nplan * grid_.nf - 1 - plane);

  native_precision(binary_.file_format, "CREATE_DATASET");
  create_dataset_morevan(binary_.records(), title_, binary_.file_format, names);
  write_mesh(binary_, MeshView{.ndp = 4, .ikles = ikles, .nbor = nbor, .x = x, .y = y}, {.date = start_});
}

void PointSpectra::write_text_header(std::span<const std::string> names) {
  TextOutput& file = text_.text_output();
  file.rewind();
  file.line("/{A72}", title_);
  file.line("{I3}", names.size());
  for (const std::string& name : names) file.line("{A32}", name);
  file.line("0 0 0 0 0 0 0 0 0 0");
}

void PointSpectra::write_text(const std::vector<Bins>& spectra, double time) {
  TextOutput& file = text_.text_output();
  file.line({.fr = "TEMPS = {F13.5}", .en = "TIME  = {F13.5}"}, time);
  for (int jf = 0; jf < grid_.nf; ++jf) {
    // Every value, the frequency first, takes 12 columns.
    file.write(compose("{E10.4}  ", grid_.freq[jf]));
    for (const Bins& bins : spectra) {
      const auto first = bins.begin() + jf * grid_.nplan;
      // Integrates over direction: the `nplan` bins of this frequency are contiguous, and their
      // sum is multiplied by the angular step.
      const double density = grid_.dtheta * std::accumulate(first, first + grid_.nplan, 0.0);
      // Tiny values become zero, which keeps negative exponents to two digits in the fixed
      // columns.
      file.write(compose("{E10.4}  ", std::abs(density) < 1e-90 ? 0.0 : density));
    }
    file.write("\n");
  }
}

}  // namespace quirval::waves
