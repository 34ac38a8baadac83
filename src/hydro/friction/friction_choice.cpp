/*
 * Turns friction laws, roughnesses and the present flow into the bottom coefficients `cf` and the
 * friction of the boundary points. The constructor settles which law and parameters hold where,
 * from the settings or from the zones of a data file. `friction_choice` then samples depth and
 * speed into buffers, evaluates the laws on them, and adds vegetation and rough walls.
 * `wall_friction` turns the wall coefficients into friction velocities; in the rough regime it
 * reads the `cfbor` that `friction_choice` writes, so it must follow that call to see the present
 * depth.
 */
#include "hydro/friction/friction_choice.h"

#include <array>
#include <cmath>
#include <span>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "hydro/friction/friction_laws.h"
#include "hydro/friction/zone_file.h"
#include "library/mesh/field_ops.h"
#include "library/objects/sums.h"

namespace quirval::hydro {
namespace {

constexpr double least_depth = 1e-4;  // m
constexpr double least_speed = 1e-6;  // m/s

/// The friction velocity over the speed, at the distance `y` from a smooth wall.
double smooth_wall_ratio(double speed, double y, double viscosity) {
  // The ratio appears on both sides of the log law, so it is iterated from a guess, with a fixed
  // five updates and no convergence test.
  double ratio = 0.06;
  for (int update = 0; update < 5; ++update) {
    const double y_plus = ratio * speed * y / viscosity;
    // Below y+ = 30 a constant replaces the log law, which also keeps still water, where y+ = 0,
    // away from log(0). With a Kármán constant of 0.41 the branches meet: 1 / (ln 30 / 0.41 + 5.5)
    // = 0.0725.
    ratio = y_plus < 30.0 ? 0.0725 : 1.0 / (std::log(y_plus) / karman_constant + 5.5);
  }
  return ratio;
}

}  // namespace

// `depth_` and `speed_` are built from `cf` for its size and discretisation; `sample_flow`
// overwrites their values before a law reads them. The stem arrays stay empty without vegetation,
// so code that indexes them must test that option first.
FrictionChoice::FrictionChoice(FlowState& state, const FlowSettings& settings, FlowFiles& files, const FlowHooks& hooks,
                               const FeMesh& mesh)
    : settings_(settings),
      mesh_(mesh),
      ndefma_(state.friction.cf.size(), options_.ndef),
      linddp_(options_.vegetation_friction ? ndefma_.size() : 0, options_.vegetation_diameter),
      lindsp_(linddp_.size(), options_.vegetation_spacing),
      kfro_b_(mesh.npbound, options_.wall_friction_law),
      ndef_b_(mesh.npbound, options_.ndef),
      depth_(state.friction.cf),
      speed_(state.friction.cf),
      wall_depth_(mesh.npbound),
      wall_speed_(mesh.npbound) {
  FrictionFields& friction = state.friction;
  if (!options_.friction_data) {
    friction_uniform_law(friction);
    return;
  }
  // The order matters: the zones write `chestr`, the hook may then change it at the mesh points,
  // and the extension comes last so that the averaged points include that change.
  friction_zones_setup(friction, files, hooks);
  hooks.mesh.strche(state.flow.zf.column(0).first(mesh.npoin), friction.chestr.column(0).first(mesh.npoin));
  extend_zones(friction, state.flow.h.elm());
}

void FrictionChoice::friction_uniform_law(FrictionFields& friction) const {
  std::ranges::fill(friction.nkfrot, options_.friction_law);
  if (options_.wall_turbulence_regime != WallRegime::rough) return;
  // Haaland's wall law takes the bottom roughness of the same node. Otherwise the uniform value
  // applies only if `chbord` is zero on all processes: squares cannot cancel, and the global sum
  // makes every process take the same branch.
  if (options_.wall_friction_law == FrictionLaw::haaland)
    for (int k = 0; k < mesh_.npbound; ++k) friction.chbord[k] = friction.chestr[mesh_.boundary.nbor[k]];
  else if (global_sum(dots(friction.chbord, friction.chbord)) == 0.0)
    friction.chbord.fill(options_.wall_roughness);
}

void FrictionChoice::friction_zones_setup(FrictionFields& friction, FlowFiles& files, const FlowHooks& hooks) {
  FileDescriptor& data = files[FlowFile::q2dcof];
  if (!data.is_named()) fail({.fr = "PAS DE FICHIER DE DONNEES POUR LE FROTTEMENT", .en = "NO FRICTION DATA FILE"});
  const std::vector<FrictionZone> zones = read_friction_data_file(data.text_input(), data.file_path, settings_);
  std::vector<int> kfropt(mesh_.npoin, no_friction_zone);
  hooks.friction_user(kfropt, files[FlowFile::q2dfo1], mesh_);
  // From here on `kfropt` indexes `zones` directly, so every mesh point must have ended up with a
  // valid index.
  locate_friction_zones(kfropt, zones, mesh_);

  for (int node = 0; node < mesh_.npoin; ++node) {
    const FrictionZone& zone = zones[kfropt[node]];
    friction.nkfrot[node] = zone.bottom.law;
    friction.chestr[node] = zone.bottom.rcoef;
    ndefma_[node] = zone.bottom.ndef;
    if (options_.vegetation_friction) {
      linddp_[node] = zone.stems.dp;
      lindsp_[node] = zone.stems.sp;
    }
  }
  if (options_.wall_turbulence_regime != WallRegime::rough) return;
  for (int k = 0; k < mesh_.npbound; ++k) {
    const ZoneLaw& wall = zones[kfropt[mesh_.boundary.nbor[k]]].wall;
    kfro_b_[k] = wall.law;
    friction.chbord[k] = wall.rcoef;
    ndef_b_[k] = wall.ndef;
  }
}

// The zones fill mesh points only. Where `cf` has more points than a linear depth, this derives
// the laws and parameters of the added ones from the vertices.
void FrictionChoice::extend_zones(FrictionFields& friction, Discretisation depth_elm) {
  using enum Discretisation;
  const Discretisation elm = friction.cf.elm();
  if (elm == depth_elm) return;
  if (depth_elm == linear && elm == quasi_bubble) return friction_quasi_bubble(friction);
  if (depth_elm == linear && elm == quadratic) return friction_quadratic(friction);
  fail("FRICTION_CHOICE::DISCRETISATION NOT IMPLEMENTED.\nCF%ELM, H%ELM: {} {}", elm, depth_elm);
}

/// Coefficients of different laws must not be mixed, so only vertices that share a law are averaged.
void FrictionChoice::friction_quasi_bubble(FrictionFields& friction) {
  const std::vector<FrictionLaw>& law = friction.nkfrot;
  for (int element = 0; element < mesh_.nelem; ++element) {
    const int a = mesh_.ikle(element, 0), b = mesh_.ikle(element, 1), c = mesh_.ikle(element, 2);
    const int centre = mesh_.npoin + element;
    // With one law and roughnesses 30, 40 and 50 the centre gets 40; if the third vertex has
    // another law, it gets 35 and the law of the first two.
    if (law[a] == law[b] && law[b] == law[c])
      take_mean(friction, centre, {a, b, c});
    else if (law[a] == law[b])
      take_mean(friction, centre, {a, b});
    else if (law[b] == law[c])
      take_mean(friction, centre, {b, c});
    else
      take_mean(friction, centre, {a});
  }
}

void FrictionChoice::friction_quadratic(FrictionFields& friction) {
  for (int element = 0; element < mesh_.nelem; ++element) {
    for (int side = 0; side < 3; ++side) {
      const int start = mesh_.ikle(element, side), end = mesh_.ikle(element, next_vertex(side));
      const bool same_law = friction.nkfrot[start] == friction.nkfrot[end];
      // Across a change of law the start vertex is passed twice, so the mean is its own value: (v
      // + v) / 2 = v.
      take_mean(friction, mesh_.ikle(element, 3 + side), {start, same_law ? end : start});
    }
  }
}

// The point takes the law of the first vertex listed, so the list must not be empty and its
// vertices must share that law.
void FrictionChoice::take_mean(FrictionFields& friction, int point, std::initializer_list<int> vertices) {
  friction.nkfrot[point] = friction.nkfrot[*vertices.begin()];
  const std::array columns{friction.chestr.data(), ndefma_.data(), linddp_.data(), lindsp_.data()};
  const int count = options_.vegetation_friction ? 4 : 2;  // no stems without vegetation
  for (double* const values : std::span(columns).first(count)) {
    double sum = 0.0;
    for (const int vertex : vertices) sum += values[vertex];
    values[point] = sum / static_cast<double>(vertices.size());
  }
}

// The zones are extended again on each call, so that a `chestr` changed since the last one also
// reaches the added points.
void FrictionChoice::friction_choice(FrictionFields& friction, const FlowFields& flow) {
  if (options_.friction_data) extend_zones(friction, flow.h.elm());
  // No friction and Chézy's law read neither the depth nor the speed; vegetation reads both, rough walls both at the
  // boundary points only.
  const FrictionLaw law = options_.friction_law;
  const bool sampled =
      options_.friction_data || options_.vegetation_friction || (law != FrictionLaw::none && law != FrictionLaw::chezy);
  if (sampled) sample_flow(flow);
  friction.cube_roots.fit(friction.cf.size());
  // The depth is passed twice: once as the distance from the wall, which for the bottom is the
  // depth itself, and once as the depth.
  const FrictionInputs bottom{friction.chestr,     depth_, depth_, speed_, ndefma_, settings_.forcing.gravity,
                              &friction.cube_roots};
  if (options_.friction_data)
    friction_by_zones(friction.cf, friction.nkfrot, bottom);
  else
    friction_law_coefficient(friction.cf, 0, friction.cf.size(), options_.friction_law, bottom);
  // This must follow the law, since the stems' drag is computed from the bottom's `cf` and then
  // added to it.
  if (options_.vegetation_friction) add_vegetation(friction.cf);
  if (options_.wall_turbulence_regime == WallRegime::rough) update_walls(friction, flow, sampled);
}

// When the discretisations differ, only the vertex depths are copied and the other points are
// interpolated. The floor comes after that, so that it holds at interpolated points too.
void FrictionChoice::sample_flow(const FlowFields& flow) {
  const bool alike = flow.h.elm() == depth_.elm();
  std::copy_n(flow.h.begin(), alike ? depth_.size() : mesh_.npoin, depth_.begin());
  if (!alike && depth_.elm() != Discretisation::linear) chgdis(depth_, Discretisation::linear, depth_.elm(), mesh_);
  // Nikuradse's law bounds its own logarithm.
  if (options_.friction_data || options_.friction_law != FrictionLaw::nikuradse)
    bound_vector(depth_, {.min = least_depth});
  for (int i = 0; i < speed_.size(); ++i) speed_[i] = sampled_speed(flow, i);
}

// The floor keeps the speed above zero in still water, for the formulas that divide by it.
double FrictionChoice::sampled_speed(const FlowFields& flow, int point) {
  return std::max(std::sqrt(flow.u[point] * flow.u[point] + flow.v[point] * flow.v[point]), least_speed);
}

void FrictionChoice::add_vegetation(Vector& cf) const {
  for (int i = 0; i < cf.size(); ++i) {
    const Stems stems{linddp_[i], lindsp_[i]};
    const auto drag = vegetation_friction(speed_[i], depth_[i], cf[i], settings_.forcing.gravity, stems);
    // If `vegetation_friction` yields no value, a drag from the stem density stands in. A depth of
    // 1 m with stems of 0.01 m spaced 0.1 m apart gives 0.75 · 1 · 0.01 / 0.01 = 0.75, so `cf`
    // grows by 1.5.
    cf[i] += 2.0 * (drag ? *drag : 0.75 * depth_[i] * stems.dp / (stems.sp * stems.sp));
  }
}

/// The depth and speed at the boundary points, sampled with the rest or, when no law reads them, here: bounded then
/// as `sample_flow` bounds them for every law but Nikuradse's.
void FrictionChoice::update_walls(FrictionFields& friction, const FlowFields& flow, bool sampled) {
  for (int k = 0; k < mesh_.npbound; ++k) {
    const int node = mesh_.boundary.nbor[k];
    const double h = flow.h[node];
    // The outer floor is needed for sampled depths as well, because `sample_flow` leaves them
    // unbounded under a uniform Nikuradse law.
    wall_depth_[k] = std::max(sampled ? depth_[node] : (h > least_depth ? h : least_depth), least_depth);
    wall_speed_[k] = sampled ? speed_[node] : sampled_speed(flow, node);
  }
  // No cube roots are passed: that table is indexed by the points of `cf`, while these arrays are
  // indexed by boundary point.
  friction_by_zones(
      friction.cfbor, kfro_b_,
      {friction.chbord, mesh_.boundary.disbor, wall_depth_, wall_speed_, ndef_b_, settings_.forcing.gravity});
}

void wall_friction(FlowState& state, const FlowSettings& settings, const FeMesh& mesh) {
  const WallRegime regime = settings.friction.wall_turbulence_regime;
  if (regime != WallRegime::smooth && regime != WallRegime::rough)
    fail({.fr = "WALL_FRICTION : REGIME DE TURBULENCE INCONNU :{I6}",
          .en = "WALL_FRICTION: UNKNOWN TURBULENCE MODEL : {I6}"},
         regime);
  // Without a positive diffusivity the viscosity of water is used, since y+ divides by it.
  const double diffusivity = settings.turbulence.velocity_diffusivity;
  const double viscosity = diffusivity > 0.0 ? diffusivity : water_viscosity;

  FrictionFields& friction = state.friction;
  for (int k = 0; k < mesh.npbound; ++k) {
    const int node = mesh.boundary.nbor[k];
    const double speed = std::hypot(state.flow.un[node], state.flow.vn[node]);
    // The coefficient is 2 (u* / U)², hence the root of its half: `cfbor` = 0.005 gives a ratio of
    // 0.05, and at 2 m/s `aubor` = −2 · 0.05² = −0.005.
    const double ratio = regime == WallRegime::rough
                             ? std::sqrt(0.5 * friction.cfbor[k])
                             : smooth_wall_ratio(speed, wall_distance_share * mesh.boundary.disbor[k], viscosity);
    friction.uetuta[k] = ratio;
    friction.aubor[k] = state.conditions.segment_limpro.u[k] == ConditionKind::neumann ? -speed * ratio * ratio : 0.0;
  }
  if (state.flow.un.elm() != Discretisation::quadratic) return;
  // The points after the first `npbound` lie between two boundary points and take their mean. This
  // needs its own loop, because `next(k)` may not have been set yet in the one above.
  for (int k = 0; k < mesh.npbound; ++k)
    friction.aubor[mesh.npbound + k] = 0.5 * (friction.aubor[k] + friction.aubor[mesh.boundary.next(k)]);
}

}  // namespace quirval::hydro
