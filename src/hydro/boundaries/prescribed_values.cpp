#include "hydro/boundaries/prescribed_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "hydro/boundaries/boundary_types.h"
#include "hydro/finite_volumes/boundary_states.h"
#include "hydro/monitoring/water_balance.h"
#include "library/elements/vectors/vector.h"
#include "library/friction_law.h"
#include "library/objects/sums.h"
#include "library/objects/vector_ops.h"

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

/// Stops the run: an outgoing discharge, m³/s, takes the water that is left beside its boundary, and more.
[[noreturn]] void run_out(int boundary, double let_out, double discharge) {
  fail({.fr = "DEBIMP : LA FRONTIERE {I6} NE LAISSE SORTIR QUE {F10.3} M3/S\n"
              "         DES {F10.3} M3/S IMPOSES : L'EAU S'Y EPUISE",
        .en = "DEBIMP : BOUNDARY NUMBER {I6} LETS OUT ONLY {F10.3} M3/S\n"
              "         OF THE {F10.3} M3/S PRESCRIBED: THE WATER BESIDE IT HAS RUN OUT"},
       boundary + 1, let_out, discharge);
}

}  // namespace

PrescribedBoundaries::PrescribedBoundaries(FlowState& state, const FlowSettings& settings, FlowFiles& files,
                                           const FlowHooks& hooks, const FeMesh& mesh)
    : settings_(settings),
      mesh_(mesh),
      state_(state),
      curves_(read_fic_curves(files[FlowFile::q2dmab], lists_, values_.liquid_boundary_count)),
      series_(files[FlowFile::q2dimp], liquid_boundaries_series, values_.liquid_boundary_count,
              settings.tracers.count(), {.fr = "FRONTIERES LIQUIDES", .en = "LIQUID BOUNDARIES"}),
      study_tide_(hooks.read_tide(files, settings)),
      tides_(settings.tide, {settings.time.origin, settings.geometry.geographic_origin},
             {files[FlowFile::q2dhar], files[FlowFile::q2dbb1], files[FlowFile::q2dbb2]}, mesh),
      lowest_level_(values_.liquid_boundary_count),
      lowest_wet_level_(values_.liquid_boundary_count),
      wet_rise_(values_.liquid_boundary_count),
      along_(mesh.npbound),
      takes_discharge_(values_.liquid_boundary_count),
      entering_widths_(values_.liquid_boundary_count),
      outgoing_(values_.liquid_boundary_count),
      asked_outflow_(values_.liquid_boundary_count),
      segment_mask_(state.conditions.mask.not_wall),
      outflow_(zero_vector("FLUX", Discretisation::boundary_linear, mesh.disc_table)),
      end_u_(outflow_),
      end_v_(outflow_),
      flux_depth_(state.flow.h),
      inner_neighbours_(mesh.npbound),
      velocity_in_file_(values_.liquid_boundary_count),
      outlet_u_(mesh.npbound),
      outlet_v_(mesh.npbound),
      raised_share_(mesh.npbound, 1.0) {
  for (int k = 0; k < mesh.npbound; ++k)
    if (values_.numliq[k] != no_liquid_boundary && values_.liubor[k] == BoundaryType::prescribed_velocity &&
        (values_.ubor(k, 1) != 0.0 || values_.vbor(k, 1) != 0.0))
      velocity_in_file_[values_.numliq[k]] = 1;
  std::vector<int> on_boundary(mesh.npoin, -1);
  for (int k = 0; k < mesh.npbound; ++k) on_boundary[mesh.boundary.nbor[k]] = k;
  for (int e = 0; e < mesh.nelem; ++e)
    for (int a = 0; a < 3; ++a) {
      const int k = on_boundary[mesh.ikle(e, a)];
      if (k < 0 || values_.numliq[k] == no_liquid_boundary) continue;
      for (int b = 0; b < 3; ++b) {
        const int other = mesh.ikle(e, b), j = on_boundary[other];
        if (b == a || (j >= 0 && values_.numliq[j] == values_.numliq[k])) continue;
        if (std::ranges::find(inner_neighbours_[k], other) == inner_neighbours_[k].end())
          inner_neighbours_[k].push_back(other);
      }
    }
  find_along();
}

/// Places each point of a liquid boundary along the line that its points follow most closely, through their middle.
void PrescribedBoundaries::find_along() {
  const int count = values_.liquid_boundary_count;
  std::vector<double> n(count), sx(count), sy(count), sxx(count), sxy(count), syy(count);
  for (int k = 0; k < mesh_.npbound; ++k) {
    const int boundary = values_.numliq[k], node = mesh_.boundary.nbor[k];
    if (boundary == no_liquid_boundary) continue;
    const double x = mesh_.x[node], y = mesh_.y[node];
    n[boundary] += 1, sx[boundary] += x, sy[boundary] += y;
    sxx[boundary] += x * x, sxy[boundary] += x * y, syy[boundary] += y * y;
  }
  std::vector<double> cx(count), cy(count), cos_axis(count), sin_axis(count);
  for (int b = 0; b < count; ++b) {
    const double points = std::max(global_sum(n[b]), 1.0);
    cx[b] = global_sum(sx[b]) / points, cy[b] = global_sum(sy[b]) / points;
    const double cxx = global_sum(sxx[b]) / points - cx[b] * cx[b], cxy = global_sum(sxy[b]) / points - cx[b] * cy[b],
                 cyy = global_sum(syy[b]) / points - cy[b] * cy[b];
    const double angle = 0.5 * std::atan2(2 * cxy, cxx - cyy);
    cos_axis[b] = std::cos(angle), sin_axis[b] = std::sin(angle);
  }
  for (int k = 0; k < mesh_.npbound; ++k) {
    const int boundary = values_.numliq[k], node = mesh_.boundary.nbor[k];
    if (boundary == no_liquid_boundary) continue;
    along_[k] =
        (mesh_.x[node] - cx[boundary]) * cos_axis[boundary] + (mesh_.y[node] - cy[boundary]) * sin_axis[boundary];
  }
}

