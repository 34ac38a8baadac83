// The listing: everything that the program tells its user, in French or in English.
#pragma once

#include <string>
#include <string_view>

#include "frame/format.h"

namespace quirval {

enum class Language { french = 1, english = 2 };

/// The language of the listing. `CONFIG` sets it, and the steering reader may switch it.
Language lng();
void set_language(Language language);

/// A text in both languages. As a message it is a pattern for `compose`, with the same fields in both.
struct Text {
  std::string_view fr;
  std::string_view en;

  std::string_view in(Language language) const { return language == Language::french ? fr : en; }
  std::string_view str() const { return in(lng()); }
};

/// Writes the text, which may hold several lines, with one blank before each line that is not empty.
void write_listing(std::string_view lines);

/// Sends the listing to the end of `sink` instead of the standard output; null restores that. Returns the old sink.
std::string* redirect_listing(std::string* sink);

template <class... Values>
void say(const Text& message, const Values&... values) {
  write_listing(compose(message.str(), values...));
}

/// For the few messages that have one form only.
template <class... Values>
void say(std::string_view message, const Values&... values) {
  write_listing(compose(message, values...));
}

}  // namespace quirval
