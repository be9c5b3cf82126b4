// GXORCL2Statement: SQL text run on one cursor of its own, shared through a
// GXCda with the result sets of its queries. Each execution reparses the
// cursor. Before the text reaches the server:
// - an update of the form "... WHERE CURRENT OF name" becomes an update by
//   ROWID, bound to the current row of the statement registered under that
//   name (SetCursorName; such a statement reads its rows one a fetch, so its
//   ROWID is the row the caller is on);
// - JDBC escapes are translated when escape processing is on (off at
//   creation);
// - the query time-out is armed; when it fires, Cancel (ocan) interrupts
//   the call from the timer's thread. The login is non-blocking only for
//   the execution itself, and the waiting thread sleeps between its polls.
// A batch runs as one anonymous block "BEGIN a; b;  END;": the server
// reports one count for the whole block, on the first text.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/value.h"
#include "jdbc/common/jdbc_error.h"
#include "jdbc/front/jdbc_statement.h"
#include "orcl2_connection.h"
#include "orcl2_settings.h"

// Cursor names are shorter than this.
constexpr size_t GX_ORCL2_CURSOR_NAME = 100;

namespace orcl2 {

// A positioned update ("update ... where current of name", any case): the
// text up to CURRENT followed by "rowid = :1" in *out and the name in
// *cursorName; 0. GXE_NOTAVAILABLE for any other text (outputs untouched) and for
// a name of 100 characters or more.
HRESULT MapCursToRowids(const std::string& sql, std::string* out, std::string* cursorName);

// The table (upper case) of a single-table query; empty for a query of
// several tables, a join, a union, intersection or difference.
std::string GetOrclTableName(const std::string& sql);

// Appends `value` as SQL text, for statements that must carry a value as a
// literal (the row changes bind theirs): 1 NULL; 3 the 32-bit integer; 5
// the double with the digits that read back the same; 30 the text quoted,
// each quote doubled (a text holding a NUL, or none: GXE_NOTAVAILABLE); 24
// HEXTORAW('..') of `length` bytes, two lower-case digits each; 65 the
// placeholder ":" index + 2. Any other type: 0x80240011. Nothing is
// appended on a failure.
HRESULT AppendValue(std::string* out, const tagGXVAL& value, unsigned long length, unsigned long index);

}  // namespace orcl2

class GXORCL2Statement final : public IGXDBStatement {
 public:
  // Opens the cursor on the connection's login; a failed open is logged and
  // leaves a statement whose executions fail. A scrollable type becomes
  // 1004 with concurrency 1007.
  GXORCL2Statement(GXORCL2Connection* connection, int type, int concurrency);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  // ExecuteUpdate: the count is the rows the statement processed (also after a failure).
  // SetMaxRows: negative: GXE_POINTER.
  // SetCursorName: null or 100 characters or more: GXE_NOTAVAILABLE.
  // Execute: the flag is 1 when the execution processed no rows yet (a query).
  // GetResultSet: a new result set over the cursor for every call.
  // GetUpdateCount: the rows processed; 0 (also for a count of 0).
  // ExecuteBatch: "0", "1", ...: the block's count on "0" and 0 on the others; -1 on all
  // when the block failed (then its code, GXE_NOTAVAILABLE, with the list). An
  // empty batch or a positioned update in it: GXE_NOTAVAILABLE.
  // SetFetchDirection: a forward-only statement takes only 1000 (else 0x802900D6, GXE_NOTAVAILABLE).
  // SetFetchSize: negative, or above a maximum row count above 0: 0x802900D7, GXE_NOTAVAILABLE.
  GX_STATEMENT_OVERRIDES

  GXJDBCDataError* Error() const { return m_error.get(); }

 private:
  ~GXORCL2Statement();

  // Every execution: the rewrites, the trace, oparse, the ROWID bind of a
  // positioned update (when `update`), the oexec loop under the time-out.
  HRESULT ExecuteCommon(const char* sql, bool update);
  HRESULT OracleFailed(const char* label);
  cda_def* Cursor() const { return m_cda ? m_cda->Cursor() : nullptr; }
  unsigned long RowsProcessed() const;
  HRESULT TakeTableName(const char* sql);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXORCL2Connection> m_conn;
  GXPtr<GXORCL2Module> m_module;
  GXPtr<IGXEventMgr> m_eventMgr;
  GXPtr<GXJDBCDataError> m_error;
  // Guards the cursor wrapper against Cancel on the timer's thread.
  mutable std::mutex m_cdaMutex;
  GXPtr<GXCda> m_cda;
  GXORCL2StatementSettings m_set;
  bool m_escape = false;
  std::string m_cursorName;
  std::string m_tableName;
  std::vector<std::string> m_batch;
};
