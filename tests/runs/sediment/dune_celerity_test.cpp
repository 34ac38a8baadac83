// A low dune carried by the bedload of a normal flow moves at the celerity that the bed's balance gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double g = 9.81, rho = 1000, relative_density = 1.65, nu = 1e-6, grain = 5e-4, porosity = 0.4;
constexpr double strickler = 50, depth = 2, discharge = 2, length = 300, width = 8, factor = 100, duration = 1000;

/// The Shields parameter of the skin, μ τ / (ρ s g d), of a flow of `discharge` per metre in `h` over the default skin
/// roughness 3 d: τ = ρ Cf u² / 2 with Cf = 2 g / (K² h^⅓), and μ = Cf' / Cf with Cf' = 2 / (2.5 ln(12 h / 3 d))².
double skin_shields(double h) {
  const double u = discharge / h, cf = 2 * g / (strickler * strickler * std::cbrt(h));
  const double skin = 2 / std::pow(2.5 * std::log(12 * h / (3 * grain)), 2);
  return skin / cf * 0.5 * rho * cf * u * u / (rho * relative_density * g * grain);
}

double friction_coefficient(double h) { return 2 * g / (strickler * strickler * std::cbrt(h)); }

/// The formulas for currents, by their own equations, at the depth h.
struct Formula {
  const char* name;
  int number;
  std::function<double(double h)> bedload;  ///< m²/s
};

double dimensionless_diameter() { return grain * std::cbrt(relative_density * g / (nu * nu)); }
double unit_discharge() { return std::sqrt(relative_density * g * grain * grain * grain); }
double critical_shields() {  // the curve for D* between 10 and 20
  return 0.04 * std::pow(dimensionless_diameter(), -0.1);
}

const Formula formulas[] = {
    {"MeyerPeter", 1,
     [](double h) {
       return 8 * unit_discharge() * std::pow(std::max(skin_shields(h) - critical_shields(), 0.0), 1.5);
     }},
    {"EinsteinBrown", 2,
     [](double h) {
       const double b = 36 / std::pow(dimensionless_diameter(), 3), f = std::sqrt(2.0 / 3 + b) - std::sqrt(b);
       const double theta = skin_shields(h);
       return theta < 0.2 ? 2.15 * f * unit_discharge() * std::exp(-0.391 / theta)
                          : 40 * f * unit_discharge() * theta * theta * theta;
     }},
    {"EngelundChollet", 3,
     [](double h) {
       const double theta = skin_shields(h);
       const double total = theta <= 0.06   ? 0.0
                            : theta < 0.384 ? std::sqrt(2.5 * (theta - 0.06))
                            : theta < 1.08  ? 1.066 * std::pow(theta, 0.176)
                                            : theta;
       return 0.1 * unit_discharge() * std::pow(total, 2.5) / friction_coefficient(h);
     }},
    {"Hunziker", 6,
     [](double h) {  // one class: no hiding, and the layer below as fine as the active one
       return 5 * unit_discharge() * std::pow(std::max(skin_shields(h) - critical_shields(), 0.0), 1.5);
     }},
    {"VanRijn", 7,
     [](double h) {
       const double stage = (skin_shields(h) - critical_shields()) / critical_shields();
       return 0.053 * std::pow(dimensionless_diameter(), -0.3) * unit_discharge() * std::pow(stage, 2.1);
     }},
    {"EngelundHansen", 30,
     [](double h) {
       const double u = discharge / h, cf = friction_coefficient(h);
       const double theta = 0.5 * rho * cf * u * u / (rho * relative_density * g * grain);
       return 0.1 * unit_discharge() * std::pow(theta, 2.5) / cf;
     }},
};

class DuneCelerity : public testing::TestWithParam<Formula> {};

