// GXORCL2Statement: executions, settings, batches, the time-out.
#include "orcl2_statement.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "gx/value.h"
#include "jdbc/common/query_timeout.h"
#include "orcl2_error.h"
#include "orcl2_escape.h"
#include "orcl2_result_set.h"

namespace {
// Both codes are compared with the return value of oexec, which is negative for them.
constexpr int32_t kStillRunning = -3123;
constexpr int32_t kNeedPiece = -3129;
}  // namespace

// A constructor cannot return a failure, so a cursor that could not be allocated or opened leaves
// m_cda null, and the methods that need a cursor test for that. The error object is created before
// the open so that a failed open has somewhere to be recorded.
GXORCL2Statement::GXORCL2Statement(GXORCL2Connection* connection, int type, int concurrency)
    : m_conn(GXPtr<GXORCL2Connection>::Share(connection)),
      m_module(GXPtr<GXORCL2Module>::Share(connection->Module())),
      m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())),
      m_set(type, concurrency) {
  if (m_module) m_eventMgr = m_module->EventMgr();
  auto cursor = std::unique_ptr<cda_def>(new (std::nothrow) cda_def{});
  if (!cursor) return;
  if (oopen(cursor.get(), m_conn->Lda(), nullptr, -1, -1, nullptr, -1) != 0) {
    DSORCL2LogError(m_module.get(), m_conn->Lda(), m_conn->Hda(), cursor.get(),
                    "GXORCL2Statement::GXORCL2Statement oopen()", m_error.get());
    return;
  }
  m_cda = GXPtr<GXCda>::Adopt(new (std::nothrow) GXCda(std::move(cursor), connection));
}

GXORCL2Statement::~GXORCL2Statement() { Close(); }

