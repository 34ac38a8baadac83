// The data files of culverts and tubes: a title, the relaxation, a heading, and one line for each conduit.
#include "frame/numerics/constants.h"
#include "hydro/structures/conduits.h"
#include "hydro/structures/structure_file.h"

namespace quirval::hydro {
namespace {

constexpr Text bad_data{.fr = "DONNEES ILLISIBLES", .en = "THE DATA CANNOT BE READ"};
constexpr Text same_ends{.fr = "LES DEUX EXTREMITES SONT CONFONDUES", .en = "THE TWO ENDS COINCIDE"};
constexpr Text losses_sum{.fr = "LA SOMME DES PERTES DE CHARGE", .en = "THE SUM OF THE HEAD LOSSES"};

// Written as a negation so that NaN is refused along with zero and negative values.
void require_positive(const StructureFile& file, const Text& quantity, double value) {
  if (!(value > 0.0))
    file.refuse({.fr = "{} DOIT ETRE POSITIVE, ET NON {}", .en = "{} MUST BE POSITIVE, NOT {}"}, quantity.str(), value);
}

// Checks the two ends, finds their nodes and books a source at each. The losses must already be
// read, since they are tested here.
void connect(Conduit& conduit, const std::array<int, 2>& numbers, const StructureFile& file, const FeMesh& mesh,
             FlowState& state) {
  if (numbers[0] == numbers[1]) file.refuse(same_ends);
  for (int k = 0; k < 2; ++k) {
    ConduitEnd& end = conduit.ends[k];
    // Each pass tests one flow direction: the inlet loss of this end, the outlet loss of the other
    // and the loss along the conduit. The discharge laws divide by this sum, so it must not be
    // zero in either direction.
    require_positive(file, losses_sum, end.inlet_loss + conduit.ends[1 - k].outlet_loss + conduit.linear_loss);
    end.node = file.node(numbers[k], mesh);
    end.source = SourceSlot(state, end.node);
  }
}

Conduit read_culvert(StructureFile& file, const FeMesh& mesh, FlowState& state) {
  Conduit culvert;
  auto& [first, second] = culvert.ends;
  std::array<int, 2> numbers{};
  std::array<double, 2> inclinations{}, directions{};
  // The values of both ends come in pairs: the two inlet losses precede the two outlet losses, and
  // the directions close the line.
  file.read(bad_data, numbers, inclinations, first.inlet_loss, second.inlet_loss, first.outlet_loss, second.outlet_loss,
            culvert.section, culvert.linear_loss, first.elevation, second.elevation, directions);
  require_positive(file, {.fr = "LA SECTION", .en = "THE SECTION"}, culvert.section);
  connect(culvert, numbers, file, mesh, state);
  for (int k = 0; k < 2; ++k) {
    // Inclination shortens the horizontal axis: at 60 degrees with a direction of 90 degrees, the
    // axis is (0, 0.5), so the jet enters the flow with half the conduit's speed.
    const double horizontal = std::cos(inclinations[k] * radians_per_degree);
    culvert.ends[k].axis_x = horizontal * std::cos(directions[k] * radians_per_degree);
    culvert.ends[k].axis_y = horizontal * std::sin(directions[k] * radians_per_degree);
  }
  return culvert;
}

Tube read_tube(StructureFile& file, const FeMesh& mesh, FlowState& state) {
  Tube tube;
  auto& [first, second] = tube.ends;
  std::array<int, 2> numbers{};
  int valve = 0;
  file.read(bad_data, numbers, first.inlet_loss, second.inlet_loss, first.outlet_loss, second.outlet_loss, tube.width,
            tube.height, valve, tube.linear_loss, first.elevation, second.elevation);
  // Any number converts without a check; one outside 1 to 3 matches none of the valve tests and
  // leaves the tube open both ways.
  tube.valve = Valve{valve};
  require_positive(file, {.fr = "LA LARGEUR", .en = "THE WIDTH"}, tube.width);
  require_positive(file, {.fr = "LA HAUTEUR", .en = "THE HEIGHT"}, tube.height);
  connect(tube, numbers, file, mesh, state);

  // A tube has no angles in its file: both ends share the direction from the first node to the
  // second.
  const Bearing axis = bearing(mesh, first.node, second.node);
  // Different node numbers can still lie at the same position, which would leave the axis
  // undefined.
  if (axis.length <= 0.0) file.refuse(same_ends);
  for (ConduitEnd& end : tube.ends) {
    // Stricter than the test in `connect`: a tube whose only loss is 1 at the outlet passes there
    // but is refused here.
    require_positive(file, losses_sum, end.inlet_loss + tube.linear_loss);  // all that a covered inlet counts
    end.axis_x = axis.x;
    end.axis_y = axis.y;
  }
  return tube;
}

// The number of conduits comes from the caller, not from the file. Comments are skipped before the
// first conduit but not between conduits, and sources are booked in file order.
template <class Kind>
Conduits<Kind> read_conduits(StructureFile file, const Text& item,
                             Kind (*read_one)(StructureFile&, const FeMesh&, FlowState&), int count, const FeMesh& mesh,
                             FlowState& state) {
  Conduits<Kind> conduits;
  file.skip_comments();
  file.read(bad_second_line, conduits.relaxation);
  file.skip_comments();
  for (int i = 0; i < count; ++i) {
    file.enter(item, i);
    conduits.list.push_back(read_one(file, mesh, state));
  }
  return conduits;
}

}  // namespace

// `Kind` is deduced from the return type of the reader passed in, so the same loop serves culverts
// and tubes.
Conduits<Conduit> lecsip(TextInput& input, int count, const FeMesh& mesh, FlowState& state) {
  return read_conduits({input, {"LECSIP", {.fr = "FICHIER DE DONNEES DES SIPHONS", .en = "CULVERT DATA FILE"}}},
                       {.fr = "POUR LE SIPHON {}", .en = "FOR CULVERT NUMBER {}"}, read_culvert, count, mesh, state);
}

Conduits<Tube> lecbus(TextInput& input, int count, const FeMesh& mesh, FlowState& state) {
  return read_conduits({input, {"LECBUS", {.fr = "FICHIER DE DONNEES DES BUSES", .en = "TUBES DATA FILE"}}},
                       {.fr = "POUR LA BUSE {}", .en = "FOR TUBE NUMBER {}"}, read_tube, count, mesh, state);
}

}  // namespace quirval::hydro
