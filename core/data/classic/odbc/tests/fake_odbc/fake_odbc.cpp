// A scripted ODBC library for what no real driver shows: data source lists
// with empty names, chosen SQLSTATE and native error pairs, DBMS names, and
// (through the build's variants) entry points left out.
//
// The tests open the same file with dlopen and set the script with
// GXFakeOdbcScript(key, value):
//   "datasources"  names separated by ',' ("a,,b": a, an empty name, b)
//   "datasources.end"  the code after the last name (default 100)
//   "allocenv"     the code SQLAllocEnv answers (default 0)
//   "freeenv"      the code SQLFreeEnv answers (default 0)
//   "error"        "SQLSTATE,native,message": SQLError's one diagnostic
//   "error.rc"     the code SQLError answers (default 0)
//   "dbms"         SQL_DBMS_NAME of SQLGetInfo; "dbmsver" SQL_DBMS_VER
//   "quote"        SQL_IDENTIFIER_QUOTE_CHAR; "quote.rc" the code instead
//   "connect.rc"   the code SQLConnect answers (default 0)
//   "execdirect.rc"  the code SQLExecDirect answers; the text it ran is
//                  kept under "last.sql" and appended to "sql.log" (one a line)
//   "info.<n>"     any other SQLGetInfo answer of information type n: text
//                  into a text buffer, else a number of the buffer's width
//                  (2 or 4 bytes); types without a script fail
//   "prepare.rc", "execute.rc"  the codes SQLPrepare and SQLExecute answer
//                  (default 0); the text prepared is kept under "last.prepared"
//   "resultcols"   the column count SQLNumResultCols gives (default 0)
//   "setconnectoption.rc", "transact.rc", "bindparameter.rc"  the codes of those
//                  calls (default -1); a parameter bound for data at execution
//                  makes SQLExecute answer SQL_NEED_DATA and SQLParamData hand
//                  out its token; its announced length is kept under
//                  "bind.<n>.atexec", each SQLPutData's length in "putdata.lengths";
//                  a bound parameter's direction under "bind.<n>.dir", a text's
//                  bytes under "bind.<n>.text"
//   "procedurecolumns.rc"  SQLProcedureColumns' code (default -1; 0 gives no rows)
//   "procedures.rc"  SQLProcedures' code (default -1); on 0 its one row is
//                  the procedure asked for when "procedures" lists it (',' between)
//   "dictionary"   rows of the ALL_ARGUMENTS query: TYPE/IN_OUT, separated by commas
// Result sets and counts (each refused, as before, when not scripted):
//   "column.<n>"   "name,sqltype" of result column n for SQLDescribeCol
//   "colattr.<n>.<attribute>"  SQLColAttributes' number (or text) for column
//                  n; "colattr.rc" the code it answers then (default 0)
//   "functions.<id>"  SQLGetFunctions' answer for function id
//   "bindcol.rc", "fetch.rc", "extendedfetch.rc"  the codes of those calls
//   "rowcounts"    SQLRowCount's answers in turn, separated by commas
//   "moreresults"  how many times SQLMoreResults answers success before
//                  SQL_NO_DATA
//   "setstmtoption.rc"  SQLSetStmtOption's code (default -1)
//   "columns.rc"   SQLColumns' code (default -1); its texts kept under "columns.args"
//   "cursorname"   the name SQLGetCursorName gives (refused when not scripted)
//   "bind.<n>.types"  "ctype,sqltype,size,digits,bufferlength,indicator" of
//                  parameter n's binding; "bind.<n>.when" a date, time or
//                  timestamp value's fields as text
//   "paramoptions.rc"  SQLParamOptions' code (default -1); each array size
//                  it took is appended to "paramoptions.log" (',' after each)
// A small sequence model: "SELECT s.NEXTVAL FROM DUAL" counts from 1;
// "SELECT MAX(c) FROM t ..." gives one row
// with the largest number inserted into t (NULL before the first), which
// SQLFetch and SQLGetData (as an unsigned number) read; "INSERT INTO t ...
// VALUES (n...)" records n; "table.<t>" holds t's numbers, ',' after each.
// GXFakeOdbcReset() clears the script; GXFakeOdbcCount(name) tells how often
// an entry point was called.
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#define FAKE_API extern "C" __attribute__((visibility("default")))

