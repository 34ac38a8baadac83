// The drogues file: the positions of floats or oil particles in time, as zones of labelled points.
#pragma once

#include <string>

#include "library/advection/characteristics/foot.h"
#include "library/advection/exchange/communicator.h"

namespace quirval {

class TextOutput;

class DroguesFile {
 public:
  /// `out` must outlive this object; it is null if the user named no file. A `period` below 1 step stops the run.
  DroguesFile(TextOutput* out, int period, Communicator& processors, bool with_elevation = false);

  /// Writes the title and the names of the columns, unless that is done.
  void write_header();

  bool is_due(int step) const { return out_ && (step == 1 || step % period_ == 0); }

  /// Adds a particle to the next zone.
  void add(int tag, const Coordinates& position, int colour = 1);

  /// Writes the particles that all processors have added, if there is any. `time` is in seconds.
  void write_zone(double time);

 private:
  void write_own_part() const;
  void merge_parts();
  void write(const std::string& text);

  TextOutput* out_;
  int period_;
  Communicator* processors_;
  bool with_elevation_;
  bool header_written_ = false;
  std::string lines_;
  int count_ = 0;
};

}  // namespace quirval
