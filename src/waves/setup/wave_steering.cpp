/*
 * Turns the steering file into settings the wave module can run with. lecdon_ondrake reads the
 * keywords, binds the files and the settings, and then passes the settings through checks that
 * either correct a value with a message or refuse the combination through fail. The corrections
 * are made in place in one WaveSettings, so the output table, selected last, is built from the
 * corrected values. Keyword numbers quoted in the checks have to agree with those in the bind
 * functions.
 */
#include "waves/setup/wave_steering.h"

#include <cmath>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "steering/steering_reader.h"
#include "waves/output/global_spectrum.h"
#include "waves/output/progress.h"
#include "waves/output/wave_results.h"
#include "waves/physics/parametric_spectrum.h"
#include "waves/setup/wave_keywords.h"

namespace quirval::waves {
namespace {

constexpr std::size_t most_spectrum_points = 99;  // their names have two digits

void say_banner() {
  constexpr Text banner[] = {
      {"********************************************", "********************************************"},
      {"*     SOUS-PROGRAMME LECDON_ONDRAKE        *", "*        SUBROUTINE LECDON_ONDRAKE         *"},
      {"*           APPEL DE KALDORIS              *", "*           CALL OF KALDORIS               *"},
      {"*     VERIFICATION DES DONNEES LUES        *", "*        VERIFICATION OF READ DATA         *"},
      {"*           SUR LE FICHIER CAS             *", "*            ON STEERING FILE              *"},
      {"********************************************", "********************************************"},
  };
  say("");
  for (const Text& line : banner) say("{A18}{}", "", line.str());
  say("");
}

// The lengths are compared first, so the later test on the abscissae alone covers the ordinates
// too. Exactly 99 points are accepted, 100 are refused.
void check_spectrum_points(const OutputSettings& output) {
  const std::size_t count = output.spectrum_point_x.size();
  if (count != output.spectrum_point_y.size())
    fail({.fr = "ABSCISSES ET ORDONNEES DES POINTS DE SORTIE\nDU SPECTRE DOIVENT ETRE DONNEES EN NOMBRE\n"
                "EGAL, OR IL Y A {} ABSCISSES ET \n{} ORDONNEES",
          .en = "ABSCISSAE AND ORDINATES OF SPECTRUM PRINTOUT\nPOINTS MUST BE GIVEN IN EQUAL NUMBERS\n"
                "THERE ARE HERE {} ABCISSAE AND \n{} ORDINATES"},
         count, output.spectrum_point_y.size());
  if (count > most_spectrum_points)
    fail({.fr = "{} POINTS DE SORTIE DU SPECTRE : LE MAXIMUM EST {}",
          .en = "{} SPECTRUM PRINTOUT POINTS: THE MAXIMUM IS {}"},
         count, most_spectrum_points);
}

// Wind input without wind and an implicitation coefficient out of range are corrected; the
// quadrature in finite depth is refused.
void check_sources(WaveSettings& settings) {
  SourceSettings& sources = settings.sources;
  if (!settings.forcing.wind && sources.wind_input.svent != WindInput::none) {
    say({.fr = "INCOHERENCE DES MOTS CLES DU VENT => PAS DE VENT",
         .en = "INCOMPATIBILITY OF KEY-WORDS CONCERNING WIND => NO WIND"});
    sources.wind_input.svent = WindInput::none;
  }
  // The bounds themselves are accepted: 0 and 1 stay as read, while 1.2 becomes 0.5. The message
  // comes before the assignment because it prints the value that was read.
  if (sources.cimpli < 0.0 || sources.cimpli > 1.0) {
    say({.fr = "INCOHERENCE DU COEFFICIENT D IMPLICITATION\nVALEUR LUE = {}\nON PREND LA VALEUR PAR DEFAUT CIMPLI=0.5",
         .en = "INCOMPATIBILITY OF IMPLICITATION COEFFICIENT\nVALUE READ = {}\nWE TAKE THE DEFAULT VALUE CIMPLI=0.5"},
        sources.cimpli);
    sources.cimpli = 0.5;
  }
  // The Gaussian quadrature of the quadruplets is accepted only together with infinite depth.
  if (!settings.infinite_depth && sources.quadruplets.option == QuadrupletMethod::gaussian_quadrature)
    fail({.fr = "INCOHERENCE DE LA PROFONDEUR ET DU\nTERME DE TRANSFERT NON LINEAIRE",
          .en = "INCOMPATIBILITY OF DEPTH AND\nNON-LINEAR TRANSFER TERM"});
}

void check_diffraction(DiffractionSettings& diffraction) {
  // The option changes only if diffraction is wanted, the run has several processors and the free
  // mesh method was chosen; a run on one processor keeps that method.
  if (!diffraction.wanted() || !several_processors() || diffraction.optder != SecondDerivatives::free_mesh) return;
  say_framed({.fr = " ATTENTION : DIFFRACTION\n OPTION POUR LES DERIVEES SECONDES\n PASSE A 2 EN PARALLELE",
              .en = " ATTENTION : DIFFRACTION\n OPTION FOR THE SECOND DERIVATIVES\n SET TO 2 IN PARALLEL MODE"});
  diffraction.optder = SecondDerivatives::finite_elements;
}

/// A spectrum of given height and peak frequency: a peak outside (0, ∞), or so far from the computed frequencies that
/// none of them gets energy, would leave a sea of no height without a word.
void check_peak_frequency(const SpectrumParameters& spectrum, const GridSettings& grid, std::string_view keyword) {
  using enum SpectrumType;
  // Other spectrum types return untested, whatever their peak frequency holds.
  if (spectrum.type != phillips && spectrum.type != height && spectrum.type != height_tma) return;
  // The highest computed frequency, needed for the message: 0.04 Hz with ratio 1.1 and 25
  // frequencies gives 0.04 * 1.1^24, about 0.394 Hz.
  const double last = grid.min_frequency * std::pow(grid.frequency_ratio, grid.nf - 1);
  // The negated comparison also refuses a NaN, and shape_within_grid is called only with a peak
  // above 0.
  if (!(spectrum.peak_frequency > 0.0) || !shape_within_grid(spectrum, grid))
    fail({.fr = "MOT-CLE {} = {} : LE SPECTRE N'A D'ENERGIE A AUCUNE DES FREQUENCES CALCULEES, DE {} A {} HZ",
          .en = "KEY-WORD {} = {}: THE SPECTRUM HAS NO ENERGY AT ANY OF THE FREQUENCIES COMPUTED, {} TO {} HZ"},
         keyword, spectrum.peak_frequency, grid.min_frequency, last);
}

// Looks at the name alone, so bind_wave_files must have run before.
void require_file(const FileDescriptor& file, std::string_view keyword) {
  if (!file.is_named())
    fail({.fr = "LE MOT CLE {} DEMANDE LE FICHIER {}, QUI N'EST PAS NOMME",
          .en = "THE KEYWORD {} NEEDS THE FILE {}, WHICH IS NOT NAMED"},
         keyword, file.logical_name);
}

void require_standard_binary(std::string_view code, std::string_view keyword) {
  // The comparison is exact, so the code must arrive here in capitals and without blanks around
  // it.
  if (code != "STD")
    fail({.fr = "{} : BINAIRE INCONNU {}, SEUL STD EXISTE", .en = "{}: UNKNOWN BINARY CODE {}, ONLY STD EXISTS"},
         keyword, code);
}

// Files and formats are examined only for the options that use them. The numbers given to
// keywords.name must match the rows of bind_general and bind_output, or a message would blame the
// wrong keyword.
void check_files(const WaveSettings& settings, const Keywords& keywords, const WaveFiles& files) {
  using enum KeywordType;
  if (settings.next_computation) {
    require_file(files[WaveFile::odkpre], keywords.name(logical, 4));
    require_standard_binary(settings.previous_computation_format, keywords.name(text, 21));
  }
  if (settings.output.write_global_result) {
    require_file(files[WaveFile::odkrbi], keywords.name(logical, 3));
    require_standard_binary(settings.output.global_result_format, keywords.name(text, 20));
    check_global_spectrum_fits(settings.grid, {.wind = settings.forcing.wind});
  }
  if (settings.output.validation) require_file(files[WaveFile::odkref], keywords.name(logical, 11));
}

}  // namespace

WaveSteering lecdon_ondrake(WaveFiles& files) {
  say_banner();
  const Keywords keywords = kaldori("ODKDICO", "ODKCAS");
  bind_wave_files(keywords, files);
  WaveSettings settings = wave_settings_from(keywords);

  check_spectrum_points(settings.output);
  // Comes before select_outputs because it may switch the wind input off or change cimpli.
  check_sources(settings);
  check_diffraction(settings.diffraction);
  check_files(settings, keywords, files);
  // Reals 19 and 53 are the peak frequencies that bind_spectra puts into the initial and the
  // boundary spectrum.
  check_peak_frequency(settings.initial_spectrum, settings.grid, keywords.name(KeywordType::real, 19));
  check_peak_frequency(settings.boundary_spectrum, settings.grid, keywords.name(KeywordType::real, 53));
  // Has to be done before the return, which moves the settings away.
  OutputTable outputs = select_outputs(settings);
  return {std::move(settings), std::move(outputs)};
}

}  // namespace quirval::waves
