// The MED format. No MED library is linked, so every way into it is a refusal.
#pragma once

#include <string>
#include <string_view>

namespace quirval {

bool is_med_format(std::string_view format);

/// What opening, closing, reading and writing a MED file come to.
[[noreturn]] void refuse_med();

/// Stops if `status` is negative; `operation` names what failed, in 6 characters.
void med_check_status(int status, std::string_view operation);

std::string med_blanks_to_underscores(std::string_view text);

struct MedComponent {
  std::string name;   ///< with `*` for the letter of the component
  int component = 0;  ///< 1 to 3, or 0 for a scalar
};

/// Finds which component of a vector a variable is from its name, such as VELOCITY_U_ or QX_.
MedComponent med_vector_component(std::string_view name);

}  // namespace quirval
