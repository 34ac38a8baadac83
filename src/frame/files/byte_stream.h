// An open file of bytes, on which the text and record files are built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>

namespace quirval {

/// `read` never creates a file, `write` starts an empty one, and `read_write` keeps what is there until it writes.
enum class FileAction { read, write, read_write };

class ByteStream {
 public:
  /// Stops if the file cannot be opened.
  ByteStream(std::string path, FileAction action);
  ByteStream(ByteStream&&) noexcept;
  ByteStream& operator=(ByteStream&&) noexcept;
  ~ByteStream();

  const std::string& path() const { return path_; }
  std::int64_t size() const { return size_; }

  /// Fills `bytes` from the given offset; false if the file does not hold that many.
  [[nodiscard]] bool read_at(std::int64_t offset, std::span<std::byte> bytes);

  /// Writes at the given offset and ends the file there. The bytes are handed to the system at once, so that they
  /// outlive any stop. A failure stops the run.
  void write_at(std::int64_t offset, std::span<const std::byte> bytes);
  /// The same for bytes that lie in several pieces, written one after the other.
  void write_pieces_at(std::int64_t offset, std::span<const std::span<const std::byte>> pieces);

  /// A failure stops the run. The destructor closes too, silently.
  void close();

 private:
  std::string path_;
  FileAction action_;
  std::unique_ptr<std::filebuf> file_;
  std::int64_t size_ = 0;
};

/// Stops at an attempt to write to a file that is open for reading.
[[noreturn]] void fail_read_only(const std::string& path);

/// Whether there is an ordinary file of that name.
bool file_exists(const std::string& path);

}  // namespace quirval
