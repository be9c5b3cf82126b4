// GXSYB2Statement: executions, results, batches, the cursor, the time-out.
#include "syb2_statement.h"

#include <cstring>

#include "gx/value.h"
#include "jdbc/common/query_timeout.h"
#include "syb2_error.h"
#include "syb2_result_set.h"
#include "syb2_sql_text.h"

namespace {

constexpr size_t kCursorNameMax = 99;

char* Text(const std::string& text) { return const_cast<char*>(text.c_str()); }

}  // namespace

namespace syb2 {

// Waits in slices of 100 ms until an operation on the connection completes. It sets no limit of
// its own: a query time-out ends it from outside by cancelling the command.
CS_RETCODE BusyWait(CS_CONNECTION* connection) {
  CS_RETCODE status = CS_SUCCEED;
  for (;;) {
    CS_CONNECTION* done = nullptr;
    CS_COMMAND* command = nullptr;
    CS_INT id = 0, completed = CS_SUCCEED;
    const CS_RETCODE rc = ct_poll(nullptr, connection, 100, &done, &command, &id, &completed);
    if (rc == CS_TIMED_OUT || rc == CS_INTERRUPT) continue;
    // The poll's own code says that something completed; how it went is in the completion status,
    // which is what callers need.
    if (rc == CS_SUCCEED) status = completed;
    return status;  // CS_QUIET: nothing pending, the command finished
  }
}

// Sends the declare, rows and open requests queued on the command as one batch. Each reports its
// own results, which are passed over up to the cursor result or a failure. kNotSent is kept apart
// from other codes so the caller knows whether the server can have seen the cursor. After a
// failure the rest is unread, and the caller must cancel.
CS_RETCODE SendCursorCmd(CS_CONNECTION* connection, CS_COMMAND* command, bool* isCursor) {
  *isCursor = false;
  const CS_RETCODE sent = ct_send(command);
  if (sent != CS_SUCCEED && sent != CS_PENDING) return kNotSent;
  if (sent == CS_PENDING) BusyWait(connection);
  CS_INT type = 0;
  CS_RETCODE rc;
  while ((rc = ct_results(command, &type)) == CS_SUCCEED && type != CS_CURSOR_RESULT && type != CS_CMD_FAIL) {
  }
  *isCursor = rc == CS_SUCCEED && type == CS_CURSOR_RESULT;
  return rc;
}

bool SetCommandIo(CS_COMMAND* command, bool async) {
  // In synchronous mode ct_send blocks until the server answers; asynchronous mode returns at once
  // and leaves the waiting to BusyWait, where a cancel from another thread can take effect.
  CS_INT mode = async ? CS_ASYNC_IO : CS_SYNC_IO;
  return ct_cmd_props(command, CS_SET, CS_NETIO, &mode, CS_UNUSED, nullptr) == CS_SUCCEED;
}

}  // namespace syb2

GXSYB2Statement::GXSYB2Statement(GXSYB2Connection* connection, int type, int concurrency)
    : m_conn(GXPtr<GXSYB2Connection>::Share(connection)),
      m_module(GXPtr<GXSYB2Module>::Share(connection->Module())),
      m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())),
      m_set(type, concurrency, kSyb2SettingMessages) {
  // A constructor has no result to return, so a failed allocation is logged and leaves the
  // statement without a command. The executing methods test for that and answer GXE_NOTAVAILABLE.
  CS_COMMAND* command = nullptr;
  if (ct_cmd_alloc(connection->Handle(), &command) != CS_SUCCEED) {
    Failed("GXSYB2Statement::GXSYB2Statement");
    return;
  }
  m_cda = GXPtr<gxsyb::GXCda>::Adopt(new (std::nothrow) gxsyb::GXCda(connection->Handle(), command, connection));
}

GXSYB2Statement::~GXSYB2Statement() { Close(); }

unsigned long GXSYB2Statement::Release() {
  const unsigned long n = m_ref.DecrRefCount();
  // The count is kept in a local because the object no longer exists when it is returned.
  if (n == 0) delete this;
  return n;
}

