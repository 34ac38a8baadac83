/*
 * Checks how the levels of the bed are obtained and used on a mesh. The tests follow the data:
 * levels read from a geometry or a bottom file, soundings interpolated to the points by quadrant,
 * bottoms of elements raised until one valley is left around a point, and masks for dry elements.
 * Slopes and the search for the nearest point close the series. Expected values come from small
 * cases worked by hand, or from a slower search written here.
 */
#include <algorithm>
#include <cmath>

#include "frame/files/file_table.h"
#include "frame/morevan/writer.h"
#include "frame/text/strings.h"
#include "frame/text/text_input.h"
#include "library/mesh/bed/bottom.h"
#include "library/mesh/bed/dry_masks.h"
#include "library/mesh/bed/element_bottoms.h"
#include "library/mesh/bed/quadrant_interpolation.h"
#include "library/mesh/bed/slopes.h"
#include "library/mesh/point_location.h"
#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

using Values = std::vector<double>;

/// A geometry of one triangle whose k-th variable is k + 1 everywhere.
FileDescriptor geometry_with(std::vector<std::string> names) {
  // The file is made in the current directory, so the caller needs its ScratchDirectory in place
  // first.
  FileDescriptor file = open_file("GEO", FileAction::read_write);
  std::vector<Values> fields;
  for (std::string& name : names) {
    name = padded(name, variable_length);
    // The size is read before the new field is added, so the first field is 1, the second 2, and
    // so on. A level found later thus tells which variable it came from, and such small whole
    // numbers are exact even in single precision.
    fields.emplace_back(3, fields.size() + 1.0);
  }
  const std::vector points{0, 1, 2};
  create_dataset_morevan(file.records(), "", "MOREVAN", names);
  write_mesh_morevan(file.records(), Precision::r4, {3, points, points, Values{0, 1, 0}, Values{0, 0, 1}});
  write_step_morevan(file.records(), Precision::r4, 0.0,
                     std::vector<std::span<const double>>(fields.begin(), fields.end()));
  return file;
}

TEST(Bottom, ComesFromTheFirstSourceThatHasIt) {
  const FeMesh mesh = make_mesh({{0, 1, 0}, {0, 0, 1}, {{0, 1, 2}}});
  const struct {
    std::vector<std::string> names;
    Language language;
    bool with_bottom_file;
    double zf, chestr;
    const char* message;
  } cases[] = {
      {{"FOND", "BOTTOM", "FROTTEMENT"}, Language::english, false, 2, 3, "FRICTION COEFFICIENTS READ"},
      {{"FOND", "BOTTOM"}, Language::french, false, 1, 60, ""},
      {{"BOTTOM_LEVEL", "COTE_DU_FOND"}, Language::english, false, 2, 60, ""},
      {{"FREE SURFACE", "OTHER", "HAUTEUR D'EAU"}, Language::english, false, -2, 60, "THE BOTTOM RESULTS"},
      {{"WATER DEPTH"}, Language::english, false, 0, 60, "NO BATHYMETRY"},
      {{"BOTTOM"}, Language::english, true, -4, 60, "GEOMETRY FILE IS IGNORED"},
  };
  for (const auto& row : cases) {
    const ScratchDirectory directory;
    const ListingCapture listing(row.language);
    write_file("FON", "0.25 0.25 -4\n");
    FileDescriptor geometry = geometry_with(row.names);
    FileDescriptor bottom = row.with_bottom_file ? open_file("FON", FileAction::read) : FileDescriptor();
    // Starting from 99 shows up any point that fonstr leaves unset.
    Values zf(3, 99), chestr(3, 99);
    // Raising the last point alone shows that the user's function runs after the friction is set,
    // whatever its source.
    const auto roughen = [](std::span<const double>, std::span<double> friction) { friction[2] += 1; };
    fonstr({zf, chestr}, geometry.morevan(), mesh, {.bottom_file = &bottom, .default_friction = 60, .strche = roughen});
    EXPECT_DOUBLE_EQ(zf[1], row.zf) << row.names[0];
    EXPECT_EQ(chestr, (Values{row.chestr, row.chestr, row.chestr + 1}));
    EXPECT_TRUE(listing.contains(row.message)) << listing.text();
  }
}

