/*
 * Holds what the field operations need beside their loops: the checks that come before a loop, the
 * messages that stop a run, and clipping between bounds. For a code that reads Y,
 * `apply_to_vector` calls `match_structures` first, so that X has its final shape before a column
 * is taken. Clipping goes back through `ov` in place.
 */
#include "library/objects/vector_ops.h"

#include "frame/stop.h"

namespace quirval {
namespace {

[[noreturn]] void refuse_unlike(const FeObject& y, int y_code, const FeObject& z, int z_code) {
  fail({.fr = "OS (IXOR) : TYPES DIFFERENTS POUR {A6} ({I2}) ET {A6} ({I2})",
        .en = "OS (IXOR) : DIFFERENT TYPES FOR {A6} ({I2}) AND {A6} ({I2})"},
       y.name, y_code, z.name, z_code);
}

[[noreturn]] void refuse_short(const FeObject& operand) {
  fail({.fr = "OS (IXOR) : DEPASSEMENT DE MEMOIRE SUR : {A6}", .en = "OS (IXOR) : BEYOND ALLOWED MEMORY IN: {A6}"},
       operand.name);
}

}  // namespace

// The test is negated so that not-a-number is refused along with negative values; zero passes.
double checked_power(double y, double c) {
  if (!(y >= 0.0)) fail({.fr = "OV (IXOR) : Y**C INTERDIT SI Y < 0", .en = "OV (IXOR): Y**C FORBIDDEN IF Y < 0"});
  return std::pow(y, c);
}

void detail::refuse_division(std::string_view code, int point, double criterion) {
  fail({.fr = "OVD (IXOR) : DIVISION PAR ZERO AU POINT {I6} LORS DE L'OPERATION {A8}\nLE CRITERE EST {G16.7}",
        .en = "OVD (IXOR) : DIVIDE BY ZERO AT POINT {I6} FOR OPERATION {A8}\nTHE CRITERION IS {G16.7}"},
       point + 1, code, criterion);
}

void detail::match_structures(Vector& x, const Vector& y, const Vector* z) {
  if (z != nullptr && !cmpobj(y, *z)) refuse_unlike(y, code_of(y.elm()), *z, code_of(z->elm()));
  if (!cmpobj(x, y)) cpstvc(y, x);
  // Comes after `cpstvc`, which can change the columns of X. Operands may have more columns than
  // X, and the extra ones are not used; with fewer, the loop over X would run past their last.
  if (y.columns() < x.columns()) refuse_short(y);
  if (z != nullptr && z->columns() < x.columns()) refuse_short(*z);
}

void detail::match_structures(const Block& x, const Block& y, const Block* z) {
  if (z != nullptr && !cmpobj(y, *z)) refuse_unlike(y, y.size(), *z, z->size());
  if (y.size() < x.size()) refuse_short(y);
}

// If the minimum lies above the maximum, the upper bound wins: with 2 and 1, a value of 0 goes to
// 2 and then to 1.
void bound_vector(std::span<double> values, const Bounds& bounds) {
  if (bounds.min) ov<"X=+(Y,C)">({.x = values, .y = values, .c = *bounds.min});
  if (bounds.max) ov<"X=-(Y,C)">({.x = values, .y = values, .c = *bounds.max});
}

}  // namespace quirval
