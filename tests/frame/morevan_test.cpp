/*
 * Writes a small mesh and its results as binary records, reads them back and compares the bytes
 * with a file laid out by hand. The helpers at the top build those expected bytes, and the fixture
 * gives each test its own directory, captured listing and buffer for one field. Writing goes in a
 * fixed order: dataset header, mesh, then steps, with check_storable before a step whose values
 * may not fit. The later tests damage or cut the same bytes and expect a stop that names the
 * trouble.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <tuple>

#include "frame/morevan/geometry.h"
#include "frame/morevan/writer.h"
#include "frame/parallel.h"
#include "support/listing_capture.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

// A record is its data between two copies of its length in bytes, each a 4-byte integer. Two
// integers thus take 4 + 8 + 4 = 16 bytes. The length counts bytes, not values, so the same four
// reals give 16 in single and 32 in double precision.
template <class T>
std::string record(std::initializer_list<T> values) {
  const int length = static_cast<int>(values.size() * sizeof(T));
  const std::string count(reinterpret_cast<const char*>(&length), sizeof length);
  return count + std::string(reinterpret_cast<const char*>(values.begin()), length) + count;
}

// The length goes into the lowest byte and the other three are zero, so this works only for texts
// under 256 bytes and for files with the low byte first.
std::string text_record(const std::string& text) {
  const std::string count{static_cast<char>(text.size()), 0, 0, 0};
  return count + text + count;
}

const std::vector<std::string> depth_name{"DEPTH           M               "};

/// The unit square with one step, laid out by hand.
template <class Real>
std::string square_bytes(const std::string& tag) {
  // Points count from 1 in the file and from 0 in memory, so square_ikles 0 1 2 0 2 3 is stored as
  // 1 2 3 1 3 4. The record 2 3 4 1 inverts square_nbor: that array starts with point 3, so the
  // fourth point gets boundary number 1, and point 0, second in the array, gets 2.
  return text_record("SQUARE" + std::string(66, ' ') + tag) + record({1, 0}) + text_record(depth_name[0]) +
         record({1, 0, 7, 8, 0, 0, 0, 0, 0, 0}) + record({2, 4, 3, 1}) + record({1, 2, 3, 1, 3, 4}) +
         record({2, 3, 4, 1}) + record<Real>({0, 1, 1, 0}) + record<Real>({0, 0, 1, 1}) + record({Real(0.1)}) +
         record({Real(0.1), Real(0.2), Real(0.3), Real(0.4)});
}

constexpr std::array square_ikles{0, 1, 2, 0, 2, 3};
constexpr std::array square_nbor{3, 0, 1, 2};
constexpr std::array square_x{0.0, 1.0, 1.0, 0.0};
constexpr std::array square_y{0.0, 0.0, 1.0, 1.0};
constexpr MeshView square{.ikles = square_ikles, .nbor = square_nbor, .x = square_x, .y = square_y};

// A caller may give fewer than four values; the rest of the array is then zero. The array of spans
// holds one entry for each variable of the dataset, here only the depth.
void write_step(RecordFile& file, Precision precision, double time, const std::array<double, 4>& field) {
  const std::span<const double> fields[] = {field};
  write_step_morevan(file, precision, time, fields);
}

class Morevan : public testing::Test {
 protected:
  ScratchDirectory directory;
  ListingCapture listing;
  std::array<double, 4> values{};
};

TEST_F(Morevan, WritesAndReadsTheBytesOfTheFormat) {
  const std::array depths{0.1, 0.2, 0.3, 0.4};
  const std::tuple<std::string, std::string, std::size_t> rows[] = {{"MOREVAND", square_bytes<double>("MOREVAND"), 408},
                                                                    {"MOREVAN", square_bytes<float>("MOREVAN "), 356}};
  for (const auto& [format, bytes, size] : rows) {
    const Precision precision = precision_of(format);
    RecordFile file("RES", FileAction::read_write);  // the second, shorter file replaces the first
    create_dataset_morevan(file, "SQUARE", format, depth_name);
    write_mesh_morevan(file, precision, square, {.origin_x = 7, .origin_y = 8});
    write_step(file, precision, 0.1, depths);
    EXPECT_EQ(bytes.size(), size);
    EXPECT_EQ(read_file("RES"), bytes);

    MorevanReader reader(file, precision);
    EXPECT_EQ(readgeo1(reader).origin_y, 8);
    const FileConnectivity connectivity = read_connectivity(reader);
    EXPECT_TRUE(std::ranges::equal(connectivity.ikles, square_ikles));
    EXPECT_EQ(connectivity.npbound, 4);
    // The correction works on the coordinates in place after they are read, so x[0] comes back as
    // 0 - 5 = -5 while the file keeps 0.
    const auto shift = [](std::span<double> x, std::span<double>) { x[0] -= 5.0; };
    EXPECT_EQ(readgeo3(reader, {.corrxy = shift}).x, (std::vector{-5.0, 1.0, 1.0, 0.0}));
    EXPECT_TRUE(read_named_variable(values, "DEPTH", reader).found);
    // 0.1 has no exact binary form, so a value that went through single precision equals
    // float(0.1) and not the double 0.1.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(values[k], precision == Precision::r8 ? depths[k] : float(depths[k]));
  }
  EXPECT_TRUE(listing.contains("NUMBER OF POINTS:        4\n            DOUBLE PRECISION FORMAT (R8)"));
}

TEST_F(Morevan, FollowsTheStepsAsTheFileChanges) {
  RecordFile file("RES", FileAction::read_write);
  // The reader is made before the file has a header, so it may not rely on anything read at
  // construction. The header, and later the growing number of steps, must be looked up when asked
  // for.
  MorevanReader reader(file, Precision::r4);
  const DateTime date{2015, 1, 2, 3, 4, 5};
  create_dataset_morevan(file, "", "MOREVAN", depth_name);
  write_mesh_morevan(file, Precision::r4, square, {.date = date});
  EXPECT_EQ(reader.header().date, date);
  EXPECT_FALSE(read_named_variable(values, "DEPTH", reader).found);

  for (int step = 0; step < 3; ++step) {
    write_step(file, Precision::r4, 10.0 * step, {1.0 * step});
    EXPECT_EQ(reader.step_count(), step + 1);
    EXPECT_EQ(reader.time(0), 0.0);  // leaves the file in the middle, where the next step must not go
  }
  EXPECT_EQ(read_named_variable(values, "DEPTH", reader, 2).time, 20.0);
  EXPECT_EQ(values[0], 2.0);
  EXPECT_FALSE(read_named_variable(values, "DEP", reader, 1).found);
  // A step number past the last one stops the run, here 3 where the steps are 0 to 2. Asking
  // without a number in a file that has no step yet only answers that nothing was found.
  EXPECT_TRUE(stops_with("LIT : ABNORMAL END OF FILE", [&] { read_named_variable(values, "DEPTH", reader, 3); }));
  EXPECT_TRUE(stops_with("HAS 4 POINTS", [&] { reader.read_field(0, 0, std::span(values).first(3)); }));

  file.seek_end();
  // A step is two records, the time and the depth. Four records back from the end of three steps
  // is therefore the time of the second step, 10. The next record holds 4 single reals, 16 bytes,
  // and cannot fill the 32 bytes of four doubles.
  file.backspace(4);
  float time = 0.0F;
  file.lit(time);
  EXPECT_EQ(time, 10.0F);
  EXPECT_TRUE(stops_with("LIT : READ ERROR\n ONE INTENDED TO READ\n A RECORD OF      4 VALUES\n OF TYPE : R8",
                         [&] { file.lit(values); }));
}

TEST_F(Morevan, StopsAtAValueThatTheFileCannotStoreAndKeepsTheWholeSteps) {
  constexpr double huge = 1e300, nan = std::numeric_limits<double>::quiet_NaN();
  // A null message means that the value can be stored. The largest single-precision number is
  // about 3.403e38, so 3.4e38 passes and -4e38 does not. NaN and infinity are refused even in
  // double precision, which could hold them.
  const std::tuple<Precision, double, const char*> rows[] = {
      {Precision::r4, huge, "THE COMPUTATION HAS DIVERGED AT TIME 60 S: DEPTH IS 1e+300 AT POINT 3, WHICH FILE RES"},
      {Precision::r4, -4e38, "DEPTH IS -4e+38 AT POINT 3"},
      {Precision::r4, 3.4e38, nullptr},
      {Precision::r8, huge, nullptr},
      {Precision::r8, nan, "DEPTH IS NaN AT POINT 3"},
      {Precision::r8, -std::numeric_limits<double>::infinity(), "DEPTH IS -Infinity AT POINT 3"},
  };
  for (const auto& [precision, value, message] : rows) {
    RecordFile file("RES", FileAction::read_write);
    create_dataset_morevan(file, "", "MOREVAN", depth_name);
    write_mesh_morevan(file, precision, square);
    write_step(file, precision, 0.0, {1.0, 2.0, 3.0, 4.0});
    const std::array field{1.0, 2.0, value, 4.0};
    const std::span<const double> fields[] = {field};
    const auto write_second = [&, precision = precision] {
      // The check comes before the first byte of the step. If it came after the time record was
      // written, a stop would leave half a step at the end of the file.
      check_storable(file, precision, 60.0, fields, depth_name);
      write_step_morevan(file, precision, 60.0, fields);
    };
    if (message == nullptr) {
      write_second();
      EXPECT_EQ(MorevanReader(file, precision).step_count(), 2);
      continue;
    }
    EXPECT_TRUE(stops_with(message, write_second)) << listing.text();
    // The file is opened a second time while the first handle still lives, so the test sees what
    // has really reached the file: the first step, whole, and nothing of the second.
    RecordFile again("RES", FileAction::read);
    MorevanReader reader(again, precision);
    ASSERT_EQ(reader.step_count(), 1);
    EXPECT_EQ(read_named_variable(values, "DEPTH", reader, 0).time, 0.0);
    EXPECT_EQ(values[3], 4.0);
  }
  const std::array field{huge};
  const std::span<const double> fields[] = {field};
  EXPECT_TRUE(stops_with(
      "LE CALCUL A DIVERGE AU TEMPS 2 S : DEPTH VAUT 1e+300 AU POINT 1, CE QUE LE FICHIER RES NE",
      [&] { check_storable(RecordFile("RES", FileAction::read), Precision::r4, 2.0, fields, depth_name); },
      Language::french));
}

TEST_F(Morevan, FindsTheStepsOfTetrahedraAfterTheirThirdCoordinate) {
  RecordFile file("GEO", FileAction::read_write);
  create_dataset_morevan(file, "", "MOREVAN", depth_name);
  write_mesh_morevan(file, Precision::r4, {.ndp = 4, .ikles = square_nbor, .x = square_x, .y = square_y});
  // The mesh writer was given only x and y, so the z record is added by hand. With four points to
  // an element the reader must count this extra record; otherwise it would take z for the time of
  // the first step.
  file.write_reals(std::array{0.0, 0.0, 0.0, 2.0}, Precision::r4);
  write_step(file, Precision::r4, 5.0, {});
  MorevanReader reader(file, Precision::r4);
  EXPECT_EQ(readgeo3(reader, {.with_z = true}).z.back(), 2.0);
  EXPECT_EQ(reader.time(0), 5.0);
}

TEST_F(Morevan, ASubdomainCarriesGlobalNumbersAndNeedsSeveralProcessors) {
  const std::vector knolg{10, 11, 20, 21};
  MeshView subdomain = square;
  subdomain.knolg = knolg;
  RecordFile file("GEO", FileAction::read_write);
  MorevanReader reader(file, Precision::r4);
  set_processor_words({.nproc = 2, .nptir = 3});
  create_dataset_morevan(file, "", "MOREVAN", {});
  write_mesh_morevan(file, Precision::r4, subdomain);

  // This drops the count of 3 from memory, so the 3 seen below can only come from the file header
  // through readgeo1.
  set_processor_words({.nproc = 2});
  readgeo1(reader);
  EXPECT_EQ(nptir(), 3);
  EXPECT_EQ(read_connectivity(reader).ipobo, std::vector(4, 1));
  EXPECT_EQ(readgeo3(reader).knolg, knolg);

  // Back on one processor, the same file is refused, and the count it carries must not be taken
  // over: nptir stays 0.
  parallel_init();
  EXPECT_TRUE(stops_with("HOLDS A SUBDOMAIN", [&] { readgeo1(reader); }));
  EXPECT_EQ(nptir(), 0);
}

TEST_F(Morevan, RefusesDamagedFiles) {
  const std::string good = square_bytes<float>("MOREVAN ");
  // Works on a copy of the good bytes. The replacements used here have the length of what they
  // replace, so the records after them stay where they were and only the named fault is present.
  const auto replaced = [&](const std::string& part, const std::string& by) {
    return std::string(good).replace(good.find(part), part.size(), by);
  };
  const auto read_all = [&] {
    RecordFile file("GEO", FileAction::read);
    MorevanReader reader(file, Precision::r4);
    readgeo1(reader);
    read_connectivity(reader);
    readgeo3(reader);
    read_named_variable(values, "DEPTH", reader);
  };
  // The first record holds 72 + 8 = 80 bytes, and 80 is the letter P, so three zeros before P are
  // that length with the high byte first. In the fourth row the last byte turns the closing length
  // 16 into 16777232, which no longer matches the opening one at byte 332. Two billion triangles
  // would need 24 GB of point numbers, far more than the file holds.
  const std::pair<std::string, const char*> rows[] = {
      {square_bytes<double>("MOREVAND"), "CHECK ITS FORMAT"},
      {std::string("\0\0\0P", 4) + good.substr(4), "OPPOSITE BYTE ORDER"},
      {"a text file", "NOT IN THE MOREVAN FORMAT"},
      {good.substr(0, good.size() - 1) + '\1', "DAMAGED RECORD AT BYTE 332"},
      {replaced(record({1, 0}), record({-1, 0})), "WRONG NUMBER OF VARIABLES"},
      {replaced(record({2, 4, 3, 1}), record({2000000000, 4, 3, 1})), "CUT SHORT OR DAMAGED"},
      {replaced(record({2, 4, 3, 1}), record({2, 2, 3, 1})), "WRONG DATA, PROGRAMME STOPPED"},
      {replaced(record({1, 2, 3, 1, 3, 4}), record({1, 2, 3, 1, 3, 5})), "ELEMENT 2 NAMES POINT 5"},
  };
  for (const auto& [bytes, message] : rows) {
    write_file("GEO", bytes);
    EXPECT_TRUE(stops_with(message, read_all));
  }

  // The header and mesh take 88 + 16 + 40 + 48 + 24 + 32 + 24 + 24 + 24 = 320 bytes. A file cut
  // exactly there is a valid one without steps, so that length is left out; every other shorter
  // length, 0 included, must stop.
  constexpr std::size_t geometry_end = 320;
  for (std::size_t size = 0; size < good.size(); ++size) {
    if (size == geometry_end) continue;
    write_file("GEO", good.substr(0, size));
    EXPECT_TRUE(stops_with("GEO", read_all)) << size;
  }
}

}  // namespace
}  // namespace quirval::test
