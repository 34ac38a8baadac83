/*
 * Applies the statements of a steering file to the keywords that the dictionary has put in
 * Reading, so the dictionary must have been read before. A name is looked up first among the typed
 * keywords, whose values are then replaced, and then among the editor keywords, whose values are
 * read and dropped. In dynamic mode an assignment may also resize the list and shift the addresses
 * behind it.
 */
#include <algorithm>

#include "frame/text/strings.h"
#include "steering/reader/reading.h"
#include "steering/reader/scanner.h"

namespace quirval::steering {
namespace {

// A prefix is enough: with a keyword TIME, a line that begins with TIMES matches too.
bool starts_with_keyword(std::string_view line, const Reading& reading) {
  for (const KeywordType type : keyword_types)
    for (const auto& [index, keyword] : reading.keywords.of(type))
      if (line.starts_with(keyword.name)) return true;
  return std::ranges::any_of(reading.editor_keywords,
                             [&](const EditorKeyword& keyword) { return line.starts_with(keyword.name); });
}

KeywordStatus status_when_given(const Keyword& keyword, const KeywordValue& value) {
  using enum KeywordStatus;
  const auto* text = std::get_if<std::string>(&value);
  if (keyword.status == optional && text != nullptr && is_blank(*text)) return optional;
  // Kept whatever the file gives. The comparison below depends on the order of the enumerators, so
  // moving one around forced changes the result.
  if (keyword.status == dictionary) return dictionary;
  return keyword.status < forced ? given : forced_given;
}

/// Gives a list its new size, which moves the addresses of the keywords defined after it.
void resize_list(Keyword& list, KeywordType type, int size, Reading& reading) {
  // Negative when the list shrinks. A list of 3 that gets 5 values has a shift of 2, and a keyword
  // of the same type at address 10 behind it moves to 12.
  const int shift = size - list.size();
  list.values.resize(size);
  // Each value keeps the SUBMIT string of its place: those of the places dropped go with them.
  if (!list.submit.empty()) list.submit.resize(size);
  for (auto& [index, keyword] : reading.keywords.of(type)) {
    if (keyword.address > list.address) keyword.address += shift;
    // The last address counts, not the first: with nmax at 300, address 299 passes with 2 values
    // and stops the run with 3.
    if (keyword.address + keyword.size() - 1 <= reading.options.nmax) continue;
    const std::string stars(45, '*');
    say({.fr = "{}\nADRESSE SUPERIEURE A NMAX = {}\nTROP DE VALEURS DE TYPE : {} DECLAREES.\n"
               "ARRET DE KALDORIS AU MOT-CLE D'INDEX : {}\n{}",
         .en = "{}\nADDRESS GREATER THAN NMAX = {}\nTOO MANY VALUES OF TYPE : {} DECLARED.\n"
               "STOP OF KALDORIS AT KEY-WORD NUMBER: {}\n{}"},
        stars, reading.options.nmax, type, index, stars);
    stop_reader(NumberedStop::too_many_given_values);
  }
}

void assign(Keyword& keyword, KeywordType type, Scanner& scanner, Reading& reading) {
  // Must come before the statuses change below, or a first mention would look like a second.
  if (keyword.given())
    say({.fr = "\nLE MOT CLE : {}\nEST CITE AU MOINS 2 FOIS, SEULE LA DERNIERE VALEUR EST CONSERVEE...\n",
         .en = "\nTHE KEY-WORD: {}\nAPPEARS AT LEAST TWICE , THE LAST VALUE WILL BE KEPT...\n"},
        keyword.name);
  scanner.read_separator(keyword.name);
  const std::vector<KeywordValue> values = scanner.read_values(type);
  for (const KeywordValue& value : values) keyword.status = status_when_given(keyword, value);

  // A list with SUBMIT strings cannot grow, since the new places would have none.
  const bool may_grow = reading.dynamic && keyword.sized && keyword.submit.empty();
  const int given = static_cast<int>(values.size());
  // Surplus values are dropped when the list may not grow: 5 values for 3 places keep the first 3.
  // With 2 values for 3 places, dynamic mode shrinks the list to 2, while otherwise the third
  // place keeps its former value.
  const int count = may_grow ? given : std::min(given, keyword.size());
  // Has to precede the copy, which writes count values into places that must exist.
  if (reading.dynamic) resize_list(keyword, type, count, reading);
  std::copy_n(values.begin(), count, keyword.values.begin());
}

void read_statement(const std::string& name, Scanner& scanner, Reading& reading) {
  for (const KeywordType type : keyword_types)
    for (auto& [index, keyword] : reading.keywords.of(type))
      if (keyword.name == name) return assign(keyword, type, scanner, reading);

  const auto reserved = std::ranges::find(reading.editor_keywords, name, &EditorKeyword::name);
  if (reserved == reading.editor_keywords.end()) reject_unknown_keyword(scanner, name);
  scanner.read_separator(name);
  // The result is not used, but reading it moves the scanner on to the next statement.
  scanner.read_values(reserved->type);
}

}  // namespace

void read_steering_file(TextInput& input, Reading& reading) {
  Scanner scanner(input, [&](std::string_view line) { return starts_with_keyword(line, reading); });
  try {
    read_statements(scanner, SourceFile::steering_file, reading,
                    [&](const std::string& name) { read_statement(name, scanner, reading); });
  } catch (const SyntaxError&) {
    // Saved before the scanner goes out of scope: kaldori compares this line between the two
    // languages.
    reading.failed_line = scanner.line_number();
    throw;
  }
}

}  // namespace quirval::steering
