/*
 * Checks the numbering of off-diagonal element terms: each layout is compared with a table,
 * forward through term(i, j) and back through row(t) and col(t).
 */
#include "library/elements/term_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace quirval::test {
namespace {

/// `columns` lists the 1-based column of every term, row by row, with 0 on the diagonal.
template <class Layout>
void expect_layout(int terms, const std::vector<int>& columns) {
  EXPECT_EQ(Layout::terms, terms);
  for (int i = 0; i < Layout::rows; ++i)
    for (int j = 0; j < Layout::cols; ++j) {
      if (i == j) continue;
      const int t = columns[i * Layout::cols + j] - 1;
      EXPECT_EQ(Layout::term(i, j), t) << i << ' ' << j;
      // In a symmetric layout (j, i) shares the term of (i, j), so row and col can give back only
      // the upper position.
      if (Layout::symmetric && i > j) continue;
      EXPECT_EQ(Layout::row(t), i);
      EXPECT_EQ(Layout::col(t), j);
    }
}

TEST(TermLayout, GivesTheEstablishedColumns) {
  expect_layout<TermLayout<2>>(2, {0, 1, 2, 0});
  expect_layout<TermLayout<3, 3, true>>(3, {0, 1, 2, 1, 0, 3, 2, 3, 0});
  // A square layout numbers the upper triangle by rows, then the lower by columns: (1, 2) is 4 and
  // (2, 1) is 10, six later.
  expect_layout<TermLayout<4>>(12, {0, 1, 2, 3, 7, 0, 4, 5, 8, 10, 0, 6, 9, 11, 12, 0});
  expect_layout<TermLayout<6>>(30, {0,  1,  2,  3, 4,  5,  16, 0,  6,  7,  8, 9,  17, 21, 0,  10, 11, 12,
                                    18, 22, 25, 0, 13, 14, 19, 23, 26, 28, 0, 15, 20, 24, 27, 29, 30, 0});
  expect_layout<TermLayout<3, 4>>(9, {0, 1, 2, 3, 4, 0, 5, 6, 7, 8, 0, 9});
  expect_layout<TermLayout<6, 3>>(15, {0, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12, 13, 14, 15});
}

}  // namespace
}  // namespace quirval::test
