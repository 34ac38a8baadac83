// The weirs data file.
#include "hydro/structures/structure_file.h"
#include "hydro/structures/weirs.h"

namespace quirval::hydro {
namespace {

constexpr FileWording wording{"LECSNG", {.fr = "FICHIER DE DONNEES DES SEUILS", .en = "WEIRS DATA FILE"}};

constexpr std::array<Text, 2> bad_side{{{.fr = "NUMDIGS DES POINTS ILLISIBLE\nPOUR LE COTE 1",
                                         .en = "THE NUMBER OF THE POINTS CANNOT BE READ\nFOR SIDE NUMBER 1"},
                                        {.fr = "NUMDIGS DES POINTS ILLISIBLE\nPOUR LE COTE 2",
                                         .en = "THE NUMBER OF THE POINTS CANNOT BE READ\nFOR SIDE NUMBER 2"}}};

// `first` and `second` count from 0, the message from 1. Coinciding nodes arrive here as length 0,
// since `bearing` then returns its default.
void require_apart(const StructureFile& file, double distance, int first, int second) {
  if (distance <= 0.0)
    file.refuse({.fr = "SES POINTS {} ET {} SONT CONFONDUS", .en = "ITS POINTS {} AND {} COINCIDE"}, first + 1,
                second + 1);
}

WeirFace boundary_face(const StructureFile& file, int number, const FeMesh& mesh) {
  const int node = file.node(number, mesh);
  const std::span<const int> nbor(mesh.boundary.nbor.data(), mesh.npbound);
  if (const auto found = std::ranges::find(nbor, node); found != nbor.end())
    return {.node = node, .boundary_point = static_cast<int>(found - nbor.begin())};
  if (!several_processors())
    file.refuse({.fr = "LE POINT {} N'EST PAS UN POINT DE BORD", .en = "POINT {} IS NOT A BOUNDARY POINT"}, number);
  // The point may be on the boundary of another subdomain, so a miss is no error here. The face
  // stays empty, its `node` included, even if the node itself was found.
  return {};
}

/// Water that passes from A to B leaves side A along its outward normal and enters side B against its own. Which of
/// the two normals of a side's line that is follows from the mesh, not from the order in which the file lists it.
double crossing_of(const std::vector<WeirPoint>& points, int side, const FeMesh& mesh) {
  const int last = static_cast<int>(points.size()) - 1;
  double agreement = 0.0;
  for (int i = 0; i <= last; ++i) {
    const int k = points[i].sides[side].boundary_point;
    if (k == no_point) continue;
    const Bearing tangent =
        bearing(mesh, points[std::max(i - 1, 0)].sides[side].node, points[std::min(i + 1, last)].sides[side].node);
    // Product of the outward normal with the tangent's normal to the right, (y, −x). For a tangent
    // (1, 0) and an outward normal (0, −1) it is 0 + 1: the right-hand normal leaves the domain on
    // this side.
    agreement +=
        tangent.y * mesh.boundary.xnebor(k, PointNormal::unit) - tangent.x * mesh.boundary.ynebor(k, PointNormal::unit);
  }
  agreement = global_sum(agreement);
  // Side B's outward normal points back towards A, so its sign is turned to make both sides speak
  // of the passage from A to B. A sum of exactly 0 counts as +1.
  return (side == side_a ? agreement : -agreement) < 0.0 ? -1.0 : 1.0;
}

void read_boundary_weir(StructureFile& file, Weir& weir, const FeMesh& mesh, FlowState& state) {
  std::vector<WeirPoint>& points = weir.points;
  const int count = static_cast<int>(points.size());
  std::vector<int> numbers(count);
  for (const int side : {side_a, side_b}) {
    file.skip_comments();
    file.read(bad_side[side], numbers);
    // Each point is compared with the two before it, as `crossing_of` draws the tangent at point 2
    // from point 1 to point 3. Points further apart in the list may coincide.
    for (int i = 0; i < count; ++i) {
      points[i].sides[side] = boundary_face(file, numbers[i], mesh);
      // The tangent at a point comes from the two points beside it.
      for (int j = std::max(i - 2, 0); j < i; ++j)
        require_apart(file, bearing(mesh, points[j].sides[side].node, points[i].sides[side].node).length, j, i);
    }
  }

  std::vector<double> crests(count), coefficients(count);
  file.skip_comments();
  file.read({.fr = "COTES SUR LA DIGUE ILLISIBLES", .en = "ELEVATIONS ON THE WEIR CANNOT BE READ"}, crests);
  file.skip_comments();
  file.read({.fr = "COEFFICIENTS DE DEBIT ILLISIBLES", .en = "DISCHARGE COEFFICIENTS CANNOT BE READ"}, coefficients);
  for (int i = 0; i < count; ++i) {
    WeirPoint& point = points[i];
    point.zdig = crests[i];
    point.phidig = coefficients[i];
    // One pair for each point, in the order of the file, even where a side has no boundary point
    // here and its entry is `no_point`.
    state.boundary.weir_pairs.push_back({point.sides[side_a].boundary_point, point.sides[side_b].boundary_point});
  }
  // Waits until both sides are complete, because a tangent needs the points on either side of its
  // own.
  if (count > 1)
    for (const int side : {side_a, side_b}) weir.crossing[side] = crossing_of(points, side, mesh);
}

void read_interior_weir(StructureFile& file, Weir& weir, const FeMesh& mesh, FlowState& state) {
  double last_x = 0.0, last_y = 0.0;
  for (int i = 0; i < std::ssize(weir.points); ++i) {
    WeirPoint& point = weir.points[i];
    double x = 0.0, y = 0.0;
    std::array<std::array<int, 2>, 2> numbers{};
    // One group describes a whole point: its position, its crest, then two nodes for side A and
    // two for side B.
    file.read({.fr = "DESCRIPTION DU SEUIL ILLISIBLE", .en = "WEIR DESCRIPTION CANNOT BE READ"}, x, y, point.zdig,
              numbers[side_a], numbers[side_b]);
    for (const int side : {side_a, side_b}) {
      WeirFace& face = point.sides[side];
      face.node = file.node(numbers[side][0], mesh);
      face.second_node = file.node(numbers[side][1], mesh);
      // Only `node` feeds a source, not `second_node`. The slot books room for the tracers that
      // the state has now, so they must be set up before the weirs are read.
      face.source = SourceSlot(state, face.node);
      // A segment's bank runs from the `node` of its first point to the `second_node` of its last,
      // and `add_velocities` divides by that distance. Hence this mixed pair is the one to check.
      if (i > 0)
        require_apart(file, bearing(mesh, weir.points[i - 1].sides[side].node, face.second_node).length, i - 1, i);
    }
    if (i > 0) {
      // The length comes from the positions in the file, not from the mesh nodes: a step of 3 m by
      // 4 m gives 5 m. Segment i − 1 joins points i − 1 and i, so there is one segment fewer than
      // points.
      weir.segments.push_back({.wdig = std::hypot(x - last_x, y - last_y)});
      // `weir_segment_discharge` divides by this length.
      require_apart(file, weir.segments.back().wdig, i - 1, i);
    }
    last_x = x;
    last_y = y;
  }
}

}  // namespace

Weirs lecsng(TextInput& input, const StructureSettings& settings, const FeMesh& mesh, FlowState& state) {
  StructureFile file(input, wording);
  int count = 0, tangent_option = 0;
  file.skip_comments();
  // No structure has been entered yet, so a fault here is reported without a place.
  file.read(bad_second_line, count, tangent_option);
  if (count != settings.weir_count)
    fail({.fr = "LECSNG : NOMBRE DE SEUILS : {I12}\n         DIFFERENT DE LA VALEUR DONNEE DANS LE\n"
                "         FICHIER DES PARAMETRES :{I12}",
          .en = "LECSNG : NUMBER OF WEIRS:{I12}\n         DIFFERENT FROM THE ONE GIVEN IN THE\n"
                "         PARAMETER FILE: {I12}"},
         count, settings.weir_count);
  say({.fr = "LECSNG : NOMBRE DE DIGUES :{I12}", .en = "LECSNG : NUMBER OF WEIRS :{I12}"}, count);
  // With other types refused here, the `else` in the loop below can only mean nodal sources.
  if (settings.weir_type != WeirType::boundary_conditions && settings.weir_type != WeirType::nodal_sources)
    fail({.fr = "LECSNG : TYPE DE SEUIL NON PROGRAMME", .en = "LECSNG : TYPE OF WEIRS NOT IMPLEMENTED"});
  if (tangent_option != 0 && tangent_option != 1)
    fail({.fr = "CLHUVT : OPTION INCONNUE :{I12}\n         POUR LES VITESSES TANGENTIELLES",
          .en = "CLHUVT : UNKNOWN OPTION:{I12}\n         FOR THE TANGENTIAL VELOCITY"},
         tangent_option);

  Weirs weirs{.tangential_flow = tangent_option == 1};
  for (int n = 0; n < count; ++n) {
    Weir& weir = weirs.lines.emplace_back();
    // Comes before the weir's own reads, so that their faults name this weir and not the previous
    // one.
    file.enter({.fr = "POUR LA SINGULARITE {}", .en = "FOR SINGULARITY NUMBER {}"}, n);
    // Two comment lines precede the number of points. A type 1 weir then has one before each of
    // its four lists, a type 2 weir none before its points.
    file.skip_comments(2);
    weir.points.resize(
        file.read_point_count({.fr = "NOMBRE DE POINTS ILLISIBLE", .en = "THE NUMBER OF POINTS CANNOT BE READ"}));
    if (settings.weir_type == WeirType::boundary_conditions)
      read_boundary_weir(file, weir, mesh, state);
    else
      read_interior_weir(file, weir, mesh, state);
  }
  return weirs;
}

}  // namespace quirval::hydro