TEST(Bottom, FileOfOneLevelWithCommentsAndBlankLines) {
  const FeMesh mesh = rectangle_mesh(island_basin);
  std::string text = "\nC soundings\nB\n";
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 12; ++j) text += compose("{}, {}\n-7.3\n", 0.25 + 0.5 * i, 0.25 + 0.5 * j);
  const ListingCapture listing;
  Values zf(mesh.npoin);
  TextInput file("FON", text + "\n");
  fond(zf, file, mesh);
  for (const double level : zf) EXPECT_NEAR(level, -7.3, 1e-12);
  EXPECT_TRUE(listing.contains("BOTTOM FILE:     240"));

  TextInput empty("FON", "C nothing\n"), bad("FON", "C\n1 2 3\n1 2 x\n");
  EXPECT_TRUE(stops_with(compose("{} MESH POINT(S) WITH NO POINT OF THE BOTTOM FILE IN SIGHT", mesh.npoin),
                         [&] { fond(zf, empty, mesh); }));
  EXPECT_TRUE(stops_with("AT LINE       3", [&] { fond(zf, bad, mesh); }));
}

TEST(Bottom, StopsAtAPointThatNoSoundingServes) {
  // One sounding west of the unit cells (0..4) x (0..3): from every point off the western side, the way to it cuts
  // that side between 5 % and 95 % of both lengths, at least from (1, 0), the second point.
  const FeMesh mesh = rectangle_mesh();
  Values zf(mesh.npoin);
  TextInput file("FON", "-1 1.5 -3\n");
  EXPECT_TRUE(
      stops_with(compose("THE FIRST IS POINT 2 (X = {G16.7}, Y = {G16.7})", 1.0, 0.0), [&] { fond(zf, file, mesh); }));

  // The same case without the file: unserved.first counts from 0, where the message above says
  // point 2. Point 0 lies on the western side, sees the sounding and takes its level; the next one
  // gets the marker value.
  std::vector<Sounding> soundings{{-1, 1.5, -3}};
  const Unserved unserved = quadrant_interpolation(zf, soundings, mesh);
  EXPECT_EQ(unserved.first, 1);
  EXPECT_EQ(zf[0], -3.0);
  EXPECT_EQ(zf[1], no_sounding_level);
}

/// The weighting of the nearest sounding of each quadrant, by looking at all of them.
double by_exhaustion(std::span<const Sounding> soundings, double x, double y) {
  // The start of 1e12 is a squared distance, so soundings farther off than 1e6 are ignored. A
  // quadrant without a sounding keeps weight and level 0 and drops out of the mean.
  std::array<double, 4> best{1e12, 1e12, 1e12, 1e12}, level{}, weight{};
  for (const Sounding& sounding : soundings) {
    const double dx = sounding.x - x, dy = sounding.y - y, squared = std::max(dx * dx + dy * dy, 1e-6);
    // Points on the axes need a fixed side: west and south, with the point itself, go to quadrant
    // 0, east to 1 and north to 2. The floor of 1e-6 keeps a sounding that lies on the point from
    // dividing by zero; its weight is then 1e6.
    const int quadrant = dx <= 0 && dy <= 0 ? 0 : dy <= 0 ? 1 : dx >= 0 ? 2 : 3;
    // At equal distance the later sounding wins. The interpolation must break ties the same way,
    // because repeated places in the test below carry different levels.
    if (squared > best[quadrant]) continue;
    best[quadrant] = squared;
    weight[quadrant] = 1 / squared;
    level[quadrant] = sounding.z / squared;
  }
  return (level[0] + level[1] + level[2] + level[3]) / (weight[0] + weight[1] + weight[2] + weight[3]);
}

