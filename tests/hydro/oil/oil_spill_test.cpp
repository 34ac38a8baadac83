/*
 * Releases oil particles on a small square sea, steps them forward and compares their masses,
 * places and states with values worked out by hand. oil_of writes the properties as text and reads
 * them back, Sea holds the mesh, the flow state and the streamline that a spill works on, and
 * advance moves the clock and then the spill. Depth, wind and currents are set in the shared state
 * between steps, so each test changes them before the advance that should feel them. A few tests
 * call the weathering and shore functions directly on a single particle or on plain numbers.
 */
#include "hydro/oil/oil_spill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "frame/text/text_input.h"
#include "frame/text/text_output.h"
#include "library/elements/vectors/vector.h"
#include "library/objects/sums.h"
#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

using namespace hydro;
using std::numbers::pi;

// A block gives a count, then a line per component with its share of the mass and its boiling
// temperature in kelvins. The second block is for the soluble ones, whose last number is the decay
// rate. The shares of both blocks together must make 1: 0.3 + 0.3 + 0.4.
constexpr std::string_view mixture = "#\n2\n#\n0.3 400\n0.3 700\n#\n1\n#\n0.4 380 0.5 1e-5 2e-5\n";
constexpr std::string_view heavy = "#\n1\n#\n1.0 900\n#\n0\n";
constexpr std::string_view no_components = "#\n0\n#\n0\n";

/// 900 kg/m³, 1e-4 m²/s, at 290 K.
OilProperties oil_of(std::string_view components, std::string_view spreading, double volume = 2.0) {
  TextInput file("Q2DMIG", compose("{}#\n900\n#\n1e-4\n#\n{}\n#\n290\n#\n{}\n", components, volume, spreading));
  return read_oil_properties(file);
}

/// 100 m square, open all round, 2 m deep and at rest. Steps last 10 s.
struct Sea {
  explicit Sea(int max_floats, double x0 = 0.0, double y0 = 0.0)
      : mesh(rectangle_mesh({.nx = 10, .ny = 10, .dx = 10, .dy = 10, .x0 = x0, .y0 = y0},
                            {.boundary_type = [](double, double) { return BoundaryType::free; }})) {
    settings.particles = {.max_floats = max_floats, .float_printout_period = 2};
    settings.forcing.wind = true;
    settings.tracers.list.resize(1);
    state = allocate_flow_state(settings, mesh);
    state.clock.flow_time_step = 10.0;
    vector(state.masses.volu2d, '=', "MASBAS", Discretisation::linear, {}, mesh);
    for (int i = 0; i < mesh.npoin; ++i) state.masses.unsv2d[i] = 1.0 / state.masses.volu2d[i];
    set_depth(2.0);
  }

  void set_depth(double depth) {
    for (Vector* field : {&state.flow.h, &state.flow.hn, &state.flow.hprop}) field->fill(depth);
  }

  /// The particles are released at step 1, with the tags 1, 2 and so on.
  OilSpill spill(OilProperties oil, const std::vector<Coordinates>& places, TextOutput* file = nullptr) {
    // The places are copied into the function, because it is called during later steps, when the
    // caller's list may be gone.
    const auto release = [places](OilRelease& to, const ParticleClock& clock) {
      for (int k = 0; clock.step == 1 && k < std::ssize(places); ++k) to.add_particle(k + 1, places[k].x, places[k].y);
    };
    return OilSpill(settings, std::move(oil), {release}, streamline, file);
  }

  void advance(OilSpill& oil, int steps = 1) {
    for (int k = 0; k < steps; ++k) {
      // The clock moves before the spill does, so the first step is number 1, at 10 s, the one
      // that the release waits for.
      state.clock.flow_time = ++state.clock.step_counter * state.clock.flow_time_step;
      oil.oil_spill_step(state);
    }
  }

  // Members are built in this order: the listing first, to catch what the others print, and the
  // mesh and the context before the streamline, which is made from both.
  ListingCapture listing;
  FeMesh mesh;
  FlowSettings settings;
  FlowState state;
  TracingContext context;
  Streamline streamline{mesh, context};
};

