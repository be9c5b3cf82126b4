/*
 * Runs SQL text on one ODBC statement handle and turns the outcome into result sets, update counts
 * or batch results. The constructor takes or allocates the handle, and Close gives it up; in
 * between, an execution closes the old cursor through PrepareHandle, converts the text and runs it
 * under a time-out. Result sets share the handle, so it can outlive the statement's own use of it.
 * ODBC failures mostly go through Failed, which records them in m_error and picks the return code.
 * Settings are stored in members and read by later calls.
 */
#include "odbc2_statement.h"

#include <algorithm>
#include <climits>
#include <new>

#include "driver_kit/sql_values.h"
#include "gx/log_args.h"
#include "gx/value.h"
#include "jdbc/common/query_timeout.h"
#include "odbc2_error.h"
#include "odbc2_result_set.h"
#include "odbc2_sql_text.h"

namespace {

// The DB2 statement option that keeps cursors open over a commit.
constexpr SQLUSMALLINT kDb2CursorHold = 1250;

// Clamps instead of cutting off high bits: a count of 3000000000 becomes 2147483647, while small
// negative values such as -1 or -2 pass unchanged.
int32_t CountOf(SQLLEN n) {
  return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<int32_t>(n);
}

}  // namespace

// A constructor cannot return an error, so a failed allocation leaves m_handle empty and the
// reason in m_error. That is why the executing methods test Handle() before they touch ODBC.
template <class Face>
GXODBC2StatementBase<Face>::GXODBC2StatementBase(GXODBC2Connection* connection, int type, int concurrency,
                                                 SQLHSTMT kept)
    : m_conn(GXPtr<GXODBC2Connection>::Share(connection)),
      m_module(GXPtr<GXODBC2Module>::Share(connection->Module())),
      m_eventMgr(connection->Module()->EventMgr()),
      m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())),
      m_driver(connection->DriverIndex()),
      m_type(type),
      m_concurrency(concurrency) {
  // Both scrollable types end up insensitive and read-only, whatever concurrency was asked for. A
  // request for sensitive and updatable is thus reported by the getters as insensitive and
  // read-only, and the updatable branches below do not run for it.
  if (m_type == GX_JDBC_TYPE_SCROLL_INSENSITIVE || m_type == GX_JDBC_TYPE_SCROLL_SENSITIVE) {
    m_type = GX_JDBC_TYPE_SCROLL_INSENSITIVE;
    m_concurrency = GX_JDBC_CONCUR_READ_ONLY;
  }
  if (kept != SQL_NULL_HSTMT) {
    // Its options were set when it was made.
    m_handle = std::make_shared<GXODBC2Handle>(Odbc(), kept);
    return;
  }
  SQLHSTMT h = SQL_NULL_HSTMT;
  if (!GXOdbcOk(Odbc()->SQLAllocStmt(m_conn->Handle(), &h)) || !h) {
    m_conn->LogError(SQL_NULL_HSTMT, "GXODBC2Statement: AllocStmt", m_error.get());
    return;
  }
  // The handle gets its owner before any option is set, because Failed marks the handle it finds
  // in m_handle.
  m_handle = std::make_shared<GXODBC2Handle>(Odbc(), h);
  char xa = 0;
  m_conn->IsXaConnection(&xa);
  // On a DB2 XA connection cursors must not be held over a commit, so the option is switched off.
  // If that fails the error is logged, but the statement keeps its handle.
  if (xa && m_conn->DbmsKind() == GX_DBMS_DB2 && !GXOdbcOk(Odbc()->SQLSetStmtOption(h, kDb2CursorHold, 0)))
    Failed("GXODBC2Statement: AllocStmt");
}

// The error interfaces are answered by the separate m_error object, not by the statement. The
// statement's own entries all go through IGXDBStatement, so they yield the same pointer for each
// Face.
template <class Face>
HRESULT GXODBC2StatementBase<Face>::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXDBStatement*>(this)},
                       {&IID_IGXObject, static_cast<IGXDBStatement*>(this)},
                       {&IID_IGXDBStatement, static_cast<IGXDBStatement*>(this)},
                       {&IID_IGXDBError, m_error.get()},
                       {&IID_IGXError, m_error.get()}});
}

