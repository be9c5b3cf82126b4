/*
 * Builds and runs the SQL that creates, finds, advances and drops number generators, and turns the
 * outcome into result codes and logged errors. The manager passes both of its calls to
 * GXDSODBCGetVendorSeq, which checks the names and the database kind, talks to the database and
 * hands back a sequence object holding name, column, start and increment. That object later
 * composes its own statements from those fields. Statements run through a short-lived helper that
 * owns one statement handle and must be opened before anything is executed on it. Taking a number
 * wraps the helper in a lock and, outside a caller's transaction, in a commit or rollback.
 */
#include "odbc_sequence.h"

#include <cctype>
#include <map>
#include <memory>
#include <mutex>

#include "driver_kit/sequence_lock.h"
#include "gx/value.h"
#include "odbc_conn.h"
#include "odbc_module.h"
#include "odbc_text.h"

namespace {

// The cast to unsigned char matters: toupper is undefined for a negative char, which is what a
// byte above 127 is where char is signed.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// True for the kinds whose sequences are ordinary tables. Oracle is tested separately by callers,
// so a kind that is neither Oracle nor one of these is refused.
bool TableKind(int32_t kind) {
  return kind == GX_DBMS_INFORMIX || kind == GX_DBMS_SYBASE || kind == GX_DBMS_SQLSERVER;
}

// The statements of one operation on one statement handle.
class Statements {
 public:
  // Both pointers are borrowed, not counted, so this object must be gone before its connection can
  // be.
  Statements(GXDSODBCConn* connection, GXDSODBCError* error) : m_conn(connection), m_error(error) {}
  ~Statements() {
    if (m_stmt) m_conn->Odbc()->SQLFreeStmt(m_stmt, SQL_DROP);
  }
  // Has to succeed before Exec or Read. On failure the handle is put back to null, so the
  // destructor frees nothing.
  HRESULT Open(const char* failure) {
    if (GXOdbcOk(m_conn->Odbc()->SQLAllocStmt(m_conn->Handle(), &m_stmt))) return GX_OK;
    m_stmt = SQL_NULL_HSTMT;
    return Fail(failure);
  }
  HRESULT Exec(const std::string& sql, const char* label, const char* failure) {
    const odbc_vector_t* v = m_conn->Odbc();
    // Closes the cursor left by the previous statement, so one handle can serve a SELECT, then an
    // INSERT, and so on. On a handle without an open cursor it does nothing.
    v->SQLFreeStmt(m_stmt, SQL_CLOSE);
    GXDSODBCModule* module = m_conn->Module();
    if (module->Config(m_conn->Driver()).sqlDebugMsgs)
      DSODBCLogNonODBCError(module, m_conn->Driver(), 0x801B0057, 1, nullptr, GX_MSGARG_STRING, label,
                            GX_MSGARG_STRING, sql.c_str(), GX_MSGARG_END);
    // Stricter than a plain error test: SQL_SUCCESS_WITH_INFO counts as failure here too.
    if (v->SQLExecDirect(m_stmt, (SQLCHAR*)sql.c_str(), SQL_NTS) != SQL_SUCCESS) return Fail(failure);
    return GX_OK;
  }
  // The first row's column as an unsigned number; *isNull for NULL. No row:
  // GX_DA_NOMOREROWS, nothing logged.
  HRESULT Read(SQLUSMALLINT column, unsigned long* value, bool* isNull, const char* fetchFailure,
               const char* readFailure, bool fetch = true) {
    const odbc_vector_t* v = m_conn->Odbc();
    // Passing fetch as false reads a further column of the row already fetched; a second SQLFetch
    // would move off that row.
    if (fetch) {
      const SQLRETURN rc = v->SQLFetch(m_stmt);
      if (rc == SQL_NO_DATA) return GX_DA_NOMOREROWS;
      if (rc != SQL_SUCCESS) return Fail(fetchFailure);
    }
    // The driver writes exactly four bytes for SQL_C_ULONG, while unsigned long may have eight, so
    // the value lands in a variable of the matching type first.
    SQLUINTEGER n = 0;
    SQLLEN indicator = 0;
    if (v->SQLGetData(m_stmt, column, SQL_C_ULONG, &n, sizeof n, &indicator) != SQL_SUCCESS) return Fail(readFailure);
    // A caller that passes no isNull sees NULL as 0 and cannot tell the two apart.
    if (isNull) *isNull = indicator == SQL_NULL_DATA;
    *value = indicator == SQL_NULL_DATA ? 0 : n;
    return GX_OK;
  }
  // Logs the diagnostics of the connection and statement handles, so call it before another ODBC
  // call on the handle replaces them. The result is the same for every failure, which lets callers
  // return it directly.
  HRESULT Fail(const char* context) {
    DSODBCLogError(m_conn->Module(), m_conn->Handle(), m_stmt, m_conn->Driver(), context, m_error);
    return GXE_NOTAVAILABLE;
  }

