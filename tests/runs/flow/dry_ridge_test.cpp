// A dry ridge one point wide, between water that a source fills and the far side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double cell = 10.0, ridge_line = 100.0;

bool on_ridge(double x) { return std::abs(x - ridge_line) < 0.5 * cell; }

// A channel of 200 m by 40 m, with water 5 m deep up to the ridge, whose points stand 10 m high. The far side is
// either as deep, or dry land 6 m high. For 20 s a source of 6 m³/s flows beside the ridge or 50 m from it. The
// points of the ridge belong to triangles of both sides: no water may reach them, nor pass them, whether the system is
// coupled or a wave equation, with the corrected gradient or porosity on the flats, and without friction, where the
// dry points are held at the velocity of the water beside them.
TEST(DryRidge, ASourceBesideARidgeOnePointWideFillsItsOwnSideOnly) {
  struct Case {
    bool irregular;
    double far_bottom, source_x;
    std::string more;
  };
  const std::string coupled = "TREATMENT OF THE LINEAR SYSTEM = 1\n", porous = "TIDAL FLATS OPTION = 3\n",
                    frictionless = "LAW OF BOTTOM FRICTION = 0\n";
  for (const auto& [irregular, far_bottom, source_x, more] :
       {Case{true, 6, 90, ""}, Case{true, 0, 90, ""}, Case{true, 6, 50, ""}, Case{false, 0, 90, ""},
        Case{false, 6, 90, ""}, Case{true, 6, 90, coupled}, Case{false, 0, 90, coupled}, Case{true, 0, 90, porous},
        Case{false, 6, 90, porous + coupled}, Case{true, 6, 90, frictionless},
        Case{true, 0, 90, frictionless + coupled}}) {
    SCOPED_TRACE(testing::Message() << irregular << " " << far_bottom << " " << source_x << " " << more);
    const Rectangle grid{.nx = 20,
                         .ny = 4,
                         .dx = cell,
                         .dy = cell,
                         .jitter = irregular ? 0.2 : 0.0,
                         .shuffle = irregular,
                         .random_diagonals = irregular};
    const FlowCase channel(triangulate(grid), [&, far = far_bottom](double x, double) {
      return on_ridge(x) ? 10.0 : x > ridge_line ? far : 0.0;
    });
    const Outcome outcome = channel.run(
        "TIME STEP = 1.\nNUMBER OF TIME STEPS = 20\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 5.\n"
        "DISCHARGES OF THE SOURCES = 6.\nABSCISSAE OF THE SOURCES = " +
        std::to_string(source_x) +
        "\nORDINATES OF THE SOURCES = 20.\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n"
        "GRAPHIC PERIOD = 1\nGRAPHIC VARIABLES = 'U,V,H'\nSOLVER ACCURACY = 1.E-12\nMAXIMUM ITERATIONS = 1000\n" +
        more);
    ASSERT_TRUE(outcome.correct()) << outcome.tail();

    const Results results = read_results();
    const auto volume = [&](std::size_t step, bool far) {
      std::vector<double> h = results.steps[step].at("WATER DEPTH");
      for (std::size_t i = 0; i < h.size(); ++i)
        if ((results.x[i] > ridge_line) != far) h[i] = 0.0;
      return channel.integral(h);
    };
    const double near_start = volume(0, false), far_start = volume(0, true);
    for (std::size_t step = 1; step < results.steps.size(); ++step) {
      const std::vector<double>& h = results.steps[step].at("WATER DEPTH");
      for (std::size_t i = 0; i < h.size(); ++i) {
        if (on_ridge(results.x[i])) {
          ASSERT_EQ(h[i], 0.0) << "the ridge is wet at " << results.times[step] << " s";
        }
      }
      EXPECT_NEAR(volume(step, true), far_start, 1e-9 * far_start + 1e-12) << results.times[step] << " s";
      EXPECT_NEAR(volume(step, false) - near_start, 6.0 * results.times[step], 1e-9 * near_start)
          << results.times[step] << " s";
    }
  }
}

