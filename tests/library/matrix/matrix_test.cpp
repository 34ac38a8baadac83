/*
 * Runs sparse matrix operations beside the same algebra on dense Eigen matrices and compares the
 * two. RandomMatrix draws element terms and also assembles them in full; an operation is applied
 * to the sparse half, its equal to the dense half, and acts_as multiplies both by a random vector.
 * for_every_layout and for_every_kind spread these checks over discretisations, storages and kinds
 * of diagonal and off-diagonal part. Other tests check refusals by their listing text, and mass
 * matrices, lumping and smoothing by sums known beforehand.
 */
#include "library/matrix/matrix.h"

#include <Eigen/Core>
#include <cmath>
#include <numeric>
#include <random>

#include "library/elements/vectors/vector.h"
#include "library/matrix/couplings.h"
#include "library/matrix/lumping.h"
#include "library/matrix/matvec.h"
#include "library/matrix/segment_assembly.h"
#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {
namespace {

using enum Discretisation;
using Dense = Eigen::MatrixXd;

// The frontal storage has the segment mode and differs from by_segment in its product option, so
// code that tests the mode alone treats the two alike.
constexpr MatrixStorage by_element{}, by_segment{.mode = StorageMode::by_segment},
    frontal{StorageMode::by_segment, ProductOption::frontal};
constexpr Rectangle small_basin{.nx = 3, .ny = 2, .jitter = 0.2, .shuffle = true};

// The generator is shared by all the calls and starts from the standard default seed. A run
// therefore repeats itself, but the values that a test gets depend on what was drawn before it.
// The range from -1 to 2 gives both signs and a mean of 0.5, so long sums do not tend to cancel.
void randomise(Vector& values) {
  static std::mt19937 generator;
  for (int k = 0; k < values.columns(); ++k)
    for (int i = 0; i < values.size(); ++i) values(i, k) = std::uniform_real_distribution(-1.0, 2.0)(generator);
}

Vector random_vector(Discretisation elm, const FeMesh& mesh) {
  Vector values = allvec("V", elm, mesh.disc_table);
  randomise(values);
  return values;
}

// Copies the values out, so the result keeps the state of the vector at the time of the call; the
// smoothing test relies on this for its field before smoothing. It reads size() numbers in a row,
// which suits vectors of one column.
Eigen::VectorXd dense(const Vector& values) { return Eigen::Map<const Eigen::VectorXd>(&values[0], values.size()); }

/// A matrix of random element terms, and the same assembled in full. Parts without values are filled with NaN.
struct RandomMatrix {
  // The order of the steps matters. Both parts are shaped and filled by element, assembled in
  // full, then moved to segments if asked. The NaN values and the final kinds come last, so
  // assembly and assex3 work on real numbers.
  RandomMatrix(const FeMesh& mesh, MatrixStorage storage, Discretisation rows, Discretisation cols,
               DiagonalKind diagonal = DiagonalKind::general, OffDiagonalKind rest = OffDiagonalKind::general)
      : sparse(new_matrix("A", rows, cols, by_element, mesh.disc_table)),
        full(Dense::Zero(random_vector(rows, mesh).size(), random_vector(cols, mesh).size())) {
    shape_diagonal(sparse, DiagonalKind::general, mesh);
    // A part that will end as zero is shaped as general for now, so that it has places to fill
    // with NaN.
    shape_off_diagonal(sparse, rest == OffDiagonalKind::zero ? OffDiagonalKind::general : rest, mesh);
    randomise(sparse.diag);
    randomise(sparse.offdiag);
    if (rest != OffDiagonalKind::zero) assemble(mesh);
    if (storage.mode == StorageMode::by_segment) store_by_segment(mesh, storage);

    // Assembly leaves the diagonal of full at zero, so DiagonalKind::zero needs no line of its
    // own.
    if (diagonal == DiagonalKind::general) full.diagonal() = dense(sparse.diag);
    if (diagonal == DiagonalKind::identity) full.diagonal().setOnes();
    // A kernel that reads a part which its kind declares to be without values brings NaN into its
    // result, and same then fails.
    if (diagonal != DiagonalKind::general) std::ranges::fill(sparse.diag, NAN);
    if (rest == OffDiagonalKind::zero) std::ranges::fill(sparse.offdiag, NAN);
    sparse.diag_kind = diagonal;
    sparse.offdiag_kind = rest;
  }

