/*
 * Wraps one SQLite handle as a data connection: a query object is turned into SQL text by
 * QueryText, and the text is run to its end by the result set, which reports failures back into
 * this object's error. Open is the way in; it records a refusal in the caller's error object, as
 * no connection exists yet to hold it. The handle lives from Open until the last Release, and
 * CloseConn does not end it.
 */
#include "sqlite_conn.h"

#include <new>

#include "gx/value.h"
#include "sqlite_result_set.h"
#include "sqlite_table.h"

namespace gx::testdriver {
namespace {

// Calls the given getter and copies its text up to the first zero byte. A failing getter, a
// missing buffer and a null address all read as empty text, so callers test just for empty.
std::string Clause(IGXQuery* query, HRESULT (IGXQuery::*get)(IGXBuffer**)) {
  IGXBuffer* buffer = nullptr;
  if ((query->*get)(&buffer) != GX_OK || !buffer) return {};
  // Adopt takes over the reference the getter gave, so the buffer is released when this function
  // returns.
  auto text = GXPtr<IGXBuffer>::Adopt(buffer);
  const char* p = reinterpret_cast<const char*>(text->GetAddress());
  return p ? std::string(p) : std::string();
}

const char* Property(IGXValList* properties, const char* name) {
  const char* text = nullptr;
  return properties && GXGetValListString(properties, name, &text) == GX_OK ? text : nullptr;
}

}  // namespace

std::string QueryText(IGXQuery* query) {
  const std::string join = Clause(query, &IGXQuery::GetJoin);
  std::string sql = Clause(query, &IGXQuery::GetSQL);
  // SQL text wins over the separate clauses. "SELECT a FROM t" with the join "a=1" becomes "SELECT
  // * FROM (SELECT a FROM t) WHERE a=1".
  if (!sql.empty()) return join.empty() ? sql : "SELECT * FROM (" + sql + ") WHERE " + join;
  const std::string tables = Clause(query, &IGXQuery::GetTables);
  if (tables.empty()) return {};
  std::string fields = Clause(query, &IGXQuery::GetFields);
  sql = "SELECT " + (fields.empty() ? std::string("*") : fields) + " FROM " + tables;
  const std::string where = Clause(query, &IGXQuery::GetWhere);
  // The parentheses keep an OR within either text from spilling over the AND: "a=1 OR b=2" with
  // "a=c" gives "(a=1 OR b=2) AND (a=c)". When just one is filled, where + join is simply that
  // one, as the other is empty.
  if (!where.empty() && !join.empty())
    sql += " WHERE (" + where + ") AND (" + join + ")";
  else if (!where.empty() || !join.empty())
    sql += " WHERE " + where + join;
  // The array follows the order SQL demands of these clauses; empty ones are left out.
  for (auto [keyword, get] : {std::pair{" GROUP BY ", &IGXQuery::GetGroupBy},
                              std::pair{" HAVING ", &IGXQuery::GetHaving},
                              std::pair{" ORDER BY ", &IGXQuery::GetOrderBy}}) {
    std::string text = Clause(query, get);
    if (!text.empty()) sql += keyword + text;
  }
  return sql;
}

// error and out must not be null: both are used unchecked. *out stays null on every failure.
HRESULT GXTestSqliteConn::Open(unsigned long driverId, IGXValList* properties, ErrorFace* error,
                               IGXDataConn** out) {
  *out = nullptr;
  // Tested before "DB" is read, so a refused connection never creates or opens a database file.
  const char* fail = Property(properties, "FAIL");
  if (fail && std::string(fail) == "connect") return error->Fail(GXE_NOTAVAILABLE, "08001", "connection refused");
  const char* file = Property(properties, "DB");
  if (!file || !*file) return error->Fail(GXE_NOTAVAILABLE, "08001", "no DB property");
  sqlite3* db = nullptr;
  // NOMUTEX drops SQLite's own locking per handle, so a connection must not be used by two threads
  // at the same time.
  if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    // The message belongs to the handle, so it is kept before the close. SQLite usually gives a
    // handle even when opening fails, and it must be closed; closing null does nothing.
    HRESULT hr = error->Fail(GXE_NOTAVAILABLE, "08001", db ? sqlite3_errmsg(db) : "cannot open");
    sqlite3_close(db);
    return hr;
  }
  // A locked database is retried for up to 5000 ms before a statement fails as busy.
  sqlite3_busy_timeout(db, 5000);
  auto* conn = new (std::nothrow) GXTestSqliteConn(db, driverId, properties);
  // No object took over the handle, so it is closed here.
  if (!conn) {
    sqlite3_close(db);
    return GXE_OUTOFMEMORY;
  }
  *out = conn;
  return GX_OK;
}

GXTestSqliteConn::GXTestSqliteConn(sqlite3* db, unsigned long driverId, IGXValList* properties)
    : m_db(db), m_driverId(driverId), m_properties(GXPtr<IGXValList>::Share(properties)) {
  // connections only grows, while alive drops again in the destructor; the two differ by the
  // connections already destroyed.
  Count().connections++;
  Count().alive++;
}

