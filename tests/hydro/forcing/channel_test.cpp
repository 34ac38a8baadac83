// Boundary values, sources, friction zones, weather and turbulence on a small channel.
#include <algorithm>
#include <cmath>

#include "frame/morevan/writer.h"
#include "hydro/boundaries/prescribed_values.h"
#include "hydro/forcing/source_terms.h"
#include "hydro/friction/friction_choice.h"
#include "hydro/setup/boundary_setup.h"
#include "hydro/turbulence/k_epsilon.h"
#include "hydro/turbulence/viscosity.h"
#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

using namespace hydro;

/// 40 m by 20 m and 2 m deep. Boundary 1 takes a discharge at x = 0, boundary 2 a level at x = 40.
class Channel : public testing::Test {
 protected:
  // Builds the state from the settings as they stand, so a test sets its tracers, sources and
  // friction options first. Calling it again starts over with water 2 m deep.
  void allocate() {
    state = allocate_flow_state(settings, mesh);
    state.flow.h.fill(2.0);
    keep_old_values(state);
    state.boundary.liquid_boundary_count = 2;
    state.fluxes.boundary_discharge = {0.0, 0.0};
    for (int k = 0; k < mesh.npbound; ++k) {
      const double x = mesh.x[mesh.boundary.nbor[k]];
      // The side-wall nodes keep the types they were allocated with; the four corners count as
      // part of the inlet or the outlet.
      if (x > 0 && x < 40) continue;
      state.boundary.numliq[k] = x == 0 ? 0 : 1;
      state.boundary.lihbor[k] = x == 0 ? BoundaryType::free : BoundaryType::prescribed;
      state.boundary.liubor[k] = x == 0 ? BoundaryType::prescribed : BoundaryType::free;
      // The mask belongs to the segment from k to the next boundary node. It is 1 where both ends
      // share the same x; a corner whose next node lies along a side wall gets 0, so that wall
      // segment stays closed.
      state.conditions.mask.not_wall[k] = mesh.x[mesh.boundary.nbor[mesh.boundary.next(k)]] == x ? 1.0 : 0.0;
    }
    cornor(mesh.boundary, state.boundary.lihbor);
  }

  // The name depends on the slot alone, so giving a slot twice swaps its contents between two
  // reads.
  void give(FlowFile slot, std::string_view text) {
    const std::string name = compose("file{}", slot);
    write_file(name, text);
    files[slot].file_path = name;
    files[slot].open(name);
  }

  // Builds a new object for each call, so what carries over from one call to the next is in state,
  // settings, files and hooks.
  void bord() { PrescribedBoundaries(state, settings, files, hooks, mesh).bord(); }

  // Nodes on the middle line y = 10, at x = 0, 20 and 40, away from the corners and side walls.
  static constexpr int inlet = 5, centre = 7, outlet = 9;
  ScratchDirectory directory;
  ListingCapture listing;
  FeMesh mesh = rectangle_mesh({.nx = 4, .ny = 2, .dx = 10, .dy = 10});
  FlowSettings settings;
  FlowFiles files{"FLOW", flow_file_slots};
  FlowHooks hooks;
  FlowState state;
};

