// The arrays that the flow shares with a groundwater program that drives it.
#include "hydro/forcing/groundwater.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace quirval::test {
namespace {

using namespace hydro;

/// The water that reaches `smh` from an exchange whose infiltration has been set, at a lumped mass of 0.01.
std::vector<double> received(const GroundwaterExchange& exchange, int npoin, bool* sources_on = nullptr) {
  ForcingFields forcing;
  forcing.smh = Vector("SMH", Discretisation::linear, npoin, 1, AllocStatus::variable);
  forcing.smh.fill(0.0);
  Vector unsv2d("UNSV2D", Discretisation::linear, npoin, 1, AllocStatus::variable);
  unsv2d.fill(0.01);
  exchange.groundwater_add_infiltration(forcing, unsv2d);
  if (sources_on) *sources_on = forcing.point_sources_on;
  return {forcing.smh.begin(), forcing.smh.end()};
}

TEST(Groundwater, InfiltrationIsTheWeightedMeanOfItsTwoArrays) {
  const std::array a{0.001, 0.0, 0.004}, b{0.003, 0.002, 0.0};
  const struct {
    double weight;
    std::array<double, 3> infiltration;
  } cases[] = {{1.0, a}, {0.0, b}, {0.25, {0.0025, 0.0015, 0.001}}};
  for (const auto& [weight, infiltration] : cases) {
    GroundwaterExchange exchange;
    exchange.groundwater_allocate(3, true);
    exchange.groundwater_set_infiltration(a, b, weight);
    bool sources_on = false;
    const std::vector<double> smh = received(exchange, 3, &sources_on);
    EXPECT_TRUE(sources_on) << weight;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(smh[i], infiltration[i] * 0.01, 1e-18) << weight << " at " << i;
  }
}

TEST(Groundwater, HandsBackTheStoredDepthAndForgetsItWhenAllocatedAgain) {
  GroundwaterExchange exchange;
  exchange.groundwater_allocate(3, true);
  const std::array h{1.5, 0.0, 2.25};
  exchange.groundwater_store_depth(h);
  const std::span<const double> depth = exchange.groundwater_get_depth();
  ASSERT_EQ(depth.size(), 3U);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(depth[i], h[i]);

  // Coupled once, coupled for the run: a later call without coupling keeps the arrays, and only zeroes them.
  const std::array ones{1.0, 1.0, 1.0};
  exchange.groundwater_set_infiltration(ones, ones, 0.5);
  exchange.groundwater_allocate(3, false);
  EXPECT_EQ(exchange.groundwater_get_depth().size(), 3U);
  for (const double d : exchange.groundwater_get_depth()) EXPECT_EQ(d, 0.0);
  bool sources_on = false;
  for (const double s : received(exchange, 3, &sources_on)) EXPECT_EQ(s, 0.0);
  EXPECT_TRUE(sources_on);
}

TEST(Groundwater, WithoutCouplingTheSourcesAreLeftAlone) {
  GroundwaterExchange exchange;
  exchange.groundwater_allocate(3, false);
  exchange.groundwater_store_depth(std::array{1.0, 2.0, 3.0});
  EXPECT_TRUE(exchange.groundwater_get_depth().empty());
  bool sources_on = false;
  for (const double s : received(exchange, 3, &sources_on)) EXPECT_EQ(s, 0.0);
  EXPECT_FALSE(sources_on);
}

}  // namespace
}  // namespace quirval::test
