/*
 * Holds a text file in memory and gives it out line by line, or as lists of values that may run
 * over several lines. `next_` and `line_number_` move together, and going back searches the
 * content for the previous line feed. A list read takes one line and gives it to a `ListScanner`,
 * which cuts out words, converts them for the type of each target and asks the file for more lines
 * when needed. `parse_list` uses the same scanner without a file, so there the end of the line is
 * the end of the input.
 */
#include "frame/text/text_input.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "frame/files/byte_stream.h"
#include "frame/stop.h"
#include "frame/text/strings.h"

namespace quirval {
namespace {

constexpr std::string_view value_separators = " \t,";

bool is_quote(char letter) { return letter == '\'' || letter == '"'; }

/// Where the quoted text at the start of `text` ends, past its closing quote; a doubled quote does not close it.
std::size_t quoted_length(std::string_view text) {
  // In 'it''s' the quote at 3 is followed by another, so the search goes on from 5, finds the one
  // at 6 and gives the length 7. Without a closing quote the result is `npos`.
  std::size_t quote = text.find(text.front(), 1);
  while (quote != text.npos && quote + 1 < text.size() && text[quote + 1] == text.front())
    quote = text.find(text.front(), quote + 2);
  return quote == text.npos ? text.npos : quote + 1;
}

/// A slash ends a list, so a comment may follow a number directly.
std::string_view before_slash(std::string_view word) { return word.substr(0, word.find('/')); }

// A failed conversion leaves the target as it was.
template <class T>
bool store(std::optional<T> parsed, T& value) {
  if (parsed) value = *parsed;
  return parsed.has_value();
}

bool convert(std::string_view word, int& value) { return store(parse_integer(before_slash(word)), value); }

bool convert(std::string_view word, double& value) { return store(parse_real(before_slash(word)), value); }

bool convert(std::string_view word, bool& value) {
  // Only the first letter after the dot counts, so ".TRUE.", "true" and "T" are all true.
  const std::string letter = upper_case(word.substr(word.starts_with('.') ? 1 : 0, 1));
  if (letter != "T" && letter != "F") return false;
  value = letter == "T";
  return true;
}

// The word must not be empty, which `next_word` ensures by refusing a length of 0.
bool convert(std::string_view word, std::string& value) {
  if (!is_quote(word.front())) {
    value = word;
    return true;
  }
  value.clear();
  // Starts past the opening quote, stops before the closing one and steps over the second of two
  // doubled quotes, so 'it''s' gives it's.
  for (std::size_t k = 1; k + 1 < word.size(); k += word[k] == word.front() ? 2 : 1) value += word[k];
  return true;
}

/// Cuts the values of one list out of a line and, if there is a file, out of its following lines.
class ListScanner {
 public:
  ListScanner(std::string_view line, TextInput* file) : rest_(line), file_(file) {}

  ReadStatus fill(std::initializer_list<ReadTarget> targets) {
    for (const ReadTarget& target : targets) {
      const ReadStatus status = std::visit([this](auto values) { return this->fill_run(values); }, target.values);
      if (status != ReadStatus::ok) return status;
    }
    return ReadStatus::ok;
  }

 private:
  template <class T>
  ReadStatus fill_run(std::span<T> values) {
    for (T& value : values) {
      // The count outlives the run and the target: "3*0.5" can fill one number and then the first
      // two places of an array.
      if (repeats_ == 0)
        if (const ReadStatus status = next_word(); status != ReadStatus::ok) return status;
      --repeats_;
      if (!convert(word_, value)) return ReadStatus::malformed;
      // Closing the list matters only when another word is needed, so "2*5/" still fills two
      // numbers. In a text a slash is an ordinary character, as in a path.
      closed_ = std::is_arithmetic_v<T> && contains_string(word_, "/");
    }
    return ReadStatus::ok;
  }

  bool skip_blanks() {
    // Blank lines inside a list are passed over, however many there are.
    while (is_blank(rest_)) {
      const auto line = file_ != nullptr ? file_->try_line() : std::nullopt;
      if (!line) return false;
      rest_ = *line;
    }
    rest_.remove_prefix(rest_.find_first_not_of(blanks));
    return true;
  }

  void read_repeat_count() {
    repeats_ = 1;
    const std::size_t star = rest_.find_first_not_of("0123456789");
    if (star == rest_.npos || rest_[star] != '*') return;
    // A count of zero, or one that does not fit an `int`, is not taken as a count. The word then
    // stays whole, and a number target refuses it.
    if (const auto count = parse_integer(rest_.substr(0, star)); count > 0) {
      repeats_ = *count;
      rest_.remove_prefix(star + 1);
    }
  }