template <class Face>
HRESULT GXODBC2StatementBase<Face>::Failed(const char* context) {
  // A handle something failed on is not kept for another statement.
  if (GXODBC2HandlePtr handle = m_handle) handle->DontKeep();
  // A lost connection keeps its own code so that callers can tell it apart; other failures become
  // GXE_NOTAVAILABLE.
  return m_conn->LogError(Handle(), context, m_error.get()) == GXE_JDBC_CONNLOST ? GXE_JDBC_CONNLOST
                                                                                 : GXE_NOTAVAILABLE;
}

template <class Face>
std::string GXODBC2StatementBase<Face>::Converted(const char* sql) const {
  if (!m_escape) return sql;
  std::string out;
  EscapeSql(sql, m_conn->DbmsKind(), &out);
  return out;
}

// Must run before each new execution on the handle: a cursor left open would make the driver
// refuse the next statement. Closing it also ends the rows of an earlier result set that reads the
// same handle.
template <class Face>
HRESULT GXODBC2StatementBase<Face>::PrepareHandle(const char* context, bool forQuery) {
  if (!GXOdbcOk(Odbc()->SQLFreeStmt(Handle(), SQL_CLOSE))) return Failed(context);
  // Concurrency can only be changed while no cursor is open, so this has to follow the SQL_CLOSE
  // above.
  if (forQuery && m_concurrency == GX_JDBC_CONCUR_UPDATABLE &&
      !GXOdbcOk(Odbc()->SQLSetStmtOption(Handle(), SQL_CONCURRENCY, SQL_CONCUR_LOCK)))
    return Failed("ExecuteQuery: SQLSetStmtOption");
  return GX_OK;
}

template <class Face>
IGXDBResultSet* GXODBC2StatementBase<Face>::NewResultSet() {
  // Passing the shared m_handle is what lets the result set go on reading after Close. m_tableName
  // is the name found by the last updatable execution.
  return new (std::nothrow)
      GXODBC2ResultSet(m_conn.get(), static_cast<IGXDBStatement*>(this), m_handle, m_tableName);
}

// --- Executions ------------------------------------------------------------------------

template <class Face>
HRESULT GXODBC2StatementBase<Face>::ExecuteQuery(const char* sql, IGXDBResultSet** out) {
  if (!out || !sql) return GXE_POINTER;
  *out = nullptr;
  if (!Handle()) return GXE_NOTAVAILABLE;
  if (HRESULT hr = PrepareHandle("ExecuteQuery: SQLFreeStmt", true); hr != GX_OK) return hr;
  const std::string text = Converted(sql);
  {
    // The inner braces limit the time-out to the execution itself; it is gone before the result
    // set is built.
    GXQueryTimeOut timeOut(m_module.get(), this, m_queryTimeout, EventMgr());
    if (!Ran(Odbc()->SQLExecDirect(Handle(), (SQLCHAR*)text.c_str(), SQL_NTS)))
      return Failed(m_escape ? "ExecuteQuery: SQLExecDirect" : "Execute SQLExecDirect");
  }
  // The table name is only looked up for updatable statements, and may be empty when the query has
  // no single table.
  if (m_concurrency == GX_JDBC_CONCUR_UPDATABLE) m_tableName = GetODBCTableName(text);
  *out = NewResultSet();
  return GX_OK;
}

template <class Face>
HRESULT GXODBC2StatementBase<Face>::ExecuteUpdate(const char* sql, unsigned long* rowCount) {
  if (!sql || !rowCount) return GXE_POINTER;
  if (!Handle()) return GXE_NOTAVAILABLE;
  if (HRESULT hr = PrepareHandle("ExecuteUpdate: SQLFreeStmt", false); hr != GX_OK) return hr;
  const std::string text = Converted(sql);
  {
    GXQueryTimeOut timeOut(m_module.get(), this, m_queryTimeout, EventMgr());
    if (!Ran(Odbc()->SQLExecDirect(Handle(), (SQLCHAR*)text.c_str(), SQL_NTS)))
      return Failed("ExecuteUpdate SQLExecDirect");
  }
  // A driver that does not know the count reports -1. This is passed on as -2, the JDBC value for
  // success without a count, in its unsigned form.
  SQLLEN count = 0;
  if (!GXOdbcOk(Odbc()->SQLRowCount(Handle(), &count))) return Failed("ExecuteUpdate SQLRowCount()");
  *rowCount = static_cast<unsigned long>(count == -1 ? -2 : count);
  return GX_OK;
}

