// The sediment module under a computed flow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double length = 200, width = 20, depth = 2, solid_share = 0.6;
const double slope = 1 / (50.0 * 50.0 * std::pow(depth, 4.0 / 3.0));  ///< of a normal flow at 1 m/s

double flat(double, double) { return 0; }
double dune(double x, double) { return 0.2 * std::exp(-std::pow((x - 100) / 20, 2)); }
double dry_bank(double x, double y) {
  return 3 * std::exp(-std::pow((x - 100) / 25, 2) - std::pow((y - width) / 5, 2));
}

Field bottom(const Field& relief) {
  return [=](double x, double y) { return slope * (length - x) + relief(x, y); };
}

/// Starts from the normal flow, over a sloping bed plus `relief`. Lasts 40 s unless told otherwise.
class Channel : public FlowCase {
 public:
  explicit Channel(const Field& relief, double jitter = 0.15)
      : FlowCase(triangulate({.nx = 40, .ny = 4, .dx = 5, .dy = 5, .jitter = jitter, .shuffle = true}), bottom(relief),
                 [](double x, double) { return x == 0        ? discharge_codes
                                               : x == length ? level_codes
                                                             : wall_codes; }) {
    const Field h = [&](double x, double y) { return std::max(depth - relief(x, y), 0.0); };
    write_fields("Q2DPRE", {{"VELOCITY U      M/S", [&](double x, double y) { return h(x, y) > 0 ? 1.0 : 0.0; }},
                            {"VELOCITY V      M/S", flat},
                            {"WATER DEPTH     M", h},
                            {"BOTTOM          M", bottom(relief)}});
    std::filesystem::copy("Q2DGEO", "DNRGEO");
    std::filesystem::copy("Q2DCLI", "DNRCLI");
  }

  Outcome run_coupled(const std::string& sediment, const std::string& flow = "") const {
    write_file("DNRCAS",
               "GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\nGRAPHIC VARIABLES = 'H,B,E,CS1'\n"
               "GRAIN DIAMETERS = 2.E-4\nMASS BALANCE = YES\n" +
                   sediment + "\n");
    return run(
        "TIME STEP = 1.\nNUMBER OF TIME STEPS = 40\nGRAPHIC PERIOD = 40\nLISTING PERIOD = 40\n"
        "GRAPHIC VARIABLES = 'U,H,B'\nCOMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\n"
        "PRESCRIBED FLOWRATES = 40.;40.\nPRESCRIBED ELEVATIONS = 2.;2.\nLAW OF BOTTOM FRICTION = 3\n"
        "FRICTION COEFFICIENT = 50.\nVELOCITY DIFFUSIVITY = 0.1\nSOLVER ACCURACY = 1.E-12\nMAXIMUM ITERATIONS = 2000\n"
        "COUPLING WITH = 'DUNARIS'\n" +
        flow);
  }

  /// What the water has gained of the first class, m³ of grains.
  double suspended_gain(const Results& results) const {
    const auto load = [&](const auto& step) {
      std::vector<double> product = step.at("WATER DEPTH");
      for (std::size_t point = 0; point < product.size(); ++point) product[point] *= step.at("CONC VOL CL1")[point];
      return integral(product);
    };
    return load(results.steps.back()) - load(results.steps.front());
  }
};

double largest_departure(const std::vector<double>& values, double from) {
  return std::max(std::ranges::max(values) - from, from - std::ranges::min(values));
}

const std::string primitive_equations = "TREATMENT OF THE LINEAR SYSTEM = 1\n";

TEST(CoupledSediment, ANormalFlowKeepsItsEquilibriumLoadAndItsBed) {
  // The slope effect is off: it stops at the liquid boundaries, where the bedload would then jump.
  const Channel channel(flat);
  for (const int scheme : {1, 2, 3, 5, 6, 7, 13})
    for (const char* corrected : {"NO", "YES"}) {
      SCOPED_TRACE(compose("scheme {}, corrected {}", scheme, corrected));
      const Outcome outcome = channel.run_coupled(compose(
          "SUSPENSION = YES\nEQUILIBRIUM INFLOW = YES\nSKIN FRICTION OPTION = 0\nSLOPE EFFECT = NO\nADVECTION SCHEME = {}\n"
          "CONVECTION CORRECTION = {}",
          scheme, corrected));
      ASSERT_TRUE(outcome.correct()) << outcome.tail();
      const Results results = read_results("DNRRES");
      EXPECT_LT(largest_departure(results.last("CONC VOL CL1"), 2.43399e-4), 2.4e-9);
      EXPECT_LT(largest_departure(results.last("EVOLUTION"), 0), 1e-9);
    }
}

