#include "odbc_text.h"

#include <cctype>
#include <cstring>

#include "gx/msgdb.h"
#include "gx/ptr.h"
#include "gx/value.h"
#include "odbc_error.h"

namespace {

// A part of a query: absent (false) when the getter fails or gives nothing.
bool Part(IGXQuery* query, HRESULT (IGXQuery::*get)(IGXBuffer**), std::string* out) {
  GXPtr<IGXBuffer> buffer;
  if ((query->*get)(buffer.put()) != GX_OK || !buffer) return false;
  const uint8_t* bytes = buffer->GetAddress();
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

std::string AddJoinClause(const std::string& sql, const std::string& join) {
  if (join.empty()) return sql;
  const size_t where = FindEither(sql, " WHERE ", " where ", 0);
  const size_t from = where == std::string::npos ? 0 : where + 7;
  size_t tail = sql.find(" GROUP BY ", from);
  if (tail == std::string::npos) tail = sql.find(" group by ");
  if (tail == std::string::npos) tail = sql.find(" ORDER BY ", from);
  if (tail == std::string::npos) tail = sql.find(" order by ");
  if (where != std::string::npos) {
    const size_t end = tail == std::string::npos || tail < from ? sql.size() : tail;
    return sql.substr(0, from) + " (" + join + ") AND (" + sql.substr(from, end - from) + ") " + sql.substr(end);
  }
  if (tail != std::string::npos) return sql.substr(0, tail) + " WHERE " + join + sql.substr(tail);
  return sql + " WHERE " + join;
}

HRESULT GXDSODBCBuildQueryText(IGXQuery* query, std::string* out) {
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

GXDSODBCRowBufferProps GXDSODBCParseProps(IGXValList* properties) {
  GXDSODBCRowBufferProps p;
  const char* text = nullptr;
  if (!properties || GXGetValListString(properties, "RS_BUFFERING", &text) != GX_OK) {
    uint16_t type = 0;
    GXVALUE value{};
    if (!properties || GXGetValList(properties, "RS_BUFFERING", &type, &value) != GX_OK) return p;
  } else {
    p.buffering = text && (!std::strcmp(text, "TRUE") || !std::strcmp(text, "YES") || !std::strcmp(text, "OKAY"));
  }
  int32_t n = 0;
  if (GXGetValListInt(properties, "RS_FETCH_SIZE", &n) == GX_OK || GXGetValListInt(properties, "RS_INIT_ROWS", &n) == GX_OK)
    p.initRows = n > 0 ? static_cast<unsigned long>(n) : 0;
  if (GXGetValListInt(properties, "RS_MAX_ROWS", &n) == GX_OK) p.maxRows = n > 0 ? static_cast<unsigned long>(n) : 0;
  if (GXGetValListInt(properties, "RS_MAX_SIZE", &n) == GX_OK) p.maxSize = n > 0 ? static_cast<unsigned long>(n) : 0;
  return p;
}

bool GXDSODBCIsIdentifier(const char* name) {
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
  return !start;
}

HRESULT GXDSODBCTriggerSql(int32_t kind, GXDSODBCTriggerOp op, const char* table, const char* name,
                           const char* rowClause, const char* eventClause, const char* body, std::string* out) {
  if (!table || !*table || !GXDSODBCIsIdentifier(table)) return GX_ODBC_TRIGGER_NOTABLE;
  if (!name || !*name || !GXDSODBCIsIdentifier(name)) return GX_ODBC_TRIGGER_NONAME;
  auto clause = [](const char* c) { return c && *c ? std::string(" ") + c : std::string(); };
  const std::string t = table, n = name, b = body ? body : "";
  const bool dialects = kind == 1 || kind == 3 || kind == 4 || kind == 6;
  if (!dialects) return GX_ODBC_TRIGGER_KIND;
  switch (op) {
    case GX_TRIGGER_CREATE:
      if (kind == 1) *out = "CREATE TRIGGER " + n + clause(eventClause) + " ON " + t + clause(rowClause) + " " + b;
      else if (kind == 3) *out = "CREATE TRIGGER " + n + clause(eventClause) + " ON " + t + " AS " + b;
      else *out = "CREATE TRIGGER " + n + " ON " + t + clause(eventClause) + " AS " + b;
      return GX_OK;
    case GX_TRIGGER_ENABLE:
    case GX_TRIGGER_DISABLE:
      if (kind != 1) return op == GX_TRIGGER_ENABLE ? GX_ODBC_TRIGGER_NOENABLE : GX_ODBC_TRIGGER_NODISABLE;
      *out = "ALTER TABLE " + t + (op == GX_TRIGGER_ENABLE ? " ENABLE ALL TRIGGERS" : " DISABLE ALL TRIGGERS");
      return GX_OK;
    case GX_TRIGGER_DROP:
      *out = "DROP TRIGGER " + n;
      return GX_OK;
  }
  return GX_ODBC_TRIGGER_KIND;
}

HRESULT GXDSODBCTriggerRefused(GXDSODBCModule* module, int32_t driver, GXDSODBCError* error, HRESULT why,
                               GXDSODBCTriggerOp) {
  DSODBCLogNonODBCError(module, driver, why, 4, error, GX_MSGARG_END);
  return why == GX_ODBC_TRIGGER_NOTABLE || why == GX_ODBC_TRIGGER_NONAME ? GXE_POINTER : GXE_NOTAVAILABLE;
}
