// The start of a wave computation.
#include <cmath>

#include "frame/memory.h"
#include "frame/stop.h"
#include "library/mesh/bed/bottom.h"
#include "library/mesh/point_location.h"
#include "library/mesh/setup/completion.h"
#include "library/results/mesh_output.h"
#include "library/results/output.h"
#include "waves/driver/wave_driver.h"
#include "waves/output/global_spectrum.h"
#include "waves/physics/dispersion.h"
#include "waves/sources/friction_velocity.h"

namespace quirval::waves {

// Takes two decimal digits at a time from the right, and what is left is the year: 202403151230
// gives minute 30, hour 12, day 15, month 3 and year 2024. A double holds such a number exactly; a
// fraction is dropped.
DateTime split_date(double start_date) {
  auto digits = static_cast<long long>(start_date);
  DateTime date;
  for (int* field : {&date.minute, &date.hour, &date.day, &date.month}) {
    *field = static_cast<int>(digits % 100);
    digits /= 100;
  }
  date.year = static_cast<int>(digits);
  return date;
}

// Members are built in the order of their declaration. prepare_meshes reads module_, settings_ and
// mesh_, so these must come before boundary_. It must itself run before gradient_ and state_: it
// completes the meshes, and it checks the memory that the spectra will take before they are made.
WaveDriver::WaveDriver(WaveModule& module, TracingContext& tracing, const FlowInput& flow, const WaveOutput& output)
    : module_(module),
      settings_(module.settings),
      mesh_(module.mesh),
      boundary_(prepare_meshes(flow)),
      gradient_(mesh_),
      state_(mesh_.npoin, settings_.grid, settings_.private_array_count),
      absolute_(mesh_.npoin, state_.grid),
      sea_(settings_, state_, gradient_),
      results_(module.outputs, mesh_.npoin),
      forcing_(settings_, module.files, module.hooks.forcing, mesh_, gradient_),
      boundary_spectra_(settings_, module.files, module.hooks.forcing, mesh_, boundary_) {
  // Diffraction needs the propagator even if propagation is switched off.
  if (settings_.propagation || settings_.diffraction.wanted())
    propagator_.emplace(settings_, state_.grid, mesh_, boundary_, tracing, RayAxes::four_d);
  if (settings_.diffraction.wanted()) prepare_diffraction();
  // From here the order matters: the bottom goes into state_.zf before state_ is handed on to be
  // restored or started, and the results file is created before a first output can be written.
  read_bottom();
  create_results_file();
  set_initial_state(flow);
  sources_.emplace(settings_, state_.grid, mesh_.npoin);
  initialise_wind_state(settings_, state_.wind);
  step("INITAB", [&] { forcing_.initab(state_.medium); });
  step("IMPR", [&] { announce(Stage::time_step, wave_step_number_); });
  impose_boundary_spectra();
  step("INIPHY", [&] { iniphy(settings_, state_.grid, state_.medium); });
  empty_dry_points();
  // Makes point_spectra_, so it comes before the outputs of step 0.
  step("PROXIM", [&] { locate_spectrum_points(); });

  if (settings_.output.first_graphic_printout_step == 0) write_outputs(state_.spectrum);
  give_sea_state(state_.spectrum, output);
  trace_characteristics("PREPRO 1");
  finish_if_due();
}

// Checks the coupling and the memory first, then completes the meshes in place. Returns the
// boundary rows of the two-dimensional mesh, which become boundary_.
std::vector<BoundaryRow> WaveDriver::prepare_meshes(const FlowInput& flow) {
  check_coupling(flow);
  // The spectra are made next: the one that the current carries and the one at rest, each a real at every point,
  // direction and frequency.
  const GridSettings& grid = settings_.grid;
  // The cast comes first so that the whole product is a double: 1,000,000 points, 36 directions
  // and 60 frequencies make 2.16e9 values, too many for a 32-bit int. At 16 bytes each, for two
  // spectra, that is 34.56e9 bytes.
  refuse_beyond_memory(static_cast<double>(mesh_.npoin) * grid.nplan * grid.nf, 2.0 * sizeof(double),
                       compose(Text{.fr = "MOTS-CLES NOMBRE DE DIRECTIONS = {} ET NOMBRE DE FREQUENCES = {} SUR LES {} "
                                          "POINTS DU MAILLAGE",
                                    .en = "KEY-WORDS NPLAN = {} AND FREQUENCY COUNT = {} ON THE {} POINTS OF THE MESH"}
                                   .str(),
                               grid.nplan, grid.nf, mesh_.npoin));
  // One real for each point and array; a count of 0 asks for nothing.
  refuse_beyond_memory(static_cast<double>(mesh_.npoin) * settings_.private_array_count, sizeof(double),
                       compose(Text{.fr = "MOT-CLE NOMBRE DE TABLEAUX PRIVES = {} SUR LES {} POINTS DU MAILLAGE",
                                    .en = "KEY-WORD PRIVATE ARRAY COUNT = {} ON THE {} POINTS OF THE MESH"}
                                   .str(),
                               settings_.private_array_count, mesh_.npoin));
  const auto trace = [&](std::string_view line) {
    if (settings_.debug_level > 0) say(line);
  };
  // inixor needs the boundary types that leclim returns, hence the order. Both work on the mesh
  // that is passed, so the same steps serve for two and three dimensions.
  const auto complete = [&](FeMesh& mesh, std::string_view name) {
    trace(compose("APPEL DE LECLIM POUR {}", name));
    std::vector<BoundaryRow> rows = leclim(module_.files[WaveFile::odkcli].text_input(), mesh);
    trace("SORTIE DE LECLIM");
    trace(compose("APPEL DE INIXOR POUR {}", name));
    inixor(mesh, column_of<BoundaryType>(rows, &BoundaryRow::lihbor), {.lvmac = settings_.vector_length});
    trace(mesh.is_layered() ? "RETOUR DE INIXOR" : "SORTIE DE INIXOR");
    return rows;
  };
  std::vector<BoundaryRow> rows = complete(module_.mesh, "MESH2D");
  // Called for its effect on the layered mesh; its boundary rows are dropped.
  if (module_.mesh3d) complete(*module_.mesh3d, "MESH3D");
  return rows;
}

void WaveDriver::prepare_diffraction() {
  const DiffractionSettings& diffraction = settings_.diffraction;
  const std::string rule(40, '*');
  // Any option other than mild_slope is announced as the revised equation.
  say("{}\nDIFFRACTION IS TAKEN INTO ACCOUNT\nSTARTING FROM TIME STEP {}\n{}\n{}", rule, diffraction.start_step,
      diffraction.option == Diffraction::mild_slope ? "MILD SLOPE EQUATION FORMULATION"
                                                    : "REVISED MILD SLOPE EQUATION FORMULATION",
      rule);
  // The same construction serves both cases below; only the free-mesh one runs as a named step.
  const auto build = [&] { diffraction_.emplace(settings_, mesh_, gradient_); };
  if (diffraction.optder == SecondDerivatives::free_mesh)
    step("FREEMESH", build);
  else
    build();
}

void WaveDriver::read_bottom() {
  // fonstr also fills a friction array, which is dropped on return. Only the bottom levels are
  // kept, in state_.zf.
  std::vector<double> unused_friction(mesh_.npoin);
  step("FONSTR", [&] {
    fonstr({.zf = state_.zf, .chestr = unused_friction}, module_.files[WaveFile::odkgeo].morevan(), mesh_,
           {.bottom_file = &module_.files[WaveFile::odkfon], .default_friction = 1.0});
  });
}

void WaveDriver::create_results_file() {
  FileDescriptor& file = module_.files[WaveFile::odkres];
  const OutputSettings& output = settings_.output;
  const MeshLabel label{.date = split_date(settings_.start_date),
                        .origin_x = output.origin_coordinates[0],
                        .origin_y = output.origin_coordinates[1]};
  // The dataset has to exist before the mesh is written into it.
  step("CREATE_DATASET", [&] { create_dataset(file, output.title, module_.outputs); });
  step("WRITE_MESH", [&] { write_mesh(file, mesh_, label, module_.hooks.to_file); });
}

// Either restores a kept sea state or starts a new one. Both ways end with wave_time set, the
// start time recorded and the depths checked.
void WaveDriver::set_initial_state(const FlowInput& flow) {
  if (settings_.next_computation) {
    step("LECSUI", [&] { lecsui(module_.files[WaveFile::odkpre], {.wind = settings_.forcing.wind}, state_); });
    // Comes before resume, so that the forcing goes on from the corrected time and not from the
    // one in the file.
    follow_flow_clock(flow.flow_time);
    forcing_.resume(state_);
  } else {
    // A cold start under a flow continued from its results starts at the flow's time, as a restored state does.
    const FlowFields fields{flow.u, flow.v, flow.h};
    step("CONDIW", [&] { forcing_.condiw(&fields, state_, flow.flow_time); });
    // Done on a cold start only; a restored state goes to check_depths with the depths it has.
    raise_dry_depths();
  }
  // Read after both branches, since follow_flow_clock may have moved the time.
  wave_start_time_ = state_.wave_time;
  check_depths();
}

/// The flow sets the time of every coupled call: a sea state kept at another time goes on from the flow's, or else
/// the wave steps would be counted from a time that the flow never reaches.
void WaveDriver::follow_flow_clock(double flow_time) {
  // Times within a microsecond count as equal, which passes over rounding: 3600 s against
  // 3600.0000001 s gives no message and leaves the clock alone.
  if (std::abs(state_.wave_time - flow_time) <= 1e-6) return;
  say({.fr = "ONDRAKE : LE CALCUL PRECEDENT S'ARRETE A {} S ET L'ECOULEMENT COMMENCE A {} S :\n"
             "          LA HOULE REPART DE SON SPECTRE AU TEMPS DE L'ECOULEMENT",
       .en = "ONDRAKE: THE PREVIOUS COMPUTATION ENDS AT {} S AND THE FLOW STARTS AT {} S:\n"
             "         THE WAVES GO ON FROM ITS SPECTRUM AT THE TIME OF THE FLOW"},
      state_.wave_time, flow_time);
  // Only the clock moves; the spectrum stays as it was restored.
  state_.wave_time = flow_time;
}

void WaveDriver::locate_spectrum_points() {
  const OutputSettings& output = settings_.output;
  std::vector<int> nodes;
  // Without requested points the search is skipped, and point_spectra_ is still made, with an
  // empty list of nodes.
  if (!output.spectrum_point_x.empty()) nodes = proxim(output.spectrum_point_x, output.spectrum_point_y, mesh_);
  point_spectra_.emplace(module_.files, mesh_, state_.grid, std::move(nodes), output.title,
                         split_date(settings_.start_date));
}

}  // namespace quirval::waves
