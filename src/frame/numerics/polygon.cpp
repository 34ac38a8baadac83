/*
 * Decides whether a point is in a polygon by counting the sides that a ray from it crosses. inpoly
 * turns the ray one degree at a time until cast_ray gives a clear answer, which it withholds when
 * a vertex or a parallel side makes the count doubtful.
 */
#include "frame/numerics/polygon.h"

#include <cmath>
#include <optional>

#include "frame/numerics/constants.h"
#include "frame/stop.h"

namespace quirval {
namespace {

// An absolute margin, used for coordinates, for the determinant and for the position along a side
// alike.
constexpr double tolerance = 1e-9;

struct PlanePoint {
  double x;
  double y;
};

bool coincide(PlanePoint a, PlanePoint b) {
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

[[noreturn]] void stop_at_superimposed(PlanePoint vertex, std::size_t number, bool is_last) {
  say({.fr = "\n\nINPOLY : POINTS CONFONDUS DANS LE POLYGONE\nAU POINT DE COORDONNEES : {}  ET  {} DE NUMERO {}",
       .en = "\n\nINPOLY: SUPERIMPOSED POINTS IN THE POLYGON\nAT POINT: {}  AND  {} WITH NUMBER {}"},
      vertex.x, vertex.y, number);
  // The hint is for a list that repeats its first vertex at the end: the joining side then has no
  // length.
  if (is_last)
    say({.fr = "LE DERNIER POINT NE DOIT PAS ETRE EGAL AU\nPREMIER (POUR UN TRIANGLE, PAR EXEMPLE,\n"
               "IL FAUT DONNER TROIS POINTS ET NON QUATRE)",
         .en = "THE LAST POINT MUST NOT BE EQUAL TO THE FIRST\nFOR EXAMPLE, GIVE 3 POINTS FOR A TRIANGLE"});
  say({.fr = "INPOLY EST PROBABLEMENT CALLED BY FILPOL\n\n", .en = "INPOLY IS PROBABLY CALLED BY FILPOL\n\n"});
  throw Stop(error_exit_status);
}

/// Whether a ray from `point` crosses an odd number of sides. It cannot tell if it runs along a side or meets a vertex.
std::optional<bool> cast_ray(PlanePoint point, double angle, std::span<const double> x, std::span<const double> y) {
  const double cosine = std::cos(angle);
  const double sine = std::sin(angle);
  bool inside = false;
  for (std::size_t side = 0; side < x.size(); ++side) {
    const std::size_t next = side + 1 < x.size() ? side + 1 : 0;
    const PlanePoint a{x[side], y[side]};
    const PlanePoint b{x[next], y[next]};
    // This comes before the determinant test, which a side without length would also fail, hiding
    // the bad polygon behind a mere change of angle.
    if (std::abs(a.x - b.x) + std::abs(a.y - b.y) < tolerance) stop_at_superimposed(a, side + 1, next == 0);
    if (coincide(point, a)) return true;

    // point + along_ray (cos, sin) = a + along_side (b − a)
    const double determinant = cosine * (a.y - b.y) - sine * (a.x - b.x);
    // A side parallel to the ray has no single crossing, so another angle is tried even if the
    // side lies far away.
    if (std::abs(determinant) < tolerance) return std::nullopt;
    const double along_ray = (-(a.y - b.y) * (point.x - a.x) - (a.x - b.x) * (a.y - point.y)) / determinant;
    const PlanePoint crossing{point.x + along_ray * cosine, point.y + along_ray * sine};
    // A crossing at a vertex belongs to two sides and could be counted twice. The test covers the
    // whole line, so a vertex behind the point rejects the angle too.
    if (coincide(crossing, a) || coincide(crossing, b)) return std::nullopt;
    const double along_side = (cosine * (a.y - point.y) + sine * (point.x - a.x)) / determinant;
    // In the unit square, from (0.5, 0.25), angle 0 is parallel to the first side and gives no
    // answer. At 1 degree only the side x = 1 is crossed, at along_ray near 0.5, so the point is
    // inside.
    if (along_ray >= -tolerance && along_side >= -tolerance && along_side <= 1.0 + tolerance) inside = !inside;
  }
  return inside;
}

}  // namespace

bool inpoly(double x, double y, std::span<const double> vertex_x, std::span<const double> vertex_y) {
  for (int degrees = 0; degrees <= 360; ++degrees)
    if (const auto inside = cast_ray({x, y}, degrees * radians_per_degree, vertex_x, vertex_y)) return *inside;
  // At a vertex other than the first, the side that ends there comes before the one that starts
  // there, so its crossing rejects the angle before the test for the point itself is reached.
  return true;  // every ray met a vertex, so the point is one
}

}  // namespace quirval
