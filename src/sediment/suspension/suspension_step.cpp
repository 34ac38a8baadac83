/*
 * Advances the suspended concentration of each class by one sub-iteration, then adds the classes
 * up. The dispersion and the reference height are computed once; each class in turn then gets its
 * bed fluxes, boundary types, sources and water balance, is solved into `cst_`, and exchanges its
 * deposit with the bed. The classes share `exchange_`, `water_` and the work vectors, so what must
 * outlast a class goes into `state_` or `balances_` before the next begins. The concentration in
 * `state_.cs` stays the old one until the solve and the bed exchange are done.
 */
#include "sediment/suspension/suspension_step.h"

#include "library/advection/characteristics/characteristic_advection.h"
#include "library/mesh/global_extremes.h"
#include "library/objects/vector_ops.h"
#include "sediment/suspension/dispersion.h"
#include "sediment/suspension/equilibrium.h"
#include "sediment/suspension/mud/mud_layers.h"

namespace quirval::sediment {
namespace {

constexpr double thinnest_mixed_layer = 1e-4;  ///< m: a thinner one keeps its fractions

/// A corrected velocity does not keep the volume of the water, so it needs the `conservative` form.
TracerOptions tracer_options(const SedimentSettings& settings, bool conservative) {
  const SuspensionSettings& suspension = settings.suspension;
  // Theta and the depth weight add up to 1: an implicitation of 0.6 gives theta 0.6 and depth
  // weight 0.4. The lumping is fixed at 1.0 whatever the settings say.
  return {.scheme = suspension.advection_scheme,
          .supg_option = suspension.supg_option,
          .conservative = conservative,
          .fv_dirichlet = suspension.fv_dirichlet_option == FvDirichletOption::imposed_value,
          .max_iterations = settings.positive_max_iter,
          .diffusion = suspension.diffusion,
          .diffusion_option = suspension.diffusion_option,
          .tidal_flats = settings.tidal_flats_option,
          .theta = suspension.implicitation,
          .lumping = 1.0,
          .depth_weight = 1.0 - suspension.implicitation,
          .solver = suspension.solver};
}

void print_extreme(const Text& label, std::string_view unit, Extreme extreme) {
  // Nodes are listed from 1 while `index` counts from 0: index 41 is printed as node 42.
  say({.fr = "{A27}: {G16.7} {A1}, NOEUD = {I8}", .en = "{A25}: {G16.7} {A1}, NODE = {I8}"}, label.str(), extreme.value,
      unit, extreme.index + 1);
}

}  // namespace

SuspensionStep::SuspensionStep(SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh,
                               TracingContext& tracing)
    : state_(state),
      settings_(settings),
      mesh_(mesh),
      exchange_(mesh),
      water_(mesh),
      disp_(zero_vector("DISP", Discretisation::linear, mesh.disc_table, 3)),
      ctild_(zero_vector("CTILD", Discretisation::linear, mesh.disc_table)),
      cst_(zero_vector("CST", Discretisation::linear, mesh.disc_table)),
      settling_(zero_vector("CDEP", Discretisation::linear, mesh.disc_table)),
      explicit_source_(zero_vector("SM", Discretisation::linear, mesh.disc_table)),
      implicit_source_(zero_vector("SMI", Discretisation::linear, mesh.disc_table)),
      flbtra_(zero_vector("FLBTRA", Discretisation::boundary_linear, mesh.disc_table)),
      courant_(zero_vector("CFL", Discretisation::linear, mesh.disc_table)) {
  const Vector no_segment = zero_vector("MASKTR", Discretisation::boundary_linear, mesh.disc_table);
  // Starting values only. `choose_boundary_types` hands `conditions_` to `diffin` for each class
  // before the water balance and the solve read it.
  conditions_ = {.limtra = std::vector(mesh.npbound, ConditionKind::neumann),
                 .masktr = {no_segment, no_segment, no_segment, no_segment, no_segment}};
  // Whether `streamline_` holds a value is also the test by which `suspension_computation` decides
  // to follow the characteristics.
  if (settings.suspension.advection_scheme == AdvectionScheme::characteristics) streamline_.emplace(mesh, tracing);
}

void SuspensionStep::suspension_main(const FlowFields& flow) {
  const int class_count = settings_.class_count();
  // The balances need the depths of a flow, which the constructor does not have, so they are made
  // at the first call. `report` takes an empty list to mean that no balance is wanted.
  if (settings_.output.mass_balance && balances_.empty())
    for (int grain = 0; grain < class_count; ++grain) {
      // The load at the start is counted in the water in which the first step finds it.
      water_.take_depths(state_, settings_, flow, grain);
      // Reads the `start_depth` that `take_depths` has just set for this class. The balances are
      // added in class order, so that `balances_[grain]` finds the right one.
      balances_.emplace_back(state_, settings_, water_.start_depth, grain);
    }

  settings_.traced("SUSPENSION_DISPERSION", "END_SUSPENSION_DISPERSION",
                   [&] { suspension_dispersion(disp_, state_, settings_, flow.visc); });
  // Must come before the loop, because `choose_velocity` reads `zref` for every class.
  reference_elevation(exchange_.zref, state_.shear, settings_.suspension.icq);
  for (int grain = 0; grain < class_count; ++grain)
    settings_.traced(compose("SUSPENSION_COMPUTATION : {} / {}", grain + 1, class_count), "END_SUSPENSION_COMPUTATION",
                     [&] { suspension_computation(flow, grain); });

  // Waits until all classes have exchanged with the bed, since the layers hold the material of
  // them all.
  if (settings_.mud_bed()) renew_mud_layers(state_.layers, state_.mud, settings_, thinnest_mixed_layer);
  settings_.traced("UPDATING_DATA", "END_UPDATING_DATA", [&] { sum_classes(); });
}

void SuspensionStep::suspension_computation(const FlowFields& flow, int grain) {
  water_.choose_velocity(state_, settings_, flow, exchange_.zref, grain);
  // Writes the erosion into `exchange_`, which the next steps share: the inflow condition may
  // replace it at some points, and `build_sources` clears it at dry ones before the solve and the
  // bed see it.
  erosion_flux(exchange_, state_, settings_, grain);
  settings_.trace("SUSPENSION_DEPOT");
  suspension_depot(exchange_, state_, settings_, grain);

  settings_.traced("DIFFIN", "END DIFFIN", [&] { choose_boundary_types(grain); });
  // Needs the types that `diffin` has just set, and must precede `build_sources`, which turns the
  // changed erosion flux into a source.
  settings_.traced("IMP_INFLOW_C", "FIN IMP_INFLOW_C", [&] {
    if (settings_.suspension.equilibrium_inflow) impose_equilibrium_inflow(grain);
  });
  // With another scheme `ctild_` is not renewed here, though the solver still receives it.
  if (streamline_) settings_.traced("CHARAC", "END_CHARAC", [&] { follow_characteristics(grain); });
  build_sources();
  // Comes after the boundary types, whose `not_wall` mask it takes, and before the solve, which
  // reads the depths and boundary fluxes of `water_`.
  water_.take_water_balance(state_, settings_, flow, conditions_.masktr.not_wall, grain);
  settings_.traced("APPEL DE CVDFTR", "END_CVDFTR", [&] { advect_and_diffuse(flow, grain); });

  // Takes `settling_`, the concentration that the solver reports as the one that reacted, so that
  // the bed receives what the water lost rather than a deposit computed from `cst_`.
  exchange_with_bed(state_, settings_, exchange_, settling_, grain);
  // The old concentration may be overwritten only now: the boundary types, the inflow flux, the
  // characteristics and the solver have all read it.
  os<"X=Y">({.x = state_.cs[grain], .y = cst_});
  report(grain);

  SolidDischarge& discharge = state_.suspension.of_class[grain];
  for (int point = 0; point < mesh_.npoin; ++point) {
    // Discharge per metre of width, with the velocity that carried the class: a concentration of
    // 0.001 in 2 m of water moving at 0.5 m/s gives 0.001 m²/s.
    const double load = cst_[point] * state_.water.hn[point];
    discharge.x[point] = load * water_.uconv[point];
    discharge.y[point] = load * water_.vconv[point];
  }
}

void SuspensionStep::choose_boundary_types(int grain) {
  const BoundaryValues& boundary = state_.boundary;
  boundary_values_.litbor = boundary.licbor;
  // Only the prescribed concentration depends on the class. Setting it again each time also
  // replaces the equilibrium values that the previous class may have left in `tbor`.
  boundary_values_.tbor = boundary.cbor[grain];
  boundary_values_.atbor = boundary.afbor;
  boundary_values_.btbor = boundary.bfbor;
  // Whatever the scheme, the points where the water leaves stay free.
  diffin(conditions_, boundary_values_, state_.cs[grain],
         {.u = state_.water.u2d, .v = state_.water.v2d, .maskel = state_.masks.element_mask()}, AdvectionScheme::supg,
         mesh_);
}

/// The bed at the inflow gives back what settles on it.
void SuspensionStep::impose_equilibrium_inflow(int grain) {
  for (int k = 0; k < mesh_.npbound; ++k) {
    // Only points with a prescribed concentration are changed; at the others both `tbor` and the
    // erosion flux stay as they are.
    if (conditions_.limtra[k] != ConditionKind::dirichlet) continue;
    const int point = mesh_.boundary.nbor[k];
    // `tbor` is indexed by boundary point `k`, the fluxes and the concentration by mesh point,
    // hence the two indexes.
    boundary_values_.tbor[k] = inflow_equilibrium(exchange_, settings_, point);
    // Erosion equals the deposition at the old concentration: a deposition velocity of 0.01 m/s
    // and a concentration of 0.002 give 2e-5 m/s. The sink acts within the solve, so the two
    // cancel exactly only while the concentration does not change.
    exchange_.fluer[point] = exchange_.fludpt[point] * state_.cs[grain][point];
  }
}

void SuspensionStep::follow_characteristics(int grain) {
  // Follows the convection velocity of this class, so `choose_velocity` must have run for it. The
  // table of neighbours is replaced by the masked one only when elements are masked.
  charac(*streamline_,
         {.u = water_.uconv,
          .v = water_.vconv,
          .dt = state_.clock.subiteration_dt,
          .ifabor = settings_.masking() ? &state_.masks.ifamas : nullptr},
         {state_.cs[grain], ctild_});
}

/// Nothing is eroded at dry points.
void SuspensionStep::build_sources() {
  Vector& fluer = exchange_.fluer;
  if (settings_.masking()) os<"X=XY">({.x = fluer, .y = state_.masks.maskpt});
  for (int point = 0; point < mesh_.npoin; ++point) {
    const double depth = state_.water.hn[point];
    // A depth equal to the threshold counts as dry. With a threshold of zero or more, the division
    // below never meets a zero depth.
    const bool wet = depth > settings_.physics.depth_threshold;
    // Clears the flux itself and not just the source, because `exchange_with_bed` reads
    // `exchange_` later and must not take from the bed what the water never received.
    if (!wet) fluer[point] = 0.0;
    // Divided by the depth here, unlike the implicit source: 2e-5 m/s over 2 m of water gives 1e-5
    // per second.
    explicit_source_[point] = wet ? fluer[point] / depth : 0.0;
    // Negative because it is a sink, and left in m/s. It is kept at dry points too, so what is
    // suspended there can still settle.
    implicit_source_[point] = -exchange_.fludpt[point];
  }
}

void SuspensionStep::advect_and_diffuse(const FlowFields& flow, int grain) {
  // The choice between the conservative form and the other is fixed when a step is built, so each
  // form has its own. Each is built at first use and then kept, and the two share `workspace_`.
  std::optional<TracerStep>& step = water_.corrected ? corrected_step_ : plain_step_;
  if (!step) step.emplace(tracer_options(settings_, water_.corrected), mesh_, workspace_);
  const bool surface_flux = water_.takes_surface_flux;
  // The water that the continuity equation moved, with the upwinding of its depth.
  const DepthUpwinding upwinding =
      surface_flux && flow.depth_upwinding != nullptr ? *flow.depth_upwinding : DepthUpwinding{};
  step->cvdftr({.value = cst_,
                .old_value = state_.cs[grain],
                .advected = ctild_,
                .explicit_source = explicit_source_,
                .boundary = boundary_values_,
                .conditions = conditions_,
                .diffusivity = disp_,
                .zf = state_.zf,
                .flbtra = flbtra_,
                .implicit_source = &implicit_source_,
                .listed = state_.clock.last_subiteration,
                .solver_info = state_.clock.last_subiteration,
                .reacted = &settling_},
               {.h = *water_.end_depth,
                .hn = water_.start_depth,
                .u = water_.uconv,
                .v = water_.vconv,
                .dt = state_.clock.subiteration_dt,
                .v2dpar = state_.areas.v2dpar,
                .unsv2d = state_.areas.unsv2d,
                .flbor = &water_.flbors,
                .dm1 = surface_flux ? flow.dm1 : nullptr,
                .zconv = surface_flux ? flow.zconv : nullptr,
                .flodel = water_.moves_flow_water ? flow.flodel : nullptr,
                .flulim = water_.flux_limiter_in_use ? &water_.flulim : nullptr,
                .depth_upwinding = upwinding,
                .maskel = state_.masks.element_mask(),
                .maskpt = state_.masks.point_mask()});
}

void SuspensionStep::suspension_listing(int grain) {
  const Vector& evolution = state_.suspension.class_evolution[grain];
  print_extreme({.fr = "CONCENTRATION MAXIMALE", .en = "MAXIMAL CONCENTRATION"}, "%", global_maximum(cst_, mesh_));
  print_extreme({.fr = "CONCENTRATION MINIMALE", .en = "MINIMAL CONCENTRATION"}, "%", global_minimum(cst_, mesh_));
  print_extreme({.fr = "EVOLUTION MAXIMALE", .en = "MAXIMAL EVOLUTION"}, "", global_maximum(evolution, mesh_));
  print_extreme({.fr = "EVOLUTION MINIMALE", .en = "MINIMAL EVOLUTION"}, "", global_minimum(evolution, mesh_));
  // `courant_` is renewed only here, so between listings it holds the values of an earlier class
  // or sub-iteration.
  cflpsi(
      courant_,
      {.u = water_.uconv, .v = water_.vconv, .dt = state_.clock.subiteration_dt, .maskel = state_.masks.element_mask()},
      Discretisation::linear, mesh_);
  print_extreme({.fr = "CFL MAX POUR LA SUSPENSION", .en = "MAX. CFL FOR SUSPENSION"}, "",
                global_maximum(courant_, mesh_));
}

/// The exchange with the bed is the only source, and the balance counts it as the deposit.
void SuspensionStep::report(int grain) {
  if (state_.clock.last_subiteration)
    settings_.traced("SUSPENSION_LISTING", "END_SUSPENSION_LISTING", [&] { suspension_listing(grain); });
  // Unlike the listing, the balance is brought up to date at each sub-iteration.
  if (balances_.empty()) return;
  // Changes only the labels of the trace; the same balance serves both kinds of bed.
  const bool by_mass = settings_.mud_bed();
  settings_.traced(by_mass ? "SUSPENSION_BILAN_COH" : "SUSPENSION_BILAN",
                   by_mass ? "END_SUSPENSION_BILAN_COH" : "END_SUSPENSION_BILAN", [&] {
                     balances_[grain].suspension_bilan(state_, settings_, mesh_,
                                                       {.flbtra = flbtra_, .depth = *water_.end_depth});
                   });
}

void SuspensionStep::sum_classes() {
  Transport& transport = state_.suspension;
  SolidDischarge& total = transport.total;
  // The loop adds to these three, so they must start from zero at each sub-iteration.
  for (Vector* sum : {&total.x, &total.y, &transport.evolution}) sum->fill(0.0);
  for (int grain = 0; grain < settings_.class_count(); ++grain) {
    SolidDischarge& discharge = transport.of_class[grain];
    os<"X=N(Y,Z)">({.x = discharge.norm, .y = discharge.x, .z = discharge.y});
    os<"X=X+Y">({.x = total.x, .y = discharge.x});
    os<"X=X+Y">({.x = total.y, .y = discharge.y});
    os<"X=X+Y">({.x = transport.evolution, .y = transport.class_evolution[grain]});
  }
  // Taken from the summed components, not from the sum of the norms: classes moving (3, 0) and (0,
  // 4) give 5, not 7.
  os<"X=N(Y,Z)">({.x = total.norm, .y = total.x, .z = total.y});
}

}  // namespace quirval::sediment
