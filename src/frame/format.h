// Numbers and texts in fixed-width fields, for the listing and for every text file that the program writes.
#pragma once

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace quirval {

/// One value to be printed. An enumerator prints as its number.
struct FieldValue {
  enum class Kind { integer, real, logical, text };

  template <class T>
  FieldValue(const T& value) {
    if constexpr (std::same_as<T, bool>) {
      kind = Kind::logical;
      integer = value ? 1 : 0;
    } else if constexpr (std::same_as<T, char>) {
      text = {&value, 1};
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
      kind = Kind::integer;
      integer = static_cast<long long>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
      kind = Kind::real;
      real = static_cast<double>(value);
    } else {
      text = value;
    }
  }

  Kind kind = Kind::text;
  long long integer = 0;
  double real = 0.0;
  std::string_view text;
};

/// The pattern with each of its fields replaced by the next value. `{{` stands for a brace.
///
/// | field     | prints                                                                                  |
/// |-----------|-----------------------------------------------------------------------------------------|
/// | `{}`      | any value without padding; a real with the fewest digits that give it back exactly      |
/// | `{I6}`    | an integer, right-aligned in 6 columns; `{I6.2}` shows at least 2 digits                |
/// | `{F10.3}` | a real with 3 decimals                                                                  |
/// | `{E16.7}` | a real as 0.1234567E+03; `{D16.7}` has the letter D; `{ES16.7}` gives 1.2345670E+02     |
/// | `{G16.7}` | 7 significant digits: fixed and followed by 4 blanks from 0.1 up to 10⁷, else as `E`    |
/// | `{A8}`    | a text, cut or padded on the right to 8 characters                                      |
/// | `{L2}`    | T or F, right-aligned                                                                   |
///
/// A number too wide for its field widens it. A pattern that does not fit its values throws `std::logic_error`.
std::string compose_fields(std::string_view pattern, std::initializer_list<FieldValue> values);

template <class... Values>
std::string compose(std::string_view pattern, const Values&... values) {
  return compose_fields(pattern, {FieldValue(values)...});
}

}  // namespace quirval
