// The discharges and volumes of water through the control sections, in the listing and in their own file.
#pragma once

#include <vector>

#include "hydro/setup/flow_files.h"
#include "hydro/setup/flow_state.h"
#include "library/mesh/control_sections.h"

namespace quirval::hydro {

class SectionDischarges {
 public:
  /// Takes the sections of the sections file or, without one, of the steering file. The mesh must be complete; it, the
  /// settings and the files must outlive this object.
  SectionDischarges(const FlowSettings& settings, FlowFiles& files, const FeMesh& mesh);

  /// On a listed step, or on every step if volumes are wanted: measures the discharges, books them over `dt` and
  /// reports them.
  void flusec_quirval2d(const FlowState& state, double dt);

  const SectionFlow& flow(int section) const { return flows_[section]; }

 private:
  /// The elements that touch a chain: +1 on its left and −1 on its right.
  struct SideMask {
    Vector sides;
    double weight = 0.5;  ///< each side measures the discharge once, and a chain on the boundary has only one
  };

  SideMask side_mask(const ControlSection& section) const;
  double compatible_discharge(int section, const FlowState& state);
  /// Lists the discharges, and the volumes if they are wanted, on a listed step; writes them to the file at every call.
  void fluxpr_quirval2d(bool listed, double time) const;
  void print_section(int section) const;
  void write_header() const;
  void write_record(double time) const;

  const FlowSettings& settings_;
  const FeMesh& mesh_;
  bool from_file_;
  std::vector<ControlSection> chain_;
  std::vector<SectionFlow> flows_;
  std::vector<SideMask> msksec_;
  Vector nodal_discharges_;
  TextOutput* output_ = nullptr;
};

}  // namespace quirval::hydro