namespace {

struct Script {
  std::mutex mutex;
  std::map<std::string, std::string> values;
  std::map<std::string, long> calls;
};

Script& S() {
  static Script s;
  return s;
}

std::string Get(const std::string& key, const std::string& def = "") {
  std::lock_guard hold(S().mutex);
  auto it = S().values.find(key);
  return it == S().values.end() ? def : it->second;
}

bool Has(const std::string& key) {
  std::lock_guard hold(S().mutex);
  return S().values.count(key) != 0;
}

SQLRETURN Code(const std::string& key, SQLRETURN def) {
  std::string v = Get(key);
  return v.empty() ? def : static_cast<SQLRETURN>(std::atoi(v.c_str()));
}

void Count(const char* name) {
  std::lock_guard hold(S().mutex);
  S().calls[name]++;
}

std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, by)) parts.push_back(part);
  if (!text.empty() && text.back() == by) parts.emplace_back();
  return parts;
}

void CopyText(const std::string& text, SQLCHAR* out, SQLSMALLINT size, SQLSMALLINT* length) {
  if (length) *length = static_cast<SQLSMALLINT>(text.size());
  if (!out || size <= 0) return;
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

struct Env {
  size_t nextSource = 0;
};

struct Dbc {
  bool connected = false;
};

}  // namespace

static std::map<std::string, std::vector<unsigned long>>& Tables();
static std::map<std::string, unsigned long>& Increments();

FAKE_API void GXFakeOdbcScript(const char* key, const char* value) {
  std::lock_guard hold(S().mutex);
  S().values[key] = value ? value : "";
}

FAKE_API void GXFakeOdbcReset() {
  std::lock_guard hold(S().mutex);
  S().values.clear();
  S().calls.clear();
  Tables().clear();
  Increments().clear();
}

FAKE_API long GXFakeOdbcCount(const char* name) {
  std::lock_guard hold(S().mutex);
  return S().calls[name];
}

FAKE_API SQLRETURN SQLAllocEnv(SQLHENV* env) {
  Count("SQLAllocEnv");
  SQLRETURN rc = Code("allocenv", SQL_SUCCESS);
  *env = rc == SQL_SUCCESS ? new Env : nullptr;
  return rc;
}

FAKE_API SQLRETURN SQLFreeEnv(SQLHENV env) {
  Count("SQLFreeEnv");
  delete static_cast<Env*>(env);
  return Code("freeenv", SQL_SUCCESS);
}

FAKE_API SQLRETURN SQLDataSources(SQLHENV env, SQLUSMALLINT direction, SQLCHAR* name, SQLSMALLINT nameSize,
                                  SQLSMALLINT* nameLength, SQLCHAR* description, SQLSMALLINT descriptionSize,
                                  SQLSMALLINT* descriptionLength) {
  Count("SQLDataSources");
  auto* e = static_cast<Env*>(env);
  if (direction == SQL_FETCH_FIRST) e->nextSource = 0;
  std::vector<std::string> names = Split(Get("datasources"), ',');
  if (e->nextSource >= names.size()) return Code("datasources.end", SQL_NO_DATA);
  const std::string& n = names[e->nextSource++];
  CopyText(n, name, nameSize, nameLength);
  CopyText("fake " + n, description, descriptionSize, descriptionLength);
  return SQL_SUCCESS;
}

FAKE_API SQLRETURN SQLError(SQLHENV, SQLHDBC, SQLHSTMT, SQLCHAR* sqlstate, SQLINTEGER* native, SQLCHAR* message,
                            SQLSMALLINT size, SQLSMALLINT* length) {
  Count("SQLError");
  SQLRETURN rc = Code("error.rc", SQL_SUCCESS);
  if (rc != SQL_SUCCESS) return rc;
  std::vector<std::string> parts = Split(Get("error", "S1000,-1,general error"), ',');
  parts.resize(3);
  CopyText(parts[0].substr(0, 5), sqlstate, 6, nullptr);
  *native = std::atoi(parts[1].c_str());
  CopyText(parts[2], message, size, length);
  return SQL_SUCCESS;
}

