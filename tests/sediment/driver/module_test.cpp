// The whole module, from its steering file to its results.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "library/advection/characteristics/streamline.h"
#include "sediment/driver/sediment_module.h"
#include "sediment/setup/sediment_steering.h"
#include "support/cases/flow_case.h"
#include "support/listing_capture.h"

namespace quirval::test {
namespace {

using namespace sediment;

Field constant(double value) {
  return [value](double, double) { return value; };
}

/// 1 cm high and 20 m wide, around x = 30 m.
double bump(double x, double) {
  // Squaring the cosine brings height and slope to 0 together at x = 20 and x = 40, so the bed has
  // no kink there. At x = 35 the cosine is cos 45° and the height 0.005 m.
  return std::abs(x - 30.0) < 10.0 ? 0.01 * std::pow(std::cos(std::numbers::pi * (x - 30.0) / 20.0), 2) : 0.0;
}

constexpr Rectangle channel{.nx = 70, .ny = 2};

/// 2 m²/s along the channel, under a flat surface 2 m above its bottom.
class SedimentRun : public testing::Test {
 protected:
  SedimentRun() {
    std::filesystem::copy("Q2DGEO", "DNRGEO");
    std::filesystem::copy("Q2DCLI", "DNRCLI");
  }

  // Writes the steering file, lets lecdon_dunaris turn it into files and settings, and builds the
  // module from them. The reference returned holds until the next call, which destroys the module.
  SedimentModule& open(const std::string& steering, Caller caller, SedimentHooks hooks = {}) {
    std::string formats;
    for (const char* file : {"GEOMETRY", "RESULTS", "HYDRODYNAMIC", "PREVIOUS COMPUTATION", "WAVE"})
      formats += compose("{} FILE FORMAT = 'MOREVAND'\n", file);
    write_file("DNRCAS", formats + steering + "\n");
    // The module of an earlier run in the same test goes before the same file names are opened
    // again; emplace alone would destroy it only after open_files.
    module.reset();
    SedimentFiles files = empty_sediment_files();
    SedimentSettings settings = lecdon_dunaris(files, caller);
    open_files(files);
    return module.emplace(std::move(files), std::move(settings), std::move(hooks), tracing);
  }

  // The files are closed before DNRRES is read back, so that its records are complete. This also
  // works after a run that stopped, because the module stays in the optional.
  Results finish() {
    close_files(module->files());
    return read_results("DNRRES");
  }

  // The flow file holds speed, surface and bottom but no depth. One record at time 0 is enough for
  // a steady flow; an unsteady one needs the times of a whole cycle.
  Results run_alone(const std::string& steering, const std::vector<double>& record_times = {0.0}) {
    flow_case.write_fields("DNRHYD",
                           {{variable_name("VELOCITY U", "M/S"), speed},
                            {variable_name("FREE SURFACE", "M"), constant(2.0)},
                            {variable_name("BOTTOM", "M"), bump}},
                           record_times);
    open("HYDRODYNAMIC FILE = 'DNRHYD'\nLAW OF BOTTOM FRICTION = 2\nLISTING PERIOD = 1000\n" + steering,
         Caller::stand_alone)
        .run_stand_alone();
    return finish();
  }