TEST_F(Channel, ACurveGoesBeforeTheFileAndTheFileBeforeTheList) {
  // One discharge is enough because boundary 1 comes first and takes it. The level belongs to
  // boundary 2, so a list of one elevation is too short.
  settings.boundaries.prescribed_discharges = {20.0};
  settings.boundaries.prescribed_elevations = {0.0};
  allocate();
  EXPECT_TRUE(stops_with("AT LEAST      2 MUST BE GIVEN", [&] { bord(); }));
  settings.boundaries.prescribed_elevations = {0.0, 2.5};
  bord();
  // 20 m³/s through a section 20 m wide and 2 m deep gives 20 / 40 = 0.5 m/s.
  EXPECT_NEAR(state.flow.u[inlet], 0.5, 1e-12);
  EXPECT_EQ(state.flow.h[outlet], 2.5);

  // Halfway between the two rows the level is 9 and the discharge 40, so the speed is 40 / 40 = 1
  // m/s. Both differ from the lists, which still hold 2.5 and 20.
  give(FlowFile::q2dimp, "T SL(2) Q(1)\ns m m3/s\n0 8 0\n100 10 80\n");
  state.clock.flow_time = 50;
  bord();
  EXPECT_NEAR(state.flow.u[inlet], 1.0, 1e-12);
  EXPECT_EQ(state.flow.h[outlet], 9.0);

  settings.boundaries.stage_discharge_options = {0, 1};
  EXPECT_TRUE(stops_with("CURVE: 2 MISSING", [&] { bord(); }));
  give(FlowFile::q2dmab, "# outlet\n\nZ(2) Q(2)\nm m3/s\n8 0\n12 100\n");
  // For 50 m³/s the curve gives a level of 10. The outlet stands at 9 from the previous call and
  // moves by 0.02 of the gap: 9 + 0.02 × (10 - 9) = 9.02.
  state.fluxes.boundary_discharge[1] = 50;
  bord();
  EXPECT_NEAR(state.flow.h[outlet], 9.02, 1e-12);

  // 40 m³/s onto a dry inlet 20 m wide enter at the critical depth, at the critical speed.
  state.flow.h.fill(0.0);
  bord();
  const double critical = std::cbrt(2.0 * 2.0 / 9.81);
  EXPECT_NEAR(state.flow.hprop[inlet], critical, 1e-12);
  EXPECT_NEAR(state.flow.u[inlet], std::sqrt(9.81 * critical), 1e-9);

  // The water is put back so that the dry inlet plays no part in the stop expected next.
  state.flow.h.fill(2.0);
  settings.boundaries.velocity_profiles = {VelocityProfile::components_from_file, VelocityProfile::constant_normal};
  EXPECT_TRUE(stops_with("DEBIMP : PROBLEM ON BOUNDARY NUMBER      1", [&] { bord(); }));
}

TEST_F(Channel, SourcesOfOneNodeMixTheirTracer) {
  settings.tracers.list = {Tracer{}};
  settings.tracers.tracer_implicitation = 1.0;
  // The first source has no discharge here and takes it from the file; the second has no column in
  // the file and keeps its own 1.5. Both fall on the centre node.
  settings.sources = {{.x = 20, .y = 10, .tracer_values = {5}},
                      {.x = 20, .y = 10, .discharge = 1.5, .has_velocity = true, .u = 2, .tracer_values = {9}}};
  settings.forcing = {.wind = true, .wind_component_y = 10, .rain = true, .rain_rate = 864};
  give(FlowFile::q2dvef, "T Q(1)\ns m3/s\n0 0\n100 10\n");
  allocate();
  state.clock = {.flow_time = 50, .flow_time_step = 10};
  steady_weather(state.forcing, settings.forcing);
  SourceTerms terms(state, settings, files, mesh);
  terms.sources().update_point_sources();
  terms.prosou();
  terms.sources().difsou();
  // 4.5 is the file's discharge at t = 45, half a step before flow_time. The divisor is the area
  // tied to an inner node: a third of six triangles of 50 m², or 100 m².
  EXPECT_NEAR(state.forcing.smh[centre], (4.5 + 1.5) / 100, 1e-14);
  // Only the second source has a velocity, so the first adds no force: 2 m/s × 1.5 m³/s over a
  // depth of 2 m and 100 m².
  EXPECT_NEAR(state.forcing.fu[centre], 2 * 1.5 / (2 * 100), 1e-14);
  // The wind is checked at the inlet, where no source pushes: coefficient times speed squared, 10²
  // = 100, over the depth.
  EXPECT_NEAR(state.forcing.fv[inlet], 1.27875e-6 * 100 / 2, 1e-10);
  // 864 mm a day is 0.864 m in 86400 s, or 1e-5 m/s.
  EXPECT_DOUBLE_EQ(state.forcing.pluie[inlet], 1e-5);
  // The tracer is weighted by discharge: (4.5 × 5 + 1.5 × 9) / 6 = 6. Over a step of 10 s the same
  // sum, 36, brings in a mass of 360.
  EXPECT_NEAR(state.tracers[0].tscexp[centre], 6.0, 1e-12);
  EXPECT_NEAR(state.tracers[0].source_mass, 360.0, 1e-10);
}