HRESULT GXSYB2Statement::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  IUnknown* found = nullptr;
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXDBStatement) found = this;
  else if ((iid == IID_IGXDBError || iid == IID_IGXError) && m_error) found = m_error.get();
  if (!found) return GXE_NOINTERFACE;
  found->AddRef();
  *out = found;
  return GX_OK;
}

HRESULT GXSYB2Statement::Failed(const char* label) {
  DSSYBLogError(m_module.get(), m_conn ? m_conn->Handle() : nullptr, label, m_error.get());
  return GXE_NOTAVAILABLE;
}

// Common start of each execution: it clears the command, picks the I/O mode, and produces the text
// that will be sent.
HRESULT GXSYB2Statement::Begin(const char* sql, const char* label, std::string* text) {
  if (!sql) return GXE_POINTER;
  CS_COMMAND* command = Command();
  if (!command) return GXE_NOTAVAILABLE;
  // Results of an earlier execution that were not read are dropped, including the rows an older
  // result set may still be waiting for.
  ct_cancel(nullptr, command, CS_CANCEL_ALL);
  m_rows = false;
  if (!syb2::SetCommandIo(command, m_set.queryTimeout != 0)) return Failed(label);
  if (m_escape) syb2::EscapeSql(sql, text);
  else *text = sql;
  // Measured after the translation, which can lengthen the text: the 16 characters of {d
  // '2024-03-05'} become a literal of 21.
  if (text->size() > GX_SYB2_SQL_MAX) {
    DSSYBLogError(m_module.get(), nullptr, "GXSYB2Statement text too long", m_error.get());
    return GXE_NOTAVAILABLE;
  }
  m_module->TraceSql(label, text->c_str());
  return GX_OK;
}

HRESULT GXSYB2Statement::SendLanguage(const std::string& text, const char* label) {
  CS_COMMAND* command = Command();
  if (ct_command(command, CS_LANG_CMD, Text(text), CS_NULLTERM, CS_UNUSED) != CS_SUCCEED) return Failed(label);
  const CS_RETCODE sent = ct_send(command);
  if (sent == CS_SUCCEED) return GX_OK;  // synchronous: the command ran
  if (sent != CS_PENDING) return Failed(label);
  const CS_RETCODE status = syb2::BusyWait(m_conn->Handle());
  // A cancelled command is not reported here as a failure to send. The loops over ct_results that
  // follow see the cancellation and turn it into an error.
  if (status != CS_SUCCEED && status != CS_PENDING && status != CS_CANCELED) return Failed(label);
  return GX_OK;
}

