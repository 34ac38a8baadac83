#include "frame/stop.h"
#include "steering/reader/reading.h"

namespace quirval::steering {
namespace {

struct TypeLabels {
  std::string_view table;
  Text count;
};

constexpr TypeLabels type_labels[] = {
    {"MOTINT", {"NOMBRE DE MOTS ENTIERS     = ", "NUMBER OF INTEGER   KEY WORDS = "}},
    {"MOTREA", {"NOMBRE DE MOTS REELS       = ", "NUMBER OF REAL      KEY WORDS = "}},
    {"MOTLOG", {"NOMBRE DE MOTS LOGIQUES    = ", "NUMBER OF LOGICAL   KEY WORDS = "}},
    {"MOTCAR", {"NOMBRE DE MOTS CARACTERES  = ", "NUMBER OF CHARACTER KEY WORDS = "}},
};

constexpr Text value_not_found = {.fr = "VALEUR NON TROUVEE", .en = "VALUE NOT FOUND"};

const TypeLabels& labels_of(KeywordType type) { return type_labels[static_cast<int>(type) - 1]; }

bool has_no_value(const Keyword& keyword) { return keyword.status == KeywordStatus::no_value; }

/// A list without values loses its size once the listings are done.
bool ends_empty(const Keyword& keyword, const Reading& reading) {
  return reading.dynamic && has_no_value(keyword) && keyword.size() > 1;
}

std::string shown(const KeywordValue& value) {
  if (const auto* integer = std::get_if<int>(&value)) return compose("{I9}", *integer);
  if (const auto* real = std::get_if<double>(&value)) return compose("{G16.7}", *real);
  if (const auto* logical = std::get_if<bool>(&value)) return compose("{L1}", *logical);
  return std::get<std::string>(value);
}

void say_value(KeywordType type, const Keyword& keyword, int k, std::string_view equals) {
  const std::string lead = keyword.submit.empty() ? std::string(equals) : " = " + keyword.submit[k] + " ; ";
  say("{}({I3}){}{}", labels_of(type).table, keyword.address + k, lead, shown(keyword.values[k]));
}

void list_keywords(const Reading& reading) {
  say({.fr = "\nLISTE DES MOTS-CLES :\n", .en = "\nKEY-WORDS LIST :\n"});
  for (const KeywordType type : keyword_types)
    for (const auto& [index, keyword] : reading.keywords.of(type))
      say({.fr = "\n{}\nDIMENSION : {I3}     ADRESSE DANS {} : {I3}",
           .en = "\n{}\nSIZE : {I3}     ADDRESS IN {} : {I3}"},
          keyword.name, ends_empty(keyword, reading) ? 0 : keyword.size(), labels_of(type).table, keyword.address);
}

void list_values(const Keywords& keywords) {
  say({.fr = "\nVALEUR DES MOTS-CLES :\n", .en = "\nVALUES OF THE KEY-WORDS:\n"});
  for (const KeywordType type : keyword_types)
    for (const auto& [index, keyword] : keywords.of(type)) {
      if (has_no_value(keyword)) {
        say("{}\n{}\n", keyword.name, value_not_found.str());
        continue;
      }
      for (int k = 0; k < keyword.size(); ++k) {
        write_listing(keyword.name);
        say_value(type, keyword, k, "=");
        say("");
      }
    }
}

void say_counts(const Keywords& keywords) {
  say(std::string(37, '='));
  std::size_t total = 0;
  for (const KeywordType type : keyword_types) {
    const auto& table = keywords.of(type);
    say({.fr = "{}{I4}          (DERNIER INDEX :{I4})", .en = "{}{I4}          (LAST INDEX :{I4})"},
        labels_of(type).count.str(), table.size(), table.empty() ? 0 : table.rbegin()->first);
    total += table.size();
  }
  say(std::string(37, '-'));
  say({.fr = "NOMBRE TOTAL DE MOTS CLES  = {I4}", .en = "TOTAL NUMBER OF KEY WORDS     = {I4}"}, total);
  say("{}\n", std::string(37, '='));
}

void say_index_entry(KeywordType type, int index, const Keyword& keyword, const Reading& reading) {
  const std::string rule(70, '-');
  say("\n{}\n{}\n{}", rule, keyword.name, rule);
  const bool missing = has_no_value(keyword) && keyword.size() <= 1;
  if (missing) say(value_not_found);
  if (keyword.status == KeywordStatus::compacted)
    say({.fr = "!!! TABLEAU COMPACTE !!!", .en = "!!! COMPACTED ARRAY !!!"});
  say({.fr = "INDEX  = {I4}\nTAILLE = {I4}", .en = "INDEX = {I4}\nSIZE  = {I4}"}, index, keyword.size());
  if (ends_empty(keyword, reading)) say({.fr = "ATTENTION ! TAILLE EN SORTIE = 0", .en = "WARNING ! OUTPUT SIZE = 0"});
  if (has_no_value(keyword)) say("");
  if (missing) return;
  if (keyword.status == KeywordStatus::forced) say({.fr = "VALEUR FORCEE NON TROUVEE", .en = "FORCED VALUE NOT FOUND"});
  if (keyword.status == KeywordStatus::optional)
    say({.fr = "VALEUR OPTIONNELLE NON TROUVEE", .en = "OPTIONAL VALUE NOT FOUND"});
  if (keyword.size() > 1) say("");
  for (int k = 0; k < keyword.size(); ++k) say_value(type, keyword, k, " =");
}

void list_indexes(const Reading& reading) {
  say({.fr = "\nVALEUR DES MOTS-CLES :\n\n", .en = "\nVALUES OF THE KEY-WORDS :\n\n"});
  say_counts(reading.keywords);
  for (const KeywordType type : keyword_types)
    for (const auto& [index, keyword] : reading.keywords.of(type)) say_index_entry(type, index, keyword, reading);
}

}  // namespace

void run_deferred_commands(const Reading& reading) {
  if (reading.commands.list) list_keywords(reading);
  if (reading.commands.state) list_values(reading.keywords);
  if (reading.commands.index) list_indexes(reading);
  if (reading.commands.stop) {
    say({.fr = "\nARRET DE KALDORIS PAR LA COMMANDE &STO", .en = "\nKALDORIS STOPPED BY COMMAND &STO"});
    say("FIN DE KALDORIS 10");
    throw Stop(0);
  }
  if (reading.commands.end) say({.fr = "\nFIN DU FICHIER POUR KALDORIS\n", .en = "\nEND OF FILE FOR KALDORIS\n"});
}

}  // namespace quirval::steering
