/*
 * Computes the complex factors by which constituent amplitudes are multiplied, and adds to them
 * the tides of minor constituents in either of two ways. One adds the shares of 18 minors to
 * factors that the caller has already computed for a date. The other builds a matrix whose columns
 * tell tpxo_prediction_factors how to sum the factors of 17 constituents into those of 8 majors.
 * Both rest on linearity: a minor amplitude is a weighted sum of major amplitudes, so the weights
 * can go to the factors instead.
 */
#include "tides/tpxo/inference.h"

#include <algorithm>
#include <optional>

namespace quirval::tides {
namespace {

// In the order of major_ids, since a position found there indexes factor_of.
enum Major { q1, o1, k1, n2, m2, s2, major_count };
constexpr std::array<std::string_view, major_count> major_ids{"q1", "o1", "k1", "n2", "m2", "s2"};

/// A nodal correction 1 + first·w + second·w², with w = e^(i·sense·N).
struct Modulation {
  double first = 0.0;
  int sense = 1;
  double second = 0.0;

  // With as_m2, the correction is 0.9627 at a node longitude of 0 and 1.0373 at 180. The defaults
  // give exactly 1, as for solar.
  Complex at(double node) const {
    const Complex w = phasor(sense * node);
    return 1.0 + (first + second * w) * w;
  }
};

constexpr Modulation solar{}, as_o1{0.189, 1, -0.0058}, as_m2{-0.0373, 1}, as_chi1{0.221, -1}, as_j1{0.198, -1};

// Rows may share an ID, as those of m1 and l2 do. Each adds its own term, and a database that
// holds the ID drops both.
struct Minor {
  struct Share {
    double weight = 0.0;
    Major major = q1;
  };

