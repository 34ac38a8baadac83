// The time steps of a MOREVAN file, read by their number. Steps and variables count from 0.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "frame/morevan/header.h"

namespace quirval {

/// Knows where the parts of one file lie, and looks again after any write to it. Others may move the file at will;
/// each read leaves it just after the record read.
class MorevanReader {
 public:
  /// The file must outlive the reader.
  MorevanReader(RecordFile& file, Precision precision) : file_(file), precision_(precision) {}

  RecordFile& file() { return file_; }
  Precision precision() const { return precision_; }
  const MorevanHeader& header();

  /// Puts the file at its connectivity record.
  void seek_geometry();
  /// Puts the file at its first time record, for those who read records themselves, and makes step 0 the next one.
  const MorevanHeader& skip_native_header();

  /// The complete time steps; one that is cut short does not count.
  int step_count();
  /// Whether anything at all follows the geometry.
  bool has_steps();
  /// Whether bytes follow the last complete step: a step cut short, as a run that was killed leaves it.
  bool ends_in_a_cut_step();

  /// The time of a step, s. `history` receives the values that follow it in its record. A step that the file does not
  /// hold stops the run, here and in `read_field`.
  double time(int step, std::span<double> history = {});

  /// Fills the first `npoin` values. Stops if there is no room for them.
  void read_field(int step, int variable, std::span<double> values);

  /// The last variable of that name, which is compared over 16 characters, without the unit.
  std::optional<int> find_variable(std::string_view name);

  /// The step that a reader in sequence comes to next. `finish_step` makes it the one after `step`.
  int next_step() const { return next_step_; }
  void finish_step(int step) { next_step_ = step + 1; }

  /// Reads the record at the file's position as one real for each point. Stops if its length says otherwise, as it
  /// does when the format keyword names the wrong precision.
  void read_point_values(std::span<double> values);

 private:
  void refresh();
  void seek_first_step();
  void count_steps();
  void seek_step(int step);
  void check_point_record();
  bool skip_step();

  RecordFile& file_;
  Precision precision_;
  std::int64_t revision_ = -1;  ///< that of the file when the members below were found
  MorevanHeader header_;
  std::int64_t geometry_offset_ = 0;
  std::vector<std::int64_t> step_offsets_;  ///< the start of each step and the end of the last; empty until counted
  int next_step_ = 0;
};

struct NamedVariable {
  bool found = false;
  int npoin = 0;      ///< points of the file
  double time = 0.0;  ///< of the step, s
};

/// Reads the variable of that name (16 characters) at one step. The values stay as they are if the file has no such
/// variable or no step at all; a step beyond its last stops the run.
NamedVariable read_named_variable(std::span<double> values, std::string_view name, MorevanReader& reader, int step = 0);

}  // namespace quirval