template <class Face>
HRESULT GXODBC2StatementBase<Face>::Execute(const char* sql, char* hasResultSet) {
  if (!sql || !hasResultSet) return GXE_POINTER;
  *hasResultSet = 0;
  if (!Handle()) return GXE_NOTAVAILABLE;
  if (HRESULT hr = PrepareHandle("Execute: SQLFreeStmt", true); hr != GX_OK) return hr;
  const std::string text = Converted(sql);
  {
    GXQueryTimeOut timeOut(m_module.get(), this, m_queryTimeout, EventMgr());
    if (!Ran(Odbc()->SQLExecDirect(Handle(), (SQLCHAR*)text.c_str(), SQL_NTS)))
      return Failed("Execute SQLExecDirect()");
  }
  if (m_concurrency == GX_JDBC_CONCUR_UPDATABLE) m_tableName = GetODBCTableName(text);
  // A statement without a result set has zero columns. The caller uses the answer to choose
  // between GetResultSet and GetUpdateCount.
  SQLSMALLINT columns = 0;
  if (!GXOdbcOk(Odbc()->SQLNumResultCols(Handle(), &columns))) return Failed("Execute SQLNumResultCols()");
  *hasResultSet = columns > 0 ? 1 : 0;
  return GX_OK;
}

// Runs nothing: it wraps whatever the handle currently holds, so Execute must come first. Two
// calls give two objects on the same cursor, and a fetch through one moves the other.
template <class Face>
HRESULT GXODBC2StatementBase<Face>::GetResultSet(IGXDBResultSet** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!Handle()) return GXE_NOTAVAILABLE;
  *out = NewResultSet();
  return GX_OK;
}

template <class Face>
HRESULT GXODBC2StatementBase<Face>::GetUpdateCount(unsigned long* out) {
  if (!out) return GXE_POINTER;
  if (!Handle()) return GXE_NOTAVAILABLE;
  SQLLEN count = 0;
  // Unlike ExecuteUpdate, this hands on the driver's number as it is, with -1 not turned into -2.
  if (!GXOdbcOk(Odbc()->SQLRowCount(Handle(), &count))) return Failed("Execute SQLRowCount()");
  *out = static_cast<unsigned long>(count);
  return GX_OK;
}

template <class Face>
HRESULT GXODBC2StatementBase<Face>::GetMoreResults(char* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  if (!Handle()) return GXE_NOTAVAILABLE;
  // Moving on discards the current result. An error is logged in m_error but reported to the
  // caller as no further result, with GX_OK.
  const SQLRETURN rc = Odbc()->SQLMoreResults(Handle());
  if (GXOdbcOk(rc)) *out = 1;
  else if (rc != SQL_NO_DATA) m_conn->LogError(Handle(), "GetMoreResults SQLMoreResults()", m_error.get());
  return GX_OK;
}

template <class Face>
HRESULT GXODBC2StatementBase<Face>::Cancel() {
  GXODBC2HandlePtr handle;
  {
    // Cancel can come from another thread while Close runs. The copy taken under the lock keeps
    // the handle allocated through SQLCancel, and the lock is released first so that Close need
    // not wait for the driver.
    std::lock_guard<std::mutex> hold(m_handleMutex);
    handle = m_handle;
  }
  if (!handle) return GXE_NOTAVAILABLE;
  const SQLRETURN rc = Odbc()->SQLCancel(handle->Get());
  if (GXOdbcOk(rc) || rc == SQL_NEED_DATA) return GX_OK;
  // Logs against the local copy and not through Failed, since m_handle may have been emptied by
  // now.
  m_conn->LogError(handle->Get(), "Execute SQLCancel()", m_error.get());
  return GXE_NOTAVAILABLE;
}

