#include "library/mesh/setup/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frame/numerics/mercator.h"
#include "frame/stop.h"
#include "library/mesh/interfaces.h"
#include "library/objects/vector_ops.h"

namespace quirval {
namespace {

Vector fixed_vector(std::string name, Discretisation elm, const FeMesh& mesh, int columns = 1) {
  Vector values = allvec(std::move(name), elm, mesh.disc_table, columns, AllocStatus::fixed);
  values.fill(0.0);
  return values;
}

/// The scale of an element of a mesh on the sphere: an area dX dY of the plane of Mercator's projection covers
/// cos²φ dX dY of the sphere, and cos²φ of the element is the mean of its first three points' values.
double element_scale(const FeMesh& mesh, int element) {
  double sum = 0.0;
  for (int k = 0; k < 3; ++k) sum += mesh.coslat[mesh.ikle(element, k)] * mesh.coslat[mesh.ikle(element, k)];
  return std::sqrt(sum / 3.0);
}

/// The coordinates of each element's points relative to its first one, scaled on a sphere by the element's own cos φ:
/// scaling the points' coordinates instead would scale their distance from the origin of the projection too.
Vector local_coordinates(std::string name, const Vector& coordinate, const FeMesh& mesh) {
  Vector local = pttoel(std::move(name), coordinate, mesh);
  for (int k = 1; k < local.columns(); ++k) ov<"X=X-Y">({.x = local.column(k), .y = local.column(0)});
  ov<"X=0">({.x = local.column(0)});
  if (mesh.spherical)
    for (int element = 0; element < mesh.nelem; ++element) {
      const double scale = element_scale(mesh, element);
      for (int k = 1; k < local.columns(); ++k) local(element, k) *= scale;
    }
  return local;
}

/// `SURVOL` and `TRIANGLE_AREAS`: the signed plan area of the first three points of each element.
Vector triangle_areas(const FeMesh& mesh) {
  Vector areas = fixed_vector("SURFAC", per_element(mesh.elm), mesh);
  for (int element = 0; element < mesh.nelem; ++element)
    areas[element] = 0.5 * (mesh.xel(element, 1) * mesh.yel(element, 2) - mesh.xel(element, 2) * mesh.yel(element, 1));
  return areas;
}

double unscaled_determinant(const FeMesh& mesh, int element) {
  const int a = mesh.ikle(element, 0), b = mesh.ikle(element, 1), c = mesh.ikle(element, 2);
  return (mesh.x[b] - mesh.x[a]) * (mesh.y[c] - mesh.y[a]) - (mesh.x[c] - mesh.x[a]) * (mesh.y[b] - mesh.y[a]);
}

/// The inverse determinants of the triangles.
Vector geoelt(const FeMesh& mesh) {
  constexpr double least_determinant = 1e-20;
  Vector inverses = fixed_vector("SURDET", Discretisation::per_triangle, mesh);
  for (int element = 0; element < mesh.nelem; ++element) {
    const double determinant = 2.0 * mesh.surfac[element];
    if (!std::isfinite(determinant) || determinant < least_determinant)
      fail({.fr = "GEOELT: ELEMENT {I6} : DETERMINANT NEGATIF", .en = "GEOELT: ELEMENT {I6} : NEGATIVE DETERMINANT"},
           element + 1);
    inverses[element] = 1.0 / (mesh.spherical ? unscaled_determinant(mesh, element) : determinant);
  }
  return inverses;
}

/// The length of each boundary segment, and its scaled normal at both of its ends.
void set_scaled_normals(FeMesh& mesh) {
  MeshBoundary& boundary = mesh.boundary;
  for (int k = 0; k < mesh.npbound; ++k) {
    const int element = boundary.nelbor[k];
    if (element == no_element) continue;
    const int start = boundary.nulone(k, 0), end = boundary.nulone(k, 1), next = boundary.next(k);
    const double dx = mesh.xel(element, end) - mesh.xel(element, start);
    const double dy = mesh.yel(element, end) - mesh.yel(element, start);
    boundary.xsgbor(k, SegmentNormal::starting_scaled) = boundary.xsgbor(next, SegmentNormal::ending_scaled) = dy;
    boundary.ysgbor(k, SegmentNormal::starting_scaled) = boundary.ysgbor(next, SegmentNormal::ending_scaled) = -dx;
    boundary.lgseg[k] = std::sqrt(dx * dx + dy * dy);
    boundary.disbor[k] = 2.0 * mesh.surfac[element] / boundary.lgseg[k];
  }
}

/// Puts in column `unit` of row k the direction of column `scaled`, and returns its length.
double normalise(Vector& x, Vector& y, int k, int scaled, int unit) {
  const double length = std::sqrt(x(k, scaled) * x(k, scaled) + y(k, scaled) * y(k, scaled));
  if (length > 0.0) {
    x(k, unit) = x(k, scaled) / length;
    y(k, unit) = y(k, scaled) / length;
  }
  return length;
}

void set_unit_normals(MeshBoundary& boundary, int k) {
  Vector &x = boundary.xsgbor, &y = boundary.ysgbor;
  normalise(x, y, k, SegmentNormal::starting_scaled, SegmentNormal::starting);
  normalise(x, y, k, SegmentNormal::ending_scaled, SegmentNormal::ending);
  const auto mean = [k](const Vector& normal) {
    return 0.5 * (normal(k, SegmentNormal::starting_scaled) + normal(k, SegmentNormal::ending_scaled));
  };
  boundary.xnebor(k, PointNormal::scaled) = mean(x);
  boundary.ynebor(k, PointNormal::scaled) = mean(y);
  const double length = normalise(boundary.xnebor, boundary.ynebor, k, PointNormal::scaled, PointNormal::unit);

  // At the tip of a wall without thickness the two normals cancel: the direction of the starting segment stands in.
  if (length > 1e-12 * boundary.lgseg[k]) return;
  boundary.xnebor(k, PointNormal::unit) = -y(k, SegmentNormal::starting);
  boundary.ynebor(k, PointNormal::unit) = x(k, SegmentNormal::starting);
}

}  // namespace

void mercator_latitudes(std::span<double> coslat, std::span<double> sinlat, double origin_latitude,
                        std::span<const double> y) {
  constexpr double quarter_turn = std::numbers::pi / 2.0, eighth_turn = std::numbers::pi / 4.0;
  const double origin_tangent = std::tan(eighth_turn + origin_latitude * eighth_turn / 90.0);
  for (std::size_t point = 0; point < coslat.size(); ++point) {
    const double latitude =
        2.0 * std::atan(std::exp(y[point] * (1.0 / mercator_earth_radius)) * origin_tangent) - quarter_turn;
    coslat[point] = std::cos(latitude);
    sinlat[point] = std::sin(latitude);
  }
}

void set_latitudes(FeMesh& mesh, double origin_latitude, const LatitudeHook& corlat) {
  if (mesh.elm != Discretisation::linear && mesh.elm != Discretisation::prism)
    fail({.fr = "INIXOR (IXOR) : ELEMENT NON PROGRAMME\nEN PROJECTION DE MERCATOR : ",
          .en = "INIXOR (IXOR) : ELEMENT NOT IMPLEMENTED WITH\nMERCATOR PROJECTION:"});
  mesh.coslat = allvec("COSLAT", mesh.richest, mesh.disc_table);
  mesh.sinlat = allvec("SINLAT", mesh.richest, mesh.disc_table);
  cpstvc(mesh.x, mesh.coslat);
  cpstvc(mesh.x, mesh.sinlat);

  const int points = mesh.base.npoin;
  const auto cosines = mesh.coslat.column(0).first(points), sines = mesh.sinlat.column(0).first(points);
  mercator_latitudes(cosines, sines, origin_latitude, mesh.y);
  corlat(cosines, sines);
  for (int plane = 1; plane < mesh.nplan; ++plane) {
    std::ranges::copy(cosines, mesh.coslat.begin() + plane * points);
    std::ranges::copy(sines, mesh.sinlat.begin() + plane * points);
  }
}

Vector pttoel(std::string name, const Vector& values, const FeMesh& mesh) {
  if (values.elm() != mesh.elm)
    fail({.fr = "PTTOEL (IXOR) : IELM = {I6} ELEMENT NON PREVU",
          .en = "PTTOEL (IXOR) : IELM = {I6} ELEMENT NOT AVAILABLE"},
         values.elm());
  Vector table = fixed_vector(std::move(name), per_element(mesh.elm), mesh, ixor_nbpel(mesh.elm, mesh.disc_table));
  for (int k = 0; k < table.columns(); ++k) ovbd<"X=Y">({.x = table.column(k), .y = values}, mesh.ikle.column(k));
  return table;
}

void set_element_geometry(FeMesh& mesh) {
  mesh.xel = local_coordinates("XEL", mesh.x, mesh);
  mesh.yel = local_coordinates("YEL", mesh.y, mesh);
  mesh.surfac = triangle_areas(mesh);
  if (mesh.elm == Discretisation::linear) mesh.surdet = geoelt(mesh);
}

void boundary_normals(FeMesh& mesh) {
  using enum Discretisation;
  MeshBoundary& boundary = mesh.boundary;
  boundary.lgseg = fixed_vector("LGSEG", per_boundary_segment, mesh);
  boundary.disbor = fixed_vector("DISBOR", per_boundary_segment, mesh);
  boundary.xsgbor = fixed_vector("XSGBOR", per_boundary_segment, mesh, 4);
  boundary.ysgbor = fixed_vector("YSGBOR", per_boundary_segment, mesh, 4);
  boundary.xnebor = fixed_vector("XNEBOR", boundary_linear, mesh, 2);
  boundary.ynebor = fixed_vector("YNEBOR", boundary_linear, mesh, 2);

  set_scaled_normals(mesh);
  parcom_boundary(boundary.lgseg, InterfaceMode::largest_magnitude, mesh);
  for (Vector* normal : {&boundary.xsgbor, &boundary.ysgbor})
    for (const int column : {SegmentNormal::starting_scaled, SegmentNormal::ending_scaled})
      parcom_boundary(normal->column(column), InterfaceMode::largest_magnitude, mesh);
  parcom_boundary(boundary.disbor, InterfaceMode::maximum, mesh);
  for (int k = 0; k < mesh.npbound; ++k) set_unit_normals(boundary, k);
}

}  // namespace quirval
