// One explicit step of a depth of water, or of a layer of sediment, that the transport never drives below zero.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "library/advection/edges/positive_sweeps.h"
#include "library/advection/tracers/transport_fields.h"

namespace quirval {

struct PositiveDepthStep {
  Vector& h;  ///< receives the result
  const Vector& hn;
  std::span<double> flodel;  ///< [segment]: the discharges asked for; receives those carried
  std::span<double> flulim;  ///< [segment]: receives carried over asked
  std::span<double> flbor;   ///< [boundary point]: the discharges that leave; receives those that did
  const Vector& unsv2d;
  double dt;
  std::span<const ConditionKind> kinds;  ///< [boundary point]: a `dirichlet` one ends at its value of `hbor`
  std::span<const double> hbor;

  const Vector* element_fluxes = nullptr;  ///< (element, k): if given, `flodel` is first made from these
  WaterSupply supply = {};
  SweepOptions sweeps = {};
  std::string_view code_name = "QUIRVAL2D";  ///< of the calling module, for the messages
  bool listed = false;
  std::span<double> withheld = {};  ///< [segment]: if given, receives the discharges asked for and not carried
  /// Pairs of boundary points, or `no_point`, whose discharges are one flow from one to the other: what the giving
  /// side cannot let out, the other side does not receive.
  std::span<const std::array<int, 2>> pairs = {};
};

class PositiveDepths {
 public:
  /// The mesh must be complete, and outlive this object.
  explicit PositiveDepths(const FeMesh& mesh);

  void edge_positive_solver(const PositiveDepthStep& step);

 private:
  void let_out(const PositiveDepthStep& step) const;
  double cut_pairs(const PositiveDepthStep& step);

  const FeMesh& mesh_;
  PositiveSweeps<0> sweeps_;
  Vector boundary_flux_;           ///< [point]
  std::vector<double> asked_out_;  ///< [boundary point]: the discharges that a pass asks to leave
};

}  // namespace quirval
