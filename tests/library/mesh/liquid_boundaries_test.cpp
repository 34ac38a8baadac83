/*
 * Checks how front2 divides the contour into liquid and solid stretches and numbers the liquid
 * ones. Each test writes the boundary types as a string with one letter per contour point, which
 * numbered turns into the two type tables. The stretches come back as text counted from 1, so a
 * whole case can be read in one row.
 */
#include "library/mesh/liquid_boundaries.h"

#include <gtest/gtest.h>

#include <string>

#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {
namespace {

/// One letter for each boundary point: a dot is a wall, A and B differ in the depth type, A and C in the velocity type.
BoundaryNumbering numbered(const FeMesh& mesh, std::string_view kinds, bool print = false) {
  using enum BoundaryType;
  std::vector<BoundaryType> lihbor, liubor;
  for (const char kind : kinds) {
    // A wall is marked by the depth type alone; its velocity type is left free, as for A and B.
    lihbor.push_back(kind == '.' ? wall : kind == 'B' ? free : prescribed);
    liubor.push_back(kind == 'C' ? prescribed : free);
  }
  return front2(mesh, lihbor, liubor, print);
}

std::string ends_of(const std::vector<BoundaryStretch>& stretches) {
  std::string text;
  for (const BoundaryStretch& stretch : stretches) text += compose("({} {})", stretch.first + 1, stretch.last + 1);
  return text;
}

TEST(LiquidBoundaries, AreNumberedFromTheSouthWestCorner) {
  // On a contour of 16 points, the first row has liquid points 5 to 9 and 13 to 1, the latter
  // running through the start of the contour. A solid stretch takes in the liquid points at its
  // ends, so wall points 2 to 4 give (1 5). Equal ends mean a stretch that closes on itself, or a
  // single point as in the third row, where point 1 stands apart.
  const struct {
    const char *kinds, *numliq, *liquid, *solid;
  } cases[] = {
      {"A...BBBBB...AAAA", "2...11111...2222", "(5 9)(13 1)", "(1 5)(9 13)"},
      {"ABBBB.......AAAA", "11111.......1111", "(13 5)", "(5 13)"},
      {"A...........AACC", "3...........1122", "(13 14)(15 16)(1 1)", "(1 13)"},
      {"AAA.........BAAA", "111.........1111", "(13 3)", "(3 13)"},
      {"AAABB.....AAA...", "11122.....333...", "(1 3)(4 5)(11 13)", "(5 11)(13 1)"},
      {"....AAA.........", "....111.........", "(5 7)", "(7 5)"},
      {"AAAABBBBBBBBAAAA", "1111222222221111", "(13 4)(5 12)", ""},
      {"ABBBBBBBBBBBAAAA", "2111111111112222", "(2 12)(13 1)", ""},
      {"AAAAAAAAAAAAAAAA", "1111111111111111", "(1 1)", ""},
      {"................", "................", "", "(1 1)"},
  };
  // The shuffled mesh shows that the numbering follows the contour and not the order of the
  // points.
  const FeMesh mesh = rectangle_mesh({.nx = 4, .ny = 4, .shuffle = true});
  for (const auto& row : cases) {
    SCOPED_TRACE(row.kinds);
    const BoundaryNumbering numbering = numbered(mesh, row.kinds);
    std::string numliq;
    for (const int number : numbering.numliq) numliq += number == no_liquid_boundary ? "." : compose("{}", number + 1);
    EXPECT_EQ(numliq, row.numliq);
    EXPECT_EQ(ends_of(numbering.liquid), row.liquid);
    EXPECT_EQ(ends_of(numbering.solid), row.solid);
  }
}

TEST(LiquidBoundaries, LonePointsStop) {
  const FeMesh mesh = rectangle_mesh({.nx = 4, .ny = 4});
  // Point 1 is tried as well because one of its neighbours is the last point of the contour.
  for (const auto& [kinds, message] : {std::pair{"A...............", "POINT     1\n          LIQUID POINT BETWEEN"},
                                       std::pair{"......A.........", "POINT     7\n          LIQUID POINT BETWEEN"},
                                       std::pair{".AAAAAAAAAAAAAAA", "POINT     1\n          SOLID POINT BETWEEN"}})
    EXPECT_TRUE(stops_with(message, [&, pattern = kinds] { numbered(mesh, pattern); }));
}

TEST(LiquidBoundaries, IslandIsOneWallAndIsListed) {
  const FeMesh mesh = rectangle_mesh(island_basin);
  for (const auto& [language, line] : {std::pair{Language::english, "THERE IS   1 ISLAND(S)"},
                                       std::pair{Language::french, "\n  DEBUT AU POINT DE BORD     33 ,"}}) {
    const ListingCapture listing(language);
    // The outer contour has 32 points and the island the remaining 8. The outer wall runs from 3
    // round to 1, and the island starts and ends at 33.
    EXPECT_EQ(ends_of(numbered(mesh, "AAA" + std::string(37, '.'), true).solid), "(3 1)(33 33)");
    EXPECT_TRUE(listing.contains(line)) << listing.text();
  }
}

}  // namespace
}  // namespace quirval::test
