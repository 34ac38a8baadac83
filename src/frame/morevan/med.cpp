/*
 * Recognises the MED format and refuses it, and works out vector components from variable names.
 */
#include "frame/morevan/med.h"

#include <algorithm>
#include <array>

#include "frame/stop.h"
#include "frame/text/strings.h"

namespace quirval {
namespace {

/// Three characters of a name, with `*` where the letter of the component stands, and the letters of the components.
struct ComponentMark {
  std::string_view pattern;
  std::string_view letters;
};

// The place of a letter in `letters` gives the component: V is second in UVW, so it gives 2.
constexpr std::array<ComponentMark, 4> component_marks{
    {{"_*_", "UVW"}, {"_*_", "XYZ"}, {"Q*_", "XYZ"}, {"*0_", "UVW"}}};

}  // namespace

bool is_med_format(std::string_view format) { return same_text(format, "MED"); }

void refuse_med() { fail("ERROR : TRYING TO CALL MED FUNCTION WITHOUT MED LIBRARY INSTALLED"); }

void med_check_status(int status, std::string_view operation) {
  if (status < 0) fail({.fr = "ERREUR MED : {A6}", .en = "ERROR MED : {A6}"}, operation);
}

std::string med_blanks_to_underscores(std::string_view text) {
  std::string joined(text);
  std::ranges::replace(joined, ' ', '_');
  return joined;
}

// The patterns contain underscores, so blanks must have been replaced before. In VELOCITY_U_ the
// window _U_ matches, which gives VELOCITY_*_ and the component 1. Where several windows match,
// each is marked and the last one sets the component.
MedComponent med_vector_component(std::string_view name) {
  MedComponent result{.name = std::string(name)};
  // Without this exit, COTE_Z_ would match _Z_ and pass for the third component of a vector.
  if (name.starts_with("COTE_Z")) return result;
  for (std::size_t start = 0; start + 3 <= name.size(); ++start) {
    for (const auto& [pattern, letters] : component_marks) {
      std::string window = result.name.substr(start, pattern.size());
      char& letter = window[pattern.find('*')];
      // The letter must be looked up before the star overwrites it in the window.
      const std::size_t component = letters.find(letter);
      letter = '*';
      if (component == letters.npos || window != pattern) continue;
      result.name.replace(start, pattern.size(), pattern);
      result.component = static_cast<int>(component) + 1;
    }
  }
  return result;
}

}  // namespace quirval
