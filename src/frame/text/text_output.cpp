/*
 * Gathers text in `pending_` and appends it to the file in pieces of at least 65536 bytes, or less
 * at an explicit flush or the end.
 */
#include "frame/text/text_output.h"

#include <utility>

#include "frame/stop.h"

namespace quirval {
namespace {

constexpr std::size_t piece_size = 1 << 16;

}  // namespace

TextOutput::TextOutput(std::string path) : stream_(std::move(path), FileAction::write) {}

TextOutput::~TextOutput() {
  try {
    flush();
  } catch (const Stop&) {  // NOLINT(bugprone-empty-catch): the failure is in the listing, and a destructor cannot stop
  }
}

void TextOutput::write(std::string_view text) {
  pending_ += text;
  if (pending_.size() >= piece_size) flush();
}

void TextOutput::rewind() {
  pending_.clear();
  stream_.write_at(0, {});
}

void TextOutput::flush() {
  // Emptied before the write, so that after a failure the destructor does not try the same piece
  // again.
  const std::string piece = std::exchange(pending_, {});
  if (!piece.empty()) stream_.write_at(stream_.size(), std::as_bytes(std::span(piece)));
}

void TextOutput::close() {
  flush();
  stream_.close();
}

}  // namespace quirval
