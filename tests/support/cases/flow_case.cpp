/*
 * Prepares input files in the working directory, runs a real program there through the shell, and
 * reads back its exit status, listing and results. A FlowCase writes geometry and boundary files
 * from one triangulation and keeps it, so that fields read later can be integrated over the same
 * points. run_example starts from a stored example instead, and both ways end in run_program.
 * Steering lines are appended after the defaults, since a later keyword wins.
 */
#include "support/cases/flow_case.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>

#include "frame/files/file_table.h"
#include "frame/format.h"
#include "frame/morevan/geometry.h"
#include "frame/morevan/writer.h"
#include "frame/text/strings.h"
#include "support/project_paths.h"

namespace quirval::test {

// The volume must be positive, because the tolerances are a share of it: zero would demand exact
// equality and a negative volume could not pass.
void expect_sources_volume_held(const FlowCase& basin, const Outcome& outcome, const Results& results,
                                const Field& initial, double volume, double balance) {
  EXPECT_NEAR(outcome.value_after("VOLUME ADDED BY SOURCE TERM   :"), volume, 1e-9 * volume);
  EXPECT_LT(std::abs(outcome.value_after("RELATIVE ERROR CUMULATED ON VOLUME:")), balance);
  std::vector<double> start(results.x.size());
  // The start is sampled at the points of the results file, so both integrals use that file's
  // numbering, which must be the numbering of the basin's triangulation.
  for (std::size_t i = 0; i < start.size(); ++i) start[i] = initial(results.x[i], results.y[i]);
  EXPECT_NEAR(basin.integral(results.last("WATER DEPTH")) - basin.integral(start), volume, 1e-9 * volume);
}

// Searches from the end, so a quantity printed at each time step gives its final value. std::stod
// skips leading blanks and stops at the first character that cannot belong to the number; it
// throws when no number follows.
double Outcome::value_after(std::string_view text) const {
  const std::size_t place = listing.rfind(text);
  if (place == std::string::npos) throw std::runtime_error("the listing lacks " + std::string(text));
  return std::stod(listing.substr(place + text.size(), 40));
}

Results read_results(const std::string& file, const std::string& format) {
  FileDescriptor descriptor = open_file(file, FileAction::read, format);
  MorevanReader& reader = descriptor.morevan();
  FileCoordinates coordinates = readgeo3(reader);
  Results results{std::move(coordinates.x), std::move(coordinates.y), {}, {}};
  for (int step = 0; step < reader.step_count(); ++step) {
    results.times.push_back(reader.time(step));
    auto& fields = results.steps.emplace_back();
    for (int variable = 0; variable < reader.header().variable_count(); ++variable) {
      // The key is the name part without its padding, so a lookup needs neither blanks nor unit.
      // Two variables with the same name would share an entry, and the later one would overwrite
      // the earlier.
      std::vector<double>& values =
          fields[std::string(trimmed(reader.header().names[variable].substr(0, name_length)))];
      values.resize(results.x.size());
      reader.read_field(step, variable, values);
    }
  }
  return results;
}

// Members are built in the order of their declaration: the scratch directory exists before the
// body writes files, and boundary_ is computed from the member triangulation_, not from the
// parameter, which has been moved from.
FlowCase::FlowCase(Triangulation triangulation, const Field& bottom,
                   const std::function<BoundaryCodes(double, double)>& boundary)
    : triangulation_(std::move(triangulation)), boundary_(boundary_points(triangulation_)) {
  write_file("CONFIG", "2\n6\n");
  std::filesystem::copy(source_directory() / "dictionaries", ".");
  write_fields("Q2DGEO", {{"BOTTOM          M", bottom}});

  std::string lines;
  for (int number = 0; const int point : boundary_) {
    const auto [h, u, v, t] = boundary ? boundary(triangulation_.x[point], triangulation_.y[point]) : wall_codes;
    // Points are counted from 0 in memory and from 1 in the file. If point 0 is a wall and comes
    // first, its line is "2 2 2 0 0 0 0 2 0 0 0 1 1".
    lines += compose("{} {} {} 0 0 0 0 {} 0 0 0 {} {}\n", h, u, v, t, point + 1, ++number);
  }
  write_file("Q2DCLI", lines);
}

void FlowCase::write_fields(const std::string& file, const NamedFields& fields, const std::vector<double>& times,
                            bool single_precision) const {
  const auto& [x, y, triangles] = triangulation_;
  std::vector<int> ikles;
  for (const auto& triangle : triangles) ikles.insert(ikles.end(), triangle.begin(), triangle.end());
  std::vector<std::string> names;
  std::vector<std::vector<double>> values;
  for (const auto& [name, field] : fields) {
    names.push_back(padded(name, variable_length));
    std::vector<double>& column = values.emplace_back();
    for (std::size_t point = 0; point < x.size(); ++point) column.push_back(field(x[point], y[point]));
  }

  RecordFile records(file, FileAction::write);
  // The precision of the records and the format name in the header are chosen by the same flag and
  // must agree.
  const Precision precision = single_precision ? Precision::r4 : Precision::r8;
  create_dataset_morevan(records, "TEST", single_precision ? "MOREVAN" : "MOREVAND", names);
  write_mesh_morevan(records, precision, {.ikles = ikles, .nbor = boundary_, .x = x, .y = y});
  // The spans view the columns without copying them, so they are taken once the columns have
  // stopped growing.
  const std::vector<std::span<const double>> spans(values.begin(), values.end());
  for (const double time : times) write_step_morevan(records, precision, time, spans);
}

// Writes the steering file alone. Any further input it names, such as a previous computation, must
// have been written with write_fields beforehand.
Outcome FlowCase::run(const std::string& steering, const std::string& program) const {
  write_file("Q2DCAS",
             "GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\n"
             "PREVIOUS COMPUTATION FILE FORMAT = 'MOREVAND'\n" +
                 steering + "\n");
  return run_program(program);
}

// The cross product is twice the triangle's area and the mean value is a third of the sum, hence
// the 6. Legs of 1 and values of 1 give 1 · 3 / 6 = 0.5. The area is signed, so triangles must be
// counter-clockwise, and the values must follow the triangulation's numbering.
double FlowCase::integral(const std::vector<double>& values) const {
  const auto& [x, y, triangles] = triangulation_;
  double sum = 0.0;
  for (const auto [a, b, c] : triangles)
    sum += ((x[b] - x[a]) * (y[c] - y[a]) - (x[c] - x[a]) * (y[b] - y[a])) * (values[a] + values[b] + values[c]) / 6.0;
  return sum;
}

Outcome run_example(const std::string& name, const std::string& steering, const std::string& bed_steering,
                    const std::function<void()>& before_run, const std::string& limits) {
  write_file("CONFIG", "2\n6\n");
  // Without overwriting, a second example in the same directory would throw on the files already
  // there.
  constexpr auto replace = std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing;
  std::filesystem::copy(source_directory() / "dictionaries", ".", replace);
  std::filesystem::copy(source_directory() / "examples" / name, ".", replace);
  write_file("Q2DCAS", read_file("Q2DCAS") + "\nRESULTS FILE FORMAT = 'MOREVAND'\n" + steering + "\n");
  // DNRCAS is read only when there is something to add, so an example without that file still
  // runs.
  if (!bed_steering.empty()) write_file("DNRCAS", read_file("DNRCAS") + "\n" + bed_steering + "\n");
  // Comes after the copies and additions, so the callback sees the files as the program would and
  // its changes are not overwritten.
  if (before_run) before_run();
  return run_program("quirval", limits);
}

Outcome run_program(const std::string& program, const std::string& limits) {
  // The limits run in the same shell as the program and so apply to it. The quotes keep a path
  // with blanks in one piece, and the redirection covers the program, not the limits.
  const int ending = std::system(
      compose("{}{}'{}' > listing 2>&1", limits, limits.empty() ? "" : "; ", (program_directory() / program).string())
          .c_str());
  // A death by signal becomes 128 plus its number, as shells report it: signal 11 gives 139. The
  // status is therefore nonzero whether or not the shell has already translated it.
  return {WIFEXITED(ending) ? WEXITSTATUS(ending) : 128 + WTERMSIG(ending), read_file("listing")};
}

}  // namespace quirval::test
