// The keywords of one module with their values, addressed by type and by their index in the dictionary.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quirval {

/// Messages give a type by its number.
enum class KeywordType { integer = 1, real, logical, text };

inline constexpr std::array keyword_types = {KeywordType::integer, KeywordType::real, KeywordType::logical,
                                             KeywordType::text};

/// A text has no blanks at its end.
using KeywordValue = std::variant<int, double, bool, std::string>;

/// Where the values of a keyword come from. A SUBMIT string that is neither REQ nor OPT makes its keyword "forced".
enum class KeywordStatus {
  no_value = 0,
  by_default = 1,
  given = 2,
  optional = 3,
  compacted = 5,  ///< the blank values of a list with SUBMIT strings were removed
  forced = 6,
  forced_by_default = 7,
  forced_given = 8,
  dictionary = 9,
};

struct Keyword {
  std::string name = {};  ///< in the language of the run
  std::vector<KeywordValue> values = {};
  std::vector<std::string> submit = {};  ///< one for each value, or none
  KeywordStatus status = KeywordStatus::no_value;
  bool sized = false;  ///< the dictionary gives its TAILLE
  int address = 0;     ///< the place of its first value among all those of its type, from 1

  int size() const { return static_cast<int>(values.size()); }
  bool given() const { return status == KeywordStatus::given || status == KeywordStatus::forced_given; }
};

/// Indexes are those of the dictionary; the values `k` of a list count from 0. Asking for a keyword that the
/// dictionary lacks, or for a value beyond the end of a list, stops the run with a message that names it.
class Keywords {
 public:
  int integer(int index, int k = 0) const { return std::get<int>(value(KeywordType::integer, index, k)); }
  double real(int index, int k = 0) const { return std::get<double>(value(KeywordType::real, index, k)); }
  bool logical(int index, int k = 0) const { return std::get<bool>(value(KeywordType::logical, index, k)); }
  const std::string& text(int index, int k = 0) const {
    return std::get<std::string>(value(KeywordType::text, index, k));
  }
  const KeywordValue& value(KeywordType type, int index, int k) const;

  int size(KeywordType type, int index) const { return at(type, index).size(); }
  /// Whether the steering file gave it.
  bool given(KeywordType type, int index) const { return at(type, index).given(); }
  const std::string& name(KeywordType type, int index) const { return at(type, index).name; }
  const Keyword& at(KeywordType type, int index) const;

  /// All keywords of a type, by index.
  std::map<int, Keyword>& of(KeywordType type) { return tables_[static_cast<int>(type) - 1]; }
  const std::map<int, Keyword>& of(KeywordType type) const { return tables_[static_cast<int>(type) - 1]; }

 private:
  std::array<std::map<int, Keyword>, keyword_types.size()> tables_;
};

}  // namespace quirval