// The forces are cleared only when something has added to them: a source that stops pushing leaves none behind.
TEST_F(Channel, ASourceThatStopsPushingLeavesNoForce) {
  settings.sources = {{.x = 20, .y = 10, .discharge = 1.5, .has_velocity = true, .u = 2, .v = -1}};
  allocate();
  state.clock = {.flow_time = 50, .flow_time_step = 10};
  SourceTerms terms(state, settings, files, mesh);
  terms.sources().update_point_sources();
  terms.prosou();
  // Without a force to begin with, the zeros checked below would prove nothing.
  ASSERT_NE(state.forcing.fu[centre], 0.0);
  ASSERT_NE(state.forcing.fv[centre], 0.0);
  state.forcing.point_sources.front().has_velocity = false;
  // The first call has to clear what the source left; the second finds nothing added since and
  // must still give zeros.
  for (int step = 0; step < 2; ++step) {
    terms.prosou();
    for (const Vector* force : {&state.forcing.fu, &state.forcing.fv})
      EXPECT_EQ(std::ranges::count(*force, 0.0), force->size()) << force->name << " at call " << step;
  }
}

TEST_F(Channel, NodesTakeTheFirstZoneThatCoversThem) {
  settings.friction.friction_data = true;
  allocate();
  std::string zones;
  // Node numbers in the file start at 1. The centre is in zone 1 and every other node in zone 4.
  for (int node = 0; node < mesh.npoin; ++node) zones += compose("{} {}\n", node + 1, node == centre ? 1 : 4);
  give(FlowFile::q2dfo1, zones);
  const auto choose = [&](std::string_view data) {
    give(FlowFile::q2dcof, data);
    FrictionChoice(state, settings, files, hooks, mesh).friction_choice(state.friction, state.flow);
  };
  // Zone 4 matches both the range 3 to 5 and its own line. The range comes first, so the inlet
  // gets Chézy 60, 2 × 9.81 / 60² = 0.00545, and not the NOFR line.
  choose("* zones\n1 niku 0.05\nFROM 3 TO 5 CHEZY 60.\n4 NOFR\nEND\n");
  EXPECT_NEAR(state.friction.cf[centre], 0.00863, 1e-5);
  EXPECT_NEAR(state.friction.cf[inlet], 0.00545, 1e-12);
  // Zone 4 is absent from all four tables, yet only the first reports it: the other three must
  // stop while the table is being read, before nodes are matched to zones.
  for (const auto& [data, message] : {std::pair{"1 NIKU 0.05\nEND\n", "ZONE :         4 UNKNOWN"},
                                      {"1 LOGW 0.05\nEND\n", "LOG LAW CAN'T"},
                                      {"1 COWH 0.05\nEND\n", "AND DEFAULT MANNING"},
                                      {"1 NOFR\n", "ABNORMAL END OF FILE"}})
    EXPECT_TRUE(stops_with(message, [&, data = data] { choose(data); }));
}

TEST_F(Channel, UniformFlowKeepsItsEquilibriumTurbulence) {
  for (const AdvectionScheme scheme : {AdvectionScheme::characteristics, AdvectionScheme::supg}) {
    settings.turbulence.iturb = TurbulenceModel::k_epsilon;
    settings.turbulence.k_solver = settings.turbulence.epsilon_solver = {SolverChoice::gmres};
    settings.schemes.k_epsilon.advection_type = scheme;
    settings.friction.friction_law = FrictionLaw::chezy;
    allocate();
    state.clock.flow_time_step = 5;
    state.flow.u.fill(1.5);
    state.flow.uconv.fill(1.5);
    state.friction.cf.fill(0.02);
    SolverWorkspace workspace;
    KEpsilon model(state, settings, mesh, workspace);
    TurbulentViscosity viscosity(settings.turbulence, mesh);
    // Sets the starting k and epsilon, which the first viscosity update in the loop already needs.
    model.akepin();
    model.kepsin();
    for (int step = 0; step < 10; ++step) {
      keep_old_values(state);
      // In a uniform flow advection changes nothing, so the old values stand in for the advected
      // ones. They are copied after keep_old_values, which refreshes them.
      state.turbulence.aktild = state.turbulence.akn;
      state.turbulence.eptild = state.turbulence.epn;
      viscosity.update(state);
      model.kepscl();
      model.kepsil();
    }
    // The friction velocity is sqrt(0.02 / 2) × 1.5 = 0.15 m/s and the depth 2 m; 1e-6 is added to
    // the turbulent part. The value comes from the last update, made before the tenth solve.
    EXPECT_NEAR(state.turbulence.visc[centre], 0.075 * 0.15 * 2 + 1e-6, 1e-7);
  }
}

