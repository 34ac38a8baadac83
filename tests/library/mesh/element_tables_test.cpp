/*
 * Checks the element-table helpers on a strip of three triangles, in which element e has the
 * points e, e + 1 and e + 2.
 */
#include "library/mesh/element_tables.h"

#include <gtest/gtest.h>

#include "frame/parallel.h"

namespace quirval::test {
namespace {

TEST(ElementTables, MaskCopyAndRenumber) {
  FeMesh strip;
  strip.nelem = 3;
  strip.ikle = allvec<int>("IKLE", 3, 3);
  for (int element = 0; element < 3; ++element)
    for (int k = 0; k < 3; ++k) strip.ikle(element, k) = element + k;

  std::vector mask{0.5, 1.0, 1.0};
  // Element 2 is masked because its point 4 only equals the threshold; element 0 keeps its 0.5.
  mask_by_threshold(mask, std::vector{2.0, 2.0, 2.0, 2.0, 1.0}, 1.0, strip);
  EXPECT_EQ(mask, (std::vector{0.5, 1.0, 0.0}));

  IntVector wider = allvec<int>("WIDER", 4, 3);
  copy_three_columns(wider, strip.ikle);
  EXPECT_TRUE(std::ranges::equal(wider.column(2), std::vector{2, 3, 4, 0}));

  EXPECT_EQ(local_node_number(8, strip), 8);
  strip.parallel.emplace().knolg = {4, 6, 8, 10, 12};
  set_processor_words({.nproc = 2});
  // The result is the position in knolg, where 8 stands at index 2.
  EXPECT_EQ(local_node_number(8, strip), 2);
  EXPECT_EQ(local_node_number(7, strip), no_point);
  parallel_init();
}

}  // namespace
}  // namespace quirval::test