FAKE_API SQLRETURN SQLAllocConnect(SQLHENV, SQLHDBC* dbc) {
  Count("SQLAllocConnect");
  *dbc = new Dbc;
  return SQL_SUCCESS;
}

FAKE_API SQLRETURN SQLFreeConnect(SQLHDBC dbc) {
  Count("SQLFreeConnect");
  delete static_cast<Dbc*>(dbc);
  return SQL_SUCCESS;
}

FAKE_API SQLRETURN SQLConnect(SQLHDBC dbc, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT) {
  Count("SQLConnect");
  SQLRETURN rc = Code("connect.rc", SQL_SUCCESS);
  if (rc == SQL_SUCCESS) static_cast<Dbc*>(dbc)->connected = true;
  return rc;
}

FAKE_API SQLRETURN SQLDisconnect(SQLHDBC dbc) {
  Count("SQLDisconnect");
  static_cast<Dbc*>(dbc)->connected = false;
  return SQL_SUCCESS;
}

FAKE_API SQLRETURN SQLGetInfo(SQLHDBC, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT size, SQLSMALLINT* length) {
  Count("SQLGetInfo");
  auto* out = static_cast<SQLCHAR*>(value);
  switch (type) {
    case SQL_DBMS_NAME: CopyText(Get("dbms", "FakeDB"), out, size, length); return SQL_SUCCESS;
    case SQL_DBMS_VER: CopyText(Get("dbmsver", "01.00"), out, size, length); return SQL_SUCCESS;
    case SQL_IDENTIFIER_QUOTE_CHAR:
      if (!Get("quote.rc").empty()) return Code("quote.rc", SQL_ERROR);
      CopyText(Get("quote", "\""), out, size, length);
      return SQL_SUCCESS;
    default: break;
  }
  const std::string key = "info." + std::to_string(type);
  if (!Has(key)) return SQL_ERROR;
  const std::string answer = Get(key);
  if (size > 4) {
    CopyText(answer, out, size, length);
  } else if (size == 2) {
    *static_cast<SQLUSMALLINT*>(value) = static_cast<SQLUSMALLINT>(std::strtoul(answer.c_str(), nullptr, 0));
  } else {
    *static_cast<SQLUINTEGER*>(value) = static_cast<SQLUINTEGER>(std::strtoul(answer.c_str(), nullptr, 0));
  }
  return SQL_SUCCESS;
}

struct Stmt {
  std::string prepared;
  std::vector<std::vector<std::string>> rows;  // text rows of a dictionary query
  size_t row = 0;
  std::vector<SQLPOINTER> atExecution;  // tokens of data-at-execution parameters
  size_t nextToken = 0;
  bool answered = false;   // a result (maybe without rows) is there
  bool hasRow = false;     // a result row is waiting for SQLFetch
  bool onRow = false;      // SQLFetch moved onto it
  bool isNull = false;
  unsigned long value = 0;
};

static std::map<std::string, std::vector<unsigned long>>& Tables() {
  static std::map<std::string, std::vector<unsigned long>> tables;
  return tables;
}

static std::string Word(const std::string& sql, size_t at) {
  size_t end = at;
  while (end < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '_')) ++end;
  return sql.substr(at, end - at);
}

static std::map<std::string, unsigned long>& Increments() {
  static std::map<std::string, unsigned long> increments;
  return increments;
}

