/*
 * Keeps one position in a file of counted records and moves it from record boundary to record
 * boundary. A read first compares the two counts around the payload, and moves the position only
 * once all parts are filled. A write lists count, parts and count as pieces and passes them to the
 * byte stream in one call. Because a count stands at both ends, records can be passed over in
 * either direction without touching the payload.
 */
#include "frame/files/record_file.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "frame/stop.h"

namespace quirval {
namespace {

using ByteCount = std::int32_t;
// The count is a signed 32-bit number, so a payload can have at most 2147483647 bytes.
constexpr std::int64_t count_size = sizeof(ByteCount);

template <class Byte>
std::int64_t total_bytes(std::initializer_list<RecordPart<Byte>> parts) {
  std::int64_t total = 0;
  for (const auto& part : parts) total += std::ssize(part.bytes);
  return total;
}

}  // namespace

RecordFile::RecordFile(std::string path, FileAction action, int unit) : stream_(std::move(path), action), unit_(unit) {}

std::optional<std::int32_t> RecordFile::count_at(std::int64_t offset) {
  ByteCount count = 0;
  if (!stream_.read_at(offset, std::as_writable_bytes(std::span(&count, 1)))) return std::nullopt;
  return count;
}

// With a leading count of 8 at byte 0, the trailing one is expected at byte 12. If the file ends
// before either count is complete, the result is empty; a negative count or two that differ go on
// to the failure below.
std::optional<std::int64_t> RecordFile::next_length() {
  const auto leading = count_at(position_);
  if (!leading) return std::nullopt;
  if (*leading >= 0) {
    const auto trailing = count_at(position_ + count_size + *leading);
    if (!trailing) return std::nullopt;
    if (*trailing == *leading) return *leading;
  }
  fail({.fr = "LIT : ERREUR DE LECTURE\nFICHIER {} : ENREGISTREMENT ENDOMMAGE A L'OCTET {}",
        .en = "LIT : READ ERROR\nFILE {}: DAMAGED RECORD AT BYTE {}"},
       name(), position_);
}

void RecordFile::fail_read(bool end_of_file, std::int64_t count, std::string_view type) const {
  if (end_of_file) {
    say({.fr = "LIT : FIN DE FICHIER ANORMALE", .en = "LIT : ABNORMAL END OF FILE"});
  } else {
    say({.fr = "LIT : ERREUR DE LECTURE", .en = "LIT : READ ERROR"});
  }
  fail({.fr = "ON VOULAIT LIRE UN\nENREGISTREMENT DE {I6} VALEURS\nDE TYPE : {}\nSUR LE CANAL : {I6} ({})",
        .en = "ONE INTENDED TO READ\nA RECORD OF {I6} VALUES\nOF TYPE : {}\nON LOGICAL UNIT : {I6} ({})"},
       count, type, unit_, name());
}

std::int64_t RecordFile::checked_length(std::int64_t least_bytes, std::int64_t count, std::string_view type) {
  const auto length = next_length();
  // A record longer than asked is accepted. A negative count is refused by itself, because it
  // makes least_bytes negative too, which any length would satisfy.
  if (!length || *length < least_bytes || count < 0) fail_read(!length, count, type);
  return *length;
}

void RecordFile::read_parts(std::initializer_list<RecordPart<std::byte>> parts) {
  std::int64_t count = 0;
  for (const auto& part : parts) count += static_cast<std::int64_t>(part.count);
  // lit() without items arrives here with an empty list; it needs no bytes and so accepts any
  // sound record, which skip relies on.
  const std::string_view type = parts.size() == 0 ? "CH" : parts.begin()->type;
  const std::int64_t length = checked_length(total_bytes(parts), count, type);

  std::int64_t offset = position_ + count_size;
  for (const auto& part : parts) {
    if (!stream_.read_at(offset, part.bytes)) fail_read(false, count, type);
    offset += std::ssize(part.bytes);
  }
  // Moves by the length of the record, not by what was read: taking one double from a record of 24
  // bytes at position 0 leads to 32.
  position_ += length + 2 * count_size;
}

void RecordFile::write_parts(std::initializer_list<RecordPart<const std::byte>> parts) {
  const std::int64_t length = total_bytes(parts);
  if (length > std::numeric_limits<ByteCount>::max())
    fail({.fr = "ECRI2 : ENREGISTREMENT DE {} OCTETS, TROP LONG POUR LE FICHIER {}",
          .en = "ECRI2 : A RECORD OF {} BYTES IS TOO LONG FOR FILE {}"},
         length, name());
  const auto count = static_cast<ByteCount>(length);
  const auto count_bytes = std::as_bytes(std::span(&count, 1));

  // The parts go out as they lie: a copy of the whole record would keep the room of the largest one.
  pieces_.assign(1, count_bytes);
  for (const auto& part : parts) pieces_.push_back(part.bytes);
  // The spans point at the local count and at the caller's values, so the contents of pieces_ mean
  // nothing after this call; only its room is reused.
  pieces_.push_back(count_bytes);

  ++revision_;
  stream_.write_pieces_at(position_, pieces_);
  position_ += 2 * std::ssize(count_bytes) + length;
}

void RecordFile::read_reals(std::span<double> values, Precision precision) {
  if (precision == Precision::r8) return lit(values);
  singles_.resize(values.size());
  lit(singles_);
  std::ranges::copy(singles_, values.begin());
}

void RecordFile::write_reals(std::span<const double> values, Precision precision) {
  if (precision == Precision::r8) return ecri2(values);
  // Narrowing keeps about 7 significant digits, so values read back may differ from those given.
  singles_.assign(values.begin(), values.end());
  ecri2(singles_);
}

bool RecordFile::try_skip() {
  const auto length = next_length();
  if (length) position_ += *length + 2 * count_size;
  return length.has_value();
}

void RecordFile::skip(int count) {
  // Unlike try_skip, this stops the run when a record is missing.
  for (int k = 0; k < count; ++k) lit();
}

void RecordFile::backspace(int count) {
  for (int k = 0; k < count && position_ > 0; ++k) {
    // The count just before the position is the trailing one of the previous record. At position
    // 32 a count of 24 puts the start at 32 - 24 - 8 = 0.
    const auto length = count_at(position_ - count_size);
    const std::int64_t start = position_ - length.value_or(0) - 2 * count_size;
    // An empty optional compares less than 0, so an unreadable count fails here as a negative one
    // does. A start before the file also fails, since count_at returns nothing there.
    if (length < 0 || count_at(start) != length) fail_read(false, 0, "CH");
    position_ = start;
  }
}

}  // namespace quirval