  // Adds each off-diagonal term at the pair of points that it couples, so a pair shared by two
  // elements gets the sum of both. Terms with i equal to j are left out because the diagonal is
  // stored per point, already assembled. The connectivity of the rows also numbers the columns, so
  // it must hold the nodes of the richer element of the two.
  void assemble(const FeMesh& mesh) {
    const ElementShape shape = element_shape(sparse, mesh);
    const IntVector& points = connectivity_of(sparse.elmlin, mesh);
    for (int e = 0; e < (lives_on_boundary(sparse.elmlin, mesh) ? mesh.neleb : mesh.nelem); ++e)
      for (int i = 0; i < shape.rows; ++i)
        for (int j = 0; j < shape.columns; ++j)
          if (i != j) full(points(e, i), points(e, j)) += sparse.offdiag(e, shape.term(i, j));
  }

  // assex3 takes source and target as two matrices, so the result is built apart and then replaces
  // sparse. The diagonal has one value per point in either storage and is copied as it is.
  void store_by_segment(const FeMesh& mesh, MatrixStorage storage) {
    Matrix target = new_matrix("A", sparse.elmlin, sparse.elmcol, storage, mesh.disc_table);
    assex3(target, sparse, mesh.segments, {}, mesh);
    target.diag = sparse.diag;
    sparse = target;
  }

