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
//                  kept under "last.sql"
//   "info.<n>"     any other SQLGetInfo answer of information type n: text
//                  into a text buffer, else a number of the buffer's width
//                  (2 or 4 bytes); types without a script fail
//   "prepare.rc", "execute.rc"  the codes SQLPrepare and SQLExecute answer
//                  (default 0); the text prepared is kept under "last.prepared"
//   "resultcols"   the column count SQLNumResultCols gives (default 0)
// GXFakeOdbcReset() clears the script; GXFakeOdbcCount(name) tells how often
// an entry point was called.
#include <sql.h>
#include <sqlext.h>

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

FAKE_API void GXFakeOdbcScript(const char* key, const char* value) {
  std::lock_guard hold(S().mutex);
  S().values[key] = value ? value : "";
}

FAKE_API void GXFakeOdbcReset() {
  std::lock_guard hold(S().mutex);
  S().values.clear();
  S().calls.clear();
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

struct Stmt {};

FAKE_API SQLRETURN SQLAllocStmt(SQLHDBC, SQLHSTMT* stmt) {
  Count("SQLAllocStmt");
  *stmt = new Stmt;
  return SQL_SUCCESS;
}

FAKE_API SQLRETURN SQLFreeStmt(SQLHSTMT stmt, SQLUSMALLINT option) {
  Count("SQLFreeStmt");
  if (option == SQL_DROP) delete static_cast<Stmt*>(stmt);
  return SQL_SUCCESS;
}

FAKE_API SQLRETURN SQLExecDirect(SQLHSTMT, SQLCHAR* text, SQLINTEGER length) {
  Count("SQLExecDirect");
  GXFakeOdbcScript("last.sql", std::string(reinterpret_cast<char*>(text),
                                           length == SQL_NTS ? std::strlen(reinterpret_cast<char*>(text)) : length)
                                   .c_str());
  return Code("execdirect.rc", SQL_SUCCESS);
}

FAKE_API SQLRETURN SQLPrepare(SQLHSTMT, SQLCHAR* text, SQLINTEGER length) {
  Count("SQLPrepare");
  GXFakeOdbcScript("last.prepared",
                   std::string(reinterpret_cast<char*>(text),
                               length == SQL_NTS ? std::strlen(reinterpret_cast<char*>(text)) : length)
                       .c_str());
  return Code("prepare.rc", SQL_SUCCESS);
}

FAKE_API SQLRETURN SQLExecute(SQLHSTMT) {
  Count("SQLExecute");
  return Code("execute.rc", SQL_SUCCESS);
}

FAKE_API SQLRETURN SQLNumResultCols(SQLHSTMT, SQLSMALLINT* count) {
  Count("SQLNumResultCols");
  *count = static_cast<SQLSMALLINT>(std::atoi(Get("resultcols", "0").c_str()));
  return SQL_SUCCESS;
}

FAKE_API const char* GXFakeOdbcGet(const char* key) {
  static thread_local std::string value;
  value = Get(key);
  return value.c_str();
}

// The rest answer SQL_ERROR: the tests that need them script them first.
#define FAKE_REFUSE(name, ...)          \
  FAKE_API SQLRETURN name(__VA_ARGS__) { \
    Count(#name);                        \
    return SQL_ERROR;                    \
  }

FAKE_REFUSE(SQLBindCol, SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
FAKE_REFUSE(SQLColAttributes, SQLHSTMT, SQLUSMALLINT, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*, SQLLEN*)
FAKE_REFUSE(SQLDescribeCol, SQLHSTMT, SQLUSMALLINT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT*, SQLULEN*,
            SQLSMALLINT*, SQLSMALLINT*)
FAKE_REFUSE(SQLFetch, SQLHSTMT)
FAKE_REFUSE(SQLRowCount, SQLHSTMT, SQLLEN*)
FAKE_REFUSE(SQLTransact, SQLHENV, SQLHDBC, SQLUSMALLINT)
FAKE_REFUSE(SQLSetParam, SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN, SQLSMALLINT, SQLPOINTER, SQLLEN*)
FAKE_REFUSE(SQLColumns, SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
            SQLSMALLINT)
FAKE_REFUSE(SQLGetData, SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
FAKE_REFUSE(SQLGetFunctions, SQLHDBC, SQLUSMALLINT, SQLUSMALLINT*)
FAKE_REFUSE(SQLParamData, SQLHSTMT, SQLPOINTER*)
FAKE_REFUSE(SQLPutData, SQLHSTMT, SQLPOINTER, SQLLEN)
FAKE_REFUSE(SQLSetConnectOption, SQLHDBC, SQLUSMALLINT, SQLULEN)
FAKE_REFUSE(SQLSetStmtOption, SQLHSTMT, SQLUSMALLINT, SQLULEN)
FAKE_REFUSE(SQLTables, SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
            SQLSMALLINT)
FAKE_REFUSE(SQLExtendedFetch, SQLHSTMT, SQLUSMALLINT, SQLLEN, SQLULEN*, SQLUSMALLINT*)
FAKE_REFUSE(SQLMoreResults, SQLHSTMT)
FAKE_REFUSE(SQLProcedureColumns, SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT,
            SQLCHAR*, SQLSMALLINT)
FAKE_REFUSE(SQLBindParameter, SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN, SQLSMALLINT,
            SQLPOINTER, SQLLEN, SQLLEN*)
FAKE_REFUSE(SQLDriverConnect, SQLHDBC, SQLHWND, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*,
            SQLUSMALLINT)
