/*
 * Reads the mesh from a MOREVAN file into plain arrays and checks it on the way. `readgeo1`
 * reports on the header and passes the processor data on, `read_connectivity` takes the elements
 * and the boundary numbers, and `readgeo3` takes the coordinates. The last two each seek the start
 * of the geometry themselves, so neither depends on where the other left the file. Within each,
 * the records must be read or skipped in the order of the file. Point numbers count from 1 in the
 * file and from 0 in the arrays.
 */
#include "frame/morevan/geometry.h"

#include <algorithm>
#include <cmath>

#include "frame/parallel.h"
#include "frame/stop.h"

namespace quirval {
namespace {

// Serves the listing only. The tag has 8 characters, hence the blank after MOREVAN.
Text precision_remark(std::string_view tag) {
  if (tag == "MOREVAN ") return {.fr = "FORMAT SIMPLE PRECISION (R4)", .en = "SINGLE PRECISION FORMAT (R4)"};
  if (tag == "MOREVAND") return {.fr = "FORMAT DOUBLE PRECISION (R8)", .en = "DOUBLE PRECISION FORMAT (R8)"};
  return {.fr = "FORMAT NON PRECISE DANS LE TITRE", .en = "FORMAT NOT INDICATED IN TITLE"};
}

std::vector<int> read_integers(RecordFile& file, std::int64_t count) {
  // The count comes from the file, so it is put to the file before it sizes the vector.
  file.require_values<int>(count);
  std::vector<int> values(count);
  file.lit(values);
  return values;
}

// Reads the record at the current position, so successive calls give x, y and z. An infinity or a
// NaN stops the program here, before it can spread into the hook or the projection.
std::vector<double> read_coordinate(MorevanReader& reader) {
  std::vector<double> values(reader.header().npoin);
  reader.read_point_values(values);
  const auto wrong = std::ranges::find_if_not(values, [](double value) { return std::isfinite(value); });
  if (wrong != values.end())
    fail({.fr = "FICHIER {} : LE POINT {} A POUR COORDONNEE {}", .en = "FILE {}: POINT {} HAS THE COORDINATE {}"},
         reader.file().name(), wrong - values.begin() + 1, *wrong);
  return values;
}

std::vector<int> read_global_numbers(MorevanReader& reader) {
  std::vector<int> knolg = read_integers(reader.file(), reader.header().npoin);
  for (int& number : knolg) {
    // Tested before the shift to 0, so no negative index can come out.
    if (number < 1)
      fail({.fr = "FICHIER {} : NUMERO GLOBAL INCORRECT : {}", .en = "FILE {}: WRONG GLOBAL POINT NUMBER: {}"},
           reader.file().name(), number);
    --number;
  }
  return knolg;
}

}  // namespace

// The reference is to the header kept in the reader, so it must not outlive the reader.
const MorevanHeader& readgeo1(MorevanReader& reader) {
  const MorevanHeader& header = reader.header();
  if (header.is_subdomain() && !several_processors())
    fail({.fr = "READGEO1 : LE FICHIER {} EST CELUI D'UN SOUS-DOMAINE, IL FAUT LE MAILLAGE ENTIER",
          .en = "READGEO1: FILE {} HOLDS A SUBDOMAIN, THE WHOLE MESH IS NEEDED"},
         reader.file().name());
  set_processor_words({.nproc = nproc(), .ipid = ipid(), .nptir = header.nptir});

  // Printed before the number of points is tested, so that the listing shows the title and the
  // sizes of a refused mesh too.
  say({.fr = "\n\nREADGEO1 : TITRE= {}\n           NOMBRE D'ELEMENTS:{I9}\n           NOMBRE REEL DE POINTS:{I9}",
       .en = "\n\nREADGEO1: TITLE= {}\n           NUMBER OF ELEMENTS:{I9}\n           NUMBER OF POINTS:{I9}"},
      header.title, header.nelem, header.npoin);
  say("           {}\n", precision_remark(header.tag).str());

  if (header.npoin < 3)
    fail({.fr = "READGEO1 : NOMBRE DE POINTS DU MAILLAGE : {I9}\n           NOMBRE DE POINTS DE FRONTIERE: {I8}\n"
                "           DONNEES ERRONEES, ARRET DU PROGRAMME",
          .en = "READGEO1 : NUMBER OF POINTS IN THE MESH: {I9}\n           NUMBER OF BOUNDARY POINTS: {I8}\n"
                "           WRONG DATA, PROGRAMME STOPPED"},
         header.npoin, header.npbound);
  return header;
}

FileConnectivity read_connectivity(MorevanReader& reader) {
  const MorevanHeader& header = reader.header();
  reader.seek_geometry();
  FileConnectivity result;
  // The product is formed in 64 bits: 600 million elements of 4 points exceed the range of an int.
  result.ikles = read_integers(reader.file(), static_cast<std::int64_t>(header.nelem) * header.ndp);
  for (std::size_t k = 0; k < result.ikles.size(); ++k) {
    int& point = result.ikles[k];
    // Every later use as an index relies on this test. In the message, k = 7 with 3 points for
    // each element is element 3.
    if (point < 1 || point > header.npoin)
      fail({.fr = "FICHIER {} : L'ELEMENT {} CITE LE POINT {}, LE MAILLAGE EN A {}",
            .en = "FILE {}: ELEMENT {} NAMES POINT {}, THE MESH HAS {}"},
           reader.file().name(), k / header.ndp + 1, point, header.npoin);
    --point;
  }

  // In a subdomain the record after the connectivity holds global numbers, which `readgeo3` reads.
  // The boundary numbers are thus not in the file, and the count comes from the header.
  if (header.is_subdomain()) {
    result.ipobo.assign(header.npoin, 1);
    result.npbound = header.npbound;
  } else {
    result.ipobo = read_integers(reader.file(), header.npoin);
    // Points inside the domain have the number 0, so the others make up the boundary.
    result.npbound = header.npoin - static_cast<int>(std::ranges::count(result.ipobo, 0));
  }
  return result;
}

FileCoordinates readgeo3(MorevanReader& reader, const CoordinateOptions& options) {
  FileCoordinates result{};
  reader.seek_geometry();
  // Passes the connectivity. The next record is kept for a subdomain and skipped for a whole mesh,
  // and either way the file then stands at x.
  reader.file().skip();
  if (reader.header().is_subdomain()) {
    result.knolg = read_global_numbers(reader);
  } else {
    reader.file().skip();
  }
  result.x = read_coordinate(reader);
  result.y = read_coordinate(reader);
  if (options.with_z) result.z = read_coordinate(reader);

  // The hook sees the coordinates as stored, so for longitudes and latitudes it works in radians,
  // before the projection.
  if (options.corrxy) options.corrxy(result.x, result.y);
  result.projection = options.projection;
  if (options.projection == SpatialProjection::latitude_longitude) {
    project_mercator(result.x, result.y, options.origin);
    // The result says mercator from here on, so that a caller does not project a second time.
    result.projection = SpatialProjection::mercator;
    say({.fr = "\nREAGEO3 :\nCOORDONNEES CHANGEES EN PROJECTION DE MERCATOR\n"
               "AVEC LATITUDE DU POINT ORIGINE = {}\nET  LONGITUDE DU POINT ORIGINE = {}\n",
         .en = "\nREAGEO3 :\nCOORDINATES CHANGED INTO MERCATOR PROJECTION\n"
               "WITH LATITUDE OF ORIGIN POINT = {}\nAND LONGITUDE OF ORIGIN POINT = {}\n"},
        options.origin.latitude, options.origin.longitude);
  }
  return result;
}

}  // namespace quirval
