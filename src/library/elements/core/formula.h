// The name of an element formula, and what the formula is applied to.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "library/objects/vector.h"

namespace quirval {

/// A formula's name with its options: 16 characters, of which trailing blanks may be left out. Options stand in
/// fixed columns, counted from 1: "MATDIF", "MATDIF       MON", "MATGRA         X".
class Formula {
 public:
  static constexpr std::size_t length = 16;

  constexpr Formula(std::string_view text) {
    for (std::size_t k = 0; k < length; ++k) letters_[k] = k < text.size() ? text[k] : ' ';
  }
  constexpr Formula(const char* text) : Formula(std::string_view(text)) {}
  Formula(const std::string& text) : Formula(std::string_view(text)) {}

  constexpr std::string_view text() const { return {letters_.data(), length}; }
  constexpr char column(int number) const { return letters_[number - 1]; }
  constexpr bool starts_with(std::string_view name) const { return text().starts_with(name); }
  /// Whether `option` stands in the columns from `first` on.
  constexpr bool has(int first, std::string_view option) const { return text().substr(first - 1).starts_with(option); }

  /// The direction of a derivative: 0, 1 or 2 for X, Y or Z in column 16, else `no_direction`.
  constexpr int icoord() const { return column(16) >= 'X' && column(16) <= 'Z' ? column(16) - 'X' : no_direction; }
  static constexpr int no_direction = -1;

 private:
  std::array<char, length> letters_{};
};

/// A vector that may be left out. It then reads as an empty vector without a discretisation, which no formula accepts.
class OptionalField {
 public:
  OptionalField() = default;
  OptionalField(const Vector& field) : field_(&field) {}
  OptionalField(const Vector* field) : field_(field) {}

  explicit operator bool() const { return field_ != nullptr; }
  const Vector& operator*() const { return field_ ? *field_ : absent; }
  const Vector* operator->() const { return &**this; }

 private:
  static inline const Vector absent{};
  const Vector* field_ = nullptr;
};

/// What a formula is applied to. Name only what it reads: `{.xmul = dt, .u = viscosity, .maskel = mask}`.
struct FormulaInputs {
  double xmul = 1.0;  ///< factor of the whole result
  OptionalField f{};
  OptionalField g{};
  OptionalField h{};
  OptionalField u{};
  OptionalField v{};
  OptionalField w{};
  OptionalField maskel{};  ///< a weight for each element, applied on assembly; a null pointer means no mask
  /// For the fluxes of linear triangles: 0 at a vertex, by element, that the element's water does not reach. The flux
  /// then loses its part toward that vertex (see reach.h).
  OptionalField reach{};
};

}  // namespace quirval