template <class Face>
HRESULT GXODBC2StatementBase<Face>::ClearWarnings() {
  return GX_OK;
}

template <class Face>
HRESULT GXODBC2StatementBase<Face>::SetCursorName(const char* name) {
  if (!name) return GX_OK;
  // Names longer than 255 bytes are cut. The name is stored even when there is no handle to set it
  // on.
  m_cursorName.assign(name, strnlen(name, 255));
  if (!Handle()) return GXE_NOTAVAILABLE;
  m_handle->DontKeep();  // the name stays with the handle
  if (!GXOdbcOk(Odbc()->SQLSetCursorName(Handle(), (SQLCHAR*)m_cursorName.c_str(), SQL_NTS)))
    return Failed("Execute SQLSetCursorName()");
  return GX_OK;
}

template <class Face>
HRESULT GXODBC2StatementBase<Face>::Close() {
  GXODBC2HandlePtr handle;
  {
    std::lock_guard<std::mutex> hold(m_handleMutex);
    // After the swap, later calls find no handle and a second Close has nothing to release. The
    // release itself happens outside the lock.
    handle.swap(m_handle);
  }
  // The handle goes with the last result set still reading it.
  handle.reset();
  m_maxRows = 0;
  m_maxFieldSize = 0;
  m_escape = false;
  m_tableName.clear();
  return GX_OK;
}

// --- Batches ---------------------------------------------------------------------------

template <class Face>
HRESULT GXODBC2StatementBase<Face>::AddBatch(const char* sql) {
  if (!sql) return GXE_POINTER;
  // Escapes are converted as the text is added, so a later SetEscapeProcessing does not change
  // texts already in the batch.
  m_batch.push_back(Converted(sql));
  return GX_OK;
}

template <class Face>
HRESULT GXODBC2StatementBase<Face>::ClearBatch() {
  // ExecuteBatch leaves the texts in place; without this call they would run again with the next
  // batch.
  m_batch.clear();
  return GX_OK;
}

