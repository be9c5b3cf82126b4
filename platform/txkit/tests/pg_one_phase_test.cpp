// Transactions with one resource manager commit in one phase: nothing is ever
// prepared in the database.
#include "counting_switch.h"
#include "kit_test_support.h"
#include "pg_databases.h"

namespace {

using kittest::LocalState;
using kittest::Recorder;

odbctest::PgServer& g_pg = odbctest::PgServer::Get();

class Kit : public ::testing::Environment {
  void SetUp() override {
    pgtest::CreateDatabase("kit_one");
    pgtest::Db db("kit_one");
    db.Run("CREATE TABLE t (id int PRIMARY KEY, v int)");
    db.Run("CREATE TABLE c (id int PRIMARY KEY, p int REFERENCES t DEFERRABLE INITIALLY DEFERRED)");
    kittest::StartKit({{counting::Switch(), pgtest::ConnInfo("kit_one")}});
  }
};
const auto* g_kit = ::testing::AddGlobalTestEnvironment(new Kit);

class PgOnePhase : public ::testing::Test {
 protected:
  void SetUp() override {
    db.Run("DELETE FROM c; DELETE FROM t");
    counting::Reset();
  }
  // Runs `sql` in a transaction and commits it; the final state.
  int Commit(const std::string& sql) {
    tran_tid_t tid = kittest::BeginWatched(recorder);
    EXPECT_EQ(threadTid_Begin(tid), 0u);
    EXPECT_TRUE(pgtest::RunOn(pgxa_connection(1), sql));
    // Between the statement and the commit nothing is prepared.
    EXPECT_TRUE(db.Prepared().empty());
    EXPECT_EQ(threadTid_End(), 0u);
    kittest::CommitReleased(tid);
    return LocalState(tid);
  }
  pgtest::Db db{"kit_one"};
  Recorder recorder;
};

TEST_F(PgOnePhase, CommitsInOnePhase) {
  EXPECT_EQ(Commit("INSERT INTO t VALUES (1, 1)"), TRAN_STATE_COMMIT_COMPLETE);
  EXPECT_EQ(db.Number("SELECT count(*) FROM t"), 1);
  EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"BeforePrepare", "AfterResolution:7", "AfterFinished"}));
  EXPECT_EQ(counting::Count(1, counting::kStart), 1);
  EXPECT_EQ(counting::Count(1, counting::kEnd), 2);  // suspended with the thread, ended before the commit
  EXPECT_EQ(counting::Count(1, counting::kPrepare), 0);
  EXPECT_EQ(counting::Count(1, counting::kCommit), 1);
  EXPECT_EQ(counting::g_commitFlags[1], TMONEPHASE);
  EXPECT_TRUE(db.Prepared().empty());
}

TEST_F(PgOnePhase, DeferredCheckAtCommitRollsBack) {
  EXPECT_EQ(Commit("INSERT INTO c VALUES (1, 7)"), TRAN_STATE_ABORT_COMPLETE);
  EXPECT_EQ(recorder.Events(),
            (std::vector<std::string>{"BeforePrepare", "BeforeAbort", "AfterResolution:11", "AfterFinished"}));
  EXPECT_EQ(db.Number("SELECT count(*) FROM c"), 0);
  EXPECT_EQ(counting::Count(1, counting::kRollback), 0);  // the server rolled it back in its commit
}

}  // namespace