static void Model(Stmt* stmt, const std::string& sql) {
  std::lock_guard hold(S().mutex);
  stmt->answered = stmt->hasRow = stmt->onRow = stmt->isNull = false;
  stmt->value = 0;
  const size_t from = sql.find(" FROM ");
  if (sql.rfind("SELECT INCR FROM ", 0) == 0) {
    const std::string table = Word(sql, 17);
    stmt->answered = true;
    stmt->hasRow = !Tables()[table].empty();
    stmt->value = Increments()[table];
  } else if (sql.rfind("SELECT ", 0) == 0 && sql.find(" ORDER BY ") != std::string::npos && from != std::string::npos) {
    const std::vector<unsigned long>& t = Tables()[Word(sql, from + 6)];
    stmt->answered = true;
    stmt->hasRow = !t.empty();
    stmt->value = t.empty() ? 0 : *std::min_element(t.begin(), t.end());
  } else if (sql.rfind("SELECT MAX(", 0) == 0) {
    if (from == std::string::npos) return;
    const std::vector<unsigned long>& t = Tables()[Word(sql, from + 6)];
    stmt->answered = stmt->hasRow = true;
    stmt->isNull = t.empty();
    stmt->value = t.empty() ? 0 : *std::max_element(t.begin(), t.end());
  } else if (sql.rfind("SELECT ", 0) == 0 && sql.find(".NEXTVAL FROM DUAL") != std::string::npos) {
    std::vector<unsigned long>& t = Tables()[Word(sql, 7)];
    t.push_back(t.empty() ? 1 : t.back() + 1);
    stmt->answered = stmt->hasRow = true;
    stmt->value = t.back();
  } else if (sql.rfind("INSERT INTO ", 0) == 0) {
    const std::string table = Word(sql, 12);
    const size_t values = sql.find("VALUES (");
    if (values == std::string::npos) return;
    char* end = nullptr;
    const unsigned long n = std::strtoul(sql.c_str() + values + 8, &end, 10);
    if (end && *end == ',') Increments()[table] = std::strtoul(end + 1, nullptr, 10);
    Tables()[table].push_back(n);
    S().values["table." + table] += std::to_string(n) + ",";
  }
}

FAKE_API SQLRETURN SQLAllocStmt(SQLHDBC, SQLHSTMT* stmt) {
  Count("SQLAllocStmt");
  *stmt = new Stmt;
  return SQL_SUCCESS;
}

FAKE_API SQLRETURN SQLFreeStmt(SQLHSTMT stmt, SQLUSMALLINT option) {
  Count("SQLFreeStmt");
  if (option == SQL_DROP) delete static_cast<Stmt*>(stmt);
  if (option == SQL_RESET_PARAMS) static_cast<Stmt*>(stmt)->atExecution.clear();
  return SQL_SUCCESS;
}

FAKE_API SQLRETURN SQLExecDirect(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length) {
  Count("SQLExecDirect");
  const std::string sql(reinterpret_cast<char*>(text),
                        length == SQL_NTS ? std::strlen(reinterpret_cast<char*>(text)) : length);
  GXFakeOdbcScript("last.sql", sql.c_str());
  {
    std::lock_guard hold(S().mutex);
    S().values["sql.log"] += sql + "\n";
  }
  auto* handle = static_cast<Stmt*>(stmt);
  handle->nextToken = 0;
  if (!handle->atExecution.empty()) return SQL_NEED_DATA;
  const SQLRETURN rc = Code("execdirect.rc", SQL_SUCCESS);
  if (rc == SQL_SUCCESS) Model(handle, sql);
  return rc;
}

FAKE_API SQLRETURN SQLFetch(SQLHSTMT handle) {
  Count("SQLFetch");
  if (Has("fetch.rc")) return Code("fetch.rc", SQL_ERROR);
  auto* stmt = static_cast<Stmt*>(handle);
  if (!stmt->rows.empty()) {
    if (stmt->row >= stmt->rows.size()) return SQL_NO_DATA;
    stmt->onRow = true;
    ++stmt->row;
    return SQL_SUCCESS;
  }
  if (stmt->onRow) {
    stmt->onRow = false;
    return SQL_NO_DATA;
  }
  if (!stmt->hasRow) return stmt->answered ? SQL_NO_DATA : SQL_ERROR;
  stmt->hasRow = false;
  stmt->onRow = true;
  return SQL_SUCCESS;
}