// The list is keyed by position in the batch, "0", "1" and so on. How the texts are sent, and
// which counts come back, depends on the DBMS.
template <class Face>
HRESULT GXODBC2StatementBase<Face>::ExecuteBatch(IGXValList** results) {
  if (!results) return GXE_POINTER;
  GXPtr<IGXValList> list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) return GXE_OUTOFMEMORY;
  *results = nullptr;
  // An empty batch, or a statement without a handle, succeeds with an empty list.
  if (!Handle() || m_batch.empty()) {
    *results = list.detach();
    return GX_OK;
  }
  auto key = [](size_t i) { return std::to_string(i); };
  // Every entry starts as not run, so whatever a failure keeps from being reached already has its
  // right mark.
  for (size_t i = 0; i < m_batch.size(); ++i) GXSetValListInt(list.get(), key(i).c_str(), GX_ODBC2_BATCH_NOTRUN);
  const odbc2_vector_t* v = Odbc();
  HRESULT result = GX_OK;
  // One time-out spans the whole batch, not each text, as it lives until the method returns.
  GXQueryTimeOut timeOut(m_module.get(), this, m_queryTimeout, EventMgr());
  // The separator goes before each text but the first: "A" and "B" with " ; " give "A ; B".
  auto joined = [&](const char* between) {
    std::string text;
    for (size_t i = 0; i < m_batch.size(); ++i) text += (i ? between : "") + m_batch[i];
    return text;
  };
  switch (m_conn->DbmsKind()) {
    case GX_DBMS_DB2: {
      if (!Ran(v->SQLExecDirect(Handle(), (SQLCHAR*)"BEGIN COMPOUND ATOMIC", SQL_NTS))) {
        result = Failed("ExecuteBatch SQLExecDirect()");
        break;
      }
      // Each text runs on a handle of its own because the counts are only read after END COMPOUND.
      // The vector keeps the handles alive until then and releases them on every way out.
      std::vector<GXODBC2HandlePtr> handles;
      for (const std::string& text : m_batch) {
        SQLHSTMT h = SQL_NULL_HSTMT;
        if (!GXOdbcOk(v->SQLAllocStmt(m_conn->Handle(), &h))) {
          result = Failed("ExecuteBatch SQLAllocStmt()");
          break;
        }
        handles.push_back(std::make_shared<GXODBC2Handle>(v, h));
        if (!Ran(v->SQLExecDirect(h, (SQLCHAR*)text.c_str(), SQL_NTS))) {
          // The diagnostics belong to h, so the error is read from there and not through Failed,
          // which looks at the statement's own handle.
          result = m_conn->LogError(h, "ExecuteBatch SQLExecDirect()", m_error.get()) == GXE_JDBC_CONNLOST
                       ? GXE_JDBC_CONNLOST
                       : GXE_NOTAVAILABLE;
          break;
        }
      }
      // The breaks above leave only the loop; this one leaves the switch, before END COMPOUND is
      // sent.
      if (result != GX_OK) break;
      if (!Ran(v->SQLExecDirect(Handle(), (SQLCHAR*)"END COMPOUND", SQL_NTS))) {
        result = Failed("ExecuteBatch SQLExecDirect()");
        break;
      }
      for (size_t i = 0; i < handles.size(); ++i) {
        SQLLEN count = 0;
        const SQLRETURN rc = v->SQLRowCount(handles[i]->Get(), &count);
        // A plain error means only that this count is unknown, recorded as -2; another bad return
        // code ends the reading.
        if (rc == SQL_ERROR) count = -2;
        else if (!GXOdbcOk(rc)) {
          result = m_conn->LogError(handles[i]->Get(), "ExecuteBatch SQLRowCount()", m_error.get()) ==
                           GXE_JDBC_CONNLOST
                       ? GXE_JDBC_CONNLOST
                       : GXE_NOTAVAILABLE;
          break;
        }
        GXSetValListInt(list.get(), key(i).c_str(), CountOf(count));
      }
      break;
    }
    case GX_DBMS_SQLSERVER: {
      const std::string text = joined("\n");
      if (!Ran(v->SQLExecDirect(Handle(), (SQLCHAR*)text.c_str(), SQL_NTS))) {
        result = Failed("ExecuteBatch SQLExecDirect()");
        break;
      }
      SQLLEN count = 0;
      if (!GXOdbcOk(v->SQLRowCount(Handle(), &count))) {
        result = Failed("ExecuteBatch SQLRowCount()");
        break;
      }
      // The count is stored under "Total" alone. The numbered entries keep their not-run mark even
      // on success.
      GXSetValListInt(list.get(), "Total", CountOf(count));
      break;
    }
    case GX_DBMS_INFORMIX: {
      const std::string text = joined(" ; ");
      if (!Ran(v->SQLExecDirect(Handle(), (SQLCHAR*)text.c_str(), SQL_NTS))) {
        result = Failed("ExecuteBatch SQLExecDirect()");
        break;
      }
      // Pairs the results with the texts in order. The bound on i keeps extra results from adding
      // keys past the batch: with two texts only "0" and "1" are written.
      size_t i = 0;
      do {
        SQLLEN count = 0;
        if (!GXOdbcOk(v->SQLRowCount(Handle(), &count))) {
          result = Failed("ExecuteBatch SQLRowCount()");
          break;
        }
        GXSetValListInt(list.get(), key(i++).c_str(), CountOf(count));
      } while (v->SQLMoreResults(Handle()) != SQL_NO_DATA && i < m_batch.size());
      break;
    }
    default:
      // No batch form: the texts one by one, to the first that fails.
      for (size_t i = 0; i < m_batch.size(); ++i) {
        // A text may have left a cursor open, which would block the next one on the same handle.
        v->SQLFreeStmt(Handle(), SQL_CLOSE);
        if (!Ran(v->SQLExecDirect(Handle(), (SQLCHAR*)m_batch[i].c_str(), SQL_NTS))) {
          // If the second of three texts fails, "0" holds its count, "1" is marked failed and "2"
          // stays not run.
          GXSetValListInt(list.get(), key(i).c_str(), GX_ODBC2_BATCH_FAILED);
          result = Failed("ExecuteBatch SQLExecDirect()");
          break;
        }
        SQLLEN count = 0;
        // The text has already run, so a count that cannot be read does not stop the batch.
        if (!GXOdbcOk(v->SQLRowCount(Handle(), &count))) count = -2;
        GXSetValListInt(list.get(), key(i).c_str(), CountOf(count == -1 ? -2 : count));
      }
      break;
  }
  *results = list.detach();
  // The list is handed over on failure too, so the caller can see how far the batch got.
  return result;
}

