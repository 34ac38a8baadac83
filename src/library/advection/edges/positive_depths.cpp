#include "library/advection/edges/positive_depths.h"

#include <algorithm>
#include <cmath>

#include "frame/stop.h"
#include "library/advection/edges/edge_fluxes.h"

namespace quirval {
namespace {

bool is_bedload(std::string_view code_name) { return code_name.starts_with("DUNARIS"); }

[[noreturn]] void refuse_negative_value(std::string_view code_name) {
  say({.fr = "HAUTEUR NEGATIVE IMPOSEE A UNE FRONTIERE\nVERIFIER VOTRE SOUS-PROGRAMME :",
       .en = "NEGATIVE DEPTH PRESCRIBED ON BOUNDARY\nCHECK YOUR SPECIFIC SUBROUTINE:"});
  if (is_bedload(code_name)) say("BEDLOAD_SOLVS_FE");
  if (code_name == "QUIRVAL2D") say("BORD");
  if (code_name == "QUIRVAL3D") say("BORD3D");
  plante();
}

}  // namespace

PositiveDepths::PositiveDepths(const FeMesh& mesh)
    : mesh_(mesh), sweeps_(mesh), boundary_flux_(allvec("FLBOR", Discretisation::linear, mesh.disc_table)) {}

void PositiveDepths::edge_positive_solver(const PositiveDepthStep& step) {
  if (step.element_fluxes != nullptr)
    flux_ef_vf(step.flodel, *step.element_fluxes, mesh_, true, EdgeFluxOption::to_dominant);
  share_interface_fluxes(step.flodel, mesh_);
  std::copy_n(step.flodel.begin(), mesh_.nsegment, step.flulim.begin());

  spread_boundary_values(boundary_flux_, step.flbor, mesh_);
  for (int i = 0; i < mesh_.npoin; ++i) {
    const double inflow = -std::min(boundary_flux_[i], 0.0) * step.unsv2d[i];
    step.h[i] = step.hn[i] + step.dt * (step.supply.source_rate(i, step.unsv2d) + step.supply.rain_rate(i) + inflow);
  }
  const int count = sweeps_.run(step.h, {}, step.flodel, step.unsv2d, step.dt, step.sweeps);
  let_out(step);

  for (int s = 0; s < mesh_.nsegment; ++s) {
    const double asked = step.flulim[s];
    if (!step.withheld.empty()) step.withheld[s] = step.flodel[s];
    step.flodel[s] = asked - step.flodel[s];
    step.flulim[s] = std::abs(asked) > 1e-15 ? step.flodel[s] / asked : 0.0;
  }
  if (!step.listed) return;
  constexpr Text bedload{.fr = "EQUATION DE CHARRIAGE RESOLUE EN ", .en = "BEDLOAD EQUATION SOLVED IN "};
  constexpr Text water{.fr = "HAUTEURS POSITIVES OBTENUES EN ", .en = "POSITIVE DEPTHS OBTAINED IN "};
  say("{}{I5} ITERATIONS", (is_bedload(step.code_name) ? bedload : water).str(), count);
}

void PositiveDepths::let_out(const PositiveDepthStep& step) const {
  for (int k = 0; k < mesh_.npbound; ++k) {
    const int point = mesh_.boundary.nbor[k];
    double& depth = step.h[point];
    const double depth_per_discharge = step.dt * step.unsv2d[point];
    const double asked = depth_per_discharge * std::max(boundary_flux_[point], 0.0);
    const double given = std::clamp(depth, 0.0, asked);
    if (given < asked) step.flbor[k] *= given / asked;
    depth -= given;

    if (step.kinds[k] != ConditionKind::dirichlet) continue;
    if (step.hbor[k] < 0.0) refuse_negative_value(step.code_name);
    if (depth_per_discharge > 0.0) step.flbor[k] += (depth - step.hbor[k]) / depth_per_discharge;
    depth = step.hbor[k];
  }
}

}  // namespace quirval
