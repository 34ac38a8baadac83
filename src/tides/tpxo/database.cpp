/*
 * Reads TPXO files of levels and transports, in which the header and the data of each constituent
 * are records with their length in bytes on both sides. Constructing a `TpxoFile` settles the byte
 * order and reads the header; each call of `read_constituent` then checks one record and moves on
 * to the next, so the calls must follow the order of the file. Transports are accepted only if
 * their header equals that of the levels, and their pairs are split into u and v.
 */
#include "tides/tpxo/database.h"

#include <algorithm>
#include <cstdint>

#include "frame/stop.h"
#include "frame/text/strings.h"
#include "tides/tpxo/constituents.h"

namespace quirval::tides {
namespace {

constexpr std::int64_t word = 4;          // bytes of a count, an integer, a real or an ID
constexpr std::int64_t fixed_header = 7;  // words before the IDs

using Values = std::vector<std::complex<float>>;

/// Reads the records of one file in turn, in the byte order that its header shows.
class TpxoFile {
 public:
  explicit TpxoFile(ByteStream& file) : file_(file) {
    // The machine's own byte order is tried first and the reverse second. With 29 constituents the
    // length is (7 + 29) · 4 = 144; read in the wrong order it turns negative and cannot fit.
    if (!header_length_fits()) swapped_ = true;
    if (!header_length_fits()) refuse_header();
    read_header();
  }

  const TpxoHeader& header() const { return header_; }

  /// The next constituent: `per_node` complex values for each node.
  Values read_constituent(int per_node) {
    // Counted before the checks, so that the message names the record that failed, from 1.
    ++constituent_;
    const std::int64_t length = integer_at(position_), node_bytes = per_node * 2 * word;
    // A length read beyond the end of the file is −1 and fails the first test, before the cast
    // could make it a huge unsigned number. The node count must match before any values are
    // allocated.
    if (length <= 0 || length % node_bytes != 0 ||
        static_cast<std::size_t>(length / node_bytes) != header_.grid.nodes())
      refuse_constituent();
    if (integer_at(position_ + word + length) != length) refuse_constituent();
    Values values(per_node * header_.grid.nodes());
    const auto is_finite = [](std::complex<float> z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); };
    if (!read_words(position_ + word, std::span(values)) || !std::ranges::all_of(values, is_finite))
      refuse_constituent();
    // Skips the data and the two lengths around them.
    position_ += length + 2 * word;
    return values;
  }

 private:
  template <class T, std::size_t extent>
  bool read_words(std::int64_t offset, std::span<T, extent> values) {
    const std::span<std::byte> bytes = std::as_writable_bytes(values);
    if (!file_.read_at(offset, bytes)) return false;
    // Reverses each 4-byte word by itself, so a complex value is turned as two separate reals and
    // its parts keep their order.
    if (swapped_)
      for (auto first = bytes.begin(); first != bytes.end(); first += word) std::reverse(first, first + word);
    return true;
  }

  /// −1 beyond the end of the file.
  std::int32_t integer_at(std::int64_t offset) {
    std::int32_t value = 0;
    return read_words(offset, std::span(&value, 1)) ? value : -1;
  }

  /// Whether the counts on both sides of the header suit the number of constituents that it gives.
  bool header_length_fits() {
    const std::int64_t length = integer_at(0), ncon = integer_at(3 * word);
    // The closing length stands just after the data: for 144 bytes, at byte 148.
    return ncon >= 0 && length == (fixed_header + ncon) * word && integer_at(word + length) == length;
  }

