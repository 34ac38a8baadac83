// The friction data file, which defines zones, and the file that gives each node its zone.
#pragma once

#include <span>
#include <vector>

#include "hydro/friction/vegetation.h"
#include "hydro/setup/flow_settings.h"

namespace quirval {
class FileDescriptor;
class TextInput;
struct FeMesh;
}  // namespace quirval

namespace quirval::hydro {

inline constexpr int no_friction_zone = -1;

struct ZoneLaw {
  FrictionLaw law = FrictionLaw::none;
  double rcoef = 0.0;  ///< the coefficient of the law
  double ndef = 0.0;   ///< Manning coefficient of very shallow water, for Colebrook-White
};

/// One line of the file: the friction of a range of zone numbers.
struct FrictionZone {
  int first_zone = 0;
  int last_zone = 0;
  ZoneLaw bottom = {};
  ZoneLaw wall = {};
  Stems stems = {};
};

/// Reads the file from its start and lists its zones. Lines hold a wall law only for rough walls under k-epsilon.
std::vector<FrictionZone> read_friction_data_file(TextInput& file, std::string_view name, const FlowSettings& settings);

/// Reads one line for each node, whose second integer is the node's zone number.
void friction_user(std::span<int> kfropt, FileDescriptor& file, const FeMesh& mesh);

/// Replaces each zone number by the place of the first line that covers it. Reports all nodes without one, then stops.
void locate_friction_zones(std::span<int> kfropt, std::span<const FrictionZone> zones, const FeMesh& mesh);

}  // namespace quirval::hydro
