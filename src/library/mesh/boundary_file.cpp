/*
 * Reads the boundary-conditions file line by line into rows and fills the mesh's boundary
 * numbering on the way. A subdomain's file has four more columns in each point line, followed by
 * the interface points and the halo, which go into the mesh's parallel tables. The file is read
 * strictly forwards, so these three parts have to be read in that order. Numbers that count from 1
 * are checked and then shifted to count from 0. `leclim` adds a last pass that makes the rows
 * consistent; `read_boundary_rows` leaves it out.
 */
#include "library/mesh/boundary_file.h"

#include "frame/parallel.h"
#include "frame/stop.h"
#include "frame/text/text_input.h"

namespace quirval {
namespace {

[[noreturn]] void refuse_line(const TextInput& file) {
  fail({.fr = "LECLIM : ERREUR DE LECTURE DANS LE FICHIER\n         DES CONDITIONS AUX LIMITES\n"
              "         A LA LIGNE {I6}\n\nCAUSES POSSIBLES :\n\n1) RETOURS CHARRIOTS WINDOWS SUR UNIX ?\n"
              "2) INFORMATIONS POUR LE PARALLELISME MANQUANTES ?",
        .en = "LECLIM : READING ERROR IN THE BOUNDARY\n         CONDITIONS FILE\n"
              "         AT LINE {I6}\n\nPOSSIBLE CAUSES:\n\n1) WINDOWS CARRIAGE RETURN ON UNIX ?\n"
              "2) INFORMATIONS ON PARALLELISM MISSING ?"},
       file.line_number());
}

[[noreturn]] void refuse_short_file(int lines, int wanted) {
  fail({.fr = "LECLIM : ERREUR DANS LE FICHIER DES\n         CONDITIONS AUX LIMITES, {I5} LIGNES\n"
              "         AU LIEU DE {I5}",
        .en = "LECLIM: ERROR IN THE BOUNDARY CONDITIONS FILE,\n         {I5} LINES INSTEAD OF {I5} REQUESTED"},
       lines, wanted);
}

/// The index from 0 of a point that the line just read gives from 1.
int point_index(const TextInput& file, int number, int points) {
  // With 10 points, 1 becomes 0 and 10 becomes 9, while 0 and 11 stop the run before they can be
  // used as an index.
  if (number < 1 || number > points)
    fail({.fr = "LECLIM : FICHIER {}, LIGNE {} : LE POINT {} N'EST PAS ENTRE 1 ET {}",
          .en = "LECLIM: FILE {}, LINE {}: POINT {} IS NOT BETWEEN 1 AND {}"},
         file.name(), file.line_number(), number, points);
  return number - 1;
}

ParallelTables::BoundaryCut boundary_cut(int iseg) {
  using enum ParallelTables::BoundaryCut;
  constexpr int isolated_point = -9999;
  // This code is negative as well, so it has to be tested before the sign, or it would be taken
  // for `previous`.
  if (iseg == isolated_point) return both;
  if (iseg == 0) return none;
  return iseg > 0 ? next : previous;
}

// Reads line `k`, counted from 0. In a subdomain it also appends one entry to each of `iseg`,
// `xseg` and `yseg`, which keeps the three in step with the rows.
BoundaryRow read_point_line(TextInput& file, FeMesh& mesh, int k) {
  BoundaryRow row;
  int lihbor = 0, liubor = 0, livbor = 0, litbor = 0, point = 0;
  // The arguments stand in the order of the columns; `further` takes the columns that only a
  // subdomain's file has.
  const auto read_with = [&](auto&... further) {
    const ReadStatus status = file.try_read(lihbor, liubor, livbor, row.hbor, row.ubor, row.vbor, row.chbord, litbor,
                                            row.tbor, row.atbor, row.btbor, point, row.label, further...);
    // Since `k` counts from 0, it is also the number of point lines read before the file ended.
    if (status == ReadStatus::end_of_file) refuse_short_file(k, mesh.base.npbound);
    if (status != ReadStatus::ok) refuse_line(file);
  };
  if (mesh.parallel) {
    ParallelTables& tables = *mesh.parallel;
    int iseg = 0, numliq = 0;
    read_with(iseg, tables.xseg.emplace_back(), tables.yseg.emplace_back(), numliq);
    tables.iseg.push_back(boundary_cut(iseg));
    // A 3 in the file becomes 2; 0 or less means that the point is on no liquid boundary.
    row.numliq = numliq > 0 ? numliq - 1 : no_liquid_boundary;
  } else {
    read_with();
  }
  row.lihbor = BoundaryType{lihbor};
  row.liubor = BoundaryType{liubor};
  row.livbor = BoundaryType{livbor};
  row.litbor = BoundaryType{litbor};
  row.point = point_index(file, point, mesh.base.npoin);
  return row;
}

// A count that differs from `nptir()` only brings a warning. The loop still reads `nptir()` lines,
// whatever the file announced.
void read_interface_points(TextInput& file, ParallelTables& tables, const char* routine) {
  int announced = 0;
  if (file.try_read(announced) != ReadStatus::ok) refuse_line(file);
  if (announced != nptir())
    say({.fr = "{} : INCOHERENCE ENTRE GEOMETRIE \n         ET CONDITIONS AUX LIMITES\n"
               "{I6} POINTS INTERFACE DANS LA GEOMETRIE\n{I6} POINTS INTERFACE DANS LE FICHIER CONLIM",
         .en = "{} : DIFFERENCE BETWEEN GEOMETRY \n         AND BOUNDARY CONDITIONS\n"
               "{I6} INTERFACE POINTS IN GEOMETRY\n{I6} INTERFACE POINTS IN CONLIM FILE"},
        routine, nptir(), announced);
  tables.nachb.clear();
  for (int k = 0; k < nptir(); ++k) {
    auto& [point, processors] = tables.nachb.emplace_back();
    if (file.try_read(point, processors) != ReadStatus::ok) refuse_line(file);
    // The upper limit is the size of `knogl`, not the number of points in the subdomain.
    point = point_index(file, point, static_cast<int>(tables.knogl.size()));
  }
}

// Entries of `ifapar` for elements that the file does not list keep what they held before.
void read_halo(TextInput& file, ParallelTables& tables) {
  constexpr std::string_view unreadable = "LECLIM: ERROR IN READING IFAPAR IN THE BC CONDITIONS FILE";
  int nhalo = 0;
  if (file.try_read(nhalo) != ReadStatus::ok) fail(unreadable);
  if (nhalo > 2 * nptir()) fail(" => NHALO>2*NPTIR DETECTED IN BC FILE");
  for (int line = 0; line < nhalo; ++line) {
    int element = 0;
    ParallelTables::Halo halo;
    // The element is checked only after a successful read. It still counts from 1 here, so the
    // size of `ifapar` itself is allowed.
    if (file.try_read(element, halo.processor, halo.element) != ReadStatus::ok || element < 1 ||
        element > std::ssize(tables.ifapar))
      fail(unreadable);
    for (int side = 0; side < 3; ++side) {
      // This test needs the number as written. After the shift, neighbour 1 has become 0 and would
      // lose its processor.
      if (halo.element[side] == 0) halo.processor[side] = no_processor;
      halo.element[side] = halo.element[side] > 0 ? halo.element[side] - 1 : no_element;
    }
    tables.ifapar[element - 1] = halo;
  }
}

// Changes the types first and then clears the values they leave unused. `hbor` stays as read,
// whatever the type; `k` serves only the message.
void normalise(BoundaryRow& row, int k) {
  if (row.lihbor == BoundaryType::adhesion) {
    row.lihbor = BoundaryType::wall;
    say("LECLIM : ADHERENCE SUR LA HAUTEUR AU POINT {I6}         CHANGEE EN CONDITION DE PAROI", k + 1);
  }
  if (row.lihbor == BoundaryType::replaced) row.lihbor = BoundaryType::free;
  if (!prescribes_velocity(row.liubor)) row.ubor = 0.0;
  if (!prescribes_velocity(row.livbor)) row.vbor = 0.0;
  if (row.litbor != BoundaryType::prescribed) row.tbor = 0.0;
}

}  // namespace

std::vector<BoundaryRow> read_boundary_rows(TextInput& file, FeMesh& mesh, const char* routine) {
  file.rewind();
  // `read_point_line` appends to these tables, so a second reading would otherwise add to the
  // entries of the first.
  if (mesh.parallel) {
    mesh.parallel->iseg.clear();
    mesh.parallel->xseg.clear();
    mesh.parallel->yseg.clear();
  }
  std::vector<BoundaryRow> rows;
  for (int k = 0; k < mesh.base.npbound; ++k) {
    rows.push_back(read_point_line(file, mesh, k));
    // Writes by index, so `nbor` must already have room for `npbound` entries.
    mesh.boundary.nbor[k] = rows.back().point;
  }
  if (mesh.parallel) {
    read_interface_points(file, *mesh.parallel, routine);
    read_halo(file, *mesh.parallel);
  }
  return rows;
}

// The mesh is complete once the rows are read; normalising changes the rows alone.
std::vector<BoundaryRow> leclim(TextInput& file, FeMesh& mesh) {
  std::vector<BoundaryRow> rows = read_boundary_rows(file, mesh);
  for (int k = 0; k < std::ssize(rows); ++k) normalise(rows[k], k);
  return rows;
}

}  // namespace quirval
