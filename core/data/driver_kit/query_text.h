// The query text of the classic drivers: a query object as one SQL
// statement (with a hierarchical query's join merged into its WHERE clause),
// the row-buffer properties a query carries, and the check of a name that
// stands in SQL as an identifier. Written once for every driver.
#pragma once

#include <string>

#include "gx/dataaccess.h"

// The statement of a query: its SQL text with the join merged in, or
// SELECT fields FROM tables WHERE (join) AND (where) GROUP BY ... HAVING ...
// ORDER BY ... from its clauses.
HRESULT GXBuildQueryText(IGXQuery* query, std::string* out);

// The join condition merged into the WHERE clause of `sql` (" WHERE " or
// " where "), before " GROUP BY " / " ORDER BY " (or their lower-case
// forms) when there is no WHERE clause. Only these forms with one blank on
// each side are recognised.
std::string AddJoinClause(const std::string& sql, const std::string& join);

struct GXRowBufferProps {
  unsigned long initRows = 0;
  unsigned long maxRows = 0;
  unsigned long maxSize = 0;
  bool buffering = false;
};
// RS_BUFFERING ("TRUE", "YES", "OKAY"), RS_FETCH_SIZE or RS_INIT_ROWS,
// RS_MAX_ROWS, RS_MAX_SIZE. Without RS_BUFFERING none of them is read.
GXRowBufferProps GXParseRowBufferProps(IGXValList* properties);

// What a result set holds to: rows per fetch (the query's, else
// RSBufferInitRows, at least 1) and, with buffering, the query's maximum
// rows and size (else RSBufferMaxRows, RSBufferMaxSize) and the buffer's
// limit (RSBufferMaxBuffSize, else 65,536,000 bytes); without buffering one
// row, one byte and that default limit.
struct GXRowBufferLimits {
  unsigned long rowsPerFetch = 1;
  unsigned long maxRows = 1;
  unsigned long maxSize = 1;
  unsigned long bufferLimit = 65536000;
};
GXRowBufferLimits GXResultSetLimits(const GXRowBufferProps& props, uint32_t initRows, uint32_t maxRows,
                                    uint32_t maxSize, uint32_t maxBuffSize);

// A name that may stand in SQL unquoted: letters, digits, '_', '$', '#',
// not starting with a digit, parts joined by single dots (owner.table,
// catalog.owner.table), at most 128 characters.
bool GXIsIdentifier(const char* name);
