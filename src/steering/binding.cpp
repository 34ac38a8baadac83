/*
 * Copies keyword values into the members that the rows of a table name, and stops the run at a
 * number that breaks its rule. Rows are applied in order, and each fetches its values through
 * `ruled_value`, which checks a number or shapes a text before the member is written. For files,
 * the SUBMIT strings must fill the file table first; each row then moves its file into the right
 * slot and sets its path and format.
 */
#include "steering/binding.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "frame/files/file_table.h"
#include "frame/stop.h"
#include "frame/text/strings.h"

namespace quirval {
namespace {

constexpr std::size_t format_length = 8;

bool accepts(const ValueRule& rule, double number) {
  // A list of choices takes the place of the bounds, which are then not looked at.
  if (!rule.choices.empty()) return std::ranges::count(rule.choices, number) > 0;
  // The upper bound is always included, the lower one unless excluded: `above(0)` refuses 0,
  // `at_least(0)` takes it. A NaN fails every comparison and is refused.
  return (rule.lowest_excluded ? number > rule.lowest : number >= rule.lowest) && number <= rule.highest;
}

std::string accepted_values(const ValueRule& rule) {
  std::string list;
  // Tests the choices first, as `accepts` does: `one_of({1, 2, 5})` is printed as "1, 2, 5".
  for (const int choice : rule.choices) list += compose(list.empty() ? "{}" : ", {}", choice);
  if (!list.empty()) return list;
  if (std::isinf(rule.lowest)) return compose("<= {}", rule.highest);
  if (std::isinf(rule.highest)) return compose(rule.lowest_excluded ? "> {}" : ">= {}", rule.lowest);
  return compose(Text{.fr = "DE {} A {}", .en = "FROM {} TO {}"}.str(), rule.lowest, rule.highest);
}

template <class Number>
void require_number(const Keyword& keyword, const KeywordValue& value, const ValueRule& rule) {
  // `get_if` gives null when the value holds another type, so a logical or a text passes
  // unchecked.
  if (const Number* number = std::get_if<Number>(&value); number != nullptr && !accepts(rule, *number))
    fail({.fr = "MOT-CLE {} : VALEUR {} IMPOSSIBLE\nVALEURS ADMISES : {}",
          .en = "KEY-WORD {}: VALUE {} IS NOT POSSIBLE\nACCEPTED VALUES: {}"},
         keyword.name, *number, accepted_values(rule));
}

void require_value(const Keyword& keyword, const KeywordValue& value, const ValueRule& rule) {
  require_number<int>(keyword, value, rule);
  require_number<double>(keyword, value, rule);
}

template <class Row>
void apply_all(const Keywords& keywords, std::initializer_list<Row> table) {
  for (const Row& row : table) row.apply(keywords);
}

/// Brings the file that the dictionary describes under the row's logical name into the row's slot.
FileDescriptor& place_file(FileSlots& files, const FileBinding& row) {
  FileDescriptor& file = files.slot(row.slot);
  // Swaps rather than overwrites, so the file that was in the way stays in the table for a later
  // row to find. If slot 2 is wanted and the name is in slot 5, the two trade places; `file` still
  // refers to slot 2, now has the name, and the loop ends.
  for (int number = 1; number <= files.nfiles() && file.logical_name != row.logical_name; ++number)
    if (files.slot(number).logical_name == row.logical_name) std::swap(file, files.slot(number));
  if (file.logical_name != row.logical_name)
    fail({.fr = "LECDON_{}: ERREUR POUR LE FICHIER\nI={I12} NOM={}\nIL MANQUE UNE CHAINE SUBMIT DANS LE\nDICTIONNAIRE",
          .en = "LECDON_{}: ERROR FOR FILE NUMBER\nI={I12} NAME={}\nTHIS FILE SHOULD HAVE A STRING SUBMIT\n"
                "IN DICTIONARY"},
         trimmed(files.module_name()), row.slot, row.logical_name);
  return file;
}

}  // namespace

void require(const Keyword& keyword, const ValueRule& rule) {
  // Checks the whole list, not just the values that a row binds. An empty list passes.
  for (const KeywordValue& value : keyword.values) require_value(keyword, value, rule);
}

KeywordValue ruled_value(const Keywords& keywords, KeywordType type, int index, int k, const ValueRule& rule) {
  const KeywordValue& value = keywords.value(type, index, k);
  require_value(keywords.at(type, index), value, rule);
  if (type != KeywordType::text) return value;
  // Cuts before it trims, so blanks that the cut leaves at the end go too: "ab  cd" cut to 4
  // becomes "ab".
  const std::string_view text = trimmed_right(std::string_view(std::get<std::string>(value)).substr(0, rule.width));
  return rule.capitals ? upper_case(text) : std::string(text);
}

void bind_integers(const Keywords& keywords, std::initializer_list<Binding<KeywordType::integer, int>> table) {
  apply_all(keywords, table);
}

void bind_reals(const Keywords& keywords, std::initializer_list<Binding<KeywordType::real, double>> table) {
  apply_all(keywords, table);
}

void bind_logicals(const Keywords& keywords, std::initializer_list<Binding<KeywordType::logical, bool>> table) {
  apply_all(keywords, table);
}

void bind_texts(const Keywords& keywords, std::initializer_list<Binding<KeywordType::text, std::string>> table) {
  apply_all(keywords, table);
}

void bind_files(const Keywords& keywords, FileSlots& files, std::initializer_list<FileBinding> table) {
  std::vector<std::string> submit;
  // Goes through all text keywords, not only those of the table, in the order of their index
  // because the map is sorted.
  for (const auto& [index, keyword] : keywords.of(KeywordType::text))
    submit.insert(submit.end(), keyword.submit.begin(), keyword.submit.end());
  // Must precede the loop, since `place_file` searches the table for the logical names.
  read_submit(files, submit);

  for (const FileBinding& row : table) {
    FileDescriptor& file = place_file(files, row);
    file.file_path = keywords.text(row.path_keyword);
    // The descriptor keeps the format that it already has.
    if (row.format_keyword == FileBinding::no_format) continue;
    // Characters after the eighth are ignored and small letters accepted: "morevan  old" is read
    // as MOREVAN.
    file.file_format = upper_case(trimmed_right(keywords.text(row.format_keyword).substr(0, format_length)));
    // A file without a name is not checked, so the format keyword of an unused file may hold
    // anything.
    if (file.is_named() && file.file_format != "MOREVAN" && file.file_format != "MOREVAND" && file.file_format != "MED")
      fail({.fr = "MOT-CLE {} : FORMAT INCONNU : {}", .en = "KEY-WORD {}: UNKNOWN FORMAT: {}"},
           keywords.name(KeywordType::text, row.format_keyword), keywords.text(row.format_keyword));
  }
}

}  // namespace quirval
