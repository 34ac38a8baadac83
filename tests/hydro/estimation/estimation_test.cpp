/*
 * Drives the parameter identification with a toy flow whose depth and velocity follow directly
 * from the friction, so that costs and errors can be worked out by hand. The toy writes its
 * measurements once, when it is built, and `estimate` then writes a results file for each run that
 * the identification asks for. The tests read the outcome from the listing and from the files
 * written, or expect a stop with a given message.
 */
#include <gtest/gtest.h>

#include "hydro/estimation/small_channel.h"

namespace quirval::test {
namespace {

using namespace hydro;

/// At step n the depth is K / 10 and u is n K / 100, everywhere. The measurements have K = 40.
struct ToyFlow : SmallChannel {
  explicit ToyFlow(const FlowSettings& settings) : SmallChannel(settings) {
    start({});
    // This follows `start`, which sets Strickler 50 when the run reads the bed. The measurements
    // are written next and so hold h = 4 and u = 0.4 n.
    flow.state.friction.chestr.fill(40.0);
    compute(FlowFile::q2dref);
    list_tests("heading\n1 90\n2 10\n");
  }

  void compute(FlowFile which) {
    write_run(which, [&state = flow.state] {
      state.flow.h.fill(state.friction.chestr[0] / 10.0);
      state.flow.u.fill(state.clock.step_counter * state.friction.chestr[0] / 100.0);
    });
  }

  void estimate(double time_shift = 0.0) {
    identify_parameters(flow, [&](const EstimationRun& run) {
      start(run);
      // `start` resets the clock, so the shift has to come after it. The records then fall at
      // other times than those of the measurements.
      flow.state.clock.flow_time_step += time_shift;
      compute(FlowFile::q2dres);
    });
    close_files(flow.files);
  }

  double printed(std::string_view label) const { return Outcome{0, listing.text()}.value_after(label); }
};

TEST(Estimation, TheCostIntegratesTheMisfitOfEveryStepOrOfTheLast) {
  struct Case {
    const char* keyword;
    CostFunction option;
    bool initial_record;
    double cost_per_area;  ///< of K = 90: h = 9 for 4, and u is 0.5 n too high
  };
  // The first test has K = 90, so h is off by 5 at each of four steps: 4 * 25. The squares of u's
  // error add up to 0.25 * (1 + 4 + 9 + 16) = 0.25 * 30. With celerities, (sqrt(9 g) - sqrt(4 g))²
  // is g, or 9.81. The steady case counts only step 4, where u is off by 2, times four.
  for (const Case& c : {Case{"FRICTION", CostFunction::depth_and_velocity, true, 4 * 25 + 0.25 * 30},
                        Case{"FRICTION", CostFunction::celerity_and_velocity, false, 4 * 9.81 + 0.25 * 30},
                        Case{"FRICTION, STEADY", CostFunction::depth_and_velocity, true, 4 * (25 + 4)}}) {
    FlowSettings settings = SmallChannel::usual_settings(IdentificationMethod::list_of_tests);
    settings.estimation.estimation_keyword = c.keyword;
    settings.estimation.cost_function_option = c.option;
    // A list of tests does without the initial record, which the gradient method refuses to miss,
    // as a later test shows.
    settings.output.output_initial_state = c.initial_record;
    ToyFlow toy(settings);
    toy.estimate();
    // The factor 1e5 is the area of the channel, 1000 m by 100 m.
    EXPECT_NEAR(toy.printed("INITIAL VALUE :"), 1e5 * c.cost_per_area, 1e-5) << c.keyword;
    // Both errors belong to the second test, K = 10: h is 1 for 4, and at step 4 u is 0.4 for 1.6.
    EXPECT_NEAR(toy.printed("MAX ERROR ON H ="), 3.0, 1e-12);
    EXPECT_NEAR(toy.printed("MAX ERROR ON U ="), 1.2, 1e-12);
  }
}

TEST(Estimation, WritesItsHistoryAndTheLastFriction) {
  ToyFlow toy(SmallChannel::usual_settings(IdentificationMethod::list_of_tests));
  toy.estimate();
  const std::string history = read_file("Q2DRFO");
  EXPECT_NE(history.find("'ERROR ON V (M/S)'\n'FRICTION ZONE ' 1\n 1 1"), history.npos) << history;
  const Results found = read_results("Q2DRBI", "MOREVAN");
  // The 33 values are the 11 by 3 points of the mesh, and 10 is the friction of the last test in
  // the list.
  EXPECT_EQ(found.last("ROW 19"), std::vector(33, 10.0));
  EXPECT_NEAR(found.last("ROW 6").back(), -0.01, 1e-8);
}

TEST(Estimation, RefusesWhatItCannotCompareOrReverse) {
  using Change = void (*)(FlowSettings&);
  // With a graphic period of 2 the file holds the initial state and steps 2 and 4, hence 3 records
  // for 4 steps.
  const std::pair<const char*, Change> cases[] = {
      {"HOLDS 3 RECORDS FOR 4 TIME STEPS", [](FlowSettings& s) { s.output.graphic_period = 2; }},
      {"INITIAL STATE IS MISSING", [](FlowSettings& s) { s.output.output_initial_state = false; }},
      {"MISSING FROM THE RESULTS FILE: ROW 2", [](FlowSettings& s) { s.output.variables[1].written = false; }},
      {"CONSTANT TIME STEP", [](FlowSettings& s) { s.time.variable_time_step = true; }},
      {"UNEXPECTED CASE", [](FlowSettings& s) { s.propagation.solsys = LinearSystem::wave_equation; }},
      {"WRONG FRICTION LAW", [](FlowSettings& s) { s.friction.friction_law = FrictionLaw::manning; }},
      {"UNEXPECTED PARAMETER", [](FlowSettings& s) { s.estimation.estimation_keyword = "WIND"; }},
      {"COMPUTATION OF RHO", [](FlowSettings& s) { s.estimation.identification_method = IdentificationMethod{4}; }},
  };
  for (const auto& [message, change] : cases) {
    FlowSettings settings = SmallChannel::usual_settings(IdentificationMethod::gradient);
    change(settings);
    // The toy is built outside `stops_with`, so the stop has to come from the estimation and not
    // from the setting up.
    ToyFlow toy(settings);
    EXPECT_TRUE(stops_with(message, [&] { toy.estimate(); })) << message;
  }

  ToyFlow toy(SmallChannel::usual_settings(IdentificationMethod::gradient));
  EXPECT_TRUE(stops_with("PROBLEM WHEN READING TIME", [&] { toy.estimate(0.01); }));
  toy.flow.files[FlowFile::q2dref] = {};
  EXPECT_TRUE(stops_with("MEASUREMENTS TO IMPLEMENT", [&] { toy.estimate(); }));
}

}  // namespace
}  // namespace quirval::test
