/*
 * Reads the dictionary and the steering file into one set of keywords, trying the other language
 * when the steering file does not fit the current one. Each attempt is a call of kaldo, which
 * starts from a fresh Reading, applies both files, drops blank file names, runs the deferred
 * commands and then looks for keywords without a value. What carries over between attempts is the
 * language, which is global to the run, and the position of the inputs, which must be rewound. If
 * both attempts fail, the failed lines decide which error the run ends on.
 */
#include "steering/steering_reader.h"

#include <optional>

#include "frame/stop.h"
#include "frame/text/strings.h"
#include "frame/text/text_input.h"
#include "steering/reader/reading.h"
#include "steering/reader/scanner.h"

namespace quirval {
namespace {

using steering::NumberedStop;
using steering::Reading;

constexpr int language_notices = 10;

[[noreturn]] void stop_without_value() {
  say({.fr = "\nINTERRUPTION DU SOUS-PROGRAMME KALDO", .en = "\nKALDO IS STOPPED"});
  stop_reader(NumberedStop::no_value);
}

/// A blank text with a SUBMIT string stands for no file.
void drop_blank_allocations(Keyword& keyword) {
  // The values must be texts, or std::get would throw; kaldo calls this for the text type alone.
  if (keyword.status == KeywordStatus::by_default || keyword.status == KeywordStatus::given) {
    const auto blank = [](const KeywordValue& value) { return is_blank(std::get<std::string>(value)); };
    // The values left close up: "A", " ", "B" become "A", "B". The SUBMIT strings are not
    // shortened with them, and the status compacted marks the keyword.
    if (std::erase_if(keyword.values, blank) > 0) keyword.status = KeywordStatus::compacted;
    if (keyword.values.empty() && !keyword.sized) {
      say({.fr = "AFFECTATION VIDE NON ADMISE POUR LE MOT CLE : {}\n",
           .en = "EMPTY ALLOCATION NOT ALLOWED FOR THE KEY WORD : {}\n"},
          keyword.name);
      stop_without_value();
    }
  } else if (keyword.status == KeywordStatus::no_value && keyword.size() > 1) {
    // Emptied and made optional, so that settle_keywords_without_value passes over it.
    keyword.values.clear();
    keyword.status = KeywordStatus::optional;
  }
}

void settle_keywords_without_value(Reading& reading) {
  say("");
  // Remembered rather than acted on at once, so that the listing names every keyword without a
  // value before the run stops.
  bool missing = false;
  for (const KeywordType type : keyword_types)
    for (auto& [index, keyword] : reading.keywords.of(type)) {
      if (keyword.status != KeywordStatus::no_value) continue;
      if (keyword.size() == 1) {
        say(std::string(40, '-'));
        say({.fr = "ATTENTION, LE MOT-CLE :{}\nN'A PAS RECU DE VALEUR",
             .en = "BEWARE, THE KEY-WORD:{}\nHAS BEEN GIVEN NO VALUE"},
            keyword.name);
        missing = true;
      } else if (reading.dynamic) {
        // A longer list without a value does not stop the run. In dynamic mode it ends empty;
        // otherwise its values stay as they are.
        keyword.values.clear();
      }
    }
  if (missing) stop_without_value();
}

void say_in_box(const Text& title) {
  const std::string edge(title.str().size(), '-');
  say("\n{}\n{}\n{}", edge, title.str(), edge);
}

/// One reading of both files in the language of the run. Gives nothing after an error in the steering file, and the
/// line of that error in `failed_line`.
std::optional<Keywords> kaldo(TextInput& dictionary, TextInput& steering_file, const ReaderOptions& options,
                              int& failed_line) {
  Reading reading = {.options = options};
  try {
    read_dictionary(dictionary, reading);
  } catch (const steering::SyntaxError&) {
    say_in_box({.fr = "- ERREUR DANS LE DICTIONNAIRE -", .en = "- ERROR IN THE DICTIONARY     -"});
    // An error here ends the run, whereas one in the steering file returns nothing and leaves the
    // caller another language to try.
    stop_reader(NumberedStop::error_in_file);
  }
  try {
    // Passing the same object twice means that there is no steering file to read.
    if (!reading.commands.stop && &steering_file != &dictionary) read_steering_file(steering_file, reading);
  } catch (const steering::SyntaxError&) {
    say_in_box({.fr = "- ERREUR DANS LE FICHIER DES PARAMETRES -", .en = "- ERROR IN THE STEERING FILE            -"});
    failed_line = reading.failed_line;
    return std::nullopt;
  }
  for (auto& [index, keyword] : reading.keywords.of(KeywordType::text))
    if (!keyword.submit.empty()) drop_blank_allocations(keyword);
  // Comes before the check for missing values, which may stop the run.
  run_deferred_commands(reading);
  settle_keywords_without_value(reading);
  // The move is needed because a member of a local is not moved from by itself.
  return std::move(reading.keywords);
}

}  // namespace

Keywords kaldori(TextInput& dictionary, TextInput& steering, const ReaderOptions& options) {
  if (lng() != Language::french && lng() != Language::english) {
    say("\n CHOIX DE LA LANGUE = {I12} INVALIDE.\n ARRET DE KALDORIS\n", lng());
    stop_reader(NumberedStop::language);
  }
  // Kept because set_language below changes what lng() returns.
  const Language language = lng();
  int first_failure = 0, second_failure = 0;
  if (auto keywords = kaldo(dictionary, steering, options, first_failure)) return std::move(*keywords);

  // The dictionary is read again too, since the names to match depend on the language.
  dictionary.rewind();
  steering.rewind();
  for (int notice = 0; notice < language_notices; ++notice) say("\nKALDORI: TRYING ANOTHER LANGUAGE");
  set_language(language == Language::french ? Language::english : Language::french);
  if (auto keywords = kaldo(dictionary, steering, options, second_failure)) return std::move(*keywords);

  // A file in one language that holds one wrong keyword stops the other language at its first statement. The
  // language that read it further is the file's, and its error is the one to end on.
  if (first_failure > second_failure) {
    set_language(language);
    dictionary.rewind();
    steering.rewind();
    say({.fr = "\nLE FICHIER DES PARAMETRES NE CONVIENT DANS AUCUNE LANGUE. LU LE PLUS LOIN EN FRANCAIS, IL S'ARRETE "
               "A LA LIGNE {} :",
         .en = "\nTHE STEERING FILE FITS NEITHER LANGUAGE. READ FURTHEST IN ENGLISH, IT STOPS AT LINE {}:"},
        first_failure);
    // Expected to fail as before, so the result is dropped and the stop below ends the run.
    kaldo(dictionary, steering, options, first_failure);
  }
  stop_reader(NumberedStop::error_in_file);
}

Keywords kaldori(const std::string& dictionary, const std::string& steering, const ReaderOptions& options) {
  TextInput dictionary_input = TextInput::load(dictionary);
  TextInput steering_input = TextInput::load(steering);
  return kaldori(dictionary_input, steering_input, options);
}

}  // namespace quirval
