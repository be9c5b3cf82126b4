/*
 * Plays out a test's script on connections and statements. Most operations first ask the shared
 * activity, through Scripted, whether the test wants them to fail, and only then do their small
 * piece of work. A connection hands its activity to the statements, prepared statements and
 * metadata it makes, and a statement hands it on to its result sets, so one test object steers and
 * records them together. Failures also land in the error object of the connection or statement
 * that failed, which callers reach through QueryInterface.
 */
#include "fake_connection.h"

#include <cstring>
#include <new>

#include "fake_metadata.h"
#include "fake_prepared.h"
#include "fake_result_set.h"

// ---------------------------------------------------------------------------
// Statement.

GXFakeStatement::GXFakeStatement(int type, int concurrency, std::shared_ptr<GXFakeDriverActivity> activity)
    : m_activity(std::move(activity)),
      m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())),
      m_type(type),
      m_concurrency(concurrency) {}

// The two error ids lead to m_error, a separate object, so a caller asking a failed statement for
// its error sees what Scripted or ExecuteQuery put there.
HRESULT GXFakeStatement::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this},
                       {&IID_IGXObject, this},
                       {&IID_IGXDBStatement, this},
                       {&IID_IGXDBError, m_error.get()},
                       {&IID_IGXError, m_error.get()}});
}

// Returns the activity's code unchanged. If Cancel is set to fail, the caller gets that code and
// m_error gains "Cancel failed" with state HY000.
HRESULT GXFakeStatement::Scripted(const char* operation) {
  HRESULT hr = m_activity->FailureOf(operation);
  if (hr != GX_OK) m_error->SetNextError(2, "HY000", (std::string(operation) + " failed").c_str(), 4711);
  return hr;
}

// The SQL text is never parsed: it is the exact key into the activity's tables, so a difference in
// case or spacing finds nothing.
HRESULT GXFakeStatement::ExecuteQuery(const char* sql, IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!sql) return GXE_POINTER;
  if (HRESULT hr = Scripted("ExecuteQuery"); hr != GX_OK) return hr;
  std::shared_ptr<GXFakeTable> table;
  {
    // The shared pointer is copied under the lock, which keeps the table alive once the lock is
    // gone and lets the result set be built outside it.
    std::lock_guard<std::mutex> hold(m_activity->mutex);
    auto it = m_activity->tables.find(sql);
    if (it != m_activity->tables.end()) table = it->second;
  }
  // A text without a table fails even when the script asks for no failure; m_last then still holds
  // the previous result set.
  if (!table) {
    m_error->SetNextError(2, "42S02", "no such table", 208);
    return GXE_NOTAVAILABLE;
  }
  auto* rs = new (std::nothrow) GXFakeResultSet(table, m_type, m_concurrency, m_fetchSize, m_activity);
  if (!rs) return GXE_OUTOFMEMORY;
  // The statement keeps its own reference for GetResultSet, while the reference from creation goes
  // to the caller.
  m_last = GXPtr<IGXDBResultSet>::Share(rs);
  *out = rs;
  return GX_OK;
}

HRESULT GXFakeStatement::ExecuteUpdate(const char* sql, unsigned long* rowCount) {
  if (!sql) return GXE_POINTER;
  if (HRESULT hr = Scripted("ExecuteUpdate"); hr != GX_OK) return hr;
  // Recorded only after the script has let the call through, so a failed update leaves no record,
  // unlike Commit and Rollback, which record first.
  m_activity->Record(std::string("ExecuteUpdate ") + sql);
  // "UPDATE NOCOUNT" reports the largest unsigned long; any other text reports one row. A caller
  // may pass null if it wants no count.
  if (rowCount) *rowCount = std::string(sql) == "UPDATE NOCOUNT" ? ~0ul : 1;
  return GX_OK;
}

// Runs through ExecuteQuery, so a test fails this call by scripting "ExecuteQuery", and a text
// without a table is an error here too.
HRESULT GXFakeStatement::Execute(const char* sql, char* hasResultSet) {
  if (!sql || !hasResultSet) return GXE_POINTER;
  IGXDBResultSet* rs = nullptr;
  HRESULT hr = ExecuteQuery(sql, &rs);
  *hasResultSet = rs ? 1 : 0;
  // Drops only the caller's reference; m_last keeps the result set alive for GetResultSet.
  if (rs) rs->Release();
  return hr;
}