TEST_F(Channel, ElderAndSmagorinskyFollowTheShear) {
  settings.turbulence = {.iturb = TurbulenceModel::elder, .velocity_diffusivity = 0.5};
  allocate();
  // At the centre y = 10, so u = 1 m/s and the friction velocity is 0.1 m/s; times the depth that
  // is the 0.2 below. The flow runs along x, so 5.93 applies to the first component, 0.6 to the
  // second, and the cross term is zero.
  state.flow.u = sample(mesh, Discretisation::linear, [](double, double y) { return 0.1 * y; });
  state.friction.cf.fill(0.02);
  TurbulentViscosity viscosity(settings.turbulence, mesh);
  viscosity.update(state);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(state.turbulence.visc(centre, k), (std::array{0.5 + 5.93 * 0.2, 0.5 + 0.6 * 0.2, 0.0})[k], 1e-12);
  // The viscosity object must see this change through the settings it was built with; with a copy
  // it would still give Elder's 1.686 instead of 0.6.
  settings.turbulence.iturb = TurbulenceModel::smagorinsky;
  viscosity.update(state);
  EXPECT_NEAR(state.turbulence.visc[centre], 0.5 + 0.01 * 100 * 0.1, 1e-12);
}

TEST_F(Channel, TheWindTurnsTheShortWay) {
  settings.forcing.wind = true;
  allocate();
  {
    FileDescriptor out = open_file("wind", FileAction::write);
    const std::array names{padded("WIND_X", 32), padded("WIND_Y", 32), padded("PRESSURE", 32)};
    std::vector<int> ikles;
    for (int element = 0; element < mesh.nelem; ++element)
      for (int k = 0; k < 3; ++k) ikles.push_back(mesh.ikle(element, k));
    create_dataset_morevan(out.records(), "", "MOREVAN", names);
    write_mesh_morevan(out.records(), precision_of("MOREVAN"), {3, ikles, mesh.boundary.nbor, mesh.x, mesh.y});
    // The records are one day apart. The wind keeps a speed of 5 and swings from (-4, 3) to (-4,
    // -3), across the negative x axis.
    for (const double day : {0.0, 1.0}) {
      const std::vector wx(mesh.npoin, -4.0), wy(mesh.npoin, 3.0 - 6.0 * day), pressure(mesh.npoin, 1000 * day);
      write_step_morevan(out.records(), precision_of("MOREVAN"), day,
                         std::array<std::span<const double>, 3>{wx, wy, pressure});
    }
    // Closed before the same file is opened for reading.
    out.close();
  }
  FileDescriptor file = open_file("wind", FileAction::read);
  // A start time before the first record cannot be interpolated and has to stop the run.
  EXPECT_TRUE(stops_with("PB IN METEO", [&] { WeatherFile(file.morevan(), mesh.npoin, -1.0); }));
  WeatherFile(file.morevan(), mesh.npoin, 0.0).meteo(state.forcing, 43200);
  // Halfway, the short turn points along negative x at full speed, -5. Averaging components would
  // give -4, and averaging the angles +143° and -143° would give +5.
  EXPECT_NEAR(state.forcing.windx[centre], -5.0, 1e-12);
  EXPECT_EQ(state.forcing.patmos[centre], 500.0);
}

}  // namespace
}  // namespace quirval::test
