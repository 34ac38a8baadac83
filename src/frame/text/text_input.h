// Text files read line by line, or as lists of values in free format.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace quirval {

enum class ReadStatus { ok, end_of_file, malformed };

/// Where a list-directed read puts one value, or a run of them (any span, array or vector of its full size).
///
/// Values are separated by blanks or by one comma, and `3*0.5` is 0.5 three times. A text is one word, or is quoted
/// with ' or ". A logical starts with T or F, after an optional dot.
struct ReadTarget {
  ReadTarget(int& value) : values(std::span(&value, 1)) {}
  ReadTarget(double& value) : values(std::span(&value, 1)) {}
  ReadTarget(bool& value) : values(std::span(&value, 1)) {}
  ReadTarget(std::string& value) : values(std::span(&value, 1)) {}
  template <class Range>
  requires requires(Range& range) { range.data(); }
  ReadTarget(Range& range) : values(std::span(range.data(), static_cast<std::size_t>(range.size()))) {}

  std::variant<std::span<int>, std::span<double>, std::span<bool>, std::span<std::string>> values;
};

/// Fills the targets from one line; further values are ignored. A line with too few values is `malformed`.
ReadStatus parse_list(std::string_view line, std::initializer_list<ReadTarget> targets);

template <class... Targets>
[[nodiscard]] bool parse_values(std::string_view line, Targets&&... targets) {
  return parse_list(line, {ReadTarget(targets)...}) == ReadStatus::ok;
}

/// A text file, held in memory. Lines end with LF, with CR LF or with the file. A UTF-8 byte-order mark in front is
/// skipped.
class TextInput {
 public:
  /// `name` is what messages call the file.
  TextInput(std::string name, std::string content);

  /// The file of that name. Stops if it cannot be read.
  static TextInput load(const std::string& path);

  const std::string& name() const { return name_; }
  /// In bytes: an upper bound for any count that the file announces.
  std::size_t size() const { return content_.size(); }
  /// Whether the file holds nothing but blanks and line ends.
  bool holds_nothing() const { return content_.find_first_not_of(" \t\r\n") == std::string::npos; }

  /// The next line without its end, or nothing at the end of the file. It stays valid while the file lives.
  std::optional<std::string_view> try_line();
  /// The next line; stops at the end of the file.
  std::string_view line();
  /// The next line, which is left to be read.
  std::optional<std::string_view> peek_line() const;
  /// Passes over lines; stops at the end of the file.
  void skip_lines(int count = 1);
  /// Passes over the next lines for as long as they are blank or have `mark` in column 1.
  void skip_comments(char mark = '#');

  /// Fills the targets from the next line and as many more as that takes, and drops the rest of the last one.
  /// `end_of_file` also covers a file that ends in the middle of the list.
  template <class... Targets>
  [[nodiscard]] ReadStatus try_read(Targets&&... targets) {
    return read_list({ReadTarget(targets)...});
  }

  /// As `try_read`, but a failure stops the run through `fail_read`.
  template <class... Targets>
  void read(Targets&&... targets) {
    if (const ReadStatus status = try_read(targets...); status != ReadStatus::ok) fail_read(status);
  }

  /// Stops with a message that names the file and shows the line read last.
  [[noreturn]] void fail_read(ReadStatus status) const;

  /// Whether only blank lines remain.
  bool at_end() const;
  /// The line read last, and its number from 1 (0 before the first).
  std::string_view last_line() const;
  int line_number() const { return line_number_; }

  void rewind();
  /// Goes back over one line.
  void backspace();

 private:
  ReadStatus read_list(std::initializer_list<ReadTarget> targets);
  std::string_view line_at(std::size_t start) const;
  std::size_t previous_line_start() const;

  std::string name_;
  std::string content_;
  std::size_t next_ = 0;  ///< where the next line starts
  int line_number_ = 0;
};

}  // namespace quirval
