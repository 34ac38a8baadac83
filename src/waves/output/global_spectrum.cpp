/*
 * Writes the whole spectrum with its depth, current and wind to a restart file, and reads it back.
 * `sor3d` and `lecsui` share one record order: time, one record for each frequency, depth, then
 * velocities if there are any. The reader goes through the records in sequence, so a change to the
 * order or the number of records on one side must be made on the other. `for_velocities` keeps the
 * plane of each component the same for both.
 */
#include "waves/output/global_spectrum.h"

#include "frame/stop.h"
#include "library/results/mesh_output.h"

namespace quirval::waves {
namespace {

constexpr int nfmax = 200;

// Current and wind share one variable, so either of them is enough to add it.
bool has_velocities(const StoredFields& stored) { return stored.current || stored.wind; }

/// The part of `values` that is record `index`, when all have `size` values.
template <class T>
std::span<T> slice(std::span<T> values, int index, std::size_t size) {
  // With 100 values to a record, index 2 gives values 200 to 299. The result is a view, so writing
  // to it changes the spectrum itself.
  return values.subspan(index * size, size);
}

/// Calls `action(plane, field)` for the velocities that are stored.
template <class State, class Action>
void for_velocities(State& state, const StoredFields& stored, Action action) {
  // The plane numbers are fixed: wind keeps planes 2 and 3 even when no current is stored.
  if (stored.current) {
    action(0, state.medium.u);
    action(1, state.medium.v);
  }
  if (stored.wind) {
    action(2, state.wind.u);
    action(3, state.wind.v);
  }
}

void check_header(const MorevanHeader& header, const Spectrum& spectrum, const StoredFields& stored) {
  if (header.nplan != spectrum.nplan())
    fail({.fr = "LECSUI : MAUVAIS NOMBRE DE PLANS DANS LE FICHIER\n         DU CALCUL PRECEDENT : {} TROUVE\n"
                "                               {} ATTENDU",
          .en = "LECSUI: BAD NUMBER OF PLANES IN THE PREVIOUS\n        COMPUTATION FILE : {} FOUND\n"
                "                           {} EXPECTED"},
         header.nplan, spectrum.nplan());
  // The file's points are those of all the planes: 12 planes of 100 nodes must give 1200.
  if (const int npoin3 = spectrum.nplan() * spectrum.npoin(); header.npoin != npoin3)
    fail({.fr = "LECSUI : MAUVAIS NOMBRE DE POINTS DANS LE FICHIER\n         DU CALCUL PRECEDENT : {} TROUVE\n"
                "                               {} ATTENDU",
          .en = "LECSUI: BAD NUMBER OF POINTS IN THE PREVIOUS\n        COMPUTATION FILE : {} FOUND\n"
                "                           {} EXPECTED"},
         header.npoin, npoin3);
  // The depth variable is always in the file, stored or not, so at least one is taken off. With 27
  // variables and velocities, 27 - 2 leaves 25 frequencies.
  if (const int nf = header.variable_count() - (has_velocities(stored) ? 2 : 1); nf != spectrum.nf())
    fail({.fr = "LECSUI : MAUVAIS NOMBRE DE FREQUENCES\n         DANS LE FICHIER\n"
                "         DU CALCUL PRECEDENT : {} TROUVE\n                               {} ATTENDU",
          .en = "LECSUI : BAD NUMBER OF FREQUENCIES\n         IN THE PREVIOUS\n"
                "         COMPUTATION FILE : {} FOUND\n                            {} EXPECTED"},
         nf, spectrum.nf());
}

}  // namespace

void check_global_spectrum_fits(const GridSettings& grid, const StoredFields& stored) {
  if (grid.nf > nfmax) fail("SOR3D: PARAMETER NFMAX MUST BE\n       INCREASED TO AT LEAST {}", grid.nf);
  // Each velocity component fills one plane of a variable, and the wind's last one is plane 3, so
  // four planes are needed; the current alone needs two.
  if (stored.wind && grid.nplan < 4) fail("SOR3D: NPLAN MUST BE GREATER THAN 3");
  if (stored.current && grid.nplan < 2) fail("SOR3D: NPLAN MUST BE GREATER THAN 1");
}

void sor3d(FileDescriptor& file, std::string_view title, const FeMesh& mesh3d, const WaveState& state,
           const StoredFields& stored, const CoordinateHook& to_file) {
  check_global_spectrum_fits(state.grid, stored);
  const int npoin = state.spectrum.npoin();
  std::vector<std::string> names;
  std::vector<std::span<const double>> fields;
  for (int jf = 0; jf < state.grid.nf; ++jf) {
    names.push_back(compose("FREQUENCY {I3.3}", jf + 1));
    // These are views of the spectrum, not copies, so `state` must stay unchanged until the step
    // is written.
    fields.push_back(slice(state.spectrum.values(), jf, mesh3d.npoin));
  }

  // Both arrays start at zero and cover all the planes. The depth fills the first plane only, and
  // whatever is not stored is written as zeros.
  std::vector<double> depth(mesh3d.npoin), velocities(mesh3d.npoin);
  if (stored.depth) std::ranges::copy(state.medium.depth, depth.begin());
  names.emplace_back("DEPTH");
  fields.emplace_back(depth);
  for_velocities(state, stored,
                 [&](int plane, const Vector& field) { std::ranges::copy(field, velocities.begin() + plane * npoin); });
  if (has_velocities(stored)) {
    names.emplace_back("CURRENT-WIND");
    fields.emplace_back(velocities);
  }

  file.file_format = "MOREVAND";
  create_dataset_morevan(file.records(), title, file.file_format, names);
  write_mesh(file, mesh3d, {}, to_file);
  write_step_morevan(file.records(), Precision::r8, state.wave_time, fields);
}

void lecsui(FileDescriptor& file, const StoredFields& stored, WaveState& state) {
  RecordFile& records = file.records();
  MorevanReader reader(records, Precision::r8);
  const MorevanHeader& header = reader.skip_native_header();
  // The sizes are checked before anything is read into `state`, because the reads below rely on
  // them.
  check_header(header, state.spectrum, stored);
  say({.fr = "\n**** SUITE DE CALCUL ****\n\nTITRE DU CALCUL PRECEDENT : {}",
       .en = "\n**** FOLLOWING COMPUTATION ****\n\nTITLE OF THE PREVIOUS COMPUTATION :{}"},
      header.title);
  records.lit(state.wave_time);
  say({.fr = "- REPRISE DE CALCUL AU TEMPS  {}", .en = "- COMPUTATIONAL RESUMPTION AT TIME {}"}, state.wave_time);

  for (int jf = 0; jf < state.grid.nf; ++jf) records.lit(slice(state.spectrum.values(), jf, header.npoin));
  if (stored.depth) {
    // Only the first plane of the record holds the depth.
    records.lit(state.medium.depth.column(0));
    // The file holds no rate of change, so it restarts from zero.
    state.medium.depth_rate.fill(0.0);
  } else {
    // The record is there even when no depth was stored, and must be passed over to reach the
    // velocities.
    records.skip();
  }
  if (!has_velocities(stored)) return;
  const int npoin = state.spectrum.npoin();
  // Reads only as many planes as are in use. With wind and 100 nodes that is 400 values, the wind
  // along x starting at 200.
  std::vector<double> velocities((stored.wind ? 4 : 2) * npoin);
  records.lit(velocities);
  for_velocities(state, stored, [&](int plane, Vector& field) {
    std::copy_n(velocities.begin() + plane * npoin, npoin, field.begin());
  });
}

}  // namespace quirval::waves
