/*
 * Runs SQL over one ODBC connection handle and hands out result sets, prepared queries and calls.
 * A query is turned into text, translated for the database when the parser is enabled, then
 * prepared, or run on a kept statement with the same text and schema version. The statement handle
 * then passes to a counted GXhstmt. SetDBInfo has to come before queries, since the database's
 * name and version steer translation, trigger text and the keeping of statements. Closing frees
 * the kept statements before it disconnects, and a null m_hdbc marks the connection as closed.
 */
#include "odbc_conn.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "driver_kit/cached_release.h"
#include "driver_kit/schema_version.h"
#include "gx/log_args.h"
#include "gx/sqlparser.h"
#include "gx/value.h"
#include "odbc_callable.h"
#include "odbc_module.h"
#include "odbc_sequence.h"
#include "odbc_table.h"
#include "odbc_prepared_query.h"
#include "odbc_result_set.h"
#include "odbc_text.h"

namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char above 127 may have.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

constexpr HRESULT GXE_ODBC_NOTPROVIDED = 0x80240004;

}  // namespace

// Gives 0 for every database but DB2. The 2.1 forms are tested first, so "02.01.0005" gives 7
// although it also contains a 5.
int32_t GXDSODBCDbmsVersionKindOf(int32_t kind, const std::string& dbmsVersion) {
  if (kind != GX_DBMS_DB2) return 0;
  if (dbmsVersion.find("2.1") != std::string::npos || dbmsVersion.find("02.01") != std::string::npos) return 7;
  if (dbmsVersion.find('5') != std::string::npos) return 8;
  return 0;
}

// Finds the quote for string literals from the quote for identifiers. When identifiers use a
// double quote, a backquote or a space (ODBC's answer for "no quoting"), literals take the single
// quote; another character is taken as it is.
char GXDSODBCLiteralQuote(bool known, char identifierQuote) {
  if (!known) return '"';
  if (identifierQuote == '`' || identifierQuote == ' ' || identifierQuote == '"') return '\'';
  return identifierQuote;
}

// The module learns of the handle here; the destructor or CloseConn, whichever comes first,
// reports it closed.
GXDSODBCConn::GXDSODBCConn(GXDSODBCModule* module, SQLHDBC hdbc, const GXCacheLogin& login, int32_t driver)
    : GXDriverConn(module, login), m_hdbc(hdbc), m_driver(driver) {
  m_module->Opened(m_hdbc, this);
}

// Explicit instantiation: the members of the base template are compiled here, once, for this set
// of types.
template class GXDriverConn<GXDSODBCConn, GXDSODBCModule, GXDSODBCErrorFace, kOdbcConnSpec>;

IGXSequenceMgr* GXDSODBCConn::NewSeqMgr() { return new (std::nothrow) GXDSODBCSeqMgr(this); }

// Statements belong to the connection handle, so they go before it is disconnected. After
// CloseConn the three drops find nothing and m_hdbc is null, so nothing is freed twice.
GXDSODBCConn::~GXDSODBCConn() {
  DropKept();
  DropStatements();
  DropSchemaStatement();
  if (m_hdbc) {
    m_module->Closed(m_hdbc);
    if (const odbc_vector_t* v = Odbc()) {
      if (!GXOdbcOk(v->SQLDisconnect(m_hdbc))) Log(SQL_NULL_HSTMT, "Disconnect");
      if (!GXOdbcOk(v->SQLFreeConnect(m_hdbc))) Log(SQL_NULL_HSTMT, "FreeConnect");
    }
  }
}

const odbc_vector_t* GXDSODBCConn::Odbc() const { return m_module->Vector(m_driver); }

int GXDSODBCConn::Log(SQLHSTMT stmt, const char* context) {
  return DSODBCLogError(m_module, m_hdbc, stmt, m_driver, context, Error());
}

bool GXDSODBCConn::SqlDebug() const { return m_module->Config(m_driver).sqlDebugMsgs != 0; }

