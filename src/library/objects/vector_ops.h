// Whole-field operations by code: `ov` on arrays, `os` on vectors and blocks, `ovbd` and `ovdb` through an index map.
//
//   os<"X=Y+CZ">({.x = direction, .y = residual, .z = direction, .c = beta});
//   os<"X=1/Y">({.x = inverse, .y = area}, {.option = DivOption::replace, .replacement = 0.0, .criterion = 1e-6});
//
// The result may be the very same array as an operand.
#pragma once

#include <cassert>
#include <optional>
#include <span>

#include "library/objects/block.h"
#include "library/objects/operation_code.h"
#include "library/objects/vector.h"

namespace quirval {

/// What becomes of a quotient whose divisor is not larger in size than the criterion.
enum class DivOption {
  unguarded = 1,
  replace = 2,        ///< the result is the replacement
  stop = 3,           ///< the run stops
  limit_divisor = 4,  ///< the divisor is ± the criterion; a numerator as small gives the replacement
};

struct DivisionGuard {
  DivOption option = DivOption::unguarded;
  double replacement = 0.0;
  double criterion = 0.0;
};

template <OperationCode code>
using ArrayOperands = Operands<code, std::span<double>, std::span<const double>>;
template <OperationCode code>
using VectorOperands = Operands<code, Vector&, const Vector&>;
template <OperationCode code>
using BlockOperands = Operands<code, Block&, const Block&>;

namespace detail {

/// The operands with all four present: X stands in for a Y or a Z that the code does not read.
template <class Result, class Operand, class List>
OperandList<Result, Operand, true, true, false> complete(const List& list) {
  // clang-format off
  if constexpr (requires { list.z; }) return {list.x, list.y, list.z};
  else if constexpr (requires { list.y; }) return {list.x, list.y, list.x};
  else return {list.x, list.x, list.x};
  // clang-format on
}

template <class List>
double constant_of(const List& list) {
  // clang-format off
  if constexpr (requires { list.c; }) return list.c;
  else return 0.0;
  // clang-format on
}

[[noreturn]] void refuse_division(std::string_view code, int point, double criterion);

template <OperationCode code>
double guarded_quotient(double x, double y, double z, double c, const DivisionGuard& guard, int point) {
  constexpr bool inverse = code.is("X=1/Y");
  const double divisor = inverse ? y : z;
  if (guard.option == DivOption::unguarded || std::abs(divisor) > guard.criterion)
    return operation_result<code>(x, y, z, c);
  if (guard.option == DivOption::replace) return guard.replacement;
  if (guard.option == DivOption::stop) refuse_division(code.view(), point, guard.criterion);

  const double limited = divisor >= 0.0 ? guard.criterion : -guard.criterion;
  if (inverse) return 1.0 / limited;
  const double numerator = operation_result<code>(code.is("X=X+CY/Z") ? 0.0 : x, y, 1.0, c);
  return std::abs(numerator) < guard.criterion ? guard.replacement : operation_result<code>(x, y, limited, c);
}

template <OperationCode code>
void apply(std::span<double> x, std::span<const double> y, std::span<const double> z, double c) {
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] = operation_result<code>(x[i], code.reads('Y') ? y[i] : 0.0, code.reads('Z') ? z[i] : 0.0, c);
}

template <OperationCode code>
void apply(std::span<double> x, std::span<const double> y, std::span<const double> z, double c, DivisionGuard guard) {
  static_assert(code.reads('/'), "only a division takes a guard");
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] = guarded_quotient<code>(x[i], y[i], z[i], c, guard, static_cast<int>(i));
}

/// Checks that the operands are alike, and gives `x` the structure of `y` if theirs differ.
void match_structures(Vector& x, const Vector& y, const Vector* z);
void match_structures(const Block& x, const Block& y, const Block* z);