 private:
  GXDSODBCConn* m_conn;
  GXDSODBCError* m_error;
  SQLHSTMT m_stmt = SQL_NULL_HSTMT;
};

// For refusals decided here rather than by the driver: there are no ODBC diagnostics to collect,
// only a message number without arguments.
HRESULT Refuse(GXDSODBCConn* conn, GXDSODBCError* error, uint32_t message) {
  DSODBCLogNonODBCError(conn->Module(), conn->Driver(), message, 2, error, GX_MSGARG_END);
  return GXE_NOTAVAILABLE;
}

}  // namespace

// --- The manager ---------------------------------------------------------------------

GXDSODBCSeqMgr::GXDSODBCSeqMgr(GXDSODBCConn* connection) : m_connection(connection) { m_connection->AddRef(); }
GXDSODBCSeqMgr::~GXDSODBCSeqMgr() { m_connection->Release(); }

HRESULT GXDSODBCSeqMgr::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IGXObject && iid != IID_IGXSequenceMgr) return GXE_NOINTERFACE;
  AddRef();
  *out = static_cast<IGXSequenceMgr*>(this);
  return GX_OK;
}

// The count is kept in a local because the object, and its counter, may be gone by the return.
unsigned long GXDSODBCSeqMgr::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXDSODBCSeqMgr::CreateSequence(const char* name, const char* column, unsigned long start,
                                       unsigned long increment, const char* options, IGXSequence** out) {
  return GXDSODBCGetVendorSeq(m_connection, true, name, column, start, increment, options, out);
}

// Start 0 and increment 1 are placeholders; what the database holds replaces them before the
// sequence object is made.
HRESULT GXDSODBCSeqMgr::GetSequence(const char* name, const char* column, IGXSequence** out) {
  return GXDSODBCGetVendorSeq(m_connection, false, name, column, 0, 1, nullptr, out);
}

// --- Creating and finding ---------------------------------------------------------------