std::vector<double> highest_rises(const std::function<std::vector<double>(const std::vector<double>&)>& heights,
                                  const std::vector<double>& spans, const std::vector<double>& ranges) {
  const std::size_t count = spans.size();
  // The search starts from the rise that spans the range over the distance from the middle to the furthest point,
  // and doubles until the summit lies within: it is at or below a rise where the height falls from half of it to
  // all of it. Points that all stood at one place along the boundary would let the line rise without end.
  std::vector<double> bound(count), scaled(count), half(count);
  for (std::size_t b = 0; b < count; ++b) bound[b] = ranges[b] > 0.0 && spans[b] > 0.0 ? ranges[b] / spans[b] : 0.0;
  const auto beyond = [&](int side) {
    for (std::size_t b = 0; b < count; ++b) scaled[b] = side * bound[b], half[b] = 0.5 * side * bound[b];
    const std::vector<double> whole = heights(scaled), halfway = heights(half);
    std::vector<char> outside(count);
    for (std::size_t b = 0; b < count; ++b)
      outside[b] = bound[b] > 0.0 && bound[b] < 0.25 * std::numeric_limits<double>::max() && whole[b] > halfway[b];
    return outside;
  };
  for (bool doubled = true; doubled;) {
    doubled = false;
    const std::vector<char> above = beyond(1), below = beyond(-1);
    for (std::size_t b = 0; b < count; ++b)
      if (above[b] || below[b]) bound[b] *= 2, doubled = true;
  }
  // A golden section closes in on the summit until the height that it leaves unknown, the width of the search times
  // the distance to the furthest point, is a billionth of the range.
  constexpr double golden = 0.6180339887498949;
  std::vector<double> low(count), high(count), left(count), right(count), probe(count);
  for (std::size_t b = 0; b < count; ++b) {
    low[b] = -bound[b], high[b] = bound[b];
    left[b] = high[b] - golden * (high[b] - low[b]);
    right[b] = low[b] + golden * (high[b] - low[b]);
  }
  const auto open = [&] {
    for (std::size_t b = 0; b < count; ++b)
      if (bound[b] > 0.0 && (high[b] - low[b]) * spans[b] > 1e-9 * ranges[b]) return true;
    return false;
  };
  std::vector<double> at_left = heights(left), at_right = heights(right);
  std::vector<char> rose(count);
  while (open()) {
    for (std::size_t b = 0; b < count; ++b) {
      rose[b] = at_left[b] < at_right[b];
      if (rose[b]) {
        low[b] = left[b], left[b] = right[b], at_left[b] = at_right[b];
        probe[b] = right[b] = low[b] + golden * (high[b] - low[b]);
      } else {
        high[b] = right[b], right[b] = left[b], at_right[b] = at_left[b];
        probe[b] = left[b] = high[b] - golden * (high[b] - low[b]);
      }
    }
    const std::vector<double> at_probe = heights(probe);
    for (std::size_t b = 0; b < count; ++b) (rose[b] ? at_right : at_left)[b] = at_probe[b];
  }
  for (std::size_t b = 0; b < count; ++b) low[b] = 0.5 * (low[b] + high[b]);
  return low;
}

/// The wet free surface of each liquid boundary as a line along it that passes under every point holding water: of all
/// such lines, the one that stands highest at the middle of those points. Where the surface is level across the
/// boundary, that is the level of its lowest wet point; where it falls along an inlet cut at a slant across a river,
/// it falls with the river; water that stands above it on a bank leaves it where it is.
void PrescribedBoundaries::find_wet_surfaces() {
  const int count = values_.liquid_boundary_count;
  const auto wet = [&](int k) {
    return values_.numliq[k] != no_liquid_boundary && flow_.h[mesh_.boundary.nbor[k]] >= dry_inflow_depth;
  };
  std::vector<double> points(count), sum(count);
  for (int k = 0; k < mesh_.npbound; ++k)
    if (wet(k)) points[values_.numliq[k]] += 1, sum[values_.numliq[k]] += along_[k];
  std::vector<double> middle(count), lowest(count);
  for (int b = 0; b < count; ++b) {
    points[b] = global_sum(points[b]);
    middle[b] = global_sum(sum[b]) / std::max(points[b], 1.0);
  }
  // For each boundary, the height at the middle of the line that rises by `rise` and passes under every wet point.
  const auto height = [&](const std::vector<double>& rise) {
    std::ranges::fill(lowest, 1e99);
    for (int k = 0; k < mesh_.npbound; ++k) {
      if (!wet(k)) continue;
      const int boundary = values_.numliq[k], node = mesh_.boundary.nbor[k];
      lowest[boundary] =
          std::min(lowest[boundary], flow_.zf[node] + flow_.h[node] - rise[boundary] * (along_[k] - middle[boundary]));
    }
    for (double& level : lowest) level = global_min(level);
    return lowest;
  };
  std::vector<double> top(count, -1e99), bottom(count, 1e99), span(count, 0.0), range(count, 0.0);
  for (int k = 0; k < mesh_.npbound; ++k) {
    if (!wet(k)) continue;
    const int boundary = values_.numliq[k], node = mesh_.boundary.nbor[k];
    top[boundary] = std::max(top[boundary], flow_.zf[node] + flow_.h[node]);
    bottom[boundary] = std::min(bottom[boundary], flow_.zf[node] + flow_.h[node]);
    span[boundary] = std::max(span[boundary], std::abs(along_[k] - middle[boundary]));
  }
  for (int b = 0; b < count; ++b) {
    span[b] = global_max(span[b]);
    if (points[b] >= 2) range[b] = std::max(global_max(top[b]) - global_min(bottom[b]), 0.0);
  }
  const std::vector<double> rises = highest_rises(height, span, range);
  // With fewer than two wet points any line passes under them: the level one.
  for (int b = 0; b < count; ++b) wet_rise_[b] = points[b] < 2 ? 0.0 : rises[b];
  const std::vector<double>& at_middle = height(wet_rise_);
  for (int b = 0; b < count; ++b) lowest_wet_level_[b] = at_middle[b] - wet_rise_[b] * middle[b];
}