// Each answer is taken on its own: one that fails, or comes back with information such as a cut
// text, leaves its members as they were, and the call still succeeds.
HRESULT GXDSODBCConn::SetDBInfo(int32_t) {
  const odbc_vector_t* v = Odbc();
  if (!v) return GXE_NOTAVAILABLE;
  char text[64] = "";
  SQLSMALLINT length = 0;
  if (v->SQLGetInfo(m_hdbc, SQL_DBMS_NAME, text, sizeof text, &length) == SQL_SUCCESS) {
    text[sizeof text - 1] = 0;
    m_dbmsName = text;
    m_dbmsKind = GXDSODBCDbmsKindOf(m_dbmsName);
  }
  text[0] = 0;
  if (v->SQLGetInfo(m_hdbc, SQL_DBMS_VER, text, sizeof text, &length) == SQL_SUCCESS) {
    text[sizeof text - 1] = 0;
    m_dbmsVersion = text;
    // Needs m_dbmsKind, so the name is asked for before the version.
    m_dbmsVersionKind = GXDSODBCDbmsVersionKindOf(m_dbmsKind, Lower(m_dbmsVersion));
  }
  char quote[4] = "";
  const bool known = v->SQLGetInfo(m_hdbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length) == SQL_SUCCESS;
  m_quote = GXDSODBCLiteralQuote(known, quote[0]);
  const std::string dbms = Lower(m_dbmsName);
  // Checked compares a schema version before a statement is reused. Trusted makes no such check:
  // SchemaVersion gives a constant 0, and ExecuteCached prepares afresh when a kept statement
  // fails. Off makes KeepStatement refuse.
  m_keeping = dbms == "sqlite"       ? StatementKeeping::Checked
              : dbms == "postgresql" ? StatementKeeping::Trusted
                                     : StatementKeeping::Off;
  return GX_OK;
}

// --- Statements -----------------------------------------------------------

HRESULT GXDSODBCConn::Execute(const char* sql, SQLHSTMT* out, GXDSODBCStmtParams* params) {
  // Clears what an earlier call left, so that the error read afterwards belongs to this one.
  Error()->Set("", "");
  *out = SQL_NULL_HSTMT;
  const odbc_vector_t* v = Odbc();
  if (!v || !m_hdbc) return GXE_CF_FAIL;
  // Set before the statement is allocated, so that it holds for it. A refusal is logged and the
  // statement is run all the same.
  if (m_dbmsKind == GX_DBMS_SQLSERVER && !GXOdbcOk(v->SQLSetConnectOption(m_hdbc, 1202, 0)))
    Log(SQL_NULL_HSTMT, "Execute AllocStmt");
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  if (!GXOdbcOk(v->SQLAllocStmt(m_hdbc, &stmt))) {
    Log(SQL_NULL_HSTMT, "Execute AllocStmt");
    return GXE_CF_FAIL;
  }
  TraceExecute(sql);
  // Names the step that failed, null while all goes well. On success the caller owns the statement
  // in *out; on failure it is freed here and *out stays null.
  const char* failed = nullptr;
  if (!GXOdbcOk(v->SQLPrepare(stmt, (SQLCHAR*)sql, SQL_NTS))) failed = "Execute Prepare";
  if (!failed) failed = Run(stmt, params);
  if (!failed) {
    *out = stmt;
    return GX_OK;
  }
  // Logged before the statement is dropped, because its diagnostics go with the handle.
  if (*failed) Log(stmt, failed);
  if (!GXOdbcOk(v->SQLFreeStmt(stmt, SQL_DROP))) Log(SQL_NULL_HSTMT, "Execute FreeStmt");
  DSODBCLogNonODBCError(m_module, m_driver, 0x801B002F, 2, nullptr, GX_MSGARG_STRING, sql, GX_MSGARG_END);
  return GXE_CF_FAIL;
}

void GXDSODBCConn::TraceExecute(const char* sql) {
  if (SqlDebug())
    DSODBCLogNonODBCError(m_module, m_driver, 0x801B0057, 1, nullptr, GX_MSGARG_STRING, "Connection Execute",
                          GX_MSGARG_STRING, sql, GX_MSGARG_END);
}

