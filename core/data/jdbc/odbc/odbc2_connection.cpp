/*
 * Runs one ODBC connection from the first questions to its driver until the disconnect.
 * Construction reads the DBMS name and version, and these steer later choices: which prepared
 * handles are kept, how a call text is written and which owner goes with it. Queries and calls
 * meet in Prepared, which resolves the named parameters, has the statement object made and
 * prepares its handle unless a kept one is taken. Mode changes and transaction ends go straight to
 * the driver, and the flags held here record the outcome for the getters and for Release. Failures
 * are logged through LogError, which can chain them into m_error for the caller to read.
 */
#include "odbc2_connection.h"

#include <cctype>
#include <cstring>
#include <optional>

#include "driver_kit/odbc_types.h"
#include "driver_kit/schema_version.h"
#include "gx/sqlparser.h"
#include "odbc2_error.h"
#include "driver_kit/param_markers.h"
#include "gx/eventlog.h"
#include "driver_kit/call_text.h"
#include "odbc2_callable.h"
#include "odbc2_db_metadata.h"
#include "odbc2_prepared.h"
#include "odbc2_statement.h"

namespace {

std::string Lower(std::string text) {
  // tolower is undefined for a negative char, so each byte passes through unsigned char first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

GXODBC2Connection::GXODBC2Connection(GXODBC2Module* module, SQLHDBC hdbc, GXODBC2Login login, long driverIndex)
    : m_module(GXPtr<GXODBC2Module>::Share(module)),
      m_hdbc(hdbc),
      m_login(std::move(login)),
      m_driver(driverIndex),
      m_error(GXPtr<GXJDBCDataError>::Adopt(new (std::nothrow) GXJDBCDataError())) {
  // Done in the body because LearnDbms reaches the driver through m_module and m_driver and asks
  // about m_hdbc, so all three must be set by now.
  LearnDbms();
  m_module->Stats().connectionsMade++;
  m_module->Stats().connectionsOpen++;
}

GXODBC2Connection::~GXODBC2Connection() {
  // Counted down before the null check, since the constructor counted this object whatever its
  // handle was.
  m_module->Stats().connectionsOpen--;
  if (!m_hdbc) return;
  // Statement handles belong to the connection and SQLDisconnect invalidates them, so the kept
  // ones and the schema statement are dropped while it is still connected. SQLFreeConnect comes
  // last because ODBC refuses it on a connected handle.
  if (m_kept) m_kept->DropAll();
  if (const odbc2_vector_t* v = Odbc()) {
    if (m_schemaStmt != SQL_NULL_HSTMT) v->SQLFreeStmt(m_schemaStmt, SQL_DROP);
    if (!GXOdbcOk(v->SQLDisconnect(m_hdbc))) LogError(SQL_NULL_HSTMT, "Disconnect", nullptr);
    if (!GXOdbcOk(v->SQLFreeConnect(m_hdbc))) LogError(SQL_NULL_HSTMT, "FreeConnect", nullptr);
  }
}

// Each answer is optional: a refused SQLGetInfo leaves the member at its initial value and
// construction goes on. The name is read first because both the DB2 version kind and the keeping
// of statements depend on it.
void GXODBC2Connection::LearnDbms() {
  const odbc2_vector_t* v = Odbc();
  char text[64] = "";
  SQLSMALLINT length = 0;
  if (GXOdbcOk(v->SQLGetInfo(m_hdbc, SQL_DBMS_NAME, text, sizeof text, &length))) {
    text[sizeof text - 1] = 0;
    m_dbmsName = text;
    m_dbmsKind = GXDSODBCDbmsKindOf(m_dbmsName);
  }
  text[0] = 0;
  if (GXOdbcOk(v->SQLGetInfo(m_hdbc, SQL_DBMS_VER, text, sizeof text, &length))) {
    text[sizeof text - 1] = 0;
    m_dbmsVersion = text;
    // The kind is set for DB2 alone. "2.1" is looked for before '5', so "2.1.5" gives 7, "05.00"
    // gives 8, and a version with neither gives 0.
    const std::string version = Lower(m_dbmsVersion);
    if (m_dbmsKind == GX_DBMS_DB2)
      m_db2VersionKind = version.find("2.1") != std::string::npos ? 7 : version.find('5') != std::string::npos ? 8 : 0;
  }
  char quote[4] = "";
  if (GXOdbcOk(v->SQLGetInfo(m_hdbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length))) {
    // The delimiter of literals: a grave accent, a blank or a double quote
    // all give an apostrophe.
    m_quote = quote[0] == '`' || quote[0] == ' ' || quote[0] == '"' ? '\'' : quote[0];
  }
  // Prepared statements are kept where they are known to stay right, as the
  // classic driver keeps them: SQLite's checked against its schema version,
  // PostgreSQL's checked by the server (a plan whose columns changed fails,
  // and a statement that failed is not kept).
  const std::string dbms = Lower(m_dbmsName);
  // The whole name is compared, in lower case: "SQLite" and "PostgreSQL" match, a name with
  // anything added does not. For other DBMSs m_kept stays null, and Prepared then prepares every
  // text anew.
  m_checkSchema = dbms == "sqlite";
  if (m_checkSchema || dbms == "postgresql")
    m_kept = std::make_shared<GXODBC2KeptStatements>(v, kOdbc2KeptStatements);
}

int64_t GXODBC2Connection::SchemaVersion() {
  // The 0 needs no query and is a valid version, so Prepared still keeps handles for a server that
  // checks its own plans.
  if (!m_checkSchema) return 0;
  // The lock covers m_schemaStmt, which is handed over by address, stays with the connection
  // between calls and is dropped in the destructor.
  std::lock_guard<std::mutex> hold(m_schemaMutex);
  return GXOdbcSchemaVersion(Odbc(), m_hdbc, &m_schemaStmt);
}

HRESULT GXODBC2Connection::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  // The error interfaces are served by m_error, a separate object, so the reference is added to
  // whatever was found and not to this connection. When m_error could not be allocated, they are
  // refused with GXE_NOINTERFACE.
  IUnknown* found = nullptr;
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXDBConnection) found = this;
  else if ((iid == IID_IGXError || iid == IID_IGXDBError) && m_error) found = m_error.get();
  if (!found) return GXE_NOINTERFACE;
  found->AddRef();
  *out = found;
  return GX_OK;
}