// Before the first successful query this gives null with GX_OK. Repeated calls hand out the same
// object, each with a new reference for the caller.
HRESULT GXFakeStatement::GetResultSet(IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = m_last.get();
  if (*out) (*out)->AddRef();
  return GX_OK;
}

// The name differs from the connection's "ConnectionClose", so a test can fail either one alone.
// m_last is not released here.
HRESULT GXFakeStatement::Close() { return Scripted("StatementClose"); }

// Makes a getter and setter over one field; the setter takes any value without a range check.
#define GX_FAKE_VALUE(Get, Set, Type, field)  \
  HRESULT GXFakeStatement::Get(Type* out) {    \
    if (!out) return GXE_POINTER;             \
    *out = field;                             \
    return GX_OK;                             \
  }                                           \
  HRESULT GXFakeStatement::Set(Type value) {   \
    field = value;                            \
    return GX_OK;                             \
  }
GX_FAKE_VALUE(GetMaxRows, SetMaxRows, int, m_maxRows)
GX_FAKE_VALUE(GetFetchSize, SetFetchSize, int, m_fetchSize)
GX_FAKE_VALUE(GetQueryTimeout, SetQueryTimeout, unsigned long, m_timeout)
#undef GX_FAKE_VALUE

HRESULT GXFakeStatement::GetResultSetConcurrency(int* out) {
  if (!out) return GXE_POINTER;
  *out = m_concurrency;
  return GX_OK;
}

HRESULT GXFakeStatement::GetResultSetType(int* out) {
  if (!out) return GXE_POINTER;
  *out = m_type;
  return GX_OK;
}

// Constant, since SetFetchDirection is refused below.
HRESULT GXFakeStatement::GetFetchDirection(int* out) {
  if (!out) return GXE_POINTER;
  *out = GX_JDBC_FETCH_FORWARD;
  return GX_OK;
}

HRESULT GXFakeStatement::Cancel() { return Scripted("Cancel"); }

// Answers with the code alone: output arguments stay untouched and nothing enters the error chain.
#define GX_FAKE_NO(Op, ...) \
  HRESULT GXFakeStatement::Op(__VA_ARGS__) { return GXE_JDBC_NOTSUPPORTED; }
GX_FAKE_NO(GetMaxFieldSize, unsigned long*)
GX_FAKE_NO(SetMaxFieldSize, unsigned long)
GX_FAKE_NO(SetEscapeProcessing, char)
GX_FAKE_NO(ClearWarnings)
GX_FAKE_NO(SetCursorName, const char*)
GX_FAKE_NO(GetUpdateCount, unsigned long*)
GX_FAKE_NO(GetMoreResults, char*)
GX_FAKE_NO(AddBatch, const char*)
GX_FAKE_NO(ClearBatch)
GX_FAKE_NO(ExecuteBatch, IGXValList**)
GX_FAKE_NO(SetFetchDirection, int)
#undef GX_FAKE_NO

// ---------------------------------------------------------------------------
// Connection.

GXFakeConnection::GXFakeConnection(std::shared_ptr<GXFakeDriverActivity> activity)
    : m_activity(std::move(activity)), m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())) {}

HRESULT GXFakeConnection::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this},
                       {&IID_IGXObject, this},
                       {&IID_IGXDBConnection, this},
                       {&IID_IGXDBError, m_error.get()},
                       {&IID_IGXError, m_error.get()}});
}

// Works as the statement's version does, but with SQLSTATE 08S01, a communication link failure, so
// code under test sees a connection error rather than a general one.
HRESULT GXFakeConnection::Scripted(const char* operation) {
  HRESULT hr = m_activity->FailureOf(operation);
  if (hr != GX_OK) m_error->SetNextError(2, "08S01", (std::string(operation) + " failed").c_str(), 4711);
  return hr;
}

