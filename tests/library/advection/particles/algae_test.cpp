/*
 * Moves spheres through flows whose outcome can be worked out by hand, and compares the speed,
 * spread, place, history force and drag with that outcome. Bloom joins a uniform flow to a set of
 * drogues: release adds algae, and advance moves them with the fields as they stand at that
 * moment, so a test may change a field between two calls. The last two tests go without a basin
 * and call the step of a single alga and the drag law directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "library/advection/particles/drogues.h"
#include "library/advection/tracing_basin.h"

namespace quirval::test {
namespace {

constexpr double pi = std::numbers::pi;

/// Spheres of 5 cm in a uniform flow.
struct Bloom : TracingBasin {
  // The options of drogues read dt, which works because dt is declared, and so initialised, before
  // drogues.
  Bloom(int capacity, double time_step, double k)
      : TracingBasin({.open = true}),
        dt(time_step),
        ak(uniform(k)),
        drogues(streamline,
                {.drogue_capacity = capacity, .algae = {{.diameter = 0.05, .density = 1100.0, .time_step = dt}}},
                nullptr) {}

  void advance(int steps) {
    // The member step counts on from one call to the next, so the step numbers never start again
    // within a bloom.
    for (int i = 0; i < steps; ++i) drogues.derive({.u = u, .v = v, .dt = dt, .ak = &ak, .ep = &ep, .h = &h}, {++step});
  }
  void release(int tag, double x) { drogues.floats().add_particle(tag, Coordinates{x, 50.0}); }
  std::vector<Particle>& algae() { return drogues.floats().particles; }

  double dt;
  int step = 0;
  Vector u = uniform(0.5), v = uniform(-0.2), ak, ep = uniform(0.002), h = uniform(2.0);
  Drogues drogues;
};

TEST(Algae, SeeTheMeanFlowWithTheVarianceOfTheTurbulence) {
  constexpr int count = 20000;
  // The time scale is 0.01 / 0.002 / 2.075 ≈ 2.41 s. With steps of half that, the ten steps after
  // the release span five time scales, and the mean flow carries the algae only about 6 m in x.
  constexpr double k = 0.01, time_scale = k / 0.002 / 2.075;
  Bloom bloom(count, time_scale / 2, k);
  bloom.advance(3);  // a late release starts from its own flow
  const Foot centre = bloom.points({{50.0, 50.0}}).feet[0];
  for (int tag = 0; tag < count; ++tag) bloom.drogues.floats().add_particle(tag, centre);
  bloom.advance(10);

  ASSERT_EQ(bloom.algae().size(), count);
  for (const auto& [axis, flow] : {std::pair{0, 0.5}, {1, -0.2}}) {
    double mean = 0.0, square = 0.0;
    for (const Particle& particle : bloom.algae()) {
      mean += particle.alga->uflu[axis] / count;
      square += std::pow(particle.alga->uflu[axis], 2) / count;
    }
    // The variance sought is 0.506 · 0.01 = 0.00506. Over 20000 algae its sampling error is about
    // √(2 / 20000) = 1 %, well within the margin of 5 %.
    const double variance_ratio = (square - mean * mean) / (0.506 * k);
    RecordProperty(compose("axis{}", axis), compose("{F6.4} {F6.4}", mean / flow, variance_ratio));
    EXPECT_NEAR(mean / flow, 1.0, 0.05);
    EXPECT_NEAR(variance_ratio, 1.0, 0.05);
  }
  for (const Particle& particle : bloom.algae())
    ASSERT_NEAR(bloom.streamline.mesh().position(particle.foot).x, particle.position.x, 1e-9);
}

TEST(Algae, TheSurvivorsOfADeletionKeepTheirWholeState) {
  // Both blooms draw the same numbers; in one the first alga is near enough to the side to leave in the last step.
  Bloom whole(3, 0.1, 1e-4), thinned(3, 0.1, 1e-4);
  for (Bloom* bloom : {&whole, &thinned}) {
    for (int tag = 0; tag < 3; ++tag) bloom->release(tag, 20.0 + 10 * tag);
    // These 120 steps give the history a tail, which the check of tail_modes below confirms; a
    // tail still at zero would compare equal even if a deletion lost it.
    bloom->advance(120);
  }
  thinned.algae()[0].position = {99.999, 50.0};
  // Foot and position describe the same place, so both have to be set.
  thinned.algae()[0].foot = thinned.points({{99.999, 50.0}}).feet[0];
  whole.advance(1);
  thinned.advance(1);

  ASSERT_EQ(thinned.algae().size(), 2U);
  for (int i = 0; i < 2; ++i) {
    // The survivors move down one place and keep their order, so i here matches i + 1 in the whole
    // bloom.
    const Particle &kept = thinned.algae()[i], &twin = whole.algae()[i + 1];
    EXPECT_EQ(kept.tag, twin.tag);
    EXPECT_EQ(kept.position.x, twin.position.x);
    EXPECT_NE(kept.alga->history[0].tail_modes[0], 0.0);
    // Bit for bit, as a copy is: an alga is doubles alone, without padding, so no byte is left undefined.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    EXPECT_EQ(std::memcmp(kept.alga.get(), twin.alga.get(), sizeof(Alga)), 0);
  }
}

TEST(Algae, FollowALaminarFlowAndRestInShallowWater) {
  Bloom bloom(1, 1.0, 0.0);
  bloom.release(1, 10.0);
  bloom.advance(100);
  const Particle& particle = bloom.algae().at(0);
  EXPECT_NEAR(particle.alga->vcor[0], 0.5, 0.01);
  const double x = particle.position.x;
  // 10 m plus 100 steps of 1 s at 0.5 m/s.
  EXPECT_NEAR(x, 60.0, 1.0);

  // A depth of 0.04 m is less than the diameter of 0.05 m, so the alga keeps its place, and its
  // speed and history go to zero.
  bloom.h.fill(0.04);
  bloom.advance(1);
  EXPECT_EQ(particle.position.x, x);
  EXPECT_EQ(particle.alga->vcor[0], 0.0);
  EXPECT_EQ(particle.alga->history[0].history_window[3], 0.0);

  bloom.h.fill(2.0);
  bloom.u.fill(std::nan(""));
  EXPECT_TRUE(stops_with("*POSITION INF*", [&] { bloom.advance(1); }));
  bloom.ak = {};
  EXPECT_TRUE(stops_with("MISSING ARGUMENTS FOR ALGAE", [&] { bloom.advance(1); }));
  EXPECT_TRUE(stops_with("UNKNOWN ALGAE TYPE: 5", [] { check_algae({.type = AlgaeType{5}, .diameter = 1.0}); }));
}

TEST(Algae, TheHistoryForceActsAsAnAcceleration) {
  // With a constant past acceleration g over the whole window, the force is 2 c_B g (√(100 Δt) − (2/3) √Δt).
  constexpr double dt = 0.01, diameter = 0.01, g = 1e-3;
  const double basset = 6 * diameter * diameter * 1000 * std::sqrt(pi * 1e-6);
  // With the acceleration linear within a step, the weight 1/√s sums to 2 √(100 Δt) over the
  // window, of which the newest sample holds 4/3 √Δt. That part multiplies the unknown
  // acceleration and so joins the mass below; the rest is this force.
  const double force = 2 * basset * g * (std::sqrt(100 * dt) - 2.0 / 3 * std::sqrt(dt));
  // The 500 kg/m³ are the added mass, half that of the water displaced.
  const double mass = (1200.0 + 500.0) * pi * std::pow(diameter, 3) / 6 + 4.0 / 3 * basset * std::sqrt(dt);

  const AlgaeStep step({.diameter = diameter, .density = 1200.0, .time_step = dt}, dt, 3);
  // Both calls start from the same state and a fresh generator, so the difference between their
  // results leaves the effect of the past acceleration alone.
  const auto move = [&](double past) {
    Alga alga{.flow = {.k_aver = 1e-8, .e_aver = 1e-8}};
    std::fill_n(alga.history[2].history_window.begin(), window_steps, past);
    Coordinates position;
    RandomGenerator random;
    step.algae_motion(alga, position, alga.flow, random);
    return std::pair{alga.vcor[2], position.z};
  };
  const auto [pushed_speed, pushed_z] = move(g);
  const auto [free_speed, free_z] = move(0.0);
  // The tail's share of one step is about 1 %.
  EXPECT_NEAR((pushed_speed - free_speed) / (force / mass * dt), 1.0, 0.02);
  EXPECT_NEAR((pushed_z - free_z) / (force / mass * dt * dt / 2), 1.0, 0.02);
}

TEST(Algae, DragFollowsTheStandardCurveAndThePowerLaws) {
  // Measured drag of a sphere (Schlichting, Boundary-Layer Theory).
  for (const auto& [reynolds, drag] : {std::pair{1.0, 26.5}, {100.0, 1.07}, {1e3, 0.46}, {1e5, 0.5}, {2e6, 0.2}})
    EXPECT_NEAR(algae_drag_coefficient(AlgaeType::sphere, reynolds) / drag, 1.0, 0.15) << reynolds;
  // Each disc's law takes over from that curve where the two meet.
  for (const auto& [type, from] : {std::pair{AlgaeType::first_disc, 14073.0},
                                   {AlgaeType::second_disc, 28611.0},
                                   {AlgaeType::third_disc, 17981.0}}) {
    EXPECT_NEAR(algae_drag_coefficient(type, from) / algae_drag_coefficient(type, from - 1), 1.0, 0.02);
    // At four times the threshold, 56292 to 114444, the sphere's curve is near 0.5, so a value
    // below 0.2 shows the disc's own law at work.
    EXPECT_LT(algae_drag_coefficient(type, 4 * from), 0.2);
  }
}

}  // namespace
}  // namespace quirval::test
