/*
 * Feeds the monitoring code with data whose answer is known in advance, and compares the numbers,
 * the listing text or the stop message that come back. The Fourier tests hand an analysis one
 * surface per step and read it when the window is over. The stop tests allocate a state from
 * settings and a mesh, fill its fields with finite values, then spoil one value at a time. A
 * ListingCapture is made before anything is printed, since several checks read the text back from
 * it.
 */
#include <cmath>
#include <numbers>
#include <tuple>

#include "hydro/monitoring/fourier_analysis.h"
#include "hydro/monitoring/stop_tests.h"
#include "hydro/monitoring/water_balance.h"
#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {
namespace {

TEST(FourierAnalysis, SeparatesTwoNearPeriods) {
  constexpr double day = 86400, degree = std::numbers::pi / 180;
  // Over the five days of the window the two periods drift apart by only 10 − 9.66 = 0.34 of a
  // cycle, so each would leak into the other unless both were solved for together.
  const hydro::MonitoringSettings settings{.fourier_periods = {44714, 43200}, .fourier_window = {2 * day, 7 * day}};
  const ListingCapture listing;
  // With 250 the steps range from about 350 to 850 s; the uneven samples must give the same
  // accuracy as the even ones.
  for (const double unevenness : {0.0, 250.0}) {
    hydro::FourierAnalysis analysis(settings, 1, 600);
    double time = 0;
    for (int step = 1; time < 8 * day; ++step) {
      const double dt = 600 + unevenness * std::sin(step);
      time += dt;
      const double surface =
          std::cos((360 * time / 44714 - 40) * degree) + 0.3 * std::cos((360 * time / 43200 - 100) * degree);
      // The depth is the surface plus 5 and the bottom is −5, so their sum gives back the surface
      // with no mean level.
      analysis.fourier_analysis(time, dt, std::array{surface + 5}, std::array{-5.0}, false);
    }
    EXPECT_NEAR(analysis.ampl(0)[0], 1, 1e-9);
    EXPECT_NEAR(analysis.ampl(1)[0], 0.3, 1e-9);
    EXPECT_NEAR(analysis.phas(0)[0], 40, 1e-9);
    EXPECT_NEAR(analysis.phas(1)[0], 100, 1e-9);
  }
}

// The amplitudes and phases of the listed points go under a header in the listing's language.
TEST(FourierAnalysis, ListsItsPointsUnderAHeaderInTheListingsLanguage) {
  const hydro::MonitoringSettings settings{
      .listed_points = {0}, .listed_point_names = {"QUAY"}, .fourier_periods = {600}, .fourier_window = {0, 6000}};
  const struct {
    Language language;
    const char* header;
  } cases[] = {{Language::english, "     POINT NAME       AMPLITUDE      PHASE\n"},
               {Language::french, "   NOM DE POINT       AMPLITUDE      PHASE\n"}};
  for (const auto& [language, header] : cases) {
    const ListingCapture listing(language);
    hydro::FourierAnalysis analysis(settings, 1, 60);
    // Whole multiples of 60 are exact in a double, so the last sample falls on 6000, the end of
    // the window, after ten full periods.
    for (double time = 60; time <= 6000; time += 60)
      analysis.fourier_analysis(time, 60, std::array{std::cos(2 * std::numbers::pi * time / 600)}, std::array{0.0},
                                false);
    analysis.print_listed_points();
    EXPECT_TRUE(listing.contains(header)) << listing.text();
    EXPECT_TRUE(listing.contains(" QUAY                      1.000")) << listing.text();
  }
}

TEST(WaterBalance, SaysHowMuchEvaporationWasAskedForAndHowMuchWasTaken) {
  // The budget closes, as 100 − 4 = 96. Asked and taken differ, 10 against 4, so printing one in
  // place of the other would show.
  const hydro::WaterBudget budget{
      .initial_volume = 100, .volume = 96, .added = -4, .evaporation_asked = 10, .evaporation_taken = 4};
  for (const auto& [language, asked, taken] :
       {std::tuple{Language::english, "EVAPORATION ASKED FOR       :    0.1000000E+02 M3",
                   "EVAPORATION TAKEN           :    0.4000000E+01 M3"},
        std::tuple{Language::french, "EVAPORATION DEMANDEE        :    0.1000000E+02 M3",
                   "EVAPORATION PRISE           :    0.4000000E+01 M3"}}) {
    const ListingCapture listing(language);
    hydro::print_final_balance(budget);
    EXPECT_TRUE(listing.contains(asked)) << listing.text();
    EXPECT_TRUE(listing.contains(taken)) << listing.text();
  }
}

TEST(StopTests, NotANumberIsNeitherSteadyNorWithinLimits) {
  const hydro::FlowSettings settings;
  const FeMesh mesh = rectangle_mesh({}, {.storage = settings.schemes.storage});
  const ListingCapture listing;
  hydro::FlowState state = allocate_flow_state(settings, mesh);
  hydro::FlowFields& flow = state.flow;
  for (Vector* field : {&flow.h, &flow.hn, &flow.u, &flow.un, &flow.v, &flow.vn}) field->fill(1);
  EXPECT_TRUE(steady_state_test(state, settings.monitoring.steady_tolerances));
  EXPECT_FALSE(limit_values_check(state, settings.monitoring.limit_values, mesh));

  // Every ordered comparison with a NaN is false, so a test for a change above the tolerance would
  // pass it as steady, and one for a value beyond the limits would miss it.
  flow.v[3] = NAN;
  EXPECT_FALSE(steady_state_test(state, settings.monitoring.steady_tolerances));
  EXPECT_TRUE(limit_values_check(state, settings.monitoring.limit_values, mesh));
  EXPECT_TRUE(stops_with("HAS DIVERGED", [&] { check_finite(state); }));
}

// Each field that a run advances is followed, and the one that is not finite is named with its point.
TEST(StopTests, EveryAdvancedFieldIsCheckedForValuesThatAreNotFinite) {
  hydro::FlowSettings settings;
  settings.tracers.list.resize(1);
  settings.turbulence.iturb = hydro::TurbulenceModel::k_epsilon;
  settings.forcing.wave_driven_currents = true;
  settings.coupling.coupling_list = "DUNARIS, ONDRAKE";
  const FeMesh mesh = rectangle_mesh({}, {.storage = settings.schemes.storage});
  const ListingCapture listing;
  hydro::FlowState state = allocate_flow_state(settings, mesh);
  const auto fields = {&state.flow.h,         &state.flow.u,        &state.flow.v,       &state.tracers[0].t,
                       &state.turbulence.ak,  &state.turbulence.ep, &state.flow.zf,      &state.forcing.fxwave,
                       &state.forcing.fywave, &state.waves.hm0,     &state.waves.dirmoy, &state.waves.tpr5};
  for (Vector* field : fields) field->fill(1);
  check_finite(state);
  // One field at a time is spoiled, and set back to 1 at the end of the pass, so that the next
  // stop can only name the next field.
  for (Vector* field : fields) {
    SCOPED_TRACE(field->name);
    ASSERT_GT(field->size(), 2);
    (*field)[2] = INFINITY;
    // The message numbers points from 1: index 2 is point 3.
    EXPECT_TRUE(stops_with(field->name + " IS Infinity AT POINT 3", [&] { check_finite(state); }));
    // A step that checked its depth and velocities leaves the rest to be checked.
    const bool flow = field == &state.flow.h || field == &state.flow.u || field == &state.flow.v;
    if (!flow) {
      EXPECT_TRUE(stops_with(field->name + " IS Infinity AT POINT 3", [&] { check_finite(state, true); }));
    }
    (*field)[2] = 1;
  }
}

}  // namespace
}  // namespace quirval::test
