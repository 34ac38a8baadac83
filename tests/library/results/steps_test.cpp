/*
 * Writes time steps to results files and reads them back as a run that continues, compares or
 * prints them would. Module stands for the program: it owns the fields, describes them in an
 * output table and can start a file or save one step in it. The tests then take a file through
 * ixor_suite, ixor_desimp or ixor_valida and look at the fields, the step data and the captured
 * listing. Row and point can be recognised in the values, so a shifted or swapped field shows up
 * at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "frame/morevan/reader.h"
#include "frame/morevan/writer.h"
#include "library/results/output.h"
#include "library/results/previous.h"
#include "library/results/validation.h"
#include "support/listing_capture.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

constexpr int plane_points = 3;

/// A module whose variables are named by one letter each. Row k starts as 100 k + point.
struct Module {
  // varsor points into vectors, so vectors gets its full size before the loop and must not grow
  // later. A copy of a Module would still point at the fields of the first one.
  explicit Module(std::string_view letters, int plane_count = 1) : planes(plane_count), vectors(letters.size()) {
    for (std::size_t row = 0; row < letters.size(); ++row) {
      const std::string name = letters[row] == ' ' ? "" : variable_name(letters.substr(row, 1), "M");
      table.push_back({.name = name, .input_name = name, .written = true});
      vectors[row] = allvec("FIELD", npoin());
      varsor.push_back(&vectors[row]);
      set(row, 100.0 * row);
    }
  }

  int npoin() const { return planes * plane_points; }
  VariableSet variables() const { return {table, varsor, npoin()}; }
  std::vector<FieldRequest> all() const { return field_requests(variables(), std::vector(table.size(), true)); }

  void set(std::size_t row, double first) {
    for (int point = 0; point < npoin(); ++point) vectors[row][point] = first + point;
  }

  void start(FileDescriptor& file) const {
    const std::vector<double> coordinates(npoin());
    create_dataset(file, "EARLIER RUN", table);
    // One triangle per plane is enough, and the coordinates may all be zero, since the tests look
    // only at the numbers of points and planes and at the fields.
    write_mesh_morevan(file.records(), precision_of(file.file_format),
                       {.ikles = std::vector{0, 1, 2}, .x = coordinates, .y = coordinates}, {.nplan = planes});
  }

  FileDescriptor saved(const std::string& path, double time = 0.0, std::string_view format = "MOREVAND") const {
    FileDescriptor file = open_file(path, FileAction::read_write, format);
    start(file);
    write_data(file, time, variables());
    return file;
  }

  int planes;
  OutputTable table;
  std::vector<Vector> vectors;
  std::vector<Vector*> varsor;
};

class Results : public testing::Test {
 protected:
  ScratchDirectory directory;
  ListingCapture listing;
};

TEST_F(Results, StepsAreFoundByNumberAndCountedAgainAfterAWrite) {
  Module module("H");
  const auto write_steps = [&](FileDescriptor& file, int count) {
    module.start(file);
    for (int number = 1; number <= count; ++number) {
      module.set(0, 100.0 * number);
      write_data(file, 10.0 * number, module.variables());
    }
  };
  {
    // The inner block destroys this descriptor before the file is shortened and opened again.
    FileDescriptor first_run = open_file("PRE", FileAction::write);
    write_steps(first_run, 6);
  }
  // Cuts into the sixth step, so five complete steps remain and the last one to be found is number
  // 5, at time 50.
  std::filesystem::resize_file("PRE", std::filesystem::file_size("PRE") - 6);

  FileDescriptor file = open_file("PRE", FileAction::read_write);
  const auto read = [&](StepRequest request) {
    request.npoin = module.npoin();
    request.with_time_step = true;
    const StepRead step = ixor_suite(file, module.all(), request);
    // Requests count steps from 0 and the tuple from 1, so .step = 2 gives step 3. Point 2 of step
    // n holds 100 n + 2.
    return std::tuple(step.step + 1, step.time, step.time_step, module.vectors[0][2]);
  };
  EXPECT_EQ(read({.last_step = true}), std::tuple(5, 50.0, 10.0, 502.0));
  EXPECT_EQ(read({.step = 2}), std::tuple(3, 30.0, 10.0, 302.0));
  EXPECT_EQ(read({.step = 1}), std::tuple(2, 20.0, 10.0, 202.0));
  // Continues from the previous read, which took the second step, and so gives the third.
  EXPECT_EQ(read({.step = following_step}), std::tuple(3, 30.0, 10.0, 302.0));
  EXPECT_EQ(read({.step = 0}), std::tuple(1, 10.0, 10.0, 102.0));
  EXPECT_TRUE(stops_with("ABNORMAL END OF FILE", [&] { read({.step = 5}); }));
  EXPECT_TRUE(stops_with("READ ERROR IN RECORD NUMBER     9", [&] { read({.step = 8}); }));

  // The same open file is written anew with fewer steps, so the step count from the earlier reads
  // must not be used again.
  write_steps(file, 2);
  EXPECT_EQ(read({.last_step = true}), std::tuple(2, 20.0, 10.0, 202.0));
  write_steps(file, 1);
  EXPECT_TRUE(stops_with("ONLY ONE RECORD", [&] { read({.last_step = true}); }));
  write_steps(file, 0);
  EXPECT_TRUE(stops_with("NO RECORD FOUND", [&] { read({.last_step = true}); }));
}

TEST_F(Results, RefusesAnotherMeshPrecisionOrFormat) {
  const Module module("H");
  module.saved("PRE");
  const std::tuple<const char*, int, const char*> rows[] = {
      {"MOREVAND", 4, "DIFFERENT MESH"},
      {"MOREVAN ", 3, "CHECK ITS FORMAT"},
      {"MOREVANX", 3, "IXOR_SUITE: BAD FILE FORMAT : MOREVANX"},
      {"MED     ", 3, "WITHOUT MED LIBRARY"},
  };
  for (const auto& [format, npoin, message] : rows) {
    FileDescriptor file = open_file("PRE", FileAction::read);
    // The format is changed after opening, so ixor_suite itself has to notice that it does not
    // suit the contents.
    file.file_format = format;
    EXPECT_TRUE(stops_with(message, [&, points = npoin] { ixor_suite(file, module.all(), {.npoin = points}); }));
  }
}

TEST_F(Results, RepeatedAndBlankNamesDoNotShiftTheFields) {
  FileDescriptor file = Module("ATT XBC").saved("PRE");
  // The file holds A, T, T, a blank name, X, B and C, starting at 0, 100, 200 and so on up to 600.
  // The module asks for them in another order, with T three times and A twice.
  Module module("CTAT ATBZ");
  for (Vector& vector : module.vectors) vector.fill(-1.0);
  std::vector wanted(9, true);
  wanted[7] = false;
  const StepRead step = ixor_suite(file, field_requests(module.variables(), wanted), {.npoin = 3, .listing = true});

  // The first T takes 100 and the second 200; the third finds no further T and takes 200 again,
  // just as the second A takes 0 again. The -1 entries are the blank name, the unwanted B and the
  // unknown Z, which are left untouched.
  const double first_values[] = {600, 100, 0, 200, -1, 0, 200, -1, -1};
  for (int row = 0; row < 9; ++row) EXPECT_EQ(module.vectors[row][0], first_values[row]) << row;
  // B counts as found although it was not wanted: the flag tells what the file holds, not what was
  // read.
  EXPECT_EQ(step.found, (std::vector{true, true, true, true, false, true, true, true, false}));
  EXPECT_TRUE(listing.contains("TITLE OF PREVIOUS COMPUTATION: EARLIER RUN"));
  EXPECT_TRUE(listing.contains(variable_name("B", "M") + "\n IS IN THE FILE BUT WILL NOT BE READ"));
  EXPECT_TRUE(listing.contains(variable_name("X", "M") + "\n UNKNOWN, IT WILL NOT BE KEPT"));
}

TEST_F(Results, AFieldLinearInThePlanesStaysLinear) {
  // Rises by 6 from the bottom to the top plane for any number of planes, so files with different
  // plane counts describe the same profile. Plane 1 of 5 adds 1.5, halfway between 0 and 3 on
  // planes 0 and 1 of 3. Starting at 1 keeps the divisor below away from zero.
  const auto linear = [](int point, int planes) {
    const int plane = point / 3;
    return 1.0 + point % 3 + 6.0 * plane / (planes - 1);
  };
  for (const auto& [from, to] : {std::pair(3, 5), std::pair(5, 4)}) {
    Module earlier("U", from);
    for (int point = 0; point < earlier.npoin(); ++point) earlier.vectors[0][point] = linear(point, from);
    FileDescriptor file = earlier.saved("PRE");
    Module module("U", to);
    ixor_suite(file, module.all(), {.npoin = module.npoin(), .nplan = to});
    for (int point = 0; point < module.npoin(); ++point)
      EXPECT_NEAR(module.vectors[0][point] / linear(point, to), 1.0, 1e-6) << from << ' ' << point;
  }
}

TEST_F(Results, DesimpKeepsItsScheduleAndFillsMissingValuesWithZeros) {
  Module module("ABCD");
  // A has no vector at all and B has 2 values for 3 points; both still have their place in the
  // file, so D must not move up.
  module.varsor[0] = nullptr;
  module.vectors[1] = allvec("SHORT", 2);
  module.table[2].written = false;
  module.table[2].listed = true;
  FileDescriptor file = open_file("RES", FileAction::read_write);
  module.start(file);
  const OutputSchedule schedule{
      .graphic_period = 5, .listing_period = 7, .first_graphic_step = 10, .first_listed_step = 8};
  // Graphic output falls on multiples of 5 from step 10 on, at 10 and 15. Listing falls on
  // multiples of 7 from step 8 on, at 14 only.
  for (int step = 0; step <= 16; ++step) ixor_desimp(file, step, step, module.variables(), schedule);

  ASSERT_EQ(file.morevan().step_count(), 2);
  std::vector<double> values(3, -1.0);
  EXPECT_EQ(read_named_variable(values, "B", file.morevan(), 1).time, 15.0);
  EXPECT_EQ(values, std::vector(3, 0.0));
  read_named_variable(values, "D", file.morevan(), 1);
  EXPECT_EQ(values, (std::vector{300.0, 301.0, 302.0}));
  EXPECT_TRUE(listing.contains("WRITE_DATA_MOREVAN: VARIABLE NO: 2"));
  const std::string printed = "\n\n\n     1:   200.00         2:   201.00         3:   202.00    \n";
  EXPECT_TRUE(listing.contains(printed));
  // The first and the last occurrence are the same, so C was printed exactly once.
  EXPECT_EQ(listing.text().find(printed), listing.text().rfind(printed));

  EXPECT_TRUE(
      stops_with("AT LEAST 1, NOT 0", [&] { ixor_desimp(file, 0, 0, module.variables(), {.listing_period = 0}); }));
}

TEST_F(Results, ValidationComparesTheFilesAndLeavesTheRunAlone) {
  FileDescriptor reference = Module("ABCD").saved("REF");
  Module module("ABCDE");
  // A gets a difference of 0.25 at one point, B a NaN, and C is left out of the results, so each
  // of the three gets a different line in the comparison.
  module.vectors[0][1] += 0.25;
  module.vectors[1][0] = std::nan("");
  module.table[2].written = false;
  // Written by hand: the program refuses to store a NaN, but a file from elsewhere may hold one.
  FileDescriptor results = open_file("RES", FileAction::read_write, "MOREVAN");
  module.start(results);
  std::vector<std::span<const double>> fields;
  for (int row = 0; row < module.variables().size(); ++row)
    if (module.table[row].written) fields.push_back(module.variables().values(row));
  write_step_morevan(results.records(), Precision::r4, 5e-5, fields);
  // The run now differs from what was stored. A comparison that used the fields in memory would
  // report 0.1 or so for A instead of 0.25, and one that read into them would destroy this value.
  module.set(0, 0.1);

  const Validation validation{"SAMPLE", reference, results, {true, true, true, false, true}, 7};
  // Step 6 is not the step 7 named in the validation, so nothing may be printed yet.
  ixor_valida(validation, module.variables(), 6);
  EXPECT_EQ(listing.text(), "");
  ixor_valida(validation, module.variables(), 7);
  // The times differ by 5e-5, which is enough for the warning. The NaN must show as the difference
  // of B instead of being lost in a maximum. D is not selected and E is not in the reference, and
  // neither gets a line.
  EXPECT_TRUE(
      listing.contains(" BEWARE: TIMES ARE DIFFERENT\n ---------------------------\n"
                       " VARIABLE: A                 DIFFERENCE:    0.2500000    \n"
                       " VARIABLE: B                 DIFFERENCE:              NaN\n"
                       " VARIABLE: C                 NOT FOUND\n ----------"))
      << listing.text();
  EXPECT_EQ(module.vectors[0][0], 0.1);

  EXPECT_TRUE(stops_with("B IS NaN AT POINT 1", [&] { write_data(results, 1.0, module.variables()); }));
  module.vectors[1][0] = 0.0;
  write_data(results, 1.0, module.variables());
  // The step written by hand and this one make two, so the refused step left nothing behind.
  EXPECT_EQ(results.morevan().step_count(), 2);
}

}  // namespace
}  // namespace quirval::test