// Binds and executes a prepared statement: null on success, else the step
// to log ("" when logged already).
const char* GXDSODBCConn::Run(SQLHSTMT stmt, GXDSODBCStmtParams* params) {
  const odbc_vector_t* v = Odbc();
  if (params && params->Bind(stmt) != GX_OK) return "";  // logged by the binder
  // An UPDATE or DELETE that touches no row can give SQL_NO_DATA here, which counts as success
  // below.
  SQLRETURN rc = v->SQLExecute(stmt);
  // The driver is waiting for parameter values that are sent after the call, such as long data.
  // PutData sends them, and once it succeeds the execution counts as done.
  if (rc == SQL_NEED_DATA && params && params->PutData(stmt) != GX_OK) return "";
  if (rc == SQL_NEED_DATA) rc = SQL_SUCCESS;
  // A notice (PostgreSQL's RAISE NOTICE) comes as success with information.
  if (GXOdbcOk(rc) || rc == SQL_NO_DATA) return nullptr;
  // The diagnostic has to be read here to see its native code: 100 counts as success. SQLError
  // uses up the record it returns, so the text just read is what gets logged, and "" tells the
  // caller not to log again.
  if (m_dbmsKind == GX_DBMS_INFORMIX) {
    SQLCHAR state[6] = "";
    SQLINTEGER native = 0;
    SQLCHAR message[512] = "";
    SQLSMALLINT length = 0;
    // With-info is a diagnostic too (its message cut to the buffer).
    if (GXOdbcOk(v->SQLError(m_module->Environment(m_driver), SQL_NULL_HDBC, stmt, state, &native, message,
                             sizeof message, &length))) {
      message[sizeof message - 1] = 0;
      if (native == 100) return nullptr;
      m_module->CheckConnection(m_driver, m_hdbc, reinterpret_cast<char*>(state));
      DSODBCLogError2(m_module, m_driver, "Execute Execute", (char*)state, native, (char*)message, rc, Error());
      return "";
    }
  }
  return "Execute Execute";
}

// Keeps one statement, apart from the store that TakeStatement uses. The same text run again skips
// allocation and preparation and binds the new parameters; another text replaces the statement.
HRESULT GXDSODBCConn::ExecuteKept(const std::string& sql, GXDSODBCStmtParams* params) {
  const odbc_vector_t* v = Odbc();
  if (!v || !m_hdbc) return GXE_CF_FAIL;
  if (m_kept.stmt != SQL_NULL_HSTMT && m_kept.sql == sql) {
    Error()->Set("", "");
    TraceExecute(sql.c_str());
    const char* failed = Run(m_kept.stmt, params);
    if (!failed) return GX_OK;
    if (*failed) Log(m_kept.stmt, failed);
    // Dropped after a failure, so the next call with this text prepares it afresh.
    DropKept();
    DSODBCLogNonODBCError(m_module, m_driver, 0x801B002F, 2, nullptr, GX_MSGARG_STRING, sql.c_str(), GX_MSGARG_END);
    return GXE_CF_FAIL;
  }
  DropKept();
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  if (HRESULT hr = Execute(sql.c_str(), &stmt, params); hr != GX_OK) return hr;
  // Stored once it has run well; from here m_kept owns the handle, and DropKept frees it.
  m_kept = {sql, stmt};
  return GX_OK;
}

// The caller owns the statement in *out, whether reused or new. When a kept one fails the failure
// is not logged here: the fresh Execute then succeeds or reports its own error.
HRESULT GXDSODBCConn::ExecuteCached(const char* sql, int64_t schema, SQLHSTMT* out) {
  if (std::optional<SQLHSTMT> kept = TakeStatement(sql, schema)) {
    // Only SQLite and PostgreSQL keep statements: SQL Server's cursor
    // option that Execute sets is not needed here.
    Error()->Set("", "");
    TraceExecute(sql);
    if (!Run(*kept, nullptr)) {
      *out = *kept;
      return GX_OK;
    }
    // A kept statement that no longer runs (the server refuses a plan made
    // for the old columns) is dropped, and the text prepared afresh.
    Odbc()->SQLFreeStmt(*kept, SQL_DROP);
  }
  return Execute(sql, out);
}

// Hands over a kept statement: it leaves the store, so no second caller can get it while it is in
// use, and the caller must free it or give it back through KeepStatement. A negative schema
// matches nothing. With a statement kept at version 7 and the schema now at 8, it is freed, the
// rest of the store is emptied, and the caller prepares anew.
std::optional<SQLHSTMT> GXDSODBCConn::TakeStatement(const std::string& text, int64_t schema) {
  std::optional<KeptStatement> kept = m_statements.Take(text);
  if (!kept) return std::nullopt;
  if (schema < 0 || kept->schema != schema) {
    // The schema changed since: every kept statement may describe old
    // columns, and all go.
    Odbc()->SQLFreeStmt(kept->handle, SQL_DROP);
    DropStatements();
    return std::nullopt;
  }
  m_module->Stats().statementsReused++;
  return kept->handle;
}