// --- Settings --------------------------------------------------------------------------

template <class Face>
HRESULT GXODBC2StatementBase<Face>::GetMaxFieldSize(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = m_maxFieldSize;
  return GX_OK;
}

template <class Face>
HRESULT GXODBC2StatementBase<Face>::SetMaxFieldSize(unsigned long size) {
  m_maxFieldSize = size;
  return GX_OK;
}

template <class Face>
HRESULT GXODBC2StatementBase<Face>::GetMaxRows(int* out) {
  if (!out) return GXE_POINTER;
  *out = m_maxRows;
  return GX_OK;
}

template <class Face>
HRESULT GXODBC2StatementBase<Face>::SetMaxRows(int rows) {
  m_maxRows = rows;
  return GX_OK;
}

template <class Face>
HRESULT GXODBC2StatementBase<Face>::SetEscapeProcessing(char on) {
  m_escape = on != 0;
  return GX_OK;
}

template <class Face>
HRESULT GXODBC2StatementBase<Face>::GetQueryTimeout(unsigned long* seconds) {
  if (!seconds) return GXE_POINTER;
  *seconds = m_queryTimeout;
  return GX_OK;
}

template <class Face>
HRESULT GXODBC2StatementBase<Face>::SetQueryTimeout(unsigned long seconds) {
  // Takes effect with the next execution, as each one builds its time-out from this value.
  m_queryTimeout = seconds;
  return GX_OK;
}

template <class Face>
HRESULT GXODBC2StatementBase<Face>::SetFetchDirection(int direction) {
  // A forward-only statement accepts no other direction; the refusal is logged and the old
  // direction stays.
  if (m_type == GX_JDBC_TYPE_FORWARD_ONLY && direction != GX_JDBC_FETCH_FORWARD) {
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_BADDIRECTION, GX_ODBC2_ERROR, GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  m_direction = direction;
  return GX_OK;
}

template <class Face>
HRESULT GXODBC2StatementBase<Face>::GetFetchDirection(int* out) {
  if (!out) {
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_NULLARGUMENT, GX_ODBC2_ERROR, GX_MSGARG_STRING,
                            "GXODBC2Statement::GetFetchDirection", GX_MSGARG_END);
    return GXE_CF_POINTER;
  }
  *out = m_direction;
  return GX_OK;
}

template <class Face>
HRESULT GXODBC2StatementBase<Face>::SetFetchSize(int rows) {
  // With a row limit of 100, a fetch size of 100 is accepted and 101 refused; a limit below 1
  // counts as none. The check is made only here, so lowering the limit later leaves the fetch size
  // as it was.
  if (rows < 0 || (m_maxRows >= 1 && rows > m_maxRows)) {
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_BADFETCHSIZE, GX_ODBC2_ERROR, GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  m_fetchSize = rows;
  return GX_OK;
}

// Builds a null-checked getter for one int member, and is undefined again after its last use.
#define GX_STMT_FIELD(name, field)                                  \
  template <class Face>                                             \
  HRESULT GXODBC2StatementBase<Face>::name(int* out) {              \
    if (!out) return GXE_POINTER;                                   \
    *out = field;                                                   \
    return GX_OK;                                                   \
  }
GX_STMT_FIELD(GetFetchSize, m_fetchSize)
GX_STMT_FIELD(GetResultSetConcurrency, m_concurrency)
GX_STMT_FIELD(GetResultSetType, m_type)
#undef GX_STMT_FIELD

template class GXODBC2StatementBase<IGXDBStatement>;
// The member bodies are in this source file, so a Face links only if it is instantiated here; a
// new one needs its own line.
template class GXODBC2StatementBase<IGXDBPreparedStatement>;
template class GXODBC2StatementBase<IGXDBCallableStatement>;