void PrescribedBoundaries::bord() {
  if (std::ranges::count(lists_.velocity_profiles, VelocityProfile::root_of_virtual_depth) > 0) find_lowest_levels();
  if (spreads_by_level()) find_wet_surfaces();
  std::ranges::fill(takes_discharge_, 0);
  std::ranges::fill(raised_share_, 1.0);
  std::ranges::fill(entering_widths_, 0.0);
  std::ranges::fill(outgoing_, 0.0);
  values_.entry_depth.fill(0.0);
  std::ranges::fill(values_.passes_discharge, 0);
  std::ranges::fill(values_.on_bank, 0);
  entry_depths_.clear();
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

double PrescribedBoundaries::q(int boundary) { return q(boundary, state_.clock); }

double PrescribedBoundaries::q(int boundary, const FlowClock& clock) {
  check_number(SeriesQuantity::discharge, boundary);
  const auto discharge = settings_.uses_finite_volumes() ? series_.mean_discharge(clock, boundary)
                                                         : series_.value(clock, SeriesQuantity::discharge, boundary);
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

/// The depth under the water beside point k along its boundary: under the mean level of its neighbours there whose
/// water reaches it, or under its own level where none does. On a surface that is level or leans evenly across the
/// boundary that is the point's own depth; where the point stands above its neighbours it is less. A neighbour that
/// holds no water counts only with `dry_below`, and only where its bed lies below the point's: the point's water runs
/// down to it; or without it, on a bank.
///
/// Without `dry_below`, a neighbour whose bed stands above the wet surface of the boundary (`find_wet_surfaces`) is on
/// a bank above the river and lends the river's surface there, not its own: its water is what the inlet let in there,
/// standing as high as it must to run off. Counted, it would hold up the level beside the point below it on the bank,
/// whose water would hold up its own in turn, so that the bank's points would take their shares as if the river stood
/// as high as the bank's water. Lending nothing instead, a point whose neighbours are both on the bank would take its
/// share by its own depth, however high it stood, and the bank's water would stand metres above the river. The river's
/// surface lies below the bed of a point on the bank, which so takes nothing; so does such a point that no neighbour
/// lends a level, as at the end of an inlet that bulges upstream across a thalweg beside a dry neighbour. A bank lends
/// that surface whether a film stands on it or not: lent only while one does, the share of the point beside it would
/// jump as the film dries. The wet surface falls with a river along an inlet cut across it at a slant: measured from
/// the inlet's lowest wet point instead, the upper part of such an inlet, whose beds stand above that point's surface,
/// would lend no levels, its points would take their shares by their own depths, and its acute corner would stand far
/// above the normal depth.
double PrescribedBoundaries::depth_under_neighbours(int k, bool dry_below) const {
  const MeshBoundary& contour = mesh_.boundary;
  const int boundary = values_.numliq[k], node = contour.nbor[k];
  const double level = flow_.zf[node] + flow_.h[node];
  double levels = 0;
  int count = 0;
  for (const int beside : {contour.previous(k), contour.next(k)}) {
    const int other = contour.nbor[beside];
    if (beside == k || values_.numliq[beside] != boundary || flow_.zf[other] >= level) continue;
    const bool counts_dry = dry_below && flow_.zf[other] < flow_.zf[node];
    const bool on_a_bank = !dry_below && flow_.zf[other] >= wet_surface(beside);
    if (flow_.h[other] < dry_inflow_depth && !counts_dry && !on_a_bank) continue;
    levels += on_a_bank ? wet_surface(beside) : flow_.zf[other] + flow_.h[other];
    ++count;
  }
  const double alone = !dry_below && flow_.zf[node] >= wet_surface(k) ? wet_surface(k) : level;
  return std::max((count > 0 ? levels / count : alone) - flow_.zf[node], 0.0);
}

/// The finite volumes give each point of an inlet a share of the discharge by its own depth. A point whose bed stands
/// above the water beside it along the inlet, on a bank that a flood or the first inflow wetted, would keep its film
/// and go on taking water at the inlet's speed, standing high above the river. It takes nothing, and its water runs
/// down into the river. The bank beside it counts though it has dried: otherwise a corner above a bank that holds a
/// film would take the inlet's speed whenever that bank dips below it, and keep a film of its own inflow.
bool PrescribedBoundaries::stands_above_the_water(int k) const {
  return settings_.uses_finite_volumes() && flow_.h[mesh_.boundary.nbor[k]] >= dry_inflow_depth &&
         depth_under_neighbours(k, true) <= 0.0;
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
  } else if (!velocity_in_file_[boundary] && !settings_.tide.on_boundaries()) {
    require_no_velocity(boundary, profile);
  }
}

/// The profiles of the root of a depth shape a discharge, and nothing scales them where the velocity is prescribed: the
/// velocities stay those of the boundary-conditions file. Where that file gives none, the boundary would take nothing
/// in, whatever velocity the steering file or the liquid-boundaries file prescribes for it; unless that is none too,
/// the run stops.
void PrescribedBoundaries::require_no_velocity(int boundary, VelocityProfile profile) {
  std::optional<double> velocity = from_file(SeriesQuantity::velocity, boundary);
  if (!velocity && boundary < std::ssize(lists_.prescribed_velocities))
    velocity = lists_.prescribed_velocities[boundary];
  if (velocity == 0.0) return;
  fail({.fr = "VIT : LA VITESSE DE LA FRONTIERE {I6} EST IMPOSEE AVEC LE PROFIL DE VITESSE {},\n"
              "      QUI NE DONNE QUE LA FORME D'UN DEBIT, ET LE FICHIER DES CONDITIONS AUX LIMITES\n"
              "      NE LUI DONNE AUCUNE VITESSE : ELLE N'EN RECEVRAIT AUCUNE. DONNER POUR ELLE\n"
              "      PROFILS DE VITESSE = 1, 2 OU 3, OU SES VITESSES DANS CE FICHIER",
        .en = "VIT : THE VELOCITY OF BOUNDARY NUMBER {I6} IS PRESCRIBED WITH VELOCITY PROFILE {},\n"
              "      WHICH ONLY SHAPES A DISCHARGE, AND THE BOUNDARY CONDITIONS FILE\n"
              "      GIVES IT NO VELOCITY: IT WOULD TAKE NONE. GIVE IT\n"
              "      VELOCITY PROFILES = 1, 2 OR 3, OR ITS VELOCITIES IN THAT FILE"},
       boundary + 1, static_cast<int>(profile));
}

/// Gives the velocity its shape only: `debimp` scales it.
///
/// The finite elements let each point take water in by its depth at the start of the step times its velocity, so a
/// point whose depth rose would draw more of the discharge in, and rise further, from one step to the next. Each wet
/// point's discharge follows instead the depth under the water beside it, and its velocity is that over its own
/// depth: a point that rises above its neighbours takes less water in, one that sinks below them more. A point that
/// stands above them takes the square of that share, so that its discharge falls as it rises: otherwise a point at
/// the water's edge would rise until its own head drove its share into the shallow bank beside it. A point that sinks
/// below them enters no faster than its own waves (`keep_raised_points_subcritical`).
void PrescribedBoundaries::shape_discharge(int k) {
  const int boundary = values_.numliq[k], node = mesh_.boundary.nbor[k];
  const double depth = flow_.h[node];
  const bool by_neighbours = spreads_by_level() && depth >= dry_inflow_depth;
  const double under = by_neighbours ? depth_under_neighbours(k, false) : depth;
  const VelocityProfile profile = lists_.velocity_profile(boundary);
  switch (profile) {
    case VelocityProfile::constant_normal: set_profile(k, 1.0); break;
    case VelocityProfile::components_from_file:
    case VelocityProfile::normal_from_file: prescribe_velocity(k); break;
    case VelocityProfile::root_of_depth: set_profile(k, root_of(depth)); break;
    case VelocityProfile::root_of_virtual_depth: set_profile(k, root_of(lowest_level_[boundary] - flow_.zf[node]));
  }
  outlet_u_[k] = depth < dry_inflow_depth ? 0.0 : values_.ubor[k];
  outlet_v_[k] = depth < dry_inflow_depth ? 0.0 : values_.vbor[k];
  if (profile == VelocityProfile::root_of_depth && by_neighbours) set_profile(k, root_of(under));
  if (depth < dry_inflow_depth || stands_above_the_water(k)) {
    values_.ubor[k] = values_.vbor[k] = 0.0;
  } else if (by_neighbours) {
    const double ratio = under / depth;
    const double share = ratio < 1.0 ? ratio * ratio : ratio;
    values_.ubor[k] *= share;
    values_.vbor[k] *= share;
    raised_share_[k] = std::max(share, 1.0);
  }
  flow_.u[node] = values_.ubor[k];
  flow_.v[node] = values_.vbor[k];
  if (spreads_by_level() && k < std::ssize(values_.on_bank)) values_.on_bank[k] = flow_.zf[node] >= wet_surface(k);
  takes_discharge_[boundary] = 1;
}

void PrescribedBoundaries::prescribe_tracers(int k) {
  for (int tracer = 0; tracer < std::ssize(state_.tracers); ++tracer) {
    TracerBoundaryValues& values = state_.tracers[tracer].boundary;
    if (values.litbor[k] != BoundaryType::prescribed) continue;
    if (const auto value = tr(values_.numliq[k], tracer)) values.tbor[k] = *value;
  }
}

/// A discharge that leaves takes the profile by the depth of each point, not by that under the water beside it: there
/// a point that rose above its neighbours would let less out, and rise further, so that the depth along the outlet of
/// a river held at its normal depth would alternate from point to point.
void PrescribedBoundaries::prescribe_discharges() {
  std::vector<double> discharges(values_.liquid_boundary_count, 0.0);
  values_.start_discharge.assign(values_.liquid_boundary_count, 0.0);
  values_.outgoing_discharge.assign(values_.liquid_boundary_count, 0.0);
  FlowClock start = state_.clock;
  start.flow_time -= start.flow_time_step;
  start.step_listed = false;
  for (int boundary = 0; boundary < values_.liquid_boundary_count; ++boundary) {
    if (global_max(takes_discharge_[boundary]) != 1) continue;
    discharges[boundary] = q(boundary);
    // Only the finite elements weigh the step's two ends; the finite volumes' clock stands at the step's start.
    if (!settings_.uses_finite_volumes()) values_.start_discharge[boundary] = q(boundary, start);
    if (discharges[boundary] >= -no_discharge || !spreads_by_level()) continue;
    for (int k = 0; k < mesh_.npbound; ++k) {
      if (values_.numliq[k] != boundary || values_.liubor[k] != BoundaryType::prescribed) continue;
      const int node = mesh_.boundary.nbor[k];
      flow_.u[node] = values_.ubor[k] = outlet_u_[k];
      flow_.v[node] = values_.vbor[k] = outlet_v_[k];
      if (k < std::ssize(values_.on_bank)) values_.on_bank[k] = 0;
    }
  }
  for (int middle = mesh_.npbound; middle < std::ssize(values_.liubor); ++middle) {
    if (values_.liubor[middle] != BoundaryType::prescribed) continue;
    const int k = middle - mesh_.npbound, next = mesh_.boundary.next(k), node = mesh_.boundary.nbor[middle];
    flow_.u[node] = 0.5 * (values_.ubor[k] + values_.ubor[next]);
    flow_.v[node] = 0.5 * (values_.vbor[k] + values_.vbor[next]);
  }
  for (int boundary = 0; boundary < values_.liquid_boundary_count; ++boundary)
    if (global_max(takes_discharge_[boundary]) == 1) debimp(discharges[boundary], boundary);
}

/// What the velocities of one boundary carry out of the domain with the depth `depth`, m³/s, as the finite elements
/// pass it: along its segments, and across the wall segments beside its ends.
double PrescribedBoundaries::segment_outflow(int boundary, const Vector& depth) {
  const BoundaryMasks& masks = state_.conditions.mask;
  keep_flowing_depths(flux_depth_, depth, values_, values_.liubor, values_.livbor, mesh_);
  segment_mask_.fill(0.0);
  for (int k = 0; k < mesh_.npbound; ++k)
    if (values_.numliq[k] == boundary) segment_mask_[k] = masks.not_wall[k];
  vector(outflow_, '=', "FLUBDF", Discretisation::boundary_linear,
         {.f = flux_depth_, .u = flow_.u, .v = flow_.v, .maskel = segment_mask_}, mesh_);
  leave_out_banks(outflow_, values_, mesh_);
  double outflow = ixor_sum(outflow_);

  segment_mask_.fill(0.0);
  for (int k = 0; k < mesh_.npbound; ++k) {
    const int next = mesh_.boundary.next(k);
    if (values_.numliq[k] == boundary || values_.numliq[next] == boundary) segment_mask_[k] = masks.liquid_end[k];
  }
  keep_end_velocities(end_u_, end_v_, values_, values_.liubor, values_.livbor, flow_.u, flow_.v, masks.liquid_end,
                      mesh_);
  vector(outflow_, '=', "FLUBDF", Discretisation::boundary_linear,
         {.f = flux_depth_, .u = end_u_, .v = end_v_, .maskel = segment_mask_}, mesh_);
  leave_out_banks(outflow_, values_, mesh_);
  return outflow + ixor_sum(outflow_);
}

template <class Visit>
void PrescribedBoundaries::for_each_face(int boundary, Visit visit) const {
  const MeshBoundary& contour = mesh_.boundary;
  for (int k = 0; k < mesh_.npbound; ++k) {
    if (const auto end = boundary_end(state_, contour, k)) {
      if (values_.numliq[end->conditions_of] == boundary)
        visit(end->conditions_of, end->liquid.node, end->liquid.length);
    } else if (values_.numliq[k] == boundary) {
      visit(k, contour.nbor[k],
            std::hypot(contour.xnebor(k, PointNormal::scaled), contour.ynebor(k, PointNormal::scaled)));
    }
  }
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
        outflow += std::max(flow_.h[node], values_.entry_depth[j]) * length *
                   (values_.ubor[j] * normal.x + values_.vbor[j] * normal.y);
    } else if (values_.numliq[k] == boundary) {
      const double nx = contour.xnebor(k, PointNormal::scaled), ny = contour.ynebor(k, PointNormal::scaled);
      outflow +=
          std::max(flow_.h[contour.nbor[k]], values_.entry_depth[k]) * (values_.ubor[k] * nx + values_.vbor[k] * ny);
    }
  }
  return outflow;
}

