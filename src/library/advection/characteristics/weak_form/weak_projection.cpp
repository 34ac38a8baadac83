#include "library/advection/characteristics/weak_form/weak_projection.h"

#include <algorithm>
#include <limits>

#include "frame/parallel.h"
#include "library/advection/characteristics/characteristic_advection.h"
#include "library/elements/term_layout.h"
#include "library/matrix/lumping.h"
#include "library/matrix/matrix.h"
#include "library/mesh/field_ops.h"
#include "library/mesh/interfaces.h"
#include "library/objects/vector_ops.h"
#include "library/solvers/solve.h"

namespace quirval {
namespace {

template <class Tracing>
void advect(Streamline& streamline, const Tracing& tracing, const PrismGrid* grid, const CarriedFields& fields,
            WeakProjection& projection, bool listing) {
  const GaussPoints starts(streamline.mesh(), projection.rule(), grid);
  const CarriedFields at_gauss = projection.at_gauss_points(fields, starts.size());
  streamline.scaract(tracing, starts, at_gauss, projection.feet(starts.size()));
  for (int k = 0; k < fields.size(); ++k) projection.char_weak(at_gauss[k].at_feet, fields[k], listing);
}

}  // namespace

void charac(Streamline& streamline, const TriangleTracing& tracing, const CarriedFields& fields,
            WeakProjection& projection, bool listing) {
  advect(streamline, tracing, nullptr, fields, projection, listing);
}

void charac(Streamline& streamline, const PrismTracing& tracing, const CarriedFields& fields,
            WeakProjection& projection, bool listing) {
  advect(streamline, tracing, &tracing.grid, fields, projection, listing);
}

WeakProjection::WeakProjection(const FeMesh& mesh, const WeakForm& settings, const Vector& unsv2d,
                               SolverWorkspace& workspace)
    : mesh_(mesh),
      settings_(settings),
      unsv2d_(unsv2d),
      workspace_(workspace),
      rule_(char_gauss(settings.ngauss, mesh.elm)),
      mass_(new_matrix("AMWEAK", mesh.elm, mesh.elm, mesh.storage, mesh.disc_table)),
      element_mass_(new_matrix("MWEAK", mesh.elm, mesh.elm, {}, mesh.disc_table)),
      lumped_(allvec("LUMPED", mesh.elm, mesh.disc_table)),
      row_sums_(allvec("ROWSUM", mesh.elm, mesh.disc_table)),
      rhs_(allvec("RHS", mesh.elm, mesh.disc_table)),
      solution_(allvec("FTILD", mesh.richest, mesh.disc_table)) {}

CarriedFields WeakProjection::at_gauss_points(const CarriedFields& fields, int ng) {
  const auto size = static_cast<std::size_t>(ng);
  ftiwea_.resize(size * fields.size());
  gauss_fields_.clear();
  for (int k = 0; k < fields.size(); ++k)
    gauss_fields_.push_back({fields[k].values, std::span(ftiwea_).subspan(k * size, size), fields[k].elm});
  return CarriedFields(gauss_fields_);
}

std::span<Foot> WeakProjection::feet(int ng) {
  feet_.resize(ng);
  return feet_;
}

const Vector& WeakProjection::assemble(std::span<const double> at_gauss) {
  assert(at_gauss.size() == rule_.size() * mesh_.nelem);
  rhs_.fill(0.0);
  for (int element = 0; element < mesh_.nelem; ++element) {
    const auto values = at_gauss.subspan(element * rule_.size(), rule_.size());
    if (mesh_.elm == Discretisation::prism)
      add_prism(element, values);
    else
      add_triangle(element, values);
  }
  return rhs_;
}

void WeakProjection::add_triangle(int element, std::span<const double> values) {
  Barycentric moments{};
  for (std::size_t g = 0; g < rule_.size(); ++g)
    for (int k = 0; k < 3; ++k) moments[k] += rule_[g].weight * rule_[g].shp[k] * values[g];
  for (int k = 0; k < 3; ++k) rhs_[mesh_.ikle(element, k)] += mesh_.surfac[element] * moments[k];
}

void WeakProjection::add_prism(int element, std::span<const double> values) {
  const auto lower = [&](int k) { return mesh_.ikle(element, k); };
  const auto upper = [&](int k) { return mesh_.ikle(element, k + 3); };
  for (std::size_t g = 0; g < rule_.size(); ++g) {
    const GaussPoint& gauss = rule_[g];
    double height = 0.0;
    for (int k = 0; k < 3; ++k) height += gauss.shp[k] * (mesh_.z[upper(k)] - mesh_.z[lower(k)]);
    const double content = gauss.weight * mesh_.surfac[element] * height * values[g];
    for (int k = 0; k < 3; ++k) {
      rhs_[lower(k)] += content * gauss.shp[k] * (1.0 - gauss.shz);
      rhs_[upper(k)] += content * gauss.shp[k] * gauss.shz;
    }
  }
}

/// Anew for each field, since the solver leaves the matrix preconditioned.
void WeakProjection::build_mass_matrix() {
  matrix<"M=N">(element_mass_, "MATMAS", mesh_.elm, mesh_.elm, {}, mesh_);
  lump(row_sums_, element_mass_, mesh_);
  matrix<"M=N">(mass_, "MATMAS", mesh_.elm, mesh_.elm, {}, mesh_);
  lump(lumped_, mass_, mesh_, settings_.lumping);
  om<"M=CN">({.m = mass_, .n = mass_, .c = 1.0 - settings_.lumping}, mesh_);
  om<"M=M+D">({.m = mass_, .d = lumped_}, mesh_);
}

void WeakProjection::char_weak(std::span<const double> at_gauss, const CarriedField& result, bool listing) {
  assemble(at_gauss);
  build_mass_matrix();

  // The first guess is the fully lumped solution.
  os<"X=Y">({.x = solution_, .y = rhs_});
  parcom(solution_, InterfaceMode::sum, mesh_);
  ov<"X=XY">({.x = solution_, .y = unsv2d_});
  // The solver leaves the right-hand side scaled.
  lumped_solution_.resize(rhs_.size());
  for (int i = 0; i < rhs_.size(); ++i) lumped_solution_[i] = rhs_[i] / row_sums_[i];
  solve(solution_, mass_, rhs_, settings_.solver, listing, mesh_, workspace_);
  limit(at_gauss, result.values);

  if (result.elm == Discretisation::quasi_bubble || result.elm == Discretisation::quadratic)
    chgdis(solution_, Discretisation::linear, result.elm, mesh_);
  std::copy_n(solution_.begin(), std::min<std::size_t>(solution_.size(), result.at_feet.size()),
              result.at_feet.begin());
}

const FootRange& WeakProjection::foot_range(std::span<const double> field, std::span<const double> at_gauss) {
  const auto nodes = static_cast<std::size_t>(rhs_.size());
  range_.lowest.assign(nodes, std::numeric_limits<double>::max());
  range_.highest.assign(nodes, std::numeric_limits<double>::lowest());
  const bool prisms = mesh_.elm == Discretisation::prism;
  const int corners = prisms ? 6 : 3;
  const int layer_elements = prisms ? mesh_.nelem / (mesh_.nplan - 1) : mesh_.nelem;
  const std::size_t ngauss = rule_.size();
  for (int element = 0; element < mesh_.nelem; ++element) {
    double lowest = std::numeric_limits<double>::max(), highest = std::numeric_limits<double>::lowest();
    for (std::size_t g = 0; g < ngauss; ++g) {
      const std::size_t point = element * ngauss + g;
      lowest = std::min(lowest, at_gauss[point]);
      highest = std::max(highest, at_gauss[point]);
      // A foot that lies on another processor is known by its value alone.
      const Foot& foot = feet_[point];
      if (!foot.in_domain() || foot.isub != ipid()) continue;
      const int holder = prisms ? foot.eta * layer_elements + foot.elt : foot.elt;
      for (int k = 0; k < corners; ++k) {
        const double value = field[mesh_.ikle(holder, k)];
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
      }
    }
    for (int k = 0; k < corners; ++k) {
      const auto node = static_cast<std::size_t>(mesh_.ikle(element, k));
      range_.lowest[node] = std::min(range_.lowest[node], lowest);
      range_.highest[node] = std::max(range_.highest[node], highest);
    }
  }
  return range_;
}

// The solution F of (1 − λ) M F + λ L F = b, with L the lumped M, differs from the lumped one b / L by
// L (F − b / L) = (1 − λ)(L − M) F, whose row i is the sum over the elements around i of the exchanges
// (1 − λ) mᵢⱼ (Fᵢ − Fⱼ) between the nodes of each element: what one node gains the other loses, so any share of
// each exchange keeps the content ∫ F. The lumped solution is a mean of the values at the feet, with weights of one
// sign in all but the 4-point rule, so it lies in the range of the field around the feet; each exchange is taken
// whole unless the gains or the losses of one of its nodes would carry it out of that range (Zalesak's limiter).
// A field at rest is its own consistent projection and stays in its range, so nothing of it is cut.
void WeakProjection::limit(std::span<const double> at_gauss, std::span<const double> field) {
  // Fully lumped, the system is diagonal and its solution is the lumped one, whatever the solver made of it.
  if (settings_.lumping == 1.0) {
    std::copy(lumped_solution_.begin(), lumped_solution_.end(), solution_.begin());
    return;
  }
  foot_range(field, at_gauss);
  if (mesh_.elm == Discretisation::prism)
    limit_elements<6>();
  else
    limit_elements<3>();
}

template <int Corners>
void WeakProjection::limit_elements() {
  using Pairs = TermLayout<Corners, Corners, true>;
  const auto nodes = static_cast<std::size_t>(rhs_.size());
  const double share = 1.0 - settings_.lumping;
  gains_.assign(nodes, 0.0);
  losses_.assign(nodes, 0.0);
  for (int element = 0; element < mesh_.nelem; ++element)
    for (int term = 0; term < Pairs::terms; ++term) {
      const int a = mesh_.ikle(element, Pairs::row(term)), b = mesh_.ikle(element, Pairs::col(term));
      const double flux = share * element_mass_.offdiag(element, term) * (solution_[a] - solution_[b]);
      if (flux > 0) {
        gains_[a] += flux;
        losses_[b] -= flux;
      } else {
        losses_[a] += flux;
        gains_[b] -= flux;
      }
    }
  // The shares that each node allows of its gains and of its losses.
  for (std::size_t i = 0; i < nodes; ++i) {
    // Rounding may leave the lumped solution a little outside the range, with no room on that side.
    const double room_up = std::max(row_sums_[i] * (range_.highest[i] - lumped_solution_[i]), 0.0);
    const double room_down = std::max(row_sums_[i] * (lumped_solution_[i] - range_.lowest[i]), 0.0);
    gains_[i] = gains_[i] > room_up ? room_up / gains_[i] : 1.0;
    losses_[i] = -losses_[i] > room_down ? room_down / -losses_[i] : 1.0;
  }
  std::vector<double>& corrected = lumped_solution_;
  for (int element = 0; element < mesh_.nelem; ++element)
    for (int term = 0; term < Pairs::terms; ++term) {
      const int a = mesh_.ikle(element, Pairs::row(term)), b = mesh_.ikle(element, Pairs::col(term));
      const double flux = share * element_mass_.offdiag(element, term) * (solution_[a] - solution_[b]);
      const double taken = flux * (flux > 0 ? std::min(gains_[a], losses_[b]) : std::min(losses_[a], gains_[b]));
      corrected[a] += taken / row_sums_[a];
      corrected[b] -= taken / row_sums_[b];
    }
  std::copy(corrected.begin(), corrected.end(), solution_.begin());
}

}  // namespace quirval
