// A friction estimated from the steady state of a channel whose Strickler is 35.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "run/run.h"
#include "support/cases/flow_case.h"
#include "support/listing_capture.h"

namespace quirval::test {
namespace {

/// 1 km long and 100 m wide on a slope of 1e-3, 100 m³/s: 0.941 m deep where its Strickler is 35.
const std::string channel = R"(GEOMETRY FILE FORMAT = 'MOREVAND'
RESULTS FILE FORMAT = 'MOREVAND'
LAW OF BOTTOM FRICTION = 3
TIME STEP = 10.
NUMBER OF TIME STEPS = 150
GRAPHIC PERIOD = 150
LISTING PERIOD = 1000
GRAPHIC VARIABLES = 'U,V,H,W'
PRESCRIBED FLOWRATES = 0.;100.
PRESCRIBED ELEVATIONS = -0.0589;0.
INITIAL CONDITIONS = 'CONSTANT DEPTH'
INITIAL DEPTH = 0.941
TREATMENT OF THE LINEAR SYSTEM = 1
)";

/// The listing of a run of the working directory, or nothing if it stopped.
std::string run_study(const Study& study) {
  const ListingCapture listing;
  try {
    run(study);
  } catch (const std::exception& stop) {
    const std::string& text = listing.text();
    ADD_FAILURE() << stop.what() << text.substr(text.size() - std::min<std::size_t>(text.size(), 2000));
    return {};
  }
  return listing.text();
}

/// Every number that follows the text in the listing.
std::vector<double> values_after(const std::string& listing, const std::string& text) {
  std::vector<double> values;
  for (std::size_t at = listing.find(text); at != std::string::npos; at = listing.find(text, at + 1))
    values.push_back(std::stod(listing.substr(at + text.size())));
  return values;
}

struct Estimate {
  std::string listing;
  double listed = 0.0;    ///< the last STRICKLERS = of the listing
  double written = 0.0;   ///< the friction of the estimation's file
  double last_run = 0.0;  ///< the friction of the last run's results
};

/// From Strickler 25, against the steady state of Strickler 35. `measured` is added to the run of the measurements.
Estimate estimate(const std::string& method, const std::string& measured) {
  const FlowCase reach(
      triangulate({.nx = 40, .ny = 4, .dx = 25.0, .dy = 25.0, .jitter = 0.2, .random_diagonals = true}),
      [](double x, double) { return -1e-3 * x; },
      [](double x, double) { return x == 0      ? discharge_codes
                                    : x == 1000 ? level_codes
                                                : wall_codes; });
  Study study;
  study.flow.estimation.zones_user = [](const FeMesh& mesh, hydro::Zones& zones) {
    zones.nzone = 1;
    zones.zone.assign(mesh.npoin, 0);
  };
  write_file("Q2DCAS", channel + measured + "FRICTION COEFFICIENT = 35.\n");
  if (run_study(study).empty()) return {};
  std::filesystem::copy_file("Q2DRES", "Q2DREF", std::filesystem::copy_options::overwrite_existing);
  write_file("Q2DCAS", channel +
                           "FRICTION COEFFICIENT = 25.\nPARAMETER ESTIMATION = 'FRICTION, STEADY'\n"
                           "ZONES DEFINED = YES\nREFERENCE FILE = 'Q2DREF'\nREFERENCE FILE FORMAT = 'MOREVAND'\n"
                           "BINARY RESULTS FILE = 'Q2DRBI'\nIDENTIFICATION METHOD = " +
                           method + "\n");
  Estimate result{.listing = run_study(study)};
  if (result.listing.empty()) return result;
  result.listed = values_after(result.listing, "STRICKLERS =").back();
  result.written = read_results("Q2DRBI", "MOREVAN").last("BOTTOM FRICTION").front();
  result.last_run = read_results().last("BOTTOM FRICTION").front();
  return result;
}

// Measurements of this very flow: the descents reach its Strickler. The listing's estimate is in both files.
TEST(SteadyEstimation, ReachesTheChannelsFrictionAndWritesIt) {
  for (const std::string method : {"1", "2", "3"}) {
    SCOPED_TRACE(method);
    const Estimate found = estimate(method, "");
    EXPECT_TRUE(found.listing.find("SOLUTION FOUND IN") != std::string::npos);
    EXPECT_NEAR(found.listed, 35.0, 0.35);
    EXPECT_NEAR(found.written, found.listed, 1e-4 * found.listed);
    EXPECT_NEAR(found.last_run, found.listed, 1e-4 * found.listed);
  }
}

// Measurements of 110 m³/s against runs of 100 m³/s, which no Strickler meets: the step −J/|∇J|², which would take a
// cost that is linear to 0, overshoots the minimum where the cost stays above 0, and the cost rises. The estimation
// ends with the set of the lowest cost that it ran, in the listing and in both files, and tells the relative cost
// reached after the tolerance of 1e-3 that it missed.
TEST(SteadyEstimation, StopsOnARisingCostWithTheBestSetAndSaysWhatItReached) {
  for (const std::string method : {"1", "3"}) {
    SCOPED_TRACE(method);
    const Estimate found = estimate(method, "PRESCRIBED FLOWRATES = 0.;110.\n");
    ASSERT_TRUE(found.listing.find("COST FUNCTION INCREASES : STOP") != std::string::npos);
    EXPECT_NEAR(found.written, found.listed, 1e-4 * found.listed);
    EXPECT_NEAR(found.last_run, found.listed, 1e-4 * found.listed);

    const std::vector<double> costs = values_after(found.listing, "COST FUNCTION =");
    EXPECT_EQ(costs.back(), *std::ranges::min_element(costs));
    const std::vector<double> tolerance = values_after(found.listing, "PRECISION  :");
    const std::vector<double> reached = values_after(found.listing, "JCOUTN/JCOUT1 :");
    ASSERT_FALSE(tolerance.empty() || reached.empty());
    EXPECT_EQ(tolerance.back(), 1e-3);
    EXPECT_NEAR(reached.back(), costs.back() / costs.front(), 1e-6 * costs.back() / costs.front());
    EXPECT_GT(reached.back(), 1e-3);
  }
}

}  // namespace
}  // namespace quirval::test
