// From the input files to the state at step 0.
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "frame/memory.h"
#include "frame/morevan/geometry.h"
#include "frame/parallel.h"
#include "frame/stop.h"
#include "frame/text/text_output.h"
#include "hydro/boundaries/boundary_types.h"
#include "hydro/driver/flow_driver.h"
#include "hydro/propagation/step_inputs.h"
#include "hydro/setup/boundary_setup.h"
#include "hydro/setup/initial_state.h"
#include "library/mesh/bed/bottom.h"
#include "library/mesh/bed/element_bottoms.h"
#include "library/mesh/field_ops.h"
#include "library/mesh/liquid_boundaries.h"
#include "library/mesh/setup/completion.h"
#include "library/results/mesh_output.h"
#include "library/results/previous.h"
#include "library/results/step_header.h"

namespace quirval::hydro {

namespace {

/// A list of values by liquid boundary may be shorter than the boundaries, and the rest take their defaults; a longer
/// one describes boundaries that the mesh does not have.
void refuse_surplus_values(const BoundarySettings& lists, int boundaries, int tracers) {
  // Equality passes and so does an empty list, whose boundaries then all take the defaults. The
  // count and the limit go into the message, so the user sees how many values to drop.
  const auto refuse_beyond = [&](std::size_t count, std::size_t most, const Text& keyword) {
    if (count > most)
      fail({.fr = "MOT-CLE {} : {} VALEURS POUR {} FRONTIERES LIQUIDES DU MAILLAGE, QUI EN DEMANDENT AU PLUS {}",
            .en = "KEY-WORD {}: {} VALUES FOR THE {} LIQUID BOUNDARIES OF THE MESH, WHICH TAKE AT MOST {}"},
           keyword.str(), count, boundaries, most);
  };
  const auto each = static_cast<std::size_t>(boundaries);
  refuse_beyond(lists.prescribed_discharges.size(), each, {.fr = "DEBITS IMPOSES", .en = "PRESCRIBED FLOWRATES"});
  refuse_beyond(lists.prescribed_elevations.size(), each, {.fr = "COTES IMPOSEES", .en = "PRESCRIBED ELEVATIONS"});
  refuse_beyond(lists.prescribed_velocities.size(), each, {.fr = "VITESSES IMPOSEES", .en = "PRESCRIBED VELOCITIES"});
  refuse_beyond(lists.velocity_profiles.size(), each, {.fr = "PROFILS DE VITESSE", .en = "VELOCITY PROFILES"});
  refuse_beyond(lists.liquid_boundary_option.size(), each,
                {.fr = "OPTIONS DES FRONTIERES LIQUIDES", .en = "LIQUID BOUNDARY OPTIONS"});
  refuse_beyond(lists.stage_discharge_options.size(), each,
                {.fr = "COURBES DE TARAGE", .en = "STAGE-DISCHARGE CURVES"});
  // Tracer values come one per tracer per boundary: 3 boundaries and 2 tracers take up to 6
  // values. Without tracers the factor stays at 1, so a list left in the settings of such a run is
  // still accepted up to one value per boundary.
  refuse_beyond(lists.prescribed_tracers.size(), each * static_cast<std::size_t>(std::max(tracers, 1)),
                {.fr = "VALEURS IMPOSEES DES TRACEURS", .en = "PRESCRIBED TRACER VALUES"});
}

/// Whether a point stands where these coordinates put it, within what single precision keeps of them (2.4e-7).
class SamePoints {
 public:
  // The spans are kept, not the coordinates, so the arrays behind them must outlive this object.
  // They must hold at least one point, since the minimum and maximum of an empty range are
  // undefined.
  SamePoints(std::span<const double> x, std::span<const double> y) : x_(x), y_(y) {
    const auto [low_x, high_x] = std::ranges::minmax(x);
    const auto [low_y, high_y] = std::ranges::minmax(y);
    extent_ = std::max(high_x - low_x, high_y - low_y);
  }
  // The tolerance is a millionth of the largest of |x|, |y| and the extent. At (400000, 100000) in
  // a mesh 5000 wide it is 0.4 for both coordinates. The extent keeps it from shrinking to nothing
  // for points near the origin. A NaN coordinate compares false and so never matches.
  bool operator()(std::size_t point, double x, double y) const {
    const double scale = std::max({std::abs(x_[point]), std::abs(y_[point]), extent_});
    return std::abs(x_[point] - x) <= 1e-6 * scale && std::abs(y_[point] - y) <= 1e-6 * scale;
  }

