#include "library/advection/edges/positive_depths.h"

#include <algorithm>
#include <cmath>

#include "frame/stop.h"
#include "library/advection/edges/edge_fluxes.h"
#include "library/mesh/sides.h"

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

  asked_out_.assign(step.flbor.begin(), step.flbor.end());
  // A receiving side of a pair takes its inflow at the start, before the sweeps show what the giving side holds: where
  // that side gives less, the step is made again with the pair passing what it gave.
  int count = 0;
  for (int pass = 0;; ++pass) {
    spread_boundary_values(boundary_flux_, step.flbor, mesh_);
    for (int i = 0; i < mesh_.npoin; ++i) {
      const double inflow = -std::min(boundary_flux_[i], 0.0) * step.unsv2d[i];
      step.h[i] = step.hn[i] + step.dt * (step.supply.source_rate(i, step.unsv2d) + step.supply.rain_rate(i) + inflow);
    }
    count += sweeps_.run(step.h, {}, step.flodel, step.unsv2d, step.dt, step.sweeps);
    let_out(step);
    // The sides of one basin may give over some pairs and take over others: the passes narrow the cuts as a series.
    const double uncut = cut_pairs(step);
    if (!(uncut > 0.0)) break;
    if (pass + 1 >= step.sweeps.max_iterations) {
      say({.fr = "HAUTEURS POSITIVES : SEUILS NON EQUILIBRES APRES {I5} PASSES, VOLUME CREE (M3) :{G16.7}",
           .en = "POSITIVE DEPTHS: WEIR PAIRS NOT BALANCED AFTER {I5} PASSES, VOLUME MADE (M3):{G16.7}"},
          pass + 1, uncut);
      break;
    }
    std::copy(asked_out_.begin(), asked_out_.end(), step.flbor.begin());
    std::copy_n(step.flulim.begin(), mesh_.nsegment, step.flodel.begin());
  }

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

/// Where the giving side of a pair let out less than it was asked, the other side takes that share of its inflow: from
/// its depth where it holds the rest, else both sides are asked that share for the step again. Gives the volume that
/// the receiving sides took and could not give back, m³: none when the pairs balance.
double PositiveDepths::cut_pairs(const PositiveDepthStep& step) {
  double uncut = 0.0;
  const auto& nbor = mesh_.boundary.nbor;
  for (const auto& [a, b] : step.pairs) {
    if (a == no_point || b == no_point) continue;
    const int giver = asked_out_[a] > 0.0 ? a : b, taker = giver == a ? b : a;
    const double asked = asked_out_[giver];
    if (!(asked > 0.0) || step.flbor[giver] >= asked) continue;
    const double share = step.flbor[giver] / asked;
    const double excess = -(1.0 - share) * step.flbor[taker] * step.dt * step.unsv2d[nbor[taker]];
    double& depth = step.h[nbor[taker]];
    if (depth >= excess) {
      depth -= excess;
      step.flbor[taker] *= share;
    } else {
      uncut += excess / step.unsv2d[nbor[taker]];
    }
    asked_out_[a] *= share;
    asked_out_[b] *= share;
  }
  return uncut;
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