unsigned long GXODBC2Connection::Release() {
  // Must come before the count is given up: the rollback needs this object and its ODBC
  // connection, and after m_use.Release another user may hold them or they may be gone.
  m_use.EndLeftWork(m_autoCommit, [this] { return Rollback(); });
  unsigned long count = 0;
  switch (m_use.Release(&count)) {
    case GXCacheUseCount::Released::Destroy: delete this; return 0;
    case GXCacheUseCount::Released::Returned: return 0;  // `this` may be gone
    default: return count;
  }
}

HRESULT GXODBC2Connection::LogError(SQLHSTMT hstmt, const char* context, GXJDBCDataError* error) {
  return DSODBCLogError(m_module.get(), &m_login, m_hdbc, hstmt, m_driver, context, error);
}

// Only the lost connection keeps a code of its own; other failures become GXE_NOTAVAILABLE.
// CreateConn relies on that difference to open a new connection when a cached one turns out lost.
HRESULT GXODBC2Connection::Checked(SQLRETURN rc, const char* context, GXJDBCDataError* error) {
  if (GXOdbcOk(rc)) return GX_OK;
  return LogError(SQL_NULL_HSTMT, context, error) == GXE_JDBC_CONNLOST ? GXE_JDBC_CONNLOST : GXE_NOTAVAILABLE;
}

// --- Statements and metadata ---------------------------------------------------