// Basins at 5 m and 4 m, frictionless, either side of a ridge 10 m high, whose points are all that part them, or three
// rows of points. A weir of 20 m along the ridge, crest 4.5 m, takes water at the points beside it on the west and
// gives it to those on the east. All that crosses is what its law gives: the free flow of μ √(2g) H^1.5 over its
// length, μ = 0.4, H the head of the west side over the crest, and drowned (H₂ √(2g (H₁ − H₂))) where the east
// side's head H₂ exceeds two thirds of it.
TEST(DryRidge, AWeirOverARidgeOnePointWidePassesWhatItsLawGives) {
  for (const double half_width : {5.0, 11.0}) {
    SCOPED_TRACE(half_width);
    const Field ridge = [&](double x, double) { return std::abs(x - 50.0) < half_width ? 10.0 : 0.0; };
    const FlowCase basins(triangulate({.nx = 10, .ny = 2, .dx = cell, .dy = cell}), ridge);
    const Field zero = [](double, double) { return 0.0; };
    basins.write_fields("Q2DPRE", {{"VELOCITY U      M/S", zero},
                                   {"VELOCITY V      M/S", zero},
                                   {"WATER DEPTH     M",
                                    [&](double x, double y) { return ridge(x, y) > 0 ? 0.0
                                                                     : x < 50        ? 5.0
                                                                                     : 4.0; }},
                                   {"BOTTOM          M", ridge}});
    // The points beside the ridge, from 1, on the south side; those of the north side are two rows of 11 further.
    const int west = half_width < cell ? 5 : 4, east = half_width < cell ? 7 : 8, row = 11;
    write_file("Q2DSEU", compose("#\n1 0\n#\n#\n2\n50 0 4.5 {} {} {} {}\n50 20 4.5 {} {} {} {}\n", west, west, east,
                                 east, west + 2 * row, west + 2 * row, east + 2 * row, east + 2 * row));
    const Outcome outcome = basins.run(
        "NUMBER OF WEIRS = 1\nTYPE OF WEIRS = 2\nWEIRS FILE = 'w'\nCOMPUTATION CONTINUED = YES\n"
        "PREVIOUS COMPUTATION FILE = 'p'\nLAW OF BOTTOM FRICTION = 0\nTIME STEP = 0.5\nDURATION = 20.\n"
        "GRAPHIC PERIOD = 1\nGRAPHIC VARIABLES = 'H,S'\nSOLVER = 1\nSOLVER ACCURACY = 1.E-12\n");
    ASSERT_TRUE(outcome.correct()) << outcome.tail();

    const Results results = read_results();
    const auto east_volume = [&](std::size_t step) {
      std::vector<double> h = results.steps[step].at("WATER DEPTH");
      for (std::size_t i = 0; i < h.size(); ++i)
        if (results.x[i] < 50 + half_width) h[i] = 0.0;
      return basins.integral(h);
    };
    const double crest = 4.5, length = 20, mu = 0.4, g = 9.81;
    double law = 0.0;
    for (std::size_t k = 0; k + 1 < results.steps.size(); ++k) {
      const std::vector<double>& s = results.steps[k].at("FREE SURFACE");
      const double up = 0.5 * (s[west - 1] + s[west - 1 + 2 * row]) - crest;
      const double down = 0.5 * (s[east - 1] + s[east - 1 + 2 * row]) - crest;
      const double q = up <= 0            ? 0.0
                       : down <= up / 1.5 ? mu * std::sqrt(2 * g) * up * std::sqrt(up) * length
                                          : std::sqrt(2 * g) * down * std::sqrt(up - down) * length;
      law += q * (results.times[k + 1] - results.times[k]);
    }
    EXPECT_GT(law, 100.0);
    EXPECT_NEAR((east_volume(results.steps.size() - 1) - east_volume(0)) / law, 1.0, 0.01);
  }
}

}  // namespace
}  // namespace quirval::test