  /// Calls the module as the flow does, with a flow that never changes.
  Results run_coupled(const std::string& steering, int steps, int percou, const Results* previous = nullptr,
                      SedimentHooks hooks = {}) {
    const auto field = [&](const Field& f) { return sample(mesh, Discretisation::linear, f); };
    Vector u = field(constant(1.0)), v = field(constant(0.0)), h = field(constant(2.0)), cf = field(constant(0.006));
    Vector zf = field(bump), chestr = field(constant(50.0));
    // A continued run starts on the bed that the previous one left, so the flow must bring that
    // bed and not the fresh bump.
    if (previous != nullptr) std::ranges::copy(previous->last("BOTTOM"), zf.begin());
    Vector flbor = zero_vector("FLBOR", Discretisation::boundary_linear, mesh.disc_table);
    // Depth times speed is 2 m²/s; the x component of the normal makes the flux vanish along the
    // side walls and gives it opposite signs at the two ends.
    for (int k = 0; k < mesh.npbound; ++k) flbor[k] = 2.0 * mesh.boundary.xnebor(k, PointNormal::scaled);
    // These are pointers, so the vectors above must outlive the calls below. As the flow never
    // changes, h is also hn, and v, zero everywhere, serves for visc, dm1 and zconv too.
    const FlowFields flow = {.npoin = mesh.npoin,
                             .npbound = mesh.npbound,
                             .u = &u,
                             .v = &v,
                             .h = &h,
                             .hn = &h,
                             .zf = &zf,
                             .cf = &cf,
                             .bed_friction = &cf,
                             .chestr = &chestr,
                             .friction_law = FrictionLaw::strickler,
                             .bed_u = &u,
                             .bed_v = &v,
                             .visc = &v,
                             .flbor = &flbor,
                             .uconv = &u,
                             .vconv = &v,
                             .dm1 = &v,
                             .zconv = &v};

    constexpr double dt = 0.5;
    const SedimentSettings& settings = open(steering, Caller::flow_2d, std::move(hooks)).settings();
    module->initialise(flow, {.number_of_steps = steps, .time_step = dt, .percou = percou});
    const bool bedload_on = settings.bedload.charr, suspension_on = settings.suspension.on;
    // With a coupling period of 1 both transports share one call. With percou = 5, bedload gets a
    // call of 5 × 0.5 = 2.5 s at steps 5, 10 and so on, and suspension one of 0.5 s at every step.
    const bool together = suspension_on && percou == 1;
    for (int step = 1; step <= steps; ++step) {
      const auto call = [&](int covered, bool bedload, bool suspension, int graphic_period) {
        module->step(flow, {.step_counter = step,
                            .number_of_steps = steps,
                            .flow_time = step * dt,
                            .time_step = covered * dt,
                            .percou = covered,
                            .bedload = bedload,
                            .suspension = suspension,
                            .graphic_period = graphic_period,
                            .listing_period = steps});
      };
      // When a suspension call follows in the same step, the bedload call gets a graphic period
      // beyond the last step, 45 for 40 steps and percou = 5, which leaves the final record to the
      // suspension call.
      if (together || (bedload_on && step % percou == 0))
        call(percou, bedload_on, together, bedload_on && suspension_on && !together ? steps + percou : steps);
      if (suspension_on && !together) call(1, false, true, steps);
    }
    EXPECT_TRUE(std::ranges::equal(zf, module->state().zf));
    return finish();
  }

