/*
 * Turns wave spectra into the nodal fields of the results file. One table of rows ties each
 * variable to the function that evaluates it at a node and to the integral that this function
 * reads. The user's selection marks entries of a second table, parallel to the first by index. On
 * output, the integrals that marked rows depend on are refreshed first, then those rows are
 * evaluated node by node. The evaluators read whatever the last refresh left in the shared
 * SeaAnalysis, so that order must hold.
 */
#include "waves/output/wave_results.h"

#include <algorithm>
#include <cmath>

#include "frame/numerics/constants.h"
#include "waves/constants.h"

namespace quirval::waves {
namespace {

using Sea = const SeaAnalysis&;
using NodalValue = double (*)(Sea, int node);

double fmoy(Sea sea, int node) { return sea.energy.mean_freq_minus1(node); }
double fm01(Sea sea, int node) { return sea.energy.mean_freq_m01(node); }
double fm02(Sea sea, int node) { return sea.energy.mean_freq_m02(node); }
double fpd(Sea sea, int node) { return sea.energy.peak_freq_discrete(node); }

// A template, so that each exponent yields a function of its own that fits NodalValue and can in
// turn be an argument of `period_of`.
template <int exponent>
double fpr(Sea sea, int node) {
  return sea.energy.peak_freq_weighted(node, exponent);
}

// An empty spectrum yields `no_frequency`, which `period` raises to the lowest frequency of the
// grid, so the field shows the longest period there and not 1e20 s.
template <NodalValue frequency>
double period_of(Sea sea, int node) {
  return sea.period(frequency(sea, node));
}

double users_direction(Sea sea, int node) {
  const double theta = sea.directions.mean_direction(node);
  // The internal angle turns from the y axis towards x. The trigonometric one is not wrapped: 3π/2
  // becomes 90 - 270 = -180 degrees, and the range is (-270, 90].
  return (sea.settings.trigonometric_convention ? half_pi - theta : theta) / radians_per_degree;
}

// Divides the resultant held by `directions` by the variance held by `energy`, so both must come
// from the same spectrum. The row is tagged `directions` alone because dump2d refreshes `energy`
// on each call.
double spread(Sea sea, int node) { return sea.directions.directional_spread(node, sea.energy.spectrum_variance(node)); }

double bottom_velocity(Sea sea, int node) {
  const WaveMedium& medium = sea.state.medium;
  // Orbital motion does not reach an infinitely deep bottom, so the variable stays selectable
  // there and is 0.
  return sea.settings.infinite_depth ? 0.0 : sea.own_energy.bottom_orbital_velocity(node, medium.k, medium.depth[node]);
}

double drag_coefficient(Sea sea, int node) {
  const WindState& wind = sea.state.wind;
  const double squared_speed = power<2>(wind.u[node]) + power<2>(wind.v[node]);
  // The threshold is a wind of 1 mm/s, below which the ratio loses its meaning. With ustar = 0.4
  // m/s and a wind of (6, 8) m/s, the result is 0.16 / 100 = 0.0016.
  return squared_speed > 1e-6 ? power<2>(wind.ustar[node]) / squared_speed : 0.0;
}

double wave_power(Sea sea, int node) {
  return sea.own_energy.wave_power(node, sea.state.medium.cg, sea.settings.water_density);
}

/// What a variable is taken from: `own` and `radiation` from the spectrum in relative frequencies.
enum class Source { state, wind, energy, own, directions, radiation };
using enum Source;

// A row is identified by its position: the OutputTable, the validation flags and the fields of
// WaveResults follow the same order.
struct Row {
  std::string_view mnemonic;
  Text name;
  std::string_view unit;
  // Decides which integrals dump2d refreshes and which rows `leave_out` clears. A function that
  // reads `directions`, `own_energy` or `radiation` under another tag would get old values, or
  // none, whenever no other marked row asks for that integral.
  Source source;
  NodalValue value;
};

constexpr Row rows[] = {
    {"M0", {"VARIANCE M0", "VARIANCE M0"}, "M2", energy, [](Sea s, int i) { return s.energy.spectrum_variance(i); }},
    {"HM0", {"HAUTEUR HM0", "WAVE HEIGHT HM0"}, "M", energy, [](Sea s, int i) { return s.hm0(i); }},
    {"DMOY", {"DIRECTION MOY", "MEAN DIRECTION"}, "DEG", directions, users_direction},
    {"SPD", {"ETALEMENT DIREC", "WAVE SPREAD"}, "DEG", directions, spread},
    {"ZF", {"FOND", "BOTTOM"}, "M", state, [](Sea s, int i) { return s.state.zf[i]; }},
    {"WD", {"HAUTEUR D'EAU", "WATER DEPTH"}, "M", state, [](Sea s, int i) { return s.state.medium.depth[i]; }},
    {"UX", {"VITESSE U", "VELOCITY U"}, "M/S", state, [](Sea s, int i) { return s.state.medium.u[i]; }},
    {"UY", {"VITESSE V", "VELOCITY V"}, "M/S", state, [](Sea s, int i) { return s.state.medium.v[i]; }},
    {"VX", {"VENT X", "WIND ALONG X"}, "M/S", wind, [](Sea s, int i) { return s.state.wind.u[i]; }},
    {"VY", {"VENT Y", "WIND ALONG Y"}, "M/S", wind, [](Sea s, int i) { return s.state.wind.v[i]; }},
    {"FX", {"FORCE FX", "FORCE FX"}, "M/S2", radiation, [](Sea s, int i) { return s.radiation.fx[i]; }},
    {"FY", {"FORCE FY", "FORCE FY"}, "M/S2", radiation, [](Sea s, int i) { return s.radiation.fy[i]; }},
    {"SXX", {"CONTRAINTE SXX", "STRESS SXX"}, "M3/S2", radiation, [](Sea s, int i) { return s.radiation.sxx[i]; }},
    {"SXY", {"CONTRAINTE SXY", "STRESS SXY"}, "M3/S2", radiation, [](Sea s, int i) { return s.radiation.sxy[i]; }},
    {"SYY", {"CONTRAINTE SYY", "STRESS SYY"}, "M3/S2", radiation, [](Sea s, int i) { return s.radiation.syy[i]; }},
    {"UWB", {"VITESSE FOND", "BOTTOM VELOCITY"}, "M/S", own, bottom_velocity},
    {"PRI", {"PRIVE 1", "PRIVATE 1"}, "UNIT   ??", state, [](Sea s, int i) { return s.state.sprive[i]; }},
    {"FMOY", {"FREQ MOY FMOY", "MEAN FREQ FMOY"}, "HZ", energy, fmoy},
    {"FM01", {"FREQ MOY FM01", "MEAN FREQ FM01"}, "HZ", energy, fm01},
    {"FM02", {"FREQ MOY FM02", "MEAN FREQ FM02"}, "HZ", energy, fm02},
    {"FPD", {"FREQ PIC FPD", "PEAK FREQ FPD"}, "HZ", energy, fpd},
    {"FPR5", {"FREQ PIC FPR5", "PEAK FREQ FPR5"}, "HZ", energy, fpr<5>},
    {"FPR8", {"FREQ PIC FPR8", "PEAK FREQ FPR8"}, "HZ", energy, fpr<8>},
    {"US", {"USTAR", "USTAR"}, "M/S", state, [](Sea s, int i) { return s.state.wind.ustar[i]; }},
    {"CD", {"CD", "CD"}, "", state, drag_coefficient},
    {"Z0", {"Z0", "Z0"}, "M", state, [](Sea s, int i) { return s.state.wind.z0[i]; }},
    {"WS",
     {"CONTRAINTE SURF", "WAVE STRESS"},
     "KG/(M.S2)",
     state,
     [](Sea s, int i) { return s.state.wind.tau_wave[i]; }},
    {"TMOY", {"PERIODE MOY TMOY", "MEAN PERIOD TMOY"}, "S", energy, period_of<fmoy>},
    {"TM01", {"PERIODE MOY TM01", "MEAN PERIOD TM01"}, "S", energy, period_of<fm01>},
    {"TM02", {"PERIODE MOY TM02", "MEAN PERIOD TM02"}, "S", energy, period_of<fm02>},
    {"TPD", {"PERIODE PIC TPD", "PEAK PERIOD TPD"}, "S", energy, period_of<fpd>},
    {"TPR5", {"PERIODE PIC TPR5", "PEAK PERIOD TPR5"}, "S", energy, period_of<fpr<5>>},
    {"TPR8", {"PERIODE PIC TPR8", "PEAK PERIOD TPR8"}, "S", energy, period_of<fpr<8>>},
    {"POW", {"PUISSANCE HOULE", "WAVE POWER"}, "KW/M", own, wave_power},
    {"BETA", {"BETA", "BETA"}, "", state, [](Sea s, int i) { return s.state.sbeta[i]; }},
};

// Indexes both tables with the size of the first, so `table` must have been built from `rows` and
// may not be longer.
bool writes_from(const OutputTable& table, Source source) {
  for (std::size_t row = 0; row < table.size(); ++row)
    if (table[row].written && rows[row].source == source) return true;
  return false;
}

// Clears the marks but keeps the entries, since removing one would shift the index of those after
// it.
void leave_out(OutputTable& table, Source source) {
  for (std::size_t row = 0; row < table.size(); ++row)
    if (rows[row].source == source) table[row].written = false;
}

}  // namespace

// The two frequency spectra and the directional moments hold no nodal values yet; they take their
// size when they first integrate a spectrum, which must precede any evaluation.
SeaAnalysis::SeaAnalysis(const WaveSettings& wave_settings, const WaveState& wave_state, const NodalGradient& gradient)
    : settings(wave_settings),
      state(wave_state),
      energy(state.grid),
      own_energy(state.grid),
      radiation(state.spectrum.npoin(), state.grid, gradient, settings.spherical_coordinates) {}

// Reads `energy`, so it follows the spectrum written. A variance of 0.25 m² gives 2 m.
double SeaAnalysis::hm0(int node) const { return 4.0 * std::sqrt(energy.spectrum_variance(node)); }

double SeaAnalysis::period(double frequency) const {
  // On a grid from 0.04 to 1 Hz, a frequency of 1e-20 Hz gives 25 s and one of 2 Hz gives 1 s. The
  // clamp also rules out a division by zero.
  return 1.0 / std::clamp(frequency, state.grid.freq.front(), state.grid.freq.back());
}

OutputTable nomvar_ondrake() {
  OutputTable table;
  // The unit reads the same in both languages, hence its repetition.
  for (const Row& row : rows) table.push_back(output_variable(row.mnemonic, row.name, {row.unit, row.unit}));
  return table;
}

OutputTable select_outputs(const WaveSettings& settings) {
  OutputTable table = nomvar_ondrake();
  // The selection comes before the exclusions below, which clear marks that it has set.
  sortie(settings.output.graphic_variables, table, &OutputVariable::written,
         {.fr = "VARIABLES GRAPHIQUES", .en = "GRAPHIC VARIABLES"});
  if (!settings.forcing.wind) leave_out(table, wind);
  // The message appears only if the user asked for one of these variables; otherwise there is
  // nothing to leave out.
  if (settings.infinite_depth && writes_from(table, radiation)) {
    say({.fr = "******************************************\n LE CALCUL DES CONTRAINTES DE RADIATION ET\n"
               "  DES FORCES MOTRICES NE S'EFFECTUE PAS\n      PAS EN PROFONDEUR INFINIE\n"
               "******************************************",
         .en = "*****************************************\n   RADIATION STRESSES ARE NOT COMPUTED\n"
               "       OVER INFINITE WATER DEPTHS\n******************************************"});
    leave_out(table, radiation);
  }
  return table;
}

std::vector<bool> validated_outputs() {
  constexpr std::string_view compared[] = {"HM0", "DMOY", "SPD", "FX", "FY", "FMOY", "FM01"};
  std::vector<bool> flags;
  // One flag for each row, in table order. A mnemonic that matched no row would simply set no
  // flag.
  for (const Row& row : rows) flags.push_back(std::ranges::count(compared, row.mnemonic) > 0);
  return flags;
}

// Each variable gets a field, written or not, so that fields and rows share their index. The table
// needs at least one entry, as `variables` takes the number of nodes from the first field.
WaveResults::WaveResults(const OutputTable& table, int npoin) : table_(table) {
  for (const OutputVariable& variable : table) fields_.push_back(nodal_field(variable.mnemonic, npoin));
  // The addresses are taken in a second loop, once `fields_` has stopped growing, because a
  // push_back may move its elements. A copy of the object would point into the fields of the
  // first, hence the deleted copy constructor.
  for (Vector& field : fields_) varsor_.push_back(&field);
}

void WaveResults::dump2d(const Spectrum& spectrum, SeaAnalysis& sea) {
  // Done whatever is selected, as rows with other tags may need it too.
  sea.energy.direction_integral(spectrum);
  if (writes_from(table_, directions)) sea.directions.integrate(spectrum, sea.state.grid);
  // The stresses, the bottom velocity and the power are the waves' own: each bin of the spectrum in relative
  // frequencies has the wave number and the group velocity that they weigh it with, which the bins of absolute
  // frequency have not on a current.
  if (writes_from(table_, own)) sea.own_energy.direction_integral(sea.state.spectrum);
  if (writes_from(table_, radiation)) sea.radiation.radiation_forces(sea.state.spectrum, sea.state.medium);
  for (std::size_t row = 0; row < table_.size(); ++row) {
    // The field of an unmarked row is not touched and keeps its former values.
    if (!table_[row].written) continue;
    for (int node = 0; node < spectrum.npoin(); ++node) fields_[row][node] = rows[row].value(sea, node);
  }
}

}  // namespace quirval::waves
