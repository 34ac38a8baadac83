/*
 * Carries the discharges of the segments in repeated sweeps, each limited by the water at the
 * upwind point, until nothing remains, progress stalls or the sweep limit is reached. `run` keeps
 * its arguments as members, so the helpers work directly on the caller's depths, values and
 * fluxes. In a shared sweep the points are first recorded in `stocks_`, the upwind ones are
 * emptied, and the segments pour water out of the record; a sequential sweep takes from the live
 * depths. Around either, the water of interface points is split between subdomains and then summed
 * again, so the order of calls matters.
 */
#include "library/advection/edges/positive_sweeps.h"

#include <algorithm>
#include <cmath>

#include "frame/parallel.h"
#include "library/mesh/interfaces.h"

namespace quirval {
namespace {

constexpr double least_discharge = 1e-15;  // m³/s
constexpr double least_depth = 1e-20;      // m
constexpr double tolerance = 1e-9;         // of the sum of all discharges

}  // namespace

template <int fields>
PositiveSweeps<fields>::PositiveSweeps(const FeMesh& mesh) : mesh_(mesh) {
  if (!mesh.parallel) return;
  for (const ParallelTables::InterfacePoint& shared : mesh.parallel->nachb) interface_points_.push_back(shared.point);
  exchange_.resize(mesh.npoin);
}

template <int fields>
int PositiveSweeps<fields>::run(std::span<double> depth, const Values& values, std::span<double> flux,
                                std::span<const double> unsv2d, double dt, const SweepOptions& options) {
  depth_ = depth.first(mesh_.npoin);
  values_ = values;
  flux_ = flux;
  unsv2d_ = unsv2d;
  dt_ = dt;
  stocks_.resize(mesh_.npoin);

  double total = 0.0;
  active_.clear();
  for (int segment = 0; segment < mesh_.nsegment; ++segment) {
    total += std::abs(flux[segment]);
    if (std::abs(flux[segment]) > least_discharge) active_.push_back(segment);
  }
  // The stopping test below uses global sums only, so the processors leave the loop at the same
  // count, even one whose own `active_` is empty. Otherwise the collective calls would no longer
  // match.
  total = global_sum(total);

  const bool shared = options.split == SplitOption::shared;
  double previous = total;
  for (int count = 1;; ++count) {
    if (shared) take_stock(count == 1);
    weigh_interfaces();
    // Comes after the stock is taken, which keeps the depth that this sets to zero, and before the
    // sweep, which needs the complete outflow of a point for its first share.
    if (shared) empty_upwind_points();
    const double left_here = shared ? sweep<&PositiveSweeps::pass_share>() : sweep<&PositiveSweeps::pass_in_turn>();
    join_interfaces();
    const double remaining = global_sum(left_here);
    // With no discharge at all, both sides are zero and the run ends after one sweep.
    const bool progressing = std::abs(remaining - previous) > tolerance * total;
    if (!progressing || remaining == 0.0 || count >= options.max_iterations) return count;
    previous = remaining;
  }
}

// A positive flux runs from end 0 to end 1. A flux of -3 on a segment with ends 4 and 7 gives up =
// 7, down = 4 and discharge = 3.
template <int fields>
auto PositiveSweeps<fields>::link(int segment) const -> Link {
  const int first = mesh_.segments.gloseg(segment, 0), second = mesh_.segments.gloseg(segment, 1);
  const bool forward = flux_[segment] > 0.0;
  return {forward ? first : second, forward ? second : first, std::abs(flux_[segment])};
}

template <int fields>
void PositiveSweeps<fields>::take_stock(bool everywhere) {
  const auto take = [&](int point) {
    Stock& stock = stocks_[point];
    stock.outflow = 0.0;
    stock.depth = depth_[point];
    for (int k = 0; k < fields; ++k) {
      stock.value[k] = values_[k][point];
      stock.content[k] = stock.depth * stock.value[k];
    }
  };
  if (everywhere) {
    for (int point = 0; point < mesh_.npoin; ++point) take(point);
    return;
  }
  // After the first sweep only the ends of active segments can give or receive here. Interface
  // points are added because other subdomains may have changed them, and their outflow must
  // restart from zero.
  for (const int segment : active_)
    for (const int end : {0, 1}) take(mesh_.segments.gloseg(segment, end));
  for (const int point : interface_points_) take(point);
}

/// Each segment then hands back what it does not need of its share. Water alone keeps a deficit where it is; with
/// fields the deficit is dropped, since nothing can be mixed into a negative depth.
template <int fields>
void PositiveSweeps<fields>::empty_upwind_points() {
  const auto empty = [&](int point) {
    if (fields > 0 || stocks_[point].depth > least_depth) depth_[point] = 0.0;
    stocks_[point].content = {};
  };
  for (const int segment : active_) {
    const Link along = link(segment);
    stocks_[along.up].outflow += along.discharge;
    empty(along.up);
  }
  if (!mesh_.parallel) return;
  // The outflow is summed over the subdomains while `stock.depth` stays whole, so the shares taken
  // on all sides add up to the point's depth once.
  for (const int point : interface_points_) exchange_[point] = stocks_[point].outflow;
  parcom_nodes({exchange_}, InterfaceMode::sum, mesh_);
  for (const int point : interface_points_) {
    stocks_[point].outflow = exchange_[point];
    // The point may be upwind only in another subdomain. Its part here must still be emptied, or
    // it would be counted on top of the shares poured there.
    if (exchange_[point] > least_discharge) empty(point);
  }
}

// Content and depth must describe the same water for the quotient to be a mean. A depth of 0.1 at
// value 2 that receives 0.3 at value 10 has content 3.2 and depth 0.4, hence value 8. At zero
// depth the old value stays.
template <int fields>
void PositiveSweeps<fields>::pour(int point, double depth, const Stock& origin) {
  depth_[point] += depth;
  for (int k = 0; k < fields; ++k) {
    const double content = stocks_[point].content[k] += origin.value[k] * depth;
    if (depth_[point] != 0.0) values_[k][point] = content / depth_[point];
  }
}

/// Both ways of passing water return the fraction of the discharge that got through.
template <int fields>
double PositiveSweeps<fields>::pass_share(const Link& along) {
  const Stock& origin = stocks_[along.up];
  if (origin.depth <= least_depth) return 0.0;
  const double volume = along.discharge * dt_;
  // A depth of 0.6 with outflows 1 and 2 is shared as 0.2 and 0.4. If `dt_` times `unsv2d_` is
  // 0.5, the needs are 0.5 and 1.0 and both segments carry 0.4 of their discharge; if it is 0.1,
  // they need 0.1 and 0.2 and hand back as much.
  const double share = origin.depth * along.discharge / origin.outflow, need = volume * unsv2d_[along.up];
  const double fraction = need > share ? share / need : 1.0;
  pour(along.down, volume * unsv2d_[along.down] * fraction, origin);
  if (share > need) pour(along.up, share - need, origin);
  return fraction;
}

// Reads the depths as earlier segments of the same sweep left them, so the result depends on the
// order of the segments, and water that has just arrived can already move on.
template <int fields>
double PositiveSweeps<fields>::pass_in_turn(const Link& along) {
  if (depth_[along.up] <= 0.0) return 0.0;
  const double volume = along.discharge * dt_;
  const double need = volume * unsv2d_[along.up], held = depth_[along.down];
  const double fraction = std::min(depth_[along.up] / need, 1.0);
  depth_[along.up] = std::max(depth_[along.up] - need, 0.0);
  depth_[along.down] += volume * unsv2d_[along.down] * fraction;
  // The weight is the arriving part of the new depth: from 0.1 to 0.4 it is 0.75, which moves the
  // value three quarters of the way to the upwind one.
  if (depth_[along.down] > held)
    for (const std::span<double> value : values_)
      value[along.down] += (1.0 - held / depth_[along.down]) * (value[along.up] - value[along.down]);
  return fraction;
}

/// Returns the sum of the discharges that remain, whose segments stay active.
template <int fields>
template <double (PositiveSweeps<fields>::*pass)(const typename PositiveSweeps<fields>::Link&)>
double PositiveSweeps<fields>::sweep() {
  double remaining = 0.0;
  std::size_t kept = 0;
  for (const int segment : active_) {
    // The factor lies between 0 and 1, so a flux shrinks without changing sign and its upwind end
    // stays the same in later sweeps.
    flux_[segment] *= 1.0 - (this->*pass)(link(segment));
    remaining += std::abs(flux_[segment]);
    // Compacts the list in place: `kept` never passes the position being read, and the list is
    // shortened only after the loop.
    if (std::abs(flux_[segment]) > least_discharge) active_[kept++] = segment;
  }
  active_.resize(kept);
  return remaining;
}

/// Each subdomain works with its part of a shared point's water, and the parts are added up after the sweep.
template <int fields>
void PositiveSweeps<fields>::weigh_interfaces() {
  for (const int point : interface_points_) {
    const double part = mesh_.parallel->fac[point];
    depth_[point] *= part;
    for (double& content : stocks_[point].content) content *= part;
  }
}

template <int fields>
void PositiveSweeps<fields>::join_interfaces() {
  if (!mesh_.parallel) return;
  for (int k = 0; k < fields; ++k) {
    // The products must be formed before the depths are summed, while `depth_` still holds this
    // subdomain's part. Parts of 0.1 at value 10 and 0.3 at value 2 join to 0.4 at value 4.
    for (const int point : interface_points_) exchange_[point] = depth_[point] * values_[k][point];
    parcom_nodes({exchange_}, InterfaceMode::sum, mesh_);
    for (const int point : interface_points_) stocks_[point].content[k] = exchange_[point];
  }
  parcom_nodes({depth_}, InterfaceMode::sum, mesh_);
  for (int k = 0; k < fields; ++k)
    for (const int point : interface_points_)
      if (depth_[point] > 0.0) values_[k][point] = stocks_[point].content[k] / depth_[point];
}

// The member templates are defined in this source file, so another number of fields needs its own
// line here to link.
template class PositiveSweeps<0>;
template class PositiveSweeps<1>;
template class PositiveSweeps<2>;

}  // namespace quirval
