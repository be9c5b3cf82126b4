// The query-file reader: comments removed, then the text cut into sections
// (a header with the section's name, its SQL text, an optional join clause
// naming the parent section and the join condition).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gx/results.h"

struct GXQueryInfo {
  std::string name;
  std::string parent;  // empty: a top-level section
  std::string where;   // the join condition
  std::string sql;
};

// Removes "/* */" and "//" comments (a "//" comment takes its line end with
// it) and every carriage return outside comments. Comment markers inside
// single- or double-quoted SQL literals are text.
std::string GXStripQueryText(std::string_view text);

// A failed read: the result, the message id and the offset in the text
// where the failing part starts.
struct GXQueryReadError {
  HRESULT result = GX_OK;
  unsigned long message = 0;
  size_t offset = 0;
};

// Reads the sections of a stripped text in file order. On failure the
// sections read so far stay in `sections`. At most GX_LQ_SECTIONS_MAX
// sections (more: 0x80240006 with the header message).
GXQueryReadError GXReadQuerySections(std::string_view text, std::vector<GXQueryInfo>& sections);