unsigned long GXORCL2Statement::Release() {
  // The count is kept in a local, because m_ref no longer exists once the object has deleted
  // itself.
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXORCL2Statement::QueryInterface(const GUID& iid, void** out) {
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

HRESULT GXORCL2Statement::OracleFailed(const char* label) {
  DSORCL2LogError(m_module.get(), m_conn->Lda(), m_conn->Hda(), Cursor(), label, m_error.get());
  return GXE_NOTAVAILABLE;
}

unsigned long GXORCL2Statement::RowsProcessed() const {
  cda_def* cursor = Cursor();
  return cursor ? cursor->rows_processed : 0;
}

// Prepares, parses and runs one text on the statement's cursor. As result sets share that cursor,
// a new execution takes it away from those of an earlier query. The order is fixed: the positioned
// rewrite and the escapes change the text before oparse, and the ROWID can be bound only after it.
HRESULT GXORCL2Statement::ExecuteCommon(const char* sql, bool update) {
  if (!sql) return GXE_POINTER;
  cda_def* cursor = Cursor();
  if (!cursor) return GXE_NOTAVAILABLE;
  std::string text = sql, cursorName;
  // "update emp set sal = 5 where current of c1" becomes "update emp set sal = 5 where rowid = :1"
  // with the name c1. For other texts the outputs stay untouched, so text still holds the caller's
  // SQL.
  const bool positioned = update && orcl2::MapCursToRowids(sql, &text, &cursorName) == GX_OK;
  if (m_escape) {
    std::string translated;
    if (orcl2::EscapeSql(text, &translated) != GX_OK) {
      DSORCL2LogError(m_module.get(), nullptr, nullptr, nullptr, "GXORCL2Statement::ExecuteCommon EscapeSql",
                      m_error.get());
      return GXE_NOTAVAILABLE;
    }
    text = std::move(translated);
  }
  m_module->TraceSql("GXORCL2Statement::ExecuteCommon", text.c_str());
  if (oparse(cursor, text.c_str(), -1, 1, 1) != 0) return OracleFailed("GXORCL2Statement::ExecuteCommon:oparse()");
  if (positioned) {
    // The ROWID of the named cursor's current row, as it stands now.
    if (cda_def* other = m_conn->FindCursorName(cursorName))
      if (obndrn(cursor, 1, other->rowid, 16, 11, -1, nullptr, nullptr, -1, -1) != 0)
        OracleFailed("GXORCL2Statement::ExecuteCommon obndrn()");
  }
  int32_t rc;
  if (m_set.queryTimeout == 0) {
    rc = oexec(cursor);
  } else {
    // Non-blocking only while this execution runs, so that Cancel can reach
    // it and the login's other calls are not refused afterwards.
    if (onbset(m_conn->Lda()) != 0) return OracleFailed("GXORCL2Statement::ExecuteCommon onbset()");
    GXQueryTimeOut timeOut(static_cast<IGXData2Module*>(m_module.get()), this, m_set.queryTimeout, m_eventMgr.get());
    // The sleeps double from 50 microseconds: 50, 100, 200 and so on to 3200, then 5000 each time.
    // A short statement is noticed quickly and a long one costs little processor time.
    auto pause = std::chrono::microseconds(50);
    // While the login is non-blocking, calling oexec again on the same cursor continues the
    // pending call instead of starting a second one.
    while ((rc = oexec(cursor)) == kStillRunning) {
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
    // Disarmed as soon as the execution has ended, before the login goes back to blocking, so that
    // the timer does not cancel later work on this cursor.
    timeOut.Disarm();
    if (onbclr(m_conn->Lda()) != 0) OracleFailed("GXORCL2Statement::ExecuteCommon onbclr()");
  }
  if (rc != 0 && rc != kNeedPiece) {
    OracleFailed("GXORCL2Statement::ExecuteCommon: oexec()");
    ocan(cursor);  // no half-read rows stay behind
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

HRESULT GXORCL2Statement::TakeTableName(const char* sql) {
  // Cleared first, so the table of an earlier query cannot become the target of row changes on
  // this one.
  m_tableName.clear();
  if (m_set.concurrency == GX_JDBC_CONCUR_UPDATABLE) m_tableName = orcl2::GetOrclTableName(sql);
  return GX_OK;
}

HRESULT GXORCL2Statement::ExecuteQuery(const char* sql, IGXDBResultSet** out) {
  // Tested before anything runs, so a call that could not hand over its result set has no effect
  // on the server.
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (HRESULT hr = ExecuteCommon(sql, false); hr != GX_OK) return hr;
  TakeTableName(sql);
  return GetResultSet(out);
}

HRESULT GXORCL2Statement::ExecuteUpdate(const char* sql, unsigned long* rowCount) {
  const HRESULT hr = ExecuteCommon(sql, true);
  if (rowCount) *rowCount = RowsProcessed();
  return hr;
}

HRESULT GXORCL2Statement::Execute(const char* sql, char* hasResultSet) {
  if (ExecuteCommon(sql, false) != GX_OK) return GXE_NOTAVAILABLE;
  if (hasResultSet) *hasResultSet = RowsProcessed() == 0 ? 1 : 0;
  TakeTableName(sql);
  return GX_OK;
}

HRESULT GXORCL2Statement::GetResultSet(IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_cda) return GXE_NOTAVAILABLE;
  auto* rs = new (std::nothrow) GXORCL2ResultSet(m_conn.get(), this, m_cda.get(), m_tableName, m_cursorName);
  *out = rs;
  return GX_OK;
}

HRESULT GXORCL2Statement::GetUpdateCount(unsigned long* out) {
  if (!out) return GXE_POINTER;
  if (!Cursor()) return GXE_NOTAVAILABLE;
  *out = RowsProcessed();
  return GX_OK;
}

HRESULT GXORCL2Statement::GetMoreResults(char* out) {
  if (!out) return GXE_POINTER;
  *out = RowsProcessed() == 0 ? 1 : 0;
  return GX_OK;
}

HRESULT GXORCL2Statement::Close() {
  GXPtr<GXCda> cda;
  {
    // The lock covers only the move. From then on Cancel finds no cursor, and the wrapper is
    // closed without holding up another thread. A second Close, such as the destructor's, finds
    // nothing left to do.
    std::lock_guard<std::mutex> hold(m_cdaMutex);
    cda = std::move(m_cda);
  }
  if (cda) cda->Close();
  return GX_OK;
}

HRESULT GXORCL2Statement::Cancel() {
  // Held across ocan, so that Close cannot take the cursor away between the test and the call.
  // ExecuteCommon does not take this lock; if it did, a time-out could not reach the execution it
  // is meant to interrupt.
  std::lock_guard<std::mutex> hold(m_cdaMutex);
  cda_def* cursor = Cursor();
  if (!cursor) return GXE_NOTAVAILABLE;
  if (ocan(cursor) != 0) return OracleFailed("GXORCL2Statement::Cancel ocan()");
  return GX_OK;
}

HRESULT GXORCL2Statement::ClearWarnings() { return GX_OK; }

HRESULT GXORCL2Statement::SetCursorName(const char* name) {
  if (!name || std::strlen(name) >= GX_ORCL2_CURSOR_NAME || !Cursor()) return GXE_NOTAVAILABLE;
  m_cursorName = name;
  // Registers the cursor itself under the name; another statement's positioned update finds it
  // through FindCursorName and binds its ROWID.
  m_conn->AddCursorName(m_cursorName, Cursor());
  return GX_OK;
}

HRESULT GXORCL2Statement::AddBatch(const char* sql) {
  if (!sql) return GXE_POINTER;
  std::string text = sql;
  // Translated with the setting in force now, so a later SetEscapeProcessing does not affect texts
  // already queued. A text that fails to translate is not queued.
  if (m_escape && orcl2::EscapeSql(sql, &text) != GX_OK) return GXE_NOTAVAILABLE;
  m_batch.push_back(std::move(text));
  return GX_OK;
}

HRESULT GXORCL2Statement::ClearBatch() {
  m_batch.clear();
  return GX_OK;
}

HRESULT GXORCL2Statement::ExecuteBatch(IGXValList** results) {
  if (results) *results = nullptr;
  if (m_batch.empty()) return GXE_NOTAVAILABLE;
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  std::string block = "BEGIN ";
  bool positioned = false;
  for (const std::string& text : m_batch) {
    std::string rewritten, name;
    // One positioned update rules out the whole batch: the block is run with update set to false,
    // so no ROWID would be bound for it.
    positioned = positioned || orcl2::MapCursToRowids(text, &rewritten, &name) == GX_OK;
    block += text;
    block += "; ";
  }
  block += " END;";
  HRESULT hr = GXE_NOTAVAILABLE;
  unsigned long rows = 0;
  if (!positioned) {
    // The block's text is run as it stands: its texts were translated when
    // they were added.
    const bool escape = m_escape;
    m_escape = false;
    hr = ExecuteCommon(block.c_str(), false);
    m_escape = escape;
    rows = RowsProcessed();
  }
  for (size_t i = 0; i < m_batch.size(); ++i) {
    // Three texts whose block processed 5 rows give 5, 0, 0; a failed block gives -1, -1, -1. The
    // batch itself is kept until ClearBatch, so it can be run again.
    const int32_t count = hr != GX_OK ? -1 : i == 0 ? static_cast<int32_t>(rows) : 0;
    GXSetValListInt(list.get(), std::to_string(i).c_str(), count);
  }
  // detach passes the list's reference to the caller; when no list is wanted, the smart pointer
  // releases it.
  if (results) *results = list.detach();
  return hr;
}

GX_STATEMENT_SETTINGS_IMPL(GXORCL2Statement)

HRESULT GXORCL2Statement::SetEscapeProcessing(char on) {
  m_escape = on != 0;
  return GX_OK;
}
