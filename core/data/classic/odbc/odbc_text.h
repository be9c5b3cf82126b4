// SQL text the driver writes: trigger statements per DBMS kind; the query
// text is the kit's.
#pragma once

#include <string>

#include "driver_kit/query_text.h"
#include "gx/dataaccess.h"

class GXDSODBCModule;
class GXDSODBCError;

// The query text, row-buffer properties and identifier check are the
// kit's (driver_kit/query_text.h), under the driver's names too.
using GXDSODBCRowBufferProps = GXRowBufferProps;
inline HRESULT GXDSODBCBuildQueryText(IGXQuery* query, std::string* out) { return GXBuildQueryText(query, out); }
inline GXRowBufferProps GXDSODBCParseProps(IGXValList* properties) { return GXParseRowBufferProps(properties); }
inline bool GXDSODBCIsIdentifier(const char* name) { return GXIsIdentifier(name); }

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