TEST(OilSpill, KeepsItsMassAndHandsTheDissolvedPartToTheTracer) {
  Sea sea(3);
  sea.state.forcing.windx.fill(3.0);
  sea.state.turbulence.visc.fill(0.01);
  for (int i = 0; i < sea.mesh.npoin; ++i) sea.state.flow.hn[i] = 1.0 + 0.05 * sea.mesh.x[i];
  OilSpill oil = sea.spill(oil_of(mixture, "1"), {{21, 33}, {22, 34}, {35, 61}});
  sea.advance(oil, 20);

  const OilBalance balance = oil.balance();
  EXPECT_NEAR(balance.initial, 1800.0, 1e-9);
  EXPECT_GT(balance.evaporated, 1.0);
  EXPECT_GT(balance.dissolved, 0.01);
  EXPECT_LT(std::abs(balance.relative_error()), 1e-12);
  // The integral uses hn, which varies from 1 to 6 m here, and not h, which is 2 m throughout and
  // would give another total.
  EXPECT_NEAR(sum_xyz(sea.state.tracers[0].tn, sea.state.flow.hn, sea.state.masses.volu2d), balance.dissolved,
              1e-12 * balance.dissolved);
  EXPECT_TRUE(sea.listing.contains("BALANCE OF OIL SPILL"));
  EXPECT_FALSE(sea.listing.contains("BALANCE 0"));
}

TEST(OilSpill, SpreadsAsTheFourthRootOrTheSquareRootOfTime) {
  // Both areas come from a buoyancy of (1000 − 900) / 1000 = 0.1, a volume V of 2 m³ and 16 steps
  // of 10 s = 160 s. The 8, 32 and 4 are V³, V⁵ and V². The viscosity of the oil is 1e-4, while
  // 1e-12 and 1e-3 are the square and the square root of the 1e-6 of water.
  const double viscous = std::pow(13.5 * pi * 9.81 * 0.1 * 8.0 * 160.0 / 1e-4, 0.25);
  const double fay = 2.876792267 * std::pow(9.81 * 0.1 * 32.0 / 1e-12, 1.0 / 6.0) +
                     6.734282858 * std::cbrt(9.81 * 0.1 * 4.0 / 1e-3) * std::sqrt(160.0);
  for (const auto& [option, area] : {std::pair{"2", viscous}, {"1", fay}, {"3\n#\n7.5", 7.5}}) {
    Sea sea(1);
    OilSpill oil = sea.spill(oil_of(no_components, option), {{50, 51}});
    sea.advance(oil, 16);
    EXPECT_NEAR(oil.particles().at(0).area / area, 1.0, 1e-9) << option;
    EXPECT_FALSE(sea.listing.contains("BALANCE"));
  }
}

TEST(OilSpill, DriftsWithTheSurfaceCurrentAndTheWindAndLeavesByAnOpenSide) {
  const ScratchDirectory directory;
  TextOutput file("Q2DFLO");
  Sea sea(3);
  sea.state.flow.uconv.fill(0.5);
  sea.state.friction.cf.fill(2.0 * 0.041 * 0.041);  // the surface is 10 % faster
  sea.state.forcing.windy.fill(10.0);
  OilSpill oil = sea.spill(oil_of(no_components, "2"), {{92, 50}, {-5, 50}, {20, 31}}, &file);
  sea.advance(oil, 3);

  // Each step adds 0.5 × 1.1 × 10 = 5.5 m eastward and 3.6 % of the wind, 3.6 m, northward.
  // Particle 3 goes from (20, 31) to (31, 38.2) in two steps. Particle 1 is at 97.5 after the
  // first step and would be at 103 after the second, beyond the side at 100. The one at x = −5
  // starts outside the mesh. Step 3 writes nothing, as the printout period is 2.
  const std::string text = read_file("Q2DFLO");
  EXPECT_TRUE(text.ends_with("I=   1, SOLUTIONTIME=     20.0000\n     3,     31.00000000,     38.20000000, 1\n"))
      << text;
  EXPECT_NE(text.find("     1,     97.50000000,     53.60000000, 1\n"), text.npos) << text;
}

