// The benchmarks' transfer by hand over unixODBC (psqlodbc): one connection
// to each database, BEGIN and an UPDATE in each, then COMMIT for one
// database or PREPARE TRANSACTION and COMMIT PREPARED for more; a decision
// hook may run between the two phases (to force a coordinator's record).
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// "UPDATE accounts ..." of a transfer: the first database gives, the others take.
inline std::string TransferUpdate(int db, int thread) {
  // For db 0 and thread 3 this gives "UPDATE accounts SET balance = balance - 1 WHERE id = 3"; db
  // 1 gets "+ 1" on the same id. The id is the thread number, so transfers with different thread
  // numbers touch different rows.
  return std::string("UPDATE accounts SET balance = balance ") + (db == 0 ? "- 1" : "+ 1") +
         " WHERE id = " + std::to_string(thread);
}

// An index stands for one database throughout: m_stmts[i] belongs to m_dbcs[i], and each
// connection has a single statement that all its SQL reuses. Errors are never returned to the
// caller; they end the process through Fail.
class OdbcTransfer {
 public:
  // `database(i)` names database i; `decide` gets the transfer's gids.
  OdbcTransfer(int port, const std::function<std::string(int)>& database, int thread, int databases,
               std::function<void(const std::vector<std::string>&)> decide = {})
      : m_thread(thread), m_decide(std::move(decide)) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env))) Fail("SQLAllocHandle");
    // The version must be set before a connection handle can be allocated on this environment.
    SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    for (int db = 0; db < databases; ++db) {
      SQLHDBC dbc = SQL_NULL_HDBC;
      SQLAllocHandle(SQL_HANDLE_DBC, m_env, &dbc);
      std::string text = "Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so;Servername=127.0.0.1;Port=" +
                         std::to_string(port) + ";Database=" + database(db) + ";Username=gxtest;";
      SQLCHAR out[1024];
      SQLSMALLINT outLength = 0;
      SQLRETURN rc = SQLDriverConnect(dbc, nullptr, (SQLCHAR*)text.c_str(), SQL_NTS, out, sizeof out, &outLength,
                                      SQL_DRIVER_NOPROMPT);
      if (!SQL_SUCCEEDED(rc)) Fail("SQLDriverConnect: " + Diagnostic(SQL_HANDLE_DBC, dbc));
      SQLHSTMT stmt = SQL_NULL_HSTMT;
      SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
      m_dbcs.push_back(dbc);
      m_stmts.push_back(stmt);
    }
  }
  // Handles go children first: statement, connection, then the environment, which cannot be freed
  // while connections still exist on it.
  ~OdbcTransfer() {
    for (size_t i = 0; i < m_dbcs.size(); ++i) {
      SQLFreeHandle(SQL_HANDLE_STMT, m_stmts[i]);
      SQLDisconnect(m_dbcs[i]);
      SQLFreeHandle(SQL_HANDLE_DBC, m_dbcs[i]);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, m_env);
  }
  OdbcTransfer(const OdbcTransfer&) = delete;
  OdbcTransfer& operator=(const OdbcTransfer&) = delete;

  // n only goes into the gids, so it has no effect with one database.
  void Transfer(int n) {
    const size_t dbs = m_stmts.size();
    for (size_t db = 0; db < dbs; ++db) Run(db, "BEGIN");
    for (size_t db = 0; db < dbs; ++db) Run(db, TransferUpdate(static_cast<int>(db), m_thread));
    if (dbs == 1) return Run(0, "COMMIT");
    std::vector<std::string> gids;
    for (size_t db = 0; db < dbs; ++db) gids.push_back(Gid(n, db));
    // Every database must have prepared before the first COMMIT PREPARED, since a failed prepare
    // stops the process while nothing is committed yet. PREPARE TRANSACTION also ends the
    // session's transaction block, and COMMIT PREPARED may not run inside one.
    for (size_t db = 0; db < dbs; ++db) Run(db, "PREPARE TRANSACTION '" + gids[db] + "'");
    // The hook is optional, and calling an empty std::function would throw.
    if (m_decide) m_decide(gids);
    for (size_t db = 0; db < dbs; ++db) Run(db, "COMMIT PREPARED '" + gids[db] + "'");
  }

 private:
  // _Exit ends the process with status 2 without running destructors or atexit handlers.
  [[noreturn]] static void Fail(const std::string& what) {
    std::fprintf(stderr, "odbc transfer: %s\n", what.c_str());
    std::_Exit(2);
  }
  void Run(size_t db, const std::string& sql) {
    SQLRETURN rc = SQLExecDirect(m_stmts[db], (SQLCHAR*)sql.c_str(), SQL_NTS);
    // ODBC 3 reports an UPDATE that matched no row as SQL_NO_DATA, so that counts as success here.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) Fail(sql + ": " + Diagnostic(SQL_HANDLE_STMT, m_stmts[db]));
    // SQL_CLOSE drops only the results; the handle stays allocated for the next Run.
    SQLFreeStmt(m_stmts[db], SQL_CLOSE);
  }
  // Reads only the first diagnostic record. A SQLSTATE has five characters, hence the six-byte
  // buffer, and the zeroed buffers yield empty strings if there is no record.
  static std::string Diagnostic(SQLSMALLINT type, SQLHANDLE h) {
    SQLCHAR state[6] = {}, text[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(type, h, 1, state, &native, text, sizeof text, &length);
    return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(text);
  }
  // Process 4711, thread 2, n 7, db 0 gives "odbc_4711_2_7_0". PostgreSQL needs each gid to be
  // unique among the prepared transactions, and the process and thread numbers keep concurrent
  // runs apart.
  std::string Gid(int n, size_t db) const {
    return "odbc_" + std::to_string(getpid()) + "_" + std::to_string(m_thread) + "_" + std::to_string(n) + "_" +
           std::to_string(db);
  }
  int m_thread;
  std::function<void(const std::vector<std::string>&)> m_decide;
  SQLHENV m_env = SQL_NULL_HENV;
  std::vector<SQLHDBC> m_dbcs;
  std::vector<SQLHSTMT> m_stmts;
};