/// m: the length of the faces through which the cells of the boundary's points pass water, on this processor.
double PrescribedBoundaries::face_width(int boundary) const {
  double width = 0.0;
  for_each_face(boundary, [&](int, int, double length) { width += length; });
  return width;
}

/// Where the discharge is shared by the depth of each cell, the deepest cell of a shallow inlet draws the most and so
/// deepens the fastest: its depth grows in proportion to itself, at a rate of the inlet's velocity over the cell's
/// area per length of face. On a dry bed between banks a cell that the first step leaves a little deeper than the
/// others so draws a growing share of the discharge, soon more than the critical flow over the flat carries. In a
/// thalweg the first inflow leaves its banks above the water of its lowest point, which so takes the whole discharge
/// alone.
///
/// While the inlet holds less than the section of the critical flow of the discharge over the faces that it would
/// cover, the discharge could enter only faster than its waves, and it is shared as the critical flow would carry it:
/// each face under a floor level shares it as if its cell stood filled to that level, and no shallower than it is; the
/// level is the one at which the faces under it hold the critical section. A cell below its floor so takes a share
/// that its own depth does not change, and the constant velocity that shares the discharge is no more than that of the
/// critical flow. An inlet that holds the critical section keeps its shares by depth, which then enter no faster than
/// their waves, and the bore of a slower river behind the inlet comes in as its cells deepen. With a constant velocity
/// the faces under the floor level take their shares whether or not their points held water or stood above it: the
/// other profiles give such points no shape to share by.
void PrescribedBoundaries::share_over_the_critical_flow(double discharge, int boundary) {
  const auto takes = [&](int j) { return values_.ubor[j] != 0.0 || values_.vbor[j] != 0.0; };
  const bool spreads = lists_.velocity_profile(boundary) == VelocityProfile::constant_normal;
  const auto bed = [&](int j) { return flow_.zf[mesh_.boundary.nbor[j]]; };
  const auto may_take = [&](int j) {
    return takes(j) || (spreads && values_.liubor[j] == BoundaryType::prescribed && values_.numliq[j] == boundary);
  };
  // What the faces under `level`, and those that take water, hold below it or their surface, and their width.
  const auto held = [&](double level) {
    double area = 0.0, width = 0.0;
    for_each_face(boundary, [&](int j, int node, double length) {
      if (!takes(j) && !(may_take(j) && bed(j) < level)) return;
      area += length * std::max(flow_.h[node], level - bed(j));
      width += length;
    });
    return std::pair(global_sum(area), global_sum(width));
  };
  const auto enough = [&](double width) {
    return width * critical_depth(discharge / width, settings_.forcing.gravity);
  };
  const auto too_little = [&](double level) {
    const auto [area, width] = held(level);
    return width <= 0.0 || area < enough(width);
  };
  double lowest = 1e99, shortest = 1e99;
  for_each_face(boundary, [&](int j, int, double length) {
    if (may_take(j)) lowest = std::min(lowest, bed(j)), shortest = std::min(shortest, length);
  });
  lowest = global_min(lowest);
  shortest = global_min(shortest);
  if (lowest >= 1e99 || !too_little(lowest)) return;
  // Above `low` the faces hold too little, at `high` enough: from the lowest bed, the rise that the discharge would
  // need through the narrowest face alone, then twice that until it holds.
  double low = lowest, rise = critical_depth(discharge / shortest, settings_.forcing.gravity);
  double high = lowest + rise;
  for (int doubling = 0; doubling < 60 && too_little(high); ++doubling) low = high, rise *= 2, high += rise;
  for (int step = 0; step < 60 && high - low > 1e-9 * rise; ++step) {
    const double level = 0.5 * (low + high);
    (too_little(level) ? low : high) = level;
  }
  const auto [area, width] = held(high);
  entering_widths_[boundary] = width;
  // m/s: the constant velocity that shares the discharge, which the other profiles' shapes scale.
  const double speed = discharge / area;
  for (int k = 0; k < mesh_.npbound; ++k) {
    if (values_.numliq[k] != boundary || values_.liubor[k] != BoundaryType::prescribed) continue;
    if (!takes(k) && !(may_take(k) && bed(k) < high)) continue;
    if (!takes(k)) set_profile(k, 1.0);
    const double depth = flow_.h[mesh_.boundary.nbor[k]], floor = high - bed(k);
    if (depth >= floor) continue;
    // The share of a cell below its floor is that of the floor; it enters with the cell's depth where that is enough
    // to take it in no faster than its waves, else at the critical depth of the share. The cell's own depth then
    // governs again as soon as it can: entered at the floor's depth, the inflow held the inlet of a reach below its
    // critical depth for good, where the bore that rose from downstream drowned it otherwise.
    const double shape = std::hypot(values_.ubor[k], values_.vbor[k]);
    const double carrying = std::max(depth, critical_depth(speed * shape * floor, settings_.forcing.gravity));
    values_.ubor[k] *= floor / carrying;
    values_.vbor[k] *= floor / carrying;
    if (depth < carrying) values_.entry_depth[k] = carrying;
  }
}

