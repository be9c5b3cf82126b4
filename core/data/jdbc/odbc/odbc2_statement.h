// GXODBC2Statement: SQL text run with SQLExecDirect on one statement handle
// of its own; its result sets (GXODBC2ResultSet) read that handle's cursor.
//
// GXODBC2StatementBase<Face> holds what every statement of the driver does
// (Face is IGXDBStatement, or an interface derived from it): the settings,
// the executions, batches, the query time-out. Executing again closes the
// previous cursor. Failures are logged into the statement's own error chain
// (IID_IGXDBError) and answer GXE_NOTAVAILABLE; a lost connection 0x8024001A.
//
// Every execution is covered by the query time-out: armed with the module's
// event manager when one is set, disarmed when the execution ends; when it
// fires, Cancel (SQLCancel) ends the waiting call. Cancel may run on another
// thread while an execution waits; nothing else may.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/eventmgr.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "jdbc/common/jdbc_error.h"
#include "jdbc/front/jdbc_statement.h"
#include "odbc2_connection.h"
#include "odbc2_handle.h"

// A batch entry that was not run, and one whose execution failed.
constexpr int32_t GX_ODBC2_BATCH_NOTRUN = -1;
constexpr int32_t GX_ODBC2_BATCH_FAILED = -3;

template <class Face>
class GXODBC2StatementBase : public Face {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  // ExecuteUpdate: an unknown count (-1) is reported as -2.
  // ExecuteBatch: each text's count under "0", "1", ... (-1 not run, -3 failed; SQL
  // Server adds "Total"). DB2 runs the texts in one compound statement, SQL
  // Server as one text, Informix as one text whose counts come one result
  // after another; every other DBMS runs them one by one and stops at the
  // first that fails. The list is handed out also when a text failed
  // (GXE_NOTAVAILABLE then).
  // SetFetchDirection: forward-only statements take only 1000 (else 0x801B00D6, GXE_NOTAVAILABLE).
  // SetFetchSize: negative, or above a maximum row count of 1 or more: 0x801B00D7, GXE_NOTAVAILABLE.
  GX_STATEMENT_OVERRIDES

  GXODBC2Connection* Connection() const { return m_conn.get(); }
  // Whether the handle was had.
  bool Usable() const { return m_handle != nullptr; }
  SQLHSTMT StatementHandle() const { return Handle(); }
  // The handle goes to `kept` under `key` when the last of its users lets
  // it go (see GXODBC2Handle::KeepIn).
  void KeepHandle(std::shared_ptr<GXODBC2KeptStatements> kept, std::string key, int64_t schema) {
    if (m_handle) m_handle->KeepIn(std::move(kept), std::move(key), schema);
  }
  GXJDBCDataError* Error() const { return m_error.get(); }

 protected:
  // A scrollable type becomes scroll-insensitive and read-only.
  // `kept`: a handle the connection kept, prepared for this statement's
  // text and kind; else a new one is allocated.
  GXODBC2StatementBase(GXODBC2Connection* connection, int type, int concurrency, SQLHSTMT kept = SQL_NULL_HSTMT);
  virtual ~GXODBC2StatementBase() { Close(); }

  const odbc2_vector_t* Odbc() const { return m_conn->Odbc(); }
  SQLHSTMT Handle() const { return m_handle ? m_handle->Get() : SQL_NULL_HSTMT; }
  // A failed call on the handle logged into the chain: 0x8024001A (lost) or GXE_NOTAVAILABLE.
  HRESULT Failed(const char* context);
  // The text an execution runs: converted when escape processing is on.
  std::string Converted(const char* sql) const;
  // The previous cursor closed, the updatable concurrency set; 0 or a failure.
  HRESULT PrepareHandle(const char* context, bool forQuery);
  // A result set over the handle (null when it cannot be made).
  IGXDBResultSet* NewResultSet();
  // Whether `rc` of SQLExecDirect or SQLExecute counts as success (a
  // warning does; SQL_NO_DATA is a change of no rows).
  static bool Ran(SQLRETURN rc) { return GXOdbcOk(rc) || rc == SQL_NO_DATA; }
  IGXEventMgr* EventMgr() const { return m_eventMgr.get(); }

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXODBC2Connection> m_conn;
  GXPtr<GXODBC2Module> m_module;
  GXPtr<IGXEventMgr> m_eventMgr;
  GXPtr<GXJDBCDataError> m_error;
  long m_driver;
  // The handle, shared with the result sets; m_handleMutex guards the
  // pointer against Cancel on the timer's thread.
  std::mutex m_handleMutex;
  GXODBC2HandlePtr m_handle;
  int m_maxRows = 0;
  unsigned long m_maxFieldSize = 0;
  bool m_escape = false;
  unsigned long m_queryTimeout = 0;
  std::string m_cursorName;
  std::string m_tableName;
  std::vector<std::string> m_batch;
  int m_type;
  int m_concurrency;
  int m_direction = GX_JDBC_FETCH_FORWARD;
  int m_fetchSize = 10;
};

class GXODBC2Statement final : public GXODBC2StatementBase<IGXDBStatement> {
 public:
  GXODBC2Statement(GXODBC2Connection* connection, int type, int concurrency)
      : GXODBC2StatementBase(connection, type, concurrency) {}

 private:
  ~GXODBC2Statement() override = default;
};
