/*
 * Runs the whole flow driver on small meshes and checks what it leaves behind: the calls its
 * couplings received, the times of its records and the positions of its floats. Each driver run
 * keeps one order, since each stage needs the last: the steering file is written, the settings are
 * read from it, the files are opened, the module is pointed, the driver runs and the files are
 * closed before they are read back. The last test needs no driver: it holds the search for the
 * nearest point against a full scan.
 */
#include <cstdio>
#include <sstream>

#include "hydro/delwaq/exchanges.h"
#include "hydro/driver/flow_driver.h"
#include "hydro/setup/flow_steering.h"
#include "library/advection/particles/particle_set.h"
#include "support/cases/flow_case.h"
#include "support/listing_capture.h"

namespace quirval::test {
namespace {

using hydro::FlowState;

// Stands in for a wave model and keeps only the step counter of each advance, so that a test sees
// on which steps the driver called it.
struct RecordedWaves : hydro::WaveCoupling {
  void initialise(FlowState&) override {}
  void advance(FlowState& flow) override { steps.push_back(flow.clock.step_counter); }

  std::vector<int> steps;
};

struct RecordedBedload : hydro::SedimentCoupling {
  void initialise(FlowState&, const hydro::SedimentCall&, hydro::SedimentControl& control) override {
    // The module sets its own switches through the control block. The driver learns here how many
    // inner passes the sediment wants, so `passes` must be set before the run.
    control.bedload_on = true;
    control.inner_count = passes;
  }
  void advance(FlowState& flow, const hydro::SedimentCall& call, hydro::SedimentControl&) override {
    // The time step of the call is kept beside the step number because it covers the whole
    // coupling period, not one flow step.
    calls.emplace_back(flow.clock.step_counter, call.time_step);
  }

