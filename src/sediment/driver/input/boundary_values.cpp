/*
 * Turns rows of boundary data into the values each sediment class takes at each boundary point.
 * `leclis` copies the rows in, then `number_liquid_boundaries` settles the liquid boundary
 * numbers, amends the types and sets the segment mask. `disimp` relies on all three when it splits
 * the total discharges, so it must come after them. `BoundaryForcing` calls it once on
 * construction and keeps the result, which `conlit` then shares among the classes at each call,
 * adding concentrations if suspension is on.
 */
#include "sediment/driver/input/boundary_values.h"

#include <algorithm>
#include <cmath>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "library/elements/vectors/vector.h"
#include "library/mesh/liquid_boundaries.h"

namespace quirval::sediment {
namespace {

// The maximum over the processors makes them all give the same answer, even where one holds no
// point of this boundary. `disimp` needs that: the answer decides whether it goes on to
// `global_sum`, in which all must take part.
bool has_prescribed_discharge(const BoundaryValues& boundary, int liquid) {
  int found = 0;
  for (std::size_t k = 0; k < boundary.numliq.size(); ++k)
    if (boundary.numliq[k] == liquid && boundary.liqbor[k] == BoundaryType::prescribed) found = 1;
  return global_max(found) == 1;
}

/// What brings a profile whose integral is `integral` to the discharge `total`.
double profile_factor(double total, double integral, int liquid) {
  // A total of 0.6 over an integral of 4 gives 0.15. An integral under 1e-10 cannot be scaled, so
  // a total that is not negligible stops the run. A negligible one is returned as the factor
  // itself, which leaves the shares practically zero without a division.
  if (std::abs(integral) >= 1e-10) return total / integral;
  if (std::abs(total) > 1e-10)
    fail({.fr = "\nDISIMP : PROBLEME SUR LA FRONTIERE {I6}\n           DONNER UN PROFIL DE DEBIT SOLIDE \n"
                "           DANS LE FICHIER DES CONDITIONS AUX LIMITES",
          .en = "\nDISIMP : PROBLEM ON BOUNDARY NUMBER {I6}\n           GIVE A SOLID DISCHARGE PROFILE  \n"
                "           IN THE BOUNDARY CONDITIONS FILE"},
         liquid + 1);
  return total;
}

}  // namespace

void leclis(TextInput& file, FeMesh& mesh, BoundaryValues& boundary) {
  // `k` advances in the last statement of the body, so a new assignment must go before that one.
  // The arrays must already have room for as many points as there are rows.
  for (int k = 0; const BoundaryRow& row : read_boundary_rows(file, mesh, "LECLIS")) {
    const bool level_prescribed = row.litbor == BoundaryType::prescribed;
    boundary.lihbor[k] = row.lihbor;
    // Adhesion has no separate meaning for the bed or the concentration and becomes a wall, so the
    // later tests need to look for `wall` alone.
    boundary.liebor[k] = boundary.licbor[k] = row.litbor == BoundaryType::adhesion ? BoundaryType::wall : row.litbor;
    boundary.liqbor[k] = row.liubor;
    boundary.q2bor[k] = row.hbor;
    boundary.total_ebor[k] = level_prescribed ? row.tbor : 0.0;
    boundary.afbor[k] = row.atbor;
    boundary.bfbor[k] = row.btbor;
    boundary.bndcol[k] = row.label;
    boundary.numliq[k++] = row.numliq;
  }
}

void number_liquid_boundaries(BoundaryValues& boundary, const FeMesh& mesh, const SedimentSettings& settings) {
  if (several_processors()) {
    // `numliq` keeps the numbers read by `leclis` here, since one processor sees just its part of
    // the boundary. Numbers start at 0, so a highest number of 2 on any processor gives a count of
    // 3 on all of them.
    const int last = boundary.numliq.empty() ? no_liquid_boundary : std::ranges::max(boundary.numliq);
    boundary.liquid_boundary_count = global_max(last + 1);
  } else {
    settings.trace("APPEL DE FRONT2");
    // The numbers that `leclis` stored are replaced by those found from the types of the bed
    // evolution.
    BoundaryNumbering numbering = front2(mesh, boundary.liebor, boundary.liebor);
    settings.trace("RETOUR DE FRONT2");
    boundary.numliq = std::move(numbering.numliq);
    boundary.liquid_boundary_count = static_cast<int>(numbering.liquid.size());
  }
  say({.fr = "\nFRONTIERES LIQUIDES : {}", .en = "\nLIQUID BOUNDARIES: {}"}, boundary.liquid_boundary_count);

  // A held bed leaves the solid discharge free: a discharge asked for there would not enter.
  const std::vector<double>& discharges = settings.bedload.boundary_solid_discharges;
  for (int k = 0; k < mesh.npbound; ++k) {
    if (boundary.liebor[k] != BoundaryType::prescribed) continue;
    const int liquid = boundary.numliq[k];
    // The comparison with the size must precede the indexing, as the list may be shorter than the
    // number of liquid boundaries. A discharge that is missing or zero does not stop the run, and
    // the point simply becomes free below.
    if (boundary.liqbor[k] == BoundaryType::prescribed && liquid != no_liquid_boundary &&
        liquid < std::ssize(discharges) && discharges[liquid] != 0.0)
      fail({.fr = "DNRCLI : DEBIT SOLIDE IMPOSE (5 EN COLONNE 2) OU LE FOND EST TENU (5 EN COLONNE 8)\n"
                  "         AU POINT DE BORD {}, NOEUD {}, FRONTIERE LIQUIDE {} : DEBITS SOLIDES IMPOSES\n"
                  "         LUI DONNE {} M3/S. METTRE 4 EN COLONNE 8 POUR L'ALIMENTER, OU 0. COMME DEBIT",
            .en = "DNRCLI: SOLID DISCHARGE PRESCRIBED (5 IN COLUMN 2) WHERE THE BED IS HELD (5 IN COLUMN 8)\n"
                  "        AT BOUNDARY POINT {}, NODE {}, LIQUID BOUNDARY {}: PRESCRIBED SOLID DISCHARGES\n"
                  "        GIVES IT {} M3/S. PUT 4 IN COLUMN 8 TO FEED IT, OR GIVE IT 0."},
           k + 1, mesh.boundary.nbor[k] + 1, liquid + 1, discharges[liquid]);
    boundary.liqbor[k] = BoundaryType::free;
  }

  const auto is_wall = [&boundary](int k) { return boundary.liebor[k] == BoundaryType::wall; };
  for (int k = 0; k < mesh.npbound; ++k) {
    // The mask belongs to the segment from point `k` to the next one, and a wall at either end
    // closes it. Four successive points typed wall, free, free, wall give 0, 1, 0 for the three
    // segments between them.
    boundary.mask[k] = is_wall(k) || is_wall(mesh.boundary.next(k)) ? 0.0 : 1.0;
    // The loop above frees the discharge at points with a prescribed bed and leaves walls as they
    // were, so a conflict on a wall is still visible here.
    if (is_wall(k) && boundary.liqbor[k] == BoundaryType::prescribed)
      fail({.fr = "DNRCLI : DEBIT SOLIDE IMPOSE (5 EN COLONNE 2) SUR UNE PAROI (COLONNE 8)\n"
                  "         AU POINT DE BORD {}, NOEUD {}",
            .en = "DNRCLI: SOLID DISCHARGE PRESCRIBED (5 IN COLUMN 2) ON A WALL (COLUMN 8)\n"
                  "        AT BOUNDARY POINT {}, NODE {}"},
           k + 1, mesh.boundary.nbor[k] + 1);
  }
}

Vector disimp(const BoundaryValues& boundary, std::span<const double> totals, const FeMesh& mesh) {
  Vector inflow = zero_vector("QBOR", Discretisation::boundary_linear, mesh.disc_table);
  Vector segments = inflow, shares = inflow;
  for (int liquid = 0; liquid < boundary.liquid_boundary_count; ++liquid) {
    if (!has_prescribed_discharge(boundary, liquid)) continue;
    // `segments` is rewritten in full for each liquid boundary, so nothing of the previous one
    // remains in the integration that follows.
    for (int k = 0; k < mesh.npbound; ++k) segments[k] = boundary.numliq[k] == liquid ? boundary.mask[k] : 0.0;
    vector(shares, '=', "MASVEC", Discretisation::boundary_linear, {.f = boundary.q2bor, .maskel = segments}, mesh);

    double integral = 0.0;
    for (int k = 0; k < mesh.npbound; ++k)
      if (boundary.numliq[k] == liquid) integral += shares[k];
    // With shares of 1, 2 and 1 and a total of 0.6, the factor is 0.15 and the points receive
    // 0.15, 0.3 and 0.15. The integral is summed over the processors first, so that the parts of a
    // divided boundary use one factor.
    const double factor =
        liquid < std::ssize(totals) ? profile_factor(totals[liquid], global_sum(integral), liquid) : 1.0;
    // Points of another type on the same boundary keep the zero that `inflow` started with.
    for (int k = 0; k < mesh.npbound; ++k)
      if (boundary.numliq[k] == liquid && boundary.liqbor[k] == BoundaryType::prescribed)
        inflow[k] = factor * shares[k];
  }
  return inflow;
}

// `solid_inflow_` is computed here once, so `boundary` must already be numbered and masked, and
// later changes to its profile or numbers have no effect on it. `columns_` gets one empty entry
// per liquid boundary.
BoundaryForcing::BoundaryForcing(const SedimentSettings& settings, const FeMesh& mesh, const BoundaryValues& boundary,
                                 FileDescriptor& dnrliq)
    : settings_(settings),
      mesh_(mesh),
      dnrliq_(dnrliq),
      solid_inflow_(disimp(boundary, settings.bedload.boundary_solid_discharges, mesh)),
      columns_(boundary.liquid_boundary_count) {}

void BoundaryForcing::conlit(BoundaryValues& boundary, const BedLayers& layers, double time) {
  for (int grain = 0; grain < layers.class_count(); ++grain)
    for (int k = 0; k < mesh_.npbound; ++k) {
      // `avail` is indexed by mesh node, hence `nbor`, while the boundary arrays use the boundary
      // point. With a fraction of 0.3, a total of 0.01 gives this class 0.003. A single class
      // takes the whole without consulting the layers.
      const double fraction = layers.class_count() > 1 ? layers.avail(mesh_.boundary.nbor[k], 0, grain) : 1.0;
      boundary.ebor[grain][k] = fraction * boundary.total_ebor[k];
      boundary.qbor[grain][k] = fraction * solid_inflow_[k];
    }
  if (settings_.suspension.on) prescribe_concentrations(boundary, time);
}

void BoundaryForcing::prescribe_concentrations(BoundaryValues& boundary, double time) {
  const std::vector<double>& given = settings_.suspension.boundary_concentrations;
  const int classes = settings_.class_count();
  // The concentration types set by `leclis` are replaced at each call, so they follow the bed
  // types, including any change made since.
  boundary.licbor = boundary.liebor;
  for (int k = 0; k < mesh_.npbound; ++k) {
    const int liquid = boundary.numliq[k];
    const bool prescribed = boundary.liebor[k] == BoundaryType::prescribed;
    // Walls and points off the liquid boundaries are passed over, and their `cbor` stays as it
    // was.
    if (liquid == no_liquid_boundary || !(prescribed || boundary.liebor[k] == BoundaryType::free)) continue;
    for (int grain = 0; grain < classes; ++grain) {
      // The list runs through all classes of one boundary before the next: with 3 classes, class 2
      // of boundary 1 is at 1 * 3 + 2 = 5. A place past the end of the list counts as zero.
      const int place = liquid * classes + grain;
      // The file gives one value per liquid boundary, which each class receives alike. Dividing by
      // the density turns kg/m³ into a volume fraction: 2.65 over 2650 gives 0.001. A free point
      // uses the list even when the file is named.
      if (prescribed && dnrliq_.is_named())
        boundary.cbor[grain][k] = cgl(liquid, time) / settings_.physics.sediment_density;
      else
        boundary.cbor[grain][k] = place < std::ssize(given) ? given[place] : 0.0;
    }
  }
}

// The column is looked up on the first call for a boundary and remembered through the reference
// into `columns_`, so later calls go straight to the value at `time`. Boundary 0 reads CG(1), and
// numbers above 9 stop the run.
double BoundaryForcing::cgl(int liquid_boundary, double time) {
  std::optional<int>& column = columns_[liquid_boundary];
  if (!column) {
    const int number = liquid_boundary + 1;
    if (number > 9) fail("I={}\nCGL NOT PROGRAMMED FOR MORE THAN 9 BOUNDARIES", number);
    // The table is opened here and not in the constructor, because `dnrliq_` may be unnamed;
    // `prescribe_concentrations` checks that before calling.
    if (!series_) series_.emplace(dnrliq_.text_input(), sediment_boundaries_series);
    column = series_->find_column(compose("CG({})", number));
    if (!column)
      fail({.fr = "\nCG : CONC IMPOSEES EN NOMBRE INSUFFISANT\n     DANS LE FICHIER DES PARAMETRES\n"
                  "     IL EN FAUT AU MOINS : {I6}",
            .en = "\nCG: THE LIQUID BOUNDARIES FILE HAS NO COLUMN CG({})"},
           number);
  }
  return series_->value(*column, time);
}

}  // namespace quirval::sediment
