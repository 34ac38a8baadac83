/*
 * Gives access to the geometry and the time steps of a MOREVAN file through offsets that are found
 * once and kept. `refresh` reads the header again whenever the revision of the file has changed,
 * and drops the step offsets with it. `count_steps` walks the file to find where each step starts,
 * and `seek_step` then goes straight there. Both put the file position back, so asking for the
 * header or the number of steps does not disturb a reading under way.
 */
#include "frame/morevan/reader.h"

#include <algorithm>

#include "frame/stop.h"
#include "frame/text/strings.h"

namespace quirval {
namespace {

constexpr int tetrahedron_points = 4;

std::string_view type_code(Precision precision) { return precision == Precision::r8 ? "R8" : "R4"; }

// The value of a `Precision` is the number of bytes of one real.
std::int64_t bytes_of(int count, Precision precision) {
  return static_cast<std::int64_t>(count) * static_cast<int>(precision);
}

}  // namespace

void MorevanReader::refresh() {
  if (revision_ == file_.revision()) return;
  const std::int64_t position = file_.position();
  header_ = read_morevan_header(file_);
  geometry_offset_ = file_.position();
  file_.seek(position);
  // An empty list means "not counted yet", so the next question about steps walks the file again.
  step_offsets_.clear();
  revision_ = file_.revision();
}

const MorevanHeader& MorevanReader::header() {
  refresh();
  return header_;
}

void MorevanReader::seek_geometry() {
  refresh();
  file_.seek(geometry_offset_);
}

// Compares the length of the next record with what the points need: 1000 points take 4000 bytes in
// single precision and 8000 in double. It uses `header_` as it stands, so callers must refresh
// first.
void MorevanReader::check_point_record() {
  const auto length = file_.next_length();
  if (!length) file_.fail_read(true, header_.npoin, type_code(precision_));
  if (*length != bytes_of(header_.npoin, precision_))
    fail({.fr = "FICHIER {} : UN ENREGISTREMENT DE {} OCTETS NE CONTIENT PAS {} REELS DE {} OCTETS\n"
                "VERIFIER SON FORMAT : MOREVAN EST EN SIMPLE PRECISION, MOREVAND EN DOUBLE PRECISION",
          .en = "FILE {}: A RECORD OF {} BYTES DOES NOT HOLD {} REALS OF {} BYTES\n"
                "CHECK ITS FORMAT: MOREVAN IS SINGLE PRECISION, MOREVAND IS DOUBLE PRECISION"},
         file_.name(), *length, header_.npoin, precision_);
}

void MorevanReader::seek_first_step() {
  seek_geometry();
  file_.skip(2);  // connectivity and boundary numbers
  for (int axis = 0; axis < 2; ++axis) {
    check_point_record();
    file_.skip();
  }
  // Nothing announces a z record, but a time record is never as long.
  if (header_.ndp == tetrahedron_points && file_.next_length() == bytes_of(header_.npoin, precision_)) file_.skip();
}

const MorevanHeader& MorevanReader::skip_native_header() {
  seek_first_step();
  next_step_ = 0;
  return header_;
}

bool MorevanReader::skip_step() {
  // The `<=` counts the time record: with 3 variables a step has 4 records. A step that lacks one
  // of them is not whole.
  for (int record = 0; record <= header_.variable_count(); ++record)
    if (!file_.try_skip()) return false;
  return true;
}

void MorevanReader::count_steps() {
  refresh();
  if (!step_offsets_.empty()) return;
  const std::int64_t position = file_.position();
  seek_first_step();
  // The list holds the start of the first step and then the end of each whole step, so it has one
  // entry more than there are steps.
  std::vector<std::int64_t> offsets{file_.position()};
  while (skip_step()) offsets.push_back(file_.position());
  step_offsets_ = std::move(offsets);
  file_.seek(position);
}

int MorevanReader::step_count() {
  count_steps();
  return static_cast<int>(step_offsets_.size()) - 1;
}

bool MorevanReader::has_steps() {
  count_steps();
  // True as soon as there are bytes after the geometry, even if the only step is cut and
  // `step_count` gives 0.
  return step_offsets_.front() < file_.bytes().size();
}

bool MorevanReader::ends_in_a_cut_step() {
  count_steps();
  return step_offsets_.back() < file_.bytes().size();
}

void MorevanReader::seek_step(int step) {
  // Steps count from 0 here and from 1 in the message. The call to `step_count` also fills the
  // offsets that are used below.
  if (step < 0 || step >= step_count()) {
    say({.fr = "LE FICHIER {} N'A PAS DE PAS DE TEMPS {} : IL EN CONTIENT {}",
         .en = "FILE {} HAS NO TIME STEP {}: IT HOLDS {}"},
        file_.name(), step + 1LL, step_count());
    file_.fail_read(true, 1, type_code(precision_));
  }
  file_.seek(step_offsets_[step]);
}

double MorevanReader::time(int step, std::span<double> history) {
  seek_step(step);
  // The time and the history share one record, so they are read together and then split.
  std::vector<double> record(1 + history.size());
  file_.read_reals(record, precision_);
  std::copy(record.begin() + 1, record.end(), history.begin());
  return record.front();
}

void MorevanReader::read_field(int step, int variable, std::span<double> values) {
  seek_step(step);
  // Passes the time and the fields before this one: the variable 2 is behind 3 records.
  file_.skip(1 + variable);
  read_point_values(values);
}

void MorevanReader::read_point_values(std::span<double> values) {
  // `header()` may read the file again but restores the position, so the record to read is still
  // the next one. A longer `values` keeps its tail unchanged.
  const int npoin = header().npoin;
  if (std::ssize(values) < npoin)
    fail({.fr = "LE FICHIER {} A {} POINTS, PLUS QUE LES {} ATTENDUS",
          .en = "FILE {} HAS {} POINTS, MORE THAN THE {} EXPECTED"},
         file_.name(), npoin, values.size());
  check_point_record();
  file_.read_reals(values.first(npoin), precision_);
}

std::optional<int> MorevanReader::find_variable(std::string_view name) {
  // Padding to the full 16 characters makes the match exact: WATER does not find WATER DEPTH. The
  // search runs backwards, so of two equal names the last one wins.
  const std::string wanted = padded(name, name_length);
  for (int variable = header().variable_count() - 1; variable >= 0; --variable)
    if (header_.names[variable].starts_with(wanted)) return variable;
  return std::nullopt;
}

NamedVariable read_named_variable(std::span<double> values, std::string_view name, MorevanReader& reader, int step) {
  NamedVariable result{.npoin = reader.header().npoin};
  // A file without steps is no error: only `npoin` is filled in. If just the variable is missing,
  // the time is still given and `values` stays untouched.
  if (!reader.has_steps()) return result;
  result.time = reader.time(step);
  if (const auto variable = reader.find_variable(name)) {
    reader.read_field(step, *variable, values);
    result.found = true;
  }
  return result;
}

}  // namespace quirval
