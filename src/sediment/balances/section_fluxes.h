// The water and the sediment that pass through the control sections.
#pragma once

#include <span>
#include <vector>

#include "frame/text/text_output.h"
#include "library/mesh/control_sections.h"
#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

struct SectionRecord {
  SectionFlow water;
  SectionFlow suspension;
  SectionFlow bedload;
};

class SectionFluxes {
 public:
  /// Sections that are `named` come from a sections file. Only their bedload goes to `output`, which may be null.
  /// The sections and the file must outlive this object.
  SectionFluxes(std::span<const ControlSection> sections, bool named, TextOutput* output);

  /// Books and reports a sub-iteration.
  void flusec_dunaris(const SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh);

  /// [section]: the share of this processor.
  std::span<const SectionRecord> records() const { return records_; }

 private:
  void fluxpr_dunaris(const SedimentClock& clock, std::string_view title);
  void print_section(int index, const SedimentClock& clock) const;
  void write_header(std::string_view title);
  void write_bedload(double time);

  std::span<const ControlSection> sections_;
  std::vector<SectionRecord> records_;
  bool named_;
  TextOutput* output_;
  bool header_written_ = false;
};

}  // namespace quirval::sediment
