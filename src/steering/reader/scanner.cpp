#include "steering/reader/scanner.h"

#include <algorithm>
#include <utility>

#include "frame/text/strings.h"
#include "frame/text/text_input.h"

namespace quirval::steering {
namespace {

constexpr char quote = '\'';
constexpr char comment_mark = '/';
constexpr std::string_view word_ends = " ;\t";
constexpr std::string_view separators = "=:";
constexpr std::size_t command_length = 3;

/// A logical value is known by its start, and the words are tried in this order.
constexpr std::pair<std::string_view, bool> logical_words[] = {
    {"NON", false},     {"NO", false},    {"OUI", true},   {"YES", true},    {"0", false},   {"1", true},
    {".FALSE.", false}, {"FALSE", false}, {"FAUX", false}, {".TRUE.", true}, {"TRUE", true}, {"VRAI", true},
};

bool is_among(char letter, std::string_view letters) { return letters.find(letter) != letters.npos; }

bool continues_integer(std::string_view line) { return is_among(line[0], "0123456789."); }

bool continues_real(std::string_view line) {
  return is_among(line[0], "0123456789.,+-") || (is_among(line[0], "EDed") && is_among(line[1], "0123456789+-"));
}

/// The column of the mark that closes the comment opened at `column`, or the end of the line.
std::size_t comment_end(std::string_view line, std::size_t column) {
  return std::min(line.find(comment_mark, column + 1), line_length);
}

/// What the last column leaves out of a line that runs past it.
struct Cut {
  std::string_view dropped;  ///< the text past the last column that would have been read; empty if none
  std::string_view split;    ///< the number, word or string that the cut falls inside; empty if none
};

/// A character of a number or of an unquoted word: a cut between two of them splits a value, or a name, in two.
bool inside_word(char letter) { return !is_among(letter, " \t;/=:'"); }

/// The text past the last column, if any of it would have been read: a comment over the cut hides what it covers.
Cut cut_of(std::string_view line) {
  if (line.size() <= line_length || line.front() == comment_mark) return {};
  std::size_t column = 0;   // ends past the cut, or past the slash that closes a comment over it
  std::size_t opening = 0;  // of the last quote that opened a string
  bool quoted = false;
  for (; column < line_length; ++column) {
    if (line[column] == quote) {
      quoted = !quoted;
      opening = quoted ? column : opening;
    } else if (!quoted && line[column] == comment_mark) {
      column = line.find(comment_mark, column + 1);
      if (column == line.npos) return {};
    }
  }
  if (is_blank(line.substr(column))) return {};
  Cut cut{.dropped = line.substr(line_length), .split = {}};
  if (column > line_length) return cut;
  if (quoted) {
    const std::size_t closing = line.find(quote, line_length);
    cut.split = line.substr(opening, closing == line.npos ? line.npos : closing + 1 - opening);
  } else if (inside_word(line[line_length - 1]) && inside_word(line[line_length])) {
    std::size_t start = line_length - 1;
    while (start > 0 && inside_word(line[start - 1])) --start;
    std::size_t end = line_length;
    while (end < line.size() && inside_word(line[end])) ++end;
    cut.split = line.substr(start, end - start);
  }
  return cut;
}

}  // namespace

Scanner::Scanner(TextInput& input, StatementTest starts_statement)
    : input_(input), starts_statement_(std::move(starts_statement)) {}

int Scanner::line_number() const { return input_.line_number(); }

bool Scanner::next_line() {
  const auto line = input_.try_line();
  if (!line) return false;
  const Cut cut = cut_of(*line);
  // Cut between two tokens, a line keeps what precedes the cut; cut inside one, it gives a value that no one wrote.
  if (!cut.split.empty())
    reject({.fr = "FICHIER {}, LIGNE {} : LA COLONNE 72 COUPE {} EN DEUX. LES LIGNES S'ARRETENT A LA COLONNE 72 : "
                  "PASSER A LA LIGNE AVANT",
            .en = "FILE {}, LINE {}: COLUMN 72 CUTS {} IN TWO. LINES END AT COLUMN 72: BREAK THE LINE BEFORE IT"},
           input_.name(), input_.line_number(), cut.split);
  if (!cut.dropped.empty())
    say({.fr = "ATTENTION : FICHIER {}, LIGNE {} : LE TEXTE APRES LA COLONNE 72 EST IGNORE : {}",
         .en = "WARNING: FILE {}, LINE {}: THE TEXT BEYOND COLUMN 72 IS IGNORED: {}"},
        input_.name(), input_.line_number(), cut.dropped);
  line_ = padded(*line, line_length);
  column_ = 0;
  return true;
}

std::string Scanner::peek_line() const { return padded(input_.peek_line().value_or(""), line_length); }

bool Scanner::word_may_go_on() const {
  if (column_ < line_length) return false;
  const std::string next = peek_line();
  return !is_among(next[0], " \t&=:;/") && !starts_statement_(next);
}

bool Scanner::next_nonblank() {
  for (;;) {
    for (; column_ < line_length; ++column_) {
      if (line_[column_] == comment_mark)
        column_ = comment_end(line_, column_);
      else if (!is_among(line_[column_], blanks))
        return true;
    }
    column_ = line_length;
    if (!next_line()) return false;
    if (line_[0] == comment_mark) column_ = line_length;
  }
}

bool Scanner::accept(char letter) {
  if (!next_nonblank() || line_[column_] != letter) return false;
  ++column_;
  return true;
}

std::size_t Scanner::next_delimiter(std::string_view delimiters) const {
  for (std::size_t column = column_; column < line_length; ++column) {
    if (is_among(line_[column], delimiters)) return column;
    if (line_[column] == comment_mark) column = comment_end(line_, column);
  }
  return line_length;
}

std::string Scanner::take_until(std::size_t end) {
  const std::size_t start = std::exchange(column_, std::min(end, line_length));
  return line_.substr(start, column_ - start);
}

std::string Scanner::take_word() { return take_until(line_.find_first_of(word_ends, column_)); }

std::string Scanner::read_command() { return take_until(next_delimiter(blanks)).substr(0, command_length); }

std::string Scanner::read_name() {
  const std::size_t separator = next_delimiter(separators);
  std::size_t end = column_;
  for (std::size_t column = column_; column < std::min(separator, line_length - 1); ++column) {
    if (line_[column] == comment_mark)
      column = comment_end(line_, column);
    else if (!is_among(line_[column], blanks))
      end = column + 1;
  }
  std::string name = take_until(end);
  column_ = separator;
  return name;
}

void Scanner::read_separator(std::string_view name) {
  if (!accept('=') && !accept(':'))
    reject({.fr = "LIGNE:{I4} ERREUR : = OU : ATTENDU APRES {}", .en = "LINE:{I4} ERROR: = OR : EXPECTED AFTER {}"},
           line_number(), name);
}

void Scanner::expect_value() {
  if (!next_nonblank())
    reject({.fr = "LIGNE:{I4} ERREUR : FIN DU FICHIER A LA PLACE D'UNE VALEUR",
            .en = "LINE:{I4} ERROR: END OF FILE INSTEAD OF A VALUE"},
           line_number());
}

std::string Scanner::read_number(bool (*goes_on)(std::string_view)) {
  std::string number = accept('-') ? "-" : accept('+') ? "+" : "";
  expect_value();
  number += take_until(next_delimiter(word_ends));
  if (column_ == line_length && goes_on(peek_line()) && next_line()) number += take_until(next_delimiter(word_ends));
  return number;
}

int Scanner::read_integer_value() {
  std::string number = read_number(continues_integer);
  if (number.ends_with('.')) number.pop_back();
  if (const auto value = parse_integer(number)) return *value;
  reject({.fr = "ERREUR LIGNE {I6}, UN ENTIER EST ATTENDU : \n{}", .en = "ERROR LINE {I6}, INTEGER EXPECTED : \n{}"},
         line_number(), line_);
}

double Scanner::read_real_value() {
  std::string number = read_number(continues_real);
  std::ranges::replace(number, ',', '.');
  if (const auto value = parse_real(number)) return *value;
  reject({.fr = "ERREUR LIGNE {I6}, UN REEL EST ATTENDU : \n{}", .en = "ERROR LINE {I6}, REAL EXPECTED : \n{}"},
         line_number(), line_);
}

bool Scanner::loglu() {
  expect_value();
  const std::string start = take_word();
  const std::string rest = word_may_go_on() ? peek_line() : "";
  const std::string window = upper_case(start + rest);
  for (const auto& [word, value] : logical_words) {
    if (!window.starts_with(word)) continue;
    if (word.size() > start.size() && next_line()) take_word();
    return value;
  }
  write_listing(rest.empty() ? line_ : line_ + '\n' + rest);
  reject({.fr = "\nLOGLU (UTILE) : LIGNE: {I4} ERREUR, LOGIQUE MAL CODE",
          .en = "\nLOGLU (UTILE) : LINE: {I4} WRONG LOGICAL VALUE"},
         line_number());
}

void Scanner::reject_open_string(std::string_view content) const {
  reject({.fr = "{}\n\nLIGNE:{I4} ERREUR : COTE MANQUANTE EN FIN DE CHAINE DE CARACTERES\nOU CHAINE TROP LONGUE ... ",
          .en = "{}\n\nLINE:{I4} ERROR: QUOTE MISSING AT THE END OF THE STRING\nOR STRING TOO LONG ... "},
         content, line_number());
}

std::string Scanner::read_quoted(std::size_t max_length) {
  const int first_line = line_number();
  std::string content;
  for (;;) {
    content += take_until(line_.find(quote, column_));
    if (content.size() > max_length && line_number() > first_line) reject_open_string(content);
    if (column_ == line_length) {
      if (!next_line()) reject_open_string(content);
      continue;
    }
    if (++column_ == line_length && peek_line()[0] == quote) next_line();
    if (column_ == line_length || line_[column_] != quote) return content;
    content += line_[column_++];
  }
}

std::string Scanner::read_unquoted(std::size_t max_length) {
  std::string word = take_word();
  while (word_may_go_on() && next_line()) {
    word += take_word();
    if (word.size() > max_length)
      reject({.fr = "{}\n\nLIGNE:{I4} ERREUR : CHAINE TROP LONGUE", .en = "{}\n\nLINE:{I4} ERROR : STRING TOO LONG"},
             word, line_number());
  }
  if (word.find_first_of("'&=:/") != word.npos)
    reject({.fr = "{}\n{}\nLIGNE:{I4} ERREUR : CARACTERE INTERDIT DANS UNE CHAINE SANS APOSTROPHES",
            .en = "{}\n{}\nLINE:{I4} ERROR: UNEXPECTED CHARACTER IN A STRING WITHOUT QUOTES"},
           line_, word, line_number());
  return word;
}

std::string Scanner::read_string_value(std::size_t max_length) {
  expect_value();
  const std::string text = accept(quote) ? read_quoted(max_length) : read_unquoted(max_length);
  return std::string(trimmed_right(std::string_view(text).substr(0, max_length)));
}

std::vector<KeywordValue> Scanner::read_values(KeywordType type) {
  std::vector<KeywordValue> values;
  do {
    switch (type) {
      case KeywordType::integer: values.emplace_back(read_integer_value()); break;
      case KeywordType::real: values.emplace_back(read_real_value()); break;
      case KeywordType::logical: values.emplace_back(loglu()); break;
      case KeywordType::text: values.emplace_back(read_string_value()); break;
    }
  } while (accept(';'));
  return values;
}

void Scanner::read_quoted_help(std::vector<std::string>& lines) {
  lines.emplace_back();
  for (;;) {
    lines.back() += take_until(line_.find(quote, column_));
    if (column_ == line_length) {
      if (!next_line()) reject_open_string(lines.back());
      lines.emplace_back();
    } else if (++column_ < line_length && line_[column_] == quote) {
      lines.back() += line_[column_++];
    } else {
      return;
    }
  }
}

std::vector<std::string> Scanner::read_help_text() {
  std::vector<std::string> lines;
  do {
    expect_value();
    if (accept(quote))
      read_quoted_help(lines);
    else
      lines.push_back(take_word());
  } while (accept(';'));
  return lines;
}

}  // namespace quirval::steering
