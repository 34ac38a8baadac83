// Operation codes such as "X=Y+CZ", read while compiling: a wrong code or a missing operand does not compile.
#pragma once

#include <cmath>
#include <cstddef>
#include <string_view>

namespace quirval {

/// A code as a template argument.
struct OperationCode {
  template <std::size_t length>
  constexpr OperationCode(const char (&text)[length]) {
    static_assert(length <= sizeof(letters));
    for (std::size_t k = 0; k < length; ++k) letters[k] = text[k];
  }

  constexpr std::string_view view() const { return letters; }
  constexpr bool is(std::string_view text) const { return view() == text; }
  /// Whether the letter stands on the right of the equals sign.
  constexpr bool reads(char letter) const {
    if (letter == 'C' && is("X=COS(Y)")) return false;
    for (std::size_t k = 2; k < sizeof(letters); ++k)
      if (letters[k] == letter) return true;
    return false;
  }

  char letters[12] = {};
};

/// The operands of a code: exactly those that it names, in the order x, y, z, c.
template <class Result, class Operand, bool has_y, bool has_z, bool has_c>
struct OperandList;

// clang-format off
template <class R, class O> struct OperandList<R, O, false, false, false> { R x; };
template <class R, class O> struct OperandList<R, O, false, false, true>  { R x; const double& c; };
template <class R, class O> struct OperandList<R, O, true, false, false>  { R x; O y; };
template <class R, class O> struct OperandList<R, O, true, false, true>   { R x; O y; const double& c; };
template <class R, class O> struct OperandList<R, O, true, true, false>   { R x; O y; O z; };
template <class R, class O> struct OperandList<R, O, true, true, true>    { R x; O y; O z; const double& c; };
// clang-format on

template <OperationCode code, class Result, class Operand>
using Operands = OperandList<Result, Operand, code.reads('Y'), code.reads('Z'), code.reads('C')>;

/// y to the power c. Stops unless y ≥ 0.
double checked_power(double y, double c);

/// The new value of X at one point. A maximum or a minimum is its second operand when either is not a number, and
/// divisions have no guard.
template <OperationCode code>
double operation_result([[maybe_unused]] double x, [[maybe_unused]] double y, [[maybe_unused]] double z,
                        [[maybe_unused]] double c) {
  // clang-format off
  if constexpr      (code.is("X=C"))      return c;
  else if constexpr (code.is("X=0"))      return 0.0;
  else if constexpr (code.is("X=Y") || code.is("X=+Y")) return y;
  else if constexpr (code.is("X=-Y"))     return 0.0 - y;
  else if constexpr (code.is("X=1/Y"))    return 1.0 / y;
  else if constexpr (code.is("X=Y+Z"))    return y + z;
  else if constexpr (code.is("X=Y-Z"))    return y - z;
  else if constexpr (code.is("X=YZ"))     return y * z;
  else if constexpr (code.is("X=-YZ"))    return 0.0 - y * z;
  else if constexpr (code.is("X=XY"))     return x * y;
  else if constexpr (code.is("X=X+YZ"))   return x + y * z;
  else if constexpr (code.is("X=X-YZ"))   return x - y * z;
  else if constexpr (code.is("X=CXY"))    return c * x * y;
  else if constexpr (code.is("X=CYZ"))    return c * y * z;
  else if constexpr (code.is("X=CXYZ"))   return c * x * y * z;
  else if constexpr (code.is("X=X+CYZ"))  return x + c * y * z;
  else if constexpr (code.is("X=Y/Z"))    return y / z;
  else if constexpr (code.is("X=CY/Z"))   return c * y / z;
  else if constexpr (code.is("X=CXY/Z"))  return c * x * y / z;
  else if constexpr (code.is("X=X+CY/Z")) return x + c * y / z;
  else if constexpr (code.is("X=X+Y"))    return x + y;
  else if constexpr (code.is("X=X-Y"))    return x - y;
  else if constexpr (code.is("X=CX"))     return c * x;
  else if constexpr (code.is("X=CY"))     return c * y;
  else if constexpr (code.is("X=Y+CZ"))   return y + c * z;
  else if constexpr (code.is("X=X+CY"))   return x + c * y;
  else if constexpr (code.is("X=SQR(Y)")) return std::sqrt(y);
  else if constexpr (code.is("X=ABS(Y)")) return std::abs(y);
  else if constexpr (code.is("X=N(Y,Z)")) return std::sqrt(y * y + z * z);
  else if constexpr (code.is("X=Y+C"))    return y + c;
  else if constexpr (code.is("X=X+C"))    return x + c;
  else if constexpr (code.is("X=Y**C"))   return checked_power(y, c);
  else if constexpr (code.is("X=COS(Y)")) return std::cos(y);
  else if constexpr (code.is("X=SIN(Y)")) return std::sin(y);
  else if constexpr (code.is("X=ATN(Y)")) return std::atan(y);
  else if constexpr (code.is("X=A(Y,Z)")) return std::atan2(y, z);
  else if constexpr (code.is("X=+(Y,C)")) return y > c ? y : c;
  else if constexpr (code.is("X=-(Y,C)")) return y < c ? y : c;
  else if constexpr (code.is("X=+(Y,Z)")) return y > z ? y : z;
  else if constexpr (code.is("X=-(Y,Z)")) return y < z ? y : z;
  else if constexpr (code.is("X=YIFZ<C")) return z < c ? y : x;
  else {
    static_assert(code.is("X=C(Y-Z)"), "unknown operation code");
    return c * (y - z);
  }
  // clang-format on
}

}  // namespace quirval
