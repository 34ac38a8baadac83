#include "frame/files/byte_stream.h"

#include <filesystem>
#include <fstream>
#include <utility>

#include "frame/stop.h"

namespace quirval {
namespace {

std::ios::openmode open_mode(const std::string& path, FileAction action) {
  if (action == FileAction::read) return std::ios::binary | std::ios::in;
  const std::ios::openmode both = std::ios::binary | std::ios::in | std::ios::out;
  return action == FileAction::read_write && file_exists(path) ? both : both | std::ios::trunc;
}

[[noreturn]] void fail_write(const std::string& path) {
  fail({.fr = "ERREUR D'ECRITURE DANS LE FICHIER {}", .en = "WRITE ERROR IN FILE {}"}, path);
}

}  // namespace

void fail_read_only(const std::string& path) {
  fail({.fr = "LE FICHIER {} EST OUVERT EN LECTURE SEULE", .en = "FILE {} IS OPEN FOR READING ONLY"}, path);
}

bool file_exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

ByteStream::ByteStream(std::string path, FileAction action)
    : path_(std::move(path)), action_(action), file_(std::make_unique<std::filebuf>()) {
  const bool missing = action == FileAction::read && !file_exists(path_);
  if (missing || file_->open(path_, open_mode(path_, action)) == nullptr)
    fail({.fr = "IMPOSSIBLE D'OUVRIR LE FICHIER {}", .en = "CANNOT OPEN FILE {}"}, path_);
  size_ = file_->pubseekoff(0, std::ios::end);
}

ByteStream::ByteStream(ByteStream&&) noexcept = default;
ByteStream& ByteStream::operator=(ByteStream&&) noexcept = default;
ByteStream::~ByteStream() = default;

bool ByteStream::read_at(std::int64_t offset, std::span<std::byte> bytes) {
  const auto count = static_cast<std::streamsize>(bytes.size());
  if (offset < 0 || offset > size_ - count) return false;
  try {
    return file_->pubseekpos(offset) == offset && file_->sgetn(reinterpret_cast<char*>(bytes.data()), count) == count;
  } catch (const std::ios::failure&) {
    return false;
  }
}

void ByteStream::write_at(std::int64_t offset, std::span<const std::byte> bytes) {
  write_pieces_at(offset, std::span(&bytes, 1));
}

void ByteStream::write_pieces_at(std::int64_t offset, std::span<const std::span<const std::byte>> pieces) {
  if (action_ == FileAction::read) fail_read_only(path_);

  // A device, such as one that discards what it is given, has no end to move.
  std::error_code error;
  if (offset < size_ && file_exists(path_)) std::filesystem::resize_file(path_, offset, error);
  file_->pubseekpos(offset);
  std::streamsize written = 0;
  for (const std::span<const std::byte> bytes : pieces) {
    const auto count = static_cast<std::streamsize>(bytes.size());
    if (error || file_->sputn(reinterpret_cast<const char*>(bytes.data()), count) != count) fail_write(path_);
    written += count;
  }
  if (file_->pubsync() != 0) fail_write(path_);
  size_ = offset + written;
}

void ByteStream::close() {
  if (file_->is_open() && file_->close() == nullptr) fail_write(path_);
}

}  // namespace quirval