// Outside Checked mode the constant 0 makes every version equal, so TakeStatement finds no change.
int64_t GXDSODBCConn::SchemaVersion() {
  if (m_keeping != StatementKeeping::Checked) return 0;
  // The connection can serve several callers at once: its one schema
  // statement runs for one of them at a time.
  std::lock_guard<std::mutex> hold(m_schemaMutex);
  // The statement is passed by address and stays in m_schemaStmt between calls, until
  // DropSchemaStatement frees it.
  return GXOdbcSchemaVersion(Odbc(), m_hdbc, &m_schemaStmt);
}

// True means that the store has taken the handle. On false the caller still owns it and has to
// free it.
bool GXDSODBCConn::KeepStatement(const std::string& text, SQLHSTMT statement, int64_t schema) {
  const odbc_vector_t* v = Odbc();
  if (!v || !m_hdbc || m_keeping == StatementKeeping::Off || schema < 0 ||
      m_module->Config(m_driver).statementCacheSize == 0)
    return false;
  // An open cursor would block the next execution, so a statement that cannot be closed is not
  // kept.
  if (!GXOdbcOk(v->SQLFreeStmt(statement, SQL_CLOSE))) return false;
  // Column and parameter bindings hold addresses of the last user's buffers, which may be gone by
  // the next run; both are cleared before the statement is stored.
  v->SQLFreeStmt(statement, SQL_UNBIND);
  v->SQLFreeStmt(statement, SQL_RESET_PARAMS);
  m_statements.SetCapacity(m_module->Config(m_driver).statementCacheSize);
  // Put gives back whatever has no place. If that is the new statement itself, it was not stored
  // and stays with the caller; if it is an older one, it is freed here.
  if (std::optional<KeptStatement> out = m_statements.Put(text, {statement, schema})) {
    if (out->handle == statement) return false;
    v->SQLFreeStmt(out->handle, SQL_DROP);
  }
  return true;
}

// TakeAll empties the store as it hands the entries out, so a second call, as in the destructor
// after CloseConn, frees nothing twice.
void GXDSODBCConn::DropStatements() {
  const odbc_vector_t* v = Odbc();
  for (const KeptStatement& kept : m_statements.TakeAll())
    if (v) v->SQLFreeStmt(kept.handle, SQL_DROP);
}

void GXDSODBCConn::DropSchemaStatement() {
  // The same lock as in SchemaVersion, so the statement is not freed while another caller is
  // running it. SchemaVersion must not call this while it holds the lock.
  std::lock_guard<std::mutex> hold(m_schemaMutex);
  if (m_schemaStmt == SQL_NULL_HSTMT) return;
  if (const odbc_vector_t* v = Odbc()) v->SQLFreeStmt(m_schemaStmt, SQL_DROP);
  m_schemaStmt = SQL_NULL_HSTMT;
}

void GXDSODBCConn::DropKept() {
  if (m_kept.stmt == SQL_NULL_HSTMT) return;
  if (const odbc_vector_t* v = Odbc()) v->SQLFreeStmt(m_kept.stmt, SQL_DROP);
  m_kept = {};
}

