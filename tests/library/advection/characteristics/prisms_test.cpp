/*
 * Traces particles through prisms, triangles stacked along a third axis, and compares where they
 * end, and what is interpolated there, with results worked out by hand. The axis is either a
 * closed circle of directions, with frequency as a possible fourth dimension, or the height in a
 * water column. Spectrum traces nodes back in time and returns their feet as cells and weights,
 * from which positions or carried fields are worked out afterwards. Column follows a single
 * particle forward through three layers and lets a test change what lies beyond a layer's top.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "library/advection/characteristics/characteristic_advection.h"
#include "library/advection/tracing_basin.h"

namespace quirval::test {
namespace {

constexpr double turn = 2 * std::numbers::pi;

/// Twelve directions, with or without frequencies, and the same rates everywhere.
struct Spectrum : TracingBasin {
  static constexpr int nplan = 12;

  Spectrum(bool open, const Coordinates& rates, std::vector<double> axis = {})
      : TracingBasin({.cells = 10, .open = open}), frequencies(std::move(axis)) {
    // Thirteen levels for twelve planes: the last, a full turn, is plane 0 again and closes the
    // sector after plane 11.
    for (int plane = 0; plane <= nplan; ++plane) levels.push_back(plane * turn / nplan);
    // Rates are stored in blocks of npoin3, one for each frequency; without frequencies a single
    // block is still needed.
    const std::size_t size = npoin3() * std::max<std::size_t>(frequencies.size(), 1);
    u.assign(size, rates.x);
    v.assign(size, rates.y);
    w.assign(size, rates.z);
    uf.assign(size, rates.f);
  }

  int npoin3() const { return mesh.npoin * nplan; }
  PrismGrid grid() const { return {.nplan = nplan, .levels = levels, .frequencies = frequencies}; }

  std::vector<Foot> trace(double dt, int frequency = 0) {
    std::vector<Foot> feet(npoin3());
    // No field is passed, so the call yields just the feet of the nodes that start on the plane of
    // the given frequency.
    charac(streamline, {.grid = grid(), .vel_x = u, .vel_y = v, .vel_z = w, .vel_f = uf, .dt = dt}, {}, feet,
           frequency);
    return feet;
  }

  /// What the weights of a foot stand for.
  Coordinates position(const Foot& foot) const {
    Coordinates point = streamline.mesh().position(foot, grid());
    // fre is the lower plane and shf the share of the way to the next, so a foot on the last
    // frequency must come as the last interval with a weight of 1, or fre + 1 would run past the
    // end.
    if (!frequencies.empty()) point.f = std::lerp(frequencies[foot.fre], frequencies[foot.fre + 1], foot.shf);
    return point;
  }

  std::vector<double> frequencies, levels, u, v, w, uf;
};

bool is_weight(double weight) { return weight >= -1e-6 && weight <= 1 + 1e-6; }

TEST(PeriodicPrisms, UniformRatesGiveTheExactFootAcrossTheSeamAndHoldTheEndFrequencies) {
  const std::vector<double> four{0.05, 0.08, 0.13, 0.2};
  for (const std::vector<double>& frequencies : {std::vector<double>{}, four}) {
    for (const double sign : {1.0, -1.0}) {
      // In 17 s the direction turns by 0.11 · 17 = 1.87 rad, more than three sectors of 0.524, so
      // with either sign some nodes pass the seam.
      Spectrum spectrum(true, {1.0, 0.5, sign * 0.11, sign * 0.005}, frequencies);
      for (int frequency = 0; frequency < std::max<int>(frequencies.size(), 1); ++frequency) {
        const std::vector<Foot> feet = spectrum.trace(17.0, frequency);
        for (int i = 0; i < spectrum.npoin3(); ++i) {
          const double x = spectrum.mesh.x[i % spectrum.mesh.npoin], y = spectrum.mesh.y[i % spectrum.mesh.npoin];
          // Traced back, a particle leaves through the open sides x = 0 or y = 0 after x / 1 or y
          // / 0.5 seconds, and its direction and frequency stop with it: from (10, 20) that is
          // after 10 s.
          const double time = std::min({17.0, x, y / 0.5});
          const Coordinates foot = spectrum.position(feet[i]);
          ASSERT_TRUE(is_weight(feet[i].shz) && is_weight(feet[i].shf));
          ASSERT_NEAR(foot.x, x - time, 1e-9);
          ASSERT_NEAR(foot.y, y - 0.5 * time, 1e-9);
          const double direction = spectrum.levels[i / spectrum.mesh.npoin] - sign * 0.11 * time;
          // Compared modulo a turn, since a foot just below 2π and one just above 0 are
          // neighbours.
          ASSERT_NEAR(std::remainder(foot.z - direction, turn), 0.0, 1e-9) << i;
          if (frequencies.empty()) continue;
          // From 0.08 with the positive sign, 17 s would lead to 0.08 - 0.085 = -0.005, so the
          // foot is held at 0.05 while its other coordinates go on moving.
          ASSERT_NEAR(foot.f, std::clamp(four[frequency] - sign * 0.005 * time, 0.05, 0.2), 1e-9) << i;
        }
      }
    }
  }
}

TEST(PeriodicPrisms, StoredFeetInterpolateAcrossTheSeamAndAWallGivesZero) {
  // Over 17 s the feet lie a quarter of a sector back in direction and 0.017 lower in frequency,
  // at 0.183.
  Spectrum spectrum(false, {1.0, 0.0, turn / 12 / 4 / 17, 0.001}, {0.1, 0.2});
  const std::vector<Foot> feet = spectrum.trace(17.0, 1);
  const int npoin = spectrum.mesh.npoin;
  std::vector<double> field, result(spectrum.npoin3());
  for (const double frequency : spectrum.frequencies)
    for (int i = 0; i < spectrum.npoin3(); ++i) {
      const int plane = i / npoin;
      // Linear along each axis, so interpolation is exact inside the range; planes 11 and 0 differ
      // by 11, which shows whether the seam is read from the right pair.
      field.push_back(spectrum.mesh.x[i % npoin] + plane + 100 * frequency);
    }
  const PrismGrid grid = spectrum.grid();
  spectrum.streamline.post_interp(CarriedField{field, result}, feet, &grid);

  for (int i = 0; i < spectrum.npoin3(); ++i) {
    const double x = spectrum.mesh.x[i % npoin];
    const int plane = i / npoin;
    // For plane 0 this is 0.25 · 11 = 2.75, as its foot lies between planes 11 and 0.
    const double from_planes = 0.75 * plane + 0.25 * ((plane + 11) % 12);
    // The 18.3 is 100 · 0.183. Nodes less than 17 m from the closed side at x = 0 are traced into
    // it and get 0 instead of a value read at the wall.
    ASSERT_NEAR(result[i], x < 17.0 ? 0.0 : x - 17.0 + from_planes + 18.3, 1e-9) << i;
  }
}

// Between frequency planes a field is read through the three nearest: a power of the frequency, as a spectrum's tail
// is, comes out exact where a straight line between two planes overstates it; a peak between planes rises no higher
// than the largest of the three, and next to an empty plane the straight line holds.
TEST(PeriodicPrisms, FeetBetweenFrequenciesReadATailExactlyAndAPeakWithinItsPlanes) {
  std::vector<double> geometric(6);
  for (int k = 0; k < 6; ++k) geometric[k] = 0.1 * std::pow(1.1, k);
  // Only the frequency moves, so each foot keeps its point and direction and the result shows the
  // reading in frequency alone. The foot goes from 0.121 up to 0.1278, short of the next plane at
  // 0.1331.
  Spectrum spectrum(false, {0.0, 0.0, 0.0, -0.0004}, geometric);
  const int frequency = 2, npoin3 = spectrum.npoin3();
  const std::vector<Foot> feet = spectrum.trace(17.0, frequency);
  const double foot = geometric[frequency] + 0.0004 * 17.0;
  const double share = (foot - geometric[2]) / (geometric[3] - geometric[2]);
  struct Shape {
    const char* name;
    std::vector<double> by_frequency;
    double expected;
  };
  const auto tail = [](double f) { return 3.0 * std::pow(f, -9); };
  std::vector<double> tails(geometric.size());
  std::ranges::transform(geometric, tails.begin(), tail);
  // The foot lies between the third and fourth values. In the last shape the zero is the plane
  // above them: a power law cannot pass through zero, so the reading falls back to the line from 5
  // to 4.
  const Shape shapes[] = {{"tail", tails, tail(foot)},
                          {"peak", {1.0, 2.0, 5.0, 4.6, 2.0, 1.0}, 5.0},
                          {"empty plane beside", {1.0, 2.0, 5.0, 4.0, 0.0, 1.0}, 5.0 - share}};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    std::vector<double> field, result(npoin3);
    for (const double value : shape.by_frequency) field.insert(field.end(), npoin3, value);
    const PrismGrid grid = spectrum.grid();
    spectrum.streamline.post_interp(CarriedField{field, result}, feet, &grid);
    for (int i = 0; i < npoin3; ++i) ASSERT_NEAR(result[i] / shape.expected, 1.0, 1e-9) << i;
  }
  // Guards the test itself: here a straight line lies about 11 % above the tail, so it could not
  // pass the first shape.
  EXPECT_GT((1.0 - share) * tails[2] + share * tails[3], 1.01 * tail(foot));
}

TEST(PeriodicPrisms, TheFastestAxisSetsTheSubSteps) {
  // The counts fit three sub-steps to each plane crossed, rounded down: 2.5 sectors give 7.5, so
  // 7, and below 0.45 / 0.1 = 4.5 frequency intervals give 13.5, so 13.
  Spectrum turning(true, {0.0, 0.0, 2.5 * turn / 12});
  turning.trace(1.0);
  EXPECT_TRUE(turning.listing.contains("NUMBER OF SUB-ITERATIONS : 7\n"));
  Spectrum shifting(true, {0.0, 0.0, 0.0, 0.45}, {0.1, 0.2});
  shifting.trace(1.0);
  EXPECT_TRUE(shifting.listing.contains("NUMBER OF SUB-ITERATIONS : 13\n"));

  // One bad rate among all the nodes is enough. Comparisons with NaN are false, so it would slip
  // through a plain search for the largest rate.
  shifting.uf[5] = std::nan("");
  EXPECT_TRUE(stops_with("HAS DIVERGED", [&] { shifting.trace(1.0); }));
  // A side code that means nothing: the kernel without frequencies names itself as the general one.
  IntVector nonsense = turning.mesh.ifabor;
  for (int e = 0; e < turning.mesh.nelem; ++e)
    for (int k = 0; k < 3; ++k) nonsense(e, k) = -5;
  // At 10 m/s for 1 s particles reach the sides of their triangles, where the code is looked up;
  // at rest in the plane they would not meet it.
  turning.u.assign(turning.u.size(), 10.0);
  EXPECT_TRUE(stops_with("UNEXPECTED CASE IN SCHAR41\n IEL=-5\n", [&] {
    charac(turning.streamline,
           {.grid = turning.grid(),
            .vel_x = turning.u,
            .vel_y = turning.v,
            .vel_z = turning.w,
            .dt = 1.0,
            .ifabor = &nonsense},
           {});
  }));
  // A single frequency leaves no interval to place a foot in.
  shifting.frequencies.resize(1);
  EXPECT_TRUE(stops_with("1 FREQUENCIES", [&] { shifting.trace(1.0); }));
}

/// Three layers of 2 m over a flat bed, at the levels 0, 1/3, 2/3 and 1.
struct Column : TracingBasin {
  explicit Column(bool open = false) : TracingBasin({.cells = 10, .open = open}), table(layered_table()) {
    // Four planes at 0, 2, 4 and 6 m, stored plane after plane like the nodes.
    for (int plane = 0; plane < 4; ++plane) elevations.insert(elevations.end(), mesh.npoin, 2.0 * plane);
  }

  IntVector layered_table() const {
    IntVector codes = allvec<int>("IFABOR", 3 * mesh.nelem, 5);
    // One row for each prism, layer after layer: faces 0 to 2 repeat the sides of the triangle it
    // stands on, 3 is the bottom and 4 the top. Even the lowest bottom and the highest top are
    // marked as leading on; the bed and the surface must still hold the particle.
    for (int e = 0; e < codes.size(); ++e)
      for (int face = 0; face < 5; ++face) codes(e, face) = face < 3 ? mesh.ifabor(e % mesh.nelem, face) : layer_beyond;
    return codes;
  }

  void set_top(int layer, int code) {
    for (int e = 0; e < mesh.nelem; ++e) table(layer * mesh.nelem + e, 4) = code;
  }

  /// Where a particle from (20, 30) at 1 m above the bed is after `dt`, with its height in metres. `u` is by plane.
  Coordinates follow(ThirdAxis axis, std::array<double, 4> u, double w, double dt) {
    const PrismGrid grid{.axis = axis, .nplan = 4, .levels = levels, .elevations = elevations};
    // On the sigma axis height is a share of the 6 m depth, so 1 m becomes 1/6 here and is turned
    // back into metres at the end.
    const double metres = axis == ThirdAxis::sigma ? 6.0 : 1.0;
    point = points({{20.0, 30.0, 1.0 / metres}});
    // 1 m is halfway up the first layer, which is 2 m thick.
    point.feet[0].shz = 0.5;
    std::vector<double> us, zero(elevations.size()), ws(elevations.size(), w);
    for (const double speed : u) us.insert(us.end(), mesh.npoin, speed);
    // The vertical velocity is given in m/s for either axis, and the tests expect the same end
    // from both.
    streamline.scaract({.grid = grid,
                        .vel_x = us,
                        .vel_y = zero,
                        .vel_z = ws,
                        .dt = dt,
                        .direction = TracingDirection::forward,
                        .ifabor = &table},
                       point);
    Coordinates end = streamline.mesh().position(point.feet[0], grid);
    end.z *= metres;
    return end;
  }

  std::vector<double> levels{0.0, 1.0 / 3, 2.0 / 3, 1.0}, elevations;
  IntVector table;
  TracedPoints point;
};

TEST(LayeredPrisms, ParticlesCrossLayersAndStopAtTheBedTheSurfaceAndTheSides) {
  // From 1 m up, 30 s at 0.13 m/s leads to 4.9 m, in the third layer. Bed, surface and closed side
  // stop the motion across them but not along them, so x still reaches 50 and z still 4.9. An open
  // side ends the path after 20 s, at 1 + 0.13 · 20 = 3.6 m.
  const struct {
    bool open;
    double u, w, x, z;
  } cases[] = {{false, 1, 0.13, 50, 4.9},
               {false, 1, 0.5, 50, 6},
               {false, 1, -0.5, 50, 0},
               {false, -1, 0.13, 0, 4.9},
               {true, -1, 0.13, 0, 3.6}};
  for (const ThirdAxis axis : {ThirdAxis::elevation, ThirdAxis::sigma}) {
    for (const auto& row : cases) {
      Column column(row.open);
      const Coordinates end = column.follow(axis, {row.u, row.u, row.u, row.u}, row.w, 30.0);
      EXPECT_NEAR(end.x, row.x, 1e-9);
      EXPECT_NEAR(end.y, 30.0, 1e-9);
      EXPECT_NEAR(end.z, row.z, 1e-9);
      EXPECT_EQ(column.point.feet[0].lost, row.open);
    }
  }
}

TEST(LayeredPrisms, APlaneMayBeOpenOrLendItsVelocity) {
  Column column;
  column.set_top(0, layer_beyond_with_plane_velocity);
  // One sub-step: half of it at the mean of the 0.2 m/s of the start and the 4.7 m/s of its end 2 m higher, half at
  // the 0.4 m/s of the plane.
  Coordinates end = column.follow(ThirdAxis::sigma, {0.0, 0.4, 9.0, 9.0}, 1.0, 2.0);
  EXPECT_NEAR(end.x, 20.0 + 0.5 * (0.2 + 4.7) + 0.4, 1e-12);
  EXPECT_NEAR(end.z, 3.0, 1e-12);

  column.set_top(0, liquid_side);
  // Its end is beyond the open top: the sub-step takes the velocity of its start alone.
  end = column.follow(ThirdAxis::sigma, {0.0, 0.4, 9.0, 9.0}, 1.0, 2.0);
  // The particle needs 1 s to rise to the open plane at 2 m and is lost there, so it drifts 0.2 ·
  // 1 m rather than 0.2 · 2.
  EXPECT_NEAR(end.x, 20.2, 1e-12);
  EXPECT_NEAR(end.z, 2.0, 1e-12);
  EXPECT_TRUE(column.point.feet[0].lost);
  // The open top set above is still in the table; along the elevation axis meeting it stops the
  // run.
  EXPECT_TRUE(stops_with("CAS NON PROGRAMME", [&] { column.follow(ThirdAxis::elevation, {}, 1.0, 2.0); }));
}

TEST(LayeredPrisms, TheNodesOfEveryPlaneStartAtTheirOwnHeight) {
  Column column;
  const std::vector<double> zero(column.elevations.size()), w(zero.size(), 0.1);
  std::vector<double> result(zero.size());
  for (const ThirdAxis axis : {ThirdAxis::elevation, ThirdAxis::sigma}) {
    const PrismGrid grid{.axis = axis, .nplan = 4, .levels = column.levels, .elevations = column.elevations};
    // The field carried is the height itself, so each result is the height of the foot: 2.5 m
    // lower, or 0 at the bed. The planes at 0, 2, 4 and 6 m give 0, 0, 1.5 and 3.5.
    charac(column.streamline, {.grid = grid, .vel_x = zero, .vel_y = zero, .vel_z = w, .dt = 25.0},
           CarriedField{column.elevations, result});
    for (std::size_t i = 0; i < result.size(); ++i)
      ASSERT_NEAR(result[i], std::max(column.elevations[i] - 2.5, 0.0), 1e-12);
  }
}

}  // namespace
}  // namespace quirval::test