template <OperationCode code, class... Guard>
void apply_to_vector(Vector& x, const Vector& y, const Vector& z, double c, const Guard&... guard) {
  if constexpr (code.reads('Y')) match_structures(x, y, code.reads('Z') ? &z : nullptr);
  for (int k = 0; k < x.columns(); ++k) apply<code>(x.column(k), y.column(k), z.column(k), c, guard...);
}

template <OperationCode code, class... Guard>
void apply_to_block(Block& x, const Block& y, const Block& z, double c, const Guard&... guard) {
  match_structures(x, y, code.reads('Z') ? &z : nullptr);
  for (int k = 0; k < x.size(); ++k) apply_to_vector<code>(x[k], y[k], z[k], c, guard...);
}

}  // namespace detail

/// Applies the code at every place of `x`. The operands may be longer. For one column, pass `vector.column(k)`.
template <OperationCode code>
void ov(const ArrayOperands<code>& operands) {
  const auto [x, y, z] = detail::complete<std::span<double>, std::span<const double>>(operands);
  detail::apply<code>(x, y, z, detail::constant_of(operands));
}

/// As `ov`, for a division with a guard against small divisors.
template <OperationCode code>
void ovd(const ArrayOperands<code>& operands, const DivisionGuard& guard) {
  const auto [x, y, z] = detail::complete<std::span<double>, std::span<const double>>(operands);
  detail::apply<code>(x, y, z, detail::constant_of(operands), guard);
}

/// Applies the code to every column. X first takes the discretisation of Y, even if the code also reads X.
template <OperationCode code>
void os(const VectorOperands<code>& operands) {
  const auto all = detail::complete<Vector&, const Vector&>(operands);
  detail::apply_to_vector<code>(all.x, all.y, all.z, detail::constant_of(operands));
}

template <OperationCode code>
void os(const VectorOperands<code>& operands, const DivisionGuard& guard) {
  const auto all = detail::complete<Vector&, const Vector&>(operands);
  detail::apply_to_vector<code>(all.x, all.y, all.z, detail::constant_of(operands), guard);
}

/// Applies the code to blocks, member by member.
template <OperationCode code>
void os(const BlockOperands<code>& operands) {
  const auto all = detail::complete<Block&, const Block&>(operands);
  detail::apply_to_block<code>(all.x, all.y, all.z, detail::constant_of(operands));
}

template <OperationCode code>
void os(const BlockOperands<code>& operands, const DivisionGuard& guard) {
  const auto all = detail::complete<Block&, const Block&>(operands);
  detail::apply_to_block<code>(all.x, all.y, all.z, detail::constant_of(operands), guard);
}

/// Gathers: X is on the boundary, and its place k reads the operands at `map[k]` of the domain.
template <OperationCode code>
void ovbd(const ArrayOperands<code>& operands, std::span<const int> map) {
  static_assert(code.reads('Y'));
  const auto [x, y, z] = detail::complete<std::span<double>, std::span<const double>>(operands);
  const double c = detail::constant_of(operands);
  for (std::size_t k = 0; k < x.size(); ++k)
    x[k] = operation_result<code>(x[k], y[map[k]], code.reads('Z') ? z[map[k]] : 0.0, c);
}

/// Scatters: the operands are on the boundary, and their place k acts on X at `map[k]`, in increasing k.
template <OperationCode code>
void ovdb(const ArrayOperands<code>& operands, std::span<const int> map) {
  static_assert(code.reads('Y'));
  const auto [x, y, z] = detail::complete<std::span<double>, std::span<const double>>(operands);
  const double c = detail::constant_of(operands);
  for (std::size_t k = 0; k < y.size(); ++k)
    x[map[k]] = operation_result<code>(x[map[k]], y[k], code.reads('Z') ? z[k] : 0.0, c);
}

struct Bounds {
  std::optional<double> min = std::nullopt;
  std::optional<double> max = std::nullopt;
};

/// Raises the values to the lower bound, then lowers them to the upper one. Not-a-number becomes the bound.
void bound_vector(std::span<double> values, const Bounds& bounds);

}  // namespace quirval