// Writes the query's text, ready for the driver, into the caller's buffer. The untranslated text
// in sql is the key under which its translation is remembered.
HRESULT GXDSODBCConn::QueryToString(IGXQuery* query, char* text, size_t capacity) {
  if (!query || !text || capacity == 0) return GXE_POINTER;
  text[0] = 0;
  std::string sql;
  if (HRESULT hr = GXDSODBCBuildQueryText(query, &sql); hr != GX_OK) return hr;
  // One byte is needed for the terminator: with a capacity of 100, a text of 99 characters fits
  // and one of 100 is refused.
  if (sql.size() >= capacity) {
    DSODBCLogNonODBCError(m_module, m_driver, 0x801B002F, 2, Error(), GX_MSGARG_STRING, "query text too long",
                          GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  // Copied before translation, because the parser both reads and writes this buffer and the plain
  // text must stand when no translation is made.
  std::memcpy(text, sql.c_str(), sql.size() + 1);
  if (m_module->Config(m_driver).enableSQLParser) {
    // A text translated before on this connection (same database, same
    // version) is not translated again.
    if (std::optional<std::string> done = m_translations.Take(sql)) {
      // A remembered translation that is too long for this caller's buffer is passed over, and the
      // parser is asked again.
      if (done->size() < capacity) {
        std::memcpy(text, done->c_str(), done->size() + 1);
        // Put back at once, since Take hands the entry over and the next query with this text
        // should find it.
        m_translations.Put(sql, std::move(*done));
        return GX_OK;
      }
    }
    if (GXPtr<IGXSQLParser> parser = m_module->SQLParser()) {
      // The parser takes writable pointers, so it gets copies and the members stay as they are.
      std::string name = m_dbmsName, version = m_dbmsVersion;
      // A translation that fails (or would not fit) leaves the text as it
      // was; one whose outer joins would select other rows is refused.
      if (parser->TavoSQLToNativeSQL(name.data(), version.data(), text, text, static_cast<unsigned long>(capacity - 1)) ==
          GXE_SQLPARSER_NOREWRITE) {
        DSODBCLogNonODBCError(m_module, m_driver, 0x801B002F, 2, Error(), GX_MSGARG_STRING,
                              (std::string("outer joins cannot be written for this database: ") + text).c_str(),
                              GX_MSGARG_END);
        return GXE_NOTAVAILABLE;
      }
      m_translations.SetCapacity(m_module->Config(m_driver).statementCacheSize);
      // The text is remembered even when the parser failed and left it unchanged, so the same
      // attempt is not repeated for each run.
      m_translations.Put(sql, std::string(text));
    }
  }
  return GX_OK;
}

HRESULT GXDSODBCConn::ExecuteQuery(unsigned long flags, IGXQuery* query, IGXTrans* trans, IGXValList* properties,
                                   IGXResultSet** out) {
  Error()->Set("", "");
  if (!query || !out) return GXE_POINTER;
  *out = nullptr;
  GXDSODBCRowBufferProps rows = GXDSODBCParseProps(properties);
  // The flag can turn buffering on over the properties, but its absence does not turn it off.
  if (flags & GX_DA_BUFFER_ROWS) rows.buffering = true;
  // Done before anything is sent to the database, so that a failed registration runs no statement.
  if (m_module->RegisterTrans(m_driver, trans, this) != GX_OK) {
    DSODBCLogNonODBCError(m_module, m_driver, 0x801B0020, 2, Error(), GX_MSGARG_STRING, "ExecuteQuery",
                          GX_MSGARG_END);
    return GXE_NOTAVAILABLE;
  }
  std::unique_ptr<char[]> text(new (std::nothrow) char[GX_ODBC_QUERY_TEXT_SIZE]);
  if (!text) return GXE_OUTOFMEMORY;
  if (HRESULT hr = QueryToString(query, text.get(), GX_ODBC_QUERY_TEXT_SIZE); hr != GX_OK) return hr;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  // Read before the statement runs. If the schema changes in between, the statement carries the
  // older version and is refused at its next reuse; read afterwards, an outdated statement could
  // pass as current.
  const int64_t schema = SchemaVersion();
  if (HRESULT hr = ExecuteCached(text.get(), schema, &stmt); hr != GX_OK) return hr;
  if (properties) {
    // Set only when the caller gave a list and the driver reports a count; a failure here does not
    // fail the query.
    SQLLEN count = 0;
    if (Odbc()->SQLRowCount(stmt, &count) == SQL_SUCCESS)
      GXSetValListInt(properties, "UPDATE_COUNT", static_cast<int32_t>(count));
  }
  // From here the GXhstmt owns the statement. It gets the text and version too, which are what
  // KeepStatement needs. If it cannot be created, nobody owns the statement and it is dropped by
  // hand.
  GXPtr<GXhstmt> handle = GXPtr<GXhstmt>::Adopt(new (std::nothrow) GXhstmt(stmt, m_module, this, text.get(), schema));
  if (!handle) {
    Odbc()->SQLFreeStmt(stmt, SQL_DROP);
    return GXE_OUTOFMEMORY;
  }
  GXPtr<GXDSODBCResultSet> rs = GXPtr<GXDSODBCResultSet>::Adopt(
      new (std::nothrow) GXDSODBCResultSet(this, m_module, handle.get(), rows, true));
  if (!rs) return GXE_OUTOFMEMORY;
  handle.reset();
  m_module->Stats().queriesRun++;
  // The first row is fetched before the result set is handed out. No rows is not an error: the
  // caller gets an empty result set. On another failure rs is released on return and *out stays
  // null.
  const HRESULT hr = rs->FetchNext();
  if (hr != GX_OK && hr != GX_DA_NOMOREROWS) return hr;
  *out = rs.detach();
  return GX_OK;
}

// Runs a text that has no parameters and whose results nobody reads. The statement is freed
// whether it succeeds or not, and context starts each log entry so that the operation can be told
// from it.
HRESULT GXDSODBCConn::ExecDirect(const std::string& sql, const char* context) {
  const odbc_vector_t* v = Odbc();
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  if (!v || !GXOdbcOk(v->SQLAllocStmt(m_hdbc, &stmt))) {
    Log(SQL_NULL_HSTMT, (std::string(context) + " GetNext AllocStmt").c_str());
    return GXE_NOTAVAILABLE;
  }
  if (SqlDebug())
    DSODBCLogNonODBCError(m_module, m_driver, 0x801B0057, 1, nullptr, GX_MSGARG_STRING,
                          (std::string(context) + " ExecDirect").c_str(), GX_MSGARG_STRING, sql.c_str(),
                          GX_MSGARG_END);
  HRESULT hr = GX_OK;
  if (!GXOdbcOk(v->SQLExecDirect(stmt, (SQLCHAR*)sql.c_str(), static_cast<SQLINTEGER>(sql.size())))) {
    Log(stmt, (std::string(context) + " SQLExecDirect").c_str());
    hr = GXE_NOTAVAILABLE;
  }
  if (!GXOdbcOk(v->SQLFreeStmt(stmt, SQL_DROP))) Log(SQL_NULL_HSTMT, (std::string(context) + " FreeStmt").c_str());
  return hr;
}

// --- Connection operations ----------------------------------------------------

HRESULT GXDSODBCConn::SetConnProps(IGXValList* properties) {
  // Without a cache entry there is nothing to tune, and the call succeeds without doing anything.
  if (!properties || !m_entry.item) return GX_OK;
  auto* item = static_cast<GXDSODBCModule::CacheItem*>(m_entry.item);
  for (const char* name : {"cache_free_entries", "cache_alloc_size"}) {
    int32_t value = 0;
    if (GXGetValListInt(properties, name, &value) != GX_OK) continue;
    // The entry belongs to the connection cache, so its thresholds are changed under the cache's
    // lock. A property missing from the list leaves its threshold alone.
    auto hold = m_module->ConnCache().Hold();
    item->SetThreshold(name, static_cast<uint32_t>(value));
  }
  return GX_OK;
}

HRESULT GXDSODBCConn::GetConnInfo(IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = GXCreateValList();
  if (!*out) {
    DSODBCLogNonODBCError(m_module, m_driver, GXM_ODBC_NOVALLIST, 4, Error(), GX_MSGARG_END);
    return GXE_OUTOFMEMORY;
  }
  GXSetValListInt(*out, "INTERNAL_DRVID", m_driver);
  return GX_OK;
}

HRESULT GXDSODBCConn::GetTable(const char* name, IGXTable** out) { return GXDSODBCGetTable(this, name, out); }

// Gives the names of tables and views under the keys "1", "2" and so on, without gaps: three
// tables give "1" to "3". On failure the partly filled list is released and *out stays null.
HRESULT GXDSODBCConn::GetTables(const char* qualifier, const char* owner, const char* pattern, IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXPtr<IGXValList> list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) return GXE_OUTOFMEMORY;
  const odbc_vector_t* v = Odbc();
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  if (!v || !GXOdbcOk(v->SQLAllocStmt(m_hdbc, &stmt))) {
    Log(SQL_NULL_HSTMT, "GetTables AllocStmt");
    return GXE_CF_FAIL;
  }
  auto text = [](const char* s) { return (SQLCHAR*)s; };
  // A null argument goes in with length 0, which leaves that part of the search unrestricted.
  SQLRETURN rc = v->SQLTables(stmt, text(qualifier), qualifier ? SQL_NTS : 0, text(owner), owner ? SQL_NTS : 0,
                              text(pattern), pattern ? SQL_NTS : 0, (SQLCHAR*)"TABLE,VIEW", SQL_NTS);
  bool good = GXOdbcOk(rc);
  if (!good) Log(stmt, "GetTables");
  for (int n = 1; good; ++n) {
    rc = v->SQLFetch(stmt);
    if (rc != SQL_SUCCESS) {
      good = rc == SQL_NO_DATA || rc == SQL_SUCCESS_WITH_INFO;
      break;
    }
    char name[256] = "";
    SQLLEN length = 0;
    // Column 3 of the SQLTables result is the table's name. One too long for the buffer is cut,
    // which still counts as success.
    if (!GXOdbcOk(v->SQLGetData(stmt, 3, SQL_C_CHAR, name, sizeof name, &length))) {
      Log(stmt, "GetTables SQLGetData");
      good = false;
      break;
    }
    GXSetValListString(list.get(), std::to_string(n).c_str(), name);
  }
  if (!GXOdbcOk(v->SQLFreeStmt(stmt, SQL_DROP))) Log(SQL_NULL_HSTMT, good ? "GetTables FreeStmt (1)" : "GetTables FreeStmt (2)");
  if (!good) return GXE_CF_FAIL;
  *out = list.detach();
  return GX_OK;
}

// Prepares without executing; that is left to the object returned. Errors met before it exists
// leave *out null.
HRESULT GXDSODBCConn::PrepareQuery(unsigned long, IGXQuery* query, IGXTrans* trans, IGXValList*,
                                   IGXPreparedQuery** out) {
  if (!query || !out) return GXE_POINTER;
  *out = nullptr;
  if (m_module->RegisterTrans(m_driver, trans, this) != GX_OK) {
    DSODBCLogNonODBCError(m_module, m_driver, 0x801B0020, 2, Error(), GX_MSGARG_STRING, "PrepareQuery",
                          GX_MSGARG_END);
    return GXE_CF_FAIL;
  }
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[GX_ODBC_QUERY_TEXT_SIZE]);
  if (!buffer) return GXE_OUTOFMEMORY;
  if (HRESULT hr = QueryToString(query, buffer.get(), GX_ODBC_QUERY_TEXT_SIZE); hr != GX_OK) return hr;
  // ResolveODBCParams may change the text, so the search for a kept statement, the preparation and
  // the GXhstmt all use the text as it is afterwards. Using the earlier text for one of them would
  // make the keys differ.
  std::string text = buffer.get();
  GXPtr<IGXValList> names;
  if (ResolveODBCParams(&text, names.put()) != GX_OK) {
    Log(SQL_NULL_HSTMT, "ResolveODBCParams");
    return GXE_CF_FAIL;
  }
  const odbc_vector_t* v = Odbc();
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  const int64_t schema = SchemaVersion();
  if (std::optional<SQLHSTMT> kept = TakeStatement(text, schema)) {
    // Prepared already, so both allocation and SQLPrepare are skipped.
    stmt = *kept;
  } else {
    if (!v || !GXOdbcOk(v->SQLAllocStmt(m_hdbc, &stmt))) {
      Log(SQL_NULL_HSTMT, "AllocStmt");
      return GXE_CF_FAIL;
    }
    if (SqlDebug())
      DSODBCLogNonODBCError(m_module, m_driver, 0x801B0057, 1, nullptr, GX_MSGARG_STRING, "PrepareQuery Prepare",
                            GX_MSGARG_STRING, text.c_str(), GX_MSGARG_END);
    if (!GXOdbcOk(v->SQLPrepare(stmt, (SQLCHAR*)text.c_str(), SQL_NTS))) {
      Log(stmt, "Prepare");
      DSODBCLogNonODBCError(m_module, m_driver, 0x801B0030, 2, nullptr, GX_MSGARG_STRING, text.c_str(),
                            GX_MSGARG_END);
      v->SQLFreeStmt(stmt, SQL_DROP);
      return GXE_CF_FAIL;
    }
  }
  // Owns the statement from here, so a failure to create the prepared query below needs no freeing
  // by hand.
  GXPtr<GXhstmt> handle = GXPtr<GXhstmt>::Adopt(new (std::nothrow) GXhstmt(stmt, m_module, this, text, schema));
  if (!handle) {
    v->SQLFreeStmt(stmt, SQL_DROP);
    return GXE_OUTOFMEMORY;
  }
  auto* prepared = new (std::nothrow) GXDSODBCPreparedQuery(m_module, this, handle.get(), text, names.get());
  if (!prepared) return GXE_OUTOFMEMORY;
  *out = prepared;
  return GX_OK;
}

