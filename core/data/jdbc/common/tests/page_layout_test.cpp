// The result set page layout the drivers share: blocks in groups, rounded
// to 8 bytes, the unused leading columns without room.
#include <gtest/gtest.h>

#include "jdbc/common/page_layout.h"

namespace {

TEST(PageLayout, BlocksComeInGroupsRoundedToEightBytes) {
  struct Case {
    const char* what;
    std::vector<uint32_t> widths;
    size_t rows, lengthWidth, indicatorWidth, first;
    std::vector<size_t> valueAt, lengthAt, indicatorAt;
    size_t size;
  } cases[] = {
      // Column 0 unused; widths 5 and 0 (a long column), 3 rows, 16-bit lengths and indicators.
      {"oracle", {9, 5, 0}, 3, 2, 2, 1, {0, 0, 16}, {0, 16, 24}, {0, 32, 40}, 48},
      // 32-bit lengths, 16-bit indicators, from column 0.
      {"sybase", {4, 31}, 10, 4, 2, 0, {0, 40}, {352, 392}, {432, 456}, 480},
      // No indicator blocks.
      {"lengths only", {8}, 1, 8, 0, 0, {0}, {8}, {0}, 16},
      {"no columns", {}, 100, 4, 2, 0, {}, {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GXPageLayout page = GXLayOutPage(c.widths, c.rows, c.lengthWidth, c.indicatorWidth, c.first);
    EXPECT_EQ(page.valueAt, c.valueAt);
    EXPECT_EQ(page.lengthAt, c.lengthAt);
    EXPECT_EQ(page.indicatorAt, c.indicatorAt);
    EXPECT_EQ(page.size, c.size);
  }
}

}  // namespace