/// The finite volumes let a prescribed velocity in with the depth of each cell. An entering discharge whose boundary
/// holds no water at all would then bring nothing in: it takes the discharge onto the bed instead, normal to it and
/// at the critical depth of its flow spread evenly over the faces of the boundary, which is the least depth at which
/// it can enter. Returns what the velocities then bring in, m³/s.
double PrescribedBoundaries::enter_by_faces(double discharge, int boundary) {
  const double carried = -global_sum(face_outflow(boundary));
  if (std::abs(carried) >= no_discharge) {
    share_over_the_critical_flow(discharge, boundary);
    return -global_sum(face_outflow(boundary));
  }
  const double width = global_sum(face_width(boundary));
  if (width <= 0.0) return carried;
  entering_widths_[boundary] = width;
  const double critical = critical_depth(discharge / width, settings_.forcing.gravity);
  for (int k = 0; k < mesh_.npbound; ++k) {
    if (values_.numliq[k] != boundary || values_.liubor[k] != BoundaryType::prescribed) continue;
    set_profile(k, 1.0);
    values_.entry_depth[k] = critical;
  }
  return -global_sum(face_outflow(boundary));
}

bool PrescribedBoundaries::has_wet_inner_neighbour(int k) const {
  return std::ranges::any_of(inner_neighbours_[k], [&](int point) { return flow_.h[point] >= dry_inflow_depth; });
}

