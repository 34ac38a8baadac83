/*
 * Fills the friction and the bottom level at the mesh points when a module starts. fonstr tries
 * the geometry file first, under several variable names, then derives the bottom from free surface
 * and depth, and falls back on a default friction and a bottom of 0. A named bottom file overrides
 * whatever bottom was found: fond reads its soundings and interpolates them onto the mesh. Input
 * that is cut short, not finite or out of reach of a mesh point stops the run with a message, and
 * the optional hook sees the fields only once they are complete.
 */
#include "library/mesh/bed/bottom.h"

#include <algorithm>
#include <cmath>

#include "frame/files/file_table.h"
#include "frame/morevan/reader.h"
#include "frame/stop.h"
#include "frame/text/strings.h"
#include "frame/text/text_input.h"
#include "library/mesh/bed/quadrant_interpolation.h"

namespace quirval {
namespace {

bool read_variable(std::span<double> values, std::string_view name, MorevanReader& geometry) {
  return read_named_variable(values, name, geometry).found;
}

/// The name in the language of the run comes first.
bool read_in_either_language(std::span<double> values, const Text& name, MorevanReader& geometry) {
  const Language other = lng() == Language::french ? Language::english : Language::french;
  // The second name is looked up only if the first is absent, so a file that holds both gives the
  // one in the language of the run.
  return read_variable(values, name.str(), geometry) || read_variable(values, name.in(other), geometry);
}

// The names are tried from left to right and the first one found wins; the later ones are then not
// read.
bool read_bottom(std::span<double> zf, MorevanReader& geometry) {
  return read_in_either_language(zf, {.fr = "FOND", .en = "BOTTOM"}, geometry) ||
         read_variable(zf, "ALTIMETRIE", geometry) || read_variable(zf, "COTE_DU_FOND", geometry) ||
         read_variable(zf, "BOTTOM_LEVEL", geometry);
}

bool derive_bottom(const BedFields& fields, MorevanReader& geometry, int npoin) {
  // These arrays stand in for the spans that the caller left empty, so both variables can be read
  // whether or not the caller wants them.
  std::vector<double> own_depth(npoin), own_surface(npoin);
  const std::span<double> depth = fields.depth.empty() ? std::span(own_depth) : fields.depth;
  const std::span<double> surface = fields.free_surface.empty() ? std::span(own_surface) : fields.free_surface;
  const bool has_depth = read_in_either_language(depth, {.fr = "HAUTEUR D'EAU", .en = "WATER DEPTH"}, geometry);
  // Both reads come before the test, so a depth span given by the caller is filled even if the
  // free surface turns out to be missing. In that case zf is left untouched.
  const bool has_surface = read_in_either_language(surface, {.fr = "SURFACE LIBRE", .en = "FREE SURFACE"}, geometry);
  if (!has_depth || !has_surface) return false;

  // A surface at 12.5 m over a depth of 3 m gives a bottom at 9.5 m.
  for (int point = 0; point < npoin; ++point) fields.zf[point] = surface[point] - depth[point];
  say({.fr = "FONSTR (IXOR) : ATTENTION, FOND CALCULE AVEC\n"
             "               PROFONDEUR ET SURFACE LIBRE\n"
             "               DU FICHIER DE GEOMETRIE",
       .en = "FONSTR (IXOR): ATTENTION, THE BOTTOM RESULTS\n"
             "              FROM DEPTH AND SURFACE ELEVATION\n"
             "              FOUND IN THE GEOMETRY FILE"});
  return true;
}

void announce_bottom_file(std::string_view name, bool geometry_has_bottom) {
  // At most the first 72 characters of the name are shown.
  say({.fr = "\nFONSTR (IXOR) : FOND DANS LE FICHIER : {}", .en = "\nFONSTR (IXOR): BATHYMETRY GIVEN IN FILE : {}"},
      name.substr(0, 72));
  if (geometry_has_bottom)
    say({.fr = "                LE FOND TROUVE DANS LE FICHIER\n"
               "                DE GEOMETRIE EST IGNORE\n",
         .en = "               BATHYMETRY FOUND IN THE\n"
               "               GEOMETRY FILE IS IGNORED\n"});
}

void announce_no_bottom() {
  say({.fr = "\nFONSTR (IXOR) : PAS DE FOND DANS LE FICHIER DE\n"
             "                GEOMETRIE ET PAS DE FICHIER DES\n"
             "                FONDS. LE FOND EST INITIALISE A\n"
             "                ZERO MAIS PEUT ENCORE ETRE MODIFIE\n"
             "                DANS CORFON.\n",
       .en = "\nFONSTR (IXOR): NO BATHYMETRY IN THE GEOMETRY FILE\n"
             "               AND NO BATHYMETRY FILE. THE BOTTOM\n"
             "               LEVEL IS FIXED TO ZERO BUT STILL\n"
             "               CAN BE MODIFIED IN CORFON.\n"});
}

std::vector<Sounding> read_soundings(TextInput& file) {
  std::vector<Sounding> soundings;
  // Reading starts from the first line wherever the file was left.
  file.rewind();
  while (const auto line = file.peek_line()) {
    // The blank test has to come first, because front() on an empty line is undefined. Only
    // capital C and B in the first column mark a line to pass over; a lower-case c is read as
    // data.
    if (is_blank(*line) || line->front() == 'C' || line->front() == 'B') {
      file.skip_lines();
      continue;
    }
    Sounding& sounding = soundings.emplace_back();
    if (const ReadStatus status = file.try_read(sounding.x, sounding.y, sounding.z); status != ReadStatus::ok) {
      // The line number is printed before fail_read takes over, so that the user can find the
      // faulty sounding.
      say({.fr = "FOND (IXOR)\nERREUR DANS LE FICHIER DES FONDS\nA LA LIGNE {I7}",
           .en = "FOND (IXOR)\nERROR IN THE BOTTOM FILE\nAT LINE {I7}"},
          file.line_number());
      file.fail_read(status);
    }
  }
  return soundings;
}

/// A file whose header names its variables, but which ends before their first time record, has been cut: read as it
/// stands it would give a flat bed at 0.
void refuse_cut_geometry(MorevanReader& geometry) {
  const MorevanHeader& header = geometry.header();
  // Either condition is enough to go on: a header without variables promises nothing, and a file
  // with steps has its records. A header that names two variables with no step after it stops the
  // run. The test on the count also ensures that there is a first name to quote below.
  if (header.variable_count() == 0 || geometry.has_steps()) return;
  fail({.fr = "FICHIER DE GEOMETRIE {} : SON EN-TETE NOMME {} VARIABLE(S), DONT {}, MAIS IL S'ARRETE AVANT LEUR "
              "PREMIER ENREGISTREMENT EN TEMPS",
        .en = "GEOMETRY FILE {}: ITS HEADER NAMES {} VARIABLE(S), {} FIRST, BUT IT ENDS BEFORE THEIR FIRST TIME "
              "RECORD"},
       geometry.file().name(), header.variable_count(), trimmed(header.names.front().substr(0, name_length)));
}

/// A value that is not a number, or infinite, would spread through the first step and be reported as a divergence
/// of the flow, far from its cause.
void refuse_not_finite(std::span<const double> values, const Text& variable, MorevanReader& geometry) {
  // Only the first bad value is reported. Points are numbered from 1 in the message, so index 0 is
  // shown as point 1.
  const auto bad = std::ranges::find_if(values, [](double value) { return !std::isfinite(value); });
  if (bad == values.end()) return;
  fail({.fr = "FICHIER DE GEOMETRIE {} : LA VARIABLE {} VAUT {} AU POINT {}",
        .en = "GEOMETRY FILE {}: VARIABLE {} IS {} AT POINT {}"},
       geometry.file().name(), variable.str(), *bad, bad - values.begin() + 1);
}

}  // namespace

void fonstr(const BedFields& fields, MorevanReader& geometry, const FeMesh& mesh, const BedOptions& options) {
  // This has to precede the reads, which would take a cut file for one that merely lacks the
  // variables and fall back on the defaults.
  refuse_cut_geometry(geometry);
  const Text friction = {.fr = "FROTTEMENT", .en = "BOTTOM FRICTION"};
  if (read_in_either_language(fields.chestr, friction, geometry)) {
    refuse_not_finite(fields.chestr, friction, geometry);
    say({.fr = "FONSTR : COEFFICIENTS DE FROTTEMENT LUS DANS\n         LE FICHIER DE GEOMETRIE",
         .en = "FONSTR : FRICTION COEFFICIENTS READ IN THE\n         GEOMETRY FILE"});
  } else {
    std::ranges::fill(fields.chestr, options.default_friction);
  }

  // The depth and the free surface are read only if no bottom was found under its own names, so
  // the caller's spans for them stay untouched otherwise.
  const bool found = read_bottom(fields.zf, geometry) || derive_bottom(fields, geometry, mesh.base.npoin);
  // The check applies even when a bottom file is about to replace these values, so a geometry
  // bottom that is not finite stops the run in either case.
  if (found) refuse_not_finite(fields.zf, {.fr = "FOND", .en = "BOTTOM"}, geometry);
  if (options.bottom_file && options.bottom_file->is_named()) {
    if (options.listing) announce_bottom_file(options.bottom_file->file_path, found);
    fond(fields.zf, options.bottom_file->text_input(), mesh);
  } else if (!found) {
    if (options.listing) announce_no_bottom();
    // The fill is needed because zf still holds whatever the caller left in it.
    std::ranges::fill(fields.zf, 0.0);
  }

  // The hook comes last so that it works on the final bottom and friction, and nothing here checks
  // or overwrites what it changes.
  if (options.strche) options.strche(fields.zf, fields.chestr);
}

// Replaces the values of zf by interpolation from the soundings. The number of soundings is
// printed before the interpolation, so it appears in the listing even if the run then stops on
// unserved points. unserved.first counts from 0, hence the + 1 in the message.
void fond(std::span<double> zf, TextInput& file, const FeMesh& mesh) {
  const std::vector<Sounding> soundings = read_soundings(file);
  say({.fr = "FOND (IXOR) :\nNOMBRE DE POINTS DANS LE FICHIER DES FONDS : {I7}",
       .en = "FOND (IXOR):\nNUMBER OF POINTS IN THE BOTTOM FILE: {I7}"},
      soundings.size());
  // No level drawn from the file can stand for a point that no sounding serves, and the placeholder of -1000000 m
  // would flood the run with water a thousand kilometres deep.
  if (const Unserved unserved = quadrant_interpolation(zf, soundings, mesh); unserved.count > 0)
    fail({.fr = "FOND (IXOR) : {} POINT(S) DU MAILLAGE SANS AUCUN POINT DU FICHIER DES FONDS A PORTEE\n"
                "LE PREMIER EST LE POINT {} (X = {G16.7}, Y = {G16.7})\n"
                "AJOUTER DES POINTS PRES DE LUI, DU MEME COTE DE LA FRONTIERE",
          .en = "FOND (IXOR): {} MESH POINT(S) WITH NO POINT OF THE BOTTOM FILE IN SIGHT\n"
                "THE FIRST IS POINT {} (X = {G16.7}, Y = {G16.7})\n"
                "ADD POINTS NEAR IT, ON ITS SIDE OF THE BOUNDARY"},
         unserved.count, unserved.first + 1, mesh.x[unserved.first], mesh.y[unserved.first]);
}

}  // namespace quirval
