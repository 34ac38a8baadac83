/*
 * Attaches positions, such as those of sources, to points of the mesh. For each one it finds the
 * base triangles that hold it, takes the nearest of their vertices and reports the outcome. A
 * position in no triangle stops a scalar run, but gives `no_point` in parallel, where another
 * subdomain may hold it. In parallel the subdomains also check together that the position
 * coincides with its vertex, so all must pass the same positions in the same order.
 */
#include "library/mesh/point_location.h"

#include <cmath>
#include <limits>

#include "frame/parallel.h"
#include "frame/stop.h"

namespace quirval {
namespace {

struct Attachment {
  int point = no_point;
  double squared_distance = std::numeric_limits<double>::infinity();
};

bool holds(const FeMesh& mesh, int element, double x, double y) {
  constexpr double area_tolerance = 1e-6;  // m², on twice the area
  for (const auto& [first, second] : triangle_sides) {
    const int a = mesh.ikle(element, first), b = mesh.ikle(element, second);
    const double doubled_area = (mesh.x[a] - x) * (mesh.y[b] - y) - (mesh.x[b] - x) * (mesh.y[a] - y);
    // Positive when the position lies left of the side, as it does inside a counter-clockwise
    // triangle: for the side (0, 0) to (1, 0), the position (0.5, 0.2) gives 0.2 and (0.5, −0.2)
    // gives −0.2. The negated test also rejects not-a-number.
    if (!(doubled_area > -area_tolerance)) return false;
  }
  return true;
}

Attachment nearest_vertex(const FeMesh& mesh, double x, double y) {
  Attachment best;
  for (int element = 0; element < mesh.base.nelem; ++element) {
    if (!holds(mesh, element, x, y)) continue;
    for (int k = 0; k < 3; ++k) {
      const int point = mesh.ikle(element, k);
      const double dx = mesh.x[point] - x, dy = mesh.y[point] - y;
      // A position on a shared side is held by both triangles; the strict comparison keeps the
      // vertex found first when distances tie.
      if (const double squared = dx * dx + dy * dy; squared < best.squared_distance) best = {point, squared};
    }
  }
  return best;
}

void report(const Attachment& attachment, int number) {
  if (attachment.point != no_point) {
    say({.fr = "POINT SOURCE {} ASSIMILE AU POINT {}\nSITUE A {} METRES",
         .en = "SOURCE POINT {} PUT ON POINT {}\nLOCATED AT {} METRES"},
        number, attachment.point + 1, std::sqrt(attachment.squared_distance));
    return;
  }
  say({.fr = "POINT SOURCE OU SPECTRE {} HORS DOMAINE", .en = "SPECTRUM OR SOURCE POINT {} OUTSIDE DOMAIN"}, number);
  if (!several_processors()) fail({.fr = "\nINTERDIT EN MODE SCALAIRE", .en = "\nNOT ALLOWED IN SCALAR MODE"});
  say({.fr = "POSSIBLE EN MODE PARALLELE", .en = "NOT A MISTAKE IN PARALLEL MODE"});
}

/// Subdomains could attach a point that lies between vertices to different ones.
void require_coincidence(const Attachment& attachment, int number, const FeMesh& mesh) {
  constexpr double tolerance = 1e-4;  // m
  constexpr double nowhere = -1e10;
  const bool conflict = attachment.point != no_point && attachment.squared_distance > tolerance * tolerance;
  const double conflicts = p_dsum(conflict ? 1.0 : 0.0);
  // A subdomain without a conflict still takes part, with a value so low that the maximum ignores
  // it.
  const double x = p_dmax(conflict ? mesh.x[attachment.point] : nowhere);
  const double y = p_dmax(conflict ? mesh.y[attachment.point] : nowhere);
  if (conflicts > 0.5)
    fail({.fr = "\nEN MODE PARALLELE LES SOURCES PONCTUELLES\nOU LES POINTS DE SPECTRE (ONDRAKE)\n"
                "DOIVENT COINCIDER EXACTEMENT AVEC DES POINTS\nDU MAILLAGE, POUR LA SOURCE {} CHOISIR :\nX={} Y={}",
          .en = "\nIN PARALLEL SOURCES OR SPECTRUM POINTS\nMUST COINCIDE WITH\n"
                "NODES IN THE MESH, FOR SOURCE {} CHOOSE:\nX={} Y={}"},
         number, x, y);
}

}  // namespace

std::vector<int> proxim(std::span<const double> x, std::span<const double> y, const FeMesh& mesh) {
  std::vector<int> points;
  for (int i = 0; i < std::ssize(x); ++i) {
    const Attachment attachment = nearest_vertex(mesh, x[i], y[i]);
    report(attachment, i + 1);
    if (several_processors()) require_coincidence(attachment, i + 1, mesh);
    points.push_back(attachment.point);
  }
  return points;
}

}  // namespace quirval
