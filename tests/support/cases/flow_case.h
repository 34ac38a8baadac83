// A case for the real programs: its files in a scratch directory, its run, and its results.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/meshes/mesh_builders.h"
#include "support/scratch_directory.h"

namespace quirval::test {

using Field = std::function<double(double x, double y)>;
using NamedFields = std::vector<std::pair<std::string, Field>>;  ///< by their 32 characters of name and unit

/// The codes of a boundary point for the depth, u, v and the tracer.
using BoundaryCodes = std::array<int, 4>;
inline constexpr BoundaryCodes wall_codes{2, 2, 2, 2}, discharge_codes{4, 5, 5, 5}, level_codes{5, 4, 4, 4};

struct Outcome {
  int status = 0;
  std::string listing;

  bool says(std::string_view text) const { return listing.find(text) != std::string::npos; }
  bool correct() const { return status == 0 && (says("CORRECT END OF RUN") || says("FIN NORMALE DU PROGRAMME")); }
  /// The number that follows the last occurrence of the text.
  double value_after(std::string_view text) const;
  /// The end of the listing, for the message of a failed test.
  std::string tail() const { return listing.substr(listing.size() - std::min<std::size_t>(listing.size(), 1500)); }
};

/// A whole results file. Variables go by their names without the unit.
struct Results {
  std::vector<double> x, y, times;
  std::vector<std::map<std::string, std::vector<double>>> steps;

  const std::vector<double>& last(const std::string& name) const { return steps.back().at(name); }
};

Results read_results(const std::string& file = "Q2DRES", const std::string& format = "MOREVAND");

/// Makes a scratch working directory with CONFIG (English), the dictionaries, a double-precision Q2DGEO and Q2DCLI.
class FlowCase {
 public:
  FlowCase(Triangulation triangulation, const Field& bottom,
           const std::function<BoundaryCodes(double x, double y)>& boundary = {});

  /// A file on the same mesh, such as Q2DPRE, with the same fields at each of the times.
  void write_fields(const std::string& file, const NamedFields& fields, const std::vector<double>& times = {0.0},
                    bool single_precision = false) const;

  /// Writes Q2DCAS, from lines that ask for double-precision files and then `steering`, and runs the program. A keyword
  /// that is given twice takes its last value.
  Outcome run(const std::string& steering, const std::string& program = "quirval") const;

  const Triangulation& triangulation() const { return triangulation_; }

  /// ∫ f over the mesh, for a linear f.
  double integral(const std::vector<double>& values) const;

 private:
  ScratchDirectory directory_;
  Triangulation triangulation_;
  std::vector<int> boundary_;
};

/// Checks a run whose sources gave `volume` to a start of depths `initial`: its listing books that volume and keeps its
/// balance within `balance`, and the depths of its last record hold the water the start held and the volume.
void expect_sources_volume_held(const FlowCase& basin, const Outcome& outcome, const Results& results,
                                const Field& initial, double volume, double balance);

/// Runs a program in the working directory as it stands, after the shell commands `limits` (such as ulimit).
Outcome run_program(const std::string& program = "quirval", const std::string& limits = {});

/// Copies examples/NAME into the working directory, adds `steering` after its own steering file (a keyword given again
/// takes the new value), and `bed_steering` after its sediment's, calls `before_run` (which may change its files), and
/// runs it after the shell commands `limits`. Its results are written in double precision.
Outcome run_example(const std::string& name, const std::string& steering, const std::string& bed_steering = {},
                    const std::function<void()>& before_run = {}, const std::string& limits = {});

}  // namespace quirval::test