HRESULT GXDSODBCConn::PrepareCall(unsigned long, IGXQuery* query, IGXTrans* trans, IGXValList*,
                                  IGXCallableStmt** out) {
  return GXDSODBCPrepareCall(this, query, trans, out);
}

// A second call finds m_hdbc null and succeeds at once. A failed disconnect does not stop the
// rest: the handle is still freed and forgotten, and the error is returned at the end.
HRESULT GXDSODBCConn::CloseConn(unsigned long) {
  if (!m_hdbc) return GX_OK;
  DropKept();
  DropStatements();
  DropSchemaStatement();
  HRESULT hr = GX_OK;
  if (const odbc_vector_t* v = Odbc()) {
    if (!GXOdbcOk(v->SQLDisconnect(m_hdbc))) {
      Log(SQL_NULL_HSTMT, "CloseConn SQLDisconnect");
      hr = GXE_NOTAVAILABLE;
    }
    if (!GXOdbcOk(v->SQLFreeConnect(m_hdbc))) {
      Log(SQL_NULL_HSTMT, "CloseConn SQLFreeConnect");
      hr = GXE_NOTAVAILABLE;
    }
  }
  // The module is given the old handle value, so this comes before m_hdbc is cleared. Once it is
  // null, Execute and KeepStatement refuse and the destructor skips the disconnect.
  m_module->Closed(m_hdbc);
  m_hdbc = SQL_NULL_HDBC;
  m_entry.MarkDead();  // closed: never handed out of the cache again
  return hr;
}