  int passes = 1;
  std::vector<std::pair<int, double>> calls;
};

/// Runs a pond for ten steps of 2 s, and returns the times of its records.
std::vector<double> run_pond(const std::string& steering, hydro::CoupledModules coupled) {
  const FlowCase pond(triangulate({.dx = 100, .dy = 100}), [](double, double) { return -1.0; });
  write_file(
      "Q2DCAS",
      "GEOMETRY FILE FORMAT = 'MOREVAND'\nLAW OF BOTTOM FRICTION = 0\nTIME STEP = 2.\nNUMBER OF TIME STEPS = 10\n"
      "GRAPHIC PERIOD = 4\nCOUPLING WITH = 'DUNARIS,ONDRAKE'\n" +
          steering + "\n");
  const ListingCapture listing;
  hydro::FlowFiles files(hydro::flow_module_name, hydro::flow_file_slots);
  // The settings are read through `files` before the next line moves it into the module.
  // Afterwards only `flow.files` may be used.
  hydro::FlowSettings settings = hydro::lecdon_quirval2d(files);
  hydro::FlowModule flow{.files = std::move(files), .settings = std::move(settings)};
  open_files(flow.files, nullptr);
  point_quirval2d(flow);
  TracingContext tracing;
  hydro::FlowDriver(flow, tracing, coupled).quirval2d();
  close_files(flow.files, true);
  return read_results("Q2DRES", "MOREVAN").times;
}

TEST(FlowDriver, CallsTheCoupledModulesAndWritesOnSchedule) {
  RecordedWaves waves;
  RecordedBedload bedload;
  // A graphic period of 4 steps of 2 s gives records at 0, 8 and 16 s. Step 10 is no multiple of
  // 4, but the last step is written too, at 20 s.
  EXPECT_EQ(run_pond("SEDIMENT COUPLING PERIOD = 3\nWAVE COUPLING PERIOD = 3", {&waves, &bedload}),
            (std::vector<double>{0, 8, 16, 20}));
  // Waves run on step 1 and then each third step, whereas sediment waits for the end of its
  // period: steps 3, 6 and 9, each with 3 * 2 = 6 s.
  EXPECT_EQ(waves.steps, (std::vector{1, 4, 7, 10}));
  EXPECT_EQ(bedload.calls, (std::vector<std::pair<int, double>>{{3, 6}, {6, 6}, {9, 6}}));
}

TEST(FlowDriver, FiniteVolumesAdvanceOnceHoweverManyPassesTheSedimentAsks) {
  RecordedBedload bedload;
  bedload.passes = 3;
  // Were the flow to advance with each of the three passes, the clock would run ahead and these
  // times would change.
  EXPECT_EQ(run_pond("EQUATIONS = 'SAINT-VENANT FV'", {.sediment = &bedload}), (std::vector<double>{0, 8, 16, 20}));
}

/// A drift from step 1 to 10 moves in steps 2 to 10, as the floats that step 2 releases on its nodes, through the same
/// plane: on a sphere, Mercator's.
TEST(FlowDriver, OnASphereADriftTravelsAsTheFloatsFromTheSameNodes) {
  const FlowCase channel(
      triangulate({.nx = 12, .ny = 4, .dx = 20, .dy = 10}), [](double x, double) { return -2 - 5e-4 * x; },
      [](double x, double) { return x == 0     ? discharge_codes
                                    : x == 240 ? level_codes
                                               : wall_codes; });
  write_file("Q2DCAS",
             "GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\nTIME STEP = 1.\n"
             "NUMBER OF TIME STEPS = 10\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 30.\n"
             "PRESCRIBED FLOWRATES = 20.;20.\nPRESCRIBED ELEVATIONS = 0.;0.\n"
             "SPHERICAL COORDINATES = YES\nSPATIAL PROJECTION TYPE = 2\nLATITUDE OF THE ORIGIN = 60.\n"
             "GRAPHIC VARIABLES = 'A,G'\nGRAPHIC PERIOD = 10\nNUMBER OF LAGRANGIAN DRIFTS = 1\n"
             "MAXIMUM NUMBER OF FLOATS = 70\nFLOATS FILE = 'floats'\n");
  const ListingCapture listing;
  hydro::FlowFiles files(hydro::flow_module_name, hydro::flow_file_slots);
  hydro::FlowSettings settings = hydro::lecdon_quirval2d(files);
  hydro::FlowModule flow{.files = std::move(files), .settings = std::move(settings)};
  // The schedule has one entry because the steering file asks for one drift. It starts at step 1
  // and ends at step 10.
  flow.hooks.particles.lagran = [](std::span<DriftPeriod> schedule) { schedule[0] = {1, 10}; };
  flow.hooks.particles.flot = [](ParticleSet& floats, const ParticleClock& clock) {
    if (clock.step != 2) return;
    // Every second node releases one float, which takes the node's number as its identifier. The
    // mesh has 13 * 5 = 65 nodes, so 33 floats are released, within the maximum of 70.
    for (int node = 0; node < floats.mesh().npoin(); node += 2) floats.add_particle(node, gtsh11(floats.mesh(), node));
  };
  open_files(flow.files, nullptr);
  point_quirval2d(flow);
  TracingContext tracing;
  hydro::FlowDriver(flow, tracing, {}).quirval2d();
  close_files(flow.files, true);

  const Results results = read_results("Q2DRES", "MOREVAND");
  const std::vector<double>& drift_x = results.last("DRIFT ALONG X");
  const std::vector<double>& drift_y = results.last("DRIFT ALONG Y");
  const std::string floats = read_file("Q2DFLO");
  // The file holds a zone for each time written, and only the last has the final positions. The
  // first line read from it is its heading, which is dropped.
  std::istringstream last_zone(floats.substr(floats.rfind("ZONE")));
  std::string line;
  std::getline(last_zone, line);
  int compared = 0;
  double largest = 0.0;
  for (int node, colour; std::getline(last_zone, line); ++compared) {
    double x = 0.0, y = 0.0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d,%lf,%lf,%d", &node, &x, &y, &colour), 4) << line;
    // The first field of a line is the node where the float began, so it indexes both the drift
    // and the starting coordinates. The drift is a displacement, hence the subtraction.
    EXPECT_NEAR(drift_x[node], x - results.x[node], 1e-7) << "node " << node;
    EXPECT_NEAR(drift_y[node], y - results.y[node], 1e-7) << "node " << node;
    largest = std::max(largest, std::abs(drift_x[node]));
  }
  // Without these two bounds the test would pass on an empty zone, or on floats that had hardly
  // moved.
  EXPECT_GT(compared, 20);
  EXPECT_GT(largest, 0.5);
}

TEST(NearestPoints, AgreesWithAFullScanEvenOnTies) {
  const Triangulation grid = triangulate({.nx = 7, .ny = 5, .shuffle = true});
  const hydro::NearestPoints finder(grid.x, grid.y);
  for (double x = -1; x <= 8; x += 0.5)
    for (double y = -1; y <= 6; y += 0.5) {
      std::vector<double> squares;
      for (std::size_t p = 0; p < grid.x.size(); ++p)
        squares.push_back((grid.x[p] - x) * (grid.x[p] - x) + (grid.y[p] - y) * (grid.y[p] - y));
      // `min_element` returns the first of several equal distances, so on a tie the finder must
      // give the lowest point number.
      EXPECT_EQ(finder.nearest_points(x, y), std::ranges::min_element(squares) - squares.begin());
    }
}

}  // namespace
}  // namespace quirval::test
