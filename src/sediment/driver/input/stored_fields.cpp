/*
 * Chooses which stored rows to read, reads them into the state's fields, and makes good what a
 * file lacks. `RowFlags` carry this through: the wanted ones go into `read_rows`, the found ones
 * come back, and the rescue functions compare the two to derive a field, give it a default or stop
 * the run. Continuing a previous computation, loading waves and reading flow records all share
 * this path. The row numbers depend on the settings, so flags made with one set of settings must
 * not be used with another.
 */
#include "sediment/driver/input/stored_fields.h"

#include <string>

#include "frame/stop.h"
#include "frame/text/strings.h"
#include "library/objects/vector_ops.h"
#include "sediment/driver/input/water_fields.h"

namespace quirval::sediment {
namespace {

using Row = OutputRows;

// Adds the sediment rows to those of the flow. A row left unwanted is not an error: without
// suspension the concentrations are not requested.
RowFlags restart_rows(const SedimentSettings& settings, const SedimentFiles& files) {
  const OutputRows rows(settings);
  RowFlags wanted = flow_rows(settings, files);
  // Relies on the rows from `qs` to `acladm` being consecutive, so a row inserted between them is
  // requested as well.
  for (int row = Row::qs; row <= Row::acladm; ++row) wanted[row] = true;
  for (int grain = 0; grain < rows.classes; ++grain) wanted[rows.cs(grain)] = settings.suspension.on;
  for (int layer = 0; layer < rows.layers; ++layer) {
    wanted[rows.thickness(layer)] = true;
    wanted[rows.mud_concentration(layer)] = settings.mud.consolidation;
    for (int grain = 0; grain < rows.classes; ++grain) wanted[rows.fraction(grain, layer)] = true;
  }
  return wanted;
}

// Stops the run for bed layers that no default could replace. Several classes need the thickness
// and the fractions of each layer, a mud bed of one class needs the thicknesses alone, and a
// single class without mud needs neither.
void require_layers(const SedimentSettings& settings, const RowFlags& found) {
  const OutputRows rows(settings);
  const auto require = [&](int row) {
    if (found[row]) return;
    const OutputVariable& variable = settings.output.variables[row];
    fail({.fr = "SUITE DE CALCUL : LA VARIABLE {} ({})\nMANQUE DANS LE FICHIER PRECEDENT SEDIMENTOLOGIQUE",
          .en = "COMPUTATION CONTINUED: THE VARIABLE {} ({})\nIS MISSING FROM THE PREVIOUS SEDIMENTOLOGICAL FILE"},
         trimmed(std::string_view(variable.input_name).substr(0, 16)), variable.mnemonic);
  };
  for (int layer = 0; layer < rows.layers; ++layer) {
    if (rows.classes > 1 || settings.mud_bed()) require(rows.thickness(layer));
    if (rows.classes == 1) continue;
    for (int grain = 0; grain < rows.classes; ++grain) require(rows.fraction(grain, layer));
  }
}

void rescue_depth(SedimentState& state, const RowFlags& found) {
  // Both terms must come from the file, since a field that was not found holds no value of that
  // record. A surface at 1.2 over a bottom at -3.0 gives a depth of 4.2.
  if (!found[Row::z] || !found[Row::zf])
    fail({.fr = "IMPOSSIBLE DE CALCULER LA HAUTEUR D'EAU", .en = "WATER DEPTH UNABLE TO BE COMPUTED"});
  say({.fr = "HAUTEUR D'EAU CALCULEE AVEC LE FOND\nET LA SURFACE LIBRE",
       .en = "WATER DEPTH COMPUTED WITH BATHYMETRY\n AND SURFACE ELEVATION"});
  os<"X=Y-Z">({.x = state.water.hn, .y = state.water.z, .z = state.zf});
}

void rescue_bottom(SedimentState& state, const RowFlags& found) {
  // When neither depth nor bottom is found, `rescue_depth` has already stopped the run. The zero
  // bottom is thus reached when the file has the depth but not the surface.
  if (found[Row::z] && found[Row::h]) {
    say({.fr = "FOND CALCULE AVEC LA HAUTEUR D'EAU\nET LA SURFACE LIBRE",
         .en = "BATHYMETRY COMPUTED FROM WATER DEPTH\nAND SURFACE ELEVATION"});
    os<"X=Y-Z">({.x = state.zf, .y = state.water.z, .z = state.water.hn});
  } else {
    say({.fr = "COTE DU FOND NON TROUVEE\nLA COTE EST INITIALISEE A ZERO",
         .en = "BOTTOM TOPOGRAPHY NOT FOUND\nIT IS SET TO ZERO"});
    state.zf.fill(0.0);
  }
}

}  // namespace

// The flags start false and cover all the rows of these settings, so callers can switch on more of
// them. The loop relies on the rows from `u` to `zr` being consecutive.
RowFlags flow_rows(const SedimentSettings& settings, const SedimentFiles& files) {
  RowFlags wanted(OutputRows(settings).count(), false);
  for (int row = Row::u; row <= Row::zr; ++row) wanted[row] = true;
  // When a separate wave file is named, the flow file is not asked for waves, so its values cannot
  // compete with those.
  if (settings.wave_effects && !files.is_named(SedimentFile::dnrcou))
    for (const int row : {Row::hw, Row::tw, Row::thetaw, Row::uw}) wanted[row] = true;
  return wanted;
}

StepRead read_rows(FileDescriptor& file, const SedimentSettings& settings, std::span<Vector* const> fields,
                   const RowFlags& wanted, const StepRequest& record) {
  // `varsor` refers to the caller's pointers without copying them, so they must last until the
  // read is over. The vectors they point to receive the data.
  const VariableSet variables = {.table = settings.output.variables, .varsor = fields, .npoin = record.npoin};
  return ixor_suite(file, field_requests(variables, wanted), record);
}

void rescue_dunaris(SedimentState& state, const SedimentSettings& settings, const RowFlags& wanted,
                    const RowFlags& found) {
  const std::string rule(80, '-');
  say({.fr = "{}\nRESCUE : FICHIER HYDRODYNAMIQUE", .en = "{}\nRESCUE : HYDRODYNAMIC FILE"}, rule);
  if (!found[Row::h]) rescue_depth(state, found);
  // Sits between the two rescues on purpose: the depth may have just been derived, and the bottom
  // may be about to be derived from it. A surface at 1.0 with a stored depth of -0.01 then gives a
  // bottom at 1.0, not 1.01.
  bound_vector(state.water.hn, {.min = 0.0});
  rescue_waves(state.waves, settings, wanted, found);
  if (!found[Row::zr])
    say({.fr = "CALCUL PRECEDENT SANS FOND NON ERODABLE", .en = "PREVIOUS CALCULATION WITHOUT NON ERODIBLE\nBOTTOM"});
  if (!found[Row::zf]) rescue_bottom(state, found);
  say(rule);
}

void rescue_waves(WaveFields& waves, const SedimentSettings& settings, const RowFlags& wanted, const RowFlags& found) {
  if (!takes_waves(settings.bedload.icf)) return;
  const auto rescue = [&](int row, Vector& field, double value, const Text& what) {
    // A row that was not requested keeps its present field, so waves obtained from elsewhere are
    // not overwritten by defaults.
    if (!wanted[row] || found[row]) return;
    say({.fr = "CALCUL PRECEDENT SANS {} DE HOULE : ON PREND ZERO",
         .en = "PREVIOUS COMPUTATION WITHOUT WAVE {} : IT IS FIXED TO ZERO"},
        what.str());
    field.fill(value);
  };
  rescue(Row::hw, waves.hw, 0.0, {.fr = "LA HAUTEUR", .en = "HEIGHT"});
  rescue(Row::tw, waves.tw, 0.0, {.fr = "LA PERIODE", .en = "PERIOD"});
  rescue(Row::thetaw, waves.thetaw, 90.0, {.fr = "ANGLE", .en = "ANGLE"});  // zero, counted from the x axis
}

// Marks what the file really held, and must be given the flags of the read, not the wanted ones.
// `uw` is left to the caller.
void mark_found_waves(WaveFields& waves, const RowFlags& found) {
  if (found[Row::hw]) mark_as_given(waves.hw);
  if (found[Row::tw]) mark_as_given(waves.tw);
  if (found[Row::thetaw]) mark_as_given(waves.thetaw);
}

PreviousComputation read_previous_computation(SedimentState& state, const SedimentSettings& settings,
                                              SedimentFiles& files) {
  const OutputRows rows(settings);
  // Done before the read, so these values serve as defaults: with consolidation the stored
  // concentrations are requested and replace them where found, and otherwise they remain.
  if (settings.mud_bed())
    for (int layer = 0; layer < rows.layers; ++layer)
      state.mud.concentration[layer].fill(settings.mud.concentration[layer]);

  const RowFlags wanted = restart_rows(settings, files);
  settings.trace("IXOR_SUITE");
  // Takes the last record of the file, from which the computation goes on.
  const StepRead read = read_rows(files[SedimentFile::dnrpre], settings, output_fields(settings, state), wanted,
                                  {.npoin = state.zf.size(), .last_step = true, .listing = true});
  settings.trace("END_IXOR_SUITE\nRESCUE_DUNARIS");
  // The rescue precedes the check of the layers, so a missing depth or bottom is dealt with before
  // a missing thickness or fraction.
  rescue_dunaris(state, settings, wanted, read.found);
  settings.trace("SORTIE DE IXOR_SUITE");
  require_layers(settings, read.found);

  // `concentrations_found` starts true and one missing class makes it false, so it ends true when
  // each class has been found.
  PreviousComputation previous = {
      .time = read.time, .rigid_bed_found = read.found[Row::zr], .concentrations_found = true};
  for (int grain = 0; grain < rows.classes; ++grain) {
    if (!read.found[rows.cs(grain)])
      previous.concentrations_found = false;
    else if (settings.suspension.mass_concentration)
      os<"X=CX">({.x = state.cs[grain], .c = 1.0 / settings.physics.sediment_density});
  }
  return previous;
}

// Asks for height, period and direction from the last record, but not for the bottom velocity. A
// field that is missing is neither filled nor reported here: it is simply not marked as given.
void read_wave_results(SedimentState& state, const SedimentSettings& settings, FileDescriptor& file) {
  settings.trace("SUITE_HOULE");
  say(" LECTURE HOULE :{}", file.file_path);
  RowFlags wanted(OutputRows(settings).count(), false);
  for (const int row : {Row::hw, Row::tw, Row::thetaw}) wanted[row] = true;
  const StepRead read = read_rows(file, settings, output_fields(settings, state), wanted,
                                  {.npoin = state.zf.size(), .last_step = true, .listing = true});
  settings.trace("END_SUITE_HOULE");
  mark_found_waves(state.waves, read.found);
}

}  // namespace quirval::sediment
