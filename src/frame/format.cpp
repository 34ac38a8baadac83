/*
 * Builds one string from a pattern and a list of values, with fields in the manner of Fortran
 * formats. `compose_fields` walks the pattern once and hands each pair of braces to `parse_field`,
 * then to `fill_field`, which checks the letters against the kind of the value and picks the
 * printer. Reals go on through `real_field`, and the exponent forms rest on `round_to`. The width
 * is applied last, in `fill_field`, so the printers need not know it. No state is kept between
 * calls.
 */
#include "frame/format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace quirval {
namespace {

using Kind = FieldValue::Kind;

/// What stands between the braces of a field: `F10.3` has the letters "F", the width 10 and 3 digits.
struct Field {
  std::string_view letters;
  int width = 0;
  int digits = 0;
};

// The letters end at the first digit, and a number that is absent stays 0. The character after the
// width is skipped unread, as the point.
Field parse_field(std::string_view text) {
  Field field{.letters = text.substr(0, text.find_first_of("0123456789"))};
  const char* const end = text.data() + text.size();
  const char* const after_width = std::from_chars(text.data() + field.letters.size(), end, field.width).ptr;
  if (after_width != end) std::from_chars(after_width + 1, end, field.digits);
  return field;
}

// A text that already fills the width comes back whole, so a number is never cut.
std::string right_aligned(std::string text, int width, char fill = ' ') {
  if (std::ssize(text) < width) text.insert(0, width - text.size(), fill);
  return text;
}

template <class... Style>
std::string digits_of(double value, Style... style) {
  std::array<char, 400> buffer;  // the largest double has 309 digits before the point
  return {buffer.data(), std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, style...).ptr};
}

std::string non_finite(double value) {
  if (std::isnan(value)) return "NaN";
  return value > 0 ? "Infinity" : "-Infinity";
}

// The sign is taken off the text, not by negation, because the smallest long long has no positive
// counterpart. The zeros go after the sign: -7 with 2 digits gives -07.
std::string integer_field(long long value, int least_digits) {
  const std::string digits = std::to_string(value);
  return value < 0 ? '-' + right_aligned(digits.substr(1), least_digits, '0')
                   : right_aligned(digits, least_digits, '0');
}

std::string fixed_field(double value, int decimals) {
  // With no decimals `to_chars` writes no point, so it is added here: 12.0 gives `12.`.
  return digits_of(value, std::chars_format::fixed, decimals) + (decimals == 0 ? "." : "");
}

/// |value| rounded to 0.digits × 10^exponent. Zero has the exponent 0.
struct Rounded {
  std::string digits;
  int exponent;
};

// Scientific form has one digit before the point, so its exponent is one less than that of
// 0.digits. With 7 digits, 123.456 is written 1.234560e+02 and gives the digits 1234560 and the
// exponent 3. A carry is already counted: 9.99 with 2 digits gives 10 and 2.
Rounded round_to(double value, int significant_digits) {
  std::string text = digits_of(std::abs(value), std::chars_format::scientific, std::max(significant_digits, 1) - 1);
  const std::size_t letter = text.find('e');
  const int exponent = value == 0.0 ? 0 : std::stoi(text.substr(letter + 1)) + 1;
  text.resize(letter);
  std::erase(text, '.');
  return {text, exponent};
}

std::string exponent_field(double value, std::string_view letters, int decimals) {
  const bool leading_digit = letters == "ES";
  // The ES form shows a digit before the point, hence one more significant digit here and an
  // exponent lower by one below. Zero keeps the exponent 0 in both forms.
  auto [digits, exponent] = round_to(value, leading_digit ? decimals + 1 : decimals);
  if (leading_digit && value != 0.0) --exponent;
  std::string text = value < 0 ? "-" : "";
  text += leading_digit ? digits.substr(0, 1) + "." + digits.substr(1) : "0." + digits;
  text += letters == "D" ? 'D' : 'E';
  text += exponent < 0 ? '-' : '+';
  return text + integer_field(std::abs(exponent), 2);
}

std::string general_field(double value, int significant_digits) {
  // The exponent is taken after rounding, as a carry can change the form: 9999999.6 with 7 digits
  // becomes 10⁷, has the exponent 8 and goes to the E form. Zero counts as 1, which prints
  // 0.000000.
  const int exponent = value == 0.0 ? 1 : round_to(value, significant_digits).exponent;
  if (exponent < 0 || exponent > significant_digits) return exponent_field(value, "E", significant_digits);
  // 123.456 has the exponent 3, so 4 decimals make up the 7 digits. The 4 blanks are as wide as
  // E+03, which keeps the digits of both forms in line.
  return fixed_field(value, significant_digits - exponent) + "    ";
}

std::string real_field(double value, const Field& field) {
  // This test must come first: the text of an infinity or a NaN has no exponent for `round_to` to
  // find.
  if (!std::isfinite(value)) return non_finite(value);
  if (field.letters == "F") return fixed_field(value, field.digits);
  if (field.letters == "G") return general_field(value, field.digits);
  return exponent_field(value, field.letters, field.digits);
}

std::string unpadded(const FieldValue& value) {
  switch (value.kind) {
    case Kind::integer: return std::to_string(value.integer);
    case Kind::real: return std::isfinite(value.real) ? digits_of(value.real) : non_finite(value.real);
    case Kind::logical: return value.integer != 0 ? "T" : "F";
    case Kind::text: break;
  }
  return std::string(value.text);
}

std::string fill_field(const Field& field, const FieldValue& value) {
  const std::string_view letters = field.letters;
  if (letters.empty()) return unpadded(value);
  if (letters == "A" && value.kind == Kind::text) {
    std::string text(value.text);
    text.resize(field.width, ' ');
    return text;
  }
  if (letters == "L" && value.kind == Kind::logical) return right_aligned(unpadded(value), field.width);
  if (letters == "I" && value.kind == Kind::integer)
    return right_aligned(integer_field(value.integer, field.digits), field.width);
  const bool wants_real = letters == "F" || letters == "G" || letters == "E" || letters == "D" || letters == "ES";
  if (wants_real && value.kind == Kind::real) return right_aligned(real_field(value.real, field), field.width);
  throw std::logic_error("the field " + std::string(letters) + " cannot print " + unpadded(value));
}

}  // namespace

std::string compose_fields(std::string_view pattern, std::initializer_list<FieldValue> values) {
  const auto misfit = [&] { return std::logic_error("the values do not fit the pattern " + std::string(pattern)); };
  std::string result;
  const FieldValue* value = values.begin();
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    if (pattern[at] != '{') {
      // Only the opening brace is doubled. A closing brace outside a field is copied as it stands.
      result += pattern[at];
    } else if (pattern.substr(at).starts_with("{{")) {
      result += pattern[++at];
    } else {
      const std::size_t close = pattern.find('}', at);
      // Both a field that is never closed and a field with no value left end here. Values left
      // over are caught after the loop.
      if (close == std::string_view::npos || value == values.end()) throw misfit();
      result += fill_field(parse_field(pattern.substr(at + 1, close - at - 1)), *value++);
      at = close;
    }
  }
  if (value != values.end()) throw misfit();
  return result;
}

}  // namespace quirval
