// Tables that copy keywords into a module's settings and files, and refuse the values that make no sense.
#pragma once

#include <array>
#include <concepts>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "steering/keywords.h"

namespace quirval {

class FileSlots;  // frame/files/file_table.h

/// The numbers that a keyword accepts, or the form into which its text is put. The default leaves all as it is.
struct ValueRule {
  double lowest = -std::numeric_limits<double>::infinity();
  double highest = std::numeric_limits<double>::infinity();
  bool lowest_excluded = false;
  std::vector<int> choices = {};
  std::size_t width = std::string::npos;
  bool capitals = false;
};

inline ValueRule at_least(double lowest) { return {.lowest = lowest}; }
inline ValueRule at_most(double highest) { return {.highest = highest}; }
inline ValueRule above(double bound) { return {.lowest = bound, .lowest_excluded = true}; }
inline ValueRule between(double lowest, double highest) { return {.lowest = lowest, .highest = highest}; }
inline ValueRule one_of(std::initializer_list<int> choices) { return {.choices = choices}; }
inline ValueRule cut_to(std::size_t width) { return {.width = width}; }
inline ValueRule in_capitals(std::size_t width = std::string::npos) { return {.width = width, .capitals = true}; }

/// Stops, naming the keyword and the value, if one of its numbers breaks the rule.
void require(const Keyword& keyword, const ValueRule& rule);

/// Value `k` of a keyword, checked against the rule and put into its form.
KeywordValue ruled_value(const Keywords& keywords, KeywordType type, int index, int k, const ValueRule& rule);

/// A keyword's index, and the first of its values that a member takes.
struct KeywordPlace {
  KeywordPlace(int keyword_index, int value = 0) : index(keyword_index), k(value) {}

  int index;
  int k;
  bool may_be_short = false;
};

/// For a list that may be given short: the member keeps what it has where the list has no value.
inline KeywordPlace if_present(int index, int k = 0) {
  KeywordPlace place(index, k);
  place.may_be_short = true;
  return place;
}

/// One row of a table: the keyword, the member that receives it and, if need be, a rule.
///
/// A single member takes one value, an `std::array` as many as it holds, and an `std::vector` all that there are.
/// An integer keyword also feeds an enum, by its number, and a `bool`, which is true unless the number is 0.
template <KeywordType type, class Value>
class Binding {
 public:
  template <class Member>
  Binding(KeywordPlace place, Member& member, ValueRule rule = {})
      : place_(place),
        rule_(std::move(rule)),
        member_(&member),
        copy_([](const Binding& row, const Keywords& from) { row.copy(from, *static_cast<Member*>(row.member_)); }) {}

  void apply(const Keywords& keywords) const { copy_(*this, keywords); }

 private:
  template <class Member>
  void copy(const Keywords& keywords, Member& member, int offset = 0) const {
    static_assert(std::same_as<Member, Value> ||
                      (std::same_as<Value, int> && (std::is_enum_v<Member> || std::same_as<Member, bool>)),
                  "the member does not have the type of the keyword");
    const int k = place_.k + offset;
    if (place_.may_be_short && k >= keywords.size(type, place_.index)) return;
    member = static_cast<Member>(std::get<Value>(ruled_value(keywords, type, place_.index, k, rule_)));
  }

  template <class Element, std::size_t count>
  void copy(const Keywords& keywords, std::array<Element, count>& members) const {
    for (int offset = 0; Element & member : members) copy(keywords, member, offset++);
  }

  template <class Element>
  void copy(const Keywords& keywords, std::vector<Element>& members) const {
    members.clear();
    for (int offset = 0; place_.k + offset < keywords.size(type, place_.index); ++offset) {
      Element member = {};
      copy(keywords, member, offset);
      members.push_back(std::move(member));
    }
  }

  KeywordPlace place_;
  ValueRule rule_;
  void* member_;
  void (*copy_)(const Binding&, const Keywords&);
};

/// ```
/// bind_integers(keywords, {{1, output.period, at_least(1)},
///                          {7, turbulence.iturb, between(1, 4)},
///                          {{65, 1}, geometry.origin_y},
///                          {if_present(5, 2), tracers.advection_type}});
/// bind_texts(keywords, {{1, title, cut_to(72)}, {26, initial_conditions, in_capitals(72)}});
/// ```
void bind_integers(const Keywords& keywords, std::initializer_list<Binding<KeywordType::integer, int>> table);
void bind_reals(const Keywords& keywords, std::initializer_list<Binding<KeywordType::real, double>> table);
void bind_logicals(const Keywords& keywords, std::initializer_list<Binding<KeywordType::logical, bool>> table);
void bind_texts(const Keywords& keywords, std::initializer_list<Binding<KeywordType::text, std::string>> table);

/// A file of a module, and the indexes of the text keywords that give its name and, if it has one, its format.
struct FileBinding {
  static constexpr int no_format = -1;

  template <class Slot>
  FileBinding(Slot which, std::string_view name, int path_index, int format_index = no_format)
      : slot(static_cast<int>(which)), logical_name(name), path_keyword(path_index), format_keyword(format_index) {}

  int slot;
  std::string_view logical_name;
  int path_keyword;
  int format_keyword;
};

/// Fills the file table from the SUBMIT strings of the dictionary, then gives each file its name and format:
/// `bind_files(keywords, files, {{FlowFile::q2dgeo, "Q2DGEO", 6, 27}, {FlowFile::q2dcli, "Q2DCLI", 9}})`. A file goes
/// to the slot that its row says, whichever number the dictionary gives it. Stops if it has no SUBMIT string.
void bind_files(const Keywords& keywords, FileSlots& files, std::initializer_list<FileBinding> table);

}  // namespace quirval