HRESULT GXODBC2Connection::CreateStatement(int type, int concurrency, IGXDBStatement** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  auto* statement = new (std::nothrow) GXODBC2Statement(this, type, concurrency);
  if (!statement) return GXE_OUTOFMEMORY;
  if (!statement->Usable()) {
    // Its chain holds why: copied into the connection's.
    GXSaveJDBCError(static_cast<IGXDBStatement*>(statement), m_error.get());
    // Gives up the one reference held here, so the statement's error chain has to be copied before
    // this.
    statement->Release();
    return GXE_NOTAVAILABLE;
  }
  *out = statement;
  return GX_OK;
}

HRESULT GXODBC2Connection::PrepareStatement(const char* sql, int type, int concurrency,
                                            IGXDBPreparedStatement** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  // DAEPrepareQuery builds a std::string from the pointer without a check, so null has to stop
  // here.
  if (!sql) return GXE_POINTER;
  // DAEPrepareQuery reports a text that failed to prepare as GX_OK with a null *out, so both are
  // tested.
  if (DAEPrepareQuery(sql, type, concurrency, out) != GX_OK || !*out) return GXE_NOTAVAILABLE;
  return GX_OK;
}

void GXODBC2Connection::TraceSql(const char* what, const std::string& sql) const {
  if (!m_module->Config(m_driver).SQLDebugMsgs) return;
  const bool printable = sql.find('%') == std::string::npos;
  // The text is cut to 1023 characters. The temporary string made by substr lives until the call
  // has returned, so the pointer passed stays valid for its length.
  GXLogMsgEL(m_module->EventLog().get(), m_module->MsgDB(), GXM_ODBC2_SQLTRACE, 1, 1, GX_MSGARG_STRING, what,
             GX_MSGARG_STRING, printable ? sql.substr(0, 1023).c_str() : "<UNPRINTABLE QUERY>", GX_MSGARG_END);
}

template <class Statement, class Face, class Make>
HRESULT GXODBC2Connection::Prepared(std::string text, const char* trace, Face** out, Make make,
                                    const std::string& keepAs) {
  // The caller must have set *out to null: the failure paths return without writing it, and a null
  // *out is how a GX_OK that made no statement is told apart.
  IGXValList* names = nullptr;
  if (ResolveODBCParams(&text, &names) != GX_OK) {
    LogError(SQL_NULL_HSTMT, "ResolveODBCParams", m_error.get());
    return GX_OK;
  }
  // Gives back the parameter list on each return below; `make` receives the bare pointer.
  GXPtr<IGXValList> held = GXPtr<IGXValList>::Adopt(names);
  // A statement prepared for the same kind and text before runs on its
  // handle again, without another SQLPrepare.
  const int64_t schema = m_kept && !keepAs.empty() ? SchemaVersion() : -1;
  // A version of -1 means no keeping: no store, no key, or a schema version that could not be
  // read. Then nothing is taken here and nothing is stored at the end.
  const std::optional<SQLHSTMT> kept = schema >= 0 ? m_kept->Take(keepAs, schema) : std::nullopt;
  GXPtr<Statement> statement = GXPtr<Statement>::Adopt(make(text, names, kept ? *kept : SQLHSTMT{SQL_NULL_HSTMT}));
  if (!statement) {
    // A taken handle has left the store, and without a statement object nobody else would drop it.
    if (kept) Odbc()->SQLFreeStmt(*kept, SQL_DROP);
    return GXE_OUTOFMEMORY;
  }
  if (!statement->Usable()) {
    GXSaveJDBCError(static_cast<IGXDBStatement*>(statement.get()), m_error.get());
    return GX_OK;
  }
  TraceSql(trace, text);
  const SQLHSTMT h = statement->StatementHandle();
  // A kept handle is already prepared, so it counts as reused and skips SQLPrepare.
  if (kept) {
    m_module->Stats().statementsReused++;
  } else if (!GXOdbcOk(Odbc()->SQLPrepare(h, (SQLCHAR*)text.c_str(), SQL_NTS))) {
    LogError(h, "Prepare", m_error.get());
    return GX_OK;
  }
  // Reached after a successful prepare or a reuse, so a handle whose SQLPrepare failed is never
  // marked for keeping. A schema of 0 or more also implies that m_kept is set.
  if (schema >= 0) statement->KeepHandle(m_kept, keepAs, schema);
  *out = statement.detach();
  return GX_OK;
}