FAKE_API SQLRETURN SQLGetData(SQLHSTMT handle, SQLUSMALLINT column, SQLSMALLINT type, SQLPOINTER value,
                              SQLLEN size, SQLLEN* indicator) {
  Count("SQLGetData");
  auto* stmt = static_cast<Stmt*>(handle);
  if (type == SQL_C_CHAR && stmt->onRow && stmt->row > 0 && stmt->row <= stmt->rows.size()) {
    const std::vector<std::string>& r = stmt->rows[stmt->row - 1];
    const std::string text = column >= 1 && column <= r.size() ? r[column - 1] : "";
    CopyText(text, static_cast<SQLCHAR*>(value), static_cast<SQLSMALLINT>(size), nullptr);
    if (indicator) *indicator = static_cast<SQLLEN>(text.size());
    return SQL_SUCCESS;
  }
  if (!stmt->onRow || type != SQL_C_ULONG) return SQL_ERROR;
  *static_cast<SQLUINTEGER*>(value) = static_cast<SQLUINTEGER>(stmt->value);
  if (indicator) *indicator = stmt->isNull ? SQL_NULL_DATA : sizeof(SQLUINTEGER);
  return SQL_SUCCESS;
}

FAKE_API SQLRETURN SQLSetConnectOption(SQLHDBC, SQLUSMALLINT, SQLULEN) {
  Count("SQLSetConnectOption");
  return Code("setconnectoption.rc", SQL_ERROR);
}

FAKE_API SQLRETURN SQLTransact(SQLHENV, SQLHDBC, SQLUSMALLINT type) {
  Count(type == SQL_COMMIT ? "SQLTransact.commit" : "SQLTransact.rollback");
  return Code("transact.rc", SQL_ERROR);
}

FAKE_API SQLRETURN SQLPrepare(SQLHSTMT handle, SQLCHAR* text, SQLINTEGER length) {
  Count("SQLPrepare");
  const std::string sql(reinterpret_cast<char*>(text),
                        length == SQL_NTS ? std::strlen(reinterpret_cast<char*>(text)) : length);
  GXFakeOdbcScript("last.prepared", sql.c_str());
  static_cast<Stmt*>(handle)->prepared = sql;
  return Code("prepare.rc", SQL_SUCCESS);
}

FAKE_API SQLRETURN SQLExecute(SQLHSTMT handle) {
  Count("SQLExecute");
  auto* stmt = static_cast<Stmt*>(handle);
  stmt->nextToken = 0;
  if (!stmt->atExecution.empty()) return SQL_NEED_DATA;
  if (stmt->prepared.rfind("SELECT OBJECT_NAME, DATA_TYPE, IN_OUT FROM ALL_ARGUMENTS", 0) == 0) {
    stmt->rows.clear();
    stmt->row = 0;
    for (const std::string& row : Split(Get("dictionary"), ','))
      if (!row.empty()) stmt->rows.push_back(Split("NAME/" + row, '/'));
    stmt->answered = true;
  }
  return Code("execute.rc", SQL_SUCCESS);
}