// The statement receives the activity but no reference to this connection.
HRESULT GXFakeConnection::CreateStatement(int type, int concurrency, IGXDBStatement** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (HRESULT hr = Scripted("CreateStatement"); hr != GX_OK) return hr;
  *out = new (std::nothrow) GXFakeStatement(type, concurrency, m_activity);
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

HRESULT GXFakeConnection::PrepareStatement(const char* sql, int type, int concurrency, IGXDBPreparedStatement** out) {
  if (!out || !sql) return GXE_POINTER;
  *out = nullptr;
  if (HRESULT hr = Scripted("PrepareStatement"); hr != GX_OK) return hr;
  *out = new (std::nothrow) GXFakePreparedStatement(sql, type, concurrency, m_activity);
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

// Uses the same class as PrepareStatement, handed out through its callable interface.
HRESULT GXFakeConnection::PrepareCall(const char* sql, int type, int concurrency, IGXDBCallableStatement** out) {
  if (!out || !sql) return GXE_POINTER;
  *out = nullptr;
  if (HRESULT hr = Scripted("PrepareCall"); hr != GX_OK) return hr;
  *out = new (std::nothrow) GXFakePreparedStatement(sql, type, concurrency, m_activity);
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

HRESULT GXFakeConnection::NativeSQL(const char* sql, char* buffer, unsigned long size) {
  if (!sql || !buffer || !size) return GXE_POINTER;
  // Leaves room for the terminator: "SELECT 1" with size 5 gives "SELE" and still GX_OK. The zero
  // size refused above would make size - 1 wrap around.
  const size_t n = std::min<size_t>(std::strlen(sql), size - 1);
  std::memcpy(buffer, sql, n);
  buffer[n] = 0;
  return GX_OK;
}

// The new mode is stored and recorded before the script is asked, so a scripted failure still
// changes what GetAutoCommit answers.
HRESULT GXFakeConnection::SetAutoCommit(char on) {
  m_autoCommit = on;
  m_activity->Record(std::string("SetAutoCommit ") + (on ? "1" : "0"));
  return Scripted("SetAutoCommit");
}

HRESULT GXFakeConnection::GetAutoCommit(char* out) {
  if (!out) return GXE_POINTER;
  *out = m_autoCommit;
  return GX_OK;
}

HRESULT GXFakeConnection::Commit() {
  // Recorded first, so a test sees the attempt even when the commit is set to fail.
  m_activity->Record("Commit");
  return Scripted("Commit");
}
HRESULT GXFakeConnection::Rollback() {
  m_activity->Record("Rollback");
  return Scripted("Rollback");
}

// The connection counts as closed even if the script fails the call. The flag only feeds IsClosed;
// other methods do not look at it.
HRESULT GXFakeConnection::Close() {
  m_closed = true;
  return Scripted("ConnectionClose");
}

HRESULT GXFakeConnection::IsClosed(char* out) {
  if (!out) return GXE_POINTER;
  *out = m_closed ? 1 : 0;
  return GX_OK;
}

HRESULT GXFakeConnection::GetMetaData(IGXDBDatabaseMetaData** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (HRESULT hr = Scripted("GetMetaData"); hr != GX_OK) return hr;
  *out = new (std::nothrow) GXFakeDatabaseMetaData(this, m_activity);
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

HRESULT GXFakeConnection::SetReadOnly(char on) {
  m_readOnly = on;
  return GX_OK;
}

HRESULT GXFakeConnection::IsReadOnly(char* out) {
  if (!out) return GXE_POINTER;
  *out = m_readOnly;
  return GX_OK;
}

// The name is not kept, and GetCatalog answers an empty string whatever was set.
HRESULT GXFakeConnection::SetCatalog(const char*) { return Scripted("SetCatalog"); }

HRESULT GXFakeConnection::GetCatalog(char* buffer, unsigned long size) {
  if (!buffer || !size) return GXE_POINTER;
  buffer[0] = 0;
  return GX_OK;
}

// Like SetAutoCommit, keeps and records the level even when the call then fails; level 2 is
// recorded as "SetTransactionIsolation 2".
HRESULT GXFakeConnection::SetTransactionIsolation(unsigned long level) {
  m_isolation = level;
  m_activity->Record("SetTransactionIsolation " + std::to_string(level));
  return Scripted("SetTransactionIsolation");
}

HRESULT GXFakeConnection::GetTransactionIsolation(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = m_isolation;
  return GX_OK;
}

HRESULT GXFakeConnection::IsXaConnection(char* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  return GX_OK;
}
