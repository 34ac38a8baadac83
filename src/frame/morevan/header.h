// MOREVAN, the native format of meshes and results: what a file says of itself.
//
// The records are: title; variable counts; one name for each variable; ten parameters; a date if the tenth is 1; sizes;
// connectivity; boundary numbers (global numbers in a subdomain); x; y; z for tetrahedra. Then, for each time step: the
// time, and one field for each variable.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/files/record_file.h"
#include "frame/numerics/calendar.h"

namespace quirval {

inline constexpr int title_length = 72;
inline constexpr int tag_length = 8;
inline constexpr int name_length = 16;      ///< a variable's name alone
inline constexpr int variable_length = 32;  ///< its name and its unit

/// The parameter and date records.
struct MorevanParameters {
  int origin_x = 0;  ///< two integers that modules carry from their geometry to their results
  int origin_y = 0;
  int nplan = 0;    ///< planes of a layered mesh, or boundary triangles of a tetrahedral one; 0 if not given
  int npbound = 0;  ///< boundary points of a subdomain; 0 for a whole domain
  int nptir = 0;    ///< interface points of a subdomain
  std::optional<DateTime> date = {};

  bool is_subdomain() const { return npbound != 0 || nptir != 0; }
};

struct MorevanHeader : MorevanParameters {
  std::string title;               ///< 72 characters
  std::string tag;                 ///< 8 characters, which decide nothing
  std::vector<std::string> names;  ///< 32 characters for each variable
  int nelem = 0;                   ///< elements
  int npoin = 0;                   ///< points
  int ndp = 0;                     ///< points of each element

  int variable_count() const { return static_cast<int>(names.size()); }
};

/// Rewinds the file and reads it up to the sizes. Stops if it is not such a file, or too short for its sizes.
MorevanHeader read_morevan_header(RecordFile& file);

/// Double for the format keyword MOREVAND, single for any other.
Precision precision_of(std::string_view format);

/// As `precision_of`, but refuses MED and, in the name of `routine`, any keyword other than MOREVAN and MOREVAND.
Precision native_precision(std::string_view format, std::string_view routine);

}  // namespace quirval
