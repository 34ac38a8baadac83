/*
 * Checks the SUBMIT strings of a keyword and draws the status of a one-value keyword from them. A
 * string is cut at its semicolons, its fields are brought to capitals, and the first one is looked
 * up in a table of kinds that need four fields. With the override on, some strings are rewritten
 * in place before they are checked, so the keyword keeps the new text. An unmet requirement ends
 * in a reject that quotes the string.
 */
#include <algorithm>

#include "frame/text/strings.h"
#include "steering/reader/reading.h"
#include "steering/reader/scanner.h"

namespace quirval::steering {
namespace {

/// A first field that asks for four fields.
struct AllocationKind {
  std::string_view word;
  // Shown when the fourth field is missing or empty.
  Text without_fourth_field;
  // Whether submit_override may replace the string by a NUL;FOR one.
  bool overridable = false;
};

constexpr Text no_batch_command = {.fr = "PAS DE COMMANDE CRAY !!", .en = "NO INSTRUCTION FOR CRAY !!"};

// Words are compared whole and in capitals, so INPUT is not IN. A first field outside this table
// needs just a second one.
constexpr AllocationKind allocation_kinds[] = {
    {"IN", {"PAS D'ALLOCATION DE FICHIER D'ENTREE !!", "NO ALLOCATION FOR INPUT FILE !!"}, true},
    {"OUT", {"PAS D'ALLOCATION DE FICHIER DE SORTIE !!", "NO ALLOCATION FOR OUTPUT FILE !!"}, true},
    {"CAS", {"PAS D'ALLOCATION POUR LE FICHIER CAS !!", "NO ALLOCATION FOR THE STEERING FILE !!"}},
    {"DIC", {"PAS D'ALLOCATION POUR LE DICTIONNAIRE !!", "NO ALLOCATION FOR THE DICTIONARY !!"}},
    {"QSUB", no_batch_command},
    {"LIB", {"PAS DE LIBRAIRIE !!", "NO LIBRARY !!"}},
    {"FORTRAN", {"PAS DE VALEUR POUR LE REPERTOIRE FORTRAN !!", "NO VALUE FOR THE FORTRAN DIRECTORY !!"}, true},
    {"DIROUT", {"PAS DE VALEUR POUR LE REPERTOIRE DE SORTIE !!", "NO VALUE FOR THE OUTPUT DIRECTORY !!"}, true},
    {"USER", no_batch_command},
    {"ACCT", no_batch_command},
    {"PRE", {"PAS DE COMMANDE PRE !!", "NO INSTRUCTION FOR PRE !!"}},
    {"POST", {"PAS DE COMMANDE POST !!", "NO INSTRUCTION FOR POST !!"}},
};

/// The first word of a field, or what it holds between double quotes, in capitals.
std::string field_value(std::string_view field) {
  field = trimmed(field);
  if (!field.starts_with('"')) return upper_case(field.substr(0, field.find_first_of(blanks)));
  std::string value;
  for (std::size_t k = 1; k < field.size(); ++k) {
    // A doubled quote stands for one quote and a single one closes the value: "a""b" gives A"B.
    // Without a closing quote the value runs to the end of the field.
    if (field[k] == '"' && (++k == field.size() || field[k] != '"')) break;
    value += field[k];
  }
  return upper_case(trimmed_right(value));
}

/// Only a ";" before the last column of a line opens a field.
std::vector<std::string> fields_of(std::string_view submit) {
  std::vector<std::string> fields;
  for (std::size_t start = 0;;) {
    // Without a further semicolon, find gives npos and the minimum falls back to line_length,
    // which ends the loop below. Text beyond that column is ignored.
    const std::size_t end = std::min(submit.find(';', start), line_length);
    fields.push_back(field_value(submit.substr(start, end - start)));
    if (end >= line_length - 1) return fields;
    start = end + 1;
  }
}

/// Returns the status that the string gives to a keyword of one value.
KeywordStatus check_submit_string(std::string& submit, std::string_view name, bool submit_override) {
  const auto require = [&](bool sound, const Text& otherwise) {
    if (!sound)
      reject({.fr = "POUR LE MOT CLE : {}\nSUBMIT INCORRECT : {}\n{}",
              .en = "FOR THE KEY-WORD : {}\nINVALID SUBMIT : {}\n{}"},
             name, submit, otherwise.str());
  };
  // Holds at least one field even for an empty string, so fields[0] exists.
  const std::vector<std::string> fields = fields_of(submit);
  require(!fields[0].empty(), {.fr = "PAS DE PREMIER CHAMP !!", .en = "NO FIRST FIELD !!"});
  const auto* kind = std::ranges::find(allocation_kinds, fields[0], &AllocationKind::word);
  const bool known = kind != std::end(allocation_kinds);
  if (known && kind->overridable && submit_override && fields.size() > 1) {
    // Skips the first semicolon and three characters of need: IN;REQ;A;B becomes NUL;FOR;A;B. For
    // a shorter string such as IN;X the minimum keeps substr within bounds and leaves NUL;FOR.
    const std::size_t after_need = submit.find(';') + std::string_view(";REQ").size();
    submit = "NUL;FOR" + submit.substr(std::min(after_need, submit.size()));
    // Recurses once at most, since NUL is not in the table. FOR then leads to the status forced.
    return check_submit_string(submit, name, submit_override);
  }
  require(fields.size() > 1 && !fields[1].empty(), {.fr = "PAS DE DEUXIEME CHAMP !!", .en = "NO SECOND FIELD !! "});
  if (known) {
    // The third field may be empty, unlike the second and fourth.
    require(fields.size() > 2, {.fr = "PAS DE TROISIEME CHAMP !!", .en = "NO THIRD FIELD !! "});
    require(fields.size() > 3 && !fields[3].empty(), kind->without_fourth_field);
  }
  // Decides before the second field is looked at, so DIC with OPT still gives dictionary.
  if (fields[0] == "DIC") return KeywordStatus::dictionary;
  if (fields[1].starts_with("OPT")) return KeywordStatus::optional;
  return fields[1].starts_with("REQ") ? KeywordStatus::no_value : KeywordStatus::forced;
}

}  // namespace

void check_submit_strings(Keyword& keyword, int size, bool submit_override) {
  // Surplus strings are accepted, and the loop below checks them as well.
  if (std::ssize(keyword.submit) < size)
    reject({.fr = "POUR LE MOT CLE : {}\nPAS ASSEZ DE VALEURS DEFINIES POUR SUBMIT...\n",
            .en = "FOR THE KEY-WORD : {}\nNOT ENOUGH DATA DEFINED FOR SUBMIT...\n"},
           keyword.name);
  for (std::string& submit : keyword.submit) {
    const KeywordStatus status = check_submit_string(submit, keyword.name, submit_override);
    // Comparing addresses picks out the first string. A keyword with several values keeps the
    // status it had.
    if (size == 1 && &submit == &keyword.submit.front()) keyword.status = status;
  }
}

}  // namespace quirval::steering