/// A point whose neighbours off the boundary are all dry takes nothing in while others pass water on: the water that
/// it took would stay on it: beside a dry bank such a point, its velocity a source within its one triangle, would pile
/// its water up far above the river.
void PrescribedBoundaries::take_in_where_water_flows_on(int boundary) {
  int flows_on = 0;
  for (int k = 0; k < mesh_.npbound; ++k)
    if (values_.numliq[k] == boundary && (values_.ubor[k] != 0.0 || values_.vbor[k] != 0.0) &&
        has_wet_inner_neighbour(k))
      flows_on = 1;
  if (global_max(flows_on) == 0) return;
  for (int k = 0; k < mesh_.npbound; ++k) {
    if (values_.numliq[k] != boundary || values_.liubor[k] != BoundaryType::prescribed || has_wet_inner_neighbour(k))
      continue;
    const int node = mesh_.boundary.nbor[k];
    flow_.u[node] = values_.ubor[k] = 0.0;
    flow_.v[node] = values_.vbor[k] = 0.0;
  }
}

/// An entering discharge takes no depth below the critical depth of its flow spread evenly over the boundary. A wet
/// point shallower than that takes its share in at that depth, and so at a lower speed; a boundary whose points are all
/// dry takes the discharge onto the bed that way, normal to it, and passes it on at that depth. A wet point keeps its
/// own depth in the propagation: taken as the depth that the point passes on into the domain, the critical depth
/// would drain it faster than it fills, down to a dry bed, wherever the inflow runs near the critical depth. Only a
/// film on a point that takes nothing in drains at that depth. Returns what the velocities then bring in, m³/s.
double PrescribedBoundaries::enter_at_critical_depth(double discharge, int boundary) {
  const MeshBoundary& contour = mesh_.boundary;
  const Vector& not_wall = state_.conditions.mask.not_wall;
  double width = 0.0;
  int wet = 0;
  for (int k = 0; k < mesh_.npbound; ++k) {
    if (values_.numliq[k] != boundary) continue;
    width += not_wall[k] * contour.lgseg[k];
    if (flow_.h[contour.nbor[k]] >= dry_inflow_depth) wet = 1;
  }
  width = global_sum(width);
  wet = global_max(wet);
  const double critical = width > 0.0 ? critical_depth(discharge / width, settings_.forcing.gravity) : 0.0;
  if (wet == 1) take_in_where_water_flows_on(boundary);
  for (int k = 0; k < mesh_.npbound; ++k) {
    if (values_.numliq[k] != boundary || values_.liubor[k] != BoundaryType::prescribed) continue;
    const int node = contour.nbor[k];
    const double depth = flow_.h[node];
    if (depth >= critical) continue;
    if (wet == 1) {
      if (depth < dry_inflow_depth) continue;
      values_.ubor[k] *= depth / critical;
      values_.vbor[k] *= depth / critical;
      if (values_.ubor[k] == 0.0 && values_.vbor[k] == 0.0) entry_depths_.emplace_back(node, critical);
    } else {
      set_profile(k, 1.0);
      entry_depths_.emplace_back(node, critical);
    }
    values_.entry_depth[k] = critical;
    flow_.u[node] = values_.ubor[k];
    flow_.v[node] = values_.vbor[k];
  }
  keep_entry_depths();
  return -global_sum(segment_outflow(boundary, flow_.h));
}

