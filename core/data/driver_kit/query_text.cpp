/*
 * Builds the SELECT text of a query object and works out how its result rows are buffered. A ready
 * SQL text takes precedence over the separate parts, and a join condition is merged into whichever
 * of the two is used. Buffering properties are parsed first, with 0 standing for "not given", and
 * GXResultSetLimits then fills those gaps from the driver's settings.
 */
#include "query_text.h"

#include <cctype>
#include <cstring>

#include "gx/ptr.h"
#include "gx/value.h"

namespace {

// A part of a query: absent (false) when the getter fails or gives nothing.
bool Part(IGXQuery* query, HRESULT (IGXQuery::*get)(IGXBuffer**), std::string* out) {
  GXPtr<IGXBuffer> buffer;
  if ((query->*get)(buffer.put()) != GX_OK || !buffer) return false;
  const uint8_t* bytes = buffer->GetAddress();
  // The text ends at the first zero byte or at the buffer's size, so it need not be terminated. An
  // empty buffer still counts as present.
  const size_t size = buffer->GetSize();
  *out = bytes ? std::string(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), size))
               : std::string();
  return true;
}

size_t FindEither(const std::string& text, const char* upper, const char* lower, size_t from) {
  size_t at = text.find(upper, from);
  return at != std::string::npos ? at : text.find(lower, from);
}

}  // namespace

// Puts the join in front of the existing condition, both in parentheses so that an OR in either
// keeps its grouping. With join "t.i=u.i", "... WHERE x=1 ORDER BY a" becomes "... WHERE
// (t.i=u.i) AND (x=1)  ORDER BY a". Keywords are matched only in all upper or all lower case with
// single spaces around them.
std::string AddJoinClause(const std::string& sql, const std::string& join) {
  if (join.empty()) return sql;
  const size_t where = FindEither(sql, " WHERE ", " where ", 0);
  const size_t from = where == std::string::npos ? 0 : where + 7;
  size_t tail = sql.find(" GROUP BY ", from);
  if (tail == std::string::npos) tail = sql.find(" group by ");
  if (tail == std::string::npos) tail = sql.find(" ORDER BY ", from);
  if (tail == std::string::npos) tail = sql.find(" order by ");
  if (where != std::string::npos) {
    // The lower-case searches begin at offset 0 and can hit before `from`, where end - from would
    // wrap around; such a hit counts as no tail.
    const size_t end = tail == std::string::npos || tail < from ? sql.size() : tail;
    return sql.substr(0, from) + " (" + join + ") AND (" + sql.substr(from, end - from) + ") " + sql.substr(end);
  }
  // WHERE has to stand before GROUP BY and ORDER BY, so it is inserted at the tail.
  if (tail != std::string::npos) return sql.substr(0, tail) + " WHERE " + join + sql.substr(tail);
  return sql + " WHERE " + join;
}

HRESULT GXBuildQueryText(IGXQuery* query, std::string* out) {
  if (!query || !out) return GXE_POINTER;
  std::string sql, join;
  const bool hasJoin = Part(query, &IGXQuery::GetJoin, &join) && !join.empty();
  if (Part(query, &IGXQuery::GetSQL, &sql)) {
    *out = hasJoin ? AddJoinClause(sql, join) : sql;
    return GX_OK;
  }
  std::string fields, tables, where, groupBy, orderBy, having;
  const bool hasFields = Part(query, &IGXQuery::GetFields, &fields);
  Part(query, &IGXQuery::GetTables, &tables);
  Part(query, &IGXQuery::GetWhere, &where);
  Part(query, &IGXQuery::GetGroupBy, &groupBy);
  Part(query, &IGXQuery::GetOrderBy, &orderBy);
  Part(query, &IGXQuery::GetHaving, &having);
  std::string text = "SELECT " + (hasFields ? fields : std::string("*"));
  if (!tables.empty()) text += " FROM " + tables;
  if (hasJoin && !where.empty()) text += " WHERE (" + join + ") AND (" + where + ")";
  else if (hasJoin) text += " WHERE " + join;
  else if (!where.empty()) text += " WHERE " + where;
  if (!groupBy.empty()) text += " GROUP BY " + groupBy;
  if (!having.empty()) text += " HAVING " + having;
  if (!orderBy.empty()) text += " ORDER BY " + orderBy;
  *out = std::move(text);
  return GX_OK;
}

GXRowBufferProps GXParseRowBufferProps(IGXValList* properties) {
  GXRowBufferProps p;
  const char* text = nullptr;
  if (!properties || GXGetValListString(properties, "RS_BUFFERING", &text) != GX_OK) {
    uint16_t type = 0;
    GXVALUE value{};
    // Without RS_BUFFERING the other properties are not looked at. If it is there but not readable
    // as a string, buffering keeps its default and the sizes are still read.
    if (!properties || GXGetValList(properties, "RS_BUFFERING", &type, &value) != GX_OK) return p;
  } else {
    p.buffering = text && (!std::strcmp(text, "TRUE") || !std::strcmp(text, "YES") || !std::strcmp(text, "OKAY"));
  }
  int32_t n = 0;
  // RS_INIT_ROWS is consulted only when RS_FETCH_SIZE cannot be read. A negative number becomes 0,
  // the same as not given.
  if (GXGetValListInt(properties, "RS_FETCH_SIZE", &n) == GX_OK || GXGetValListInt(properties, "RS_INIT_ROWS", &n) == GX_OK)
    p.initRows = n > 0 ? static_cast<unsigned long>(n) : 0;
  if (GXGetValListInt(properties, "RS_MAX_ROWS", &n) == GX_OK) p.maxRows = n > 0 ? static_cast<unsigned long>(n) : 0;
  if (GXGetValListInt(properties, "RS_MAX_SIZE", &n) == GX_OK) p.maxSize = n > 0 ? static_cast<unsigned long>(n) : 0;
  return p;
}

// Accepts dotted names whose parts are non-empty and do not begin with a digit: "dbo.my_table"
// passes, while "a..b", ".a" and "a.1b" do not. The limit of 128 covers the whole name, dots
// included.
bool GXIsIdentifier(const char* name) {
  if (!name || !*name || std::strlen(name) > 128) return false;
  bool start = true;
  for (const char* p = name; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '.') {
      if (start) return false;
      start = true;
      continue;
    }
    if (!(std::isalnum(c) || c == '_' || c == '$' || c == '#')) return false;
    if (start && std::isdigit(c)) return false;
    start = false;
  }
  // `start` is still set after a trailing dot, which refuses "a.".
  return !start;
}


GXRowBufferLimits GXResultSetLimits(const GXRowBufferProps& props, uint32_t initRows, uint32_t maxRows,
                                    uint32_t maxSize, uint32_t maxBuffSize) {
  GXRowBufferLimits limits;
  limits.rowsPerFetch = props.initRows ? props.initRows : initRows;
  // Keeps a fetch at one row or more when both the property and the setting are 0.
  if (limits.rowsPerFetch == 0) limits.rowsPerFetch = 1;
  // Without buffering, the row, size and buffer limits stay as GXRowBufferLimits initializes them.
  if (props.buffering) {
    limits.maxRows = props.maxRows ? props.maxRows : maxRows;
    limits.maxSize = props.maxSize ? props.maxSize : maxSize;
    if (maxBuffSize) limits.bufferLimit = maxBuffSize;
  }
  return limits;
}
