/*
 * Checks the text that format patterns produce, the indented listing in two languages and the exit
 * status that a stop carries. Expected strings are compared character by character, so blanks
 * count. A ListingCapture that is alive in a test collects what the code prints and can choose the
 * language.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "frame/stop.h"
#include "support/listing_capture.h"

namespace quirval::test {
namespace {

TEST(Format, FillsEachKindOfField) {
  // A number too wide for its field widens the field instead of being cut: 12345 under I2 stays
  // 12345. G picks its notation after rounding to seven digits: 0.099999999 becomes 0.1000000 in
  // fixed form, while 9999999.6 rounds up to ten million and takes an exponent.
  const std::pair<std::string, std::string> rows[] = {
      {compose("{I6}|{I4.2}|{I2}", -42, 7, 12345), "   -42|  07|12345"},
      {compose("{F8.3}|{F5.0}|{F4.1}", -1.23456, 2.0, 12345.67), "  -1.235|   2.|12345.7"},
      {compose("{E14.5}|{D10.2}|{ES12.3}", 123.456, -0.00999, 123.456), "   0.12346E+03| -0.10D-01|   1.235E+02"},
      {compose("{E12.3}|{E10.2}", 1e-120, 0.0), "  0.100E-119|  0.00E+00"},
      {compose("{G16.7}", 123.456), "    123.4560    "},
      {compose("{G16.7}", 0.0), "    0.000000    "},
      {compose("{G16.7}", 0.099999999), "   0.1000000    "},
      {compose("{G16.7}", 0.05), "   0.5000000E-01"},
      {compose("{G16.7}", 9999999.6), "   0.1000000E+08"},
      {compose("{G6.2}|{}", std::nan(""), -HUGE_VAL), "   NaN|-Infinity"},
      {compose("{A4}|{A2}|{L2}|{{{}} {} {}", "AB", "ABC", true, 'Q', 0.1, Language::french), "AB  |AB| T|{Q} 0.1 1"},
  };
  for (const auto& [text, expected] : rows) EXPECT_EQ(text, expected);
}

TEST(Format, RefusesValuesThatDoNotFitThePattern) {
  EXPECT_THROW(compose("{I6}", 1.5), std::logic_error);
  EXPECT_THROW(compose("{} {}", 1), std::logic_error);
  EXPECT_THROW(compose("{}", 1, 2), std::logic_error);
}

TEST(Listing, IndentsEachLineInTheChosenLanguage) {
  const ListingCapture listing(Language::french);
  say({.fr = "\nUN {I2}\nDEUX", .en = "\nONE {I2}\nTWO"}, 1);
  EXPECT_EQ(listing.text(), "\n UN  1\n DEUX\n");
}

TEST(Plante, MapsItsCodeToTheExitStatus) {
  // Code -1 prints the stop message too, although its exit status is 0.
  for (const auto& [code, status] : {std::pair{-1, 0}, {0, 2}, {1, 2}, {3, 1}}) {
    const ListingCapture listing;
    try {
      plante(code);
    } catch (const Stop& stop) {
      EXPECT_EQ(stop.exit_status(), status);
    }
    EXPECT_TRUE(listing.contains("PLANTE: PROGRAM STOPPED AFTER AN ERROR"));
  }
}

}  // namespace
}  // namespace quirval::test
