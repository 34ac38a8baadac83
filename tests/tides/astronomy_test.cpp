/*
 * Checks the astronomy behind the tidal databases, both against fixed values and between
 * independent implementations. tpxo_factor and legos_factor put both databases into one form, a
 * complex number whose modulus is the nodal factor and whose angle is the astronomical argument,
 * so that a quotient of 1 means agreement. The tests of inference then isolate what minor
 * constituents add to major ones, by comparing results with and without the inference or with and
 * without a minor among the ids.
 */
#include "support/listing_capture.h"
#include "tides/listed/harmonic_tide.h"
#include "tides/listed/legos_waves.h"
#include "tides/tpxo/inference.h"
#include "tides/tpxo/predictor.h"

namespace quirval::test {
namespace {

using namespace tides;

constexpr DateTime new_year{2020, 1, 1, 6};

// The remainder lies between -180 and 180, so whole turns drop out: angles of 359.9° and 0° are
// 0.1° apart. The first angle is in radians and the second in degrees.
double angle_between(double radians, double degrees) {
  return std::abs(std::remainder(radians / radians_per_degree - degrees, 360.0));
}

// Time is counted in seconds from modified Julian day 48622, which is 1 January 1992: 2922 days,
// or eight years with two leap days, before the 51544 of 1 January 2000. The braces make a view of
// the single id, so the index list has one element.
Complex tpxo_factor(const std::string& id, const DateTime& date) {
  const double day = modified_julian_date(date);
  return constituent_factor(tpxo_constituent_index({&id, 1}).front(), (day - 48622) * 86400, tpxo_nodal(day));
}

// The values of LEGOS are arrays over all its waves, so the index found by name serves for both
// the nodal factor and the argument.
Complex legos_factor(std::string_view name, const DateTime& date) {
  const int wave = find_legos_wave(name).value();
  return std::polar(legos_nodal_factors(date, 0)[wave], legos_astronomical_arguments(date).v0u[wave]);
}

TEST(Astronomy, CountsDaysWithTheRealCalendar) {
  EXPECT_EQ(modified_julian_day({1858, 11, 17}), 0);
  EXPECT_EQ(modified_julian_day({2000, 1, 1}), 51544);
  // January and February of 1900 have 31 + 28 days, as 1900 is no leap year, and noon adds a half.
  EXPECT_EQ(days_since_1900({1900, 3, 1, 12}), 59.5);
  // The 49 leap days are those of 1904 to 2096, with 2000 among them. 2100 has none, so a plain
  // rule of every fourth year would give 50.
  EXPECT_EQ(days_since_1900({2101, 1, 1}), 201 * 365 + 49);
  // Dates before 1900 count backwards. 1897, 1898 and 1899 are all ordinary years.
  EXPECT_EQ(days_since_1900({1897, 1, 1}), -3 * 365);
  EXPECT_TRUE(stops_with("NO EARLIER DATES", [] { modified_julian_day({1858, 11, 16}); }));
  EXPECT_TRUE(stops_with("WRONG MONTH", [] { days_since_1900({2000, 13, 1}); }));
}

TEST(Astronomy, TheThreeDatabasesAgree) {
  const struct {
    const char *id, *name;
    double argument, factor;
  } waves[] = {{"m2", "M2", 41.41, 1.0055}, {"k1", "K1", 91.47, 0.998}, {"o1", "O1", 314.03, 0.9965}};
  // Both databases must meet the same expected values, so they are also within twice the tolerance
  // of each other.
  for (const auto& wave : waves)
    for (const Complex factor : {tpxo_factor(wave.id, new_year), legos_factor(wave.name, new_year)}) {
      EXPECT_LT(angle_between(std::arg(factor), wave.argument), 0.1) << wave.id;
      EXPECT_NEAR(std::abs(factor), wave.factor, 1e-3) << wave.id;
    }
  EXPECT_LT(angle_between(astro_arguments(new_year).m2, 41.41), 0.1);
  // The listed harmonic tides have no table value for N2 here, so LEGOS serves as the reference.
  // Comparing the difference with 0 lets whole turns drop out.
  EXPECT_LT(angle_between(astro_arguments(new_year).n2 - std::arg(legos_factor("N2", new_year)), 0), 0.1);
  EXPECT_NEAR(nodal_factor_m2(new_year, 0, NodalFactorMode::first_call), 1.0055, 1e-3);
  // In the mid-year mode the factor must be exactly that of 1 July, so neither the January date
  // nor the 1e6 in the second argument may shift it.
  EXPECT_EQ(nodal_factor_m2(new_year, 1e6, NodalFactorMode::mid_year),
            nodal_factor_m2({2020, 7, 1}, 0, NodalFactorMode::first_call));
}

// The two databases take their nodal corrections from different theories, so they check each other.
TEST(Astronomy, TpxoAndLegosShareTheirWavesOverANodalCycle) {
  const std::pair<const char*, const char*> waves[] = {
      {"s2", "S2"},   {"n2", "N2"},   {"p1", "P1"},   {"k2", "K2"}, {"q1", "Q1"},    {"2n2", "2N2"},  {"mu2", "Mu2"},
      {"nu2", "Nu2"}, {"l2", "L2"},   {"t2", "T2"},   {"j1", "J1"}, {"rho1", "Ro1"}, {"mf", "Mf"},    {"mm", "Mm"},
      {"m4", "M4"},   {"ms4", "MS4"}, {"mn4", "MN4"}, {"m6", "M6"}, {"mk3", "MK3"},  {"2sm2", "2SM2"}};
  // The seven years from 2005 to 2023 span 18 years, nearly the whole 18.6 years in which the
  // Moon's node goes round, so the corrections are compared at both their large and their small
  // values.
  for (int year = 2005; year < 2025; year += 3) {
    const DateTime date{year, 5, 17, 9};
    // A quotient within 0.05 of 1 bounds both parts at once: the nodal factors differ by at most 5
    // % and the arguments by less than 3°.
    for (const auto& [id, name] : waves)
      EXPECT_LT(std::abs(tpxo_factor(id, date) / legos_factor(name, date) - 1.0), 0.05) << id << year;
    // For M1 only the angle of the quotient is compared. Its modulus, the ratio of the nodal
    // factors, is left out.
    EXPECT_LT(angle_between(std::arg(tpxo_factor("m1", date) / legos_factor("M1", date)), 0), 2.0) << year;
  }
}

TEST(Astronomy, LegosSpeedsAreThePublishedOnes) {
  const std::pair<const char*, double> degrees_per_century[] = {{"2MK6", 77184933.04555},
                                                                {"2MN6", 75745198.4017556},
                                                                {"2MS6", 77112931.5077},
                                                                {"2N2", 24453068.0342612},
                                                                {"2Q1", 11268067.2653362},
                                                                {"2SM2", 27188534.24615},
                                                                {"2SM6", 78003465.75385},
                                                                {"E2", 24039732.6479056},
                                                                {"J1", 13662199.6287194},
                                                                {"K1", 13185000.768925},
                                                                {"K2", 26370001.53785},
                                                                {"KJ2", 26847200.3976444},
                                                                {"L2", 25884664.6136444},
                                                                {"La2", 25820801.1402056},
                                                                {"M1", 12707801.9091306},
                                                                {"M2", 25407465.75385},
                                                                {"M4", 50814931.5077},
                                                                {"M6", 76222397.26155},
                                                                {"Mf", 962535.784},
                                                                {"MK3", 38592466.522775},
                                                                {"MK4", 51777467.2917},
                                                                {"MKS2", 25479467.2917},
                                                                {"Mm", 477198.8597944},
                                                                {"MN4", 50337732.6479056},
                                                                {"MO3", 37629930.738775},
                                                                {"MP1", 12294466.522775},
                                                                {"MS4", 51705465.75385},
                                                                {"MSK6", 78075467.2917},
                                                                {"MSN2", 26775198.8597944},
                                                                {"MSN6", 76635732.6479056},
                                                                {"MSqm", 1853070.03015},
                                                                {"Mtm", 1439734.6437944},
                                                                {"Mu2", 24516931.5077},
                                                                {"N2", 24930266.8940556},
                                                                {"Nu2", 24994130.3674944},
                                                                {"O1", 12222464.984925},
                                                                {"P1", 13112999.231075},
                                                                {"Q1", 11745266.1251306},
                                                                {"R2", 26333999.04975},
                                                                {"Ro1", 11809129.5985694},
                                                                {"S2", 26298000},
                                                                {"S4", 52596000},
                                                                {"Sig1", 11331930.738775},
                                                                {"SK4", 52668001.53785},
                                                                {"SN4", 51228266.8940556},
                                                                {"T2", 26262000.95025},
                                                                {"Z0", 0}};
  const LegosValues omega = legos_astronomical_arguments(new_year).omega;
  // A century of 36525 days has 3155760000 s, which turns radians per second into degrees per
  // century. S2, at 30° per hour over 876600 hours, gives 26298000.
  for (const auto& [name, speed] : degrees_per_century)
    EXPECT_NEAR(omega[find_legos_wave(name).value()] / radians_per_degree * 3155760000.0, speed, 1e-4) << name;
  // The same speed in degrees per hour. The tolerance is half a unit of the seventh decimal, the
  // last one given.
  EXPECT_NEAR(omega[find_legos_wave("M2").value()] / radians_per_degree * 3600, 28.9841042, 5e-8);
}

// A compound wave turns at the sum of the arguments of its parts, and takes the product of their nodal factors.
TEST(Astronomy, LegosCompoundWavesAreSumsOfTheirParts) {
  const struct {
    const char* compound;
    // A wave and how many times it enters the compound. A negative count subtracts: 2SM2 turns at
    // twice S2 less M2, or 60 - 28.984 = 31.016 degrees per hour.
    std::vector<std::pair<const char*, int>> parts;
    bool factors_multiply = true;  // the elliptic waves have factors of their own
  } waves[] = {
      {"M4", {{"M2", 2}}},
      {"M6", {{"M2", 3}}},
      {"MS4", {{"M2", 1}, {"S2", 1}}},
      {"MN4", {{"M2", 1}, {"N2", 1}}},
      {"MK3", {{"M2", 1}, {"K1", 1}}},
      {"MO3", {{"M2", 1}, {"O1", 1}}},
      {"MK4", {{"M2", 1}, {"K2", 1}}},
      {"2MS6", {{"M2", 2}, {"S2", 1}}},
      {"2MN6", {{"M2", 2}, {"N2", 1}}},
      {"2MK6", {{"M2", 2}, {"K2", 1}}},
      {"MSN6", {{"M2", 1}, {"S2", 1}, {"N2", 1}}},
      {"MSK6", {{"M2", 1}, {"S2", 1}, {"K2", 1}}},
      {"2SM6", {{"S2", 2}, {"M2", 1}}},
      {"SN4", {{"S2", 1}, {"N2", 1}}},
      {"SK4", {{"S2", 1}, {"K2", 1}}},
      {"S4", {{"S2", 2}}},
      {"2SM2", {{"S2", 2}, {"M2", -1}}},
      {"MSN2", {{"M2", 1}, {"S2", 1}, {"N2", -1}}},
      {"MKS2", {{"M2", 1}, {"K2", 1}, {"S2", -1}}},
      {"2N2", {{"N2", 2}, {"M2", -1}}, false},
      {"2Q1", {{"Q1", 2}, {"O1", -1}}, false},
  };
  const DateTime date{1997, 3, 9, 17, 40};
  const LegosArguments arguments = legos_astronomical_arguments(date);
  const LegosValues factors = legos_nodal_factors(date, 0);
  const auto at = [](const LegosValues& values, const char* name) { return values[find_legos_wave(name).value()]; };
  for (const auto& wave : waves) {
    double argument = 0.0, omega = 0.0, factor = 1.0;
    for (const auto& [part, times] : wave.parts) {
      argument += times * at(arguments.v0u, part);
      omega += times * at(arguments.omega, part);
      // Arguments of subtracted parts are subtracted, but their nodal factors still multiply,
      // hence the absolute count. 2SM2 therefore has the factor of M2 and not its inverse.
      factor *= std::pow(at(factors, part), std::abs(times));
    }
    // The sum of the parts can differ from the compound's own argument by whole turns, which
    // angle_between removes. The speeds below have no such freedom and are compared directly.
    EXPECT_LT(angle_between(at(arguments.v0u, wave.compound) - argument, 0), 1e-9) << wave.compound;
    EXPECT_NEAR(at(arguments.omega, wave.compound), omega, 1e-18) << wave.compound;
    if (wave.factors_multiply) {
      EXPECT_NEAR(at(factors, wave.compound), factor, 1e-12) << wave.compound;
    }
  }
}

TEST(Astronomy, TpxoFrequenciesAndPhasesFollowTheSky) {
  // In the order of the table, with an hour angle of 0 at midnight.
  const Argument arguments[] = {{2, -2, 2},
                                {2},
                                {1, 0, 1, 0, 0, 90},
                                {1, -2, 1, 0, 0, -90},
                                {2, -3, 2, 1},
                                {1, 0, -1, 0, 0, -90},
                                {2, 0, 2},
                                {1, -3, 1, 1, 0, -90},
                                {2, -4, 2, 2},
                                {2, -4, 4},
                                {2, -3, 4, -1},
                                {2, -1, 2, -1, 0, 180},
                                {2, 0, -1, 0, 0, 282.94},
                                {1, 1, 1, -1, 0, 90},
                                {1, -1, 1, 0, 0, 90},
                                {1, 2, 1, 0, 0, 90},
                                {1, -3, 3, -1, 0, -90},
                                {0, 2},
                                {0, 1, 0, -1},
                                {0, 0, 2},
                                {4, -4, 4},
                                {4, -2, 2},
                                {4, -5, 4, 1},
                                {6, -6, 6},
                                {8, -8, 8},
                                {3, -2, 3, 0, 0, 90},
                                {6},
                                {2, 2, -2},
                                {3, -4, 3, 0, 0, -90}};
  // Both days are at 06:00, a quarter of a turn after midnight, which is the hour angle of 90°
  // below. On the first the elapsed time is only 21600 s, so it tests mainly the phases. The
  // second, in 2020, is over 10227 days later: an error of 1e-6 degrees per hour in a speed would
  // have grown to about 0.25° by then.
  for (const double day : {48622.25, 58849.25})
    for (int k = 0; k < tpxo_constituent_count; ++k) {
      const TpxoConstituent& row = tpxo_constituents[k];
      EXPECT_LT(angle_between(row.omega * (day - 48622) * 86400 + row.phase,
                              arguments[k].at(90.0, astronomical_longitudes(day))),
                row.id == "t2" ? 0.5 : 0.05)
          << row.id << ' ' << day;
    }
}

/// The amplitudes of 2N2, mu2 and nu2 in what the inference adds to an N2 of 1, by least squares over 30 days.
std::array<double, 3> inferred_from_n2(const std::vector<std::string>& ids) {
  // The speeds of 2N2, mu2 and nu2. The first two drift apart by only 0.0729° per hour, or 52° in
  // the 720 hours sampled, so their columns in the fit are nearly parallel.
  constexpr std::array degrees_per_hour{27.8953548, 27.9682084, 28.5125831};
  std::vector<std::array<double, 6>> basis;
  std::vector<double> residual;
  // The two predictors differ only in the inference flag, so subtracting their predictions leaves
  // just the inferred part.
  TpxoPredictor with(ids, true), without(ids, false);
  std::vector<Complex> amplitudes(ids.size());
  // The first id must be n2. All other amplitudes stay 0, so that nothing inferred from another
  // major enters the residual.
  amplitudes[0] = 1.0;
  // There are 721 hourly samples, placed evenly about the middle. Over such a range the sums of
  // cosine times sine cancel, so the two parts of a wave do not disturb each other.
  for (int hour = -360; hour <= 360; ++hour) {
    with.set_date(58849 + hour / 24.0);
    without.set_date(58849 + hour / 24.0);
    residual.push_back(with.tpxo_predict(amplitudes) - without.tpxo_predict(amplitudes));
    auto& row = basis.emplace_back();
    // Columns come in pairs: k / 2 picks the wave, and an odd k turns it by 90° to make a sine of
    // the cosine. Columns 2 and 3 are thus the cosine and sine of mu2.
    for (int k = 0; k < 6; ++k) row[k] = phasor(degrees_per_hour[k / 2] * hour - 90.0 * (k % 2)).real();
  }
  // Coordinate descent: each coefficient in turn takes what it can of the residual.
  std::array<double, 6> fit{};
  // What one column takes changes what its neighbour should have, so the sweeps repeat until the
  // shares settle. Nearly parallel columns make this slow.
  for (int sweep = 0; sweep < 300; ++sweep)
    for (int k = 0; k < 6; ++k) {
      double along = 0.0, norm = 0.0;
      for (std::size_t i = 0; i < basis.size(); ++i) {
        along += basis[i][k] * residual[i];
        norm += basis[i][k] * basis[i][k];
      }
      fit[k] += along / norm;
      // Takes out exactly what was added to the fit, so that the residual stays the samples less
      // the current fit.
      for (std::size_t i = 0; i < basis.size(); ++i) residual[i] -= along / norm * basis[i][k];
    }
  // The amplitude of a wave is the length of its cosine and sine parts, whatever its phase.
  return {std::hypot(fit[0], fit[1]), std::hypot(fit[2], fit[3]), std::hypot(fit[4], fit[5])};
}

TEST(Inference, AddsTheMinorsThatTheDatabaseLacks) {
  // The nodal factor shared by the three minors. It lies between 0.9627 and 1.0373, depending on
  // the longitude of the Moon's node.
  const double f = std::abs(1.0 - 0.0373 * phasor(astronomical_longitudes(58849).n));
  std::vector<std::string> ids{"n2", "q1", "o1", "k1", "m2", "s2"};
  for (const double two_n2 : {0.264, 0.0}) {
    const auto fit = inferred_from_n2(ids);
    EXPECT_NEAR(fit[0], two_n2 * f, 5e-3);
    EXPECT_NEAR(fit[1], 0.298 * f, 5e-3);
    EXPECT_NEAR(fit[2], 0.165 * f, 5e-3);
    // For the second pass 2n2 counts as held by the database. Its own amplitude is 0, so 2N2 must
    // vanish from the fit while mu2 and nu2 keep their shares.
    ids.push_back("2n2");
  }
}

// What a minor adds to a major's factor must be in phase with that minor as a constituent in its own right.
TEST(Inference, MinorsHaveThePhasesOfTheirConstituents) {
  const struct {
    const char* id;
    // The position of the major in the ids below: 0 is q1, 2 is k1, 3 is n2 and 5 is s2. The minor
    // is appended after the majors, so these positions stay valid.
    int major;
    double weight;
  } minors[] = {{"rho1", 0, 0.164}, {"j1", 2, 0.0836}, {"oo1", 2, 0.0613}, {"2n2", 3, 0.264},
                {"mu2", 3, 0.298},  {"nu2", 3, 0.165}, {"l2", 5, 0.0326},  {"t2", 5, 0.0585}};
  for (const auto& minor : minors) {
    std::vector<std::string> ids{"q1", "o1", "k1", "n2", "m2", "s2"};
    // Both lists start at 0, so they hold nothing but inferred shares. The second has a seventh
    // place for the minor's own id.
    std::vector<Complex> inferred(6), held(7);
    ASSERT_TRUE(tpxo_infer_minor(inferred, ids, modified_julian_date(new_year)));
    ids.push_back(minor.id);
    ASSERT_TRUE(tpxo_infer_minor(held, ids, modified_julian_date(new_year)));
    // Only this minor is inferred in one list and held in the other, so the shares of the rest
    // cancel. Dividing by its weight leaves the factor it would have as a constituent in its own
    // right.
    const Complex share = (inferred[minor.major] - held[minor.major]) / minor.weight;
    EXPECT_LT(std::abs(share / tpxo_factor(minor.id, new_year) - 1.0), 0.05) << minor.id;
  }
}

TEST(Inference, FiveMajorsAreReportedOnce) {
  // Declared before the predictor, so that messages from its constructor are captured too.
  const ListingCapture listing;
  // The capital S2 is refused, which leaves five of the six majors. p1 is accepted but does not
  // make up for the missing one.
  TpxoPredictor predictor({"q1", "o1", "k1", "n2", "m2", "p1", "S2"}, true);
  predictor.set_date(58849);
  // A second date must not repeat the warning, as the expected text holds it once.
  predictor.set_date(58850);
  EXPECT_EQ(listing.text(),
            " TPXO : WARNING:CONSTITUENT ID S2   IS NOT ALLOWED\n"
            " NOT ENOUGH CONSTITUENTS FOR INFERENCE OF MINOR CONSTITUENTS: IGNORED\n");
}

TEST(Inference, TheMatrixSpreadsAMajorOverItsColumn) {
  // All corrections but those of n2 and 2n2 are 0, so the other minors that the matrix assigns to
  // n2 add nothing to the sum.
  NodalCorrections only_two{};
  only_two[4] = only_two[8] = 1.0;  // n2 and 2n2
  const std::vector index{4, unknown_constituent};
  const Complex n2 = std::polar(0.954, 6.05072124295143), two_n2 = std::polar(0.954, 4.08669963304672);
  // A database that holds n2, 2n2, m4 and an unknown constituent infers none of them.
  const InferenceMatrix whole = tpxo_inference_matrix(),
                        reduced = tpxo_inference_matrix(std::vector{4, 8, 20, unknown_constituent});
  const auto factors = tpxo_prediction_factors(index, 0.0, only_two, {.inference = &whole});
  // The full matrix adds 0.30859 times the factor of 2n2 to that of n2. With the reduced one n2
  // keeps only its own factor, and an unknown constituent gets exactly 0 rather than an error.
  EXPECT_LT(std::abs(factors[0] - n2 - 0.30859 * two_n2), 1e-14);
  EXPECT_EQ(factors[1], 0.0);
  EXPECT_LT(std::abs(tpxo_prediction_factors(index, 0.0, only_two, {.inference = &reduced})[0] - n2), 1e-14);
}

}  // namespace
}  // namespace quirval::test
