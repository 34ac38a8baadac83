/*
 * Holds the language and the destination of the listing, which the whole program shares, and
 * writes indented text to that destination.
 */
#include "frame/listing.h"

#include <cstdio>
#include <utility>

namespace quirval {
namespace {

Language listing_language = Language::english;
// Not owned: a sink must live until another `redirect_listing` call replaces it.
std::string* listing_sink = nullptr;

}  // namespace

Language lng() { return listing_language; }

void set_language(Language language) { listing_language = language; }

std::string* redirect_listing(std::string* sink) { return std::exchange(listing_sink, sink); }

void write_listing(std::string_view lines) {
  std::string indented;
  bool at_line_start = true;
  for (const char character : lines) {
    // An empty line gets no blank, and a newline is added at the end: "\nA" becomes "\n A\n".
    if (at_line_start && character != '\n') indented += ' ';
    indented += character;
    at_line_start = character == '\n';
  }
  indented += '\n';

  if (listing_sink != nullptr) {
    *listing_sink += indented;
  } else {
    std::fwrite(indented.data(), 1, indented.size(), stdout);
    std::fflush(stdout);
  }
}

}  // namespace quirval
