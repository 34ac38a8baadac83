/*
 * Reads the breaches of dykes and lowers the bottom along them as the computation advances.
 * Reading turns each line into a band of the given width, then keeps the mesh nodes inside it and
 * their highest bottom. At each later call, a breach with a start time is lowered once that time
 * has passed, while one without it watches a water level and takes the current time as its start
 * when the level is exceeded. The breach list must therefore be kept from call to call, as it
 * holds the start times.
 */
#include "hydro/structures/breaches.h"

#include <limits>

#include "frame/numerics/polygon.h"
#include "hydro/structures/structure_file.h"
#include "hydro/structures/structure_nodes.h"

namespace quirval::hydro {
namespace {

constexpr FileWording wording{"BRECHE", {.fr = "FICHIER DE DONNEES DES BRECHES", .en = "BREACHES DATA FILE"}};

/// The values of one breach, each of which follows a comment line.
Breach read_opening(StructureFile& file, int index, const FeMesh& mesh) {
  constexpr Text item{.fr = "POUR LA BRECHE {}", .en = "FOR THE BREACH {}"};
  constexpr Text timing_item{.fr = "POUR  LA BRECHE {}", .en = item.en};
  // The place is entered before the value is read, so that a failure can name the breach
  // concerned.
  const auto read = [&](const Text& place, const Text& cause, auto& value) {
    file.skip_comments();
    file.enter(place, index);
    file.read(cause, value);
  };

  Breach breach;
  int number = 0;
  file.skip_comments();
  read(item, {.fr = "OPTION ILLISIBLE", .en = "OPTION CANNOT BE READ"}, number);
  if (number < static_cast<int>(BreachTrigger::time) || number > static_cast<int>(BreachTrigger::test_point))
    file.refuse({.fr = "OPTION DE DECLENCHEMENT {} INCONNUE (1 : TEMPS, 2 : NIVEAU MOYEN, 3 : POINT DE SONDE)",
                 .en = "UNKNOWN TRIGGER OPTION {} (1: TIME, 2: MEAN LEVEL, 3: TEST POINT)"},
                number);
  breach.trigger = BreachTrigger{number};
  if (breach.trigger == BreachTrigger::time) {
    double time = 0.0;
    read(timing_item, {.fr = "LE TEMPS DE DECLENCHEMENT EST ILLISIBLE", .en = "THE STARTING TIME CANNOT BE READ"},
         time);
    // A negative time leaves `start_time` empty, and `watched_level` gives no level for this
    // trigger, so nothing starts the breach later.
    if (time >= 0.0) breach.start_time = time;
  }
  read(timing_item, {.fr = "LA DUREE DE FORMATION EST ILLISIBLE", .en = "THE OPENING DURATION CANNOT BE READ"},
       breach.duration);
  read(item, {.fr = "LA COTE FINALE EST ILLISIBLE", .en = "THE FINAL LEVEL CANNOT BE READ"}, breach.final_level);
  if (breach.trigger == BreachTrigger::test_point) {
    read(item, {.fr = "LE NUMERO DU POINT DE SONDE EST ILLISIBLE", .en = "THE NUMBER OF TEST POINT CANNOT BE READ"},
         number);
    breach.test_point = file.node(number, mesh);
  }
  // A breach started by time has no such value in the file; reading one would consume the point
  // count of its line.
  if (breach.trigger != BreachTrigger::time)
    read(item, {.fr = "LE NIVEAU DE DECLENCHEMENT EST ILLISIBLE", .en = "THE STARTING LEVEL CANNOT BE READ"},
         breach.trigger_level);
  return breach;
}

struct Polyline {
  std::vector<double> x, y;
};

Polyline read_line(StructureFile& file) {
  file.skip_comments();
  const int count = file.read_point_count(
      {.fr = "LE NOMBRE DE POINTS DE LA LIGNE EST\nILLISIBLE", .en = "THE POINT NUMBER OF LINE CANNOT BE READ"});
  file.skip_comments();
  Polyline line{std::vector<double>(count), std::vector<double>(count)};
  for (int k = 0; k < count; ++k) {
    const std::string fr = compose("LES COORDONNEES DU POINT {}\nSONT ILLISIBLE", k + 1);
    const std::string en = compose("THE COORDINATE OF POINT {}\nCANNOT BE READ", k + 1);
    file.read({.fr = fr, .en = en}, line.x[k], line.y[k]);
  }
  return line;
}

/// Out along the left of the line and back along its right. At a bend the offsets follow the incoming segment.
Polyline band_around(const Polyline& line, double width, int index) {
  const std::size_t count = line.x.size();
  Polyline band{std::vector<double>(2 * count), std::vector<double>(2 * count)};
  for (std::size_t k = 0; k < count; ++k) {
    // The first point has no incoming segment and borrows the first one. `facing` mirrors the
    // index to close the ring: with 3 points, point 0 faces 5 and point 2 faces 3.
    const std::size_t end = std::max<std::size_t>(k, 1), facing = 2 * count - 1 - k;
    const double dx = line.x[end] - line.x[end - 1], dy = line.y[end] - line.y[end - 1];
    const double length = std::hypot(dx, dy);
    // Two successive points at the same place give no direction, and the offsets below would
    // divide by zero. The negated test also catches NaN.
    if (!(length > 0.0))
      fail({.fr = "PROBLEME DANS LA DEFINITION DE LA BRECHE :{I12}", .en = "PROBLEM IN DEFINITION OF BREACH :{I12}"},
           index + 1);
    // The segment turned a quarter left, scaled to half the width: for a segment of (10, 0) and a
    // width of 4, the offset is (0, 2).
    const double left_x = -0.5 * width * dy / length, left_y = 0.5 * width * dx / length;
    band.x[k] = line.x[k] + left_x;
    band.y[k] = line.y[k] + left_y;
    band.x[facing] = line.x[k] - left_x;
    band.y[facing] = line.y[k] - left_y;
  }
  return band;
}

/// The level that may start the breach: none for a dry band, or if no level starts it.
std::optional<double> watched_level(const Breach& breach, const FlowFields& flow) {
  if (breach.trigger == BreachTrigger::test_point) return level_at(flow, breach.test_point);
  if (breach.trigger != BreachTrigger::mean_level) return {};
  double sum = 0.0;
  int wet_nodes = 0;
  for (const int node : breach.nodes) {
    if (flow.h[node] <= 0.0) continue;
    sum += flow.zf[node] + flow.h[node];
    ++wet_nodes;
  }
  // The count is summed globally before the test, so that all processes take the same branch and
  // join in the second sum.
  wet_nodes = global_sum(wet_nodes);
  if (wet_nodes == 0) return {};
  return global_sum(sum) / wet_nodes;
}

// The level sinks linearly: from 5 m to 3 m in 600 s, it is 4.5 m after 150 s. The caller passes
// an elapsed time above zero, so a duration of zero goes straight to the final level without a
// division.
bool lower(const Breach& breach, double elapsed, Vector& zf) {
  const double level = elapsed > breach.duration
                           ? breach.final_level
                           : std::lerp(breach.crest_level, breach.final_level, elapsed / breach.duration);
  bool moved = false;
  for (const int node : breach.nodes) {
    // Nodes already at or below the level are left alone, so the bottom is cut down but not
    // filled.
    if (zf[node] <= level) continue;
    zf[node] = level;
    moved = true;
  }
  return moved;
}

}  // namespace

std::vector<Breach> lecbreach(TextInput& input, const FeMesh& mesh, const Vector& zf) {
  StructureFile file(input, wording);
  int count = 0;
  double width = 0.0;
  file.skip_comments();
  file.read(bad_second_line, count);
  file.skip_comments();
  file.read({.fr = "4EME LIGNE DU FICHIER NON CONFORME.", .en = "AT LINE 4"}, width);
  if (count > 0 && !(width > 0.0))
    file.refuse({.fr = "LA LARGEUR DOIT ETRE POSITIVE, ET NON {}", .en = "THE WIDTH MUST BE POSITIVE, NOT {}"}, width);

  std::vector<Breach> breaches;
  for (int index = 0; index < count; ++index) {
    Breach& breach = breaches.emplace_back(read_opening(file, index, mesh));
    const Polyline band = band_around(read_line(file), width, index);
    // A process with no node in the band keeps this lowest value, which does not affect the global
    // maximum.
    double crest = std::numeric_limits<double>::lowest();
    for (int node = 0; node < mesh.npoin; ++node) {
      if (!inpoly(mesh.x[node], mesh.y[node], band.x, band.y)) continue;
      breach.nodes.push_back(node);
      crest = std::max(crest, zf[node]);
    }
    breach.crest_level = global_max(crest);
  }
  return breaches;
}

bool breach(std::vector<Breach>& breaches, double time, FlowFields& flow) {
  bool moved = false;
  for (int index = 0; index < std::ssize(breaches); ++index) {
    Breach& gap = breaches[index];
    if (gap.start_time) {
      // `lower` stands on the right of `|=`, which does not short-circuit, so each started breach
      // is lowered even after another has moved.
      if (time > *gap.start_time) moved |= lower(gap, time - *gap.start_time, flow.zf);
    } else if (const auto level = watched_level(gap, flow); level && *level > gap.trigger_level) {
      say({.fr = "CREATION DE LA BRECHE : {I4}\nAU TEMPS : {G16.7}",
           .en = "CREATION OF BREACH : {I4}\nAT TIME : {G16.7}"},
          index + 1, time);
      // The bottom does not move in this call; lowering begins at the first call with a later
      // time.
      gap.start_time = time;
    }
  }
  return moved;
}

}  // namespace quirval::hydro