FAKE_API SQLRETURN SQLBindParameter(SQLHSTMT handle, SQLUSMALLINT number, SQLSMALLINT direction,
                                    SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT digits,
                                    SQLPOINTER value, SQLLEN bufferLength, SQLLEN* indicator) {
  Count("SQLBindParameter");
  const SQLRETURN rc = Code("bindparameter.rc", SQL_ERROR);
  if (rc != SQL_SUCCESS) return rc;
  const std::string prefix = "bind." + std::to_string(number);
  GXFakeOdbcScript((prefix + ".dir").c_str(), std::to_string(direction).c_str());
  // "ctype,sqltype,size,digits,bufferlength,indicator" and a date's fields.
  GXFakeOdbcScript((prefix + ".types").c_str(),
                   (std::to_string(cType) + "," + std::to_string(sqlType) + "," + std::to_string(columnSize) + "," +
                    std::to_string(digits) + "," + std::to_string(bufferLength) + "," +
                    std::to_string(indicator ? *indicator : 0))
                       .c_str());
  char when[64] = "";
  if (cType == SQL_C_DATE && value) {
    const auto* d = static_cast<const DATE_STRUCT*>(value);
    std::snprintf(when, sizeof when, "%04d-%02u-%02u", d->year, d->month, d->day);
  } else if (cType == SQL_C_TIME && value) {
    const auto* t = static_cast<const TIME_STRUCT*>(value);
    std::snprintf(when, sizeof when, "%02u:%02u:%02u", t->hour, t->minute, t->second);
  } else if (cType == SQL_C_TIMESTAMP && value) {
    const auto* t = static_cast<const TIMESTAMP_STRUCT*>(value);
    std::snprintf(when, sizeof when, "%04d-%02u-%02u %02u:%02u:%02u.%09u", t->year, t->month, t->day, t->hour,
                  t->minute, t->second, static_cast<unsigned>(t->fraction));
  }
  if (*when) GXFakeOdbcScript((prefix + ".when").c_str(), when);
  if (cType == SQL_C_CHAR && indicator && *indicator >= 0 && value)
    GXFakeOdbcScript((prefix + ".text").c_str(),
                     std::string(static_cast<const char*>(value), static_cast<size_t>(*indicator)).c_str());
  if (indicator && *indicator <= SQL_LEN_DATA_AT_EXEC_OFFSET) {
    static_cast<Stmt*>(handle)->atExecution.push_back(value);
    GXFakeOdbcScript(("bind." + std::to_string(number) + ".atexec").c_str(),
                     std::to_string(SQL_LEN_DATA_AT_EXEC_OFFSET - *indicator).c_str());
  }
  return SQL_SUCCESS;
}

FAKE_API SQLRETURN SQLProcedureColumns(SQLHSTMT handle, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                                       SQLSMALLINT, SQLCHAR*, SQLSMALLINT) {
  Count("SQLProcedureColumns");
  const SQLRETURN rc = Code("procedurecolumns.rc", SQL_ERROR);
  if (rc == SQL_SUCCESS) static_cast<Stmt*>(handle)->answered = true;  // no rows
  return rc;
}

FAKE_API SQLRETURN SQLProcedures(SQLHSTMT handle, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR* name,
                                 SQLSMALLINT) {
  Count("SQLProcedures");
  const SQLRETURN rc = Code("procedures.rc", SQL_ERROR);
  if (rc != SQL_SUCCESS) return rc;
  auto* stmt = static_cast<Stmt*>(handle);
  stmt->answered = true;
  const std::string wanted = name ? reinterpret_cast<char*>(name) : "";
  for (const std::string& known : Split(Get("procedures"), ','))
    if (!known.empty() && known == wanted) stmt->rows.push_back({known});
  return rc;
}

FAKE_API SQLRETURN SQLParamData(SQLHSTMT handle, SQLPOINTER* token) {
  Count("SQLParamData");
  auto* stmt = static_cast<Stmt*>(handle);
  if (stmt->nextToken >= stmt->atExecution.size()) return Code("execute.rc", SQL_SUCCESS);
  *token = stmt->atExecution[stmt->nextToken++];
  return SQL_NEED_DATA;
}

FAKE_API SQLRETURN SQLPutData(SQLHSTMT, SQLPOINTER, SQLLEN length) {
  Count("SQLPutData");
  std::lock_guard hold(S().mutex);
  S().values["putdata.lengths"] += std::to_string(length) + ",";
  return SQL_SUCCESS;
}

FAKE_API SQLRETURN SQLNumResultCols(SQLHSTMT, SQLSMALLINT* count) {
  Count("SQLNumResultCols");
  *count = static_cast<SQLSMALLINT>(std::atoi(Get("resultcols", "0").c_str()));
  return SQL_SUCCESS;
}

