/*
 * Brings the tide of the chosen database to the boundary of the flow. `bord_tidal_bc` narrows the
 * boundary to its vertices, asks `tide_at` for the values and copies them to the tidal points.
 * `tide_at` makes the object of the database on first need and keeps it for later calls. The TPXO
 * object can also come from `tpxo_initial_state`, and both ways share it, so whichever runs first
 * does the reading.
 */
#include "tides/tides.h"

#include "frame/stop.h"
#include "tides/listed/harmonic_tide.h"
#include "tides/listed/legos_tide.h"
#include "tides/tpxo/tpxo_tide.h"

namespace quirval::tides {
namespace {

[[noreturn]] void refuse_database(TidalDatabase database) {
  if (database == TidalDatabase::not_given)
    say({.fr = "VALEUR PAR DEFAUT INCORRECTE POUR LA BASE\nDE DONNEES DE MAREE. CHOIX POSSIBLES :",
         .en = "INCORRECT DEFAULT VALUE FOR TIDAL DATA BASE.\nPOSSIBLE CHOICES:"});
  else
    say({.fr = "BASE DE DONNEES DE MAREE NON TRAITEE.\nCHOIX POSSIBLES :",
         .en = "TIDAL DATA BASE NOT TAKEN INTO ACCOUNT.\nPOSSIBLE CHOICES:"});
  fail({.fr = "  -1 : KVR ;\n  -2 : TPXO ;\n  -3 : LEGOS-NEA.", .en = "  -1: KVR,\n  -2: TPXO,\n  -3: LEGOS-NEA."});
}

/// A schematic tide repeats at the period of M2, which S2 and N2 then share; a dated tide runs each wave at its own.
HarmonicOptions harmonic_options(const TideSettings& settings) {
  // The test relies on the order of the enumeration: options 2 to 6 are the schematic tides and
  // must stay next to each other.
  const TidalType type{settings.tidal_bc_option};
  return {.equal_periods = type >= TidalType::exceptional_spring && type <= TidalType::exceptional_neap};
}

/// The types of a quadratic unknown go on with the middles of the segments, which have no tide of their own.
BoundaryView at_vertices(BoundaryView boundary, const FeMesh& mesh) {
  // The view came by value, so the caller's `lihbor` keeps its full length.
  boundary.lihbor = boundary.lihbor.first(mesh.npbound);
  return boundary;
}

}  // namespace

Tides::Tides(const TideSettings& settings, const TideOrigin& origin, const TideFiles& files, const FeMesh& mesh)
    : settings_(settings), origin_(origin), files_(files), mesh_(mesh) {}

// Defined here because the header only declares the three tide classes, and `std::unique_ptr`
// needs their full definitions to delete them.
Tides::~Tides() = default;

// The constructor that takes `flow` serves the initial state; the object then stays for the
// boundary values.
void Tides::tpxo_initial_state(const BoundaryView& boundary, const FlowValues& flow) {
  if (!tpxo_)
    tpxo_ = std::make_unique<TpxoTide>(tpxo_source(), settings_, origin_.date, at_vertices(boundary, mesh_), flow);
}

void Tides::bord_tidal_bc(double time, double time_step, const BoundaryView& boundary, const FlowValues& prescribed,
                          const FlowValues& flow) {
  const BoundaryTide& tide = tide_at(time, time_step, at_vertices(boundary, mesh_));
  for (int k = 0; k < mesh_.npbound; ++k) {
    // Points without a tide keep what `prescribed` and `flow` already hold.
    if (tide.numtid[k] == not_tidal) continue;
    // `prescribed` and the tide are indexed by boundary point, `flow` by mesh point.
    const int point = boundary.nbor[k];
    // The two tests are independent: a point may take the velocity, the depth, both or neither.
    if (boundary.takes_velocity(k)) {
      flow.u[point] = prescribed.u[k] = tide.ubtide[k];
      flow.v[point] = prescribed.v[k] = tide.vbtide[k];
    }
    if (boundary.takes_depth(k)) flow.h[point] = prescribed.h[k] = tide.hbtide[k];
  }
}

const BoundaryTide& Tides::tide_at(double time, double time_step, const BoundaryView& boundary) {
  // The clock matters only in the call that makes a harmonic or LEGOS tide; later calls pass just
  // the time.
  const TideClock clock{origin_.date, time, time_step};
  switch (settings_.tidal_database) {
    case TidalDatabase::harmonic_constants:
      if (!harmonic_)
        harmonic_ = std::make_unique<HarmonicTide>(harmonic_constants(), settings_, clock, boundary.bndcol,
                                                   harmonic_options(settings_));
      return harmonic_->bord_tide(time, boundary);
    case TidalDatabase::tpxo:
      require_real_tide(settings_, "TPXO");
      if (!tpxo_) tpxo_ = std::make_unique<TpxoTide>(tpxo_source(), settings_, origin_.date, boundary);
      return tpxo_->tpxo_boundary_tide(time, boundary);
    case TidalDatabase::legos_nea:
      if (!legos_) legos_ = std::make_unique<LegosTide>(harmonic_constants(), settings_, clock, boundary.bndcol);
      return legos_->legos_nea_tide(time, boundary);
    default: refuse_database(settings_.tidal_database);
  }
}

// Two databases share this file, so the setting, not the file, decides how it is read.
TextInput& Tides::harmonic_constants() {
  if (!files_.q2dhar.is_named())
    fail({.fr = "DONNER LE FICHIER DES CONSTANTES HARMONIQUES.", .en = "PLEASE GIVE THE HARMONIC CONSTANTS FILE."});
  return files_.q2dhar.text_input();
}

TpxoSource Tides::tpxo_source() const {
  return {files_.q2dbb1, files_.q2dbb2, mesh_.x, mesh_.y, {settings_.geo_system, settings_.geo_zone, origin_.place}};
}

}  // namespace quirval::tides
