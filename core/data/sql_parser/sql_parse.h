// Parsing a statement of the portable SQL dialect: whether the grammar
// accepts it, its outer-join marker counts, and the AS keywords the
// translation leaves out.
#pragma once

#include <string_view>

#include "sql_scanner.h"

namespace gx::sqlparse {

// The state of one parse; the generated parser reads its tokens from the
// scanner and counts the markers here.
struct SqlParse {
  SqlParse(std::string_view text, bool dropAs) : scanner(text, dropAs) {}

  SqlScanner scanner;
  unsigned rightMarkers = 0;  // a(+) = b
  unsigned leftMarkers = 0;   // a = b(+)
};

// Runs the grammar over `parse`'s text: true when the statement is accepted.
// A syntax error or more than 500 entries on the parser's stacks refuse it.
bool ParseStatement(SqlParse& parse);

}  // namespace gx::sqlparse
