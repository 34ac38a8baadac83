// Text files written line by line.
#pragma once

#include <string>
#include <string_view>

#include "frame/files/byte_stream.h"
#include "frame/listing.h"

namespace quirval {

/// Unlike the listing, it adds no leading blank. Lines are gathered and go to the file in large pieces, at `flush`, at
/// `close` and when the object ends, as it does after a stop.
class TextOutput {
 public:
  /// Starts an empty file of that name.
  explicit TextOutput(std::string path);
  TextOutput(TextOutput&&) = default;
  ~TextOutput();

  /// Writes one line: the pattern of `compose` with its values.
  template <class... Values>
  void line(std::string_view pattern, const Values&... values) {
    write(compose(pattern, values...) + '\n');
  }
  template <class... Values>
  void line(const Text& pattern, const Values&... values) {
    line(pattern.str(), values...);
  }

  /// Writes the text as it stands, without ending the line.
  void write(std::string_view text);

  /// Starts again from an empty file.
  void rewind();
  void flush();
  void close();

 private:
  ByteStream stream_;
  std::string pending_;
};

}  // namespace quirval
