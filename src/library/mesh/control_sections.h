// Control sections: lines of mesh edges through which a module measures what passes.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/text/text_input.h"
#include "library/mesh/mesh.h"

namespace quirval {

/// A flow is positive when it crosses from the right to the left of someone who walks from the first end to the second.
struct ControlSection {
  std::string name = {};                             ///< empty for a section of the steering file
  std::array<int, 2> end_nodes{no_point, no_point};  ///< in the whole mesh; `no_point` for a given list of segments
  std::vector<std::array<int, 2>> liste = {};        ///< the chain: the two points of each edge, in walking order
  bool straddles = false;                            ///< only one end lies in this subdomain, so there is no chain
};

/// The sections of a sections file, read from its start, with their chains. `routine` heads the messages.
std::vector<ControlSection> read_sections(TextInput& file, const FeMesh& mesh, std::string_view routine);

/// The sections between the pairs of points of `ctrlsc`, with their chains. `routine` heads the messages.
std::vector<ControlSection> sections_between(std::span<const int> ctrlsc, const FeMesh& mesh, std::string_view routine);

/// ∫ (qx, qy)·n along the chain, for linear fields.
double section_flux(const ControlSection& section, const Vector& qx, const Vector& qy, const FeMesh& mesh);

/// ∫ h (u, v)·n along the chain, for linear fields, m³/s.
double section_discharge(const ControlSection& section, const Vector& h, const Vector& u, const Vector& v,
                         const FeMesh& mesh);

/// What passes through a section now, m³/s, and what has passed each way since the start, m³.
struct SectionFlow {
  double discharge = 0.0;
  double negative_volume = 0.0;
  double positive_volume = 0.0;

  void book(double new_discharge, double dt) {
    discharge = new_discharge;
    (discharge > 0.0 ? positive_volume : negative_volume) += discharge * dt;
  }
};

/// The flow of the whole section, from the share of each processor.
SectionFlow global_flow(const SectionFlow& share);

}  // namespace quirval