HRESULT GXODBC2Connection::DAEPrepareQuery(const char* sql, int type, int concurrency,
                                           IGXDBPreparedStatement** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  std::string text = sql;
  // Kept by the kind of cursor it was made for and its text.
  const std::string keepAs = std::to_string(type) + ' ' + std::to_string(concurrency) + ' ' + text;
  // The key is built before the text is moved away and holds it as the caller wrote it, named
  // parameters included. Type 1, concurrency 2 and "SELECT 1" give "1 2 SELECT 1"; the blanks keep
  // 1 and 12 apart from 11 and 2.
  return Prepared<GXODBC2PreparedStatement>(
      std::move(text), "PrepareQuery Prepare", out,
      [&](std::string prepared, IGXValList* names, SQLHSTMT handle) {
        return new (std::nothrow) GXODBC2PreparedStatement(this, std::move(prepared), names, type, concurrency, handle);
      },
      keepAs);
}

HRESULT GXODBC2Connection::PrepareCall(const char* sql, int type, int concurrency, IGXDBCallableStatement** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (m_closed) return GXE_JDBC_CONNCLOSED;
  if (!sql) return GXE_POINTER;
  if (DAEPrepareCall(sql, type, concurrency, out) != GX_OK || !*out) return GXE_NOTAVAILABLE;
  return GX_OK;
}