std::vector<std::pair<int, int>> PrescribedBoundaries::inflow_points() {
  inflow_widths_.assign(values_.liquid_boundary_count, 0.0);
  for (int boundary = 0; boundary < values_.liquid_boundary_count; ++boundary)
    inflow_widths_[boundary] = global_sum(face_width(boundary));
  std::vector<std::pair<int, int>> points;
  for (int k = 0; k < mesh_.npbound; ++k)
    if (values_.numliq[k] != no_liquid_boundary && values_.liubor[k] == BoundaryType::prescribed)
      points.emplace_back(mesh_.boundary.nbor[k], values_.numliq[k]);
  return points;
}

double PrescribedBoundaries::entering_critical_depth(int boundary, double until) {
  if (takes_discharge_[boundary] != 1 || inflow_widths_[boundary] <= 0.0) return 0.0;
  double discharge = 0.0;
  FlowClock now = state_.clock;
  now.step_listed = false;
  if (const auto present = series_.value(now, SeriesQuantity::discharge, boundary)) {
    FlowClock later = now;
    later.flow_time = until;
    discharge = std::max(*present, series_.value(later, SeriesQuantity::discharge, boundary).value_or(0.0));
  } else {
    discharge = listed(lists_.prescribed_discharges, boundary, few_discharges);
  }
  if (discharge <= no_discharge) return 0.0;
  const double width = entering_widths_[boundary] > 0.0 ? entering_widths_[boundary] : inflow_widths_[boundary];
  return critical_depth(discharge / width, settings_.forcing.gravity);
}

void PrescribedBoundaries::keep_entry_depths() {
  for (const auto& [node, depth] : entry_depths_) flow_.hprop[node] = std::max(flow_.hprop[node], depth);
}