HRESULT GXSYB2Statement::ExecuteQuery(const char* sql, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  std::string text;
  if (HRESULT hr = Begin(sql, "Statement ExecuteQuery", &text); hr != GX_OK) return hr;
  if (m_set.concurrency != GX_JDBC_CONCUR_READ_ONLY && m_set.concurrency != GX_JDBC_CONCUR_UPDATABLE) {
    m_module->LogNonDBError(m_error.get(), GXM_SYB2_CONCURRENCY, GX_SYB2_ERROR, GX_MSGARG_NUMBER,
                            static_cast<long>(m_set.concurrency), GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  // A table name is what selects the cursor path. A query that is updatable by its settings but
  // has no single recognisable table leaves the name empty and runs as an ordinary one.
  m_tableName = m_set.concurrency == GX_JDBC_CONCUR_UPDATABLE ? syb2::GetSybTableName(text) : std::string();
  GXQueryTimeOut timeOut(static_cast<IGXData2Module*>(m_module.get()), this, m_set.queryTimeout,
                         m_module->EventMgr().get());
  if (!m_tableName.empty()) {
    // Rows changed through a cursor of their own.
    if (HRESULT hr = OpenCursor(text); hr != GX_OK) return hr;
    // The time-out covers the execution, not the reading: a timer left running could cancel the
    // command while the caller is still fetching rows.
    timeOut.Disarm();
    *out = new (std::nothrow)
        GXSYB2ResultSet(m_conn.get(), this, m_cda.get(), m_tableName, m_cursorName, true);
    return *out ? GX_OK : GXE_OUTOFMEMORY;
  }
  if (HRESULT hr = SendLanguage(text, "GXSYB2Statement::ExecuteQuery"); hr != GX_OK) return hr;
  // The first row result; counts of statements before it are passed over.
  CS_INT type = 0;
  CS_RETCODE rc;
  while ((rc = ct_results(Command(), &type)) == CS_SUCCEED) {
    if (type == CS_ROW_RESULT) break;
    if (type == CS_CMD_FAIL) break;
    // Each of these carries data that must be read or discarded before ct_results can move on.
    if (type == CS_STATUS_RESULT || type == CS_PARAM_RESULT || type == CS_COMPUTE_RESULT)
      ct_cancel(nullptr, Command(), CS_CANCEL_CURRENT);
  }
  timeOut.Disarm();
  // Both tests are needed. After CS_CMD_FAIL the loop stops with rc still CS_SUCCEED, and after
  // the last result type keeps the value of an earlier one.
  if (rc != CS_SUCCEED || type != CS_ROW_RESULT) {
    if (DSSYBLogError(m_module.get(), m_conn->Handle(), "GXSYB2Statement::ExecuteQuery", m_error.get()) == 7305)
      m_module->LogNonDBError(m_error.get(), GXM_SYB2_NOROWS, GX_SYB2_ERROR, GX_MSGARG_END);
    ct_cancel(nullptr, Command(), CS_CANCEL_ALL);
    return GXE_NOTAVAILABLE;
  }
  m_rows = true;
  m_cda->SetState(gxsyb::GXCda::kRows);
  *out = new (std::nothrow) GXSYB2ResultSet(m_conn.get(), this, m_cda.get(), "", "", false);
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

HRESULT GXSYB2Statement::OpenCursor(const std::string& text) {
  // A generated name is kept for later executions of this statement. One given through
  // SetCursorName is already here and takes precedence.
  if (m_cursorName.empty()) {
    char name[100] = {};
    if (m_module->GetCursorName(name, sizeof name) != GX_OK) return GXE_NOTAVAILABLE;
    m_cursorName = name;
  }
  CloseCursor();  // the one an earlier execution left open
  CS_COMMAND* command = Command();
  // CloseCursor may just have switched the command to synchronous I/O, so the mode that Begin
  // chose is set again; without this a query time-out could not interrupt the open.
  if (!syb2::SetCommandIo(command, m_set.queryTimeout != 0)) return Failed("GXSYB2Statement::ExecuteQuery");
  // The three requests are queued on the command and go out together in SendCursorCmd. They must
  // stay in this order, and the fetch size has to be set before the open.
  if (ct_cursor(command, CS_CURSOR_DECLARE, Text(m_cursorName), CS_NULLTERM, Text(text), CS_NULLTERM,
                CS_FOR_UPDATE) != CS_SUCCEED ||
      ct_cursor(command, CS_CURSOR_ROWS, nullptr, CS_UNUSED, nullptr, CS_UNUSED, m_set.fetchSize) != CS_SUCCEED ||
      ct_cursor(command, CS_CURSOR_OPEN, nullptr, CS_UNUSED, nullptr, CS_UNUSED, CS_UNUSED) != CS_SUCCEED)
    return Failed("GXSYB2Statement::ExecuteQuery");
  bool isCursor = false;
  const CS_RETCODE rc = syb2::SendCursorCmd(m_conn->Handle(), command, &isCursor);
  if (!isCursor) {
    Failed("GXSYB2Statement::Execute");
    ct_cancel(nullptr, command, CS_CANCEL_ALL);
    if (rc != syb2::kNotSent) {  // sent: the declared cursor goes too
      // CloseCursor does nothing unless this flag is set, so it is raised here just to have the
      // cursor closed and deallocated. Its name can then be declared again.
      m_cursorOpen = true;
      CloseCursor();
    }
    return GXE_NOTAVAILABLE;
  }
  m_cursorOpen = true;
  m_rows = true;
  m_cda->SetState(gxsyb::GXCda::kRows);
  return GX_OK;
}

HRESULT GXSYB2Statement::CloseCursor() {
  CS_COMMAND* command = Command();
  if (!m_cursorOpen || !command) return GX_OK;
  // Cleared before the attempt, so that a close that fails is not repeated by the next execution
  // or by Close.
  m_cursorOpen = false;
  // Rows still waiting on the command would make the close request fail.
  ct_cancel(nullptr, command, CS_CANCEL_ALL);
  // Its close is waited for here (no time-out runs it).
  syb2::SetCommandIo(command, false);
  HRESULT hr = GX_OK;
  // Closed and deallocated in one; a close the server refuses still
  // deallocates.
  if (ct_cursor(command, CS_CURSOR_CLOSE, nullptr, CS_UNUSED, nullptr, CS_UNUSED, CS_DEALLOC) != CS_SUCCEED ||
      ct_send(command) != CS_SUCCEED) {
    hr = Failed("close");
    ct_cancel(nullptr, command, CS_CANCEL_ALL);
    if (ct_cursor(command, CS_CURSOR_DEALLOC, nullptr, CS_UNUSED, nullptr, CS_UNUSED, CS_UNUSED) == CS_SUCCEED &&
        ct_send(command) == CS_SUCCEED) {
      CS_INT type = 0;
      while (ct_results(command, &type) == CS_SUCCEED) {
      }
    }
    // Still the error of the close, even when the separate deallocation worked.
    return hr;
  }
  CS_INT type = 0;
  CS_RETCODE rc;
  // The results are read to their end even after a failure, which leaves the command free for the
  // next request.
  while ((rc = ct_results(command, &type)) == CS_SUCCEED)
    if (type == CS_CMD_FAIL) hr = GXE_NOTAVAILABLE;
  if (rc != CS_END_RESULTS || hr != GX_OK) hr = Failed("GXSYB2Statement::Close");
  return hr;
}

// Reads all results of an update or a batch. Counts fill the slots in the order they arrive, and
// total keeps the last one rather than a sum: two statements changing 3 and 5 rows give 3, 5 and a
// total of 5. With no count at all total stays -1. A count the server does not know is recorded as
// 0.
HRESULT GXSYB2Statement::WalkCounts(std::vector<long>* counts, long* total) {
  CS_COMMAND* command = Command();
  *total = -1;
  size_t at = 0;
  CS_INT type = 0;
  CS_RETCODE rc;
  while ((rc = ct_results(command, &type)) == CS_SUCCEED) {
    switch (type) {
      case CS_STATUS_RESULT:
        if (ct_cancel(nullptr, command, CS_CANCEL_CURRENT) != CS_SUCCEED) return Failed("execute");
        break;
      case CS_CMD_DONE: break;
      case CS_CMD_SUCCEED: {
        CS_INT n = -1;
        if (ct_res_info(command, CS_ROW_COUNT, &n, CS_UNUSED, nullptr) != CS_SUCCEED) return Failed("execute");
        *total = n < 0 ? 0 : n;
        if (counts && at < counts->size()) (*counts)[at++] = n < 0 ? 0 : n;
        break;
      }
      // Slots filled before the failing statement keep their counts, and the statements after it
      // are cancelled along with the rest.
      default:
        // Rows, or a statement that failed: no update.
        Failed("execute");
        if (ct_cancel(nullptr, command, CS_CANCEL_ALL) != CS_SUCCEED) Failed("execute");
        return GXE_NOTAVAILABLE;
    }
  }
  // Only the end of the results is success: a cancelled (timed-out) or
  // failed command reports no count.
  if (rc != CS_END_RESULTS) {
    Failed("execute");
    ct_cancel(nullptr, command, CS_CANCEL_ALL);
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

HRESULT GXSYB2Statement::ExecuteUpdate(const char* sql, unsigned long* rowCount) {
  if (rowCount) *rowCount = 0;
  std::string text;
  if (HRESULT hr = Begin(sql, "Statement ExecuteUpdate", &text); hr != GX_OK) return hr;
  if (!m_cursorName.empty()) text = "declare cursor " + m_cursorName + " for " + text;
  GXQueryTimeOut timeOut(static_cast<IGXData2Module*>(m_module.get()), this, m_set.queryTimeout,
                         m_module->EventMgr().get());
  if (HRESULT hr = SendLanguage(text, "execute"); hr != GX_OK) return hr;
  long total = -1;
  const HRESULT hr = WalkCounts(nullptr, &total);
  timeOut.Disarm();
  // A success without any count, as for a CREATE TABLE, is kept as 0; -1 marks a failed execution.
  m_updateCount = hr == GX_OK ? (total < 0 ? 0 : total) : -1;
  if (rowCount && hr == GX_OK) *rowCount = static_cast<unsigned long>(m_updateCount);
  return hr;
}

HRESULT GXSYB2Statement::Execute(const char* sql, char* hasResultSet) {
  if (hasResultSet) *hasResultSet = 0;
  std::string text;
  if (HRESULT hr = Begin(sql, "Statement ExecuteUpdate", &text); hr != GX_OK) return hr;
  m_tableName = m_set.concurrency == GX_JDBC_CONCUR_UPDATABLE ? syb2::GetSybTableName(text) : std::string();
  m_updateCount = -1;
  GXQueryTimeOut timeOut(static_cast<IGXData2Module*>(m_module.get()), this, m_set.queryTimeout,
                         m_module->EventMgr().get());
  if (!m_tableName.empty()) {
    if (HRESULT hr = OpenCursor(text); hr != GX_OK) return hr;
    // Execute does not build the result set itself. m_rows was set by OpenCursor, and GetResultSet
    // creates the object from it.
    if (hasResultSet) *hasResultSet = 1;
    return GX_OK;
  }
  if (HRESULT hr = SendLanguage(text, "GXSYB2Statement::Execute"); hr != GX_OK) return hr;
  char more = 0;
  // The first result is found by the same walk that serves later ones, which also sets m_rows and
  // m_updateCount.
  const HRESULT hr = GetMoreResults(&more);
  if (hasResultSet) *hasResultSet = more;
  return hr;
}

HRESULT GXSYB2Statement::GetResultSet(IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  // No rows is an ordinary state, as after an update: the call succeeds with a null result set.
  if (!m_cda || !m_rows) return GX_OK;
  *out = new (std::nothrow)
      GXSYB2ResultSet(m_conn.get(), this, m_cda.get(), m_tableName, m_cursorOpen ? m_cursorName : "", true);
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

HRESULT GXSYB2Statement::GetUpdateCount(unsigned long* out) {
  if (!out) return GXE_POINTER;
  if (!Command()) return GXE_NOTAVAILABLE;
  *out = static_cast<unsigned long>(m_updateCount);
  return GX_OK;
}

// Moves to the next row result or count and stops there, leaving later results for the next call.
// The end of the results is a success with 0 in out and an update count of -1, which is how JDBC
// marks that nothing is left.
HRESULT GXSYB2Statement::GetMoreResults(char* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  CS_COMMAND* command = Command();
  if (!command) return GXE_NOTAVAILABLE;
  m_rows = false;
  m_updateCount = -1;
  CS_INT type = 0;
  CS_RETCODE rc;
  while ((rc = ct_results(command, &type)) == CS_SUCCEED) {
    switch (type) {
      case CS_ROW_RESULT: case CS_CURSOR_RESULT:
        m_rows = true;
        m_cda->SetState(gxsyb::GXCda::kRows);
        *out = 1;
        return GX_OK;
      case CS_CMD_SUCCEED: {
        CS_INT n = -1;
        if (ct_res_info(command, CS_ROW_COUNT, &n, CS_UNUSED, nullptr) != CS_SUCCEED) return Failed("GetMoreResults");
        // A count ends this call, and the command's closing CS_CMD_DONE is passed over by the next
        // one.
        m_updateCount = n < 0 ? 0 : n;
        return GX_OK;
      }
      case CS_CMD_FAIL:
        Failed("GXSYB2Statement::Execute");
        ct_cancel(nullptr, command, CS_CANCEL_ALL);
        return GXE_NOTAVAILABLE;
      case CS_CMD_DONE: break;
      // Status, parameter and other results that the caller is not shown; they have to be
      // discarded before the walk can continue.
      default:
        if (ct_cancel(nullptr, command, CS_CANCEL_CURRENT) != CS_SUCCEED) return Failed("GetMoreResults");
        break;
    }
  }
  if (rc == CS_END_RESULTS) return GX_OK;
  return Failed("GetMoreResults");
}

HRESULT GXSYB2Statement::Close() {
  // The wrapper is moved into a local under the lock, so Cancel on another thread either finishes
  // with the command first or finds none. The cursor is closed before that, while the command can
  // still be reached. A second Close, such as the destructor's, finds no wrapper and succeeds.
  GXPtr<gxsyb::GXCda> cda;
  HRESULT hr = GX_OK;
  if (m_cda) {
    hr = CloseCursor();
    std::lock_guard hold(m_commandMutex);
    cda = std::move(m_cda);
  }
  // The wrapper drops the command once the last result set lets it go.
  if (cda && cda->Command()) ct_cancel(nullptr, cda->Command(), CS_CANCEL_ALL);
  cda.reset();
  m_tableName.clear();
  m_batch.clear();
  return hr;
}

HRESULT GXSYB2Statement::ClearWarnings() { return GX_OK; }

HRESULT GXSYB2Statement::Cancel() {
  // Holding the lock through ct_cancel keeps Close from giving the command away in the middle of
  // it.
  std::lock_guard hold(m_commandMutex);
  CS_COMMAND* command = Command();
  if (!command) return GXE_NOTAVAILABLE;
  // The connection is left alone: Cancel may run on the timer's thread
  // while the executing thread reads the connection's messages.
  if (ct_cancel(nullptr, command, CS_CANCEL_ALL) != CS_SUCCEED) return GXE_NOTAVAILABLE;
  return GX_OK;
}

HRESULT GXSYB2Statement::SetCursorName(const char* name) {
  if (!name) return GXE_POINTER;
  // A name of 99 bytes is accepted and one of 100 refused. The stored name is used the next time a
  // cursor is opened.
  if (std::strlen(name) > kCursorNameMax) return GXE_NOTAVAILABLE;
  m_cursorName = name;
  return GX_OK;
}

HRESULT GXSYB2Statement::AddBatch(const char* sql) {
  if (!sql) return GXE_POINTER;
  std::string text = sql;
  // Translated under the setting in force now; a later SetEscapeProcessing does not change texts
  // already in the batch.
  if (m_escape) syb2::EscapeSql(sql, &text);
  m_batch.push_back(std::move(text));
  return GX_OK;
}

HRESULT GXSYB2Statement::ClearBatch() {
  m_batch.clear();
  return GX_OK;
}

HRESULT GXSYB2Statement::ExecuteBatch(IGXValList** results) {
  if (results) *results = nullptr;
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) return GXE_OUTOFMEMORY;
  if (m_batch.empty() || !Command()) return GXE_NOTAVAILABLE;
  std::string text;
  // The batch travels as one text, so "a", "b" and "c" are sent as "a; b; c" in a single round
  // trip.
  for (const std::string& one : m_batch) text += (text.empty() ? "" : "; ") + one;
  // Each slot starts at -1, which is what remains for a statement that was not reached or gave no
  // count.
  std::vector<long> counts(m_batch.size(), -1);
  // The texts were translated when they were added.
  const bool escape = m_escape;
  m_escape = false;
  std::string sent;
  HRESULT hr = Begin(text.c_str(), "Statement ExecuteUpdate", &sent);
  m_escape = escape;
  if (hr == GX_OK) {
    GXQueryTimeOut timeOut(static_cast<IGXData2Module*>(m_module.get()), this, m_set.queryTimeout,
                           m_module->EventMgr().get());
    hr = SendLanguage(sent, "execute");
    long total = -1;
    if (hr == GX_OK) hr = WalkCounts(&counts, &total);
  }
  // The list is filled and handed over on failure too, so the caller can see how far the batch
  // came. The keys are the positions as text, from "0" on. The batch itself stays until ClearBatch
  // or Close.
  for (size_t i = 0; i < counts.size(); ++i)
    GXSetValListInt(list.get(), std::to_string(i).c_str(), static_cast<int>(counts[i]));
  // Detaching passes the reference to the caller, who has to release it; without a results pointer
  // the list is dropped on return.
  if (results) *results = list.detach();
  return hr;
}

GX_STATEMENT_SETTINGS_IMPL(GXSYB2Statement)

HRESULT GXSYB2Statement::SetEscapeProcessing(char on) {
  m_escape = on != 0;
  return GX_OK;
}
