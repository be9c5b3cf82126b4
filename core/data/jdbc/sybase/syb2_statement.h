// GXSYB2Statement: SQL text run on one Client-Library command of its own,
// shared through a command wrapper with the result sets of its queries.
// Read-only queries and updates are language commands; an updatable query
// over one table is declared as a cursor for update under the module's
// next "c<n>" name (or the name set), reading the fetch size a fetch.
// Before the text reaches the server, JDBC date and time escapes are
// turned into literals when escape processing is on (off at creation).
//
// A query time-out arms a timer whose expiry cancels the command from the
// timer's thread (Cancel, ct_cancel CS_CANCEL_ALL); while it is armed the
// command runs with asynchronous I/O and the executing thread waits in
// ct_poll. Every results walk succeeds only when it reaches the end of the
// results: a cancelled or failed command gives GXE_NOTAVAILABLE, never a count.
// A batch is one text of its statements, each count reported by its place.
#pragma once

#include <ctpublic.h>

#include <mutex>
#include <string>
#include <vector>

#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "jdbc/common/jdbc_error.h"
#include "jdbc/common/statement_settings.h"
#include "jdbc/front/jdbc_statement.h"
#include "syb2_connection.h"
#include "syb_cda.h"

// Messages of the statements.
enum : uint32_t {
  GXM_SYB2_FORWARDONLY = 0x803100D6,
  GXM_SYB2_FETCHSIZE = 0x803100D7,
  GXM_SYB2_NOROWS = 0x803100DB,  // after server message 7305 to a query without rows
  GXM_SYB2_CONCURRENCY = 0x803103EA,
};

inline constexpr GXStatementSettingMessages kSyb2SettingMessages{GXM_SYB2_FORWARDONLY, GXM_SYB2_FETCHSIZE,
                                                                 0x803100CA, true};

namespace syb2 {

// Waits for the command the connection runs asynchronously: ct_poll of 100
// ms again while it times out or is interrupted. The completion status of
// the command, CS_SUCCEED when nothing was pending (a synchronous command
// that ct_send finished).
CS_RETCODE BusyWait(CS_CONNECTION* connection);

// What SendCursorCmd answers when the command could not be sent.
constexpr CS_RETCODE kNotSent = -1000;

// Sends a cursor command (CS_PENDING counts as sent: it is waited for) and
// reads its results up to the cursor's rows; a failed statement or the end
// stops the walk. *isCursor: whether the rows came. kNotSent when it
// cannot be sent, else the last answer of ct_results.
CS_RETCODE SendCursorCmd(CS_CONNECTION* connection, CS_COMMAND* command, bool* isCursor);

// The command's network I/O: asynchronous while a query time-out is armed
// (its cancel then reaches the command while the executing thread waits in
// BusyWait), synchronous otherwise. False when the property is refused.
bool SetCommandIo(CS_COMMAND* command, bool async);

}  // namespace syb2

class GXSYB2Statement final : public IGXDBStatement {
 public:
  // Allocates the command on the connection; a failed allocation is logged
  // and leaves a statement whose executions fail (GXE_NOTAVAILABLE). A
  // scrollable type becomes 1004 with concurrency 1007.
  GXSYB2Statement(GXSYB2Connection* connection, int type, int concurrency);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  // ExecuteQuery: the first row result of the text (a text without one fails).
  // ExecuteUpdate: the rows the text changed (a statement without a count: 0); a row
  // result fails ("execute" logged). With a cursor name set the text is
  // sent as "declare cursor <name> for <text>".
  // Close: deallocates a cursor the statement declared (also after its close
  // failed) and drops the command.
  // Cancel: ct_cancel CS_CANCEL_ALL, from any thread (the time-out's).
  // SetCursorName: null: GXE_POINTER; at most 99 characters, else GXE_NOTAVAILABLE.
  // Execute: the flag is 1 when the first result holds rows (GetResultSet reads
  // them); a count is kept for GetUpdateCount.
  // GetResultSet: a result set over the current row result (none: null and 0); closing
  // it leaves the next results to GetMoreResults.
  // GetUpdateCount: the count of the last update; -1 (as an unsigned value) when the last
  // result held none.
  // GetMoreResults: the next result: *out 1 for rows (GetResultSet), 0 for a count
  // (GetUpdateCount) or the end (the count then -1).
  // ExecuteBatch: the texts as one, separated by ";": "0", "1", ... each text's count
  // (-1 where none came). A failed batch gives its code, GXE_NOTAVAILABLE, with
  // the counts it reached and -1 for the rest. An empty batch GXE_NOTAVAILABLE.
  // SetFetchDirection: a forward-only statement takes only 1000 (else 0x803100D6, GXE_NOTAVAILABLE).
  // SetFetchSize: negative, or above a maximum row count above 0: 0x803100D7,
  // GXE_NOTAVAILABLE; 0 keeps the size.
  GX_STATEMENT_OVERRIDES

  GXJDBCDataError* Error() const { return m_error.get(); }

 private:
  ~GXSYB2Statement();

  HRESULT Failed(const char* label);
  // What every execution does first: the command checked, everything
  // pending cancelled, the I/O mode of the time-out, the escapes, the trace.
  HRESULT Begin(const char* sql, const char* label, std::string* text);
  // ct_command and ct_send of a language text, then the wait.
  HRESULT SendLanguage(const std::string& text, const char* label);
  // The walk of an update's results: counts by place (`counts` may be
  // null), 0 only at the end of the results.
  HRESULT WalkCounts(std::vector<long>* counts, long* total);
  // Declares, sizes, opens and sends the cursor of an updatable query.
  HRESULT OpenCursor(const std::string& text);
  HRESULT CloseCursor();
  CS_COMMAND* Command() const { return m_cda ? m_cda->Command() : nullptr; }

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXSYB2Connection> m_conn;
  GXPtr<GXSYB2Module> m_module;
  GXPtr<GXJDBCDataError> m_error;
  // Guards the command against Cancel on the timer's thread.
  mutable std::mutex m_commandMutex;
  GXPtr<gxsyb::GXCda> m_cda;
  GXStatementSettings m_set;
  bool m_escape = false;
  bool m_rows = false;          // the current result holds rows
  bool m_cursorOpen = false;    // the cursor the statement declared
  std::string m_cursorName;     // set or generated
  std::string m_tableName;      // of the updatable query
  long m_updateCount = -1;
  std::vector<std::string> m_batch;
};