  ReadStatus next_word() {
    const ReadStatus no_more = file_ != nullptr ? ReadStatus::end_of_file : ReadStatus::malformed;
    if (closed_) return ReadStatus::malformed;
    if (!skip_blanks()) return no_more;
    // One comma is skipped, and only after a value. In "1,,2" or ",1" the next word then has the
    // length 0, so the list is malformed and no target is silently left out.
    if (!word_.empty() && rest_.front() == ',') {
      rest_.remove_prefix(1);
      if (!skip_blanks()) return no_more;
    }
    read_repeat_count();
    const std::size_t length = !rest_.empty() && is_quote(rest_.front())
                                   ? quoted_length(rest_)
                                   : std::min(rest_.find_first_of(value_separators), rest_.size());
    if (length == 0 || length == rest_.npos) return ReadStatus::malformed;
    word_ = rest_.substr(0, length);
    rest_.remove_prefix(length);
    return ReadStatus::ok;
  }

  std::string_view rest_;
  TextInput* file_;
  std::string_view word_;  ///< the value read last
  int repeats_ = 0;        ///< how many more targets it fills
  bool closed_ = false;    ///< a slash has ended the list
};

}  // namespace

ReadStatus parse_list(std::string_view line, std::initializer_list<ReadTarget> targets) {
  return ListScanner(line, nullptr).fill(targets);
}

TextInput::TextInput(std::string name, std::string content) : name_(std::move(name)), content_(std::move(content)) {
  // Editors on Windows often save UTF-8 with this mark in front; it is no part of the first line.
  if (constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF"; content_.starts_with(byte_order_mark))
    content_.erase(0, byte_order_mark.size());
}

TextInput TextInput::load(const std::string& path) {
  ByteStream stream(path, FileAction::read);
  std::string content(static_cast<std::size_t>(stream.size()), '\0');
  // The content already has its full size here, since the read fills it in place.
  if (!stream.read_at(0, std::as_writable_bytes(std::span(content))))
    fail({.fr = "ERREUR DE LECTURE DANS LE FICHIER {}", .en = "READ ERROR IN FILE {}"}, path);
  return {path, std::move(content)};
}

std::string_view TextInput::line_at(std::size_t start) const {
  std::string_view text = std::string_view(content_).substr(start);
  text = text.substr(0, text.find('\n'));
  if (text.ends_with('\r')) text.remove_suffix(1);
  return text;
}

std::size_t TextInput::previous_line_start() const {
  // Just before `next_` lies the last character of the previous line, which may be its line feed.
  const std::size_t feed = next_ < 2 ? content_.npos : content_.rfind('\n', next_ - 2);
  return feed == content_.npos ? 0 : feed + 1;
}

std::optional<std::string_view> TextInput::peek_line() const {
  // A line feed at the very end therefore opens no further empty line.
  if (next_ == content_.size()) return std::nullopt;
  return line_at(next_);
}

std::optional<std::string_view> TextInput::try_line() {
  const auto text = peek_line();
  if (text) {
    // Without another line feed the minimum gives the last position, so `next_` lands exactly on
    // the size, which `peek_line` takes as the end.
    next_ = std::min(content_.find('\n', next_), content_.size() - 1) + 1;
    ++line_number_;
  }
  return text;
}

std::string_view TextInput::line() {
  const auto text = try_line();
  if (!text) fail_read(ReadStatus::end_of_file);
  return *text;
}

void TextInput::skip_lines(int count) {
  for (int k = 0; k < count; ++k) line();
}

void TextInput::skip_comments(char mark) {
  // `front` needs a character, which the blank test before it ensures.
  for (auto text = peek_line(); text && (is_blank(*text) || text->front() == mark); text = peek_line()) line();
}

ReadStatus TextInput::read_list(std::initializer_list<ReadTarget> targets) {
  const auto first = try_line();
  // `try_line` has already moved past the line that the scanner works on, which is why the rest of
  // the last line is dropped.
  return first ? ListScanner(*first, this).fill(targets) : ReadStatus::end_of_file;
}

void TextInput::fail_read(ReadStatus status) const {
  if (status == ReadStatus::end_of_file)
    fail({.fr = "FIN PREMATUREE DU FICHIER {} APRES LA LIGNE {}", .en = "UNEXPECTED END OF FILE {} AFTER LINE {}"},
         name_, line_number_);
  constexpr std::size_t shown_length = 200;
  fail({.fr = "ERREUR DE LECTURE DANS LE FICHIER {}, LIGNE {} :\n{}", .en = "READ ERROR IN FILE {}, LINE {}:\n{}"},
       name_, line_number_, last_line().substr(0, shown_length));
}

bool TextInput::at_end() const { return content_.find_first_not_of(" \t\r\n", next_) == content_.npos; }

std::string_view TextInput::last_line() const { return line_number_ == 0 ? "" : line_at(previous_line_start()); }

void TextInput::rewind() {
  next_ = 0;
  line_number_ = 0;
}

void TextInput::backspace() {
  if (line_number_ == 0) return;
  next_ = previous_line_start();
  --line_number_;
}

}  // namespace quirval
