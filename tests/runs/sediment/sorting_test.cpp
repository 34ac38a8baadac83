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

/// Of one class over a run, m³: its first volume, the sum of its evolutions, how its volume changed, and by how much
/// the listing's seven digits of each step's evolution may have rounded their sum.
struct ClassAccount {
  double initial = 0, evolved = 0, changed = 0, rounding = 0;
};

/// From the listing of a run of that many steps, with a balance at every step.
std::vector<ClassAccount> class_accounts(const Outcome& outcome, int classes, int steps) {
  const std::vector<double> evolutions = values_after(outcome.listing, "SUM OF THE EVOLUTIONS FOR THIS CLASS:");
  const std::vector<double> volumes = values_after(outcome.listing, "TOTAL VOLUME:");
  EXPECT_EQ(evolutions.size(), static_cast<std::size_t>(classes * steps));
  if (volumes.size() < static_cast<std::size_t>(classes)) return {};
  std::vector<ClassAccount> accounts(classes);
  for (int grain = 0; grain < classes; ++grain) {
    ClassAccount& account = accounts[grain];
    account.initial = outcome.value_after(compose("TOTAL VOLUME OF CLASS {} :", grain + 1));
    for (std::size_t step = grain; step < evolutions.size(); step += classes) {
      account.evolved += evolutions[step];
      if (evolutions[step] != 0)
        account.rounding += 0.5 * std::pow(10.0, std::floor(std::log10(std::abs(evolutions[step]))) - 6);
    }
    account.changed = volumes[volumes.size() - classes + grain] - account.initial;
  }
  return accounts;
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
                   sediment + "\n");  // a keyword given twice takes its last value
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
    for (const auto& [initial, evolved, changed, rounding] : class_accounts(outcome, 2, 800)) {
      EXPECT_GT(std::abs(evolved), 0.3);
      EXPECT_NEAR(changed, evolved, 1e-9 * initial + rounding);
    }
  }
}

TEST(SortedBed, AThinBedOfThreeClassesKeepsEachOfThem) {
  // 1 cm of sand over the rigid bed, which the flow reaches at the strongest factor. Deposits of a hair come and go
  // at the weakest.
  const BumpChannel channel;
  const auto constant = [](double value) { return [value](double, double) { return value; }; };
  NamedFields bed = {{"VELOCITY U      M/S", constant(1.0)},
                     {"VELOCITY V      M/S", constant(0.0)},
                     {"WATER DEPTH     M", [](double x, double y) { return depth - bump(x, y); }},
                     {"BOTTOM          M", bump},
                     {"RIGID BED       M", [](double x, double y) { return bump(x, y) - 0.01; }}};
  const std::array<double, 3> fractions = {0.3, 0.3, 0.4};
  for (int layer = 1; layer <= 2; ++layer) {
    bed.push_back({compose("LAYER{}  THICKNESM", layer), constant(0.005)});
    for (int grain = 0; grain < 3; ++grain)
      bed.push_back({compose("FRACLAY {}  CL {} ", layer, grain + 1), constant(fractions[grain])});
  }
  channel.write_fields("DNRPRE", bed);
  for (const char* factor : {"1.", "100."}) {
    SCOPED_TRACE(factor);
    const Outcome outcome = channel.run_sorted(
        compose("NUMBER OF CLASSES = 3\nGRAIN DIAMETERS = 2.E-4;6.E-4;2.E-3\nINITIAL FRACTIONS = 0.3;0.3;0.4\n"
                "VERTICAL SORTING MODEL = 1\nMORPHOLOGICAL FACTOR = {}\nCOMPUTATION CONTINUED = YES\n"
                "PREVIOUS COMPUTATION FILE = 'DNRPRE'\nPREVIOUS COMPUTATION FILE FORMAT = 'MOREVAND'",
                factor),
        800);
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    const std::vector<ClassAccount> accounts = class_accounts(outcome, 3, 800);
    for (std::size_t grain = 0; grain < accounts.size(); ++grain) {
      const auto& [initial, evolved, changed, rounding] = accounts[grain];
      EXPECT_NEAR(initial, 4000 * 0.01 * fractions[grain], 1e-9);
      EXPECT_GT(std::abs(evolved), 0.01);
      EXPECT_NEAR(changed, evolved, 1e-9 * initial + rounding) << rounding;
    }
  }
}

}  // namespace
}  // namespace quirval::test