HRESULT GXDSODBCGetVendorSeq(GXDSODBCConn* conn, bool create, const char* name, const char* column,
                             unsigned long start, unsigned long increment, const char* options, IGXSequence** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  // No sequence object exists yet, so errors go to the connection's error object.
  GXDSODBCError* error = conn->Error();
  GXDSODBCModule* module = conn->Module();
  if (!name || !*name) return Refuse(conn, error, GXM_ODBC_SEQ_NONAME);
  // The column is checked even on Oracle, whose statements never mention it.
  const std::string col = column && *column ? column : "SEQVAL";
  // Names stand in the statements: only identifiers.
  if (!GXDSODBCIsIdentifier(name) || !GXDSODBCIsIdentifier(col.c_str())) {
    // The name is judged first, so if both are bad the name is reported. The logged text is cut to
    // 128 characters.
    const std::string bad = GXDSODBCIsIdentifier(name) ? col : name;
    DSODBCLogNonODBCError(module, conn->Driver(), 0x801B005B, 2, error, GX_MSGARG_STRING, bad.substr(0, 128).c_str(),
                          GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  // Zero means 1 here and for the increment below. The warning is logged on creation only, since a
  // lookup passes 0 itself.
  if (start == 0) {
    start = 1;
    if (create) DSODBCLogNonODBCError(module, conn->Driver(), GXM_ODBC_SEQ_START, 1, nullptr, GX_MSGARG_END);
  }
  if (increment == 0) {
    increment = 1;
    if (create) DSODBCLogNonODBCError(module, conn->Driver(), GXM_ODBC_SEQ_INCREMENT, 1, nullptr, GX_MSGARG_END);
  }
  const int32_t kind = conn->DbmsKind();
  if (kind != GX_DBMS_ORACLE && !TableKind(kind)) return Refuse(conn, error, GXM_ODBC_SEQ_KIND);
  const std::string opts = options ? options : "";
  Statements s(conn, error);
  if (HRESULT hr = s.Open("Sequence GetNext AllocStmt"); hr != GX_OK) return hr;
  const std::string n(name);
  if (create) {
    // The options are the caller's SQL, as written.
    if (kind == GX_DBMS_ORACLE) {
      // For example, name ORD, start 100 and increment 5 give CREATE SEQUENCE ORD START WITH 100
      // INCREMENT BY 5.
      if (HRESULT hr = s.Exec("CREATE SEQUENCE " + n + " START WITH " + std::to_string(start) + " INCREMENT BY " +
                                  std::to_string(increment) + (opts.empty() ? "" : " " + opts),
                              "Oracle Sequence Create", "Sequence CreateSequence Create (Oracle)");
          hr != GX_OK)
        return hr;
    } else if (kind == GX_DBMS_INFORMIX) {
      // The options follow the closing bracket here, but the IDENTITY word inside the column
      // definition in the branch below. Either way the table starts without rows: the first number
      // is inserted by GetNext, and until then GetSequence refuses the table as empty.
      if (HRESULT hr = s.Exec("CREATE TABLE " + n + "(" + col + " SERIAL(" + std::to_string(start) +
                                  "), INCR INTEGER)" + (opts.empty() ? "" : " " + opts),
                              "Informix Sequence Create", "Sequence CreateSequence Create (Informix)");
          hr != GX_OK)
        return hr;
    } else if (HRESULT hr = s.Exec("CREATE TABLE " + n + "(" + col + " NUMERIC(10,0) IDENTITY " + opts + ", INCR INT)",
                                   "SQLServer Sequence Create", "Sequence CreateSequence Create (SQL Server)");
               hr != GX_OK) {
      return hr;
    }
  } else if (kind == GX_DBMS_ORACLE) {
    // The dictionary is asked with the name as a text literal of letters,
    // digits and '_$#.' only (an identifier), so it cannot end the literal.
    if (HRESULT hr = s.Exec("SELECT MIN_VALUE, INCREMENT_BY FROM ALL_SEQUENCES WHERE SEQUENCE_NAME = '" + Upper(n) + "'",
                            "Oracle Sequence Get", "Sequence GetSequence Get (Oracle)");
        hr != GX_OK)
      return hr;
    HRESULT hr = s.Read(1, &start, nullptr, "Sequence GetSequence Fetch", "Sequence GetSequence SQLGetData");
    if (hr == GX_DA_NOMOREROWS) return Refuse(conn, error, GXM_ODBC_SEQ_NOTFOUND);
    if (hr != GX_OK) return hr;
    // Stays on the row fetched for the start value and reads its second column.
    if (HRESULT h2 = s.Read(2, &increment, nullptr, nullptr, "Sequence GetSequence SQLGetData", false); h2 != GX_OK)
      return h2;
  } else {
    const bool informix = kind == GX_DBMS_INFORMIX;
    const char* label = informix ? "Informix Sequence Get" : "SQLServer Sequence Get";
    const char* failure = informix ? "Sequence GetSequence Get (Informix)" : "Sequence GetSequence Get (SQL Server)";
    // Ascending order makes the first row the lowest number: with rows 100, 105 and 110 the start
    // becomes 100.
    if (HRESULT hr = s.Exec("SELECT " + col + " FROM " + n + " ORDER BY " + col, label, failure); hr != GX_OK) return hr;
    HRESULT hr = s.Read(1, &start, nullptr, "Sequence GetNext Fetch first", "Sequence GetNext SQLGetData first");
    if (hr == GX_DA_NOMOREROWS) return Refuse(conn, error, GXM_ODBC_SEQ_EMPTY);
    if (hr != GX_OK) return hr;
    // Stays 0 if the INCR query cannot be run, which does not fail the lookup. Take then counts by
    // 1 and leaves INCR out of its INSERT.
    increment = 0;
    if (s.Exec("SELECT INCR FROM " + n, label, failure) == GX_OK) {
      hr = s.Read(1, &increment, nullptr, informix ? "Sequence GetNext Fetch increment" : "Sequence GetNext Fetch",
                  informix ? "Sequence GetNext SQLGetData increment" : "Sequence GetNext SQLGetData");
      if (hr == GX_DA_NOMOREROWS) return Refuse(conn, error, GXM_ODBC_SEQ_EMPTY);
      if (hr != GX_OK) return hr;
    }
  }
  *out = new GXDSODBCSequence(module, conn, n, col, start, increment, create ? opts : "");
  return GX_OK;
}

// --- The sequence -----------------------------------------------------------------------------

GXDSODBCSequence::GXDSODBCSequence(GXDSODBCModule* module, GXDSODBCConn* connection, std::string name,
                                   std::string column, unsigned long start, unsigned long increment,
                                   std::string options)
    : m_module(module), m_connection(connection), m_name(std::move(name)), m_column(std::move(column)),
      m_options(std::move(options)), m_start(start), m_increment(increment), m_driver(connection->Driver()) {
  // The connection's reference may be given back early by Drop; the module's is held until
  // destruction.
  m_module->AddRef();
  m_connection->AddRef();
}

GXDSODBCSequence::~GXDSODBCSequence() {
  if (m_connection) m_connection->Release();
  m_module->Release();
}

HRESULT GXDSODBCSequence::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  IUnknown* found = nullptr;
  // IGXError is answered by the separate error object, so the AddRef below counts on whichever
  // object was found.
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXSequence) found = static_cast<IGXSequence*>(this);
  else if (iid == IID_IGXError) found = Error();
  if (!found) return GXE_NOINTERFACE;
  found->AddRef();
  *out = found;
  return GX_OK;
}

