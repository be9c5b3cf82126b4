// SQL text the driver writes: query objects as one statement (with a
// hierarchical query's join merged into its WHERE clause), trigger
// statements per DBMS kind, and the row-buffer properties of a query.
#pragma once

#include <string>

#include "gx/dataaccess.h"

class GXDSODBCModule;
class GXDSODBCError;

// The statement of a query: its SQL text with the join merged in, or
// SELECT fields FROM tables WHERE (join) AND (where) GROUP BY ... HAVING ...
// ORDER BY ... from its clauses.
HRESULT GXDSODBCBuildQueryText(IGXQuery* query, std::string* out);

// The join condition merged into the WHERE clause of `sql` (" WHERE " or
// " where "), before " GROUP BY " / " ORDER BY " (or their lower-case
// forms) when there is no WHERE clause. Only these forms with one blank on
// each side are recognised.
std::string AddJoinClause(const std::string& sql, const std::string& join);

struct GXDSODBCRowBufferProps {
  unsigned long initRows = 0;
  unsigned long maxRows = 0;
  unsigned long maxSize = 0;
  bool buffering = false;
};
// RS_BUFFERING ("TRUE", "YES", "OKAY"), RS_FETCH_SIZE or RS_INIT_ROWS,
// RS_MAX_ROWS, RS_MAX_SIZE. Without RS_BUFFERING none of them is read.
GXDSODBCRowBufferProps GXDSODBCParseProps(IGXValList* properties);

enum GXDSODBCTriggerOp { GX_TRIGGER_CREATE, GX_TRIGGER_ENABLE, GX_TRIGGER_DISABLE, GX_TRIGGER_DROP };
// The statement of a trigger operation on a database of `kind`. Table and
// trigger names must be identifiers ("owner.name" taken); the clauses and
// the body are SQL. Refusals: GX_ODBC_TRIGGER_NOTABLE, _NONAME, _KIND,
// _NOENABLE, _NODISABLE (each with its message, GXDSODBCTriggerRefused).
HRESULT GXDSODBCTriggerSql(int32_t kind, GXDSODBCTriggerOp op, const char* table, const char* name,
                           const char* rowClause, const char* eventClause, const char* body, std::string* out);
constexpr HRESULT GX_ODBC_TRIGGER_NOTABLE = 0x801B0043;
constexpr HRESULT GX_ODBC_TRIGGER_NONAME = 0x801B0044;
constexpr HRESULT GX_ODBC_TRIGGER_KIND = 0x801B0045;
constexpr HRESULT GX_ODBC_TRIGGER_NOENABLE = 0x801B0046;
constexpr HRESULT GX_ODBC_TRIGGER_NODISABLE = 0x801B0047;
// Logs the refusal's message and gives the operation's code.
HRESULT GXDSODBCTriggerRefused(GXDSODBCModule* module, int32_t driver, GXDSODBCError* error, HRESULT why,
                               GXDSODBCTriggerOp op);

// A name that may stand in SQL unquoted: letters, digits, '_', '$', '#',
// not starting with a digit, parts joined by single dots (owner.table,
// catalog.owner.table), at most 128 characters.
bool GXDSODBCIsIdentifier(const char* name);