  void read_header() {
    const int ncon = integer_at(3 * word);
    // Checked before the IDs are allocated. The count cannot be negative, since
    // `header_length_fits` has passed.
    if (ncon > tpxo_constituent_count)
      fail({.fr = "TPXO : {} CONTIENT {} COMPOSANTES, LE MAXIMUM EST {}",
            .en = "TPXO : {} HOLDS {} CONSTITUENTS, THE MAXIMUM IS {}"},
           file_.path(), ncon, tpxo_constituent_count);
    std::array<float, 4> limits{};
    // The IDs are text, which has no byte order, so they are read straight from the file and not
    // through `read_words`.
    std::string ids(ncon * word, ' ');
    if (!read_words(4 * word, std::span(limits)) ||
        !file_.read_at((1 + fixed_header) * word, std::as_writable_bytes(std::span(ids))))
      refuse_header();
    const TpxoGrid grid{integer_at(word), integer_at(2 * word), limits[0], limits[1], limits[2], limits[3]};
    // Written as the negation of what must hold, so that a limit that is not a number is refused
    // too.
    if (!(grid.nlon > 0 && grid.nlat > 0 && grid.south < grid.north && grid.west < grid.east)) refuse_header();
    // A node takes at least 8 bytes in a record, so a grid with more nodes than the file has bytes
    // is nonsense; refusing it here keeps its size out of later allocations.
    if (grid.nodes() > static_cast<std::size_t>(file_.size())) refuse_header();

    header_.grid = grid;
    for (int k = 0; k < ncon; ++k) header_.ids.emplace_back(trimmed_right(ids.substr(k * word, word)));
    // The first record follows the header and its two lengths: 7 + 29 + 2 = 38 words, or byte 152,
    // for 29 constituents.
    position_ = (fixed_header + ncon + 2) * word;
  }

  [[noreturn]] void refuse_header() const {
    fail({.fr = "TPXO : {} N'A PAS L'EN-TETE D'UNE BASE DE DONNEES TPXO",
          .en = "TPXO : {} DOES NOT HAVE THE HEADER OF A TPXO DATA BASE"},
         file_.path());
  }

  [[noreturn]] void refuse_constituent() const {
    fail({.fr = "TPXO : DANS {}, LA COMPOSANTE {} EST ABSENTE, ENDOMMAGEE OU D'UNE AUTRE TAILLE QUE LA GRILLE",
          .en = "TPXO : IN {}, CONSTITUENT {} IS MISSING, DAMAGED OR NOT OF THE SIZE OF THE GRID"},
         file_.path(), constituent_);
  }

  // Held by reference, so the stream must outlive this object.
  ByteStream& file_;
  bool swapped_ = false;
  TpxoHeader header_;
  std::int64_t position_ = 0;  ///< of the next record
  int constituent_ = 0;        ///< records begun after the header
};

// `first` is 0 for the first value of each node's pair and 1 for the second.
Values every_other(const Values& pairs, std::size_t first) {
  Values values(pairs.size() / 2);
  for (std::size_t node = 0; node < values.size(); ++node) values[node] = pairs[2 * node + first];
  return values;
}

}  // namespace

TpxoHeader tpxo_read_header(ByteStream& file) { return TpxoFile(file).header(); }

TpxoField tpxo_read_elevations(ByteStream& file) {
  TpxoFile records(file);
  TpxoField levels(records.header().grid, GridKind::z);
  for (int k = 0; k < records.header().ncon(); ++k) levels.add_constituent(records.read_constituent(1));
  return levels;
}

TpxoTransports tpxo_read_transports(ByteStream& file, const TpxoHeader& levels) {
  TpxoFile records(file);
  // Equal headers let the loop below count by `levels` and give both fields its grid.
  if (records.header() != levels)
    fail({.fr = "TPXO : {} N'A PAS LA GRILLE ET LES COMPOSANTES DE LA BASE DES NIVEAUX",
          .en = "TPXO : {} DOES NOT HAVE THE GRID AND THE CONSTITUENTS OF THE DATA BASE OF LEVELS"},
         file.path());
  TpxoTransports transports{{levels.grid, GridKind::u}, {levels.grid, GridKind::v}};
  for (int k = 0; k < levels.ncon(); ++k) {
    const Values pairs = records.read_constituent(2);
    transports.u.add_constituent(every_other(pairs, 0));
    transports.v.add_constituent(every_other(pairs, 1));
  }
  return transports;
}

}  // namespace quirval::tides