unsigned long GXDSODBCSequence::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXDSODBCSequence::GetNext(unsigned long* out) { return Take(true, out); }
HRESULT GXDSODBCSequence::GetCurrent(unsigned long* out) { return Take(false, out); }

// Shared path of GetNext and GetCurrent. With start 100 and increment 5 on an empty table,
// GetCurrent gives 100 without storing it, the first GetNext inserts and gives 100, and the next
// one gives 105.
HRESULT GXDSODBCSequence::Take(bool next, unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = 0;
  if (!m_connection) return GXE_NOTAVAILABLE;  // dropped
  GXDSODBCConn* conn = m_connection;
  const int32_t kind = conn->DbmsKind();
  if (kind != GX_DBMS_ORACLE && !TableKind(kind)) return Refuse(conn, Error(), GXM_ODBC_SEQ_KIND);
  const odbc_vector_t* v = conn->Odbc();
  const char* what = next ? "Sequence GetNext" : "Sequence GetCurrent";
  // Declared outside the lambda so that it is held past the commit below; released earlier,
  // another caller could read the maximum before this number is visible. Oracle leaves it unlocked
  // because NEXTVAL is already unique on the server.
  std::unique_lock<std::mutex> serial(GXSequenceLock(m_module, m_driver, m_name), std::defer_lock);
  if (TableKind(kind)) serial.lock();

  // Inside the caller's transaction the number goes with it; otherwise it is
  // a transaction of its own.
  const bool own = !m_module->InTrans(conn);
  // With autocommit on, the table lock would end with its own statement, before the INSERT.
  // Nothing has been changed yet if this fails, so there is nothing to undo.
  if (own && v->SQLSetConnectOption(conn->Handle(), SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF) != SQL_SUCCESS) {
    DSODBCLogError(m_module, conn->Handle(), SQL_NULL_HSTMT, m_driver,
                   next ? "Sequence GetNext AutoCommit Off" : "Sequence GetCurrent AutoCommit Off", Error());
    return GXE_NOTAVAILABLE;
  }
  // A lambda, so that each early return still reaches the commit or rollback below. Leaving it
  // also drops the statement handle before the transaction ends.
  HRESULT hr = [&]() -> HRESULT {
    Statements s(conn, Error());
    if (HRESULT h = s.Open(next ? "Sequence GetNext AllocStmt" : "Sequence GetCurrent AllocStmt"); h != GX_OK) return h;
    const char* select = next ? "Sequence GetNext Select" : "Sequence GetCurrent Select";
    const char* fetch = next ? "Sequence GetNext Fetch" : "Sequence GetCurrent Fetch";
    if (kind == GX_DBMS_ORACLE) {
      if (HRESULT h = s.Exec("SELECT " + m_name + (next ? ".NEXTVAL" : ".CURRVAL") + " FROM DUAL",
                             next ? "Oracle Sequence GetNext" : "Oracle Sequence GetCurrent", select);
          h != GX_OK)
        return h;
      HRESULT h = s.Read(1, out, nullptr, fetch, "Sequence GetNext SQLGetData");
      // Read logs nothing when there is no row, but for this query that is a failure, so it is
      // logged here.
      return h == GX_DA_NOMOREROWS ? s.Fail(fetch) : h;
    }
    const bool informix = kind == GX_DBMS_INFORMIX;
    const char* label = informix ? (next ? "Informix Sequence GetNext" : "Informix Sequence GetCurrent")
                                 : (next ? "SQLServer Sequence GetNext" : "SQLServer Sequence GetCurrent");
    std::string max = "SELECT MAX(" + m_column + ") FROM " + m_name;
    // Only GetNext locks the table; GetCurrent writes nothing. SQL Server takes the lock through
    // hints on the SELECT, and HOLDLOCK keeps it to the end of the transaction.
    if (next) {
      // The table stays locked until the number is in.
      if (kind == GX_DBMS_SQLSERVER) max += " WITH (TABLOCKX, HOLDLOCK)";
      else if (HRESULT h = s.Exec("LOCK TABLE " + m_name + " IN EXCLUSIVE MODE", label, "Sequence GetNext Lock");
               h != GX_OK)
        return h;
    }
    if (HRESULT h = s.Exec(max, label, select); h != GX_OK) return h;
    bool isNull = false;
    unsigned long value = 0;
    HRESULT h = s.Read(1, &value, &isNull, fetch, "Sequence GetNext SQLGetData");
    // MAX over an empty table normally answers one row holding NULL; an answer without a row is
    // treated the same way.
    if (h == GX_DA_NOMOREROWS) isNull = true;
    else if (h != GX_OK) return h;
    if (!next) {
      *out = isNull ? m_start : value;
      return GX_OK;
    }
    // A maximum of 105 with increment 5 gives 110; with increment 0 it gives 106.
    value = isNull ? m_start : value + (m_increment ? m_increment : 1);
    // SQL Server and Sybase reject an explicit value for an identity column unless IDENTITY_INSERT
    // is on; an Informix SERIAL column accepts one.
    const bool identity = !informix;
    if (identity && (h = s.Exec("SET IDENTITY_INSERT " + m_name + " ON", label, "Sequence GetNext Identity Mode On")) !=
                        GX_OK)
      return h;
    // For example, INSERT INTO ORD (SEQVAL, INCR) VALUES (105, 5), or with increment 0, INSERT
    // INTO ORD (SEQVAL) VALUES (106).
    const std::string insert = "INSERT INTO " + m_name + (identity ? " (" : "(") + m_column +
                               (m_increment ? ", INCR) VALUES (" + std::to_string(value) + ", " +
                                                  std::to_string(m_increment) + ")"
                                            : ") VALUES (" + std::to_string(value) + ")");
    if ((h = s.Exec(insert, label, "Sequence GetNext Insert")) != GX_OK) return h;
    // A session may have this setting on for one table only, so leaving it on would block the next
    // sequence used on the same connection.
    if (identity && (h = s.Exec("SET IDENTITY_INSERT " + m_name + " OFF", label,
                                "Sequence GetNext Identity Mode Off")) != GX_OK)
      return h;
    *out = value;
    return GX_OK;
  }();
  if (own) {
    // Either way the connection leaves in autocommit, nothing left open.
    const SQLRETURN rc =
        v->SQLTransact(m_module->Environment(m_driver), conn->Handle(), hr == GX_OK ? SQL_COMMIT : SQL_ROLLBACK);
    if (!GXOdbcOk(rc)) {
      DSODBCLogError(m_module, conn->Handle(), SQL_NULL_HSTMT, m_driver, what, Error());
      if (hr == GX_OK) hr = GXE_NOTAVAILABLE;  // a number not committed is no number
    }
    // A failure here is logged but does not change the result, since the transaction has already
    // been ended.
    if (v->SQLSetConnectOption(conn->Handle(), SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_ON) != SQL_SUCCESS)
      DSODBCLogError(m_module, conn->Handle(), SQL_NULL_HSTMT, m_driver,
                     next ? "Sequence GetNext AutoCommit On" : "Sequence GetCurrent AutoCommit On", Error());
  }
  // The number may already have been written to the caller's variable when the commit fails, so it
  // is cleared again.
  if (hr != GX_OK) *out = 0;
  return hr;
}

