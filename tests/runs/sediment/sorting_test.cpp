// A graded bed under a computed flow keeps each of its classes.
#include <gtest/gtest.h>

#include <cmath>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double length = 200, depth = 2;

double bump(double x, double) { return 0.25 * std::exp(-std::pow((x - 100) / 20, 2)); }

/// Every number that follows the text in the listing, in order.
std::vector<double> values_after(const std::string& listing, const std::string& text) {
  std::vector<double> values;
  for (std::size_t place = listing.find(text); place != std::string::npos; place = listing.find(text, place + 1))
    values.push_back(std::stod(listing.substr(place + text.size(), 40)));
  return values;
}

/// A flat channel with a bump, 2 m deep, from a flow of 1 m/s. The bed of two classes reaches 100 m down.
class BumpChannel : public FlowCase {
 public:
  BumpChannel()
      : FlowCase(triangulate(
                     {.nx = 40, .ny = 4, .dx = 5, .dy = 5, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
                 bump, [](double x, double) {
                   return x == 0 ? discharge_codes : x == length ? level_codes : wall_codes;
                 }) {
    write_fields("Q2DPRE", {{"VELOCITY U      M/S", [](double, double) { return 1.0; }},
                            {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                            {"WATER DEPTH     M", [](double x, double y) { return depth - bump(x, y); }},
                            {"BOTTOM          M", bump}});
    std::filesystem::copy("Q2DGEO", "DNRGEO");
    std::filesystem::copy("Q2DCLI", "DNRCLI");
  }

  Outcome run_sorted(const std::string& sediment, int steps) const {
    write_file("DNRCAS",
               "GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\nGRAPHIC VARIABLES = 'B,E'\n"
               "MASS BALANCE = YES\nNUMBER OF CLASSES = 2\nGRAIN DIAMETERS = 3.E-4;2.E-3\n"
               "INITIAL FRACTIONS = 0.5;0.5\nBEDLOAD FORMULA = 1\nMORPHOLOGICAL FACTOR = 30.\n" +
                   sediment + "\n");
    return run(
        compose("TIME STEP = 1.\nNUMBER OF TIME STEPS = {}\nGRAPHIC PERIOD = {}\nLISTING PERIOD = 1\n"
                "GRAPHIC VARIABLES = 'U,H,B'\nCOMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\n"
                "PRESCRIBED FLOWRATES = 40.;40.\nPRESCRIBED ELEVATIONS = 2.;2.\nLAW OF BOTTOM FRICTION = 3\n"
                "FRICTION COEFFICIENT = 50.\nVELOCITY DIFFUSIVITY = 0.1\nCOUPLING WITH = 'DUNARIS'\n",
                steps, steps));
  }
};

TEST(SortedBed, EachClassChangesByItsOwnEvolutions) {
  // Thin deposits come and go over the bump at every step, and the profiles fill up and are thinned over and over.
  const BumpChannel channel;
  for (const char* sediment :
       {"VERTICAL SORTING MODEL = 0", "VERTICAL SORTING MODEL = 1",
        "VERTICAL SORTING MODEL = 1\nSORTING PROFILE POINTS = 20", "VERTICAL SORTING MODEL = 1\nFINITE VOLUMES = YES",
        "VERTICAL SORTING MODEL = 1\nSEDIMENT SLIDE = YES\nFRICTION ANGLE = 0.5"}) {
    SCOPED_TRACE(sediment);
    const Outcome outcome = channel.run_sorted(sediment, 800);
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    const std::vector<double> evolutions = values_after(outcome.listing, "SUM OF THE EVOLUTIONS FOR THIS CLASS:");
    const std::vector<double> volumes = values_after(outcome.listing, "TOTAL VOLUME:");
    ASSERT_EQ(evolutions.size(), 2 * 800);
    for (int grain = 0; grain < 2; ++grain) {
      const double initial = outcome.value_after(compose("TOTAL VOLUME OF CLASS {} :", grain + 1));
      double evolved = 0;
      for (std::size_t step = grain; step < evolutions.size(); step += 2) evolved += evolutions[step];
      EXPECT_GT(std::abs(evolved), 0.3);
      EXPECT_NEAR(volumes[volumes.size() - 2 + grain] - initial, evolved, 1e-9 * initial);
    }
  }
}

}  // namespace
}  // namespace quirval::test