// --- Triggers ---------------------------------------------------------------

HRESULT GXDSODBCConn::CreateTrigger(const char* table, const char* name, const char* rowClause,
                                    const char* eventClause, const char* body) {
  // The text depends on m_dbmsKind. When none can be made for this database, the refusal is
  // returned and nothing is sent.
  std::string sql;
  if (HRESULT hr = GXDSODBCTriggerSql(m_dbmsKind, GX_TRIGGER_CREATE, table, name, rowClause, eventClause, body, &sql);
      hr != GX_OK)
    return GXDSODBCTriggerRefused(m_module, m_driver, Error(), hr, GX_TRIGGER_CREATE);
  return ExecDirect(sql, "CreateTrigger");
}

// Enabling, disabling and dropping need just the table and the trigger's name, so the clauses and
// the body go in as null.
HRESULT GXDSODBCConn::EnableTrigger(const char* table, const char* name) {
  std::string sql;
  if (HRESULT hr = GXDSODBCTriggerSql(m_dbmsKind, GX_TRIGGER_ENABLE, table, name, nullptr, nullptr, nullptr, &sql);
      hr != GX_OK)
    return GXDSODBCTriggerRefused(m_module, m_driver, Error(), hr, GX_TRIGGER_ENABLE);
  return ExecDirect(sql, "EnableTrigger");
}

HRESULT GXDSODBCConn::DisableTrigger(const char* table, const char* name) {
  std::string sql;
  if (HRESULT hr = GXDSODBCTriggerSql(m_dbmsKind, GX_TRIGGER_DISABLE, table, name, nullptr, nullptr, nullptr, &sql);
      hr != GX_OK)
    return GXDSODBCTriggerRefused(m_module, m_driver, Error(), hr, GX_TRIGGER_DISABLE);
  return ExecDirect(sql, "DisableTrigger");
}

HRESULT GXDSODBCConn::DropTrigger(const char* table, const char* name) {
  std::string sql;
  if (HRESULT hr = GXDSODBCTriggerSql(m_dbmsKind, GX_TRIGGER_DROP, table, name, nullptr, nullptr, nullptr, &sql);
      hr != GX_OK)
    return GXDSODBCTriggerRefused(m_module, m_driver, Error(), hr, GX_TRIGGER_DROP);
  // A failure in the database comes back as GXE_NOTAVAILABLE, whatever its cause; the details are
  // in the log entry made by ExecDirect.
  return ExecDirect(sql, "DropTrigger");
}