  // Speed times depth stays 2 m²/s over the bump: at the crest the depth is 1.99 m and the speed
  // about 1.005 m/s.
  const Field speed = [](double x, double y) { return 2.0 / (2.0 - bump(x, y)); };
  FlowCase flow_case{triangulate(channel), bump, [](double x, double) {
                       return x == 0 ? discharge_codes : x == channel.nx ? level_codes : wall_codes;
                     }};
  FeMesh mesh = rectangle_mesh(channel);
  ListingCapture listing;
  TracingContext tracing;
  // Declared last and so destroyed first, while the tracing context given to it still exists.
  std::optional<SedimentModule> module;
};

TEST_F(SedimentRun, ALowBumpMigratesAtTheCelerityOfTheExnerEquation) {
  const Results results = run_alone(
      "STEADY FLOW = YES\nBEDLOAD FORMULA = 30\nSLOPE EFFECT = NO\nTIME STEP = 20.\nNUMBER OF TIME STEPS = 500\n"
      "GRAPHIC PERIOD = 500\nGRAPHIC VARIABLES = 'B,M,S'");
  // Takes the bottom by value because it multiplies it by x in place; the volume has to be
  // computed before that.
  const auto centroid = [&](std::vector<double> bottom) {
    const double volume = flow_case.integral(bottom);
    for (std::size_t point = 0; point < bottom.size(); ++point) bottom[point] *= results.x[point];
    return flow_case.integral(bottom) / volume;
  };
  // The run lasts 20 × 500 = 1e4 s. A transport that grows as the fifth power of the speed, at
  // constant discharge, moves the bed at 5 qs / (0.6 h), here with h = 2 m.
  const double travel = 1e4 * 5.0 * results.steps[0].at("SOLID DISCH")[0] / (0.6 * 2.0);
  ASSERT_GT(travel, 1.0);
  EXPECT_NEAR((centroid(results.last("BOTTOM")) - centroid(results.steps[0].at("BOTTOM"))) / travel, 1.0, 0.03);
  for (const double surface : results.last("FREE SURFACE")) ASSERT_NEAR(surface, 2.0, 1e-12);
}

// With records 7 s apart, a cycle of 36 s becomes five intervals, 35 s. Two such cycles and the
// starting record make 11 records and end at 70 s. Without the record at 35 s the flow file stops
// short of the cycle.
TEST_F(SedimentRun, TheRecordsOfAnUnsteadyFlowSetTheStepsOfEachCycle) {
  const std::string cycles = "CYCLE LENGTH = 36.\nNUMBER OF CYCLES = 2\nNUMBER OF SUB-ITERATIONS = 2\nSTART TIME = 0.";
  const Results results = run_alone(cycles, {0, 7, 14, 21, 28, 35});
  EXPECT_TRUE(listing.contains("THEREFORE BE    35.00000"));
  ASSERT_EQ(results.times.size(), 11u);
  EXPECT_DOUBLE_EQ(results.times.back(), 70.0);
  for (int point = 0; point < mesh.npoin; ++point)
    ASSERT_NEAR(results.last("VELOCITY U")[point] * results.last("WATER DEPTH")[point], 2.0, 1e-12);
  EXPECT_TRUE(stops_with("NOT LONG ENOUGH", [&] { run_alone(cycles, {0, 7, 14, 21, 28}); }));
}

TEST_F(SedimentRun, RefusesASectionThatLeadsNowhere) {
  EXPECT_TRUE(stops_with("FLUSEC : ALGORITHM FAILED", [&] { run_alone("CONTROL SECTIONS = 5;5"); }));
}

// With a graphic period of 9 the first step is not due for output, so the record at 20 s comes
// from the stop itself.
TEST_F(SedimentRun, TooMuchEvolutionSavesALastRecord) {
  EXPECT_TRUE(stops_with("TOO MUCH EVOLUTION", [&] {
    run_alone("STEADY FLOW = YES\nCRITICAL EVOLUTION RATIO = 1.E-9\nTIME STEP = 20.\nGRAPHIC PERIOD = 9");
  }));
  EXPECT_EQ(finish().times, (std::vector{0.0, 20.0}));
}

// The graphic variables include the fractions (*A*), without which a later run cannot continue
// from the results.
const std::string graded_in_waves =
    "NUMBER OF CLASSES = 2\nGRAIN DIAMETERS = 2.E-4;4.E-4\nINITIAL FRACTIONS = 0.4;0.6\nBEDLOAD FORMULA = 4\n"
    "SUSPENSION = YES\nEQUILIBRIUM INFLOW = YES\nMASS CONCENTRATION = YES\nWAVE EFFECTS = YES\nWAVE FILE = 'DNRCOU'\n"
    "GRAPHIC VARIABLES = 'H,B,R,E,*A*,*ES,CS*,QSBL'\n";

class CoupledSedimentRun : public SedimentRun {
 protected:
  CoupledSedimentRun() {
    flow_case.write_fields("DNRCOU",
                           {{variable_name("WAVE HEIGHT HM0", "M"), [](double x, double) { return 0.3 + x / 200; }},
                            {variable_name("PEAK PERIOD TPR5", "S"), constant(5.0)},
                            {variable_name("MEAN DIRECTION", "DEG"), constant(60.0)}});
  }
};

TEST_F(CoupledSedimentRun, AContinuedRunEqualsAnUnbrokenOne) {
  const Results whole = run_coupled(graded_in_waves, 40, 1);
  const Results first = run_coupled(graded_in_waves, 20, 1);
  // The second run writes DNRRES anew, so the record to continue from is kept under another name.
  std::filesystem::copy("DNRRES", "DNRPRE");
  const std::string continued = "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'DNRPRE'\n";
  const Results second = run_coupled(graded_in_waves + continued, 20, 1, &first);
  // The bed must still change in the second half, or a continued run that did nothing would pass
  // too.
  ASSERT_GT(std::abs(whole.last("EVOLUTION")[25] - first.last("EVOLUTION")[25]), 1e-7);
  for (const auto& [name, values] : whole.steps.back())
    for (int point = 0; point < mesh.npoin; ++point)
      ASSERT_NEAR(second.last(name)[point], values[point], 1e-10) << name;

  run_coupled(graded_in_waves + "GRAPHIC VARIABLES = 'H,B,*ES'", 1, 1);
  // rename replaces the DNRPRE already there, where copy would fail. The later of the two GRAPHIC
  // VARIABLES lines counts, so this record lacks the fractions.
  std::filesystem::rename("DNRRES", "DNRPRE");
  EXPECT_TRUE(stops_with("FRACLAY 1  CL 1", [&] { run_coupled(graded_in_waves + continued, 1, 1); }));
}

TEST_F(CoupledSedimentRun, TheCouplingPeriodHardlyChangesTheBedload) {
  const Results every_step = run_coupled(graded_in_waves, 40, 1), every_fifth = run_coupled(graded_in_waves, 40, 5);
  EXPECT_NEAR(flow_case.integral(every_fifth.last("QS BEDLOAD")) / flow_case.integral(every_step.last("QS BEDLOAD")),
              1.0, 0.02);
  EXPECT_EQ(every_fifth.times, every_step.times);
}

TEST_F(SedimentRun, AFlowHeldSteadyIsSetOnceAfterTheInitialState) {
  for (const int percou : {1, 5}) {
    int calls = 0;
    SedimentHooks hooks;
    // With percou = 5 the module is first called at step 5, so the setting cannot be tied to step
    // 1.
    hooks.condim_dunaris = [&calls](SedimentState&, const SedimentSettings&, const FeMesh&) { ++calls; };
    run_coupled("STEADY FLOW = YES", 10, percou, nullptr, hooks);
    EXPECT_EQ(calls, 1 + 1) << percou;  // the fresh start, then the first step whichever it is
  }
}

TEST_F(CoupledSedimentRun, RefusesAFlowThatDoesNotSuitIt) {
  EXPECT_TRUE(stops_with("COUPLING PERIOD OF 1",
                         [&] { run_coupled("SUSPENSION = YES\nREFERENCE CONCENTRATION FORMULA = 2", 5, 5); }));
  EXPECT_TRUE(stops_with("NEEDS FRICTION LAW 5", [&] { run_coupled("ROUGHNESS PREDICTOR = YES", 1, 1); }));
  EXPECT_TRUE(stops_with("MISSING WAVE DATA", [&] { run_coupled("WAVE EFFECTS = YES\nBEDLOAD FORMULA = 4", 1, 1); }));
  // DNRGEO still describes the channel while the flow now comes from another mesh. This stays
  // last, because run_coupled takes its fields from mesh.
  mesh = rectangle_mesh();
  EXPECT_TRUE(stops_with("IS NOT THAT OF THE FLOW", [&] { run_coupled("", 1, 1); }));
}

}  // namespace
}  // namespace quirval::test
