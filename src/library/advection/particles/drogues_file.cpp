/*
 * Collects particle positions as text lines and writes them to the drogues file, one zone per
 * output time. Each processor buffers its own lines until write_zone, which sums the counts and,
 * with several processors, passes the lines through part files into the buffer of rank 0. Rank 0
 * alone writes to the output. A zone ends by emptying the buffer and the count, so the next one
 * starts afresh.
 */
#include "library/advection/particles/drogues_file.h"

#include <cstdio>
#include <fstream>

#include "frame/files/file_table.h"
#include "frame/stop.h"
#include "frame/text/text_output.h"

namespace quirval {

DroguesFile::DroguesFile(TextOutput* out, int period, Communicator& processors, bool with_elevation)
    : out_(out), period_(period), processors_(&processors), with_elevation_(with_elevation) {
  if (period < 1)
    fail({.fr = "LA PERIODE POUR LES SORTIES DE FLOTTEURS DOIT VALOIR AU MOINS 1 : {}",
          .en = "THE PRINTOUT PERIOD FOR DROGUES MUST BE AT LEAST 1: {}"},
         period);
}

void DroguesFile::write_header() {
  if (header_written_) return;
  header_written_ = true;
  constexpr Text title{.fr = "FICHIER DES FLOTTEURS", .en = "DROGUES FILE"};
  constexpr Text elevation{.fr = "COTE Z          M", .en = "ELEVATION Z     M"};
  write(compose("TITLE = \"{}\"\nVARIABLES = \"LABELS\",\"{A32}\",\"{A32}\",{}\"COLOUR\"\n", title.str(), "X", "Y",
                with_elevation_ ? compose("\"{A32}\",", elevation.str()) : ""));
}

void DroguesFile::add(int tag, const Coordinates& position, int colour) {
  lines_ += compose("{I6},{F16.8},{F16.8},", tag, position.x, position.y);
  if (with_elevation_) lines_ += compose("{F16.8},", position.z);
  lines_ += compose("{I2}\n", colour);
  ++count_;
}

void DroguesFile::write_zone(double time) {
  write_header();
  const bool several = processors_->several();
  // The zone's size is a sum over the processors, so each of them must call write_zone at the same
  // steps, even with no particle of its own.
  const int total = several ? processors_->sum(count_) : count_;
  if (total > 0) {
    if (several) {
      write_own_part();
      // The parts have to be complete before rank 0 reads and deletes them.
      processors_->sync();
      merge_parts();
    }
    write(
        compose("ZONE DATAPACKING=POINT, T=\"G_{F12.4} seconds\", I={I4}, SOLUTIONTIME={F12.4}\n", time, total, time));
    write(lines_);
  }
  lines_.clear();
  count_ = 0;
}

void DroguesFile::write_own_part() const {
  // Without particles no part is written; merge_parts then fails to open that name and gets no
  // lines from it.
  if (count_ == 0) return;
  TextOutput part(proc_extension(processors_->nproc(), processors_->rank() + 1));
  part.write(lines_);
  part.close();
}

/// The first processor takes the lines of all in place of its own.
void DroguesFile::merge_parts() {
  if (processors_->rank() != 0) return;
  lines_.clear();
  for (int number = 1; number <= processors_->nproc(); ++number) {
    const std::string name = proc_extension(processors_->nproc(), number);
    std::ifstream part(name);
    for (std::string line; std::getline(part, line);) lines_ += compose(" {A72}\n", line);
    part.close();
    std::remove(name.c_str());
  }
}

/// Flushed, so that the file stays readable whatever stops the run.
void DroguesFile::write(const std::string& text) {
  if (!out_ || processors_->rank() != 0) return;
  out_->write(text);
  out_->flush();
}

}  // namespace quirval