/// A point that sank below the water beside it takes its share by the depth under that water, and so enters faster
/// than the profile gives at its own depth, the faster the shallower it is. It enters no faster than its own waves,
/// √(g h): beyond that its inflow would be supercritical, and a discharge that leaves the point's depth free would no
/// longer determine the flow there. Its raise is held at that speed, never below the profile's own velocity. Holding it
/// lowers what the boundary carries, so that the others take more once the velocities are scaled to the discharge;
/// that is repeated until no raised point runs faster than its waves. Returns what the velocities then carry, m³/s.
double PrescribedBoundaries::keep_raised_points_subcritical(double discharge, int boundary, double carried) {
  const double gravity = settings_.forcing.gravity;
  for (int pass = 0; pass < 60 && std::abs(carried) >= no_discharge; ++pass) {
    const double scale = discharge / carried;
    int held = 0;
    for (int k = 0; k < mesh_.npbound; ++k) {
      if (values_.numliq[k] != boundary || raised_share_[k] <= 1.0) continue;
      const double speed = scale * std::hypot(values_.ubor[k], values_.vbor[k]);
      const double waves = std::sqrt(gravity * flow_.h[mesh_.boundary.nbor[k]]);
      if (speed <= waves * (1.0 + 1e-9)) continue;
      const double factor = std::max(waves / speed, 1.0 / raised_share_[k]);
      values_.ubor[k] *= factor;
      values_.vbor[k] *= factor;
      raised_share_[k] *= factor;
      held = 1;
    }
    if (global_max(held) == 0) break;
    carried = -global_sum(segment_outflow(boundary, flow_.h));
  }
  return carried;
}

/// Scales the velocities of one boundary so that they bring in the discharge, m³/s.
void PrescribedBoundaries::debimp(double discharge, int boundary) {
  const MeshBoundary& contour = mesh_.boundary;
  if (discharge < -no_discharge) {
    outgoing_[boundary] = -discharge;
    if (settings_.uses_finite_volumes()) values_.outgoing_discharge[boundary] = -discharge;
  }
  double carried = 0.0;
  if (settings_.uses_finite_volumes())
    carried = discharge > no_discharge ? enter_by_faces(discharge, boundary) : -global_sum(face_outflow(boundary));
  else if (discharge > no_discharge && spreads_by_level())
    carried = keep_raised_points_subcritical(discharge, boundary, enter_at_critical_depth(discharge, boundary));
  else
    carried = -global_sum(segment_outflow(boundary, flow_.h));
  if (std::abs(carried) < no_discharge) {
    if (outgoing_[boundary] > 0.0) run_out(boundary, 0.0, outgoing_[boundary]);
    if (std::abs(discharge) > no_discharge)
      fail({.fr = "DEBIMP : PROBLEME SUR LA FRONTIERE {I6}\n         DONNER UN PROFIL DE VITESSES        \n"
                  "         DANS LE FICHIER DES CONDITIONS AUX LIMITES\n         OU VERIFIER LES HAUTEURS D'EAU",
            .en = "DEBIMP : PROBLEM ON BOUNDARY NUMBER {I6}\n         GIVE A VELOCITY PROFILE  \n"
                  "         IN THE BOUNDARY CONDITIONS FILE\n         OR CHECK THE WATER DEPTHS"},
           boundary + 1);
    carried = 1.0;
  }
  // A discharge that falls to nothing leaves the points that the shape gives water to open to the share 1 − θu of the
  // step, which still carries the discharge of its start.
  const bool nil = std::abs(discharge) <= no_discharge;
  for (int k = 0; k < mesh_.npbound; ++k) {
    if (values_.numliq[k] != boundary) continue;
    const bool shaped = values_.ubor[k] != 0.0 || values_.vbor[k] != 0.0;
    values_.passes_discharge[k] = settings_.uses_finite_volumes() ? no_discharge_passes
                                  : nil && shaped                 ? nil_discharge_passes
                                                                  : discharge_passes;
    flow_.u[contour.nbor[k]] = values_.ubor[k] *= discharge / carried;
    flow_.v[contour.nbor[k]] = values_.vbor[k] *= discharge / carried;
  }
}

void PrescribedBoundaries::keep_outflows() {
  if (std::ranges::none_of(outgoing_, [](double discharge) { return discharge > 0.0; })) return;
  // The finite volumes' step passes the discharge of the step itself, its own fluxes being what it let out.
  if (settings_.uses_finite_volumes())
    asked_outflow_ = outgoing_;
  else
    asked_outflow_ = boundary_discharges(state_.fluxes.flbor, values_, mesh_.boundary);
}

/// Where the water's edge crosses a boundary, the treatment takes a little from the point at the edge while the water
/// beside the rest goes on flowing out: up to 0.74 % of a step's outflow beside a tidal bank. Where the water runs out
/// it takes 1.2 %, then 2.6 % and more, from step to step.
void PrescribedBoundaries::check_outflows() const {
  constexpr double shortfall = 0.02;
  for (int boundary = 0; boundary < values_.liquid_boundary_count; ++boundary) {
    // Nothing left by the propagation, nothing ran out.
    const double let_out = state_.fluxes.boundary_discharge[boundary], asked = asked_outflow_[boundary];
    if (outgoing_[boundary] > 0.0 && asked > 0.0 && let_out < (1.0 - shortfall) * asked)
      run_out(boundary, let_out, outgoing_[boundary]);
  }
}

}  // namespace quirval::hydro
