// The PostgreSQL set-up the driver's database tests stand on: the server the
// tests start, reached through the driver manager and a DSN of odbc.ini.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "gx/test_support/server_guard.h"
#include "odbc_test_support.h"
#include "pg_server.h"

namespace odbctest {
namespace {

PgServer& g_pg = PgServer::Get();

class PostgresFixture : public OdbcTest {};

TEST_F(PostgresFixture, DriverManagerConnectsThroughADataSourceOfOdbcIni) {
  ASSERT_TRUE(g_pg.Running());
  WriteOdbcIni(g_pg.DataSource("ledger"));
  Start(Conf().Library(1, kDriverManager));
  ASSERT_EQ(module->ValidateODBCEnvironment(0), GX_OK);
  const odbc_vector_t* odbc = module->Vector(0);
  SQLHDBC dbc = SQL_NULL_HDBC;
  ASSERT_EQ(odbc->SQLAllocConnect(module->Environment(0), &dbc), SQL_SUCCESS);
  SQLRETURN rc = odbc->SQLConnect(dbc, (SQLCHAR*)"ledger", SQL_NTS, (SQLCHAR*)"gxtest", SQL_NTS, (SQLCHAR*)"", SQL_NTS);
  if (!GXOdbcOk(rc)) DSODBCLogError(module.get(), dbc, SQL_NULL_HSTMT, 0, "Connect", module->Error());
  ASSERT_TRUE(GXOdbcOk(rc)) << AllRecords();
  char dbms[64] = "";
  SQLSMALLINT length = 0;
  EXPECT_EQ(odbc->SQLGetInfo(dbc, SQL_DBMS_NAME, dbms, sizeof dbms, &length), SQL_SUCCESS);
  EXPECT_STREQ(dbms, "PostgreSQL");
  odbc->SQLDisconnect(dbc);
  odbc->SQLFreeConnect(dbc);
}

// The first line of the file, empty when there is none.
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// A process that is gone or a zombie no one has reaped yet.
bool Gone(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  if (!status) return true;
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("State:", 0) == 0) return line.find('Z') != std::string::npos;
  return true;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// A test process that dies before its teardown (here SIGKILL, as a ctest
// timeout sends) leaves no PostgreSQL server behind and no directory. The
// test runs this program again as that process: with GX_PG_GUARD_NOTE set it
// writes its server's directory there and waits to be killed.
TEST(PgServerGuard, AKilledTestProcessLeavesNoServerBehind) {
  if (const char* note = std::getenv("GX_PG_GUARD_NOTE")) {
    ASSERT_TRUE(g_pg.Running());
    const std::string fresh = std::string(note) + ".new";
    std::ofstream(fresh) << g_pg.Dir() << "\n";
    ASSERT_EQ(std::rename(fresh.c_str(), note), 0);
    for (;;) pause();
  }
  const std::string note = g_pg.Dir() + "/guard-child.note";
  std::string self(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  ASSERT_GT(length, 0);
  self.resize(static_cast<size_t>(length));
  // Everything the child needs is made before the fork.
  std::vector<std::string> env{"GX_PG_GUARD_NOTE=" + note};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("GX_PG_GUARD_NOTE=", 0) != 0) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=PgServerGuard.*";
  char* argv[] = {self.data(), filter.data(), nullptr};
  const pid_t parent = getpid();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    gx::test_support::EndWithParent(parent);
    execve(self.c_str(), argv, envp.data());
    _exit(127);
  }
  const bool noted = WaitFor([&] { return !FirstLine(note).empty() || Gone(child); }, std::chrono::seconds(180));
  const std::string dir = FirstLine(note);
  // The server's pid before the kill: the guard removes the file with the server.
  const std::string pid = dir.empty() ? std::string() : FirstLine(dir + "/data/postmaster.pid");
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(noted && !dir.empty()) << "waited 180 s (a loaded machine may need longer) for the child test "
                                        "process to start its server and write " << note;
  ASSERT_FALSE(pid.empty()) << "the child's server wrote no " << dir << "/data/postmaster.pid";
  const pid_t server = static_cast<pid_t>(std::stol(pid));
  EXPECT_TRUE(WaitFor([&] { return Gone(server); }, std::chrono::seconds(60)))
      << "waited 60 s for the server (pid " << server << ") of the killed test process to end";
  EXPECT_TRUE(WaitFor([&] { return !std::filesystem::exists(dir); }, std::chrono::seconds(60)))
      << "waited 60 s for the killed test process's server directory " << dir << " to go";
  if (!Gone(server)) kill(server, SIGKILL);
}

}  // namespace
}  // namespace odbctest
