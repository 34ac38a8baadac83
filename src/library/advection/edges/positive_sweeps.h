// Moves water along the segments without ever taking from a point more than it holds. What a segment cannot carry in
// one sweep waits for the next, when its upwind point may have been refilled.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "library/mesh/mesh.h"

namespace quirval {

/// How the segments that leave one point divide its water.
enum class SplitOption {
  sequential = 1,  ///< first come, first served
  shared = 2,      ///< in proportion to their discharges
};

struct SweepOptions {
  int max_iterations = 100;
  SplitOption split = SplitOption::shared;
};

/// The water carries 0, 1 or 2 `fields`, which it mixes into those of the points where it arrives.
template <int fields>
class PositiveSweeps {
 public:
  using Values = std::array<std::span<double>, fields>;

  explicit PositiveSweeps(const FeMesh& mesh);

  /// Leaves in `flux` what could not be carried, and returns the number of sweeps.
  int run(std::span<double> depth, const Values& values, std::span<double> flux, std::span<const double> unsv2d,
          double dt, const SweepOptions& options);

 private:
  struct Link {
    int up, down;
    double discharge;
  };

  /// A point at the start of a shared sweep, and the quantities that it has held since.
  struct Stock {
    double outflow = 0.0;
    double depth = 0.0;
    std::array<double, fields> value{}, content{};
  };

  Link link(int segment) const;
  void take_stock(bool everywhere);
  void empty_upwind_points();
  void pour(int point, double depth, const Stock& origin);
  double pass_share(const Link& link);
  double pass_in_turn(const Link& link);
  template <double (PositiveSweeps::*pass)(const Link&)>
  double sweep();
  void weigh_interfaces();
  void join_interfaces();

  const FeMesh& mesh_;
  std::vector<int> active_, interface_points_;
  std::vector<Stock> stocks_;
  std::vector<double> exchange_;

  // The arguments of the present run.
  std::span<double> depth_, flux_;
  Values values_;
  std::span<const double> unsv2d_;
  double dt_ = 0.0;
};

}  // namespace quirval
