/*
 * Reads and writes a file as raw bytes at given offsets, through a std::filebuf. The size is
 * measured once at opening and then kept in step by the writes, so that reads are checked against
 * it without asking the system. A write cuts the file at its offset, sends its pieces, flushes
 * them and only then moves the size. A read that cannot be met returns false, while a failed
 * opening or write stops the run.
 */
#include "frame/files/byte_stream.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "frame/stop.h"

namespace quirval {
namespace {

// A filebuf opened for in and out does not create a file, so read_write on a missing one adds
// trunc, which does. An existing file keeps its contents under read_write and loses them under
// write.
std::ios::openmode open_mode(const std::string& path, FileAction action) {
  if (action == FileAction::read) return std::ios::binary | std::ios::in;
  const std::ios::openmode both = std::ios::binary | std::ios::in | std::ios::out;
  return action == FileAction::read_write && file_exists(path) ? both : both | std::ios::trunc;
}

[[noreturn]] void fail_write(const std::string& path) {
  fail({.fr = "ERREUR D'ECRITURE DANS LE FICHIER {}", .en = "WRITE ERROR IN FILE {}"}, path);
}

/// What the system said of a write that failed, read from `errno` before anything else can change it.
Text cause_of(int error_number) {
  const std::error_code error(error_number, std::generic_category());
  if (error == std::errc::no_space_on_device) return {.fr = "LE DISQUE EST PLEIN", .en = "THE DISK IS FULL"};
  if (error == std::errc::file_too_large)
    return {.fr = "LE FICHIER A ATTEINT LA TAILLE LA PLUS GRANDE PERMISE",
            .en = "THE FILE HAS REACHED THE LARGEST SIZE ALLOWED"};
  // Also the answer when errno is still 0, that is, when the write failed without the system
  // giving a reason.
  return {.fr = "LE SYSTEME N'A PAS PU ECRIRE", .en = "THE SYSTEM COULD NOT WRITE"};
}

}  // namespace

void fail_read_only(const std::string& path) {
  fail({.fr = "LE FICHIER {} EST OUVERT EN LECTURE SEULE", .en = "FILE {} IS OPEN FOR READING ONLY"}, path);
}

// The error_code form does not throw: a path that cannot be examined counts as absent. Directories
// and devices give false too, which write_pieces_at uses to avoid resizing a device.
bool file_exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

ByteStream::ByteStream(std::string path, FileAction action)
    : path_(std::move(path)), action_(action), file_(std::make_unique<std::filebuf>()) {
  std::error_code error;
  if (std::filesystem::is_directory(path_, error))
    fail({.fr = "LE FICHIER {} EST UN REPERTOIRE", .en = "FILE {} IS A DIRECTORY"}, path_);
  const bool missing = action == FileAction::read && !file_exists(path_);
  if (missing || file_->open(path_, open_mode(path_, action)) == nullptr)
    fail({.fr = "IMPOSSIBLE D'OUVRIR LE FICHIER {}", .en = "CANNOT OPEN FILE {}"}, path_);
  size_ = file_->pubseekoff(0, std::ios::end);
}

// Defaulted here because the header sees only <iosfwd>, and unique_ptr needs the complete filebuf
// to delete it.
ByteStream::ByteStream(ByteStream&&) noexcept = default;
ByteStream& ByteStream::operator=(ByteStream&&) noexcept = default;
ByteStream::~ByteStream() = default;

bool ByteStream::read_at(std::int64_t offset, std::span<std::byte> bytes) {
  const auto count = static_cast<std::streamsize>(bytes.size());
  // Subtracting from the size avoids an overflow of offset + count. With 20 bytes in the file, 4
  // bytes can be read from offset 16 at the latest; a count above the size makes the right side
  // negative and refuses every offset.
  if (offset < 0 || offset > size_ - count) return false;
  try {
    return file_->pubseekpos(offset) == offset && file_->sgetn(reinterpret_cast<char*>(bytes.data()), count) == count;
  } catch (const std::ios::failure&) {
    // Some standard libraries throw from inside filebuf on a read error instead of returning a
    // short count.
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
  // Overwriting alone would leave the old tail behind the new bytes. An append, where offset
  // equals size_, needs no cut.
  if (offset < size_ && file_exists(path_)) std::filesystem::resize_file(path_, offset, error);
  if (error) fail_write(path_);
  file_->pubseekpos(offset);
  // Cleared so that cause_of cannot report an error left by an earlier call.
  errno = 0;
  std::streamsize written = 0;
  bool whole = true;
  for (const std::span<const std::byte> bytes : pieces) {
    const auto count = static_cast<std::streamsize>(bytes.size());
    // After the first short write the && keeps later pieces from being sent; written still grows,
    // but it is used only when all went well.
    whole = whole && file_->sputn(reinterpret_cast<const char*>(bytes.data()), count) == count;
    written += count;
  }
  // Bytes may still sit in the buffer until the sync, so size_ moves only after it succeeds.
  // Pieces of 4, 16 and 4 bytes at offset 100 make it 124.
  if (whole && file_->pubsync() == 0) {
    size_ = offset + written;
    return;
  }
  // The disk is full, or the file as large as it may be: what had been written before stays whole, for the torn
  // piece is cut off once the buffer, which would try again on closing, is gone.
  const Text cause = cause_of(errno);
  file_->close();
  if (file_exists(path_)) std::filesystem::resize_file(path_, offset, error);
  say({.fr = "ERREUR D'ECRITURE DANS LE FICHIER {} : {}\nCE QUI A ETE ECRIT AVANT RESTE LISIBLE : {} OCTETS",
       .en = "WRITE ERROR IN FILE {}: {}\nWHAT WAS WRITTEN BEFORE STAYS READABLE: {} BYTES"},
      path_, cause.str(), offset);
  plante();
}

void ByteStream::close() {
  // A null result means that the last flush or the closing itself failed. A second call finds the
  // file closed and does nothing.
  if (file_->is_open() && file_->close() == nullptr) fail_write(path_);
}

}  // namespace quirval
