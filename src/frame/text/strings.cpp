/*
 * Tests, trims, splits and converts short texts without regard to locale, as far as letters and
 * digits go. The functions that give a `string_view` cut it out of their argument, so the caller
 * must keep that text alive. Both number parsers first rewrite the word into what `from_chars`
 * accepts and then insist that it is used up to its end.
 */
#include "frame/text/strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace quirval {
namespace {

bool is_digit(char letter) { return letter >= '0' && letter <= '9'; }

// Small letters do not count, so callers that want them to should pass the text through
// `upper_case` first.
bool joins_word(char letter) { return is_digit(letter) || (letter >= 'A' && letter <= 'Z'); }

/// `from_chars` takes a minus sign but no plus sign.
std::string_view without_plus(std::string_view word) {
  // In "+-5" the plus stays, so that `from_chars` rejects the word instead of reading -5.
  return word.starts_with('+') && !word.starts_with("+-") ? word.substr(1) : word;
}

/// The word with its exponent, if it has one, introduced by the letter e.
std::string with_plain_exponent(std::string_view word) {
  std::string plain;
  for (const char letter : word) {
    // A sign just after a digit or a point starts an exponent: "1.5-3" becomes "1.5e-3". In "1D+5"
    // the D has already become an e, so no second one is added.
    const bool follows_mantissa = !plain.empty() && (is_digit(plain.back()) || plain.back() == '.');
    if ((letter == '+' || letter == '-') && follows_mantissa) plain += 'e';
    plain += letter == 'D' || letter == 'd' ? 'e' : letter;
  }
  return plain;
}

}  // namespace

bool contains_word(std::string_view text, std::string_view word) {
  // The search resumes one character further on, because a match that fails the test may overlap a
  // good one.
  for (std::size_t start = text.find(word); start != text.npos; start = text.find(word, start + 1)) {
    const std::size_t end = start + word.size();
    if ((start == 0 || !joins_word(text[start - 1])) && (end == text.size() || !joins_word(text[end]))) return true;
  }
  return false;
}

std::string upper_case(std::string_view text) {
  std::string capitals(text);
  for (char& letter : capitals)
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  return capitals;
}

std::string_view trimmed_right(std::string_view text) {
  const std::size_t last = text.find_last_not_of(blanks);
  return text.substr(0, last == text.npos ? 0 : last + 1);
}

std::string_view trimmed(std::string_view text) {
  // For a blank text the search gives `npos`, at which `substr` would throw; the minimum turns it
  // into an empty text.
  return trimmed_right(text.substr(std::min(text.find_first_not_of(blanks), text.size())));
}

std::string padded(std::string_view text, int width) {
  std::string field(text);
  field.resize(width, ' ');
  return field;
}

std::vector<std::string_view> split_words(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> words;
  std::size_t start = text.find_first_not_of(separators);
  while (start != text.npos) {
    const std::size_t end = std::min(text.find_first_of(separators, start), text.size());
    words.push_back(text.substr(start, end - start));
    start = text.find_first_not_of(separators, end);
  }
  return words;
}

std::optional<int> parse_integer(std::string_view word) {
  word = without_plus(word);
  int value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The test of `end` refuses words such as "12a" or "1.5", of which `from_chars` reads only the
  // start.
  if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
  return value;
}

std::optional<double> parse_real(std::string_view word) {
  const std::string plain = with_plain_exponent(without_plus(word));
  double value = 0.0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error == std::errc::invalid_argument || end != plain.data() + plain.size()) return std::nullopt;
  // Out of range is either too large, or so small that it stands for 0.
  if (error == std::errc::result_out_of_range) value = std::strtod(plain.c_str(), nullptr);
  // Refuses "inf" and "nan", which `from_chars` accepts, and words such as "1e400", for which
  // `strtod` gives infinity.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace quirval