TEST(Bottom, TakesTheNearestSoundingOfEachQuadrant) {
  const FeMesh mesh = rectangle_mesh({.nx = 10, .ny = 6});
  std::vector<Sounding> soundings;  // on a lattice, with repeats, so that ties and points on the axes abound
  soundings.reserve(300);
  // x takes 21 values from 0 to 10 and y 13 from 0 to 6, so 300 soundings on 273 places must
  // repeat some of them.
  for (int n = 0; n < 300; ++n) soundings.push_back({0.5 * (n * n % 101 % 21), 0.5 * (n * 7 % 13), std::sin(n)});
  Values zf(mesh.npoin);
  quadrant_interpolation(zf, soundings, mesh);
  for (int point = 0; point < mesh.npoin; ++point) {
    EXPECT_NEAR(zf[point], by_exhaustion(soundings, mesh.x[point], mesh.y[point]), 1e-12) << point;
    // A mean with positive weights cannot leave the range of the sines that it is made of.
    EXPECT_LE(std::abs(zf[point]), 1.0);
  }
}

TEST(Bottom, DoesNotLookAcrossAnIsland) {
  const FeMesh mesh = rectangle_mesh({.nx = 10, .ny = 6, .island = CellBlock{4, 2, 2, 2}});
  const ListingCapture listing;
  const int west = proxim(Values{3}, Values{3}, mesh)[0], north = proxim(Values{3}, Values{6}, mesh)[0];
  Values zf(mesh.npoin);
  quadrant_interpolation(zf, std::vector<Sounding>{{2, 3, -1}, {7, 4, -50}}, mesh);
  // From (3, 3) the way to (7, 4) crosses the island, so the sounding at (2, 3) is left alone.
  EXPECT_DOUBLE_EQ(zf[west], -1.0);
  // From (3, 6) both are in sight, at squared distances 1 + 9 = 10 and 16 + 4 = 20, which weight
  // the levels -1 and -50.
  EXPECT_DOUBLE_EQ(zf[north], (-1.0 / 10 - 50.0 / 20) / (1.0 / 10 + 1.0 / 20));
}

/// The element bottoms of a fan of triangles around a deep point, given the levels at the ends of its spokes.
Values filled_fan(const Values& spokes, bool closed) {
  const int count = static_cast<int>(spokes.size());
  Triangulation fan{{0}, {0}, {}};
  for (int k = 0; k < count; ++k) {
    fan.x.push_back(std::cos((closed ? 6.28 : 3.0) * k / count));
    fan.y.push_back(std::sin((closed ? 6.28 : 3.0) * k / count));
    // Triangle k lies between spokes k and k + 1. The modulus joins the last spoke to the first in
    // a closed fan; an open one has one triangle fewer than spokes, and its centre lies on the
    // border.
    if (closed || k + 1 < count) fan.triangles.push_back({0, 1 + k, 1 + (k + 1) % count});
  }
  // The centre at -100 is below each spoke, so before any filling the bottom of a triangle is the
  // higher of its two spokes.
  Values zf{-100}, zfe(fan.triangles.size());
  zf.insert(zf.end(), spokes.begin(), spokes.end());
  topogr(zfe, zf, make_mesh(fan));
  return zfe;
}

TEST(ElementBottoms, TheHigherOfTwoValleysIsFilledWhereverTheRingStarts) {
  // Before filling, the triangles stand at 6, 1, 1, 5, 5, 3, 2, 3, 6. The valleys have their
  // floors at 1 and 2; the one at 2 is filled up to the lower of its two sills, 5, so 3, 2, 3
  // become 5, 5, 5.
  Values spokes{6, 1, 0, 1, 5, 3, 2, 2, 3}, expected{6, 1, 1, 5, 5, 5, 5, 5, 6};
  for (std::size_t turn = 0; turn < spokes.size(); ++turn) {
    EXPECT_EQ(filled_fan(spokes, true), expected) << turn;
    std::rotate(spokes.begin(), spokes.begin() + 1, spokes.end());
    std::rotate(expected.begin(), expected.begin() + 1, expected.end());
  }
  // In an open fan the border closes a valley like a wall: 2, 5, 5, 1 becomes 5, 5, 5, 1, since
  // the floor at 2 has its sill on one side alone.
  EXPECT_EQ(filled_fan({2, 2, 5, 1, 1}, false), (Values{5, 5, 5, 1}));
  EXPECT_EQ(filled_fan({1, 1, 5, 2, 2, 3}, false), (Values{1, 5, 5, 5, 5}));
  EXPECT_EQ(filled_fan({9, 2, 2, 5, 1, 1}, false), (Values{9, 5, 5, 5, 1}));
  EXPECT_EQ(filled_fan({3, 1, 1, 5, 2, 2, 9}, false), (Values{3, 1, 5, 5, 5, 9}));
  // Three valleys of the same depth around one point end in a stop. The centre is node 1 because
  // the message counts from 1.
  EXPECT_TRUE(stops_with("THE MESH AROUND THE NODE 1 HAS TO", [] { filled_fan({5, 1, 1, 5, 1, 1, 5, 1, 1}, true); }));
}