TEST(OilSpill, StrandsUntilTheShoreIsFullAndRefloatsWithTheTide) {
  Sea sea(4);
  sea.set_depth(0.0);
  // Sand holds 0.017 × 50 / 3 + 0.05 × 0.017 × 0.5 × √(50 / 3) = 0.28507 m³ of this oil at a vertex.
  OilSpill oil = sea.spill(oil_of(heavy, "3\n#\n1", 4 * 0.1425), {{52, 51}, {53, 51}, {52.5, 51}, {59, 51}});
  const auto states = [&] {
    std::string letters;
    for (const OilParticle& particle : oil.particles()) letters += particle.state == OilState::stranded ? 'S' : 'F';
    return letters;
  };
  sea.advance(oil, 2);
  // Three particles of 0.1425 m³ lie by the same vertex: two take 0.285 of its 0.28507 m³, and the
  // third finds no room and stays afloat. The fourth strands at another vertex.
  EXPECT_EQ(states(), "SSFS");
  EXPECT_NEAR(oil.balance().stranded, 3 * 0.1425 * 900, 1e-9);

  sea.state.flow.uconv.fill(0.1);
  sea.advance(oil);
  EXPECT_EQ(oil.particles()[1].position.x, 53.0);
  EXPECT_NEAR(oil.particles()[2].position.x, 53.5, 1e-9);
  sea.set_depth(1.0);
  sea.advance(oil);
  EXPECT_EQ(states(), "FFFF");
}

TEST(OilShore, FollowsTheGrainSizeAndTheViscosity) {
  EXPECT_NEAR(holding_capacity(0.001, 1e-5, 4.0), 0.008 + 0.18 * 0.0021, 1e-15);
  EXPECT_NEAR(holding_capacity(0.256, 0.002, 4.0), 0.02, 1e-15);
  EXPECT_NEAR(holding_capacity(1e-4, 0.01, 4.0), 0.1 + 0.05 * 0.025, 1e-15);
  EXPECT_NEAR(refloating_probability(0.3, 86400.0), 1.0 - std::exp(-0.85), 1e-15);
  EXPECT_NEAR(roughness_diameter(0.01, 2.0), 0.0760016679, 1e-10);
}

TEST(OilSpill, DissolvedOilDecaysAtItsOwnRateAtAnyDepthButNotUnderTheSlick) {
  for (const double depth : {1.0, 10.0}) {
    Sea sea(1);
    sea.set_depth(depth);
    OilSpill oil = sea.spill(oil_of(mixture, "2"), {{4, 1}});
    sea.advance(oil);
    const TracerFields& tracer = sea.state.tracers[0];
    EXPECT_TRUE(tracer.implicit_source);
    // A row has 11 points, so 0, 1 and 12 are the corners of the triangle that contains (4, 1).
    // The source is stored times the depth: −2e-5 at 1 m, −2e-4 at 10 m.
    for (int i = 0; i < sea.mesh.npoin; ++i)
      EXPECT_NEAR(tracer.timp[i] / depth, i == 0 || i == 1 || i == 12 ? 0.0 : -2e-5, 1e-18) << i;
  }
}

TEST(OilWeathering, EvaporatesAtOneAtmosphereAtTheBoilingPoint) {
  const double weight = 9.494e-7 * 300 * 300 - 1.985e-4 * 300 + 0.04132;
  const double transfer = 0.00656448 * std::pow(4.0, 0.78) * std::cbrt(0.018 / weight);
  OilParticle particle{.mass = 5.0, .area = 2.0, .ins = {{.mass = 5.0, .boiling_t = 300.0}}};
  oil_evaporation(particle, 4.0, 300.0, 10.0);
  EXPECT_NEAR(particle.mass, 5.0 * std::exp(-20.0 * transfer * weight / (8.206e-5 * 300 * 5.0)), 1e-12);
}

