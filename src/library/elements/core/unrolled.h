// Arithmetic over tables known at compile time, spelt out so that only the non-zero entries cost anything.
#pragma once

#include <array>
#include <utility>

namespace quirval::forms {

/// Longer loops stay loops: only 3D forms have them, and they would be slow to compile.
inline constexpr int longest_unrolled = 400;

/// The start of a sum. The compiler may drop −0 + x, but not 0 + x.
inline constexpr double empty_sum = -0.0;

/// Calls `step(0)`, …, `step(count − 1)`.
template <int count, class Step>
constexpr void unrolled(const Step& step) {
  if constexpr (count <= longest_unrolled) {
    [&]<int... k>(std::integer_sequence<int, k...>) { (step(k), ...); }
    (std::make_integer_sequence<int, count>{});
  } else {
    for (int k = 0; k < count; ++k) step(k);
  }
}

/// The `Values` whose value k is `value_of(k)`.
template <class Values, class ValueOf>
constexpr Values tabulate(const ValueOf& value_of) {
  return [&]<int... k>(std::integer_sequence<int, k...>) { return Values{{value_of(k)...}}; }
  (std::make_integer_sequence<int, Values::size>{});
}

template <class Values>
constexpr Values filled_with(double value) {
  return tabulate<Values>([value](int) { return value; });
}

template <int Rows, int Cols>
struct Table {
  static constexpr int rows = Rows;
  static constexpr int cols = Cols;
  double at[Rows][Cols] = {};
};

struct TableEntry {
  int row;
  int col;
  double value;
};

template <const auto& table>
inline constexpr auto non_zeros = [] {
  constexpr int count = [] {
    int found = 0;
    for (const auto& row : table.at)
      for (const double value : row) found += value != 0 ? 1 : 0;
    return found;
  }();
  std::array<TableEntry, count> entries{};
  TableEntry* next = entries.data();
  for (int row = 0; row < table.rows; ++row)
    for (int col = 0; col < table.cols; ++col)
      if (table.at[row][col] != 0) *next++ = {row, col, table.at[row][col]};
  return entries;
}();

template <TableEntry... entry>
constexpr void add_entries([[maybe_unused]] const double* in, [[maybe_unused]] double* out) {
  ((out[entry.row] += entry.value * in[entry.col]), ...);
}

/// out += table · in.
template <const auto& table>
constexpr void add_product(const double* in, double* out) {
  constexpr int count = non_zeros<table>.size();
  if constexpr (count <= longest_unrolled) {
    [&]<int... k>(std::integer_sequence<int, k...>) { add_entries<non_zeros<table>[k]...>(in, out); }
    (std::make_integer_sequence<int, count>{});
  } else {
    for (const TableEntry& entry : non_zeros<table>) out[entry.row] += entry.value * in[entry.col];
  }
}

}  // namespace quirval::forms
