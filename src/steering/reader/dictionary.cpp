#include <algorithm>
#include <optional>
#include <utility>

#include "frame/text/strings.h"
#include "steering/reader/reading.h"
#include "steering/reader/scanner.h"

namespace quirval::steering {
namespace {

constexpr int editor_index = -1;
constexpr int missing_index = 123456;
constexpr std::size_t max_editor_keywords = 100;
constexpr std::size_t type_word_length = 9;

/// From `name` to `defaults`, in the order in which a definition must give them.
enum class Attribute { none, name, type, index, size, submit, defaults, help, for_editor };

struct ReservedWord {
  std::string_view word;
  Attribute attribute;
  std::optional<Language> language = {};  ///< the only one in which it counts
};

constexpr ReservedWord reserved_words[] = {
    {"NOM", Attribute::name},
    {"NOM1", Attribute::name, Language::english},
    {"TYPE", Attribute::type},
    {"INDEX", Attribute::index},
    {"TAILLE", Attribute::size},
    {"SUBMIT", Attribute::submit},
    {"DEFAUT", Attribute::defaults},
    {"DEFAUT1", Attribute::defaults, Language::english},
    {"AIDE", Attribute::help, Language::french},
    {"AIDE1", Attribute::help, Language::english},
    {"CHOIX", Attribute::for_editor},
    {"CHOIX1", Attribute::for_editor},
    {"RUBRIQUE", Attribute::for_editor},
    {"RUBRIQUE1", Attribute::for_editor},
    {"NIVEAU", Attribute::for_editor},
    {"MNEMO", Attribute::for_editor},
    {"COMPOSE", Attribute::for_editor},
    {"COMPORT", Attribute::for_editor},
    {"CONTROLE", Attribute::for_editor},
    {"APPARENCE", Attribute::for_editor},
};

bool starts_with_reserved_word(std::string_view line) {
  return std::ranges::any_of(reserved_words, [&](const ReservedWord& entry) { return line.starts_with(entry.word); });
}

bool may_follow(Attribute next, Attribute last) {
  switch (next) {
    case Attribute::type: return last == Attribute::name;
    case Attribute::index: return last == Attribute::type;
    case Attribute::size: return last == Attribute::index;
    case Attribute::submit: return last == Attribute::index || last == Attribute::size;
    case Attribute::defaults: return last >= Attribute::index;
    default: return true;
  }
}

std::optional<KeywordType> type_named(std::string_view word) {
  if (word.starts_with("ENTIER") || word == "INTEGER") return KeywordType::integer;
  if (word.starts_with("REEL") || word.starts_with("REAL")) return KeywordType::real;
  if (word.starts_with("LOGIQUE") || word.starts_with("LOGICAL")) return KeywordType::logical;
  if (word == "CARACTERE" || word.starts_with("STRING")) return KeywordType::text;
  return std::nullopt;
}

KeywordValue zero_of(KeywordType type) {
  switch (type) {
    case KeywordType::integer: return 0;
    case KeywordType::real: return 0.0;
    case KeywordType::logical: return false;
    default: return std::string();
  }
}

struct Definition {
  Keyword keyword = {};
  KeywordType type = KeywordType::integer;
  int index = missing_index;
  int size = 1;
  Attribute last = Attribute::none;

  bool ignored() const { return index < 1; }
};

KeywordStatus status_with_default(const Definition& definition, const KeywordValue& value) {
  using enum KeywordStatus;
  const KeywordStatus status = definition.keyword.status;
  const bool names_a_file =
      definition.type == KeywordType::text && definition.size == 1 && !definition.keyword.submit.empty();
  if (!names_a_file) return by_default;
  if (status == forced) return forced_by_default;
  return status <= optional && !is_blank(std::get<std::string>(value)) ? by_default : status;
}

class DictionaryReader {
 public:
  DictionaryReader(TextInput& input, Reading& reading)
      : scanner_(input, starts_with_reserved_word), reading_(reading) {}

  void read() {
    read_statements(scanner_, SourceFile::dictionary, reading_,
                    [this](const std::string& word) { read_attribute(word); });
    const bool cut_short = reading_.commands.stop && definition_.last < Attribute::index;
    if (!cut_short) store_keyword_definition();
  }

 private:
  void read_attribute(const std::string& word) {
    const auto* reserved = std::ranges::find(reserved_words, word, &ReservedWord::word);
    if (reserved == std::end(reserved_words)) reject_unknown_keyword(scanner_, word);
    scanner_.read_separator(word);
    advance_to(reserved->attribute);
    const bool counts = reserved->language.value_or(reading_.names) == reading_.names;
    switch (reserved->attribute) {
      case Attribute::name: return read_name(counts);
      case Attribute::type: return read_type();
      case Attribute::index: return read_index();
      case Attribute::size: return read_size();
      case Attribute::submit: return read_submit_strings();
      case Attribute::defaults: return read_defaults(counts);
      case Attribute::help: return read_help(counts && reading_.options.print_help);
      default: return read_help(false);
    }
  }

  void advance_to(Attribute attribute) {
    if (attribute > Attribute::defaults) return;
    if (!may_follow(attribute, definition_.last))
      reject({.fr = "\n{}\n\nA LA LIGNE {}, ORDRE DE DEFINITION OBLIGATOIRE NON RESPECTE\n\n"
                    "L'ORDRE ATTENDU EST LE SUIVANT :\n{}",
              .en = "\n{}\n\nAT LINE {}, PRIORITY ORDER NOT RESPECTED\n\nEXPECTED ORDER IS :\n{}"},
             scanner_.line(), scanner_.line_number(), "NOM, TYPE, INDEX, (TAILLE), (SUBMIT), (DEFAUT)");
    if (attribute == Attribute::name && definition_.last != Attribute::name) store_keyword_definition();
    definition_.last = attribute;
  }

