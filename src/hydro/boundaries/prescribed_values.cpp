#include "hydro/boundaries/prescribed_values.h"

#include <cmath>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "hydro/finite_volumes/boundary_states.h"
#include "library/elements/vectors/vector.h"
#include "library/objects/sums.h"

namespace quirval::hydro {
namespace {

constexpr double dry_inflow_depth = 0.001;  // m
constexpr double no_discharge = 1e-10;      // m³/s

constexpr Text few_elevations{.fr =
                                  "\nSL : COTES IMPOSEES EN NOMBRE INSUFFISANT\n     DANS LE FICHIER DES PARAMETRES\n"
                                  "     IL EN FAUT AU MOINS : {I6}",
                              .en =
                                  "\nSL: MORE PRESCRIBED ELEVATIONS ARE REQUIRED\n     IN THE PARAMETER FILE\n"
                                  "     AT LEAST {I6} MUST BE GIVEN"};
constexpr Text few_discharges{
    .fr =
        "\nQ : DEBITS IMPOSES\n    EN NOMBRE INSUFFISANT\n    DANS LE FICHIER DES PARAMETRES\n"
        "    IL EN FAUT AU MOINS : {I6}",
    .en = "\nQ : MORE PRESCRIBED FLOWRATES\n    ARE REQUIRED IN THE PARAMETER FILE\n    AT LEAST {I6} MUST BE GIVEN"};
constexpr Text few_velocities{
    .fr =
        "\nVIT : VITESSES IMPOSEES EN NOMBRE INSUFFISANT\n      DANS LE FICHIER DES PARAMETRES\n"
        "      IL EN FAUT AU MOINS : {I6}",
    .en =
        "\nVIT : MORE PRESCRIBED VELOCITIES ARE REQUIRED\n      IN THE PARAMETER FILE\n"
        "      AT LEAST {I6} MUST BE GIVEN"};
constexpr Text few_tracer_values{
    .fr =
        "\nTR : VALEURS IMPOSEES DU TRACEUR\n     EN NOMBRE INSUFFISANT\n     DANS LE FICHIER DES PARAMETRES\n"
        "     IL EN FAUT AU MOINS : {I6}",
    .en =
        "\nTR : MORE PRESCRIBED TRACER VALUES\n     ARE REQUIRED IN THE PARAMETER FILE\n"
        "     AT LEAST {I6} MUST BE GIVEN"};

double listed(const std::vector<double>& list, int place, const Text& too_short) {
  if (place >= std::ssize(list)) fail(too_short, place + 1);
  return list[place];
}

double root_of(double depth) { return std::sqrt(std::max(depth, 0.0)); }

}  // namespace

PrescribedBoundaries::PrescribedBoundaries(FlowState& state, const FlowSettings& settings, FlowFiles& files,
                                           const FlowHooks& hooks, const FeMesh& mesh)
    : settings_(settings),
      mesh_(mesh),
      state_(state),
      curves_(read_fic_curves(files[FlowFile::q2dmab], lists_, values_.liquid_boundary_count)),
      series_(files[FlowFile::q2dimp], liquid_boundaries_series, values_.liquid_boundary_count,
              settings.tracers.count()),
      study_tide_(hooks.read_tide(files, settings)),
      tides_(settings.tide, {settings.time.origin, settings.geometry.geographic_origin},
             {files[FlowFile::q2dhar], files[FlowFile::q2dbb1], files[FlowFile::q2dbb2]}, mesh),
      lowest_level_(values_.liquid_boundary_count),
      mean_level_(values_.liquid_boundary_count),
      takes_discharge_(values_.liquid_boundary_count),
      segment_mask_(state.conditions.mask.not_wall),
      outflow_(zero_vector("FLUX", Discretisation::boundary_linear, mesh.disc_table)) {}

void PrescribedBoundaries::bord() {
  if (std::ranges::count(lists_.velocity_profiles, VelocityProfile::root_of_virtual_depth) > 0) find_lowest_levels();
  if (spreads_by_level()) find_mean_levels();
  std::ranges::fill(takes_discharge_, 0);
  int tidal_point = 0;
  for (int k = 0; k < mesh_.npbound; ++k) {
    if (values_.numliq[k] == no_liquid_boundary) continue;
    if (values_.lihbor[k] == BoundaryType::prescribed) prescribe_level(k, tidal_point);
    if (values_.liubor[k] == BoundaryType::prescribed && is_given(lists_.prescribed_discharges)) shape_discharge(k);
    if (values_.liubor[k] == BoundaryType::prescribed_velocity && is_given(lists_.prescribed_velocities))
      prescribe_velocity(k);
    prescribe_tracers(k);
  }
  if (settings_.tide.on_boundaries())
    tides_.bord_tidal_bc(state_.clock.flow_time, state_.clock.flow_time_step, tidal_view(),
                         {values_.hbor, values_.ubor, values_.vbor}, {flow_.h, flow_.u, flow_.v});
  if (is_given(lists_.prescribed_discharges)) prescribe_discharges();

  if (flow_.u.elm() != Discretisation::quadratic) return;
  for (Vector* component : {&values_.ubor, &values_.vbor})
    for (int k = 0; k < mesh_.npbound; ++k)
      (*component)[mesh_.npbound + k] = 0.5 * ((*component)[k] + (*component)[mesh_.boundary.next(k)]);
}

void PrescribedBoundaries::tpxo_initial_state() {
  tides_.tpxo_initial_state(tidal_view(), {flow_.h, flow_.u, flow_.v});
}

tides::BoundaryView PrescribedBoundaries::tidal_view() const {
  const std::size_t count = mesh_.npbound;
  return {.nbor = mesh_.boundary.nbor.column(0).first(count),
          .lihbor = std::span(values_.lihbor).first(count),
          .liubor = std::span(values_.liubor).first(count),
          .numliq = values_.numliq,
          .bndcol = values_.bndcol,
          .zf = flow_.zf};
}

void PrescribedBoundaries::check_number(SeriesQuantity quantity, int boundary) const {
  constexpr std::array names{"SL", "Q", "VIT", "TR"};
  if (series_.has_file() && boundary >= most_series_items)
    fail("{} NOT PROGRAMMED FOR MORE THAN 99 BOUNDARIES", names[static_cast<int>(quantity)]);
}

std::optional<double> PrescribedBoundaries::from_file(SeriesQuantity quantity, int boundary, int tracer) {
  check_number(quantity, boundary);
  return series_.value(state_.clock, quantity, boundary, tracer);
}

/// `tidal_point` counts the points that have taken the study's tide so far.
double PrescribedBoundaries::sl(int boundary, int& tidal_point) {
  if (const auto level = from_file(SeriesQuantity::level, boundary)) return *level;
  const double level = listed(lists_.prescribed_elevations, boundary, few_elevations);
  return study_tide_ ? study_tide_->level(tidal_point++, state_.clock.flow_time) : level;
}

double PrescribedBoundaries::q(int boundary) {
  check_number(SeriesQuantity::discharge, boundary);
  const auto discharge = settings_.uses_finite_volumes()
                             ? series_.mean_discharge(state_.clock, boundary)
                             : series_.value(state_.clock, SeriesQuantity::discharge, boundary);
  return discharge ? *discharge : listed(lists_.prescribed_discharges, boundary, few_discharges);
}

double PrescribedBoundaries::vit(int boundary) {
  const auto velocity = from_file(SeriesQuantity::velocity, boundary);
  return velocity ? *velocity : listed(lists_.prescribed_velocities, boundary, few_velocities);
}

std::optional<double> PrescribedBoundaries::tr(int boundary, int tracer) {
  const auto value = from_file(SeriesQuantity::tracer, boundary, tracer);
  if (value || lists_.prescribed_tracers.empty()) return value;
  return listed(lists_.prescribed_tracers, tracer + boundary * settings_.tracers.count(), few_tracer_values);
}

void PrescribedBoundaries::find_lowest_levels() {
  std::ranges::fill(lowest_level_, 1e99);
  for (int k = 0; k < mesh_.npbound; ++k) {
    const int boundary = values_.numliq[k], node = mesh_.boundary.nbor[k];
    if (boundary != no_liquid_boundary)
      lowest_level_[boundary] = std::min(lowest_level_[boundary], flow_.zf[node] + flow_.h[node]);
  }
  for (double& level : lowest_level_) level = global_min(level);
}

/// Over the points of each liquid boundary that are wet; a boundary without any keeps 1e99.
void PrescribedBoundaries::find_mean_levels() {
  std::vector<double> sums(mean_level_.size(), 0.0);
  std::vector<int> counts(mean_level_.size(), 0);
  for (int k = 0; k < mesh_.npbound; ++k) {
    const int boundary = values_.numliq[k], node = mesh_.boundary.nbor[k];
    if (boundary == no_liquid_boundary || flow_.h[node] < dry_inflow_depth) continue;
    sums[boundary] += flow_.zf[node] + flow_.h[node];
    ++counts[boundary];
  }
  for (std::size_t boundary = 0; boundary < mean_level_.size(); ++boundary) {
    const int count = global_sum(counts[boundary]);
    mean_level_[boundary] = count > 0 ? global_sum(sums[boundary]) / count : 1e99;
  }
}

bool PrescribedBoundaries::spreads_by_level() const {
  return !settings_.uses_finite_volumes() && is_given(lists_.prescribed_discharges);
}

void PrescribedBoundaries::prescribe_level(int k, int& tidal_point) {
  if (study_tide_ && !study_tide_->takes_level(k)) return;
  const int boundary = values_.numliq[k], node = mesh_.boundary.nbor[k];
  const bool follows_curve = lists_.stage_discharge_option(boundary) == 1;
  if (!follows_curve && !is_given(lists_.prescribed_elevations)) return;
  const double level = follows_curve
                           ? stage_discharge_level(curves_[boundary], state_.fluxes.boundary_discharge[boundary],
                                                   flow_.zf[node] + flow_.h[node])
                           : sl(boundary, tidal_point);
  values_.hbor[k] = flow_.h[node] = std::max(level - flow_.zf[node], 0.0);
}

/// An inward normal velocity of that size. At a corner with a wall the finite volumes let water through the half of the
/// point's cell that lies along the boundary, and the velocity goes along that half's normal.
void PrescribedBoundaries::set_profile(int k, double size) {
  double nx = mesh_.boundary.xnebor[k], ny = mesh_.boundary.ynebor[k];
  if (settings_.uses_finite_volumes())
    if (const auto end = boundary_end(state_, mesh_.boundary, k); end && end->conditions_of == k)
      nx = end->liquid.normal.x, ny = end->liquid.normal.y;
  values_.ubor[k] = -nx * size;
  values_.vbor[k] = -ny * size;
}

void PrescribedBoundaries::prescribe_velocity(int k) {
  const int boundary = values_.numliq[k];
  const VelocityProfile profile = lists_.velocity_profile(boundary);
  if (profile == VelocityProfile::constant_normal) {
    set_profile(k, vit(boundary));
  } else if (profile == VelocityProfile::normal_from_file) {
    set_profile(k, values_.ubor(k, 1));
  } else if (profile == VelocityProfile::components_from_file) {
    values_.ubor[k] = values_.ubor(k, 1);
    values_.vbor[k] = values_.vbor(k, 1);
  }
}

/// Gives the velocity its shape only: `debimp` scales it.
void PrescribedBoundaries::shape_discharge(int k) {
  const int boundary = values_.numliq[k], node = mesh_.boundary.nbor[k];
  switch (lists_.velocity_profile(boundary)) {
    case VelocityProfile::constant_normal: set_profile(k, 1.0); break;
    case VelocityProfile::components_from_file:
    case VelocityProfile::normal_from_file: prescribe_velocity(k); break;
    case VelocityProfile::root_of_depth: set_profile(k, root_of(flow_.h[node])); break;
    case VelocityProfile::root_of_virtual_depth: set_profile(k, root_of(lowest_level_[boundary] - flow_.zf[node]));
  }
  if (flow_.h[node] < dry_inflow_depth) {
    values_.ubor[k] = values_.vbor[k] = 0.0;
  } else if (spreads_by_level() && mean_level_[boundary] < 1e98) {
    // The discharge of each point follows the depth under the boundary's mean level, not its own depth: a point
    // whose depth rose would otherwise draw more water in, and so rise further, from one step to the next.
    const double share = std::max(mean_level_[boundary] - flow_.zf[node], 0.0) / flow_.h[node];
    values_.ubor[k] *= share;
    values_.vbor[k] *= share;
  }
  flow_.u[node] = values_.ubor[k];
  flow_.v[node] = values_.vbor[k];
  takes_discharge_[boundary] = 1;
}

void PrescribedBoundaries::prescribe_tracers(int k) {
  for (int tracer = 0; tracer < std::ssize(state_.tracers); ++tracer) {
    TracerBoundaryValues& values = state_.tracers[tracer].boundary;
    if (values.litbor[k] != BoundaryType::prescribed) continue;
    if (const auto value = tr(values_.numliq[k], tracer)) values.tbor[k] = *value;
  }
}

void PrescribedBoundaries::prescribe_discharges() {
  for (int middle = mesh_.npbound; middle < std::ssize(values_.liubor); ++middle) {
    if (values_.liubor[middle] != BoundaryType::prescribed) continue;
    const int k = middle - mesh_.npbound, next = mesh_.boundary.next(k), node = mesh_.boundary.nbor[middle];
    flow_.u[node] = 0.5 * (values_.ubor[k] + values_.ubor[next]);
    flow_.v[node] = 0.5 * (values_.vbor[k] + values_.vbor[next]);
  }
  for (int boundary = 0; boundary < values_.liquid_boundary_count; ++boundary)
    if (global_max(takes_discharge_[boundary]) == 1) debimp(q(boundary), boundary);
}

/// What the velocities of one boundary carry out of the domain, m³/s, as the finite elements pass it: along its
/// segments.
double PrescribedBoundaries::segment_outflow(int boundary) {
  const Vector& not_wall = state_.conditions.mask.not_wall;
  segment_mask_.fill(0.0);
  for (int k = 0; k < mesh_.npbound; ++k)
    if (values_.numliq[k] == boundary) segment_mask_[k] = not_wall[k];
  vector(outflow_, '=', "FLUBDF", Discretisation::boundary_linear,
         {.f = flow_.h, .u = flow_.u, .v = flow_.v, .maskel = segment_mask_}, mesh_);
  return ixor_sum(outflow_);
}

/// The same as the finite volumes pass it: each point of the boundary through the face of its own cell, with the depth
/// of the cell; at a corner with a wall, through the half of the corner's cell that lies along the boundary, with the
/// corner's depth and the velocity of the boundary point whose conditions hold there.
double PrescribedBoundaries::face_outflow(int boundary) const {
  const MeshBoundary& contour = mesh_.boundary;
  double outflow = 0.0;
  for (int k = 0; k < mesh_.npbound; ++k) {
    if (const auto end = boundary_end(state_, contour, k)) {
      const int j = end->conditions_of;
      const auto& [node, normal, length] = end->liquid;
      if (values_.numliq[j] == boundary)
        outflow += flow_.h[node] * length * (values_.ubor[j] * normal.x + values_.vbor[j] * normal.y);
    } else if (values_.numliq[k] == boundary) {
      const double nx = contour.xnebor(k, PointNormal::scaled), ny = contour.ynebor(k, PointNormal::scaled);
      outflow += flow_.h[contour.nbor[k]] * (values_.ubor[k] * nx + values_.vbor[k] * ny);
    }
  }
  return outflow;
}

/// Scales the velocities of one boundary so that they bring in the discharge, m³/s.
void PrescribedBoundaries::debimp(double discharge, int boundary) {
  const MeshBoundary& contour = mesh_.boundary;
  double carried = -global_sum(settings_.uses_finite_volumes() ? face_outflow(boundary) : segment_outflow(boundary));
  if (std::abs(carried) < no_discharge) {
    if (std::abs(discharge) > no_discharge)
      fail({.fr = "DEBIMP : PROBLEME SUR LA FRONTIERE {I6}\n         DONNER UN PROFIL DE VITESSES        \n"
                  "         DANS LE FICHIER DES CONDITIONS AUX LIMITES\n         OU VERIFIER LES HAUTEURS D'EAU",
            .en = "DEBIMP : PROBLEM ON BOUNDARY NUMBER {I6}\n         GIVE A VELOCITY PROFILE  \n"
                  "         IN THE BOUNDARY CONDITIONS FILE\n         OR CHECK THE WATER DEPTHS"},
           boundary + 1);
    carried = 1.0;
  }
  for (int k = 0; k < mesh_.npbound; ++k) {
    if (values_.numliq[k] != boundary) continue;
    flow_.u[contour.nbor[k]] = values_.ubor[k] *= discharge / carried;
    flow_.v[contour.nbor[k]] = values_.vbor[k] *= discharge / carried;
  }
}

}  // namespace quirval::hydro
