// Sums and scalar products over the values that this process holds.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "library/objects/block.h"
#include "library/objects/vector.h"

namespace quirval {

/// Σ term(i) for i below `count`, in increasing i. Eight partial sums, added in a fixed order, let the additions
/// overlap and still give the same result in every run.
template <class Term>
double sum_of(std::size_t count, Term term) {
  constexpr std::size_t lanes = 8;
  std::array<double, lanes> partial{};
  std::size_t i = 0;
  for (; i + lanes <= count; i += lanes)
    for (std::size_t lane = 0; lane < lanes; ++lane) partial[lane] += term(i + lane);
  double rest = 0.0;
  for (; i < count; ++i) rest += term(i);
  return ((partial[0] + partial[4]) + (partial[2] + partial[6])) +
         ((partial[1] + partial[5]) + (partial[3] + partial[7])) + rest;
}

/// Σ x, Σ x·y and Σ x·y·z over the places of `x`. The others may be longer.
double sum_values(std::span<const double> x);
double sum_xy(std::span<const double> x, std::span<const double> y);
double sum_xyz(std::span<const double> x, std::span<const double> y, std::span<const double> z);

/// The sum of all columns.
double ixor_sum(const Vector& x);

/// The scalar product over the places of `x`; for blocks, of member with member.
double dots(const Vector& x, const Vector& y);
double dots(const Block& x, const Block& y);

}  // namespace quirval