  void read_name(bool counts) {
    std::string name = scanner_.read_string_value(line_length);
    if (counts) definition_.keyword.name = std::move(name);
  }

  void read_type() {
    const auto type = type_named(scanner_.read_string_value(type_word_length));
    if (!type) {
      say({.fr = "{}\nTYPE INCONNU SUR CETTE LIGNE", .en = "{}\nUNKNOWN TYPE ON THIS LINE"}, scanner_.line());
      stop_reader(NumberedStop::unknown_type);
    }
    definition_.type = *type;
  }

  void read_index() {
    definition_.index = scanner_.read_integer_value();
    if (definition_.index != editor_index) return;
    if (reading_.editor_keywords.size() == max_editor_keywords)
      reject({.fr = "TROP DE MOTS RESERVES POUR KALDIX (100 AU MAXIMUM)", .en = "TOO MANY WORDS FOR KALDIX (MAX=100)"});
    reading_.editor_keywords.push_back({definition_.keyword.name, definition_.type});
  }

  void read_size() {
    const int size = scanner_.read_integer_value();
    definition_.keyword.sized = size >= 1;
    definition_.size = std::max(size, 1);
  }

  void read_submit_strings() {
    Keyword& keyword = definition_.keyword;
    for (const KeywordValue& text : scanner_.read_values(KeywordType::text))
      keyword.submit.push_back(std::get<std::string>(text));
    if (!definition_.ignored()) check_submit_strings(keyword, definition_.size, reading_.options.submit_override);
    keyword.values.assign(keyword.submit.size(), zero_of(definition_.type));
  }

  void read_defaults(bool counts) {
    std::vector<KeywordValue> values = scanner_.read_values(definition_.type);
    if (!counts) return;
    for (const KeywordValue& value : values) definition_.keyword.status = status_with_default(definition_, value);
    definition_.keyword.values = std::move(values);
  }

  void read_help(bool print) {
    const std::vector<std::string> lines = scanner_.read_help_text();
    if (!print) return;
    const std::string rule(line_length, '-');
    say("{}\n{}\n{}", rule, definition_.keyword.name, rule);
    for (const std::string& line : lines) write_listing(trimmed_right(line));
    say("\n");
  }

  void check_index(const Definition& definition) const {
    if (definition.index > reading_.options.nmax) {
      const std::string stars(40, '*');
      say({.fr = "{}\nERREUR A LA LIGNE :{} DU DICTIONNAIRE\nINDEX INVALIDE : {} MAX = {}\n{}",
           .en = "{}\nERROR AT LINE:{} OF THE DICTIONARY\nINVALID INDEX: {} MAX = {}\n{}"},
          stars, scanner_.line_number(), definition.index, reading_.options.nmax, stars);
      stop_reader(NumberedStop::index_too_large);
    }
    if (reading_.keywords.of(definition.type).contains(definition.index)) {
      const std::string stars(29, '*');
      say({.fr = "{}\nERREUR A LA LIGNE : {}\nL'INDEX  : {} A DEJA ETE UTILISE POUR LE TYPE : {}\n{}",
           .en = "{}\nERROR AT LINE: {}\nTHE INDEX: {} IS USED TWO TIMES FOR THE TYPE : {}\n{}"},
          stars, scanner_.line_number(), definition.index, definition.type, stars);
      stop_reader(NumberedStop::index_used_twice);
    }
  }

  /// The first of the next free places among the values of the type.
  int allocate_address(const Definition& definition) {
    int& used = values_declared_[static_cast<int>(definition.type) - 1];
    if (definition.size > reading_.options.nmax - used) {
      say({.fr = "ADRESSE SUPERIEURE A NMAX = {}\nTROP DE VALEURS DE TYPE : {} DECLAREES.\n"
                 "ARRET AU MOT CLE D'INDEX : {}",
           .en = "ADDRESS GREATER THAN NMAX = {}\nTOO MANY VALUES OF TYPE : {} DECLARED.\n"
                 "STOP AT KEY-WORD OF INDEX: {}"},
          reading_.options.nmax, definition.type, definition.index);
      stop_reader(NumberedStop::too_many_declared_values);
    }
    return std::exchange(used, used + definition.size) + 1;
  }

  void store_keyword_definition() {
    Definition definition = std::exchange(definition_, {});
    if (definition.last == Attribute::none || definition.ignored()) return;
    check_index(definition);
    Keyword& keyword = definition.keyword;
    if (keyword.size() > 0 && keyword.size() != definition.size)
      say({.fr = "\nATTENTION ! A LA LIGNE {} DU DICTIONNAIRE :\n"
                 "LE NOMBRE DE VALEURS PAR DEFAUT {} EST DIFFERENT DE LA TAILLE ANNONCEE {}\n",
           .en = "\nWARNING !  AT LINE {} OF THE DICTIONARY :\n"
                 "NUMBER OF DEFAULT VALUES {} IS DIFFERENT FROM THE SIZE {}\n"},
          scanner_.line_number(), keyword.size(), definition.size);
    keyword.address = allocate_address(definition);
    const KeywordValue filling = keyword.values.empty() ? zero_of(definition.type) : keyword.values.back();
    keyword.values.resize(definition.size, filling);
    if (!keyword.submit.empty()) keyword.submit.resize(definition.size);
    reading_.keywords.of(definition.type).emplace(definition.index, std::move(keyword));
  }

  Scanner scanner_;
  Reading& reading_;
  Definition definition_;
  std::array<int, keyword_types.size()> values_declared_ = {};
};

}  // namespace

void read_dictionary(TextInput& input, Reading& reading) { DictionaryReader(input, reading).read(); }

}  // namespace quirval::steering
