/*
 * Runs the vector operations, whose formula is a compile-time string such as "X=Y+Z", on small
 * vectors over two triangles and compares the values with plain arithmetic. apply_code and row
 * wrap each code in a function of one common signature, so that a loop at run time can go through
 * the whole list. The other tests cover what surrounds the formulas: changes of element type and
 * column count, guarded divisions, index maps, blocks, misfits that must stop the run, and the
 * room reserved in matrices.
 */
#include "library/objects/vector_ops.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/objects/matrix.h"
#include "library/objects/sums.h"
#include "support/listing_capture.h"

namespace quirval::test {
namespace {

using enum Discretisation;

/// The unit square in two triangles.
const DiscTable square = fill_disc_table({.npoin = 4, .npbound = 4, .nelem = 2, .nsegbound = 4});

Vector filled(const char* name, Discretisation elm, double value, int columns = 1) {
  Vector vector = allvec(name, elm, square, columns);
  vector.fill(value);
  return vector;
}

// Passes only the operands that the code reads. The first matching branch wins, so the tests that
// include C come before those without it; otherwise "X=CYZ" would be called without its constant.
template <OperationCode code>
void apply_code(Vector& x, [[maybe_unused]] const Vector& y, [[maybe_unused]] const Vector& z,
                [[maybe_unused]] double c) {
  // clang-format off
  if constexpr (code.reads('Z') && code.reads('C')) os<code>({.x = x, .y = y, .z = z, .c = c});
  else if constexpr (code.reads('Z'))               os<code>({.x = x, .y = y, .z = z});
  else if constexpr (code.reads('Y') && code.reads('C')) os<code>({.x = x, .y = y, .c = c});
  else if constexpr (code.reads('Y'))               os<code>({.x = x, .y = y});
  else if constexpr (code.reads('C'))               os<code>({.x = x, .c = c});
  else                                              os<code>({.x = x});
  // clang-format on
}

struct CodeRow {
  std::string code;
  void (*apply)(Vector&, const Vector&, const Vector&, double);
  double expected;
};

template <OperationCode code>
CodeRow row(double expected) {
  return {std::string(code.view()), apply_code<code>, expected};
}

// Expected results in ordinary arithmetic. "X=ABS(Y)" expects y itself and therefore needs a
// positive y; "X=YIFZ<C" leaves x as it was where z is not below c.
std::vector<CodeRow> all_codes(double x, double y, double z, double c) {
  // clang-format off
  return {row<"X=C">(c), row<"X=0">(0), row<"X=Y">(y), row<"X=+Y">(y), row<"X=-Y">(-y), row<"X=1/Y">(1 / y),
          row<"X=Y+Z">(y + z), row<"X=Y-Z">(y - z), row<"X=YZ">(y * z), row<"X=-YZ">(-y * z), row<"X=XY">(x * y),
          row<"X=X+YZ">(x + y * z), row<"X=X-YZ">(x - y * z), row<"X=CXY">(c * x * y), row<"X=CYZ">(c * y * z),
          row<"X=CXYZ">(c * x * y * z), row<"X=X+CYZ">(x + c * y * z), row<"X=Y/Z">(y / z), row<"X=CY/Z">(c * y / z),
          row<"X=CXY/Z">(c * x * y / z), row<"X=X+CY/Z">(x + c * y / z), row<"X=X+Y">(x + y), row<"X=X-Y">(x - y),
          row<"X=CX">(c * x), row<"X=CY">(c * y), row<"X=Y+CZ">(y + c * z), row<"X=X+CY">(x + c * y),
          row<"X=SQR(Y)">(std::sqrt(y)), row<"X=ABS(Y)">(y), row<"X=N(Y,Z)">(std::hypot(y, z)), row<"X=Y+C">(y + c),
          row<"X=X+C">(x + c), row<"X=Y**C">(std::pow(y, c)), row<"X=COS(Y)">(std::cos(y)),
          row<"X=SIN(Y)">(std::sin(y)), row<"X=ATN(Y)">(std::atan(y)), row<"X=A(Y,Z)">(std::atan2(y, z)),
          row<"X=+(Y,C)">(std::max(y, c)), row<"X=-(Y,C)">(std::min(y, c)), row<"X=+(Y,Z)">(std::max(y, z)),
          row<"X=-(Y,Z)">(std::min(y, z)), row<"X=YIFZ<C">(z < c ? y : x), row<"X=C(Y-Z)">(c * (y - z))};
  // clang-format on
}

TEST(Operations, EveryCodeGivesItsFormulaAlsoWhenXIsY) {
  for (const bool aliased : {false, true}) {
    // The two values take both branches of "X=YIFZ<C" with c = 1.1: -0.6 is below it and copies Y,
    // 2.9 is not and keeps X.
    const double z_value = aliased ? 2.9 : -0.6;
    for (const auto& [code, apply, expected] : all_codes(1.3, aliased ? 1.3 : 0.7, z_value, 1.1)) {
      // Each code overwrites X, so it is built afresh for each row of the list.
      Vector x = filled("X", linear, 1.3);
      const Vector y = filled("Y", linear, 0.7);
      apply(x, aliased ? x : y, filled("Z", linear, z_value), 1.1);
      // The tolerance is relative, about two machine epsilons of a double. For "X=0" it is zero,
      // so that result must be exact.
      for (const double value : x) EXPECT_NEAR(value, expected, 4.5e-16 * std::abs(expected)) << code;
    }
  }
}

TEST(Operations, ColumnsOfDifferentRoomLineUp) {
  Vector x = filled("X", quadratic, 1.0, 2);
  Vector y = filled("Y", linear, 2.0, 2);
  y(3, 1) = 5.0;
  os<"X=X+Y">({.x = x, .y = y});
  // X has room for 9 points per column but takes the type of Y. The sum then covers 4 points in 2
  // columns: seven values of 1 + 2 and one of 1 + 5.
  EXPECT_EQ(x.elm(), linear);
  EXPECT_EQ(x(3, 1), 6.0);
  EXPECT_EQ(ixor_sum(x), 7 * 3.0 + 6.0);

  // The single column has room for 9 values, enough for the 2 columns of 4 that Y brings, so X
  // ends up with two columns.
  Vector one_long_column = filled("LONG", quadratic, 0.0);
  os<"X=Y">({.x = one_long_column, .y = y});
  EXPECT_EQ(one_long_column(3, 1), 5.0);
}

// The formula starts from X = 10 with C = 2, so a divisor of 0.25 gives 10 + 2 / 0.25 = 18 without
// a guard. Under replace, the 7 takes the place of the whole result and is not added to X.
TEST(Operations, GuardsActAtADivisorEqualToTheCriterion) {
  const auto quotient = [](DivOption option, double numerator, double divisor) {
    Vector x = filled("X", linear, 10.0);
    os<"X=X+CY/Z">({.x = x, .y = filled("Y", linear, numerator), .z = filled("Z", linear, divisor), .c = 2.0},
                   {.option = option, .replacement = 7.0, .criterion = 0.25});
    return x[0];
  };
  EXPECT_EQ(quotient(DivOption::unguarded, 1.0, 0.25), 18.0);
  EXPECT_EQ(quotient(DivOption::replace, 1.0, 0.25), 7.0);
  EXPECT_EQ(quotient(DivOption::replace, 1.0, 0.5), 14.0);
  // A negative divisor keeps its sign, 10 - 2 / 0.25 = 2, while negative zero is raised to +0.25
  // and gives 18.
  EXPECT_EQ(quotient(DivOption::limit_divisor, 1.0, -0.25), 2.0);
  EXPECT_EQ(quotient(DivOption::limit_divisor, 1.0, -0.0), 18.0);
  // The plain formula would give 10 + 0.2 / 0.25 = 10.8. The replacement 7 shows that this option
  // also looks at the size of the numerator.
  EXPECT_EQ(quotient(DivOption::limit_divisor, 0.1, 0.25), 7.0);
  EXPECT_TRUE(stops_with("DIVIDE BY ZERO AT POINT      1", [&] { quotient(DivOption::stop, 1.0, 0.25); }));
}

TEST(Operations, BoundsReplaceNotANumber) {
  std::vector values{-1.0, std::nan(""), 0.5, 3.0};
  bound_vector(values, {.min = 0.0, .max = 1.0});
  // The NaN ends at the lower bound; a value already inside the range is kept.
  EXPECT_EQ(values, (std::vector{0.0, 0.0, 0.5, 1.0}));
}

TEST(Operations, MapsGatherAndAccumulate) {
  std::vector domain{1.0, 2.0, 3.0};
  std::vector boundary{0.0, 0.0, 0.0};
  const std::vector map{2, 0, 2};
  ovbd<"X=CY">({.x = boundary, .y = domain, .c = 10.0}, map);
  // The gather leaves {30, 10, 30} in boundary. Point 2 appears twice in the map and must receive
  // both contributions: 3 + 30 + 30 = 63.
  ovdb<"X=X+Y">({.x = domain, .y = boundary}, map);
  EXPECT_EQ(domain, (std::vector{11.0, 2.0, 63.0}));
}

TEST(Operations, BlocksGoMemberByMember) {
  Vector depth = filled("H", linear, 2.0);
  Vector velocity = filled("U", quadratic, 3.0);
  const Block state("STATE", {&depth, &velocity});
  Block copies = allblo("COPIES");
  ixor_allvec_in_block(copies, 2, allvec("T", quadratic, square));
  os<"X=CY">({.x = copies, .y = state, .c = 2.0});
  EXPECT_EQ(copies[1].name, "T2");
  // The first copy holds 4.0 and has become linear, so it counts 4 points of 4 * 2; the second
  // holds 6.0 on 9 points of 6 * 3.
  EXPECT_EQ(dots(copies, state), 4 * 8.0 + 9 * 18.0);
}

TEST(Operations, MisfitsStopTheRun) {
  Vector small = filled("SMALL", linear, 1.0);
  Vector wide = filled("WIDE", linear, 1.0, 2);
  Vector pinned = allvec("PINNED", quadratic, square, 1, AllocStatus::fixed);
  const Vector rich = filled("RICH", quadratic, -1.0);
  EXPECT_TRUE(stops_with("MAXIMUM SIZE", [&] { os<"X=Y">({.x = small, .y = rich}); }));
  // A vector with fixed allocation may not change its element type, even though the 4 values of
  // SMALL would fit in its 9.
  EXPECT_TRUE(stops_with("FORBIDDEN ON PINNED", [&] { os<"X=Y">({.x = pinned, .y = small}); }));
  EXPECT_TRUE(stops_with("DIFFERENT TYPES", [&] { os<"X=YZ">({.x = wide, .y = small, .z = rich}); }));
  EXPECT_TRUE(stops_with("MEMORY IN: SMALL", [&] { os<"X=Y">({.x = wide, .y = small}); }));
  // Y is -1 here, and its power 0.5 is not a real number.
  EXPECT_TRUE(stops_with("Y**C FORBIDDEN", [&] { os<"X=Y**C">({.x = pinned, .y = rich, .c = 0.5}); }));
  EXPECT_TRUE(stops_with("IXOR_NBPTS: WRONG ARGUMENT", [] { ixor_nbpts(Discretisation{82}, square); }));
}

TEST(NewMatrix, HasRoomForEveryCoupling) {
  const auto terms = [](Discretisation rows, Discretisation columns, StorageMode mode, OffDiagonalKind kind) {
    const Matrix matrix = new_matrix("A", rows, columns, {.mode = mode}, square, DiagonalKind::general, kind);
    return matrix.offdiag.size() * matrix.offdiag.columns();
  };
  EXPECT_EQ(terms(linear, linear, StorageMode::by_element, OffDiagonalKind::symmetric), 2 * 3);
  EXPECT_EQ(terms(linear, quasi_bubble, StorageMode::by_element, OffDiagonalKind::general), 2 * 9);
  EXPECT_EQ(terms(linear, linear, StorageMode::by_segment, OffDiagonalKind::general), 2 * 5);
  // Each of the 5 segments couples its two ends with each other and with its middle, 4 terms. Each
  // of the 2 triangles adds 3 terms between a corner and the middle of the opposite side.
  EXPECT_EQ(terms(linear, quadratic, StorageMode::by_segment, OffDiagonalKind::general), 4 * 5 + 3 * 2);
}

}  // namespace
}  // namespace quirval::test
