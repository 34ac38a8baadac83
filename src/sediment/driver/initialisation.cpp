// From the input files to the state at step 0.
#include <algorithm>

#include "frame/stop.h"
#include "library/mesh/bed/bottom.h"
#include "library/mesh/setup/allocation.h"
#include "library/mesh/setup/completion.h"
#include "library/objects/vector_ops.h"
#include "library/results/mesh_output.h"
#include "library/results/step_header.h"
#include "sediment/driver/input/water_fields.h"
#include "sediment/driver/sediment_module.h"
#include "sediment/setup/initial_bed.h"

namespace quirval::sediment {
namespace {

// The title brings its own side stars, and the rows above and below take its length.
void print_framed(const Text& title) {
  const std::string indent(20, ' '), stars(title.str().size(), '*');
  say("\n\n\n{}{}\n{}{}\n{}{}\n", indent, stars, indent, title.str(), indent, stars);
}

SedimentSettings with_output_table(SedimentSettings settings) {
  // A list chosen by the user is kept; only an empty one is filled in.
  if (settings.output.variables.empty()) settings.output.variables = nomvar_dunaris(settings);
  return settings;
}

}  // namespace

// The schedule reads the stored settings, not the parameter, which has been moved from by then;
// this needs `settings_` to be declared before `schedule_`. The constructor builds the mesh and
// the sections, while the state waits for `initialise`.
SedimentModule::SedimentModule(SedimentFiles files, SedimentSettings settings, SedimentHooks hooks,
                               TracingContext& tracing)
    : files_(std::move(files)),
      settings_(with_output_table(std::move(settings))),
      hooks_(std::move(hooks)),
      tracing_(tracing),
      schedule_{.graphic_period = settings_.output.graphic_period, .listing_period = settings_.output.listing_period} {
  print_framed({.fr = "* ALLOCATION DE LA MEMOIRE    *", .en = "*     MEMORY ORGANISATION     *"});
  mesh_ = almesh(files_[SedimentFile::dnrgeo].morevan(),
                 {.name = "MESH_S", .storage = settings_.storage, .finite_volumes = settings_.bedload.finite_volumes},
                 {.corrxy = hooks_.corrxy});
  // Needs the mesh, in which the sections are looked up.
  read_control_sections();
  print_framed({.fr = "* FIN DE L'ALLOCATION DE LA MEMOIRE  : *", .en = "*    END OF MEMORY ORGANIZATION:    *"});
}

void SedimentModule::read_control_sections() {
  // A sections file takes precedence over the list in the parameters. With neither, the chain
  // stays empty and no section fluxes are set up later.
  if (files_.is_named(SedimentFile::dnrsec)) {
    say({.fr = "POINT_DUNARIS: SECTIONS DEFINIES PAR FICHIER",
         .en = "POINT_DUNARIS: SECTIONS DEFINED IN THE SECTIONS INPUT FILE"});
    chain_ = read_sections(files_[SedimentFile::dnrsec].text_input(), mesh_, "READ_SECTIONS_DUNARIS");
  } else if (!settings_.output.ctrlsc.empty()) {
    say("POINT_DUNARIS: SECTIONS DEFINED IN THE PARAMETER FILE");
    chain_ = sections_between(settings_.output.ctrlsc, mesh_, "FLUSEC");
  }
}

// May run only after the constructor has built the mesh. The flow is stored first because the
// check reads it, and the check comes before any allocation or file reading for the state. The
// start comes last, as it needs the water, the clock and the stored fields.
void SedimentModule::initialise(const FlowFields& flow, const CoupledStep& call) {
  flow_ = flow;
  check_coupling(call);
  set_up_mesh();
  const PreviousComputation previous = read_stored_fields();
  // The step of the calls to come, which a start at equilibrium under the beta law reads.
  const double dt = call.time_step * settings_.coupling.coupled_step_factor;
  // The time is that of the flow, even when a previous computation is continued. The step is the
  // flow's times the factor: 2 s and a factor of 10 give 20 s.
  state_.clock = {.number_of_steps = call.number_of_steps,
                  .percou = call.percou,
                  .time = call.flow_time,
                  .dt = dt,
                  .subiteration_dt = dt};
  say("INITIALISATION EN CAS DE COUPLAGE : PART= 0");
  // The state must be allocated by now, and `start` derives the free surface from the depth
  // obtained here.
  take_flow(state_, flow_, settings_);
  start(previous);
}

void SedimentModule::check_coupling(const CoupledStep& call) const {
  // Compares only the numbers of points, so two different meshes with equal counts pass.
  if (flow_.npoin != mesh_.npoin || flow_.npbound != mesh_.npbound)
    fail({.fr = "LE MAILLAGE DE DUNARIS, FICHIER {} ({} POINTS, {} AU BORD)\n"
                "N'EST PAS CELUI DE L'ECOULEMENT, FICHIER Q2DGEO ({} POINTS, {} AU BORD)",
          .en = "THE MESH OF DUNARIS, FILE {} ({} POINTS, {} ON THE BOUNDARY)\n"
                "IS NOT THAT OF THE FLOW, FILE Q2DGEO ({} POINTS, {} ON THE BOUNDARY)"},
         files_[SedimentFile::dnrgeo].logical_name, mesh_.npoin, mesh_.npbound, flow_.npoin, flow_.npbound);
  if (settings_.suspension.on && settings_.suspension.icq == ReferenceConcentration::bijker && call.percou > 1)
    fail({.fr = "LA CONCENTRATION DE REFERENCE DE BIJKER DEMANDE UNE PERIODE DE COUPLAGE DE 1, ET NON {}",
          .en = "THE BIJKER REFERENCE CONCENTRATION NEEDS A COUPLING PERIOD OF 1, NOT {}"},
         call.percou);
  // The predictor writes a roughness height into the flow's friction coefficient, which only the
  // Nikuradse law reads as a height.
  if (settings_.friction.roughness_predictor && flow_.friction_law != FrictionLaw::nikuradse)
    fail({.fr = "LE PREDICTEUR DE RUGOSITE DEMANDE LA LOI DE FROTTEMENT 5 DANS L'ECOULEMENT, ET NON {}",
          .en = "THE ROUGHNESS PREDICTOR NEEDS FRICTION LAW 5 IN THE FLOW, NOT {}"},
         flow_.friction_law);
}

void SedimentModule::set_up_mesh() {
  settings_.trace("INITIALIZATION");
  say("PART 0 : INITIALISING DUNARIS");
  // Comes first, since the boundary conditions, the bed level and the friction are all read into
  // this state.
  state_ = allocate_sediment_state(settings_, mesh_);
  results_.emplace(settings_, files_, state_);
  BoundaryValues& boundary = state_.boundary;
  traced("LECLIS", "END_LECLIS", [&] { leclis(files_[SedimentFile::dnrcli].text_input(), mesh_, boundary); });
  traced("INIXOR", "END_INIXOR", [&] { inixor(mesh_, boundary.liebor, {.lvmac = settings_.vector_length}); });
  // Needs both the boundary conditions just read and the completed mesh.
  number_liquid_boundaries(boundary, mesh_, settings_);
  traced("FONSTR", "END_FONSTR", [&] {
    fonstr({.zf = state_.zf, .chestr = state_.shear.chestr}, files_[SedimentFile::dnrgeo].morevan(), mesh_,
           {.bottom_file = &files_[SedimentFile::dnrfon], .default_friction = settings_.friction.friction_coefficient});
  });
  traced("ECRGEO", "END_ECRGEO", [&] {
    const OutputSettings& output = settings_.output;
    FileDescriptor& file = files_[SedimentFile::dnrres];
    // The file gets its title and variables, then the mesh, and only at the end of the
    // initialisation the record of step 0.
    create_dataset(file, output.title, output.variables);
    write_mesh(file, mesh_, {.date = output.start_date, .origin_x = output.origin_x, .origin_y = output.origin_y},
               hooks_.to_file);
  });
}

PreviousComputation SedimentModule::read_stored_fields() {
  // A negative start time counts as 0. A continued run replaces the whole structure, including
  // what it says of the fields found.
  PreviousComputation previous = {.time = std::max(settings_.stand_alone.start_time, 0.0)};
  if (settings_.continued) previous = read_previous_computation(state_, settings_, files_);
  // Read last, so the wave file has the final word on a field that both sources hold.
  if (files_.is_named(SedimentFile::dnrcou)) read_wave_results(state_, settings_, files_[SedimentFile::dnrcou]);
  return previous;
}

void SedimentModule::start(const PreviousComputation& previous) {
  traced("CONDIM_DUNARIS", "END_CONDIM_DUNARIS", [&] {
    // Only a fresh run asks the hook for initial conditions; a continued one would lose the fields
    // it has read.
    if (!settings_.continued) hooks_.condim_dunaris(state_, settings_, mesh_);
  });
  // Comes after the hook, which may have changed the bed or the depth, so that the surface is
  // their sum again.
  traced("FREE SURFACE", "END FREE SURFACE",
         [&] { os<"X=Y+Z">({.x = state_.water.z, .y = state_.zf, .z = state_.water.hn}); });
  if (!settings_.flow_coupled()) discharges_from_velocities(state_.water);
  if (settings_.wave_effects) require_wave_data(state_.waves);
  traced("VECTOR FOR VOLU2D", "END VECTOR FOR VOLU2D", [&] { compute_point_areas(mesh_, state_.areas); });
  // A rigid bed found in the previous computation is kept; the hook defines it otherwise, before
  // the layers are built on it.
  if (!previous.rigid_bed_found) traced("NOEROD", "END NOEROD", [&] { hooks_.noerod(state_, settings_, mesh_); });
  traced("INIT_SEDIMENT", "END INIT_SEDIMENT", [&] { init_sediment(state_, settings_, mesh_, hooks_); });
  start_processes();
  start_balances();
  // Needs the mean diameter of the active layer, and must come before the transport, since the
  // equilibrium of mud reads this stress.
  traced("TOB_DUNARIS", "END TOB_DUNARIS", [&] { update_shear_stress(); });
  traced("INIT_TRANSPORT", "END INIT_TRANSPORT", [&] { init_transport(previous.concentrations_found); });
  report_initial_state();
  settings_.trace("END_INITIALIZATION");
}

/// The mesh is complete and the bed has its layers; the shear stress and the concentrations are still to come.
void SedimentModule::start_processes() {
  boundary_forcing_.emplace(settings_, mesh_, state_.boundary, files_[SedimentFile::dnrliq]);
  // The object exists only when its process is on; `init_transport` tests the same switch before
  // it uses it.
  if (settings_.bedload.charr) bedload_.emplace(settings_, mesh_);
  // Takes both the option and a graded bed.
  if (settings_.sorting.on && settings_.graded_bed()) sorting_.emplace(state_, settings_, mesh_, hooks_.to_file);
  if (settings_.suspension.on) suspension_.emplace(state_, settings_, mesh_, tracing_);
  if (settings_.coupling.constant_flow)
    constant_flow_test_.emplace(state_.water.hn, settings_.coupling.constant_flow_ratio);
}

void SedimentModule::start_balances() {
  // A mud bed gets no balance, even when the option asks for one.
  if (settings_.output.mass_balance && !settings_.mud_bed()) bed_balance_.emplace(state_);
  if (chain_.empty()) return;
  FileDescriptor& file = files_[SedimentFile::dnrseo];
  // A null pointer tells the section fluxes that no output file was named.
  section_fluxes_.emplace(chain_, files_.is_named(SedimentFile::dnrsec),
                          file.is_named() ? &file.text_output() : nullptr);
}

void SedimentModule::report_initial_state() {
  step_header(0, state_.clock.time);
  // Comes after the transport is set, so that the first record holds the initial discharges.
  results_->write(0, schedule_);
  if (settings_.coupling.dredging) {
    grundlox_coupling(DredgingCall::start);
    say({.fr = "DUNARIS COUPLE AVEC GRUNDLOX", .en = "DUNARIS COUPLED WITH GRUNDLOX"});
  }
  // A coupled caller other than the three-dimensional flow is reported as the two-dimensional one.
  if (settings_.flow_coupled())
    say({.fr = "DUNARIS COUPLE AVEC : {}", .en = "DUNARIS COUPLED WITH: {}"},
        settings_.caller == Caller::flow_3d ? "QUIRVAL3D" : "QUIRVAL2D");
}

}  // namespace quirval::sediment
