#include <cmath>
#include <numbers>

#include "hydro/monitoring/fourier_analysis.h"
#include "hydro/monitoring/stop_tests.h"
#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {
namespace {

TEST(FourierAnalysis, SeparatesTwoNearPeriods) {
  constexpr double day = 86400, degree = std::numbers::pi / 180;
  const hydro::MonitoringSettings settings{.fourier_periods = {44714, 43200}, .fourier_window = {2 * day, 7 * day}};
  const ListingCapture listing;
  for (const double unevenness : {0.0, 250.0}) {
    hydro::FourierAnalysis analysis(settings, 1, 600);
    double time = 0;
    for (int step = 1; time < 8 * day; ++step) {
      const double dt = 600 + unevenness * std::sin(step);
      time += dt;
      const double surface =
          std::cos((360 * time / 44714 - 40) * degree) + 0.3 * std::cos((360 * time / 43200 - 100) * degree);
      analysis.fourier_analysis(time, dt, std::array{surface + 5}, std::array{-5.0}, false);
    }
    EXPECT_NEAR(analysis.ampl(0)[0], 1, 1e-9);
    EXPECT_NEAR(analysis.ampl(1)[0], 0.3, 1e-9);
    EXPECT_NEAR(analysis.phas(0)[0], 40, 1e-9);
    EXPECT_NEAR(analysis.phas(1)[0], 100, 1e-9);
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

  flow.v[3] = NAN;
  EXPECT_FALSE(steady_state_test(state, settings.monitoring.steady_tolerances));
  EXPECT_TRUE(limit_values_check(state, settings.monitoring.limit_values, mesh));
  EXPECT_TRUE(stops_with("HAS DIVERGED", [&] { check_finite(state); }));
}

}  // namespace
}  // namespace quirval::test
