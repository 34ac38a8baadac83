/*
 * Builds the irregular triangulated rectangles that the benchmarks use, and runs the timed program
 * on a channel laid over one. The channel hands its rectangle, bottom and boundary codes to the
 * flow case; each run then writes the steering file, starts the program and reads the clocks it
 * leaves behind. The files have fixed names, so runs replace one another's and must go one at a
 * time.
 */
#include "bench_mesh.h"

#include <cmath>
#include <filesystem>
#include <sstream>

#include "child_run.h"
#include "frame/format.h"
#include "support/scratch_directory.h"

namespace quirval::bench {
namespace {

constexpr double width_share = 0.25;

}  // namespace

test::Triangulation irregular_rectangle(int points, double length) {
  // Rounding makes the count approximate: 100,000 points give ny = 157 and nx = 631, hence 632 by
  // 158 or 99,856 points. At least one cell is kept each way.
  const int ny = std::max(1, static_cast<int>(std::lround(std::sqrt(points * width_share))) - 1);
  const int nx = std::max(1, points / (ny + 1) - 1);
  const double dx = length / nx, dy = length * width_share / ny;
  test::Scrambler random;
  test::Triangulation mesh;
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      // Edge points move only along their edge and corners not at all, so the outline stays an
      // exact rectangle.
      const bool inner_x = i > 0 && i<nx, inner_y = j> 0 && j < ny;
      mesh.x.push_back(dx * (i + (inner_x ? (random.fraction() - 0.5) * 0.4 : 0.0)));
      mesh.y.push_back(dy * (j + (inner_y ? (random.fraction() - 0.5) * 0.4 : 0.0)));
    }
  const int row = nx + 1;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      // Corners run anticlockwise from the lower left, and both cuts below keep that orientation.
      const int a = j * row + i, b = a + 1, c = a + row + 1, d = a + row;
      if (random.fraction() < 0.5)
        mesh.triangles.insert(mesh.triangles.end(), {{a, b, c}, {a, c, d}});
      else
        mesh.triangles.insert(mesh.triangles.end(), {{a, b, d}, {b, c, d}});
    }
  return mesh;
}

namespace {

constexpr double channel_length = 20000.0;
constexpr double bank_start = 0.6 * channel_length * width_share;  ///< the inflow stops short of the bank

// Crosses the still water level of 0 m at y = 3125 m, beyond the end of the inflow at 3000 m.
double channel_bottom(double, double y) { return -5.0 + 8.0 * y / (channel_length * width_share); }

test::BoundaryCodes channel_codes(double x, double y) {
  if (x == 0.0) return test::level_codes;
  if (x == channel_length && y < bank_start) return test::discharge_codes;
  return test::wall_codes;
}

}  // namespace

Channel::Channel(int points) : files_(irregular_rectangle(points, channel_length), channel_bottom, channel_codes) {}

// Uses the actual number of points: 4,970 of them give about 22.4 s.
double Channel::time_step() const { return 5.0 * std::sqrt(1e5 / points()); }

RunCost Channel::run(int steps, const std::string& steering) const {
  test::write_file("Q2DCAS", "GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\nTIME STEP = " +
                                 compose("{}", time_step()) +
                                 "\nGRAPHIC PERIOD = 100000\nLISTING PERIOD = 100000\n"
                                 "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 0.\n"
                                 "PRESCRIBED ELEVATIONS = 0.;0.\nPRESCRIBED FLOWRATES = 800.;0.\n"
                                 "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n" +
                                 steering + "\nNUMBER OF TIME STEPS = " + std::to_string(steps) + "\n");
  const ChildCost cost = run_timed("quirval-timed");
  RunCost result;
  result.cpu_seconds = cost.cpu_seconds;
  std::istringstream clocks(test::read_file("step_clocks"));
  std::string name;
  RoutineClock clock;
  // Each line is a name, a number and a count. The peak fits the same pattern, its bytes read into
  // `seconds`.
  while (clocks >> name >> clock.seconds >> clock.calls) {
    if (name == "solver") result.solver = clock;
    if (name == "finite_volumes") result.finite_volumes = clock;
    if (name == "sediment") result.sediment = clock;
    if (name == "waves") result.waves = clock;
    if (name == "peak_bytes") result.peak_bytes = clock.seconds;
  }
  return result;
}

void Channel::share_mesh(const std::string& module) const {
  // Overwriting lets a module be given the mesh again; copy_file would otherwise fail on an
  // existing file.
  for (const std::string kind : {"GEO", "CLI"})
    std::filesystem::copy_file("Q2D" + kind, module + kind, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace quirval::bench
