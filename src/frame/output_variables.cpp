/*
 * Builds rows of the output table and switches them on or off from a list of words. sortie checks
 * the whole list before it changes a flag, so a list that stops the run leaves the table as it
 * was. written_names then gathers the rows chosen for the results file.
 */
#include "frame/output_variables.h"

#include <algorithm>
#include <functional>

#include "frame/listing.h"
#include "frame/morevan/header.h"
#include "frame/stop.h"
#include "frame/text/strings.h"

namespace quirval {
namespace {

constexpr int mnemonic_length = 8;

// Padding both to 8 characters lets `*` match a blank: T* selects T and T1 but not T12. The word
// must come first, as `*` has no special meaning in a mnemonic.
bool selects(std::string_view word, std::string_view mnemonic) {
  return std::ranges::equal(padded(word, mnemonic_length), padded(mnemonic, mnemonic_length),
                            [](char wanted, char letter) { return wanted == '*' || wanted == letter; });
}

}  // namespace

std::string variable_name(std::string_view name, std::string_view unit) {
  return padded(name, name_length) + padded(unit, variable_length - name_length);
}

OutputVariable output_variable(std::string_view mnemonic, const Text& name, const Text& unit) {
  // Both names start equal, and both flags stay off until they are set.
  const std::string full_name = variable_name(name.str(), unit.str());
  return {.mnemonic = std::string(mnemonic), .name = full_name, .input_name = full_name};
}

void sortie(std::string_view list, OutputTable& table, bool OutputVariable::*flag, const Text& keyword,
            const std::function<bool(std::string_view)>& may_be_absent) {
  std::string spaced(list);
  std::ranges::replace_if(
      spaced, [](char letter) { return letter == ',' || letter == ';'; }, ' ');
  // The words are views into `spaced`, which therefore has to live as long as they do.
  const std::vector<std::string_view> words = split_words(spaced);
  if (words.empty()) return;
  if (std::ranges::any_of(words, [](std::string_view word) { return word.size() > mnemonic_length; }))
    fail({.fr = "SORTIE (IXOR) : PLUS DE 8 CARACTERES PAR MOT\n                 DANS LA CHAINE :{}",
          .en = "SORTIE (IXOR): MORE THAN 8 LETTERS PER WORD\n                 IN THE CHAIN: {}"},
         spaced);

  for (const std::string_view word : words) {
    // Blank rows are passed over because the word * would otherwise match their padded mnemonic.
    if (std::ranges::any_of(
            table, [&](const OutputVariable& row) { return !is_blank(row.mnemonic) && selects(word, row.mnemonic); }))
      continue;
    // Without a `may_be_absent` function, a word that selects no row stops the run.
    if (!may_be_absent || !may_be_absent(word))
      fail({.fr = "{} : LA VARIABLE {} N'EXISTE PAS DANS CE CALCUL (LISTE : {})",
            .en = "{}: THERE IS NO VARIABLE {} IN THIS COMPUTATION (LIST: {})"},
           keyword.str(), word, list);
    say({.fr = " {} : LA VARIABLE {} N'EST PAS CALCULEE ICI, ELLE N'EST PAS ECRITE",
         .en = " {}: VARIABLE {} IS NOT COMPUTED HERE AND IS NOT WRITTEN"},
        keyword.str(), word);
  }

  // Each row gets a new value, so earlier choices do not add up. If all the words were accepted as
  // absent, the flag ends up cleared everywhere.
  for (OutputVariable& row : table)
    row.*flag = !is_blank(row.mnemonic) &&
                std::ranges::any_of(words, [&](std::string_view word) { return selects(word, row.mnemonic); });
}

// If these names head a MOREVAN file, the fields of each step have to come in this same order.
std::vector<std::string> written_names(const OutputTable& table) {
  std::vector<std::string> names;
  for (const OutputVariable& row : table)
    if (row.written) names.push_back(row.name);
  return names;
}

}  // namespace quirval
