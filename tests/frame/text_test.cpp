/*
 * Checks how words and numbers are taken from text, how lists of values are read over several
 * lines and how a table of time series is read and interpolated. The layers build on each other:
 * number parsing decides what a list may hold, and a TimeSeriesTable is made from a TextInput.
 * Short files, bad values and times out of range must be told apart, since the user sees a
 * different message for each.
 */
#include <gtest/gtest.h>

#include <array>

#include "frame/text/strings.h"
#include "frame/text/text_input.h"
#include "frame/text/time_series.h"
#include "support/listing_capture.h"

namespace quirval::test {
namespace {

TEST(Strings, FindWholeWords) {
  EXPECT_FALSE(contains_word("DEBUGGER 1DEBUG", "DEBUG"));
  EXPECT_TRUE(contains_word("DEBUGGER;DEBUG;LISTING", "DEBUG"));
  // Capitals and digits next to the word make it part of a longer one, as in DEBUGGER and 1DEBUG;
  // small letters do not.
  EXPECT_TRUE(contains_word("debugDEBUG", "DEBUG"));
}

TEST(Strings, ParseNumbers) {
  // An exponent may lack its letter: 0.1-119 is 0.1 times 10 to the power -119, or 1e-120. A
  // number too small to store becomes 0, while one too large, 1E999, is refused.
  const std::pair<const char*, double> good[] = {{"1.5D-3", 1.5e-3}, {"+7.", 7.0},        {"-.5e+2", -50.0},
                                                 {"2d1", 20.0},      {"0.1-119", 1e-120}, {"1E-999", 0.0}};
  for (const auto& [word, value] : good) EXPECT_EQ(parse_real(word), value) << word;
  for (const char* word : {"", "+", "+-1", "1E", "1.2.3", "NaN", "inf", "1E999", "0x10", "1 2"})
    EXPECT_FALSE(parse_real(word)) << word;
  EXPECT_EQ(parse_integer("+12"), 12);
  for (const char* word : {"", "1.", "2147483648"}) EXPECT_FALSE(parse_integer(word)) << word;
}

TEST(TextInput, ReadsListsOverLinesAndDropsTheRestOfTheLast) {
  TextInput file("DATA", "3,\r\n\r\n 2*0.5 ,1D1 dropped\r\n'L''EAU, FROIDE' a/b .true.\n9/ comment");
  int count = 0;
  std::array<double, 3> values{};
  file.read(count, values);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(values, (std::array{0.5, 0.5, 10.0}));
  EXPECT_EQ(file.line_number(), 3);

  std::string quoted, word;
  bool flag = false;
  file.read(quoted, word, flag);
  EXPECT_EQ(std::tuple(quoted, word, flag), std::tuple("L'EAU, FROIDE", "a/b", true));
  file.read(count);
  EXPECT_EQ(count, 9);
  EXPECT_EQ(file.try_read(count), ReadStatus::end_of_file);

  file.backspace();
  file.backspace();
  EXPECT_EQ(file.line(), "'L''EAU, FROIDE' a/b .true.");
  file.rewind();
  EXPECT_EQ(file.line(), "3,");
  EXPECT_EQ(file.line(), "");
}

TEST(TextInput, TellsAShortFileFromABadValue) {
  // Running out of lines is end_of_file; anything wrong within a line is malformed. An empty place
  // between commas is not skipped, and a slash before the second value does not let the read go on
  // to the next line.
  const std::pair<const char*, ReadStatus> rows[] = {
      {"1\n\n", ReadStatus::end_of_file}, {"1 2.5", ReadStatus::malformed}, {"1,,2", ReadStatus::malformed},
      {",1 2", ReadStatus::malformed},    {"1/\n2", ReadStatus::malformed}, {"2*", ReadStatus::malformed},
      {"1 'open", ReadStatus::malformed}, {"0*1 2", ReadStatus::malformed},
  };
  int first = 0, second = 0;
  for (const auto& [text, status] : rows) EXPECT_EQ(TextInput("DATA", text).try_read(first, second), status) << text;
  EXPECT_TRUE(stops_with("FILE DATA, LINE 2:\n two", [&] { TextInput("DATA", "1\ntwo\n").read(first, second); }));
  EXPECT_FALSE(parse_values("1", first, second));
}

TimeSeriesTable series(const char* text, const TimeSeriesKind& kind = liquid_boundaries_series) {
  TextInput file("SERIES", text);
  // The input file is gone after the return, so the table must have taken in all its lines while
  // it was built.
  return {file, kind};
}

TEST(TimeSeries, InterpolatesTheLastColumnOfAName) {
  const ListingCapture listing;
  TimeSeriesTable table = series(
      "# river\r\nT Q(1)\tTR(10,12)X Q(1)\r\n#\r\ns - - -\r\n"
      "0 9 1 0\r\n\r\n1D2, 9, 2, 10\r\n# a jump\r\n100 9 3 20\r\n200 9 4 40");
  EXPECT_TRUE(listing.contains("4 LINES WITH:\n Q(1)      TR(10,12) Q(1)\n"));
  EXPECT_EQ(table.find_column("TR(10,12)"), 1);
  EXPECT_FALSE(table.find_column("Q(2)"));

  const int discharge = table.find_column("Q(1)").value();
  // The order matters. At the jump at 100 the table stays in the interval it used last: after 150
  // it gives 20, the start of the later interval, and after 40 it gives 10, the end of the earlier
  // one. A time 0.0005 before the start is still accepted and extended along the first line, 0.1 *
  // -0.0005 = -5e-5.
  const std::pair<double, double> rows[] = {{150.0, 30.0}, {100.0, 20.0}, {40.0, 4.0}, {100.0, 10.0}, {-0.0005, -5e-5}};
  for (const auto& [time, value] : rows) EXPECT_NEAR(table.value(discharge, time), value, 1e-12) << time;
  EXPECT_TRUE(
      stops_with("T=200.002 OUT OF RANGE\n OF THE FILE OF LIQUID BOUNDARIES\n"
                 " ITS COLUMN Q(1) IS GIVEN FROM T=0 TO T=200 S\n NUMBER OF LINES : 4",
                 [&] { table.value(discharge, 200.002); }));
}

TEST(TimeSeries, EchoesEachNewRequestOnce) {
  const ListingCapture listing;
  TimeSeriesTable table = series("T Q(1) Q(2)\n\n0 0 0\n10 1 3\n", sources_series);
  // The repeated request for column 0 at the same time prints nothing new, and the later call with
  // false prints nothing at all.
  for (const int column : {0, 0, 1}) table.value(column, 5.0, true);
  table.value(0, 6.0, false);
  EXPECT_EQ(listing.text(), " SOURCES : Q(1)     =0.5\n SOURCES : Q(2)     =1.5\n");
}

TEST(TimeSeries, RefusesBadFiles) {
  const std::pair<const char*, const char*> rows[] = {
      {"TIME Q(1)\ns\n0 1\n1 1\n", "FIRST VALUE MUST BE TIME"}, {"# only\nT Q(1)\n", "GUILTY LINE:"},
      {"T Q(1)\ns\n0 1\n1\n2 1\n", "AT LINE OF DATA : 1"},      {"T Q(1)\ns\n0 1\n", "AT LEAST TWO LINES"},
      {"T Q(1)\ns\n5 1\n4 1\n", "LINE 4: THE TIME 4"},
  };
  for (const auto& row : rows) EXPECT_TRUE(stops_with(row.second, [&] { series(row.first); }));
}

}  // namespace
}  // namespace quirval::test
