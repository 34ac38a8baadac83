/*
 * Holds the table of tidal constituents and computes the complex factor of each at a given time.
 * The row number in the table ties everything together: `tpxo_constituent_index` finds it from an
 * ID, `tpxo_nodal` lists its corrections in the same order, and `constituent_factor` uses it to
 * index both. A row that is added or moved therefore needs the same change in the list that
 * `tpxo_nodal` returns.
 */
#include "tides/tpxo/constituents.h"

#include <algorithm>

#include "frame/listing.h"

namespace quirval::tides {
namespace {

// Longer periods take the first, shorter ones the second.
constexpr double diurnal_load = 0.94, semidiurnal_load = 0.954;

}  // namespace

// The perigee is in the nodal phase of m1, and therefore not in its frequency.
const std::array<TpxoConstituent, tpxo_constituent_count> tpxo_constituents{{
    {"m2", 0.00014051890257573, 1.73155754567656, semidiurnal_load},
    {"s2", 0.0001454441043328608, 0.0, semidiurnal_load},
    {"k1", 7.292115854682399e-05, 0.173003673872453, diurnal_load},
    {"o1", 6.759774402890599e-05, 1.55855387180411, diurnal_load},
    {"n2", 0.0001378796995659399, 6.05072124295143, semidiurnal_load},
    {"p1", 7.25229457860368e-05, 6.11018163330713, diurnal_load},
    {"k2", 0.000145842317093648, 3.4876000013347, semidiurnal_load},
    {"q1", 6.495854101911592e-05, 5.87771756907898, diurnal_load},
    {"2n2", 0.0001352404965561499, 4.08669963304672, semidiurnal_load},
    {"mu2", 0.0001355937008185992, 3.46311509135312, semidiurnal_load},
    {"nu2", 0.0001382329038283892, 5.42713670125784, semidiurnal_load},
    {"l2", 0.00014315810558552, 0.553986501991483, semidiurnal_load},
    {"t2", 0.0001452450074605617, 0.05284193133561309, semidiurnal_load},
    {"j1", 7.556036155661405e-05, 2.13702528377717, diurnal_load},
    {"m1", 7.025945135e-05, 2.43657509963318, diurnal_load},
    {"oo1", 7.824457306474201e-05, 1.92904612953059, diurnal_load},
    {"rho1", 6.531174528156522e-05, 5.25413302738539, diurnal_load},
    {"mf", 5.323414517918014e-06, 1.75604245565814, diurnal_load},
    {"mm", 2.639203009790057e-06, 1.96402160990471, diurnal_load},
    {"ssa", 3.982127607872015e-07, 3.4876000013347, diurnal_load},
    {"m4", 0.00028103780515146, 3.46311509135312, semidiurnal_load},
    {"ms4", 0.0002859630069085908, 1.73155754567656, semidiurnal_load},
    {"mn4", 0.0002783986021416699, 1.49909348144841, semidiurnal_load},
    {"m6", 0.00042155670772719, 5.19467263702969, semidiurnal_load},
    {"m8", 0.00056207561030292, 0.643044875526663, semidiurnal_load},
    {"mk3", 0.000213440061122554, 1.90456121954902, semidiurnal_load},
    {"s6", 0.0004363323129985823, 0.0, semidiurnal_load},
    {"2sm2", 0.0001503693060899916, 4.55162776150302, semidiurnal_load},
    {"2mk3", 0.000208116646604636, 3.29011141748067, semidiurnal_load},
}};

// The result keeps the length and order of `ids`, so unknown ones hold their place: "m2", "xx",
// "k1" give 0, −1, 2. The match is exact, so case and trailing blanks count.
std::vector<int> tpxo_constituent_index(std::span<const std::string> ids) {
  std::vector<int> index;
  for (const std::string& id : ids) {
    const auto row = std::ranges::find(tpxo_constituents, id, &TpxoConstituent::id);
    const bool known = row != tpxo_constituents.end();
    index.push_back(known ? static_cast<int>(row - tpxo_constituents.begin()) : unknown_constituent);
    if (!known)
      say({.fr = "TPXO : ATTENTION :COMPOSANTE ID {A4} N'EST PAS PERMISE",
           .en = "TPXO : WARNING:CONSTITUENT ID {A4} IS NOT ALLOWED"},
          id);
  }
  return index;
}

Longitudes astronomical_longitudes(double date) {
  // Days from about noon on 1 January 2000. The longitudes are linear in them; that of the node,
  // n, runs backwards and takes 360 / 0.05295 ≈ 6798 days, or 18.6 years, for a turn.
  const double days = date - 51544.4993;
  return {.s = reduced_degrees(218.3164 + 13.17639648 * days),
          .h = reduced_degrees(280.4661 + 0.98564736 * days),
          .p = reduced_degrees(83.3535 + 0.11140353 * days),
          .n = reduced_degrees(125.0445 - 0.05295377 * days)};
}

NodalCorrections tpxo_nodal(double date) {
  using std::abs, std::conj;
  const Longitudes sky = astronomical_longitudes(date);
  // The real and imaginary parts of the powers are the cosines and sines of N, 2N and 3N, so the
  // series below need no further trigonometry.
  const Complex n = phasor(sky.n), n2 = n * n, n3 = n2 * n;  // e^(iN) and its powers
  const Complex p = phasor(sky.p), p_less_n = p * conj(n);

  // The size of this number is the nodal factor and its angle the nodal phase. It runs from 0.963
  // at N = 0 to 1.038 at N = 180°.
  const Complex m2 = 1.0 - 0.03731 * n + 0.00052 * n2;
  // The cosine and sine terms have different coefficients here, so the series cannot be written in
  // powers of `n` and each part is given by itself.
  const Complex k1{1.0 + 0.1158 * n.real() - 0.0029 * n2.real(), -0.1554 * n.imag() + 0.0029 * n2.imag()};
  const Complex k2{1.0 + 0.2852 * n.real() + 0.0324 * n2.real(), -0.3108 * n.imag() - 0.0324 * n2.imag()};
  // Factor and phase come from separate series, the phase in degrees. At N = 90° it is 10.8 − 0.2
  // = 10.6°, since sin 2N vanishes and sin 3N is −1.
  const Complex o1 = abs(1.0 + 0.189 * n - 0.0058 * n2) * phasor((10.8 * n - 1.3 * n2 + 0.2 * n3).imag());
  const Complex q1 = std::polar(abs(1.0 + 0.188 * n), std::arg(1.0 + 0.189 * n));
  const Complex l2 = 1.0 - 0.25 * p * p - 0.11 * p * p_less_n - 0.04 * n;
  const Complex j1{1.0 + 0.169 * n.real(), -0.227 * n.imag()};
  const Complex m1{1.36 * p.real() + 0.267 * p_less_n.real(), 0.64 * p.imag() + 0.135 * p_less_n.imag()};
  const Complex oo1 = conj(1.0 + 0.64 * n + 0.134 * n2);
  const Complex mf = (1.043 + 0.414 * n.real()) * phasor((-23.7 * n + 2.7 * n2 - 0.4 * n3).imag());
  const Complex mm = 1.0 - 0.13 * n.real();
  // Compound waves multiply the corrections of their parents, which multiplies the factors and
  // adds the phases. Where a parent's frequency is subtracted, as M2's is in 2SM2 = 2 S2 − M2, its
  // conjugate subtracts the phase and keeps the factor. `solar` marks waves that get no
  // correction. The rows below must follow the order of `tpxo_constituents`.
  const Complex m4 = m2 * m2, solar = 1.0;

  // clang-format off
  return {m2, solar, k1, o1, m2, solar, k2, q1,         // m2 s2 k1 o1 n2 p1 k2 q1
          m2, m2, m2, l2, solar,                        // 2n2 mu2 nu2 l2 t2
          j1, m1, oo1, q1,                              // j1 m1 oo1 rho1
          mf, mm, solar,                                // mf mm ssa
          m4, m2, m4, m4 * m2, m4 * m4,                 // m4 ms4 mn4 m6 m8
          m2 * k1, solar, conj(m2), m4 * conj(k1)};     // mk3 s6 2sm2 2mk3
  // clang-format on
}

// `constituent` must be a valid row: `unknown_constituent` has to be sorted out before the call,
// as nothing is checked here. For s2, with phase 0 and no correction, 21600 s give half a turn and
// a factor of −1.
Complex constituent_factor(int constituent, double seconds, const NodalCorrections& nodal) {
  const TpxoConstituent& row = tpxo_constituents[constituent];
  return nodal[constituent] * std::polar(1.0, row.omega * seconds + row.phase);
}

}  // namespace quirval::tides