  Matrix sparse;
  Dense full;
};

// The tolerance is relative: the difference may have 1e-13 of the expected norm. Where zeros are
// expected the result must be exactly zero, and a NaN fails because the comparison is false. Sizes
// come first, since Eigen cannot subtract matrices of different shapes.
testing::AssertionResult same(const Dense& actual, const Dense& expected) {
  if (actual.size() == expected.size() && (actual - expected).norm() <= 1e-13 * expected.norm())
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "\n" << actual.transpose() << "\ninstead of\n" << expected.transpose();
}

/// Whether the sparse matrix does to a random vector what the full one does.
testing::AssertionResult acts_as(const Matrix& sparse, const Dense& full, const FeMesh& mesh) {
  const Vector y = random_vector(sparse.elmcol, mesh);
  // x starts with random values on the richest discretisation, so the product must both replace
  // them and give x the size of the rows, or same fails.
  Vector x = random_vector(mesh.richest, mesh);
  matvec<"X=AY">({.x = x, .a = sparse, .y = y}, mesh);
  return same(dense(x), full * dense(y));
}

// Calls check 19 times: nine pairs in two storages, and linear/linear once more in the frontal
// one. Each call gets a mesh of its own, and the trace names the pair in case of failure.
void for_every_layout(const std::function<void(const FeMesh&, MatrixStorage, Discretisation, Discretisation)>& check) {
  const std::pair<Discretisation, Discretisation> pairs[] = {{linear, linear},
                                                             {linear, quasi_bubble},
                                                             {quasi_bubble, linear},
                                                             {quasi_bubble, quasi_bubble},
                                                             {linear, quadratic},
                                                             {quadratic, linear},
                                                             {quadratic, quadratic},
                                                             {prism, prism},
                                                             {cut_tetrahedron, cut_tetrahedron}};
  for (const auto& [rows, cols] : pairs)
    for (const MatrixStorage storage : {by_element, by_segment, frontal}) {
      // The larger enumerator is linear just when both are, so the frontal product is tried on
      // that pair alone.
      if (storage.product == ProductOption::frontal && std::max(rows, cols) != linear) continue;
      SCOPED_TRACE(testing::Message() << code_of(rows) << "/" << code_of(cols) << " storage " << int(storage.mode));
      // The mesh is made for the richer element of the pair, so that it has the points of both.
      // Three-dimensional pairs get three planes, that is two layers.
      const MeshRecipe recipe{.elm = std::max(rows, cols), .nplan = dimens(rows) == 3 ? 3 : 1, .storage = storage};
      check(rectangle_mesh(small_basin, recipe), storage, rows, cols);
    }
}

void for_every_kind(bool square, const std::function<void(DiagonalKind, OffDiagonalKind)>& check) {
  for (const auto diagonal : {DiagonalKind::general, DiagonalKind::identity, DiagonalKind::zero})
    for (const auto rest : {OffDiagonalKind::general, OffDiagonalKind::symmetric, OffDiagonalKind::zero}) {
      SCOPED_TRACE(testing::Message() << "kinds " << char(diagonal) << char(rest));
      // A rectangular matrix cannot be symmetric, so it gets six of the nine combinations.
      if (square || rest != OffDiagonalKind::symmetric) check(diagonal, rest);
    }
}

TEST(Matvec, EqualsTheDenseProduct) {
  for_every_layout([](const FeMesh& mesh, MatrixStorage storage, Discretisation rows, Discretisation cols) {
    for_every_kind(rows == cols, [&](DiagonalKind diagonal, OffDiagonalKind rest) {
      const RandomMatrix a(mesh, storage, rows, cols, diagonal, rest);
      const Vector y = random_vector(cols, mesh), z = random_vector(rows, mesh);
      Vector x = random_vector(mesh.richest, mesh);
      // A product without X on its right side must overwrite: one read of the old values would
      // bring NaN into the result.
      std::ranges::fill(x, NAN);
      matvec<"X=-AY">({.x = x, .a = a.sparse, .y = y}, mesh);
      EXPECT_TRUE(same(dense(x), -a.full * dense(y)));
      x = z;
      matvec<"X=X+CAY">({.x = x, .a = a.sparse, .y = y, .c = 0.3}, mesh);
      EXPECT_TRUE(same(dense(x), dense(z) + 0.3 * a.full * dense(y)));
      // The transposed product has one value per column of A. x therefore starts from y, and z,
      // which lives on the rows, becomes the operand.
      x = y;
      matvec<"X=X-TAY">({.x = x, .a = a.sparse, .y = z}, mesh);
      EXPECT_TRUE(same(dense(x), dense(y) - a.full.transpose() * dense(z)));
      if (rows != cols) return;
      x = y;
      // x is operand and result at once. A product that wrote straight into x would read values it
      // has already replaced; y keeps the operand for the dense side. This needs equal
      // discretisations, hence the return above.
      matvec<"X=AY">({.x = x, .a = a.sparse, .y = x}, mesh);
      EXPECT_TRUE(same(dense(x), a.full * dense(y)));
    });
  });
}

TEST(Matvec, EqualsTheDenseProductOnTheBoundary) {
  const FeMesh mesh = rectangle_mesh(small_basin);
  for_every_kind(true, [&](DiagonalKind diagonal, OffDiagonalKind rest) {
    const RandomMatrix a(mesh, by_element, boundary_linear, boundary_linear, diagonal, rest);
    const Vector y = random_vector(boundary_linear, mesh), z = random_vector(boundary_linear, mesh);
    Vector x = z;
    matvec<"X=-TAY">({.x = x, .a = a.sparse, .y = y}, mesh);
    EXPECT_TRUE(same(dense(x), -a.full.transpose() * dense(y)));
    x = z;
    matvec<"X=X+CAY">({.x = x, .a = a.sparse, .y = y, .c = 0.3}, mesh);
    EXPECT_TRUE(same(dense(x), dense(z) + 0.3 * a.full * dense(y)));
  });
}

TEST(Assex3, RefusesElementsOfALowerDimensionThanTheMesh) {
  const FeMesh base = rectangle_mesh(small_basin);
  const FeMesh mesh = rectangle_mesh(small_basin, {.elm = prism, .nplan = 3});
  const RandomMatrix triangles(base, by_element, linear, linear);
  // The target and the segments belong to a prism mesh, while the terms come from triangles of its
  // base. Both codes in the message are 11, that of linear.
  Matrix target = new_matrix("A", linear, linear, by_segment, mesh.disc_table);
  EXPECT_TRUE(
      stops_with("IELM1 =     11 IELM2 =     11", [&] { assex3(target, triangles.sparse, mesh.segments, {}, mesh); }));
}

TEST(Om, EqualsDenseAlgebra) {
  for_every_layout([](const FeMesh& mesh, MatrixStorage storage, Discretisation rows, Discretisation cols) {
    for_every_kind(rows == cols, [&](DiagonalKind diagonal, OffDiagonalKind rest) {
      // start is general in both parts, so a matrix n of any kind can be added to it.
      const RandomMatrix n(mesh, storage, rows, cols, diagonal, rest), start(mesh, storage, rows, cols);
      Matrix m = start.sparse;
      om<"M=M+CN">({.m = m, .n = n.sparse, .c = -0.7}, mesh);
      EXPECT_TRUE(acts_as(m, start.full - 0.7 * n.full, mesh));
      om<"M=N">({.m = m, .n = n.sparse}, mesh);
      // m is both operand and result. If n has an identity diagonal, the scaled one is 2.5
      // everywhere, so it can no longer count as an identity.
      om<"M=CN">({.m = m, .n = m, .c = 2.5}, mesh);
      EXPECT_TRUE(acts_as(m, 2.5 * n.full, mesh));
      if (rest == OffDiagonalKind::zero) return;
      // M=N has made the off-diagonal part of m symmetric, and adding a general matrix to such an
      // M is refused. M=X(M) turns it into a general one first.
      if (rest == OffDiagonalKind::symmetric) om<"M=X(M)">({.m = m}, mesh);
      om<"M=M+N">({.m = m, .n = start.sparse}, mesh);
      EXPECT_TRUE(acts_as(m, 2.5 * n.full + start.full, mesh));
    });

    const RandomMatrix a(mesh, storage, rows, cols);
    const Vector left = random_vector(rows, mesh), right = random_vector(cols, mesh);
    Matrix m = a.sparse;
    // M=DM multiplies row i by left(i) and M=MD column j by right(j), so a term ends as left(i) *
    // a(i, j) * right(j).
    om<"M=DM">({.m = m, .d = left}, mesh);
    om<"M=MD">({.m = m, .d = right}, mesh);
    const Dense scaled = dense(left).asDiagonal() * a.full * dense(right).asDiagonal();
    EXPECT_TRUE(acts_as(m, scaled, mesh));
    // Transposes of rectangular matrices are checked in element storage; in segment storage the
    // check ends here.
    if (rows != cols && storage.mode == StorageMode::by_segment) return;
    // For rows linear and columns quasi_bubble, M becomes quasi_bubble/linear. It must take over
    // the swapped discretisations too, because acts_as chooses its operand by sparse.elmcol.
    om<"M=TN">({.m = m, .n = a.sparse}, mesh);
    EXPECT_TRUE(acts_as(m, a.full.transpose(), mesh));
    if (rows != cols) return;
    m = a.sparse;
    // left scales both sides here, so it needs a value for each row and each column, which a
    // square matrix grants. M=M+D then changes the diagonal alone.
    om<"M=DMD">({.m = m, .d = left}, mesh);
    om<"M=M+D">({.m = m, .d = right}, mesh);
    Dense expected = dense(left).asDiagonal() * a.full * dense(left).asDiagonal();
    expected.diagonal() += dense(right);
    EXPECT_TRUE(acts_as(m, expected, mesh));
    if (rows != linear) return;
    // These three operations add to what the steps above left in m, so expected is carried on and
    // not rebuilt. A step added or removed here needs its dense equal below.
    om<"M=M-DN">({.m = m, .n = a.sparse, .d = left}, mesh);
    om<"M=M-ND">({.m = m, .n = a.sparse, .d = right}, mesh);
    om<"M=M+CTN">({.m = m, .n = a.sparse, .c = 3}, mesh);
    expected += 3 * a.full.transpose() - dense(left).asDiagonal() * a.full - a.full * dense(right).asDiagonal();
    EXPECT_TRUE(acts_as(m, expected, mesh));
  });
}

TEST(Om, AddsAMatrixOfTheBoundary) {
  const std::pair<Discretisation, Discretisation> pairs[] = {{linear, boundary_linear},
                                                             {quasi_bubble, boundary_linear},
                                                             {quadratic, boundary_quadratic},
                                                             {prism, lateral_quadrilateral},
                                                             {cut_tetrahedron, lateral_triangle}};
  for (const auto& [elm, side] : pairs)
    for (const MatrixStorage storage : {by_element, by_segment}) {
      const bool layered = dimens(elm) == 3;
      if (layered && storage.mode == StorageMode::by_segment) continue;
      SCOPED_TRACE(testing::Message() << code_of(elm) << " storage " << int(storage.mode));
      const FeMesh mesh = rectangle_mesh(small_basin, {.elm = elm, .nplan = layered ? 3 : 1, .storage = storage});
      RandomMatrix m(mesh, storage, elm, elm);
      const RandomMatrix n(mesh, by_element, side, side);
      om<"M=M+N">({.m = m.sparse, .n = n.sparse}, mesh);
      om<"M=M+TN">({.m = m.sparse, .n = n.sparse}, mesh);
      // n.full is numbered by boundary points and m.full by mesh points; nbor leads from the first
      // to the second. Both n(i, j) and n(j, i) are added, one for M=M+N and one for M=M+TN.
      for (int i = 0; i < n.full.rows(); ++i)
        for (int j = 0; j < n.full.cols(); ++j)
          m.full(mesh.boundary.nbor[i], mesh.boundary.nbor[j]) += n.full(i, j) + n.full(j, i);
      EXPECT_TRUE(acts_as(m.sparse, m.full, mesh));
    }
}

TEST(Om, AddsAMatrixOfTheBaseOnTheFloorAndTheSurface) {
  const FeMesh base = rectangle_mesh(small_basin);
  const RandomMatrix n(base, by_element, linear, linear);
  for (const Discretisation elm : {prism, cut_tetrahedron}) {
    const FeMesh mesh = rectangle_mesh(small_basin, {.elm = elm, .nplan = 3});
    RandomMatrix m(mesh, by_element, elm, elm);
    om<"M=M+NF">({.m = m.sparse, .n = n.sparse}, mesh);
    om<"M=M+TNS">({.m = m.sparse, .n = n.sparse}, mesh);
    // Points are numbered plane by plane from the floor up. With 4 x 3 = 12 points in the base and
    // three planes, the floor has rows 0 to 11 and the surface rows 24 to 35, hence the two corner
    // blocks. The base and the layered mesh must number the points of a plane alike.
    m.full.topLeftCorner(base.npoin, base.npoin) += n.full;
    m.full.bottomRightCorner(base.npoin, base.npoin) += n.full.transpose();
    EXPECT_TRUE(acts_as(m.sparse, m.full, mesh)) << code_of(elm);
  }
}

TEST(Om, RefusesWhatWouldBreakTheSymmetry) {
  const FeMesh mesh = rectangle_mesh(small_basin);
  RandomMatrix m(mesh, by_element, linear, linear, DiagonalKind::general, OffDiagonalKind::symmetric);
  const RandomMatrix n(mesh, by_element, linear, linear);
  const Vector d = random_vector(linear, mesh);
  EXPECT_TRUE(stops_with("TYPEXM = S DOES NOT GO", [&] { om<"M=M+N">({.m = m.sparse, .n = n.sparse}, mesh); }));
  // Scaling the rows alone turns the equal terms a(i, j) and a(j, i) into d(i) * a(i, j) and d(j)
  // * a(j, i), which differ. Adding the general n above would break the symmetry in the same way.
  EXPECT_TRUE(stops_with("M=DM NOT AVAILABLE IF M SYMMETRIC", [&] { om<"M=DM">({.m = m.sparse, .d = d}, mesh); }));
}

TEST(Om, RefusesToGeneraliseAGeneralMatrix) {
  struct Case {
    Discretisation elm;
    MatrixStorage storage;
    Language language;
    std::string_view text;
  };
  // Each kernel reports under its own name, and the blanks around the colons vary between kernels
  // and languages. They are part of the expected text and must not be made uniform.
  const Case cases[] = {
      {linear, by_element, Language::french, "OM1111 (IXOR) : MATRICE DEJA NON SYMETRIQUE :Q"},
      {boundary_linear, by_element, Language::french, "OM0101 (IXOR) : MATRICE DEJA NON SYMETRIQUE : Q"},
      {linear, by_element, Language::english, "OM1111 (IXOR) : MATRIX ALREADY NON SYMMETRICAL: Q"},
      {linear, by_segment, Language::english, "OMSEG (IXOR): MATRIX ALREADY NON SYMMETRICAL: Q"},
      {linear, by_segment, Language::french, "OMSEG (IXOR) : MATRICE DEJA NON SYMETRIQUE : Q"},
  };
  for (const Case& row : cases) {
    const FeMesh mesh = rectangle_mesh(small_basin, {.storage = row.storage});
    Matrix m = RandomMatrix(mesh, row.storage, row.elm, row.elm).sparse;
    EXPECT_TRUE(stops_with(
        row.text, [&] { om<"M=X(M)">({.m = m}, mesh); }, row.language));
  }
}

TEST(Om, NamesThePairsThatNoKernelTakes) {
  const FeMesh mesh = rectangle_mesh(small_basin, {.elm = quasi_bubble});
  // In the messages 1 is boundary_linear, 11 linear and 12 quasi_bubble. The odd matrix is thus
  // 1/11, m is 12/11, and n is 11/12, the pair of m the other way round.
  Matrix odd = new_matrix("ODD", boundary_linear, linear, by_element, mesh.disc_table);
  Matrix m = RandomMatrix(mesh, by_element, quasi_bubble, linear).sparse;
  const Matrix n = RandomMatrix(mesh, by_element, linear, quasi_bubble).sparse;
  // A pair of M that no kernel has: its storages are told, not N.
  EXPECT_TRUE(stops_with("IELM1 =      1 IELM2 =     11\n AND STORAGES   M  :      1 STON  :      1",
                         [&] { om<"M=M+N">({.m = odd, .n = n}, mesh); }));
  // M's pair is known, N's is not among those that it takes.
  EXPECT_TRUE(stops_with("IELN1 =     11 IELN2 =     12", [&] { om<"M=M+N">({.m = m, .n = n}, mesh); }));
}

TEST(Matrix, LumpedMassesSumToTheAreaAndThePerimeter) {
  for (const Discretisation elm : {linear, quasi_bubble, quadratic})
    for (const MatrixStorage storage : {by_element, by_segment}) {
      const FeMesh mesh = rectangle_mesh(island_basin, {.elm = elm, .storage = storage});
      Matrix mass = new_matrix("MASS", elm, elm, storage, mesh.disc_table);
      Vector sums = random_vector(elm, mesh);
      matrix<"M=N">(mass, "MATMAS", elm, elm, {}, mesh);
      lump(sums, mass, mesh);
      // The basis functions add up to one everywhere, so the terms of the mass matrix sum to the
      // integral of 1, the area of 56. sums held random values before, so lump must replace them.
      EXPECT_NEAR(dense(sums).sum(), 56, 1e-12);

      const Vector one = sample(mesh, linear, [](double, double) { return 1.0; });
      // ielbor leads from an element to that of its boundary. With f equal to one, the terms added
      // are a mass matrix of the boundary and sum to its length, 40.
      matrix<"M=M+N">(mass, "FMATMA", ielbor(elm), ielbor(elm), {.f = one}, mesh);
      lump(sums, mass, mesh);
      EXPECT_NEAR(dense(sums).sum(), 56 + 40, 1e-12);
    }
}

TEST(Matrix, WeightedGradientsAgreeWithTheirVectorUnderAMask) {
  for (const MatrixStorage storage : {by_element, by_segment}) {
    const FeMesh mesh = rectangle_mesh(island_basin, {.storage = storage});
    const Vector f = random_vector(linear, mesh), u = random_vector(linear, mesh), v = random_vector(linear, mesh);
    // The value 0.4 tells a mask that weights the terms from one that merely switches them on and
    // off.
    const Vector mask = sample(mesh, per_triangle, [](double x, double) { return x < 3 ? 0.0 : x < 7 ? 0.4 : 1.0; });
    Matrix a = new_matrix("A", linear, linear, storage, mesh.disc_table);
    Vector product = f, expected = f;
    matrix<"M=N">(a, "MATFGR         X", linear, linear, {.f = f, .maskel = mask}, mesh);
    matvec<"X=AY">({.x = product, .a = a, .y = u}, mesh);
    // The same matrix is filled again for the other direction, so its product with u has to be
    // taken before this line. X=X+AY then adds the part of v to it.
    matrix<"M=N">(a, "MATFGR         Y", linear, linear, {.f = f, .maskel = mask}, mesh);
    matvec<"X=X+AY">({.x = product, .a = a, .y = v}, mesh);
    // xmul is -1 because this vector has the opposite sign to the sum of the two matrix products.
    vector(expected, '=', "HUGRADP", linear, {.xmul = -1, .f = f, .u = u, .v = v, .maskel = mask}, mesh);
    EXPECT_TRUE(same(dense(product), dense(expected)));
  }
}

TEST(MassSmoothing, KeepsAConstantAndTheIntegral) {
  const FeMesh mesh = rectangle_mesh(island_basin);
  SmoothingWorkspace work;
  Vector rough = random_vector(linear, mesh), basis = rough;
  Vector constant = sample(mesh, linear, [](double, double) { return 3.5; });
  // Each value of basis is the integral of one basis function, so its scalar product with a field
  // is the integral of that field, which smoothing must keep.
  vector(basis, '=', "MASBAS", linear, {}, mesh);
  const Eigen::VectorXd before = dense(rough);
  mass_smoothing(rough, 3, mesh, work);
  mass_smoothing(constant, 3, mesh, work);
  EXPECT_NEAR(dense(basis).dot(dense(rough)), dense(basis).dot(before), 1e-12);
  // A smoothing that changed nothing would pass the other two checks; the range, cut to less than
  // 70 %, shows that it did its work.
  EXPECT_LT(dense(rough).maxCoeff() - dense(rough).minCoeff(), 0.7 * (before.maxCoeff() - before.minCoeff()));
  for (const double value : constant) EXPECT_NEAR(value, 3.5, 1e-12);
}

TEST(Matvec, EqualsTheDenseTransposedProductOnTheBoundaryInEitherStorage) {
  for (const MatrixStorage storage : {by_element, by_segment}) {
    const FeMesh mesh = rectangle_mesh(small_basin, {.storage = storage});
    for_every_kind(true, [&](DiagonalKind diagonal, OffDiagonalKind rest) {
      // The matrix is stored by element in both rounds. What changes is the storage that the mesh
      // is built for, and the boundary products must give the dense result with either.
      const RandomMatrix a(mesh, by_element, boundary_linear, boundary_linear, diagonal, rest);
      EXPECT_TRUE(acts_as(a.sparse, a.full, mesh));
      Vector x = random_vector(boundary_linear, mesh);
      const Vector z = x, y = random_vector(boundary_linear, mesh);
      matvec<"X=X+TAY">({.x = x, .a = a.sparse, .y = y}, mesh);
      EXPECT_TRUE(same(dense(x), dense(z) + a.full.transpose() * dense(y)));
    });
  }
}

TEST(Matvec, RefusesAnOperandOfTheWrongDiscretisation) {
  const FeMesh mesh = rectangle_mesh(small_basin, {.elm = quasi_bubble});
  const Matrix a = RandomMatrix(mesh, by_element, linear, quasi_bubble).sparse;
  // a is linear/quasi_bubble, 11/12, so A needs an operand on 12 and its transpose one on 11. Each
  // of these vectors is given below to the product that it does not fit.
  const Vector on_rows = random_vector(linear, mesh), on_columns = random_vector(quasi_bubble, mesh);
  Vector x = random_vector(quasi_bubble, mesh);
  struct Case {
    Language language;
    bool transposed;
    std::string_view text;
  };
  const Case cases[] = {
      {Language::english, false, "A AND Y INCOMPATIBLE  :     11      12 AND     11"},
      {Language::english, true,
       "A AND Y INCOMPATIBLE  :     11      12 AND     12\n BECAUSE THE TRANSPOSED OF A IS USED"},
      {Language::french, false, "A ET Y INCOMPATIBLES  :     11      12 ET     11"},
      {Language::french, true,
       "A ET Y INCOMPATIBLES :     11      12 ET     12\n POUR UNE OPERATION SUR LA TRANSPOSEE DE A"},
  };
  for (const Case& row : cases)
    EXPECT_TRUE(stops_with(
        row.text,
        [&] {
          if (row.transposed)
            matvec<"X=TAY">({.x = x, .a = a, .y = on_columns}, mesh);
          else
            matvec<"X=AY">({.x = x, .a = a, .y = on_rows}, mesh);
        },
        row.language));
}

TEST(Lump, SumsTheRows) {
  for_every_layout([](const FeMesh& mesh, MatrixStorage storage, Discretisation rows, Discretisation cols) {
    if (rows != cols) return;
    const RandomMatrix a(mesh, storage, rows, cols);
    // sums starts on the richest discretisation with random values, so lump must set both its size
    // and its contents.
    Vector sums = random_vector(mesh.richest, mesh);
    lump(sums, a.sparse, mesh, 0.5);
    EXPECT_TRUE(same(dense(sums), 0.5 * a.full.rowwise().sum()));
  });
}

TEST(Matrix, AMaskedElementAddsNothing) {
  for (const MatrixStorage storage : {by_element, by_segment}) {
    SCOPED_TRACE(int(storage.mode));
    const FeMesh mesh = rectangle_mesh(small_basin, {.storage = storage});
    constexpr int alive = 3;
    // The random values serve to shape the vector and are overwritten at once.
    Vector mask = random_vector(per_triangle, mesh);
    std::ranges::fill(mask, 0.0);
    mask[alive] = 0.4;
    Matrix mass = new_matrix("MASS", linear, linear, storage, mesh.disc_table);
    matrix<"M=N">(mass, "MATMAS", linear, linear, {.maskel = mask}, mesh);
    // The mass matrix of a triangle of area S is S/12 on its couplings and S/6 on its diagonal.
    Dense expected = Dense::Zero(mesh.npoin, mesh.npoin);
    // One triangle contributes, so each pair of its points is met once and plain assignment is
    // enough.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        expected(mesh.ikle(alive, i), mesh.ikle(alive, j)) = 0.4 * mesh.surfac[alive] / (i == j ? 6 : 12);
    EXPECT_TRUE(acts_as(mass, expected, mesh));
    // A mass matrix is its own transpose, so adding it transposed doubles the result, and the
    // masked triangles must again stay out.
    matrix<"M=M+TN">(mass, "MATMAS", linear, linear, {.maskel = mask}, mesh);
    EXPECT_TRUE(acts_as(mass, 2 * expected, mesh));
  }
}

TEST(MassSmoothing, GivesZeroWhereEveryElementIsMasked) {
  const FeMesh mesh = rectangle_mesh(island_basin);
  const Vector mask = sample(mesh, per_triangle, [](double x, double) { return x < 3 ? 0.0 : 1.0; });
  Vector field = sample(mesh, linear, [](double, double) { return 2.0; });
  SmoothingWorkspace work;
  mass_smoothing(field, 2, mesh, work, {.inputs = {.maskel = mask}});
  std::vector<bool> alive(mesh.npoin, false);
  for (int e = 0; e < mesh.nelem; ++e)
    for (int k = 0; k < 3; ++k) alive[mesh.ikle(e, k)] = alive[mesh.ikle(e, k)] || mask[e] > 0;
  // On that edge the constant must still come back as 2.0, so masked triangles have to be missing
  // from the weights as well as from the sums. Where no triangle is left both would be zero, and
  // the field must be 0, not the NaN of 0 / 0.
  for (int i = 0; i < mesh.npoin; ++i) EXPECT_NEAR(field[i], alive[i] ? 2.0 : 0.0, 1e-12) << "point " << i;
}

}  // namespace
}  // namespace quirval::test
