/*
 * Reads the opening records of a MOREVAN file into a `MorevanHeader` and turns format keywords
 * into a precision. `read_morevan_header` first checks the raw start of the file, then takes the
 * records strictly in their order, and leaves the file at the connectivity. Counts are tested
 * before other code sizes arrays by them.
 */
#include "frame/morevan/header.h"

#include <algorithm>
#include <array>

#include "frame/morevan/med.h"
#include "frame/morevan/parameter_record.h"
#include "frame/stop.h"
#include "frame/text/strings.h"

namespace quirval {
namespace {

/// The first count of a file is the length of its title record. It also shows the byte order.
void check_first_count(RecordFile& file) {
  constexpr int expected = title_length + tag_length;
  int count = 0;
  const auto bytes = std::as_writable_bytes(std::span(&count, 1));
  if (!file.bytes().read_at(0, bytes)) file.fail_read(true, expected, "CH");
  if (count == expected) return;
  // `bytes` is a view of `count`, so this reverses the number in place. The expected 80 reads as
  // 1342177280 in a file of the other byte order.
  std::ranges::reverse(bytes);
  if (count == expected)
    fail({.fr = "LE FICHIER {} A ETE ECRIT AVEC L'ORDRE DES OCTETS INVERSE",
          .en = "FILE {} WAS WRITTEN WITH THE OPPOSITE BYTE ORDER"},
         file.name());
  fail({.fr = "LE FICHIER {} N'EST PAS AU FORMAT MOREVAN : IL NE COMMENCE PAS PAR UN TITRE DE 80 CARACTERES",
        .en = "FILE {} IS NOT IN THE MOREVAN FORMAT: IT DOES NOT START WITH A TITLE OF 80 CHARACTERS"},
       file.name());
}

// The record holds two counts, and the names of both groups go into one list, in file order. Each
// name is made with its full length first, as that is the room `lit` fills.
void read_names(RecordFile& file, MorevanHeader& header) {
  std::array<int, 2> counts{};
  file.lit(counts);
  for (const int count : counts) {
    if (count < 0)
      fail({.fr = "FICHIER {} : NOMBRE DE VARIABLES INCORRECT : {}", .en = "FILE {}: WRONG NUMBER OF VARIABLES: {}"},
           file.name(), count);
    for (int k = 0; k < count; ++k) file.lit(header.names.emplace_back(variable_length, ' '));
  }
}

void read_sizes(RecordFile& file, MorevanHeader& header) {
  int unused = 0;
  file.lit(header.nelem, header.npoin, header.ndp, unused);
  // The number of ints that the rest of the file could hold. Each point needs at least one and
  // each element `ndp`, so with 4000 bytes left, 400 elements of 3 points are refused: 1200 is
  // more than 1000.
  const std::int64_t room = (file.bytes().size() - file.position()) / static_cast<std::int64_t>(sizeof(int));
  // The sign is tested first, since two negative counts would have a positive product.
  if (std::min({header.nelem, header.npoin, header.ndp}) < 0 || header.npoin > room ||
      static_cast<std::int64_t>(header.nelem) * header.ndp > room)
    fail({.fr = "LE FICHIER {} EST TRONQUE OU ENDOMMAGE : IL ANNONCE {} ELEMENTS DE {} POINTS ET {} POINTS",
          .en = "FILE {} IS CUT SHORT OR DAMAGED: IT ANNOUNCES {} ELEMENTS OF {} POINTS AND {} POINTS"},
         file.name(), header.nelem, header.ndp, header.npoin);
}

}  // namespace

MorevanHeader read_morevan_header(RecordFile& file) {
  check_first_count(file);
  file.rewind();
  MorevanHeader header;
  header.title.resize(title_length);
  header.tag.resize(tag_length);
  file.lit(header.title, header.tag);
  read_names(file, header);
  // Assigns the base part only, which leaves the title, the tag and the names as they are.
  static_cast<MorevanParameters&>(header) = read_parameters(file);
  read_sizes(file, header);
  return header;
}

Precision precision_of(std::string_view format) {
  return same_text(format, "MOREVAND") ? Precision::r8 : Precision::r4;
}

Precision native_precision(std::string_view format, std::string_view routine) {
  // MED comes first so that it gets its own message, not the one for a bad format.
  if (is_med_format(format)) refuse_med();
  if (!same_text(format, "MOREVAN") && !same_text(format, "MOREVAND"))
    fail({.fr = "{} : MAUVAIS FORMAT : {}", .en = "{}: BAD FILE FORMAT : {}"}, routine, format);
  return precision_of(format);
}

}  // namespace quirval
