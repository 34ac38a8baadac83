// Small tests and changes of texts. A blank is a space or a tab.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quirval {

inline constexpr std::string_view blanks = " \t";

inline bool contains_string(std::string_view text, std::string_view part) { return text.find(part) != text.npos; }

/// Whether `word` occurs with neither a capital letter nor a digit next to it.
bool contains_word(std::string_view text, std::string_view word);

inline bool is_blank(std::string_view text) { return text.find_first_not_of(blanks) == text.npos; }

std::string upper_case(std::string_view text);

/// The text without its blanks at both ends, or at the end only.
std::string_view trimmed(std::string_view text);
std::string_view trimmed_right(std::string_view text);

/// The text cut, or padded with spaces, to `width` characters.
std::string padded(std::string_view text, int width);

/// Whether two texts are equal but for blanks at their ends.
inline bool same_text(std::string_view a, std::string_view b) { return trimmed_right(a) == trimmed_right(b); }

/// The runs of characters between the separators. They point into `text`.
std::vector<std::string_view> split_words(std::string_view text, std::string_view separators = blanks);

/// The number that the whole word spells, if it does and the number fits. A real is finite, and its exponent starts
/// with E, e, D, d or its sign alone.
std::optional<int> parse_integer(std::string_view word);
std::optional<double> parse_real(std::string_view word);

}  // namespace quirval
