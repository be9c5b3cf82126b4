/*
 * Builds trigger SQL by concatenation and turns a refusal into a logged message and a general
 * result code. Names are checked first, then the kind, then the operation, and the output string
 * is written only on success.
 */
#include "odbc_text.h"

#include <cctype>
#include <cstring>

#include "gx/msgdb.h"
#include "gx/ptr.h"
#include "gx/value.h"
#include "odbc_error.h"

HRESULT GXDSODBCTriggerSql(int32_t kind, GXDSODBCTriggerOp op, const char* table, const char* name,
                           const char* rowClause, const char* eventClause, const char* body, std::string* out) {
  if (!table || !*table || !GXIsIdentifier(table)) return GX_ODBC_TRIGGER_NOTABLE;
  if (!name || !*name || !GXIsIdentifier(name)) return GX_ODBC_TRIGGER_NONAME;
  auto clause = [](const char* c) { return c && *c ? std::string(" ") + c : std::string(); };
  const std::string t = table, n = name, b = body ? body : "";
  const bool dialects = kind == 1 || kind == 3 || kind == 4 || kind == 6;
  if (!dialects) return GX_ODBC_TRIGGER_KIND;
  switch (op) {
    case GX_TRIGGER_CREATE:
      // With n, t, "AFTER INSERT" and "FOR EACH ROW", kind 1 gives "CREATE TRIGGER n AFTER INSERT
      // ON t FOR EACH ROW " and the body; the other kinds drop the row clause.
      if (kind == 1) *out = "CREATE TRIGGER " + n + clause(eventClause) + " ON " + t + clause(rowClause) + " " + b;
      else if (kind == 3) *out = "CREATE TRIGGER " + n + clause(eventClause) + " ON " + t + " AS " + b;
      else *out = "CREATE TRIGGER " + n + " ON " + t + clause(eventClause) + " AS " + b;
      return GX_OK;
    case GX_TRIGGER_ENABLE:
    case GX_TRIGGER_DISABLE:
      // The statement covers every trigger of the table, so the trigger name is checked but not
      // used.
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
  // A name that is given but is no identifier also ends up as GXE_POINTER.
  return why == GX_ODBC_TRIGGER_NOTABLE || why == GX_ODBC_TRIGGER_NONAME ? GXE_POINTER : GXE_NOTAVAILABLE;
}
