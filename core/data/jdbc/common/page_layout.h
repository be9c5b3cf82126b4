// The page into which a JDBC-style driver's forward-only result set fetches
// a block of rows for the front end (which owns the page and asks for its
// size): per column a block of values (the column's width times the rows),
// then per column a block of lengths, then per column a block of
// indicators, each block rounded up to 8 bytes, in column order within each
// group. Drivers differ only in the widths of a length and an indicator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct GXPageLayout {
  std::vector<size_t> valueAt, lengthAt, indicatorAt;  // offsets by column index
  size_t size = 0;
};

// The layout of `rows` rows of the columns `first` .. widths.size() - 1
// (earlier entries, such as an unused column 0, get offset 0 and no room);
// an indicator width of 0 gives no indicator blocks.
template <class Width>
GXPageLayout GXLayOutPage(const std::vector<Width>& widths, size_t rows, size_t lengthWidth, size_t indicatorWidth,
                          size_t first = 0) {
  auto round8 = [](size_t n) { return (n + 7) & ~size_t{7}; };
  GXPageLayout page;
  const size_t n = widths.size();
  page.valueAt.assign(n, 0);
  page.lengthAt.assign(n, 0);
  page.indicatorAt.assign(n, 0);
  size_t at = 0;
  for (size_t i = first; i < n; ++i) {
    page.valueAt[i] = at;
    at += round8(static_cast<size_t>(widths[i]) * rows);
  }
  for (size_t i = first; i < n; ++i) {
    page.lengthAt[i] = at;
    at += round8(lengthWidth * rows);
  }
  if (indicatorWidth)
    for (size_t i = first; i < n; ++i) {
      page.indicatorAt[i] = at;
      at += round8(indicatorWidth * rows);
    }
  page.size = at;
  return page;
}