// A bump 2 cm high and 10 m long on the bed of a channel 300 m by 8 m, 2 m deep at 1 m/s, on 1 m cells moved by a fifth
// with random diagonals, at the bed's defaults (slope effect included) but the formula and a morphological factor of
// 100. Linear theory: the bed rises as ∂z/∂t = −∂q/∂x / (1 − n), and over the bump q grows by (dq/dz) z, where the
// surface stays level but for a fall of Fr² / (1 − Fr²) of the bump: dq/dz = −(dq/dh) / (1 − Fr²). The bump's centroid
// so moves at c = (dq/dz) / (1 − n), whatever spreads it.
TEST_P(DuneCelerity, MovesAtTheSpeedThatTheBedloadsGrowthGivesIt) {
  const Formula& formula = GetParam();
  const double slope = std::pow(discharge / depth, 2) / (strickler * strickler * std::pow(depth, 4.0 / 3.0));
  const auto relief = [](double x) { return 0.02 * std::exp(-std::pow((x - 80) / 10, 2)); };
  const Field plane = [&](double x, double) { return slope * (length - x) - depth; };
  const Field bottom = [&](double x, double y) { return plane(x, y) + relief(x); };
  const FlowCase channel(triangulate({.nx = 300, .ny = 8, .dx = 1, .dy = 1, .jitter = 0.2, .random_diagonals = true}),
                         bottom, [](double x, double) {
                           return x == 0 ? discharge_codes : x == length ? level_codes : wall_codes;
                         });
  const Field water = [&](double x, double y) { return slope * (length - x) - bottom(x, y); };
  channel.write_fields("Q2DPRE", {{"VELOCITY U      M/S", [&](double x, double y) { return discharge / water(x, y); }},
                                  {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                                  {"WATER DEPTH     M", water},
                                  {"BOTTOM          M", bottom}});
  std::filesystem::copy("Q2DGEO", "DNRGEO");
  std::filesystem::copy("Q2DCLI", "DNRCLI");
  write_file("DNRCAS", compose("GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\n"
                               "GRAPHIC VARIABLES = 'B,M'\nBEDLOAD FORMULA = {}\nMORPHOLOGICAL FACTOR = {}\n",
                               formula.number, factor));
  const Outcome outcome =
      channel.run(compose("TIME STEP = 1.\nDURATION = {}\nGRAPHIC PERIOD = 1000\nLISTING PERIOD = 100000\n"
                          "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\n"
                          "PRESCRIBED ELEVATIONS = 0.;0.\nPRESCRIBED FLOWRATES = {};{}\nLAW OF BOTTOM FRICTION = 3\n"
                          "FRICTION COEFFICIENT = {}\nCOUPLING WITH = 'DUNARIS'\n",
                          duration, discharge * width, discharge * width, strickler));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results("DNRRES");
  ASSERT_NEAR(results.times.back(), duration, 1e-6);

  const auto centroid = [&](const std::vector<double>& bed) {
    double moment = 0, volume = 0;
    for (std::size_t p = 0; p < bed.size(); ++p) {
      const double raised = bed[p] - plane(results.x[p], results.y[p]);
      moment += raised * results.x[p];
      volume += raised;
    }
    return moment / volume;
  };
  const double froude2 = std::pow(discharge / depth, 2) / (g * depth), dh = 1e-4;
  const double growth = -(formula.bedload(depth + dh) - formula.bedload(depth - dh)) / (2 * dh) / (1 - froude2);
  const double celerity = growth / (1 - porosity), travel = celerity * duration * factor;
  ASSERT_GT(travel, 3.0);
  const double shift = centroid(results.last("BOTTOM")) - centroid(results.steps.front().at("BOTTOM"));
  EXPECT_NEAR(shift / travel, 1, 0.05) << "moved " << shift << " m, theory " << travel << " m";
  // The flat bed carries what the formula gives.
  const double flat = formula.bedload(depth);
  for (std::size_t p = 0; p < results.x.size(); ++p) {
    if (results.x[p] < 200 || results.x[p] > 280) continue;
    ASSERT_NEAR(results.last("SOLID DISCH")[p], flat, 0.01 * flat) << "at x = " << results.x[p];
  }
}

INSTANTIATE_TEST_SUITE_P(Formulas, DuneCelerity, testing::ValuesIn(formulas),
                         [](const testing::TestParamInfo<Formula>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quirval::test