// The scripted value of `key` copied into out (cut to room - 1 bytes and
// ended with a zero); its whole length. The caller's buffer, not storage of
// this library's threads: the library is unloaded while threads live on.
FAKE_API size_t GXFakeOdbcGet(const char* key, char* out, size_t room) {
  const std::string value = Get(key);
  if (out && room) {
    const size_t n = std::min(value.size(), room - 1);
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
  }
  return value.size();
}

FAKE_API SQLRETURN SQLDescribeCol(SQLHSTMT, SQLUSMALLINT column, SQLCHAR* name, SQLSMALLINT size, SQLSMALLINT* length,
                                  SQLSMALLINT* type, SQLULEN* precision, SQLSMALLINT* scale, SQLSMALLINT* nullable) {
  Count("SQLDescribeCol");
  const std::string key = "column." + std::to_string(column);
  if (!Has(key)) return SQL_ERROR;
  std::vector<std::string> parts = Split(Get(key), ',');
  parts.resize(2);
  CopyText(parts[0], name, size, length);
  *type = static_cast<SQLSMALLINT>(std::atoi(parts[1].c_str()));
  *precision = 10;
  *scale = 0;
  *nullable = SQL_NULLABLE;
  return SQL_SUCCESS;
}

FAKE_API SQLRETURN SQLColAttributes(SQLHSTMT, SQLUSMALLINT column, SQLUSMALLINT attribute, SQLPOINTER text,
                                    SQLSMALLINT size, SQLSMALLINT* length, SQLLEN* number) {
  Count("SQLColAttributes");
  const std::string key = "colattr." + std::to_string(column) + "." + std::to_string(attribute);
  if (!Has(key)) return SQL_ERROR;
  const std::string answer = Get(key);
  if (number) *number = std::strtol(answer.c_str(), nullptr, 0);
  if (text) CopyText(answer, static_cast<SQLCHAR*>(text), size, length);
  return Code("colattr.rc", SQL_SUCCESS);
}

FAKE_API SQLRETURN SQLGetFunctions(SQLHDBC, SQLUSMALLINT id, SQLUSMALLINT* supported) {
  Count("SQLGetFunctions");
  const std::string key = "functions." + std::to_string(id);
  if (!Has(key)) return SQL_ERROR;
  *supported = static_cast<SQLUSMALLINT>(std::atoi(Get(key).c_str()));
  return SQL_SUCCESS;
}

FAKE_API SQLRETURN SQLBindCol(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*) {
  Count("SQLBindCol");
  return Code("bindcol.rc", SQL_ERROR);
}

FAKE_API SQLRETURN SQLExtendedFetch(SQLHSTMT, SQLUSMALLINT, SQLLEN, SQLULEN* rows, SQLUSMALLINT*) {
  Count("SQLExtendedFetch");
  if (rows) *rows = 0;
  return Code("extendedfetch.rc", SQL_ERROR);
}

FAKE_API SQLRETURN SQLRowCount(SQLHSTMT, SQLLEN* count) {
  Count("SQLRowCount");
  std::lock_guard hold(S().mutex);
  auto it = S().values.find("rowcounts");
  if (it == S().values.end() || it->second.empty()) return SQL_ERROR;
  const size_t comma = it->second.find(',');
  *count = std::atol(it->second.substr(0, comma).c_str());
  it->second = comma == std::string::npos ? "" : it->second.substr(comma + 1);
  return SQL_SUCCESS;
}

FAKE_API SQLRETURN SQLParamOptions(SQLHSTMT, SQLULEN rows, SQLULEN* processed) {
  Count("SQLParamOptions");
  const SQLRETURN rc = Code("paramoptions.rc", SQL_ERROR);
  if (rc != SQL_SUCCESS) return rc;
  if (processed) *processed = rows;
  std::lock_guard hold(S().mutex);
  S().values["paramoptions.log"] += std::to_string(rows) + ",";
  return rc;
}

