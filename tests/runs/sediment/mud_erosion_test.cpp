// A mud bed eroded by a uniform current, through the real program.
#include <gtest/gtest.h>

#include <cmath>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double length = 2000, width = 200, depth = 5, strickler = 40, speed = 1;
constexpr double erosion_constant = 1e-4, critical_stress = 0.2, duration = 100;

/// A channel in uniform flow at 1 m/s, 5 m deep, over the default mud bed.
class MuddyChannel : public FlowCase {
 public:
  MuddyChannel()
      : FlowCase(triangulate({.nx = 40, .ny = 4, .dx = 50, .dy = 50, .jitter = 0.15, .shuffle = true}), bottom(),
                 [](double x, double) { return x == 0        ? discharge_codes
                                               : x == length ? level_codes
                                                             : wall_codes; }) {
    write_fields("Q2DPRE", {{"VELOCITY U      M/S", [](double, double) { return speed; }},
                            {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                            {"WATER DEPTH     M", [](double, double) { return depth; }},
                            {"BOTTOM          M", bottom()}});
    std::filesystem::copy("Q2DGEO", "DNRGEO");
    std::filesystem::copy("Q2DCLI", "DNRCLI");
  }

  static Field bottom() {
    const double slope = speed * speed / (strickler * strickler * std::pow(depth, 4.0 / 3.0));
    return [slope](double x, double) { return slope * (length - x); };
  }

  /// The listing of a run of 100 s.
  Outcome erode(const std::string& sediment) const {
    write_file("DNRCAS",
               "GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\nGRAPHIC VARIABLES = 'H,TOB,CS1'\n"
               "COHESIVE CLASSES = YES\nSUSPENSION = YES\nSETTLING VELOCITIES = 1.E-4\nMASS BALANCE = YES\n" +
                   sediment + "\n");
    return run(
        compose("TIME STEP = 2.\nNUMBER OF TIME STEPS = {}\nGRAPHIC PERIOD = {}\nLISTING PERIOD = {}\n"
                "GRAPHIC VARIABLES = 'U,H,B'\nCOMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\n"
                "PRESCRIBED FLOWRATES = {};{}\nPRESCRIBED ELEVATIONS = {};{}\nLAW OF BOTTOM FRICTION = 3\n"
                "FRICTION COEFFICIENT = {}\nCOUPLING WITH = 'DUNARIS'\n",
                duration / 2, duration / 2, duration / 2, speed * depth * width, speed * depth * width, depth, depth,
                strickler));
  }
};

/// The share of the stress that acts on the grains of a flat bed of roughness ks: the friction coefficient
/// 2 (κ / ln(12 h / ks))² over that of the flow, 2 g / (K² h^1/3).
double flat_bed_share(double ks) {
  const double grains = 0.32 / std::pow(std::log(12 * depth / ks), 2);
  return grains / (2 * 9.81 / (strickler * strickler * std::cbrt(depth)));
}

// Partheniades: E = M (τ / τc − 1), kg/m²/s, with the stress that the skin friction option gives. By default that is
// the flat bed's share, from a roughness of 3 times the grain diameter: 0.4 of the flow's 3.585 N/m² with the default
// 0.5 mm, so that 0.36 of what the whole stress would erode. The whole stress takes the option 0.
TEST(MudErosion, FollowsPartheniadesAtTheStressOfTheSkinFrictionOption) {
  const MuddyChannel channel;
  const struct {
    std::string sediment;
    double share;
  } cases[] = {
      {"", flat_bed_share(3 * 5e-4)},
      {"SKIN FRICTION OPTION = 0", 1.0},
      {"GRAIN DIAMETERS = 2.E-5", flat_bed_share(3 * 2e-5)},
  };
  for (const auto& [sediment, share] : cases) {
    SCOPED_TRACE(sediment);
    const Outcome outcome = channel.erode(sediment);
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    const Results results = read_results("DNRRES");
    const std::vector<double>& tob = results.last("BED SHEAR STRESS");
    EXPECT_NEAR(channel.integral(tob) / (length * width), 9.81 * 1000 * speed * speed / (40 * 40 * std::cbrt(depth)),
                0.01 * 3.585);
    std::vector<double> rate(tob.size());
    for (std::size_t point = 0; point < tob.size(); ++point)
      rate[point] = erosion_constant * std::max(share * tob[point] / critical_stress - 1, 0.0);
    const double expected = channel.integral(rate) * duration;
    EXPECT_NEAR(-outcome.value_after("TOTAL MASS OF DEPOSIT              :"), expected, 0.01 * expected);
  }
}

}  // namespace
}  // namespace quirval::test
