// Databases on the tests' PostgreSQL server (pg_server.h) reached through
// libpq: connection strings, statements run outside any branch, and the
// prepared transactions a test leaves behind.
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <string>
#include <vector>

#include "pg_server.h"

namespace pgtest {

inline odbctest::PgServer& Server() { return odbctest::PgServer::Get(); }

inline std::string ConnInfo(const std::string& database) {
  return "host=127.0.0.1 port=" + std::to_string(Server().Port()) + " dbname=" + database + " user=gxtest";
}

// A connection of the test's own, in auto-commit.
class Db {
 public:
  explicit Db(const std::string& database) : m_conn(PQconnectdb(ConnInfo(database).c_str())) {
    EXPECT_EQ(PQstatus(m_conn), CONNECTION_OK) << PQerrorMessage(m_conn);
  }
  ~Db() { PQfinish(m_conn); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // Runs statements; false (with the error in the test's failure) when they fail.
  bool Run(const std::string& sql) {
    PGresult* r = PQexec(m_conn, sql.c_str());
    ExecStatusType status = PQresultStatus(r);
    bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    EXPECT_TRUE(ok) << sql << ": " << PQerrorMessage(m_conn);
    PQclear(r);
    return ok;
  }
  // The first field of the first row ("" when none).
  std::string Value(const std::string& sql) {
    PGresult* r = PQexec(m_conn, sql.c_str());
    std::string value = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << sql << ": " << PQerrorMessage(m_conn);
    PQclear(r);
    return value;
  }
  long Number(const std::string& sql) { return std::stol("0" + Value(sql)); }
  // The transactions prepared in this database.
  std::vector<std::string> Prepared() {
    std::vector<std::string> gids;
    PGresult* r = PQexec(m_conn, "SELECT gid FROM pg_prepared_xacts WHERE database = current_database() ORDER BY gid");
    for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i) gids.emplace_back(PQgetvalue(r, i, 0));
    PQclear(r);
    return gids;
  }
  // Rolls back what a failed test left prepared: its locks would stall the next tests.
  void RollbackPrepared() {
    for (const std::string& gid : Prepared()) Run("ROLLBACK PREPARED '" + gid + "'");
  }
  PGconn* Conn() { return m_conn; }

 private:
  PGconn* m_conn;
};

inline void CreateDatabase(const std::string& name) {
  ASSERT_TRUE(Server().Running());
  Db postgres("postgres");
  postgres.Run("CREATE DATABASE " + name);
}

// Runs a statement on a branch's connection; false when it fails.
inline bool RunOn(PGconn* conn, const std::string& sql) {
  if (!conn) return false;
  PGresult* r = PQexec(conn, sql.c_str());
  ExecStatusType status = PQresultStatus(r);
  PQclear(r);
  return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

}  // namespace pgtest