TEST(CoupledSediment, WhatTheBedLosesIsInTheWaterOrHasLeft) {
  const struct {
    Field relief;
    std::string sediment, flow;
  } cases[] = {
      {dune, "", ""},
      {dune, "", primitive_equations},
      {dune, "", "SEDIMENT COUPLING PERIOD = 5"},
      {dune, "FINITE VOLUMES = YES\nADVECTION SCHEME = 3\nCONVECTION CORRECTION = YES", ""},
      {dune, "ADVECTION SCHEME = 5\nCONVECTION CORRECTION = YES", ""},
      {dune, "DISPERSION OPTION = 3\nCONVECTION CORRECTION = YES", primitive_equations},
      {dune, "REFERENCE CONCENTRATION FORMULA = 2\nSKIN FRICTION OPTION = 2\nFORMULA FOR DEVIATION = 2", ""},
      {dune, "REFERENCE CONCENTRATION FORMULA = 3\nROUGHNESS PREDICTOR = YES",
       "LAW OF BOTTOM FRICTION = 5\nFRICTION COEFFICIENT = 0.02"},
      {dune, "", "EQUATIONS = 'SAINT-VENANT VF'\nTIME STEP = 0.2\nNUMBER OF TIME STEPS = 200"},
      {dry_bank, "", ""},
      {dry_bank, "", primitive_equations},
      {dry_bank, "TIDAL FLATS OPTION = 2", ""},
      {dune, "REFERENCE CONCENTRATION FORMULA = 4", ""},
      {dry_bank, "REFERENCE CONCENTRATION FORMULA = 4\nBETA FACTOR = YES\nFRICTION COEFFICIENT = 0.02", ""},
      {dry_bank, "REFERENCE CONCENTRATION FORMULA = 4\nTIDAL FLATS OPTION = 2", ""},
  };
  for (const auto& [relief, sediment, flow] : cases) {
    SCOPED_TRACE(compose("{} / {}", sediment, flow));
    const Channel channel(relief);
    const Outcome outcome = channel.run_coupled("SUSPENSION = YES\n" + sediment, flow);
    EXPECT_TRUE(outcome.correct()) << outcome.tail();
    if (!outcome.correct()) continue;
    const Results results = read_results("DNRRES");
    const double bed_gain = solid_share * channel.integral(results.last("EVOLUTION"));
    const double entered = solid_share * outcome.value_after("VOLUME THAT ENTERED THE DOMAIN  :") +
                           outcome.value_after("ENTERED THROUGH LIQ. BND. :");
    EXPECT_LT(bed_gain, -0.01);
    EXPECT_NEAR(bed_gain + channel.suspended_gain(results), entered, -0.01 * bed_gain);
    EXPECT_NEAR(outcome.value_after("LOST VOLUME                     :"), 0, -1e-9 * bed_gain);
    EXPECT_NEAR(outcome.value_after("TOTAL QUANTITY LOST                :"), 0, -0.01 * bed_gain);
    // The flow runs on the bed that the sediment has left.
    EXPECT_EQ(read_results().last("BOTTOM"), results.last("BOTTOM"));
  }
}

// The inflow arrives at once on the water at rest, and the coupled system's continuity equation takes, on the elements
// of the inlet's points, a flux that keeps the surface there from alternating. The suspension moves the same water:
// with the velocity of the continuity equation the sediment's own (an implicitation of 1), a load that neither settles
// nor erodes keeps its balance to round-off. Without that flux it lost 1e-6 to 1e-4 of what entered. The wave
// equation's continuity carries the depth upwound along the streamlines, and so must the suspension's water: without
// it the edges emptied points that the propagation had kept wet, and the run stopped. Upwound by half the path of a
// step, the depth moves along the advection field that the propagation took, not the one taken again after it.
TEST(CoupledSediment, KeepsTheLoadThatEntersWhereTheSurfaceIsHeldBesideTheInlet) {
  const Channel channel(flat, 0.2);
  channel.write_fields("Q2DPRE", {{"VELOCITY U      M/S", flat},
                                  {"VELOCITY V      M/S", flat},
                                  {"WATER DEPTH     M", [](double, double) { return depth; }},
                                  {"BOTTOM          M", bottom(flat)}});
  const std::string half_path_depth = "SUPG OPTION = 2;2\n";
  for (const std::string& treatment : {primitive_equations, std::string(), half_path_depth})
    for (const int scheme : {5, 13})
      for (const int time_step : {5, 20}) {
        SCOPED_TRACE(compose("{}scheme {}, step {} s", treatment, scheme, time_step));
        const Outcome outcome = channel.run_coupled(
            compose(
                "SUSPENSION = YES\nBEDLOAD = NO\nINITIAL CONCENTRATIONS = 0.\nPRESCRIBED CONCENTRATIONS = 1.E-3;1.E-3\n"
                "SETTLING VELOCITIES = 0.\nCRITICAL SHIELDS PARAMETERS = 100.\nDIFFUSION = NO\nADVECTION SCHEME = {}",
                scheme),
            compose(
                "{}IMPLICITATION FOR VELOCITY = 1.\nTIME STEP = {}.\nNUMBER OF TIME STEPS = {}\nGRAPHIC PERIOD = {}\n"
                "LISTING PERIOD = {}\n",
                treatment, time_step, 400 / time_step, 400 / time_step, 400 / time_step));
        ASSERT_TRUE(outcome.correct()) << outcome.tail();
        const double entered = outcome.value_after("ENTERED THROUGH LIQ. BND. :");
        EXPECT_GT(entered, 0.25 * 40 * 400 * 1e-3);  // net of what has reached the outlet
        EXPECT_LT(std::abs(outcome.value_after("TOTAL QUANTITY LOST                :")), 1e-9 * entered);
      }
}