// After success the object stays alive but is spent: GetNext, GetCurrent and a second Drop return
// GXE_NOTAVAILABLE. After a failed statement the connection is kept, so Drop can be called again.
HRESULT GXDSODBCSequence::Drop() {
  if (!m_connection) return GXE_NOTAVAILABLE;
  GXDSODBCConn* conn = m_connection;
  const int32_t kind = conn->DbmsKind();
  if (kind != GX_DBMS_ORACLE && !TableKind(kind)) return Refuse(conn, Error(), GXM_ODBC_SEQ_KIND);
  {
    // The inner block ends the helper first, because its destructor still uses the connection that
    // is released below.
    Statements s(conn, Error());
    if (HRESULT hr = s.Open("Sequence Drop"); hr != GX_OK) return hr;
    if (HRESULT hr = s.Exec((kind == GX_DBMS_ORACLE ? "DROP SEQUENCE " : "DROP TABLE ") + m_name,
                            kind == GX_DBMS_ORACLE ? "Oracle Sequence Drop" : "Informix/SQLServer Sequence Drop",
                            "Sequence Drop Execute");
        hr != GX_OK)
      return hr;
  }
  // Cleared so that the destructor does not release the connection a second time.
  m_connection = nullptr;
  conn->Release();
  return GX_OK;
}
