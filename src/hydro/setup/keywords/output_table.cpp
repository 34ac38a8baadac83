/*
 * Lays out the table of variables that a run can write or list, then decides which rows are
 * switched on. The work is driven by select_output_variables: it builds the rows, lets sortie
 * apply the two lists of mnemonics, and only then renames the adjoint rows, clears what the run
 * does not compute and counts the private arrays. Rows are found by position through row_of, so
 * the fixed rows, the tracers, the Fourier pairs and the additional variables must stay in that
 * order. The result is left in settings.output.variables.
 */
#include "hydro/setup/keywords/output_table.h"

#include <algorithm>

#include "frame/stop.h"

namespace quirval::hydro {
namespace {

constexpr int max_fourier_periods = 32;

struct FixedRow {
  std::string_view mnemonic;
  Text name;
  Text unit;
};

constexpr Text unit(std::string_view in_both_languages) { return {in_both_languages, in_both_languages}; }
constexpr Text unknown_unit = {.fr = "UNITES ??", .en = "UNIT   ??"};

// A row is known by its position: row_of turns an OutputRow into an index, so a row that is added,
// removed or moved here needs the same change in OutputRow.
constexpr FixedRow fixed_rows[] = {
    {"U", {"VITESSE U", "VELOCITY U"}, unit("M/S")},
    {"V", {"VITESSE V", "VELOCITY V"}, unit("M/S")},
    {"C", {"CELERITE", "CELERITY"}, unit("M/S")},
    {"H", {"HAUTEUR D'EAU", "WATER DEPTH"}, unit("M")},
    {"S", {"SURFACE LIBRE", "FREE SURFACE"}, unit("M")},
    {"B", {"FOND", "BOTTOM"}, unit("M")},
    {"F", {"FROUDE", "FROUDE NUMBER"}, unit("")},
    {"Q", {"DEBIT SCALAIRE", "SCALAR FLOWRATE"}, unit("M2/S")},
    {"?", {"EX TRACEUR", "EX TRACER"}, unit("")},
    {"K", {"ENERGIE TURBUL.", "TURBULENT ENERG."}, unit("JOULE/KG")},
    {"E", {"DISSIPATION", "DISSIPATION"}, unit("WATT/KG")},
    {"D", {"VISCOSITE TURB.", "VISCOSITY"}, unit("M2/S")},
    {"I", {"DEBIT SUIVANT X", "FLOWRATE ALONG X"}, unit("M2/S")},
    {"J", {"DEBIT SUIVANT Y", "FLOWRATE ALONG Y"}, unit("M2/S")},
    {"M", {"VITESSE SCALAIRE", "SCALAR VELOCITY"}, unit("M/S")},
    {"X", {"VENT X", "WIND ALONG X"}, unit("M/S")},
    {"Y", {"VENT Y", "WIND ALONG Y"}, unit("M/S")},
    {"P", {"PRESSION ATMOS.", "AIR PRESSURE"}, unit("PASCAL")},
    {"W", {"FROTTEMENT", "BOTTOM FRICTION"}, unit("")},
    {"A", {"DERIVE EN X", "DRIFT ALONG X"}, unit("M")},
    {"G", {"DERIVE EN Y", "DRIFT ALONG Y"}, unit("M")},
    {"L", {"NBRE DE COURANT", "COURANT NUMBER"}, unit("")},
    {"N", {"VARIABLE 23", "VARIABLE 23"}, unknown_unit},
    {"O", {"VARIABLE 24", "VARIABLE 24"}, unknown_unit},
    {"R", {"VARIABLE 25", "VARIABLE 25"}, unknown_unit},
    {"Z", {"VARIABLE 26", "VARIABLE 26"}, unknown_unit},
    {"MAXZ", {"COTE MAXIMUM", "HIGH WATER MARK"}, unit("M")},
    {"TMXZ", {"TEMPS COTE MAXI", "HIGH WATER TIME"}, unit("S")},
    {"MAXV", {"VITESSE MAXIMUM", "HIGHEST VELOCITY"}, unit("M/S")},
    {"TMXV", {"T VITESSE MAXI", "TIME OF HIGH VEL"}, unit("S")},
    {"US", {"VITESSE DE FROT.", "FRICTION VEL."}, unit("M/S")},
};
// The 31 fixed rows must end exactly where the first tracer begins. This compares counts only, so
// two swapped rows would still compile.
static_assert(std::size(fixed_rows) == row_of(OutputRow::first_tracer));

// Makes mnemonics such as T2 by joining stem and number. The same text serves as output name and
// as input name.
OutputVariable numbered_row(std::string_view mnemonic, const std::string& name, int number) {
  return {.mnemonic = compose("{}{}", mnemonic, number), .name = name, .input_name = name};
}

// With 2 tracers and 3 Fourier periods the table gets 31 + 2 + 6 = 39 rows: T1 has index 31 and
// AMPL1 index 33.
OutputTable nomvar_quirval2d(const std::vector<Tracer>& tracers, int fourier_periods) {
  OutputTable table;
  for (const FixedRow& row : fixed_rows) table.push_back(output_variable(row.mnemonic, row.name, row.unit));
  for (int number = 1; const Tracer& tracer : tracers) table.push_back(numbered_row("T", tracer.name, number++));
  // Amplitude and phase alternate (AMPL1, PHAS1, AMPL2, PHAS2), so the Fourier results fill the
  // last 2 * fourier_periods rows of the table returned.
  for (int number = 1; number <= fourier_periods; ++number) {
    const std::string period = compose(Text{.fr = "PERIODE {}", .en = "PERIOD  {}"}.str(), number);
    table.push_back(numbered_row("AMPL", variable_name("AMPLI " + period, "M"), number));
    table.push_back(numbered_row("PHAS", variable_name("PHASE " + period, "DEGRES"), number));
  }
  return table;
}

/// An estimation writes its own fields in the rows of the drifts and of the variables that follow them.
void name_adjoint_rows(OutputTable& table) {
  // Only the names change; the mnemonics remain those of the ordinary rows. Six consecutive rows
  // are overwritten, from A to R, with ADJOINT H landing on N.
  int row = row_of(OutputRow::drift_x);
  for (const char* name : {"CV1", "CV2", "CV3", "ADJOINT H", "ADJOINT U", "ADJOINT V"})
    table[row++].name = variable_name(name, "");
}

/// The rows that come and go with the number of tracers and of Fourier periods: T1, AMPL2, PHAS3 and so on, and
/// the patterns that select only such rows (T*, AMPL**).
bool numbered_row_of_another_run(std::string_view word) {
  // At least one character must follow the stem, and only digits or stars may: T12 and AMPL**
  // match, while T alone and the fixed row TMXZ do not.
  for (const std::string_view stem : {"T", "AMPL", "PHAS"})
    if (word.size() > stem.size() && word.starts_with(stem) &&
        std::ranges::all_of(word.substr(stem.size()), [](char c) { return (c >= '0' && c <= '9') || c == '*'; }))
      return true;
  return false;
}

// Clears flags instead of stopping, so the same list of mnemonics can serve runs with and without
// wind, tracers or k-epsilon. It has to follow both calls of sortie, whose selection it corrects.
void drop_absent_variables(FlowSettings& settings) {
  const auto keep_if = [&](bool computed, std::initializer_list<OutputRow> rows) {
    if (computed) return;
    for (const OutputRow row : rows) {
      OutputVariable& variable = settings.output.variables[row_of(row)];
      variable.written = variable.listed = false;
    }
  };
  keep_if(settings.forcing.air_pressure, {OutputRow::air_pressure});
  keep_if(settings.forcing.wind, {OutputRow::wind_x, OutputRow::wind_y});
  keep_if(settings.tracers.count() > 0, {OutputRow::ex_tracer});
  keep_if(settings.turbulence.keps_on(), {OutputRow::turbulent_energy, OutputRow::dissipation});
}

// The highest private row asked for sets the count: selecting only the third gives 3, not 1. A
// larger count already present is kept.
void provide_private_arrays(OutputSettings& output) {
  int count = 0;
  for (const OutputRow row : {OutputRow::private_1, OutputRow::private_2, OutputRow::private_3, OutputRow::private_4})
    if (++count; output.asked(row)) output.private_array_count = std::max(output.private_array_count, count);
}

}  // namespace

void select_output_variables(FlowSettings& settings, std::string_view graphic_variables,
                             std::string_view listing_variables) {
  const int periods = static_cast<int>(settings.monitoring.fourier_periods.size());
  if (periods > max_fourier_periods)
    fail({.fr = "TROP DE PERIODES DE FOURIER : {} (MAXIMUM : {})", .en = "TOO MANY FOURIER PERIODS: {} (MAXIMUM: {})"},
         periods, max_fourier_periods);

  OutputTable& table = settings.output.variables;
  table = nomvar_quirval2d(settings.tracers.list, periods);
  sortie(graphic_variables, table, &OutputVariable::written, {.fr = "VARIABLES GRAPHIQUES", .en = "GRAPHIC VARIABLES"},
         numbered_row_of_another_run);
  sortie(listing_variables, table, &OutputVariable::listed, {.fr = "VARIABLES DU LISTING", .en = "LISTING VARIABLES"},
         numbered_row_of_another_run);
  if (settings.estimation.wanted()) name_adjoint_rows(table);
  drop_absent_variables(settings);
  provide_private_arrays(settings.output);
  // The Fourier rows are still the last ones here, which is why the additional variables are
  // appended afterwards. With 3 periods the last 6 rows are marked as written, whatever the
  // graphic list says; their listed flag is untouched.
  for (auto row = table.end() - 2 * periods; row != table.end(); ++row) row->written = true;
  for (const std::string& name : settings.output.additional_variable_names)
    table.push_back({.name = name, .written = true});

  // The limit is tested on the complete table. With the maximum of 32 periods, 31 + 64 = 95 rows
  // are taken, which leaves 5 for tracers and additional variables.
  if (std::ssize(table) > max_output_rows)
    fail({.fr = "TROP DE TRACEURS, DE PERIODES DE FOURIER ET DE VARIABLES SUPPLEMENTAIRES :\n"
                "{} VARIABLES EN SORTIE (MAXIMUM : {})",
          .en = "TOO MANY TRACERS, FOURIER PERIODS AND ADDITIONAL VARIABLES:\n{} OUTPUT VARIABLES (MAXIMUM: {})"},
         table.size(), max_output_rows);
}

}  // namespace quirval::hydro
