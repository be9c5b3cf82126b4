// A PostgreSQL 15 server of the tests' own: initdb and pg_ctl into a
// temporary directory, a free loopback port, the socket in that directory,
// trust authentication for the user "gxtest", prepared transactions enabled
// (64 at a time). Run as root (CI), the server
// runs as the user postgres on a directory it owns. Stopped at the end of
// the test program; should the program die before (an abort, SIGKILL), a
// guard stops the server and removes the directory.
#pragma once

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../../include/gx/test_support/free_port.h"  // for tests without gx_headers
#include "../../include/gx/test_support/server_guard.h"

namespace odbctest {

class PgServer final : public ::testing::Environment {
 public:
  static PgServer& Get() {
    static PgServer* server = static_cast<PgServer*>(::testing::AddGlobalTestEnvironment(new PgServer));
    return *server;
  }

  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "odbc_pg_XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    m_dir = pattern;
    if (geteuid() == 0) {
      const passwd* pg = getpwnam("postgres");
      ASSERT_NE(pg, nullptr) << "no user postgres to run the server as";
      ASSERT_EQ(chown(m_dir.c_str(), pg->pw_uid, pg->pw_gid), 0);
      m_as = "runuser -u postgres -- ";
    }
    // pg_ctl detaches the server from this process: the guard ends it
    // (immediate shutdown, then SIGKILL) if it still runs when the process
    // is gone, and removes the directory.
    ASSERT_TRUE(gx::test_support::OnTestExit(
        "d='" + m_dir + "'; f=\"$d/data/postmaster.pid\"; pid=$(head -n 1 \"$f\" 2>/dev/null); "
        "if [ -n \"$pid\" ] && [ \"$(cat /proc/$pid/comm 2>/dev/null)\" = postgres ]; then "
        "kill -QUIT \"$pid\"; i=0; "
        "while [ $i -lt 100 ] && [ -e /proc/$pid/status ] && ! grep -q '^State:.*Z' /proc/$pid/status;  do sleep 0.1; i=$((i + 1)); done; "
        "kill -KILL \"$pid\" 2>/dev/null; fi; rm -rf \"$d\""))
        << "no guard for the server";
    m_port = FreePort();
    ASSERT_EQ(Run(Bin("initdb") + " -D " + m_dir + "/data -U gxtest -A trust -E UTF8 --no-sync --no-instructions"),
              0)
        << Log();
    ASSERT_TRUE(Start()) << Log();
  }

  // Starts the stopped server again on its port; true when it runs.
  bool Start() {
    m_running = Run(Bin("pg_ctl") + " -D " + m_dir + "/data -l " + m_dir + "/server.log -w -t 60 -o '" + Options() +
                    "' start") == 0;
    return m_running;
  }
  // pg_ctl restart, fast: every session is ended, the server up again on
  // its port; true when it runs.
  bool Restart() {
    m_running = Run(Bin("pg_ctl") + " -D " + m_dir + "/data -l " + m_dir + "/server.log -m fast -w -t 60 -o '" +
                    Options() + "' restart") == 0;
    return m_running;
  }
  // Stops the server as an operator does (fast: every session is ended).
  bool Stop() {
    const bool stopped = Run(Bin("pg_ctl") + " -D " + m_dir + "/data -m fast -w -t 60 stop") == 0;
    if (stopped) m_running = false;
    return stopped;
  }

  void TearDown() override {
    if (m_running) Run(Bin("pg_ctl") + " -D " + m_dir + "/data -m immediate -w stop");
    m_running = false;
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }

  // More server options (" -c name=value ..."), taken by the next Start;
  // later options win over the defaults above.
  std::string moreOptions;

  int Port() const { return m_port; }
  // The directory of the server's data, sockets and logs.
  const std::string& Dir() const { return m_dir; }
  bool Running() const { return m_running; }
  // An odbc.ini section that reaches the server's database "postgres".
  std::string DataSource(const std::string& name) const {
    return "[" + name + "]\nDriver = PostgreSQL\nServername = 127.0.0.1\nPort = " + std::to_string(m_port) +
           "\nDatabase = postgres\nUsername = gxtest\n\n";
  }
  // Runs SQL through psql as gxtest (in `database`); 0 on success.
  int Psql(const std::string& sql, const std::string& database = "postgres") const {
    return Run(Bin("psql") + " -X -q -h 127.0.0.1 -p " + std::to_string(m_port) + " -U gxtest -d " + database +
               " -c \"" + sql + "\"");
  }

 private:
  std::string Options() const {
    return "-p " + std::to_string(m_port) + " -k " + m_dir +
           " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=60 -c max_prepared_transactions=64" +
           moreOptions;
  }
  static std::string Bin(const char* tool) { return std::string("/usr/lib/postgresql/15/bin/") + tool; }
  int Run(const std::string& command) const {
    return std::system((m_as + command + " >>" + m_dir + "/tools.log 2>&1").c_str());
  }
  std::string Log() const {
    std::string text, line;
    for (const char* file : {"/tools.log", "/server.log"}) {
      FILE* f = std::fopen((m_dir + file).c_str(), "r");
      if (!f) continue;
      char buffer[512];
      while (std::fgets(buffer, sizeof buffer, f)) text += buffer;
      std::fclose(f);
    }
    return text;
  }
  static int FreePort() { return gx::test_support::FreePort(); }

  std::string m_dir;
  std::string m_as;
  int m_port = 0;
  bool m_running = false;
};

}  // namespace odbctest