TEST(OilWeathering, DissolvesUpToSaturationOrUntilNothingIsLeft) {
  const OilProperties oil{.sol = {{.transfer = 1e6}}};
  // The transfer is so fast that one step reaches a limit. The first vertex can rise from 0.2 to
  // 0.5, which takes 10 × 0.3 = 3 from the mass of 100; a mass of 1.5 is used up at a gain of
  // 0.15. The second vertex has no water, and the third, at 0.6, is already above 0.5.
  for (const auto& [mass, gain] : {std::pair{100.0, 0.3}, {1.5, 0.15}}) {
    OilParticle particle{.foot = {.shp = {0.5, 0.25, 0.25}}, .mass = mass, .area = 1.0, .sol = {{0.5, mass, 400.0}}};
    ReceivingWater water{.volume = {10.0, 0.0, 10.0}, .concentration = {0.2, 0.0, 0.6}};
    oil_dissolution(particle, oil, {&water, 1}, 1.0);
    EXPECT_NEAR(water.gain[0], gain, 1e-15);
    EXPECT_EQ(water.gain[1] + water.gain[2], 0.0);
    EXPECT_NEAR(particle.mass, mass - 10.0 * gain, 1e-12);
  }
}

TEST(OilSpill, AGasIsGoneAtOnce) {
  Sea sea(2);
  OilSpill oil = sea.spill(oil_of("#\n1\n#\n1.0 150\n#\n0\n", "2"), {{20, 21}, {30, 31}});
  sea.advance(oil);
  EXPECT_TRUE(oil.particles().empty());
}

TEST(OilRelease, ThePatchComesAtStep10000AndSkipsPointsOutside) {
  Sea sea(10, 336000.5, 370990.0);
  OilSpill oil(sea.settings, oil_of(heavy, "2"), {}, sea.streamline, nullptr);
  // The first advance is then step 9999, which releases nothing, and the second is step 10000.
  sea.state.clock.step_counter = 9998;
  sea.advance(oil);
  EXPECT_TRUE(oil.particles().empty());
  sea.advance(oil);
  std::vector<int> tags;
  for (const OilParticle& particle : oil.particles()) tags.push_back(particle.tag);
  // Tags 1, 4 and 7 are absent: a skipped point still uses up its number.
  ASSERT_EQ(tags, (std::vector{2, 3, 5, 6, 8, 9}));
  EXPECT_NEAR(oil.particles()[3].position.x, 336002.0, 1e-6);
  EXPECT_NEAR(oil.particles()[3].position.y, 371001.0, 1e-6);
  EXPECT_NEAR(oil.particles()[3].mass0, 1800.0 / 6, 1e-12) << "the spill, shared among the particles released";
}

TEST(OilSpill, RefusesWhatDescribesNoSpill) {
  EXPECT_TRUE(stops_with("IS NOT EQUALS TO 1", [] { oil_of("#\n1\n#\n0.9 400\n#\n0\n", "1"); }));
  EXPECT_TRUE(stops_with("LINE 4: IMPOSSIBLE COMPONENT", [] { oil_of("#\n1\n#\n1.0 0\n#\n0\n", "1"); }));
  EXPECT_TRUE(stops_with("MUST BE POSITIVE", [] { oil_of(heavy, "1", 0.0); }));
  EXPECT_TRUE(stops_with("Q2DMIG", [] { oil_of("#\n2000000000\n#\n", "1"); }));
  EXPECT_TRUE(stops_with("DENSITY BELOW 1000", [] {
    TextInput file("Q2DMIG", "#\n0\n#\n0\n#\n1000\n#\n1e-4\n#\n2\n#\n290\n#\n2\n");
    read_oil_properties(file);
  }));

  Sea sea(1);
  OilSpill unknown = sea.spill(oil_of(heavy, "4"), {{5, 5}});
  EXPECT_TRUE(stops_with("ETAL=4 UNKNOWN IN OIL_FLOT", [&] { sea.advance(unknown); }));
  sea.settings.tracers.list.clear();
  EXPECT_TRUE(stops_with("NEEDS A TRACER", [&] { sea.spill(oil_of(mixture, "1"), {}); }));
  // The heavy oil has no soluble component, so the missing tracer does not stop it and the
  // printout period is what gets refused.
  sea.settings.particles.float_printout_period = 0;
  EXPECT_TRUE(stops_with("AT LEAST 1", [&] { sea.spill(oil_of(heavy, "1"), {}); }));
}

}  // namespace
}  // namespace quirval::test