GXTestSqliteConn::~GXTestSqliteConn() {
  // sqlite3_close refuses while statements are open, so code that prepares on this handle must
  // finalize before the connection goes.
  sqlite3_close(m_db);
  Count().alive--;
}

HRESULT GXTestSqliteConn::QueryInterface(const GUID& iid, void** out) {
  // With two interface bases, each entry names the base whose pointer is handed out; IUnknown is
  // answered through IGXDataConn every time, which keeps the object's identity stable.
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXDataConn*>(this)},
                       {&IID_IGXObject, static_cast<IGXDataConn*>(this)},
                       {&IID_IGXDataConn, static_cast<IGXDataConn*>(this)},
                       {&IID_IGXError, static_cast<IGXError*>(this)}});
}

unsigned long GXTestSqliteConn::Release() {
  // The count is kept in a local because m_ref is gone after the delete.
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXTestSqliteConn::Run(const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return GX_OK;
  // The message copy is not needed: FailSqlite takes the error from the handle.
  sqlite3_free(message);
  return FailSqlite(m_db);
}

HRESULT GXTestSqliteConn::SetConnProps(IGXValList* properties) {
  m_properties = GXPtr<IGXValList>::Share(properties);
  return GX_OK;
}

HRESULT GXTestSqliteConn::GetConnProps(IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = GXPtr<IGXValList>(m_properties).detach();
  return GX_OK;
}

HRESULT GXTestSqliteConn::GetDriver(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = m_driverId;
  return GX_OK;
}

HRESULT GXTestSqliteConn::GetConnInfo(IGXValList** out) { return GetConnProps(out); }

HRESULT GXTestSqliteConn::GetTable(const char* name, IGXTable** out) {
  if (!out || !name) return GXE_POINTER;
  return GXTestSqliteTable::Open(this, name, out);
}

// The qualifier and owner are ignored. Names of tables and views come back as strings under the
// keys "1", "2" and so on.
HRESULT GXTestSqliteConn::GetTables(const char*, const char*, const char* pattern, IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(m_db, "SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name LIKE ?1",
                         -1, &stmt, nullptr) != SQLITE_OK)
    return FailSqlite(m_db);
  // A null or empty pattern becomes "%", which matches every name.
  sqlite3_bind_text(stmt, 1, pattern && *pattern ? pattern : "%", -1, SQLITE_TRANSIENT);
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  int n = 0;
  while (list && sqlite3_step(stmt) == SQLITE_ROW)
    GXSetValListString(list.get(), std::to_string(++n).c_str(),
                       reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  if (!list) return GXE_OUTOFMEMORY;
  *out = list.detach();
  return GX_OK;
}

HRESULT GXTestSqliteConn::ExecuteQuery(unsigned long, IGXQuery* query, IGXTrans*, IGXValList*,
                                       IGXResultSet** out) {
  if (!out || !query) return GXE_POINTER;
  *out = nullptr;
  std::string sql = QueryText(query);
  if (sql.empty()) return Fail(GXE_NOTAVAILABLE, "42000", "the query names no table");
  // Cleared before the run, so an error found afterwards belongs to this statement.
  ClearError();
  return GXTestSqliteResultSet::Run(m_db, sql, this, out);
}

HRESULT GXTestSqliteConn::PrepareQuery(unsigned long, IGXQuery*, IGXTrans*, IGXValList*,
                                       IGXPreparedQuery** out) {
  if (out) *out = nullptr;
  return Fail(GXE_NOTAVAILABLE, "IM001", "prepared queries are not supported");
}

HRESULT GXTestSqliteConn::CloseConn(unsigned long) { return GX_OK; }

HRESULT GXTestSqliteConn::PrepareCall(unsigned long, IGXQuery*, IGXTrans*, IGXValList*, IGXCallableStmt** out) {
  if (out) *out = nullptr;
  return Fail(GXE_NOTAVAILABLE, "IM001", "stored procedures are not supported");
}

HRESULT GXTestSqliteConn::CreateTrigger(const char*, const char*, const char*, const char*, const char*) {
  return Fail(GXE_NOTAVAILABLE, "IM001", "triggers are not supported");
}

// The three calls below borrow CreateTrigger for its refusal; the arguments are not read.
HRESULT GXTestSqliteConn::EnableTrigger(const char*, const char*) { return CreateTrigger(0, 0, 0, 0, 0); }
HRESULT GXTestSqliteConn::DisableTrigger(const char*, const char*) { return CreateTrigger(0, 0, 0, 0, 0); }
HRESULT GXTestSqliteConn::DropTrigger(const char*, const char*) { return CreateTrigger(0, 0, 0, 0, 0); }
HRESULT GXTestSqliteConn::ReserveResource(unsigned long, IGXValList*) { return GX_OK; }
HRESULT GXTestSqliteConn::FreeResource(unsigned long, IGXValList*) { return GX_OK; }

}  // namespace gx::testdriver
