// The meshes and cases that the benchmarks time.
#pragma once

#include <string>

#include "support/cases/flow_case.h"

namespace quirval::bench {

/// A rectangle of about `points` points, `length` by `length` / 4, whose inner points are moved at random by up to a
/// fifth of a cell and whose cells are each cut along a diagonal chosen at random. The points go row by row, roughly as
/// a mesh generator leaves them; a point has from 3 to 9 neighbours.
test::Triangulation irregular_rectangle(int points, double length = 20000.0);

/// The processor time of one routine of the program, summed over its calls in a run.
struct RoutineClock {
  double seconds = 0.0;
  long calls = 0;

  /// s per call; 0 if it was never called.
  double per_call() const { return calls > 0 ? seconds / static_cast<double>(calls) : 0.0; }
};

/// What one run of the program cost.
struct RunCost {
  double cpu_seconds = 0.0;  ///< the whole run, in processor time
  RoutineClock solver = {};  ///< the linear solvers
  RoutineClock finite_volumes = {}, sediment = {},
               waves = {};  ///< each step of the finite volumes, of the bed and of the waves
  double peak_bytes = 0.0;  ///< the largest resident set of the program
};

/// A channel 20 km long whose bed rises from -5 m at the south to +3 m at the north, so that its northern part is dry
/// land. 800 m³/s enter over the eastern side of the deep part, and the sea holds the level at 0 m at the west. The
/// time step, 5 s on 100,000 points, follows the size of the cells, so that the Courant number and with it the work of
/// the solvers is the same on every mesh. Makes a working directory, which stays the current one while the channel
/// lives.
class Channel {
 public:
  explicit Channel(int points);

  /// Runs the timed program for `steps` steps, with the channel's steering followed by `steering`.
  RunCost run(int steps, const std::string& steering = "") const;

  /// Gives a coupled module, by its prefix, the flow's mesh and boundary conditions.
  void share_mesh(const std::string& module) const;

  int points() const { return static_cast<int>(files_.triangulation().x.size()); }
  int triangles() const { return static_cast<int>(files_.triangulation().triangles.size()); }
  double time_step() const;  ///< s

 private:
  test::FlowCase files_;
};

}  // namespace quirval::bench