 private:
  std::span<const double> x_, y_;
  // Longer side of the box around all the points, the least scale that a comparison uses.
  double extent_;
};

/// A previous computation of another mesh with as many points would be read point by point into this one. It holds
/// the coordinates as the geometry file gives them, or, on the sphere, as this program's results give them, projected.
void refuse_another_mesh(MorevanReader& geometry, MorevanReader& previous, const FeMesh& projected) {
  // With different numbers of points, or a previous file of one subdomain, point numbers do not
  // correspond, so nothing is compared and no verdict is given.
  if (geometry.header().npoin != previous.header().npoin || previous.header().is_subdomain()) return;
  const FileCoordinates mesh = readgeo3(geometry), other = readgeo3(previous);
  const SamePoints as_given(mesh.x, mesh.y);
  const std::span<const double> px(projected.x.data(), mesh.x.size()), py(projected.y.data(), mesh.y.size());
  // Stays empty on a plane mesh, where only the coordinates of the geometry file can match.
  const std::optional<SamePoints> as_projected = projected.spherical && std::ssize(projected.x) >= std::ssize(mesh.x)
                                                     ? std::optional(SamePoints(px, py))
                                                     : std::nullopt;
  for (std::size_t point = 0; point < mesh.x.size(); ++point) {
    // Each point may match either set of coordinates. The first that matches neither stops the
    // run, and the message numbers it from 1, hence point + 1.
    if (as_given(point, other.x[point], other.y[point]) ||
        (as_projected && (*as_projected)(point, other.x[point], other.y[point])))
      continue;
    fail({.fr = "LE FICHIER DU CALCUL PRECEDENT {} EST D'UN AUTRE MAILLAGE QUE LE FICHIER DE GEOMETRIE {} : SON "
                "POINT {} EST EN ({}, {}), CELUI DU MAILLAGE EN ({}, {})",
          .en = "PREVIOUS COMPUTATION FILE {} IS OF ANOTHER MESH THAN GEOMETRY FILE {}: ITS POINT {} STANDS AT "
                "({}, {}), THE MESH'S AT ({}, {})"},
         previous.file().name(), geometry.file().name(), point + 1, other.x[point], other.y[point], mesh.x[point],
         mesh.y[point]);
  }
}

}  // namespace

namespace {

/// Interpolates the points of `elm` that are not vertices.
void extend(Vector& field, Discretisation elm, const FeMesh& mesh) {
  // Empty fields belong to options not in use and stay empty, and a linear field has no points
  // beyond the vertices. For the others the vertex values must already be final, because the added
  // points are computed from them.
  if (!field.empty() && elm != Discretisation::linear) chgdis(field, Discretisation::linear, elm, mesh);
}

// The target is the discretisation that the field itself declares, so callers need not know which
// fields are richer than linear.
void extend(Vector& field, const FeMesh& mesh) { extend(field, field.elm(), mesh); }

}  // namespace

// The order matters: boundaries are numbered before the initial state, which may call on the
// prescribed values; the previous computation then replaces that state; the clock follows, as its
// end counts from the start time read there; and only then are fields extended to the points
// between vertices and copied as old values.
void FlowDriver::initialise() {
  // The presence of an adjoint object alone decides the mode, and the steps below test it to skip
  // continuation, results and the oil spill.
  clock_ = {.number_of_steps = settings_.time.number_of_steps,
            .flow_time_step = settings_.time.flow_time_step,
            .step_listed = listing_printout_,
            .adjoint_mode = estimation_.adjoint != nullptr};
  // Built before anything is read, because continuing a computation asks it for the variables to
  // read and for its free surface array.
  results_.emplace(settings_, mesh_, state_);

  set_up_mesh();
  if (!settings_.monitoring.ctrlsc.empty() || files_.is_named(FlowFile::q2dsec))
    sections_.emplace(settings_, files_, mesh_);
  read_bed();
  create_results_file();
  number_boundaries();
  prepare_bed();
  set_initial_state();
  if (!settings_.start.fresh_start && !clock_.adjoint_mode) continue_previous_computation();
  start_clock();
  extend_initial_fields();
  start_forcing_and_structures();
  start_steps();
  // Has to follow start_steps, which creates the streamline tracer that the spill uses.
  if (settings_.particles.oil_spill && !clock_.adjoint_mode) start_oil_spill();
  report_initial_state();

  // With no steps asked, the initial state has still been reported and written; only the coupled
  // modules are left unstarted.
  if (clock_.number_of_steps > 0)
    start_coupled_modules();
  else if (listing_printout_)
    say({.fr = "ARRET DANS QUIRVAL, NOMBRE D'ITERATIONS DEMANDE NUL",
         .en = "STOP IN QUIRVAL, NUMBER OF TIME STEP ASKED EQUALS 0"});
  dt_max_ = clock_.flow_time_step;
}

void FlowDriver::set_up_mesh() {
  // The boundary codes stored here are what the next call reads from lihbor, so the two cannot be
  // swapped.
  traced("LECLIM", [&] { store_boundary_rows(state_, leclim(files_[FlowFile::q2dcli].text_input(), mesh_)); });
  traced("INIXOR", [&] {
    inixor(mesh_, std::span(state_.boundary.lihbor).first(mesh_.npbound),
           {.lvmac = settings_.schemes.vector_length,
            .origin_latitude = settings_.geometry.geographic_origin.latitude,
            .corlat = module_.hooks.mesh.corlat});
  });
  if (mesh_.richest == Discretisation::quadratic) traced("COMPLIM", [&] { complim(state_, mesh_); });
  // The latitude factors are brought to the discretisation of the velocity, so that they have a
  // value at each velocity point.
  extend(mesh_.coslat, flow_.u.elm(), mesh_);
  extend(mesh_.sinlat, flow_.u.elm(), mesh_);
}

void FlowDriver::read_bed() {
  // When the estimation does not read the bed, the bed and friction already in the state are kept.
  // The same flag governs the smoothing in prepare_bed, so a bed that was not read is not smoothed
  // either.
  if (estimation_.reads_bed) {
    // Only the vertices are filled. Friction is extended at the end of this method, the bed later
    // in extend_initial_fields.
    fonstr({.zf = flow_.zf.column(0).first(mesh_.npoin), .chestr = state_.friction.chestr.column(0).first(mesh_.npoin)},
           files_[FlowFile::q2dgeo].morevan(), mesh_,
           {.bottom_file = &files_[FlowFile::q2dfon],
            .default_friction = settings_.friction.friction_coefficient,
            .listing = listing_printout_,
            .strche = module_.hooks.mesh.strche});
    estimation_.after_fonstr();
  }
  traced("FRICTION_CHOICE", [&] { friction_.emplace(state_, settings_, files_, module_.hooks, mesh_); });
  // Comes after the friction choice, so that the added points interpolate whatever it leaves at
  // the vertices.
  extend(state_.friction.chestr, mesh_);
}

void FlowDriver::create_results_file() {
  // Done before the early return, so the private arrays start from zero in an adjoint sweep too,
  // although it creates no results file.
  for (Vector& array : state_.prive) array.fill(0.0);
  if (clock_.adjoint_mode) return;
  FileDescriptor& file = files_[FlowFile::q2dres];
  create_dataset(file, settings_.output.study_title, settings_.output.variables);
  write_mesh(file, mesh_, module_.label, module_.hooks.to_file);
}

void FlowDriver::number_boundaries() {
  BoundaryValues& boundary = state_.boundary;
  // In parallel numliq is already filled and front2 is not called. Each process may touch only
  // some of the boundaries, so the count comes from the highest number anywhere: numbers start at
  // 0, and processes whose highest are 1 and 3 give 2 and 4, hence 4 boundaries.
  if (several_processors()) {
    const int last = boundary.numliq.empty() ? no_liquid_boundary : std::ranges::max(boundary.numliq);
    boundary.liquid_boundary_count = global_max(last + 1);
    say({.fr = "\nNOMBRE DE FRONTIERES LIQUIDES : {}", .en = "\nNUMBER OF LIQUID BOUNDARIES: {}"},
        boundary.liquid_boundary_count);
  } else {
    traced("FRONT2", [&] {
      BoundaryNumbering numbering = front2(mesh_, boundary.lihbor, boundary.liubor, listing_printout_);
      boundary.numliq = std::move(numbering.numliq);
      boundary.liquid_boundary_count = static_cast<int>(numbering.liquid.size());
    });
  }
  // Can only be checked once the boundaries are counted, and comes before the prescribed values
  // are set up from these lists.
  refuse_surplus_values(settings_.boundaries, boundary.liquid_boundary_count, settings_.tracers.count());
  // No flux has been computed yet, so the first sum must run over zeros and not over values left
  // in the array.
  state_.fluxes.flbor.fill(0.0);
  sum_boundary_discharges(state_.fluxes, boundary, mesh_.boundary);
  const auto read_boundary_data = [&] { prescribed_.emplace(state_, settings_, files_, module_.hooks, mesh_); };
  // Both branches do the same work; the named file only decides whether it is traced.
  files_.is_named(FlowFile::q2dmab) ? traced("READ_FIC_CURVES", read_boundary_data) : read_boundary_data();
  if (!settings_.uses_finite_volumes()) traced("CORNOR", [&] { cornor(mesh_.boundary, boundary.lihbor); });
}

void FlowDriver::prepare_bed() {
  // Every element starts unmasked. The user hook comes after, or this fill would wipe out its
  // masks, and before the smoothing, which takes the element mask.
  state_.masks.maskel.fill(1.0);
  if (settings_.flats.user_masking) module_.hooks.masking_user_hook(state_, mesh_);
  traced("MASBAS2D", [&] { state_.masses = masbas2d(mesh_); });
  if (estimation_.reads_bed)
    traced("CORFON",
           [&] { corfon(flow_.zf, settings_.geometry.bottom_smoothings, state_.masks.element_mask(), mesh_); });
  // The hook sees the smoothed bed, so its own changes are not smoothed, and it precedes topogr,
  // so the element bottoms are derived from the bed it leaves.
  module_.hooks.after_bottom_hook(state_, mesh_);
  if (settings_.flats.option == TidalFlatsOption::masked_elements)
    traced("TOPOGR", [&] { topogr(state_.masks.zfe, flow_.zf, mesh_); });
}

void FlowDriver::set_initial_state() {
  // An adjoint sweep starts from its own state. Otherwise condin receives the tidal start as a
  // function, to be run only if it calls it; that function needs prescribed_, set in
  // number_boundaries.
  if (clock_.adjoint_mode)
    estimation_.adjoint->adjoint_sweep_start(state_);
  else
    traced("CONDIN", [&] { condin(state_, settings_, mesh_, [&] { prescribed_->tpxo_initial_state(); }); });
  // A depth of -0.2 becomes 0 before the celerity is computed from it. Only vertices are bounded,
  // as the other points are interpolated later.
  bound_vector(flow_.h.column(0).first(mesh_.npoin), {.min = 0.0});
  boundary_celerity(state_.boundary, flow_.h, settings_.forcing.gravity, mesh_);
  if (settings_.equations == Equations::boussinesq) os<"X=Y">({.x = flow_.h0, .y = flow_.h});
}

void FlowDriver::continue_previous_computation() {
  const StartSettings& start = settings_.start;
  // A reference, not a copy: rescue is given this array as it stands after the read below.
  const Vector& free_surface = results_->derived(OutputRow::free_surface);
  std::vector<bool> wanted = results_->variables_to_read();
  wanted[row_of(OutputRow::bottom_friction)] = true;
  // The last varcl.size() rows are asked for whatever the user chose: with 40 rows and 2 such
  // variables, rows 38 and 39. The list must therefore end with them.
  std::fill_n(wanted.rbegin(), state_.varcl.size(), true);
  refuse_another_mesh(files_[FlowFile::q2dgeo].morevan(), files_[FlowFile::q2dpre].morevan(), mesh_);
  // Records are counted from 1 in the settings and from 0 here, so record 3 reads step 2. Record 0
  // asks for the last one through last_step.
  const StepRead read = ixor_suite(files_[FlowFile::q2dpre], field_requests(results_->variables(), wanted),
                                   {.npoin = mesh_.npoin,
                                    .step = start.restart_record - 1,
                                    .last_step = start.restart_record == 0,
                                    .listing = listing_printout_,
                                    .finite = true});

  if (settings_.coupling.with_sediment() && !read.found[row_of(OutputRow::bottom)])
    fail(
        {.fr = "SUITE DE CALCUL ET COUPLAGE AVEC DUNARIS :\nLE FOND DOIT ETRE DANS LE FICHIER DU CALCUL\nPRECEDENT",
         .en = "COMPUTATION CONTINUED, COUPLING WITH DUNARIS :\nTHE BOTTOM MUST BE IN THE PREVIOUS COMPUTATION\nFILE"});
  // Both times are set together, so a restart at 7200 s has elapsed nothing yet, and with a reset
  // both are 0.
  clock_.flow_time = clock_.start_time = start.reset_time ? 0.0 : read.time;
  if (start.reset_time) say({.fr = "TEMPS ECOULE REMIS A ZERO", .en = "ELAPSED TIME RESET TO ZERO"});

  // The answer is kept for start_forcing_and_structures, which initialises k and epsilon only when
  // they were not continued.
  turbulence_continued_ = rescue(state_, settings_, read.found, free_surface);
  // The depth read replaces the one bounded in set_initial_state, so these tidal flat treatments
  // need the bound applied again.
  if ((settings_.flats.option == TidalFlatsOption::corrected_gradient ||
       settings_.flats.option == TidalFlatsOption::masked_elements) &&
      settings_.flats.negative_depth_treatment == NegativeDepthTreatment::flux_control)
    bound_vector(flow_.h, {.min = 0.0});
}

void FlowDriver::start_clock() {
  double duration = settings_.time.duration;
  // Finite volumes need a duration. Given none, they take it from the steps: 200 steps of 0.5 s
  // make 100 s. Finite elements keep a zero duration as it is.
  if (settings_.uses_finite_volumes() && duration == 0.0) {
    if (clock_.number_of_steps < 1)
      fail({.fr = "FOURNIR DUREE DE SIMULATION\nOU NOMBRE D'ITERATIONS ",
            .en = "PLEASE GIVE AT LEAST A DURATION\nOR A NUMBER OF ITERATIONS"});
    duration = clock_.flow_time_step * clock_.number_of_steps;
    say({.fr = "DUREE DE SIMULATION DEMANDEE : {}", .en = "SIMULATION DURATION: {}"}, duration);
  }
  clock_.end_time = clock_.start_time + duration;
}

void FlowDriver::extend_initial_fields() {
  for (Vector* field : {&flow_.h, &flow_.zf, &flow_.u, &flow_.v, &state_.friction.chestr}) extend(*field, mesh_);
  for (TracerFields& tracer : state_.tracers) extend(tracer.t, mesh_);
  // Follows the extension so that interpolated points are raised to the threshold too, and
  // precedes the copies, so old and present depths agree at the first step.
  if (settings_.flats.clip_depth) bound_vector(flow_.h, {.min = settings_.flats.dry_threshold});
  keep_old_values(state_);
  os<"X=Y">({.x = state_.fluxes.udel, .y = flow_.u});
  os<"X=Y">({.x = state_.fluxes.vdel, .y = flow_.v});
}

void FlowDriver::start_forcing_and_structures() {
  const StructureSettings& structures = settings_.structures;
  if (settings_.forcing.wind || settings_.forcing.air_pressure) traced("METEO", [&] { update_weather(); });

  read_structures();

  if (settings_.turbulence.keps_on()) k_epsilon_.emplace(state_, settings_, mesh_, solver_workspace_);
  // The k-epsilon start is computed after a friction update, so it does not use a friction that is
  // out of date. Continued values are kept.
  if (k_epsilon_ && !turbulence_continued_) {
    update_friction();
    k_epsilon_->akepin();
  }
  // Serves both origins, the values just initialised and those read from the previous computation.
  extend(state_.turbulence.ak, mesh_);
  extend(state_.turbulence.ep, mesh_);

  if (structures.weir_count > 0) apply_weirs();
  if (!state_.tracers.empty()) {
    classify_tracer_boundaries(state_, settings_, mesh_);
    // Finite volumes carry tracers in their own object, so this one stays empty for them; the
    // tracer balance in report_initial_state makes the same distinction.
    if (!settings_.uses_finite_volumes()) tracers_.emplace(settings_, mesh_, state_, solver_workspace_);
  }

  traced("PROPIN", [&] { propin(state_, settings_, mesh_, clock_.step_listed); });

  // Repeated after propin even if the k-epsilon start already did it, and before the viscosity and
  // the source terms are set up.
  traced("FRICTION_CHOICE", [&] { update_friction(); });
  update_viscosity();
  source_terms_.emplace(state_, settings_, files_, mesh_);
}

void FlowDriver::read_structures() {
  const StructureSettings& structures = settings_.structures;
  const auto input = [&](FlowFile file) -> TextInput& { return files_[file].text_input(); };
  // Both lists are emptied first, so that another initialisation does not add its structures to
  // those of the last one.
  state_.forcing.structure_sources.clear();
  state_.boundary.weir_pairs.clear();

  if (structures.dyke_breaches)
    traced("BREACH", [&] {
      // Takes the bed elevation, so read_bed and prepare_bed must have run.
      traced("LECBREACH", [&] { breaches_ = lecbreach(input(FlowFile::q2dbrc), mesh_, flow_.zf); });
      say({.fr = "LECTURE DONNEES BRECHE = OK", .en = "READING BREACH DATA = OK"});
      open_breaches();
    });
  if (structures.weir_count > 0)
    traced("LECSNG", [&] { weirs_ = lecsng(input(FlowFile::q2dseu), structures, mesh_, state_); });
  if (structures.culvert_count > 0)
    traced("LECSIP", [&] { culverts_ = lecsip(input(FlowFile::q2dsip), structures.culvert_count, mesh_, state_); });
  if (structures.tube_count > 0)
    traced("LECBUS", [&] { tubes_ = lecbus(input(FlowFile::q2dbus), structures.tube_count, mesh_, state_); });
}

void FlowDriver::start_steps() {
  const SchemeSettings& schemes = settings_.schemes;
  // Registers a field for transport by characteristics. The old values and their advected result
  // are added together or not at all, so entry i of fncar_ always pairs with entry i of ftild_.
  const auto carry = [&](const VariableScheme& scheme, Vector& old_values, Vector& advected) {
    if (settings_.uses_finite_volumes() || !scheme.advected_by(AdvectionScheme::characteristics) || advected.empty())
      return;
    fncar_.addblo(old_values);
    ftild_.addblo(advected);
  };
  carry(schemes.velocity, flow_.un, flow_.utild);
  carry(schemes.velocity, flow_.vn, flow_.vtild);
  for (TracerFields& tracer : state_.tracers) carry(schemes.tracers, tracer.tn, tracer.ttild);
  carry(schemes.k_epsilon, state_.turbulence.akn, state_.turbulence.aktild);
  carry(schemes.k_epsilon, state_.turbulence.epn, state_.turbulence.eptild);

  if (settings_.uses_finite_volumes()) {
    finite_volumes_.emplace(settings_, mesh_, state_);
    // The function holds a pointer to this driver and looks up prescribed_ at each call, so both
    // must remain in place as long as the finite volumes use it.
    if (prescribed_)
      finite_volumes_->set_entering_water(
          {.points = prescribed_->inflow_points(), .critical_depth = [this](int boundary, double until) {
             return prescribed_->entering_critical_depth(boundary, until);
           }});
  }

  const ParticleSettings& particles = settings_.particles;
  // These conditions cover each later use of the tracer: Thompson boundaries, drifts, drogues and
  // the oil spill, which refuses finite volumes. A new user of it must be added here, or it would
  // dereference an empty optional.
  if (!settings_.uses_finite_volumes() || settings_.boundaries.thompson_boundaries() || particles.max_floats > 0 ||
      particles.lagrangian_drifts > 0)
    streamline_.emplace(mesh_, tracing_);
  if (settings_.boundaries.thompson_boundaries()) thompson_.emplace(settings_, mesh_, state_, *streamline_);
  if (!settings_.uses_finite_volumes()) {
    propagation_.emplace(settings_, module_.hooks, mesh_, state_, solver_workspace_);
    depth_treatment_.emplace(settings_, mesh_, state_);
  }
  // Needs the carry calls above to have run, since an empty ftild_ means that no field goes by
  // characteristics and there is nothing to project.
  if (!ftild_.empty() && schemes.characteristics_option > 1)
    weak_projection_.emplace(
        mesh_,
        WeakForm{schemes.weak_characteristics_points, schemes.characteristics_lumping, settings_.propagation.solver},
        state_.masses.unsv2d, solver_workspace_);

  if (particles.lagrangian_drifts > 0) {
    // Checked before the drifts are created, so that an excessive number stops with the keyword's
    // name and not in a failed allocation.
    refuse_beyond_memory(particles.lagrangian_drifts, Drifts::bytes_each,
                         compose(Text{.fr = "MOT-CLE NOMBRE DE DERIVES LAGRANGIENNES = {}",
                                      .en = "KEY-WORD NUMBER OF LAGRANGIAN DRIFTS = {}"}
                                     .str(),
                                 particles.lagrangian_drifts));
    drifts_.emplace(*streamline_, particles.lagrangian_drifts, module_.hooks.particles);
  }
  // With an oil spill the drogues are not created, and the positions file goes to the spill
  // instead.
  if (particles.max_floats > 0 && !particles.oil_spill) {
    DrogueSettings drogues{particles.max_floats, particles.float_printout_period, particles.stochastic_diffusion};
    if (particles.algae)
      drogues.algae = {AlgaeType{particles.algae_type}, particles.algae_diameter, particles.algae_density,
                       particles.algae_thickness, clock_.flow_time_step};
    drogues_.emplace(*streamline_, drogues, &files_[FlowFile::q2dflo].text_output());
  }
}

void FlowDriver::start_oil_spill() {
  // Comes first because a finite volume run may have no streamline tracer, which is dereferenced
  // below.
  if (settings_.uses_finite_volumes())
    fail({.fr = "LE MODELE DE DERIVES DE NAPPES DEMANDE LES ELEMENTS FINIS",
          .en = "THE OIL SPILL MODEL NEEDS FINITE ELEMENTS"});
  // The positions file is optional: if it is not named, the spill receives a null pointer.
  TextOutput* positions = files_.is_named(FlowFile::q2dflo) ? &files_[FlowFile::q2dflo].text_output() : nullptr;
  if (positions != nullptr) positions->rewind();
  oil_spill_.emplace(settings_, read_oil_properties(files_[FlowFile::q2dmig].text_input()), module_.hooks.oil,
                     *streamline_, positions);
}

void FlowDriver::report_initial_state() {
  if (listing_printout_) step_header(clock_.step_counter, clock_.flow_time);
  if (settings_.output.output_initial_state && !clock_.adjoint_mode && !caller_.is_groundwater()) {
    // The step passed is 0, as no time has elapsed yet; monitor passes the flow time step.
    if (sections_) sections_->flusec_quirval2d(state_, 0.0);
    // The output variables are prepared before ixor_desimp writes them as step 0.
    traced("PRERES_QUIRVAL2D", [&] { results_->preres_quirval2d({}); });
    traced("DESIMP", [&] { ixor_desimp(files_[FlowFile::q2dres], clock_.flow_time, 0, results_->variables(), {}); });
  }
  if (settings_.coupling.with_delwaq() && !clock_.adjoint_mode)
    traced("QVL4DEL", [&] { delwaq_.emplace(settings_, files_, mesh_, state_); });
  module_.hooks.utimp_quirval2d(state_, mesh_);

  traced("HPROPA", [&] { hpropa(flow_, settings_); });
  trace("CALLING DE CHPCON");
  // No propagation has been solved yet, so the convecting velocity starts as a copy of the initial
  // velocity.
  os<"X=Y">({.x = flow_.uconv, .y = flow_.u});
  os<"X=Y">({.x = flow_.vconv, .y = flow_.v});
  trace("BACK FROM CHPCON");
  if (settings_.flats.option == TidalFlatsOption::porosity) compute_porosity(flow_.h);

  // Without a mass balance the balance objects stay empty, and monitor tests for them after each
  // pass.
  if (!settings_.monitoring.mass_balance) return;
  traced("BILAN", [&] { water_balance_.emplace(settings_, mesh_, state_); });
  if (state_.tracers.empty()) return;
  // Each branch uses the object created for its own scheme, finite_volumes_ in start_steps or
  // tracers_ in start_forcing_and_structures, so this must come after both.
  if (settings_.uses_finite_volumes())
    traced("BILANT1",
           [&] { finite_volume_balance_.emplace(settings_, mesh_, state_, finite_volumes_->tracers()).bilant1(); });
  else
    traced("BILANT", [&] {
      for (int k = 0; k < settings_.tracers.count(); ++k) tracers_->balance(k);
    });
}

}  // namespace quirval::hydro