HRESULT GXODBC2Connection::DAEPrepareCall(const char* sql, int type, int concurrency,
                                          IGXDBCallableStatement** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  // strchr needs a real string; PrepareCall has turned null away before.
  if (!std::strchr(sql, '{')) {
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_NOTACALL, GX_ODBC2_WARNING, GX_MSGARG_STRING, sql,
                            GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  GXOdbcCallText call = GXOdbcParseCall(sql);
  // Informix wants an argument list, empty or not.
  if (m_dbmsKind == GX_DBMS_INFORMIX && !std::strchr(sql, '('))
    if (size_t brace = call.statement.find('}'); brace != std::string::npos) call.statement.replace(brace, 1, "()}");
  // Cuts just the name handed to the statement object; the text that gets prepared keeps it whole.
  if (call.procedure.size() > 255) call.procedure.resize(255);
  // An owner in the call wins. Without one, DB2 gets "%", the ODBC search pattern that matches any
  // owner, and other DBMSs get the login's user.
  const std::string owner = call.hasOwner ? call.owner.substr(0, 255)
                            : m_dbmsKind == GX_DBMS_DB2 ? std::string("%")
                                                        : m_login.user;
  // No key is passed, so a call is prepared each time and the handle argument is ignored.
  // Capturing locals by reference works because Prepared runs the lambda before it returns.
  return Prepared<GXODBC2CallableStatement>(call.statement, "PrepareCall Prepare", out, [&](std::string prepared, IGXValList* names, SQLHSTMT) {
    return new (std::nothrow)
        GXODBC2CallableStatement(this, std::move(prepared), names, call.procedure, owner, type, concurrency);
  });
}

HRESULT GXODBC2Connection::GetMetaData(IGXDBDatabaseMetaData** out) {
  if (!out) return GXE_POINTER;
  *out = new (std::nothrow) GXODBC2DatabaseMetaData(this);
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

HRESULT GXODBC2Connection::NativeSQL(const char* sql, char* buffer, unsigned long size) {
  GXPtr<IGXSQLParser> parser = m_module->SQLParser();
  // With a null argument, a size of 0 or no parser, the result is still GX_OK and the buffer keeps
  // what it held.
  if (parser && sql && buffer && size)
    parser->TavoSQLToNativeSQL(const_cast<char*>(m_dbmsName.c_str()), const_cast<char*>(m_dbmsVersion.c_str()),
                               const_cast<char*>(sql), buffer, size);  // the parser writes only `buffer`
  return GX_OK;
}

// --- Modes ------------------------------------------------------------------------

HRESULT GXODBC2Connection::SetAutoCommit(char on) {
  const bool want = on != 0;
  // The flag stands for the driver's state, which is why ForgetAutoCommit clears it: a following
  // SetAutoCommit(1) then differs and is really sent.
  if (want == m_autoCommit) return GX_OK;
  const HRESULT hr =
      Checked(Odbc()->SQLSetConnectOption(m_hdbc, SQL_AUTOCOMMIT, want ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF),
              "SetAutoCommit", m_error.get());
  if (hr == GX_OK) m_autoCommit = want;
  return hr;
}

HRESULT GXODBC2Connection::GetAutoCommit(char* out) {
  if (!out) return GXE_POINTER;
  *out = m_autoCommit ? 1 : 0;
  return GX_OK;
}

HRESULT GXODBC2Connection::End(SQLUSMALLINT completion, const char* context) {
  // Naming m_hdbc limits the commit or rollback to this connection; with a null connection handle
  // SQLTransact would act on every connection of the environment.
  return Checked(Odbc()->SQLTransact(Environment(), m_hdbc, completion), context, m_error.get());
}

HRESULT GXODBC2Connection::Commit() { return End(SQL_COMMIT, "Commit"); }
HRESULT GXODBC2Connection::Rollback() { return End(SQL_ROLLBACK, "Rollback"); }

HRESULT GXODBC2Connection::Close() {
  m_closed = true;
  return GX_OK;
}

HRESULT GXODBC2Connection::IsClosed(char* out) {
  if (!out) return GXE_POINTER;
  *out = m_closed ? 1 : 0;
  return GX_OK;
}

HRESULT GXODBC2Connection::SetReadOnly(char on) {
  // Set before the call and kept when the driver refuses, so IsReadOnly reports what was asked
  // for.
  m_readOnly = on != 0;
  Checked(Odbc()->SQLSetConnectOption(m_hdbc, SQL_ACCESS_MODE, m_readOnly ? SQL_MODE_READ_ONLY : SQL_MODE_READ_WRITE),
          "SetReadOnly", m_error.get());
  return GX_OK;
}

HRESULT GXODBC2Connection::IsReadOnly(char* out) {
  if (!out) return GXE_POINTER;
  *out = m_readOnly ? 1 : 0;
  return GX_OK;
}

HRESULT GXODBC2Connection::SetCatalog(const char*) { return GX_OK; }

HRESULT GXODBC2Connection::GetCatalog(char* buffer, unsigned long size) {
  if (!buffer || !size) return GXE_POINTER;
  buffer[0] = 0;
  return GX_OK;
}

HRESULT GXODBC2Connection::SetTransactionIsolation(unsigned long level) {
  if (level == GX_JDBC_TRANSACTION_NONE) {
    m_module->LogNonDBError(m_error.get(), GXM_ODBC2_NOISOLATION, GX_ODBC2_WARNING, GX_MSGARG_STRING,
                            "TRANSACTION_NONE", GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  // The JDBC levels are the SQL_TXN_* bits.
  const SQLULEN value = GXJDBCIsIsolationLevel(level) ? level : 0;
  // Stricter than Checked: success with information counts as a refusal here, and a lost
  // connection also comes back as GXE_NOTAVAILABLE. A level outside the known ones is sent as 0,
  // which leaves the verdict to the driver.
  if (Odbc()->SQLSetConnectOption(m_hdbc, SQL_TXN_ISOLATION, value) != SQL_SUCCESS) {
    LogError(SQL_NULL_HSTMT, "GXODBC2Connection SetTransactionIsolation SQLSetConnectOption", m_error.get());
    return GXE_NOTAVAILABLE;
  }
  // Written after acceptance, so the getter gives the last level the driver took, or read
  // committed when none was ever set.
  m_isolation = value;
  return GX_OK;
}

HRESULT GXODBC2Connection::GetTransactionIsolation(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = m_isolation;
  return GX_OK;
}

HRESULT GXODBC2Connection::IsXaConnection(char* out) {
  if (!out) return GXE_POINTER;
  *out = m_xa ? 1 : 0;
  return GX_OK;
}