TEST(ElementBottoms, NoiseDoesNotKeepThePassesGoing) {
  Values spokes{2, 2, 4, 3, 2, 0, 0};
  // The levels differ by a few millionths at most, each held exactly by a double. The last
  // triangle lies between two spokes of 10 and must keep that level to the last bit.
  for (double& level : spokes) level = 10 + std::ldexp(level, -20);
  EXPECT_EQ(filled_fan(spokes, false).back(), 10.0);
}

TEST(ElementBottoms, LeaveOneValleyAroundEachPoint) {
  const FeMesh mesh = rectangle_mesh(island_basin);
  const Vector zf = sample(mesh, Discretisation::linear, [](double x, double y) {
    const auto pit = [&](double x0, double y0) { return 3 * std::exp(-std::pow(x - x0, 2) - std::pow(y - y0, 2)); };
    return 0.1 * x - pit(1, 2) - pit(3, 4) - pit(8, 1) - pit(8, 4);
  });
  Values zfe(mesh.nelem);
  topogr(zfe, zf, mesh);
  // A triangle is the floor of a valley of a point if it lies below the one before it and no lower ground follows.
  std::vector<int> valleys(mesh.npoin);
  int raised = 0;
  for (int element = 0; element < mesh.nelem; ++element) {
    const double top = std::max({zf[mesh.ikle(element, 0)], zf[mesh.ikle(element, 1)], zf[mesh.ikle(element, 2)]});
    EXPECT_GE(zfe[element], top);
    raised += zfe[element] > top;
    for (int k = 0; k < 3; ++k) {
      const int point = mesh.ikle(element, k), before = mesh.ifabor(element, k);
      // A valley floor may be a run of triangles at one level. It is counted from its first
      // triangle, the one with higher ground or the border before it.
      if (is_element(before) && zfe[before] <= zfe[element]) continue;
      int after = element;
      // Walks round the point through triangles of the same level. It comes to an end because the
      // ring has higher ground or the border just before the start.
      while (is_element(after) && zfe[after] == zfe[element]) {
        const int vertex = mesh.ikle(after, 0) == point ? 0 : mesh.ikle(after, 1) == point ? 1 : 2;
        after = mesh.ifabor(after, previous_vertex(vertex));
      }
      valleys[point] += !is_element(after) || zfe[after] > zfe[element];
    }
  }
  // Without this the test could pass on a bed that needed no filling at all.
  EXPECT_GT(raised, 0);
  EXPECT_EQ(std::ranges::max(valleys), 1);
}