FAKE_API SQLRETURN SQLMoreResults(SQLHSTMT) {
  Count("SQLMoreResults");
  std::lock_guard hold(S().mutex);
  auto it = S().values.find("moreresults");
  if (it == S().values.end()) return SQL_ERROR;
  const int left = std::atoi(it->second.c_str());
  if (left <= 0) return SQL_NO_DATA;
  it->second = std::to_string(left - 1);
  return SQL_SUCCESS;
}

// The rest answer SQL_ERROR: the tests that need them script them first.
#define FAKE_REFUSE(name, ...)          \
  FAKE_API SQLRETURN name(__VA_ARGS__) { \
    Count(#name);                        \
    return SQL_ERROR;                    \
  }

FAKE_REFUSE(SQLSetParam, SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN, SQLSMALLINT, SQLPOINTER, SQLLEN*)
// Keeps its four texts under "columns.args" (',' between, "-" for a null).
FAKE_API SQLRETURN SQLColumns(SQLHSTMT handle, SQLCHAR* catalog, SQLSMALLINT, SQLCHAR* schema, SQLSMALLINT,
                              SQLCHAR* table, SQLSMALLINT, SQLCHAR* column, SQLSMALLINT) {
  Count("SQLColumns");
  std::string args;
  for (SQLCHAR* text : {catalog, schema, table, column})
    args += std::string(args.empty() ? "" : ",") + (text ? reinterpret_cast<const char*>(text) : "-");
  GXFakeOdbcScript("columns.args", args.c_str());
  const SQLRETURN rc = Code("columns.rc", SQL_ERROR);
  if (rc == SQL_SUCCESS) static_cast<Stmt*>(handle)->answered = true;
  return rc;
}
FAKE_API SQLRETURN SQLSetStmtOption(SQLHSTMT, SQLUSMALLINT, SQLULEN) {
  Count("SQLSetStmtOption");
  return Code("setstmtoption.rc", SQL_ERROR);
}

FAKE_API SQLRETURN SQLGetCursorName(SQLHSTMT, SQLCHAR* name, SQLSMALLINT size, SQLSMALLINT* length) {
  Count("SQLGetCursorName");
  if (!Has("cursorname")) return SQL_ERROR;
  const std::string wanted = Get("cursorname");
  if (name && size > 0) {
    const size_t n = std::min<size_t>(wanted.size(), static_cast<size_t>(size - 1));
    std::memcpy(name, wanted.data(), n);
    name[n] = 0;
  }
  if (length) *length = static_cast<SQLSMALLINT>(wanted.size());
  return SQL_SUCCESS;
}
FAKE_REFUSE(SQLTables, SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
            SQLSMALLINT)
FAKE_REFUSE(SQLDriverConnect, SQLHDBC, SQLHWND, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*,
            SQLUSMALLINT)
FAKE_REFUSE(SQLSetCursorName, SQLHSTMT, SQLCHAR*, SQLSMALLINT)
FAKE_REFUSE(SQLGetTypeInfo, SQLHSTMT, SQLSMALLINT)
FAKE_REFUSE(SQLSpecialColumns, SQLHSTMT, SQLUSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
            SQLSMALLINT, SQLUSMALLINT, SQLUSMALLINT)
FAKE_REFUSE(SQLStatistics, SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT,
            SQLUSMALLINT, SQLUSMALLINT)
FAKE_REFUSE(SQLColumnPrivileges, SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT,
            SQLCHAR*, SQLSMALLINT)
FAKE_REFUSE(SQLForeignKeys, SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
            SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT)
FAKE_REFUSE(SQLPrimaryKeys, SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT)
FAKE_REFUSE(SQLTablePrivileges, SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT)

// Cancels nothing (no call of the fake runs long).
FAKE_API SQLRETURN SQLCancel(SQLHSTMT) {
  Count("SQLCancel");
  return SQL_SUCCESS;
}

// A CLI library's XA switch, exported under its name: only its address is
// looked at.
struct FakeSwitch {
  char name[32];
};
extern "C" __attribute__((visibility("default"))) FakeSwitch db2xa_switch;
FakeSwitch db2xa_switch = {"fake db2 switch"};