TEST(CoupledSediment, MudAndMixedBedsKeepTheirMass) {
  const Channel channel(dune);
  for (const char* bed : {"COHESIVE CLASSES = YES\nGRAIN DIAMETERS = 2.E-5\nCONSOLIDATION = YES",
                          "MIXED SEDIMENT = YES\nGRAIN DIAMETERS = 2.E-4;2.E-5\nINITIAL FRACTIONS = 0.2;0.8"}) {
    SCOPED_TRACE(bed);
    const Outcome outcome = channel.run_coupled(compose("BEDLOAD = NO\nSUSPENSION = YES\n{}", bed));
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    const double eroded = -outcome.value_after("TOTAL MASS OF DEPOSIT              :");
    EXPECT_GT(eroded, 1);
    EXPECT_NEAR(outcome.value_after("TOTAL MASS LOST                :"), 0, 0.01 * eroded);
  }
}

// The inlet's codes, copied from the flow's file, hold its bed: a solid discharge given for it would not enter.
TEST(CoupledSediment, RefusesASolidDischargeWhereTheBedIsHeld) {
  const Channel channel(flat);
  const Outcome outcome = channel.run_coupled("PRESCRIBED SOLID DISCHARGES = 1.E-4;1.E-4");
  EXPECT_NE(outcome.status, 0);
  EXPECT_TRUE(outcome.says("SOLID DISCHARGE PRESCRIBED (5 IN COLUMN 2) WHERE THE BED IS HELD (5 IN COLUMN 8)"))
      << outcome.tail();
  EXPECT_TRUE(channel.run_coupled("PRESCRIBED SOLID DISCHARGES = 0.;0.").correct());
}

TEST(CoupledSediment, SectionVolumesDoNotDependOnTheCouplingPeriod) {
  const Channel channel(flat, 0);
  const auto node = [&](double y) {
    const Triangulation& mesh = channel.triangulation();
    int point = 0;
    while (mesh.x[point] != 100 || mesh.y[point] != y) ++point;
    return point + 1;
  };
  const std::string sediment = compose(
      "SUSPENSION = YES\nEQUILIBRIUM INFLOW = YES\nBEDLOAD FORMULA = 4\nNUMBER OF CLASSES = 2\n"
      "GRAIN DIAMETERS = 2.E-4;5.E-4\nINITIAL FRACTIONS = 0.5;0.5\nCONTROL SECTIONS = {};{}",
      node(width), node(0));
  std::vector<double> bedload;
  for (const int period : {1, 5}) {
    const Outcome outcome = channel.run_coupled(sediment, compose("SEDIMENT COUPLING PERIOD = {}", period));
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    const auto volume_after = [&](std::string_view label) {
      const std::string rest = outcome.listing.substr(outcome.listing.rfind(label));
      return Outcome{.listing = rest.substr(0, 170)}.value_after("POSITIVE VOLUME:");
    };
    EXPECT_NEAR(volume_after("  DISCHARGE:"), 40 * width * depth, 0.01);
    bedload.push_back(volume_after("BEDLOAD DISCHARGE:"));
  }
  EXPECT_GT(bedload[0], 0);
  EXPECT_NEAR(bedload[1], bedload[0], 0.02 * bedload[0]);
}

TEST(CoupledSediment, ValidatesOnceWhateverTheCouplingPeriod) {
  const Channel channel(dune);
  for (const char* suspension : {"SUSPENSION = NO\nGRAPHIC VARIABLES = 'B,E'\n", "SUSPENSION = YES\n"}) {
    const std::string flow = "SEDIMENT COUPLING PERIOD = 5";
    ASSERT_TRUE(channel.run_coupled(suspension, flow).correct());
    std::filesystem::rename("DNRRES", "DNRREF");
    const Outcome outcome = channel.run_coupled(
        compose("{}VALIDATION = YES\nREFERENCE FILE = 'DNRREF'\nREFERENCE FILE FORMAT = 'MOREVAND'", suspension), flow);
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    EXPECT_EQ(outcome.listing.find("VALIDATION PROCEDURE"), outcome.listing.rfind("VALIDATION PROCEDURE"));
    EXPECT_EQ(outcome.value_after("VARIABLE: EVOLUTION         DIFFERENCE:"), 0);
  }
}

}  // namespace
}  // namespace quirval::test
