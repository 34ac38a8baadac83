// One reading of a dictionary and a steering file: what it gathers, and its stages.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/listing.h"
#include "steering/keywords.h"
#include "steering/steering_reader.h"

namespace quirval::steering {

class Scanner;  // steering/reader/scanner.h

/// The commands that act once both files have been read.
struct DeferredCommands {
  bool list = false;
  bool state = false;
  bool index = false;
  bool stop = false;
  bool end = false;
};

/// A keyword that only the editor KALDIX uses: a steering file may give it, to no effect.
struct EditorKeyword {
  std::string name;
  KeywordType type;
};

struct Reading {
  ReaderOptions options = {};
  Language names = Language::english;  ///< the language of the keywords' names and defaults; messages keep the run's
  Keywords keywords = {};
  std::vector<EditorKeyword> editor_keywords = {};
  bool dynamic = false;  ///< a list takes the size of what the steering file gives
  DeferredCommands commands = {};
  int failed_line = 0;  ///< the line of the steering file at which its reading stopped with an error
};

enum class NumberedStop {
  language = 1,
  unknown_type = 2,
  error_in_file = 3,
  too_many_given_values = 4,
  no_value = 5,
  index_too_large = 6,
  index_used_twice = 8,
  too_many_declared_values = 9,
};

[[noreturn]] void stop_reader(NumberedStop stop);

enum class SourceFile { dictionary, steering_file };

/// Carries out the commands of a file and hands over the name of each statement, up to its end, &FIN or &STO.
void read_statements(Scanner& scanner, SourceFile source, Reading& reading,
                     const std::function<void(const std::string& name)>& read_statement);

[[noreturn]] void reject_unknown_keyword(const Scanner& scanner, std::string_view name);

/// The two passes. They throw `SyntaxError`; the second first notes in `reading` the line that it stopped at.
void read_dictionary(TextInput& input, Reading& reading);
void read_steering_file(TextInput& input, Reading& reading);

/// Checks the SUBMIT strings of a definition of `size` values, and sets the status that they give it.
void check_submit_strings(Keyword& keyword, int size, bool submit_override);

/// Prints the listings that were asked for. After &STO it ends the run.
void run_deferred_commands(const Reading& reading);

}  // namespace quirval::steering
