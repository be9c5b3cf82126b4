// Test control that writes into a server directory's database files: grants
// and database statuses.
#include <sqlite3.h>

#include <initializer_list>
#include <string>

#include "gxct_test.h"
#include "tsql.h"

namespace {

// Runs the statements on the database file (made when missing), the last
// with `values` bound in order (null for NULL).
CS_RETCODE RunOn(const std::string& path, const char* setup, const char* statement,
                 std::initializer_list<const char*> values) {
  // Each step runs only while ok holds, so the first failure skips the rest and still reaches the
  // cleanup below.
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
  // Waits up to 10 seconds for a lock held by another connection before giving up.
  if (ok) sqlite3_busy_timeout(db, 10000);
  // The setup must run before the prepare, because SQLite resolves table names while preparing and
  // would refuse an INSERT into a missing table.
  ok = ok && sqlite3_exec(db, setup, nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  ok = ok && sqlite3_prepare_v2(db, statement, -1, &st, nullptr) == SQLITE_OK;
  int at = 1;
  for (const char* v : values) {
    // An unbound parameter reads as NULL in SQLite. The position still advances for a null value,
    // so the values after it keep their places.
    if (ok && v) sqlite3_bind_text(st, at, v, -1, SQLITE_TRANSIENT);
    ++at;
  }
  ok = ok && sqlite3_step(st) == SQLITE_DONE;
  sqlite3_finalize(st);
  // SQLite can hand back a handle even when opening failed, so the close is not tied to ok.
  sqlite3_close_v2(db);
  return ok ? CS_SUCCEED : CS_FAIL;
}

}  // namespace

extern "C" CS_RETCODE gxct_grant(const char* server_directory, const char* database, const char* table,
                                 const char* privilege, const char* grantee, const char* column, CS_BOOL grantable,
                                 const char* grantor) {
  // The database name becomes part of a file path, and IsPlainName keeps slashes and dots out of
  // it.
  if (!server_directory || !database || !gxct::IsPlainName(database) || !table || !privilege || !grantee) {
    return CS_FAIL;
  }
  return RunOn(std::string(server_directory) + "/" + database + ".db",
               "CREATE TABLE IF NOT EXISTS gxct_grants(grantor varchar(255), grantee varchar(255) NOT NULL,"
               " table_name varchar(255) NOT NULL, column_name varchar(255), privilege varchar(255) NOT NULL,"
               " is_grantable varchar(3) NOT NULL)",
               "INSERT INTO gxct_grants VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
               {grantor && *grantor ? grantor : "dbo", grantee, table, column && *column ? column : nullptr, privilege,
                grantable ? "YES" : "NO"});
}

extern "C" CS_RETCODE gxct_set_database_status(const char* server_directory, const char* database, CS_INT status) {
  if (!server_directory || !database || !gxct::IsPlainName(database)) return CS_FAIL;
  // Bound as text; the INTEGER affinity of the status column turns "5" into the number 5 on
  // storage.
  const std::string value = std::to_string(status);
  return RunOn(std::string(server_directory) + "/master.db",
               "CREATE TABLE IF NOT EXISTS gxct_database_status(name TEXT PRIMARY KEY, status INTEGER NOT NULL)",
               "INSERT OR REPLACE INTO gxct_database_status VALUES (?1, ?2)", {database, value.c_str()});
}
