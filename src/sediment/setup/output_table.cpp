/*
 * Builds two parallel lists over the row numbers of `OutputRows`: the names and units of the
 * output variables, and pointers to the vectors of the state that hold their values. Both walk the
 * same two constant arrays and use the same row functions, so row n of one describes row n of the
 * other. A row that is added or moved must therefore change in `OutputRows`, in the names and in
 * the fields together.
 */
#include "sediment/setup/output_table.h"

#include <algorithm>
#include <string>

#include "frame/stop.h"
#include "frame/text/strings.h"

namespace quirval::sediment {
namespace {

constexpr int maxvar = 500;

constexpr Text both(std::string_view text) { return {.fr = text, .en = text}; }

using State = SedimentState;

// A row that exists once in a run, whatever the classes and layers. `field` is a plain function
// pointer, to which a lambda without captures converts, so the arrays can be constexpr and the
// state is supplied later, in `output_fields`.
struct Variable {
  std::string_view mnemonic;
  Text name;
  Text unit;
  Vector& (*field)(State&);
};

// clang-format off
constexpr Variable fixed_variables[] = {
    {"U",      {"VITESSE U",        "VELOCITY U"},       both("M/S"),    [](State& s) -> Vector& { return s.water.u2d; }},
    {"V",      {"VITESSE V",        "VELOCITY V"},       both("M/S"),    [](State& s) -> Vector& { return s.water.v2d; }},
    {"H",      {"HAUTEUR D'EAU",    "WATER DEPTH"},      both("M"),      [](State& s) -> Vector& { return s.water.hn; }},
    {"S",      {"SURFACE LIBRE",    "FREE SURFACE"},     both("M"),      [](State& s) -> Vector& { return s.water.z; }},
    {"B",      {"FOND",             "BOTTOM"},           both("M"),      [](State& s) -> Vector& { return s.zf; }},
    {"Q",      {"DEBIT",            "FLOWRATE Q"},       both("M3/S/M"), [](State& s) -> Vector& { return s.water.q; }},
    {"I",      {"DEBIT QX",         "FLOWRATE QX"},      both("M3/S/M"), [](State& s) -> Vector& { return s.water.qu; }},
    {"J",      {"DEBIT QY",         "FLOWRATE QY"},      both("M3/S/M"), [](State& s) -> Vector& { return s.water.qv; }},
    {"R",      {"FOND RIGIDE",      "RIGID BED"},        both("M"),      [](State& s) -> Vector& { return s.zr; }},
    {"CHESTR", {"COEFT FROTTEMENT", "FRICTION COEFT"},   both(""),       [](State& s) -> Vector& { return s.shear.chestr; }},
    {"TOB",    {"FROTTEMENT TOB",   "BED SHEAR STRESS"}, both("N/M2"),   [](State& s) -> Vector& { return s.shear.tob; }},
    {"W",      {"HAUTEUR HM0",      "WAVE HEIGHT HM0"},  both("M"),      [](State& s) -> Vector& { return s.waves.hw; }},
    {"X",      {"PERIODE PIC TPR5", "PEAK PERIOD TPR5"}, both("S"),      [](State& s) -> Vector& { return s.waves.tw; }},
    {"THETAW", {"DIRECTION MOY",    "MEAN DIRECTION"},   both("DEG"),    [](State& s) -> Vector& { return s.waves.thetaw; }},
    {"M",      {"DEBIT SOLIDE",     "SOLID DISCH"},      both("M2/S"),   [](State& s) -> Vector& { return s.transport.norm; }},
    {"N",      {"DEBIT SOLIDE X",   "SOLID DISCH X"},    both("M2/S"),   [](State& s) -> Vector& { return s.transport.x; }},
    {"P",      {"DEBIT SOLIDE Y",   "SOLID DISCH Y"},    both("M2/S"),   [](State& s) -> Vector& { return s.transport.y; }},
    {"E",      {"EVOLUTION",        "EVOLUTION"},        both("M"),      [](State& s) -> Vector& { return s.evolution.esomt; }},
    {"KS",     {"RUGOSITE TOTALE.", "RUGOSITE TOTALE"},  both("M"),      [](State& s) -> Vector& { return s.shear.ks; }},
    {"MU",     {"CORR FROTT PEAU",  "FROT. PEAU MU"},    {"MU", ""},     [](State& s) -> Vector& { return s.shear.mu; }},
    {"D50",    {"DIAMETRE MOYEN",   "MEAN DIAMETER M"},  {"M", ""},      [](State& s) -> Vector& { return s.layers.acladm; }},
    {"UWB",    {"VITESSE FOND",     "BOTTOM VELOCITY"},  both("M/S"),    [](State& s) -> Vector& { return s.waves.uw; }},
};

// One block from `bedload(0)`, without a gap because `suspension(0)` is `bedload(3)`. It stands
// apart from the fixed rows because its start moves: with one class and two layers it is row 26.
constexpr Variable discharge_variables[] = {
    {"QSBL",    {"QS CHARRIAGE",   "QS BEDLOAD"},   both("M2/S"), [](State& s) -> Vector& { return s.bedload.total.norm; }},
    {"QSBLX",   {"QS CHARRIAGE X", "QS BEDLOAD X"}, both("M2/S"), [](State& s) -> Vector& { return s.bedload.total.x; }},
    {"QSBLY",   {"QS CHARRIAGE Y", "QS BEDLOAD Y"}, both("M2/S"), [](State& s) -> Vector& { return s.bedload.total.y; }},
    {"QSSUSP",  both("QS SUSPENSION"),              both("M2/S"), [](State& s) -> Vector& { return s.suspension.total.norm; }},
    {"QSSUSPX", both("QS SUSPENSION X"),            both("M2/S"), [](State& s) -> Vector& { return s.suspension.total.x; }},
    {"QSSUSPY", both("QS SUSPENSION Y"),            both("M2/S"), [](State& s) -> Vector& { return s.suspension.total.y; }},
};
// clang-format on

OutputVariable numbered(const std::string& mnemonic, const std::string& name, std::string_view unit = "") {
  return output_variable(mnemonic, both(name), both(unit));
}

void check_capacity(const OutputRows& rows, int private_count) {
  // The 22 fixed rows and 6 discharges make 28; a class adds one fraction per layer and four rows
  // of its own, a layer adds a thickness and a mud concentration. Two classes and three layers
  // give 28 + 14 + 6 + 4 = 52. More than four private arrays raise this count, though the table
  // keeps four rows for them.
  const long long count = 28 + rows.classes * (rows.layers + 4LL) + 2LL * rows.layers + std::max(private_count, 4);
  if (count > maxvar)
    fail(
        {.fr = "NOMVAR_DUNARIS : MAXVAR DOIT VALOIR AU MOINS {}", .en = "NOMVAR_DUNARIS: MAXVAR SHOULD BE AT LEAST {}"},
        count);
  // The layer names are built with a two-character number, so 99 is the highest layer that fits.
  if (rows.layers >= 100) fail("NOMVAR_DUNARIS: NOT IMPLEMENTED FOR {}\n                LAYERS", rows.layers);
}

}  // namespace

OutputTable nomvar_dunaris(const SedimentSettings& settings) {
  const OutputRows rows(settings);
  check_capacity(rows, settings.output.private_count);
  OutputTable table(rows.count());
  // The running index relies on the array having the order of `OutputRows::Fixed`: `UWB` is the
  // 22nd entry and must land on row `uw`, which is 21.
  for (int row = 0; const Variable& variable : fixed_variables)
    table[row++] = output_variable(variable.mnemonic, variable.name, variable.unit);
  for (int row = rows.bedload(0); const Variable& variable : discharge_variables)
    table[row++] = output_variable(variable.mnemonic, variable.name, variable.unit);

  for (int grain = 0; grain < rows.classes; ++grain) {
    const std::string c = std::to_string(grain + 1);
    table[rows.qscl(grain)] = numbered("QS" + c, "QS CLASS " + c);
    // The setting changes only the name and the unit here; `output_fields` points at the same
    // `state.cs` either way.
    table[rows.cs(grain)] = settings.suspension.mass_concentration ? numbered("CS" + c, "CONC MAS CL" + c, "G/L")
                                                                   : numbered("CS" + c, "CONC VOL CL" + c);
    table[rows.class_bedload(grain)] = numbered("QSBL" + c, "QS BEDLOAD CL" + c);
    table[rows.class_suspension(grain)] = numbered("QSS" + c, "QS SUSP. CL" + c);
  }
  for (int layer = 0; layer < rows.layers; ++layer) {
    const std::string l = std::to_string(layer + 1);
    table[rows.thickness(layer)] = numbered(l + "ES", "LAYER" + padded(l, 2) + " THICKNESS", "M");
    table[rows.mud_concentration(layer)] = numbered(l + "CONC", "LAYER" + padded(l, 2) + " CONC", "KG/L");
    // The mnemonic puts the layer first, but the rows run through all layers of one class before
    // the next class. With three layers, layer 1 of class 2 is `1A2`, on row 22 + 1 * 3 + 0 = 25.
    for (int grain = 0; grain < rows.classes; ++grain)
      table[rows.fraction(grain, layer)] =
          numbered(compose("{}A{}", l, grain + 1), compose("FRACLAY {A2} CL {}", l, grain + 1));
  }
  // These rows are named whatever `private_count` is, so the size of the table does not depend on
  // it.
  for (int array = 0; const char* mnemonic : {"A", "G", "L", "O"}) {
    table[rows.prive(array)] = numbered(mnemonic, compose("PRIVE {}", array + 1));
    ++array;
  }
  return table;
}

// The pointers lead into `state` and hold only while it lives and its arrays stay in place.
// Classes and layers are indexed whatever the type of bed, so even a bed without mud needs a
// `mud.concentration` entry for each layer.
std::vector<Vector*> output_fields(const SedimentSettings& settings, SedimentState& state) {
  const OutputRows rows(settings);
  std::vector<Vector*> fields(rows.count(), nullptr);
  for (int row = 0; const Variable& variable : fixed_variables) fields[row++] = &variable.field(state);
  for (int row = rows.bedload(0); const Variable& variable : discharge_variables)
    fields[row++] = &variable.field(state);
  for (int grain = 0; grain < rows.classes; ++grain) {
    fields[rows.qscl(grain)] = &state.qscl[grain];
    fields[rows.cs(grain)] = &state.cs[grain];
    fields[rows.class_bedload(grain)] = &state.bedload.of_class[grain].norm;
    fields[rows.class_suspension(grain)] = &state.suspension.of_class[grain].norm;
  }
  for (int layer = 0; layer < rows.layers; ++layer) {
    fields[rows.thickness(layer)] = &state.layers.thickness[layer];
    fields[rows.mud_concentration(layer)] = &state.mud.concentration[layer];
    for (int grain = 0; grain < rows.classes; ++grain)
      fields[rows.fraction(grain, layer)] = &state.layers.fractions[grain][layer];
  }
  // An empty `prive` leaves its four rows null; otherwise all four are indexed, so it must hold at
  // least four arrays.
  if (!state.prive.empty())
    for (int array = 0; array < rows.named_private_arrays; ++array) fields[rows.prive(array)] = &state.prive[array];
  return fields;
}

}  // namespace quirval::sediment