  std::string_view id;
  // Weights of the two major amplitudes. For 2q1, amplitudes of 0.1 for q1 and 0.5 for o1 give
  // 0.0263 - 0.0126 = 0.0137.
  std::array<Share, 2> amplitude;
  Argument argument;  ///< with an hour angle of 0 at midnight
  Modulation nodal;
  std::optional<Modulation> averaged_with = {};  ///< the correction is then the geometric mean of the two
};

// clang-format off
constexpr std::array<Minor, 18> minors{{
    //                                               T   s   h   p p1      °
    {"2q1",     {{{ 0.263,  q1}, {-0.0252,  o1}}}, {1, -4,  1,  2, 0,  -90.0}, as_o1},
    {"sigma1",  {{{ 0.297,  q1}, {-0.0264,  o1}}}, {1, -4,  3,  0, 0,  -90.0}, as_o1},
    {"rho1",    {{{ 0.164,  q1}, { 0.0048,  o1}}}, {1, -3,  3, -1, 0,  -90.0}, as_o1},
    {"m1",      {{{ 0.0140, o1}, { 0.0101,  k1}}}, {1, -1,  1, -1, 0,   90.0}, {0.185, 1}},
    {"m1",      {{{ 0.0389, o1}, { 0.0282,  k1}}}, {1, -1,  1,  1, 0,   90.0}, {0.201, -1}},
    {"chi1",    {{{ 0.0064, o1}, { 0.0060,  k1}}}, {1, -1,  3, -1, 0,   90.0}, as_chi1},
    {"pi1",     {{{ 0.0030, o1}, { 0.0171,  k1}}}, {1,  0, -2,  0, 0,  192.8}, solar},
    {"phi1",    {{{-0.0015, o1}, { 0.0152,  k1}}}, {1,  0,  3,  0, 0,   90.0}, solar},
    {"theta1",  {{{-0.0065, o1}, { 0.0155,  k1}}}, {1,  1, -1,  1, 0,   90.0}, as_chi1, as_j1},
    {"j1",      {{{-0.0389, o1}, { 0.0836,  k1}}}, {1,  1,  1, -1, 0,   90.0}, as_j1},
    {"oo1",     {{{-0.0431, o1}, { 0.0613,  k1}}}, {1,  2,  1,  0, 0,   90.0}, {0.64, -1, 0.134}},
    {"2n2",     {{{ 0.264,  n2}, {-0.0253,  m2}}}, {2, -4,  2,  2, 0,    0.0}, as_m2},
    {"mu2",     {{{ 0.298,  n2}, {-0.0264,  m2}}}, {2, -4,  4,  0, 0,    0.0}, as_m2},
    {"nu2",     {{{ 0.165,  n2}, { 0.00487, m2}}}, {2, -3,  4, -1, 0,    0.0}, as_m2},
    {"lambda2", {{{ 0.0040, m2}, { 0.0074,  s2}}}, {2, -1,  0,  1, 0,  180.0}, as_m2},
    {"l2",      {{{ 0.0131, m2}, { 0.0326,  s2}}}, {2, -1,  2, -1, 0,  180.0}, as_m2},
    {"l2",      {{{ 0.0033, m2}, { 0.0082,  s2}}}, {2, -1,  2,  1, 0,    0.0}, {0.441, -1}},
    {"t2",      {{{ 0.0,    m2}, { 0.0585,  s2}}}, {2,  0, -1,  0, 0,  282.8}, solar},
}};

/// The rows after the eight majors.
constexpr std::array<std::array<double, 8>, 9> tpxo_inference_table{{
    //    m2  s2        k1       o1        n2        p1        k2        q1
    {-0.0379,  0,        0,       0,  0.30859,        0,  0.03289,        0},  // 2n2
    {-0.03961, 0,        0,       0,  0.3438,         0,  0.03436,        0},  // mu2
    { 0.00696, 0,        0,       0,  0.15719,        0, -0.00547,        0},  // nu2
    { 0.02884, 0,        0,       0, -0.05036,        0,  0.07424,        0},  // l2
    { 0.00854, 0,        0,       0, -0.01913,        0,  0.17685,        0},  // t2
    {       0, 0, -0.00571, 0.11234,        0,  0.05285,        0, -0.26257},  // j1
    {       0, 0,  0.00749, 0.07474,        0,  0.03904,        0, -0.12959},  // m1
    {       0, 0, -0.03748, 0.12419,        0,  0.05843,        0, -0.29027},  // oo1
    {       0, 0,  0.00842, 0.01002,        0, -0.03064,        0,  0.15028},  // rho1
}};
// clang-format on

constexpr int matrix_majors = 8;

Complex minor_factor(const Minor& minor, double hour_angle, const Longitudes& sky) {
  Complex nodal = minor.nodal.at(sky.n);
  // Both corrections of theta1 stay near 1, so their product keeps clear of the negative real axis
  // and the principal root does not jump.
  if (minor.averaged_with) nodal = std::sqrt(nodal * minor.averaged_with->at(sky.n));
  return nodal * phasor(minor.argument.at(hour_angle, sky));
}

}  // namespace

bool tpxo_infer_minor(std::span<Complex> factors, std::span<const std::string> ids, double date) {
  // A major that the database holds twice counts twice, and its later amplitude is used.
  std::array<Complex*, major_count> factor_of{};
  // Counts matches, not distinct majors, so an entry of factor_of can still be null after the test
  // below. The loop over the minors checks for that.
  int majors = 0;
  for (std::size_t k = 0; k < ids.size(); ++k)
    if (const auto major = std::ranges::find(major_ids, ids[k]); major != major_ids.end()) {
      factor_of[major - major_ids.begin()] = &factors[k];
      ++majors;
    }
  // Leaves before a factor is changed, so the caller can go on with the factors as they are.
  if (majors < major_count) return false;

  const Longitudes sky = astronomical_longitudes(date);
  // The fraction of the day in degrees: a date ending in .25 gives 90.
  const double hour_angle = 360.0 * (date - std::trunc(date));
  for (const Minor& minor : minors) {
    // An ID that the table of constituents lacks gives no tide of its own, even if the database holds it.
    if (std::ranges::count(ids, minor.id) > 0 &&
        std::ranges::count(tpxo_constituents, minor.id, &TpxoConstituent::id) > 0)
      continue;
    const Complex factor = minor_factor(minor, hour_angle, sky);
    for (const auto& [weight, major] : minor.amplitude)
      if (factor_of[major]) *factor_of[major] += weight * factor;
  }
  return true;
}

// Rows 0 to 7 are the identity, rows 8 to 16 the table. Numbers in `held` outside 8 to 16 are
// passed over, which keeps the majors.
InferenceMatrix tpxo_inference_matrix(std::span<const int> held) {
  InferenceMatrix matrix{};
  for (int major = 0; major < matrix_majors; ++major) matrix[major][major] = 1.0;
  std::ranges::copy(tpxo_inference_table, matrix.begin() + matrix_majors);
  for (const int constituent : held)
    if (constituent >= matrix_majors && constituent < std::ssize(matrix)) matrix[constituent] = {};
  return matrix;
}

std::vector<Complex> tpxo_prediction_factors(std::span<const int> index, double seconds, const NodalCorrections& nodal,
                                             const FactorOptions& options) {
  const auto factor_of = [&](int constituent) {
    // Load factors are left out only if there is no inference matrix; with one, no_load has no
    // effect.
    const double load = options.no_load && !options.inference ? 1.0 : tpxo_constituents[constituent].load_factor;
    return load * constituent_factor(constituent, seconds, nodal);
  };
  std::vector<Complex> factors(index.size());
  for (std::size_t k = 0; k < index.size(); ++k) {
    // The factor stays 0, so the constituent gives no tide.
    if (index[k] == unknown_constituent) continue;
    // Sums the column of the major: for m2, its own factor, -0.0379 times that of 2n2, and so on.
    // A constituent numbered 8 or more keeps its own factor below, so its matrix row must be 0 or
    // its tide would count twice.
    if (options.inference && index[k] < matrix_majors) {
      for (int row = 0; row < std::ssize(*options.inference); ++row)
        factors[k] += (*options.inference)[row][index[k]] * factor_of(row);
    } else {
      factors[k] = factor_of(index[k]);
    }
  }
  return factors;
}

}  // namespace quirval::tides
