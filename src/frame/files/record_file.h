// Binary files of records: a 4-byte count of bytes, the payload, and the count again, in the machine's byte order.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "frame/files/byte_stream.h"

namespace quirval {

/// How a file stores its reals. The value is the size of one, in bytes.
enum class Precision { r4 = 4, r8 = 8 };

/// What a record may hold.
template <class T>
concept RecordValue =
    std::same_as<T, char> || std::same_as<T, int> || std::same_as<T, float> || std::same_as<T, double>;

/// One value, or a contiguous run of them, as a part of a record. `Byte` is const for writing.
template <class Byte>
struct RecordPart {
  template <class T>
  requires RecordValue<std::remove_const_t<T>> RecordPart(T* first, std::size_t size)
      : bytes(reinterpret_cast<Byte*>(first), size * sizeof(T)),
        count(size),
        type(sizeof(T) == 1          ? "CH"
             : std::is_integral_v<T> ? "I "
             : sizeof(T) == 4        ? "R4"
                                     : "R8") {}

  template <class Item>
  static RecordPart of(Item& item) {
    if constexpr (std::is_arithmetic_v<Item>) {
      return {&item, 1};
    } else {
      return {item.data(), static_cast<std::size_t>(item.size())};
    }
  }

  std::span<Byte> bytes;
  std::size_t count;
  std::string_view type;  ///< for messages
};

/// Reads and writes one record at a time, from one position. A write ends the file after its record.
class RecordFile {
 public:
  /// `unit` is the number by which messages call the file, beside its name.
  RecordFile(std::string path, FileAction action, int unit = 0);

  const std::string& name() const { return stream_.path(); }
  int unit() const { return unit_; }

  /// Fills the items (values, spans, vectors, strings of their full size) from the start of the next record and drops
  /// its rest. Stops if there is no record, or if it is too short or damaged.
  template <class... Items>
  void lit(Items&&... items) {
    read_parts({RecordPart<std::byte>::of(items)...});
  }

  /// Writes the items, one after the other, as one record.
  template <class... Items>
  void ecri2(const Items&... items) {
    write_parts({RecordPart<const std::byte>::of(items)...});
  }

  /// A record of reals in the given precision, widened or narrowed as needed.
  void read_reals(std::span<double> values, Precision precision);
  void write_reals(std::span<const double> values, Precision precision);

  /// The bytes of the next record's payload, or nothing if no complete record follows. The position stays.
  /// A record whose two counts disagree stops the run.
  std::optional<std::int64_t> next_length();
  bool ixor_eof() { return !next_length(); }

  /// Passes over one record without reading it; false, without a move, if no complete record follows.
  [[nodiscard]] bool try_skip();
  /// Passes over records; stops if there are not that many.
  void skip(int count = 1);
  /// Goes back over records, at most to the start.
  void backspace(int count = 1);

  void rewind() { position_ = 0; }
  void seek_end() { position_ = stream_.size(); }
  /// The position in bytes. `seek` takes one that `position` gave.
  std::int64_t position() const { return position_; }
  void seek(std::int64_t position) { position_ = position; }

  /// Stops as `lit` would unless the next record holds `count` values: to be asked before making room for them.
  template <RecordValue T>
  void require_values(std::int64_t count) {
    checked_length(count * static_cast<std::int64_t>(sizeof(T)), count,
                   RecordPart<const std::byte>::of(sample<T>).type);
  }

  /// Stops with the report of a record of `count` values that is missing (`end_of_file`), too short or damaged.
  [[noreturn]] void fail_read(bool end_of_file, std::int64_t count, std::string_view type) const;

  /// Grows with every write, so that what was learnt about the file can be known to be stale.
  std::int64_t revision() const { return revision_; }

  /// The file as plain bytes, for formats that are addressed by offset.
  ByteStream& bytes() { return stream_; }
  void close() { stream_.close(); }

 private:
  template <class T>
  static constexpr T sample{};

  void read_parts(std::initializer_list<RecordPart<std::byte>> parts);
  void write_parts(std::initializer_list<RecordPart<const std::byte>> parts);
  std::int64_t checked_length(std::int64_t least_bytes, std::int64_t count, std::string_view type);
  std::optional<std::int32_t> count_at(std::int64_t offset);

  ByteStream stream_;
  int unit_;
  std::int64_t position_ = 0;
  std::int64_t revision_ = 0;
  std::vector<float> singles_;                      ///< the reals of one record in single precision
  std::vector<std::span<const std::byte>> pieces_;  ///< one record with its counts
};

}  // namespace quirval
