#include "library/advection/tracers/tracer_step.h"

#include <algorithm>
#include <cmath>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "library/elements/vectors/vector.h"
#include "library/matrix/lumping.h"
#include "library/matrix/matrix.h"
#include "library/matrix/matvec.h"
#include "library/mesh/field_ops.h"
#include "library/mesh/interfaces.h"
#include "library/objects/sums.h"
#include "library/solvers/solve.h"

namespace quirval {
namespace {

using enum AdvectionScheme;

constexpr DivisionGuard zero_below(double divisor) { return {.option = DivOption::replace, .criterion = divisor}; }

constexpr double shallowest_divisor = 1e-3;  // m: the sources and the rain divide by no smaller depth

}  // namespace

TracerStep::TracerStep(const TracerOptions& options, const FeMesh& mesh, SolverWorkspace& workspace)
    : options_(options),
      mesh_(mesh),
      workspace_(workspace),
      system_(new_matrix("AM1", elm_, elm_, mesh.storage, mesh.disc_table)),
      term_(new_matrix("AM2", elm_, elm_, mesh.storage, mesh.disc_table)),
      wall_flux_(allvec("BTBOR", ielbor(elm_), mesh.disc_table)) {
  for (Vector* field : {&right_side_, &depth_, &field_, &quotient_, &masked_values_, &advected_, &entering_,
                        &withdrawn_, &withdrawal_rate_})
    *field = zero_vector("T", elm_, mesh.disc_table);
  flux_depth_ = surface_ = inflow_ = brought_ = allvec("H", Discretisation::linear, mesh.disc_table);
  own_h_ = own_hn_ = own_brought_ = volumes_ = areas_ = source_tracer_ = zero_vector("T", elm_, mesh.disc_table);
  segment_flux_.resize(mesh.nsegment);
  wet_ = deep_ = kx_ = ky_ = allvec("TE", Discretisation::per_triangle, mesh.disc_table);
  if (!options.advection) return;
  if (is_sub_stepped(options.scheme)) upwind_.emplace(mesh);
  if (is_positive_edge_based(options.scheme)) positive_.emplace(mesh);
  if (options.scheme == psi) psi_.emplace(mesh, elm_);
  if (options.scheme == implicit_n && options.diffusion)
    diffusion_ = new_matrix("AM2", elm_, elm_, mesh.storage, mesh.disc_table);
}

double TracerStep::cvdftr(const TracerProblem& tracer, const CarryingFlow& flow) {
  for (int i = 0; i < mesh_.npoin; ++i)
    flux_depth_[i] = options_.depth_weight * flow.h[i] + (1.0 - options_.depth_weight) * flow.hn[i];
  // The advection by edges hands over the tracer that goes with the depth of the new time, the depth in which the
  // balance counts it: its diffusion weights and divides by that depth, and so conserves h·T.
  os<"X=Y">({.x = depth_, .y = at_own_points(by_edges_ ? flow.h : flux_depth_, depth_)});
  if (options_.start_from_old) os<"X=Y">({.x = tracer.value, .y = tracer.old_value});

  const double created = by_edges_ ? advect_by_edges(tracer, flow) : 0.0;
  if (by_edges_ && tracer.reacted != nullptr) os<"X=Y">({.x = *tracer.reacted, .y = tracer.value});
  if (by_edges_ && !options_.diffusion) return created;
  build_mass(tracer, flow);
  explicit_start_ = &tracer.old_value;
  if (by_edges_)
    matvec<"X=AY">({.x = right_side_, .a = system_, .y = tracer.value}, mesh_);
  else
    advect_by_elements(tracer, flow);
  if (options_.diffusion) add_diffusion(tracer);

  double left_on_bed = 0.0;
  if (!by_edges_) {
    if (flow.supply.smh != nullptr) add_water_sources(tracer, flow);
    if (flow.supply.pluie != nullptr) left_on_bed = add_rain(tracer, flow);
    if (tracer.implicit_source != nullptr) add_implicit_source(*tracer.implicit_source, flow);
    add_water_beside_inlets(tracer, flow);
  }
  if (options_.scheme == characteristics && !options_.diffusion) os<"X=Y">({.x = tracer.value, .y = tracer.advected});
  if (psi_) guess_explicitly(tracer.value);
  // The solve gives a masked dry point 0. Its tracer is the one that the water brings back when it floods: keep it.
  if (flow.maskpt != nullptr) os<"X=Y">({.x = masked_values_, .y = tracer.value});
  if (!by_edges_ || options_.fv_dirichlet)
    dirich(tracer.value, system_, right_side_, prescribed_values(tracer, flow), mesh_, workspace_,
           flow.maskpt != nullptr ? std::span<const double>(*flow.maskpt) : std::span<const double>());
  solve(tracer.value, system_, right_side_, options_.solver, tracer.solver_info, mesh_, workspace_);
  if (flow.maskpt != nullptr) {
    for (int i = 0; i < mesh_.npoin; ++i)
      if ((*flow.maskpt)[i] == 0.0) tracer.value[i] = masked_values_[i];
    if (!by_edges_ && flow.supply.pluie != nullptr) rain_on_masked_points(tracer, flow);
  }
  if (by_edges_) return created;
  if (tracer.reacted != nullptr) os<"X=Y">({.x = *tracer.reacted, .y = tracer.value});
  const double withdrawn = flow.supply.withdrawn != nullptr ? withdrawn_tracer(tracer, flow) : 0.0;
  return finish_fluxes(tracer, flow) - left_on_bed - withdrawn;
}

const Vector& TracerStep::at_own_points(const Vector& linear_field, Vector& room) const {
  if (linear_field.elm() == elm_) return linear_field;
  std::copy_n(linear_field.begin(), mesh_.npoin, room.begin());
  if (elm_ != Discretisation::linear) chgdis(room, Discretisation::linear, elm_, mesh_);
  return room;
}

/// On tidal flats, the elements that are not wholly wet have a lumped mass and no diffusion.
void TracerStep::build_mass(const TracerProblem& tracer, const CarryingFlow& flow) {
  const bool flats = options_.tidal_flats == TidalFlatsOption::corrected_gradient ||
                     options_.tidal_flats == TidalFlatsOption::porosity;
  diffusion_mask_ = flats ? &wet_ : flow.maskel;
  if (flats) {
    ov<"X=Y+Z">({.x = surface_, .y = flow.hn, .z = tracer.zf});
    decvrt(wet_, surface_, tracer.zf, mesh_);
    if (flow.maskel != nullptr) os<"X=XY">({.x = wet_, .y = *flow.maskel});
  }
  matrix<"M=N">(system_, flats ? "MSLUMP" : "MATMAS", elm_, elm_,
                {.xmul = 1.0 / flow.dt, .f = wet_, .maskel = flow.maskel}, mesh_);
  lump_partly(system_, options_.lumping, quotient_, mesh_);
}

double TracerStep::advect_by_edges(const TracerProblem& tracer, const CarryingFlow& flow) {
  const AdvectedField field{.value = tracer.value,
                            .old_value = tracer.old_value,
                            .explicit_source = tracer.explicit_source,
                            .prescribed = tracer.boundary.tbor,
                            .kinds = tracer.conditions.limtra,
                            .implicit_source = tracer.implicit_source,
                            .source_value = tracer.source_value,
                            .rain_value = tracer.rain_value,
                            .flbtra = tracer.flbtra};
  const EdgeAdvectionOptions options{.fluxes = edge_fluxes_of(options_.scheme),
                                     .conservative = options_.conservative,
                                     .lumping = options_.lumping,
                                     .sweeps = {.max_iterations = options_.max_iterations},
                                     .listed = tracer.listed};
  const double created = upwind_ ? upwind_->cvtrvf(field, flow, flux_depth_, options)
                                 : positive_->cvtrvf_pos({field}, flow, flux_depth_, options);
  if (elm_ != Discretisation::linear) chgdis(tracer.value, Discretisation::linear, elm_, mesh_);
  return created;
}

void TracerStep::advect_by_elements(const TracerProblem& tracer, const CarryingFlow& flow) {
  const AdvectionScheme scheme = options_.advection ? options_.scheme : characteristics;
  if (scheme == supg) carry_along_walls(tracer, flow);
  const Vector &u = scheme == supg ? carrying_u_ : flow.u, &v = scheme == supg ? carrying_v_ : flow.v;
  const AdvectionField field{u, v, flow.dt, flow.maskel};
  const FormulaInputs velocity{.u = flow.u, .v = flow.v, .maskel = flow.maskel};
  if (scheme == supg) {
    supg_advection_matrix(term_, elm_, field, options_.supg_option, kx_, ky_, mesh_);
    upwind_mass(system_, 1.0 / flow.dt, flow);
  } else if (scheme == implicit_n) {
    matrix<"M=N">(term_, "MATVGR         N", elm_, elm_, velocity, mesh_);
  } else if (scheme != characteristics && scheme != psi) {
    fail({.fr = "CVDFTR : OPTION DE CONVECTION INCONNUE : {}", .en = "CVDFTR: UNKNOWN ADVECTION OPTION : {}"}, scheme);
  }

  const Vector& start = scheme == characteristics ? tracer.advected : tracer.old_value;
  if (scheme == characteristics) explicit_start_ = &tracer.advected;
  os<"X=Y+CZ">({.x = field_, .y = start, .z = at_own_points(tracer.explicit_source, field_), .c = flow.dt});
  matvec<"X=AY">({.x = right_side_, .a = system_, .y = field_}, mesh_);
  if (scheme == implicit_n && options_.diffusion) {
    build_diffusion(diffusion_, tracer);
    diffusion_ready_ = true;
  }
  theta_ = scheme == implicit_n ? positive_implicitation(tracer, flow) : options_.theta;
  if (scheme == supg || scheme == implicit_n) add_weighted_term(tracer.old_value, theta_);
  if (scheme == psi) {
    os<"X=Y">({.x = advected_, .y = right_side_});
    psi_->vgfpsi(right_side_, tracer.old_value, field, -1.0);
    // The tracer that the advection alone gives, as the explicit guess divides it by the lumped mass.
    os<"X=Y-Z">({.x = advected_, .y = right_side_, .z = advected_});
    lump(quotient_, system_, mesh_);
    parcom(quotient_, InterfaceMode::sum, mesh_);
    parcom(advected_, InterfaceMode::sum, mesh_);
    os<"X=Y/Z">({.x = advected_, .y = advected_, .z = quotient_}, zero_below(1e-6));
    os<"X=X+Y">({.x = advected_, .y = tracer.old_value});
    explicit_start_ = &advected_;
  }
}

/// SUPG advects the tracer with u·∇T, in which a wall point whose velocity points into the water takes in a value that
/// nothing prescribes, though nothing crosses the wall in the water's balance. Where the flow keeps such a velocity, at
/// the wall point beside a liquid boundary's end, that inflow without a value is a mode that grows without bound. At
/// the points of the walls through which no water passes the tracer is carried by the velocity less its part that
/// enters through the wall.
void TracerStep::carry_along_walls(const TracerProblem& tracer, const CarryingFlow& flow) {
  carrying_u_ = flow.u;
  carrying_v_ = flow.v;
  const MeshBoundary& edge = mesh_.boundary;
  for (int k = 0; k < mesh_.npbound; ++k) {
    if (tracer.conditions.limtra[k] != ConditionKind::neumann || (*flow.flbor)[k] != 0.0) continue;
    const int i = edge.nbor[k];
    const double outwards = flow.u[i] * edge.xnebor[k] + flow.v[i] * edge.ynebor[k];
    if (outwards >= 0.0) continue;
    carrying_u_[i] -= outwards * edge.xnebor[k];
    carrying_v_[i] -= outwards * edge.ynebor[k];
  }
}

/// The upwinding belongs to the test functions, so it weights the time derivative and both sources too. `xmul` is the
/// factor that the mass matrix already holds.
void TracerStep::upwind_mass(Matrix& mass, double xmul, const CarryingFlow& flow) const {
  make_general(mass, mesh_);
  if (options_.supg_option == SupgOption::classical)
    matrix<"M=M+TN">(mass, "MATVGR", elm_, elm_, {.xmul = xmul, .u = kx_, .v = ky_, .maskel = flow.maskel}, mesh_);
  if (options_.supg_option == SupgOption::modified)
    matrix<"M=M+TN">(mass, "MATVGR", elm_, elm_,
                     {.xmul = 0.5 * flow.dt * xmul, .u = flow.u, .v = flow.v, .maskel = flow.maskel}, mesh_);
}

/// Divides `term_` between the new time, with the weight `theta`, and the old.
void TracerStep::add_weighted_term(const Vector& old_value, double theta) {
  if (theta != 1.0) matvec<"X=X+CAY">({.x = right_side_, .a = term_, .y = old_value, .c = theta - 1.0}, mesh_);
  if (term_.offdiag_kind == OffDiagonalKind::general) make_general(system_, mesh_);
  om<"M=M+CN">({.m = system_, .n = term_, .c = theta}, mesh_);
}

/// The N scheme keeps each point within the old values of its neighbours and of the water that enters while the weight
/// of its own old value, its mass over the step less (1 − θ) times its advection coefficient, its diffusion and the
/// dilution by its sources and the rain, is not negative: without diffusion, up to a Courant number of 1/(1 − θ).
/// Beyond it the step takes the implicitation that brings the lowest weight to 0, for the advection, the diffusion and
/// the sources alike. The same implicitation at every point keeps what the scheme conserves; the system stays an
/// M-matrix whose rows sum to the mass over the step (with a diffusion that is one too), so the new values are a blend
/// of the old ones and of what enters, at any step.
double TracerStep::positive_implicitation(const TracerProblem& tracer, const CarryingFlow& flow) {
  if (system_.diag_kind != DiagonalKind::general || term_.diag_kind != DiagonalKind::general) return options_.theta;
  if (diffusion_ready_ && diffusion_.diag_kind != DiagonalKind::general) return options_.theta;
  // What the sources and the rain bring in, over the depth.
  masked_values_.fill(0.0);
  if (flow.supply.smh != nullptr) {
    const Vector& entering = entering_water(flow);
    os<"X=Y">({.x = masked_values_, .y = per_depth(entering, flow.supply.source_option == SourceOption::spread, flow)});
  }
  if (flow.supply.pluie != nullptr) {
    const Vector& rain = per_depth(at_own_points(*flow.supply.pluie, field_), true, flow);
    for (int i = 0; i < masked_values_.size(); ++i) masked_values_[i] += std::max(rain[i], 0.0);
  }
  os<"X=Y">({.x = field_, .y = system_.diag});
  os<"X=Y+Z">({.x = quotient_, .y = term_.diag, .z = masked_values_});
  if (diffusion_ready_) os<"X=X+Y">({.x = quotient_, .y = diffusion_.diag});
  parcom(field_, InterfaceMode::sum, mesh_);
  parcom(quotient_, InterfaceMode::sum, mesh_);
  // The prescribed points take their values whatever their rows say.
  for (int k = 0; k < mesh_.npbound; ++k)
    if (tracer.conditions.limtra[k] == ConditionKind::dirichlet) quotient_[mesh_.boundary.nbor[k]] = 0.0;
  double theta = options_.theta;
  for (int i = 0; i < field_.size(); ++i)
    if ((1.0 - theta) * quotient_[i] > field_[i]) theta = 1.0 - field_[i] / quotient_[i];
  return global_max(theta);
}

void TracerStep::add_diffusion(const TracerProblem& tracer) {
  if (diffusion_ready_)
    std::swap(term_, diffusion_);
  else
    build_diffusion(term_, tracer);
  diffusion_ready_ = false;
  // After an advection by edges the settings hold the implicitation at 0, which would leave the diffusion explicit:
  // stable only while DT times the diffusivity over the area of a point stays below about 2, and over a shallow bank
  // the depth weighting multiplies that by the ratio of the depths around it. Such an advection hands over the tracer
  // of the new time, so its diffusion is implicit: stable at any step and, with the lumped mass and the monotone
  // matrix, free of new extrema.
  // The characteristics and the PSI scheme hand over the advected tracer, and the mass of the step weights it: the
  // explicit share of the diffusion goes with it too. Taken from the tracer before the advection, that share moved the
  // difference of the two, which at a few cells' travel per step is the whole front, and took the tracer outside the
  // range of its inputs. Its weight of a point's own value, 1 − (1 − θ) DT times the diffusion coefficient over the
  // mass, turns negative once DT exceeds 1/(1 − θ) times the time the diffusion takes to cross the point; beyond it
  // the diffusion takes the implicitation that brings the lowest weight to 0.
  const bool advected = explicit_start_ != &tracer.old_value && !by_edges_;
  add_weighted_term(*explicit_start_, by_edges_ ? 1.0 : advected ? diffusion_implicitation(tracer) : theta_);
  const Discretisation side = ielbor(elm_);
  vector(wall_flux_, '=', "MASVEC", side, {.f = tracer.boundary.btbor, .maskel = tracer.conditions.masktr.wall}, mesh_);
  osdb<"X=X+Y">({.x = right_side_, .y = wall_flux_}, mesh_);
}

/// The lowest implicitation, from that of the settings, at which no point's own value weighs negatively in the explicit
/// share of the diffusion in `term_`. The same one at every point: the diffusion keeps what it conserves.
double TracerStep::diffusion_implicitation(const TracerProblem& tracer) {
  if (system_.diag_kind != DiagonalKind::general || term_.diag_kind != DiagonalKind::general) return theta_;
  os<"X=Y">({.x = field_, .y = system_.diag});
  os<"X=Y">({.x = quotient_, .y = term_.diag});
  parcom(field_, InterfaceMode::sum, mesh_);
  parcom(quotient_, InterfaceMode::sum, mesh_);
  for (int k = 0; k < mesh_.npbound; ++k)
    if (tracer.conditions.limtra[k] == ConditionKind::dirichlet) quotient_[mesh_.boundary.nbor[k]] = 0.0;
  double theta = theta_;
  for (int i = 0; i < field_.size(); ++i)
    if ((1.0 - theta) * quotient_[i] > field_[i]) theta = 1.0 - field_[i] / quotient_[i];
  return global_max(theta);
}

/// The diffusion, with the flux that the walls prescribe, into `into`.
void TracerStep::build_diffusion(Matrix& into, const TracerProblem& tracer) {
  const bool weighted = options_.diffusion_option == DiffusionOption::depth_weighted;
  if (weighted) {
    weighted_diffusivity_ = tracer.diffusivity;
    for (int k = 0; k < weighted_diffusivity_.columns(); ++k)
      ov<"X=XY">({.x = weighted_diffusivity_.column(k), .y = depth_});
  }
  constexpr double shallowest = 0.01;  // m: no division by a smaller depth
  const Vector* mask = diffusion_mask_;
  if (weighted) {
    // A point too shallow to divide by gets no diffusion. Its neighbours would still give it their tracer, which would
    // be lost, so the elements that hold such a point are left out.
    for (int e = 0; e < mesh_.nelem; ++e) {
      bool deep = mask == nullptr || (*mask)[e] != 0.0;
      for (int k = 0; k < 3; ++k) deep = deep && std::abs(depth_[mesh_.ikle(e, k)]) > shallowest;
      deep_[e] = deep ? 1.0 : 0.0;
    }
    mask = &deep_;
  }
  matrix<"M=N">(into, "MATDIF       MON", elm_, elm_,
                {.u = weighted ? weighted_diffusivity_ : tracer.diffusivity, .maskel = mask}, mesh_);
  if (weighted) {
    os<"X=1/Y">({.x = quotient_, .y = depth_}, zero_below(shallowest));
    make_general(into, mesh_);
    om<"M=DM">({.m = into, .d = quotient_}, mesh_);
  }
  const Discretisation side = ielbor(elm_);
  matrix<"M=M+N">(into, "FMATMA", side, side,
                  {.xmul = -1.0, .f = tracer.boundary.atbor, .maskel = tracer.conditions.masktr.wall}, mesh_);
}

/// The sources' water that enters, at the tracer's points: the net rate of the sources and sinks plus what the sinks
/// take, where positive.
const Vector& TracerStep::entering_water(const CarryingFlow& flow) {
  const Vector& smh = *flow.supply.smh;
  const Vector* withdrawn = flow.supply.withdrawn;
  const bool own = smh.elm() == elm_;
  for (int i = 0; i < (own ? entering_.size() : mesh_.npoin); ++i)
    entering_[i] = std::max(smh[i] + (withdrawn != nullptr ? (*withdrawn)[i] : 0.0), 0.0);
  if (!own) chgdis(entering_, Discretisation::linear, elm_, mesh_);
  return entering_;
}

const Vector& TracerStep::withdrawn_water(const CarryingFlow& flow) {
  const Vector& rate = at_own_points(*flow.supply.withdrawn, withdrawal_rate_);
  if (flow.supply.source_option != SourceOption::spread) return rate;
  vector(withdrawn_, '=', "MASVEC", elm_, {.f = rate, .maskel = flow.maskel}, mesh_);
  parcom(withdrawn_, InterfaceMode::sum, mesh_);
  return withdrawn_;
}

/// The tracer that the sinks took over the step: each point's water at its value of the new time, once what entered
/// has mixed into it.
double TracerStep::withdrawn_tracer(const TracerProblem& tracer, const CarryingFlow& flow) {
  const Vector& taken = withdrawn_water(flow);
  double sum = 0.0;
  for (int i = 0; i < taken.size(); ++i) {
    const double mass = taken[i] * tracer.value[i];
    sum += mesh_.parallel && i < mesh_.npoin ? mass * mesh_.parallel->fac[i] : mass;
  }
  return flow.dt * global_sum(sum);
}

/// A rate at the points, or its integral against each basis function, over the depth.
const Vector& TracerStep::per_depth(const Vector& rate, bool integrate, const CarryingFlow& flow) {
  if (integrate) vector(quotient_, '=', "MASVEC", elm_, {.f = rate, .maskel = flow.maskel}, mesh_);
  os<"X=Y/Z">({.x = quotient_, .y = integrate ? quotient_ : rate, .z = depth_}, zero_below(shallowest_divisor));
  return quotient_;
}

/// The implicit share of the dilution by water that enters at this rate.
void TracerStep::add_dilution(const Vector& rate) {
  os<"X=CY">({.x = quotient_, .y = rate, .c = theta_});
  om<"M=M+D">({.m = system_, .d = quotient_}, mesh_);
}

/// The value of the sources' water comes less (1 − θ) times the old value; a raised implicitation takes more of it.
/// Only the water that enters dilutes, all of it, however much a sink of the same point takes: what a sink withdraws
/// leaves each point that gives it at that point's value, and changes no concentration. Spread over the elements around
/// its node, a withdrawal would otherwise draw each neighbour toward the node's value, below anything that it holds
/// where the node's is the higher. After the characteristics and PSI, which hand over an advected tracer, the dilution
/// is wholly implicit and weighs the water W that enters over the step against the water that the point held before it,
/// its new water less W plus what the sinks took: the point takes the blend of the two at any step, which the sinks
/// then draw from, and with the mass lumped the step adds W times the source's value less the advected one, the water
/// that entered having brought the advected value with the point's new depth. Divided between the times, the dilution
/// weighed the advected value by the point's mass less (1 − θ) W, negative once a step brings 1/(1 − θ) times the
/// point's water, and the tracer tended to 1/θ times the source's value.
void TracerStep::add_water_sources(const TracerProblem& tracer, const CarryingFlow& flow) {
  const bool spread = flow.supply.source_option == SourceOption::spread;
  const Vector& entering = entering_water(flow);
  if (explicit_start_ == &tracer.old_value) {
    add_dilution(per_depth(entering, spread, flow));
    for (int i = 0; i < field_.size(); ++i)
      field_[i] = entering[i] * ((*tracer.source_value)[i] + (theta_ - options_.theta) * tracer.old_value[i]);
    os<"X=X+Y">({.x = right_side_, .y = per_depth(field_, spread, flow)});
    return;
  }
  // The water and the tracer that enter each point over the step; spread, both go to the node's neighbours too.
  for (int i = 0; i < field_.size(); ++i)
    field_[i] = entering[i] * ((*tracer.source_value)[i] + (1.0 - options_.theta) * tracer.old_value[i]);
  if (spread) {
    vector(quotient_, '=', "MASVEC", elm_, {.f = entering, .maskel = flow.maskel}, mesh_);
    vector(source_tracer_, '=', "MASVEC", elm_, {.f = field_, .maskel = flow.maskel}, mesh_);
    parcom(quotient_, InterfaceMode::sum, mesh_);
    parcom(source_tracer_, InterfaceMode::sum, mesh_);
  } else {
    os<"X=Y">({.x = quotient_, .y = entering});
    os<"X=Y">({.x = source_tracer_, .y = field_});
  }
  const Vector& h = at_own_points(flow.h, own_h_);
  const Vector* taken = flow.supply.withdrawn != nullptr ? &withdrawn_water(flow) : nullptr;
  vector(volumes_, '=', "MASBAS", elm_, {.maskel = flow.maskel}, mesh_);
  os<"X=Y">({.x = areas_, .y = volumes_});
  parcom(areas_, InterfaceMode::sum, mesh_);
  for (int i = 0; i < field_.size(); ++i) {
    const double water = flow.dt * quotient_[i];
    if (water <= 0.0 || areas_[i] <= 0.0) {
      field_[i] = 0.0;
      continue;
    }
    // What the point held before, as deep as the depths are divided by at least: where the water that entered left
    // the point, it holds the source's own.
    const double left = areas_[i] * h[i] - water + (taken != nullptr ? flow.dt * (*taken)[i] : 0.0);
    const double before = std::max(left, areas_[i] * shallowest_divisor);
    field_[i] = volumes_[i] * water / (before * flow.dt);
    right_side_[i] += field_[i] * source_tracer_[i] / quotient_[i];
  }
  om<"M=M+D">({.m = system_, .d = field_}, mesh_);
}

/// The water that an inlet's end carries across the wall segment beside it enters at the wall point, where no value
/// is prescribed: it brings the inlet's value there, as a source brings its own. The mixing is wholly implicit, so
/// that the point takes a blend of what it had and what enters, at any step: an explicit share would take away more
/// than the point holds once the step carries in more water than stands there.
void TracerStep::add_water_beside_inlets(const TracerProblem& tracer, const CarryingFlow& flow) {
  quotient_.fill(0.0);
  for (int k = 0; k < mesh_.npbound; ++k) {
    const int i = mesh_.boundary.nbor[k];
    const double entering = -(*flow.flbor)[k];
    if (entering <= 0.0 || tracer.conditions.limtra[k] != ConditionKind::neumann || std::abs(depth_[i]) <= 1e-3)
      continue;
    const std::optional<double> value = entering_value(tracer.conditions.limtra, tracer.boundary.tbor, k, mesh_);
    if (!value) continue;
    quotient_[i] += entering / depth_[i];
    right_side_[i] += entering / depth_[i] * *value;
  }
  om<"M=M+D">({.m = system_, .d = quotient_}, mesh_);
}

/// Rain brings its own value, and evaporation takes water and none of the tracer, which stays in the point. Both follow
/// the rest of the step, explicit over the new depth. The rain makes its share of the point's new water, the whole of
/// it at most, and that share takes the rain's value: a point that nothing flows through gains R dt times that value,
/// and a film that the rain alone has made holds it. As far as the point's depth falls over the step the water that
/// evaporates is its own, of the value that the step starts from. The rest was replaced by water that flowed in, and
/// its tracer is what that water brought: the advection, by the velocity at the point, gives the water that gathers on
/// a film the film's own value, and evaporation at that value would raise it by (h + E dt) / h at every step, without
/// bound. Weighted by the new time, evaporation would take from the point's own weight in its row and leave none where
/// the step empties the point. Where the step leaves a point less water than the depths are divided by, the tracer of
/// the water that evaporates stays on the bed, out of the water, and nothing brings it back. Returns that quantity.
double TracerStep::add_rain(const TracerProblem& tracer, const CarryingFlow& flow) {
  const Vector& rain = at_own_points(*flow.supply.pluie, field_);
  const Vector& start = *explicit_start_;
  const Vector& brought = value_flowing_in(tracer, flow);
  const Vector &h = at_own_points(flow.h, own_h_), &hn = at_own_points(flow.hn, own_hn_);
  vector(volumes_, '=', "MASBAS", elm_, {}, mesh_);
  double left_on_bed = 0.0;
  for (int i = 0; i < field_.size(); ++i) {
    const double fallen = flow.dt * std::max(rain[i], 0.0);
    if (fallen > 0.0) {
      const double share = h[i] > fallen ? fallen / h[i] : 1.0;
      field_[i] = share * (tracer.rain_value - start[i]) / flow.dt;
      continue;
    }
    const double taken = -flow.dt * std::min(rain[i], 0.0);
    const double own = std::clamp(hn[i] - h[i], 0.0, taken);
    const double left = own * start[i] + (taken - own) * brought[i];
    const bool holds = h[i] > shallowest_divisor;
    if (!holds) left_on_bed += volumes_[i] * left;
    field_[i] = holds ? left / (flow.dt * h[i]) : 0.0;
  }
  // Each point's own, over its own area, as the lumped mass and the balance weigh it: spread over the neighbours by the
  // consistent mass, the tracer that a thin film keeps would raise the deeper points beside it, which hold far more
  // water.
  vector(quotient_, '=', "MASBAS", elm_, {.maskel = flow.maskel}, mesh_);
  for (int i = 0; i < field_.size(); ++i) right_side_[i] += quotient_[i] * field_[i];
  return global_sum(left_on_bed);
}

/// The solve leaves a masked point out, and the rain that falls there makes its share of the film as anywhere else.
void TracerStep::rain_on_masked_points(const TracerProblem& tracer, const CarryingFlow& flow) {
  for (int i = 0; i < mesh_.npoin; ++i) {
    const double fallen = flow.dt * std::max((*flow.supply.pluie)[i], 0.0);
    if ((*flow.maskpt)[i] != 0.0 || fallen <= 0.0) continue;
    tracer.value[i] += (flow.h[i] > fallen ? fallen / flow.h[i] : 1.0) * (tracer.rain_value - tracer.value[i]);
  }
}

/// The value of the water that flows into each point over the step: those of the points and of the boundary that it
/// comes from, weighed by their discharges; at a point into which none flows, its own.
const Vector& TracerStep::value_flowing_in(const TracerProblem& tracer, const CarryingFlow& flow) {
  const Vector& start = *explicit_start_;
  segment_water_fluxes(segment_flux_, flow, flux_depth_, EdgeFluxOption::to_dominant, mesh_);
  inflow_.fill(0.0);
  brought_.fill(0.0);
  for (int s = 0; s < mesh_.nsegment; ++s) {
    const double q = segment_flux_[s];
    const int from = mesh_.segments.gloseg(s, q > 0.0 ? 0 : 1), to = mesh_.segments.gloseg(s, q > 0.0 ? 1 : 0);
    inflow_[to] += std::abs(q);
    brought_[to] += std::abs(q) * start[from];
  }
  for (int k = 0; k < mesh_.npbound; ++k) {
    const int i = mesh_.boundary.nbor[k];
    const double entering = -(*flow.flbor)[k];
    if (entering <= 0.0) continue;
    inflow_[i] += entering;
    brought_[i] +=
        entering * entering_value(tracer.conditions.limtra, tracer.boundary.tbor, k, mesh_).value_or(start[i]);
  }
  parcom(inflow_, InterfaceMode::sum, mesh_);
  parcom(brought_, InterfaceMode::sum, mesh_);
  for (int i = 0; i < mesh_.npoin; ++i) brought_[i] = inflow_[i] > 0.0 ? brought_[i] / inflow_[i] : start[i];
  return at_own_points(brought_, own_brought_);
}

void TracerStep::add_implicit_source(const Vector& coefficient, const CarryingFlow& flow) {
  matrix<"M=N">(term_, "MATMAS", elm_, elm_, {.xmul = -1.0, .maskel = flow.maskel}, mesh_);
  lump_partly(term_, options_.lumping, quotient_, mesh_);
  if (options_.advection && options_.scheme == supg) upwind_mass(term_, -1.0, flow);
  const Vector &rate = at_own_points(coefficient, field_), &h = at_own_points(flow.h, quotient_);
  const bool may_dry = options_.tidal_flats != TidalFlatsOption::none;
  for (int i = 0; i < field_.size(); ++i)
    field_[i] = rate[i] == 0.0 ? 0.0 : rate[i] / (may_dry ? std::max(h[i], 1e-4) : h[i]);
  make_general(term_, mesh_);
  om<"M=MD">({.m = term_, .d = field_}, mesh_);
  make_general(system_, mesh_);
  om<"M=M+N">({.m = system_, .n = term_}, mesh_);
}

/// The boundary conditions are kept up to date at the vertices only. The middle of a quadratic segment between two
/// prescribed points takes the mean of their values. A prescribed point that the water leaves takes, under the
/// characteristics, the value advected to it: what it prescribes is that of the water that enters. The water leaves
/// where the velocity at the start of the step carries it out, and also where the step's own flow does, as it does
/// from rest or where the tide turns.
PrescribedValues TracerStep::prescribed_values(const TracerProblem& tracer, const CarryingFlow& flow) {
  const std::vector<char>& marked = tracer.boundary.leaving;
  const auto leaving = [&](int k) {
    if (marked[k] != 0) return true;
    return flow.flbor != nullptr && (*flow.flbor)[k] > 0.0 && tracer.boundary.litbor[k] == BoundaryType::prescribed &&
           tracer.conditions.limtra[k] == ConditionKind::dirichlet;
  };
  bool leaves = false;
  for (int k = 0; k < std::ssize(marked) && !leaves; ++k) leaves = leaving(k);
  if (elm_ != Discretisation::quadratic && !leaves) return {tracer.boundary.tbor, tracer.conditions.limtra};
  imposed_values_ = tracer.boundary.tbor;
  for (int k = 0; k < std::ssize(marked); ++k)
    if (leaving(k)) imposed_values_[k] = tracer.advected[mesh_.boundary.nbor[k]];
  if (elm_ != Discretisation::quadratic) return {imposed_values_, tracer.conditions.limtra};
  imposed_kinds_ = tracer.conditions.limtra;
  imposed_kinds_.resize(2 * mesh_.npbound, ConditionKind::neumann);
  const auto imposed = [&](int k) { return imposed_kinds_[k] == ConditionKind::dirichlet; };
  for (int k = 0; k < mesh_.npbound && mesh_.npbound + k < imposed_values_.size(); ++k) {
    const int next = mesh_.boundary.next(k), middle = mesh_.npbound + k;
    if (next == k || !imposed(k) || !imposed(next)) continue;
    imposed_kinds_[middle] = ConditionKind::dirichlet;
    imposed_values_[middle] = 0.5 * (imposed_values_[k] + imposed_values_[next]);
  }
  return {imposed_values_, imposed_kinds_};
}

void TracerStep::guess_explicitly(Vector& value) {
  lump(quotient_, system_, mesh_);
  os<"X=Y">({.x = field_, .y = right_side_});
  parcom(quotient_, InterfaceMode::sum, mesh_);
  parcom(field_, InterfaceMode::sum, mesh_);
  os<"X=Y/Z">({.x = value, .y = field_, .z = quotient_}, zero_below(1e-6));
}

/// Sets the fluxes through the boundary, and returns what the implicit source has created.
double TracerStep::finish_fluxes(const TracerProblem& tracer, const CarryingFlow& flow) {
  for (int k = 0; k < mesh_.npbound; ++k) {
    const int i = mesh_.boundary.nbor[k];
    const double crossing = theta_ * tracer.value[i] + (1.0 - theta_) * tracer.old_value[i];
    const bool beside_inlet = (*flow.flbor)[k] < 0.0 && tracer.conditions.limtra[k] == ConditionKind::neumann;
    tracer.flbtra[k] =
        (*flow.flbor)[k] *
        (beside_inlet ? entering_value(tracer.conditions.limtra, tracer.boundary.tbor, k, mesh_).value_or(crossing)
                      : crossing);
  }
  if (tracer.implicit_source == nullptr) return 0.0;
  matvec<"X=AY">({.x = field_, .a = term_, .y = tracer.value}, mesh_);
  parcom(field_, InterfaceMode::sum, mesh_);
  return -flow.dt * (mesh_.parallel ? p_dots(field_, depth_, mesh_) : dots(field_, depth_));
}

}  // namespace quirval
