// Crash and restart around two-phase commit: a child process runs a
// transfer between two PostgreSQL databases through the kit and is killed
// at a crash point; a second start replays the kept decision and recovers
// the branches. Both rows change, or neither, each once, and nothing stays
// prepared; another kit's prepared branch is left alone.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "pg_databases.h"
#include "pg_xa.h"
#include "txkit/tmxa.h"

namespace {

odbctest::PgServer& g_pg = odbctest::PgServer::Get();

std::string ChildPath() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
  return path.substr(0, path.rfind('/') + 1) + "txkit_recovery_child";
}

// Runs the child; its exit status, or 128 + the signal that ended it.
int RunChild(const std::string& dir, const std::string& point, std::string* output) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    close(pipeFds[0]);
    const std::string a = pgtest::ConnInfo("rec_a"), b = pgtest::ConnInfo("rec_b"), child = ChildPath();
    execl(child.c_str(), child.c_str(), dir.c_str(), a.c_str(), b.c_str(), point.c_str(), nullptr);
    _exit(127);
  }
  close(pipeFds[1]);
  char buffer[256];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) output->append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

class Recovery : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* name : {"rec_a", "rec_b"}) {
      pgtest::CreateDatabase(name);
      pgtest::Db db(name);
      db.Run("CREATE TABLE accounts (id int PRIMARY KEY, balance int NOT NULL)");
      db.Run("CREATE TABLE notes (id int PRIMARY KEY)");
    }
  }
  void SetUp() override {
    char tmpl[] = "/tmp/txkit-recovery-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    a.RollbackPrepared();
    b.RollbackPrepared();
    std::system(("rm -rf " + dir).c_str());
  }
  void ResetRows() {
    for (pgtest::Db* db : {&a, &b}) db->Run("DELETE FROM accounts; INSERT INTO accounts VALUES (1, 1000)");
  }
  long Balance(pgtest::Db& db) { return db.Number("SELECT balance FROM accounts WHERE id = 1"); }

  std::string dir;
  pgtest::Db a{"rec_a"}, b{"rec_b"};
};

TEST_F(Recovery, EachCrashPointEndsWithBothRowsChangedOrNeither) {
  struct Case {
    const char* point;
    bool committed;
  };
  const Case cases[] = {
      {"after_first_prepare", false}, {"after_every_prepare", false}, {"after_decision", true},
      {"after_first_commit", true},   {"after_every_commit", true},   {"before_finish", true},
  };
  std::string output;
  ASSERT_EQ(RunChild(dir, "recover", &output), 0) << output;  // the cold start
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    ResetRows();
    output.clear();
    ASSERT_EQ(RunChild(dir, c.point, &output), 128 + SIGKILL) << output;
    output.clear();
    ASSERT_EQ(RunChild(dir, "recover", &output), 0) << output;
    // A kept decision is replayed; without one there is nothing to replay.
    EXPECT_NE(output.find(c.committed ? "replayed 1" : "replayed 0"), std::string::npos) << output;
    EXPECT_EQ(Balance(a), c.committed ? 990 : 1000);
    EXPECT_EQ(Balance(b), c.committed ? 1010 : 1000);
    EXPECT_TRUE(a.Prepared().empty());
    EXPECT_TRUE(b.Prepared().empty());
    // The next start has nothing left to replay.
    output.clear();
    ASSERT_EQ(RunChild(dir, "recover", &output), 0) << output;
    EXPECT_NE(output.find("replayed 0"), std::string::npos) << output;
  }
  // Without a crash the transfer commits in the child itself.
  ResetRows();
  output.clear();
  ASSERT_EQ(RunChild(dir, "none", &output), 0) << output;
  EXPECT_NE(output.find("state 8"), std::string::npos) << output;
  EXPECT_EQ(Balance(a), 990);
  EXPECT_EQ(Balance(b), 1010);
}

TEST_F(Recovery, AResourceManagerThatCannotBeAskedIsAskedAgainAtTheAlarm) {
  std::string output;
  ASSERT_EQ(RunChild(dir, "recover", &output), 0) << output;
  ResetRows();
  ASSERT_EQ(RunChild(dir, "after_first_commit", &output), 128 + SIGKILL) << output;
  EXPECT_EQ(b.Prepared().size(), 1u);
  output.clear();
  ASSERT_EQ(RunChild(dir, "recover_late", &output), 0) << output;
  EXPECT_NE(output.find("waiting 1, alarm in 1000000 us"), std::string::npos) << output;
  EXPECT_NE(output.find("after the alarm 0"), std::string::npos) << output;
  EXPECT_EQ(Balance(a), 990);
  EXPECT_EQ(Balance(b), 1010);
  EXPECT_TRUE(b.Prepared().empty());
}

TEST_F(Recovery, AnotherKitsPreparedBranchIsLeftAlone) {
  XID xid{};
  xid.formatID = TMXA_FORMAT_ID;
  xid.gtrid_length = 16;
  xid.bqual_length = 4;
  std::memcpy(xid.data, "another kit!\0\0\0\1\0\0\0\1", 20);
  char gid[PGXA_GID_MAX + 1];
  ASSERT_GT(pgxa_format_gid(&xid, gid, sizeof gid), 0);
  ASSERT_TRUE(a.Run("BEGIN; INSERT INTO notes VALUES (7); PREPARE TRANSACTION '" + std::string(gid) + "'"));
  ResetRows();
  std::string output;
  ASSERT_EQ(RunChild(dir, "after_first_prepare", &output), 128 + SIGKILL) << output;
  output.clear();
  ASSERT_EQ(RunChild(dir, "recover", &output), 0) << output;
  EXPECT_EQ(a.Prepared(), std::vector<std::string>{gid});  // this kit's branch rolled back, the other's kept
  EXPECT_EQ(Balance(a), 1000);
}

}  // namespace
