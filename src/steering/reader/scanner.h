// The tokens of a dictionary or a steering file, whose lines have 72 columns.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/listing.h"
#include "steering/keywords.h"

namespace quirval {
class TextInput;  // frame/text/text_input.h
}

namespace quirval::steering {

inline constexpr std::size_t line_length = 72;
inline constexpr std::size_t text_length = 144;

/// Ends the reading of a file. What is wrong is already in the listing.
struct SyntaxError {};

template <class... Values>
[[noreturn]] void reject(const Text& message, const Values&... values) {
  say(message, values...);
  throw SyntaxError{};
}

/// Each reader starts at the next significant character, and throws `SyntaxError` if its token is not there. A token
/// that reaches the last column may go on in the first column of the next line.
class Scanner {
 public:
  /// Tells a line that starts a statement from one that continues an unquoted word.
  using StatementTest = std::function<bool(std::string_view line)>;

  Scanner(TextInput& input, StatementTest starts_statement);

  const std::string& line() const { return line_; }
  int line_number() const;

  /// Moves over blanks, comments and line ends; false at the end of the file.
  bool next_nonblank();
  /// Takes the next significant character if it is this one.
  bool accept(char letter);

  /// The three letters that name a command, after its "&".
  std::string read_command();
  /// The name that opens a statement, and then the "=" or ":" that follows it.
  std::string read_name();
  void read_separator(std::string_view name);

  int read_integer_value();
  double read_real_value();
  bool loglu();
  std::string read_string_value(std::size_t max_length = text_length);
  /// One value or more, separated by ";".
  std::vector<KeywordValue> read_values(KeywordType type);
  /// The lines of one text or more, of any length, separated by ";".
  std::vector<std::string> read_help_text();

 private:
  bool next_line();
  std::string peek_line() const;
  bool word_may_go_on() const;
  std::size_t next_delimiter(std::string_view delimiters) const;
  std::string take_until(std::size_t end);
  std::string take_word();
  void expect_value();
  std::string read_number(bool (*goes_on)(std::string_view));
  std::string read_quoted(std::size_t max_length);
  std::string read_unquoted(std::size_t max_length);
  void read_quoted_help(std::vector<std::string>& lines);
  [[noreturn]] void reject_open_string(std::string_view content) const;

  TextInput& input_;
  StatementTest starts_statement_;
  std::string line_ = std::string(line_length, ' ');
  std::size_t column_ = line_length;  ///< of the first character not yet taken, from 0
};

}  // namespace quirval::steering
