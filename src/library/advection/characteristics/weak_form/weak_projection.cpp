#include "library/advection/characteristics/weak_form/weak_projection.h"

#include <algorithm>

#include "library/advection/characteristics/characteristic_advection.h"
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
  streamline.scaract(tracing, starts, at_gauss);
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
      lumped_(allvec("LUMPED", mesh.elm, mesh.disc_table)),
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
  solve(solution_, mass_, rhs_, settings_.solver, listing, mesh_, workspace_);

  if (result.elm == Discretisation::quasi_bubble || result.elm == Discretisation::quadratic)
    chgdis(solution_, Discretisation::linear, result.elm, mesh_);
  std::copy_n(solution_.begin(), std::min<std::size_t>(solution_.size(), result.at_feet.size()),
              result.at_feet.begin());
}

}  // namespace quirval