// The cells of a strip of five squares, each cut from south-west to north-east, are numbered two by two from the
// west: the even one of a square borders the square to its east, the odd one the square to its west. Only the second
// square is dry by itself. Its mask spreads to every neighbour that stands higher, and on from there, whatever water
// it holds; not to one that stands as high: water on level ground is not cut off from the ground that it floods.
TEST(DryMasks, SpreadUphillAndWallOffWhatTheyMask) {
  const FeMesh mesh = rectangle_mesh({.nx = 5, .ny = 1});
  const struct {
    const char* what;
    Values zfe;
    std::vector<int> masked;
  } cases[] = {
      {"rising cell by cell", {-1, -1, 0, 0, 2, 1, 4, 3, 6, 5}, {2, 3, 4, 5, 6, 7, 8, 9}},
      {"level beyond the dry square", {-1, -1, 0, 0, 0, 0, 0, 0, 0, 0}, {2, 3}},
      {"a step up, then level", {-1, -1, 0, 0, 1, 1, 1, 1, 0.5, 0.5}, {2, 3, 5}},
  };
  for (const auto& [what, zfe, masked_cells] : cases) {
    SCOPED_TRACE(what);
    const auto masked = [&cells = masked_cells](int element) { return std::ranges::count(cells, element) > 0; };
    Values maskel(mesh.nelem, 1.0);
    const Values zf(mesh.npoin, 0.0), deep(mesh.npoin, 9.0);
    // With 9 of water everywhere no cell is dry, and the mask must stay as it was given.
    dry_element_mask(maskel, zfe, zf, deep, 0.01, mesh);
    EXPECT_EQ(maskel, Values(mesh.nelem, 1.0));

    // Points at x = 0, 1 and 2 get a depth of 0.01, which puts the surface 0.01 above the second
    // square but 1.01 above the first, whose bottom is -1. The third square has deep points as
    // well.
    const Vector h = sample(mesh, Discretisation::linear, [](double x, double) { return x < 2.5 ? 0.01 : 9.0; });
    dry_element_mask(maskel, zfe, zf, h, 0.01, mesh);
    Vector maskpt = allvec("MASKPT", Discretisation::linear, mesh.disc_table);
    // Works on a copy, since the neighbours in mesh.ifabor are needed unchanged for the expected
    // values.
    IntVector ifamas = mesh.ifabor;
    maskto(maskpt, ifamas, maskel, mesh);
    std::vector<double> wet_point(mesh.npoin, 0.0);
    for (int element = 0; element < mesh.nelem; ++element) {
      EXPECT_EQ(maskel[element], masked(element) ? 0.0 : 1.0) << element;
      for (int side = 0; side < 3; ++side) {
        const int across = mesh.ifabor(element, side);
        // A side stays open if its cell is unmasked and so is the one across, where there is one.
        // An open side keeps its entry, the marks of the border included; the others become liquid
        // sides.
        const bool open = !masked(element) && (!is_element(across) || !masked(across));
        EXPECT_EQ(ifamas(element, side), open ? across : liquid_side) << element;
        if (!masked(element)) wet_point[mesh.ikle(element, side)] = 1.0;
      }
    }
    for (int point = 0; point < mesh.npoin; ++point) EXPECT_EQ(maskpt[point], wet_point[point]) << point;
  }
}

TEST(Slopes, OfAPlane) {
  const FeMesh mesh = rectangle_mesh(island_basin);
  Vector factor = allvec("COEF", Discretisation::per_triangle, mesh.disc_table);
  slopes(factor, sample(mesh, Discretisation::linear, [](double x, double y) { return 3 * x + 4 * y; }), mesh);
  // The factor is the square root of 1 + 3 * 3 + 4 * 4 = 26.
  for (const double value : factor) EXPECT_NEAR(value, std::sqrt(26.0), 1e-12);
}

TEST(PointLocation, FindsTheNearestVertexHoweverFar) {
  const FeMesh mesh = rectangle_mesh({.nx = 2, .ny = 2, .dx = 1e6, .dy = 1e6});
  const ListingCapture listing;
  // The nearest vertex to (1.3e6, 0.6e6) is (1e6, 1e6), still 5e5 away, so a search that starts
  // from too small a distance would miss it. Results count from 0, the listing from 1: index 4 is
  // point 5.
  EXPECT_EQ(proxim(Values{1.3e6, 2e6}, Values{0.6e6, 2e6}, mesh), (std::vector{4, 8}));
  EXPECT_TRUE(listing.contains("SOURCE POINT 1 PUT ON POINT 5\n LOCATED AT 5"));
  EXPECT_TRUE(stops_with("POINT 2 OUTSIDE DOMAIN", [&] { proxim(Values{0, -1}, Values{0, 0}, mesh); }));
}

}  // namespace
}  // namespace quirval::test
