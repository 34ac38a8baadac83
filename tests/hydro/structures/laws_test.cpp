#include <gtest/gtest.h>

#include <cmath>

#include "hydro/structures/conduits.h"
#include "hydro/structures/weir_laws.h"
#include "support/listing_capture.h"

namespace quirval::test {
namespace {

using namespace hydro;
constexpr double g = 9.81;

TEST(WeirLaws, FreeAndDrownedFlowMeetAtTwoThirds) {
  EXPECT_NEAR(weir_unit_discharge(2.9, 1.0, 2.0, 0.4, g), 1.5127712319, 1e-9);
  EXPECT_NEAR(weir_unit_discharge(2.9, 2.75, 2.0, 0.4, g), 1.3370742730, 1e-9);
  EXPECT_NEAR(weir_unit_discharge(2.75, 2.9, 2.0, 0.4, g), -1.3370742730, 1e-9);
  EXPECT_NEAR(weir_submerged_flow(2.9, 2.6, 2.0, 0.4, g), weir_free_flow(2.9, 2.0, 0.4, g), 1e-4);
  EXPECT_EQ(weir_unit_discharge(1.9, 1.8, 2.0, 0.4, g), 0.0);
  EXPECT_EQ(weir_unit_discharge(2.5, 2.5, 2.0, 0.4, g), 0.0);
}

TEST(WeirLaws, SegmentDischargeIsTheIntegralAlongTheCrest) {
  struct Case {
    double upstream, downstream, first_crest, second_crest;
  };
  // The drowned parts end on a multiple of the quadrature step, since the integrand jumps there.
  const Case cases[] = {{3.0, 1.0, 2.0, 2.0},  {3.0, 2.9, 2.0, 2.0}, {3.0, 1.0, 2.0, 2.5},  {3.0, 1.0, 4.0, 2.0},
                        {3.0, 2.75, 2.0, 2.5}, {3.0, 2.8, 2.0, 4.0}, {3.0, 2.95, 2.5, 2.0}, {1.5, 1.0, 2.0, 2.5}};
  constexpr double length = 10.0;
  constexpr int steps = 200000;
  for (const auto& [z1, z2, first, second] : cases) {
    double sum = 0.0;
    for (int k = 0; k < steps; ++k) {
      const double crest = first + (second - first) * (k + 0.5) / steps;
      sum +=
          crest < 3 * z2 - 2 * z1 ? (z2 - crest) * std::sqrt(z1 - z2) : 0.4 * std::pow(std::max(z1 - crest, 0.0), 1.5);
    }
    EXPECT_NEAR(weir_segment_discharge(z1, z2, {first, second}, length, 0.4, g),
                std::sqrt(2 * g) * sum * length / steps, 1e-8)
        << z2 << ' ' << first << ' ' << second;
  }
}

// Inside the mesh the drowned law has no μ: where the tail reaches 2/3 of the head over a flat crest it passes
// (2/3) √(1/3) = 0.3849 of √(2g) h^1.5 against the free law's μ = 0.4, 3.8 % less.
TEST(WeirLaws, SegmentDischargeDropsWhereTheCrestDrowns) {
  constexpr double head = 1.0, crest = 2.0, threshold = crest + 2.0 * head / 3.0, length = 10.0;
  const double free = weir_segment_discharge(crest + head, threshold - 1e-9, {crest, crest}, length, 0.4, g);
  const double drowned = weir_segment_discharge(crest + head, threshold + 1e-9, {crest, crest}, length, 0.4, g);
  EXPECT_NEAR(free, 0.4 * std::sqrt(2 * g) * length, 1e-6);
  EXPECT_NEAR(drowned / free, 2.0 / 3.0 * std::sqrt(1.0 / 3.0) / 0.4, 1e-6);
}

TEST(WeirLaws, FlowAlongTheCrestFollowsTheFrictionLaw) {
  EXPECT_NEAR(tangential_velocity(FrictionLaw::chezy, 50.0, 4.0, -1e-4, g, ""), -1.0, 1e-12);
  EXPECT_NEAR(tangential_velocity(FrictionLaw::strickler, 40.0, 8.0, 1e-4, g, ""), 1.6, 1e-12);
  EXPECT_NEAR(tangential_velocity(FrictionLaw::manning, 0.025, 8.0, 1e-4, g, ""), 1.6, 1e-12);
  // A rough bed: u = √(g h S) ln(11.036 h / ks) / κ, in m/s like the other laws, here with ln = 2 and κ = 0.4.
  EXPECT_NEAR(tangential_velocity(FrictionLaw::nikuradse, 4.0 * 11.036 / std::exp(2.0), 4.0, 1e-4, g, ""),
              std::sqrt(g * 4.0 * 1e-4) * 2.0 / 0.4, 1e-12);
  EXPECT_EQ(tangential_velocity(FrictionLaw::strickler, 40.0, 0.0, 1e-4, g, ""), 0.0);
  EXPECT_TRUE(stops_with("FOR THE FRICTION LAW", [] { tangential_velocity(FrictionLaw::none, 1, 1, 1, g, "CLHUVT"); }));
}

// Over a step the slope pulls the water along the crest from its speed at the start, and the bed's stress holds it
// back: once it runs at the law's speed it keeps it, from rest it gains at most g S Δt, never more than the law's
// speed, and over a long step it reaches that speed. A change of slope thus changes the speed by at most g Δt times
// as much, even where the surface along the crest is all but flat.
TEST(WeirLaws, FlowAlongTheCrestReachesTheFrictionLawAtTheRateTheSlopePulls) {
  struct Law {
    FrictionLaw law;
    double coefficient;
  };
  const Law laws[] = {{FrictionLaw::chezy, 50.0},
                      {FrictionLaw::strickler, 40.0},
                      {FrictionLaw::manning, 0.025},
                      {FrictionLaw::nikuradse, 0.05}};
  constexpr double head = 0.7;
  for (const Law& bed : laws) {
    const FrictionLaw law = bed.law;
    const double coefficient = bed.coefficient;
    SCOPED_TRACE(static_cast<int>(law));
    for (const double slope : {1e-12, 1e-8, -1e-4, 1e-2}) {
      const double steady = tangential_velocity(law, coefficient, head, slope, g, "");
      const auto after = [&](double start, double dt) {
        return tangential_velocity_after(
            {.law = law, .coefficient = coefficient, .head = head, .slope = slope, .start = start, .dt = dt}, g, "");
      };
      for (const double dt : {0.1, 10.0, 1000.0}) {
        EXPECT_NEAR(after(steady, dt), steady, 1e-12 * (1 + std::abs(steady))) << slope << ' ' << dt;
        const double from_rest = after(0.0, dt);
        EXPECT_LE(std::abs(from_rest), std::min(g * std::abs(slope) * dt, std::abs(steady)) * (1 + 1e-12));
        EXPECT_GE(from_rest * slope, 0.0);
      }
      EXPECT_NEAR(after(0.0, 1e16), steady, 1e-6 * std::abs(steady));
      // Against the slope, the water slows down before it turns.
      EXPECT_GT(after(-steady, 1.0) * slope, -steady * slope);
      // The answer to the pull is the change of the speed over a small change of the speed it starts from.
      for (const double start : {0.5 * steady, steady, 2.0 * steady + 0.01}) {
        const double nudge = 1e-6 * (std::abs(start) + 1e-3), dt = 10.0;
        const double answer = tangential_velocity_answer(
            {.law = law, .coefficient = coefficient, .head = head, .slope = slope, .start = start, .dt = dt}, g, "");
        EXPECT_NEAR(answer, (after(start + nudge, dt) - after(start - nudge, dt)) / (2 * nudge), 1e-5) << start;
        EXPECT_GT(answer, 0.0);
        EXPECT_LE(answer, 1.0);
      }
    }
  }
  EXPECT_EQ(tangential_velocity_after(
                {.law = FrictionLaw::strickler, .coefficient = 40, .slope = 1e-4, .start = 1, .dt = 1}, g, ""),
            0.0);
  EXPECT_TRUE(stops_with("FOR THE FRICTION LAW", [] {
    tangential_velocity_after({.law = FrictionLaw::none, .coefficient = 1, .head = 0, .dt = 1}, g, "CLHUVT");
  }));
}

constexpr ConduitEnd plain_end{.inlet_loss = 0.5, .outlet_loss = 1.0};

TEST(ConduitLaws, CulvertRunsFromTheHigherLevelOnceItCoversBothEnds) {
  Conduit culvert{.ends = {plain_end, plain_end}, .linear_loss = 0.5, .section = 2.0};
  EXPECT_NEAR(culvert_discharge(culvert, {3.0, 2.0}, g), 6.2641839053, 1e-9);
  EXPECT_NEAR(culvert_discharge(culvert, {2.0, 3.0}, g), -6.2641839053, 1e-9);
  culvert.ends[1].elevation = 1.5;
  EXPECT_NEAR(culvert_discharge(culvert, {3.0, 0.5}, g), 2.0 * std::sqrt(2 * g * 1.5 / 2.0), 1e-9);
  culvert.ends[1].elevation = 3.5;
  EXPECT_EQ(culvert_discharge(culvert, {3.0, 2.0}, g), 0.0);
}

TEST(ConduitLaws, TubeRegimesAndValves) {
  Tube tube{{.ends = {plain_end, plain_end}, .linear_loss = 0.5}, 2.0, 1.5};
  struct Case {
    double upstream, downstream, discharge, section;
  };
  const Case cases[] = {{1.0, 0.1, 3.4106741269, 2.0},
                        {1.0, 0.9, 1.8 * std::sqrt(2 * g * 0.1 / 2.0), 1.8},
                        {3.0, 2.0, 3.0 * std::sqrt(2 * g / 2.0), 3.0},
                        {3.0, 0.5, 3.0 * std::sqrt(2 * g * (3.0 - 0.75) / 2.0), 3.0},
                        {-0.1, -0.5, 0.0, 1.0}};
  for (const auto& [high, low, discharge, section] : cases) {
    EXPECT_NEAR(tube_flow(tube, {high, low}, g).discharge, discharge, 1e-9);
    EXPECT_NEAR(tube_flow(tube, {low, high}, g).discharge, -discharge, 1e-7);
    EXPECT_NEAR(tube_flow(tube, {high, low}, g).section, section, 1e-12);
  }
  // Full from its covered inlet up to an outlet whose middle, at 2.25 m, stands above the water upstream: no head.
  // The other way it runs down to a free outlet whose middle is at 0.75 m.
  Tube climbing = tube;
  climbing.ends[1].elevation = 1.5;
  EXPECT_EQ(tube_flow(climbing, {2.0, 0.5}, g).discharge, 0.0);
  EXPECT_NEAR(tube_flow(climbing, {0.5, 2.0}, g).discharge, -3.0 * std::sqrt(2 * g * (2.0 - 0.75) / 2.0), 1e-9);
  for (const Valve valve : {Valve::forward_only, Valve::backward_only, Valve::closed}) {
    tube.valve = valve;
    EXPECT_EQ(tube_flow(tube, {3.0, 2.0}, g).discharge != 0.0, valve == Valve::forward_only);
    EXPECT_EQ(tube_flow(tube, {2.0, 3.0}, g).discharge != 0.0, valve == Valve::backward_only);
  }
}

}  // namespace
}  // namespace quirval::test
