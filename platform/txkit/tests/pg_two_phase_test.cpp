// Transactions over two PostgreSQL databases, each a resource manager of the
// PostgreSQL switch (counted on the way), driven through the kit as the
// transaction manager drives it.
#include <thread>

#include "counting_switch.h"
#include "kit_test_support.h"
#include "pg_databases.h"

namespace {

using kittest::LocalState;
using kittest::Recorder;

// Runs transactions that span kit_a and kit_b and checks them from three sides: the rows left in
// each database, the callbacks recorded and the XA calls counted. The kit is started once for the
// program, while the fixture resets rows and counters before each test. Most tests go through
// Transfer, which binds the thread to a transaction, runs SQL on both resource managers'
// connections, unbinds, ends and releases it, then returns the final state.
odbctest::PgServer& g_pg = odbctest::PgServer::Get();
constexpr int kThreads = 16;
constexpr int kTransfers = 200;

class Kit : public ::testing::Environment {
  void SetUp() override {
    // The databases must exist before StartKit, which opens a connection to each.
    for (const char* name : {"kit_a", "kit_b"}) {
      pgtest::CreateDatabase(name);
      pgtest::Db db(name);
      db.Run("CREATE TABLE accounts (id int PRIMARY KEY, balance int NOT NULL)");
      db.Run("CREATE TABLE transfers (thread int, n int, PRIMARY KEY (thread, n))");
      db.Run("CREATE TABLE parent (id int PRIMARY KEY)");
      // The deferred foreign key accepts a bad row at the INSERT and reports it only when the
      // transaction is prepared, which lets a test make the prepare itself fail.
      db.Run("CREATE TABLE child (id int PRIMARY KEY, parent int REFERENCES parent DEFERRABLE INITIALLY DEFERRED)");
    }
    // The order fixes the ids used throughout: kit_a is resource manager 1 and kit_b is 2.
    kittest::StartKit({{counting::Switch(), pgtest::ConnInfo("kit_a")}, {counting::Switch(), pgtest::ConnInfo("kit_b")}});
  }
};
// Registered during static initialization, before the tests run; googletest takes ownership of the
// object.
const auto* g_kit = ::testing::AddGlobalTestEnvironment(new Kit);

class PgTwoPhase : public ::testing::Test {
 protected:
  void SetUp() override {
    for (pgtest::Db* db : {&a, &b}) {
      db->Run("DELETE FROM accounts; DELETE FROM transfers; DELETE FROM child; DELETE FROM parent");
      db->Run("INSERT INTO accounts SELECT g, 1000 FROM generate_series(0, " + std::to_string(kThreads - 1) + ") g");
    }
    counting::Reset();
  }
  // A prepared transaction outlives its session and keeps its locks, so one left behind could
  // block the next SetUp. It is reported first and then rolled back.
  void TearDown() override {
    EXPECT_TRUE(a.Prepared().empty());
    EXPECT_TRUE(b.Prepared().empty());
    a.RollbackPrepared();
    b.RollbackPrepared();
  }

  // One transfer of 1 from account `thread` of kit_a to the same of kit_b,
  // or the statements given for either; the transaction's final state. A
  // statement's failure shows in that state.
  static int Transfer(int thread, int n, Recorder* recorder = nullptr, const std::string& sqlB = "",
                      const std::string& sqlA = "") {
    // The callbacks hold a pointer to the recorder, so it has to outlive the transaction.
    Recorder own;
    tran_tid_t tid = kittest::BeginWatched(recorder ? *recorder : own);
    EXPECT_EQ(threadTid_Begin(tid), 0u);
    const std::string id = std::to_string(thread);
    // Sent in the same string as the UPDATE, so the transfer row and the balance change stand or
    // fall together. Statements passed in by the caller do not get it.
    const std::string log = "; INSERT INTO transfers VALUES (" + id + ", " + std::to_string(n) + ")";
    pgtest::RunOn(pgxa_connection(1),
                  sqlA.empty() ? "UPDATE accounts SET balance = balance - 1 WHERE id = " + id + log : sqlA);
    pgtest::RunOn(pgxa_connection(2),
                  sqlB.empty() ? "UPDATE accounts SET balance = balance + 1 WHERE id = " + id + log : sqlB);
    EXPECT_EQ(threadTid_End(), 0u);
    // CommitReleased would not do here, as it expects tran_End to return 0, and Transfer also runs
    // transactions that are bound to abort.
    tran_End(tid);
    EXPECT_EQ(tran_ProlongResolution(tid, 0), 0u);
    return LocalState(tid);
  }

  pgtest::Db a{"kit_a"}, b{"kit_b"};
};

TEST_F(PgTwoPhase, CommitChangesBothDatabases) {
  Recorder recorder;
  EXPECT_EQ(Transfer(3, 1, &recorder), TRAN_STATE_COMMIT_COMPLETE);
  EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"BeforePrepare", "AfterResolution:7", "AfterFinished"}));
  EXPECT_EQ(a.Number("SELECT balance FROM accounts WHERE id = 3"), 999);
  EXPECT_EQ(b.Number("SELECT balance FROM accounts WHERE id = 3"), 1001);
  for (int rm : {1, 2}) {
    SCOPED_TRACE(rm);
    EXPECT_EQ(counting::Count(rm, counting::kPrepare), 1);
    EXPECT_EQ(counting::Count(rm, counting::kCommit), 1);
    // TMNOFLAGS shows a true second phase; a one-phase commit would carry TMONEPHASE.
    EXPECT_EQ(counting::g_commitFlags[rm], TMNOFLAGS);
    EXPECT_EQ(counting::Count(rm, counting::kRollback), 0);
  }
}

TEST_F(PgTwoPhase, RollbackChangesNeither) {
  Recorder recorder;
  tran_tid_t tid = kittest::BeginWatched(recorder);
  ASSERT_EQ(threadTid_Begin(tid), 0u);
  ASSERT_TRUE(pgtest::RunOn(pgxa_connection(1), "UPDATE accounts SET balance = 0"));
  ASSERT_TRUE(pgtest::RunOn(pgxa_connection(2), "UPDATE accounts SET balance = 0"));
  ASSERT_EQ(threadTid_End(), 0u);
  ASSERT_EQ(tran_Abort(tid), 0u);
  ASSERT_EQ(tran_ProlongResolution(tid, 0), 0u);
  EXPECT_EQ(LocalState(tid), TRAN_STATE_ABORT_COMPLETE);
  // The updates set every balance to 0, so a minimum of 1000 proves that no row kept the change.
  EXPECT_EQ(a.Number("SELECT min(balance) FROM accounts"), 1000);
  EXPECT_EQ(b.Number("SELECT min(balance) FROM accounts"), 1000);
  EXPECT_EQ(counting::Count(1, counting::kRollback), 1);
  EXPECT_EQ(counting::Count(1, counting::kPrepare), 0);
}

TEST_F(PgTwoPhase, DeferredConstraintFailingTheSecondPrepareRollsBothBack) {
  Recorder recorder;
  // No parent 42 exists, yet the INSERT succeeds; the violation surfaces when resource manager 2
  // prepares, after 1 has already done so.
  EXPECT_EQ(Transfer(4, 1, &recorder, "INSERT INTO child VALUES (1, 42)"), TRAN_STATE_ABORT_COMPLETE);
  EXPECT_EQ(recorder.Events(),
            (std::vector<std::string>{"BeforePrepare", "BeforeAbort", "AfterResolution:11", "AfterFinished"}));
  EXPECT_EQ(a.Number("SELECT balance FROM accounts WHERE id = 4"), 1000);
  EXPECT_EQ(a.Number("SELECT count(*) FROM transfers"), 0);
  EXPECT_EQ(b.Number("SELECT count(*) FROM child"), 0);
  EXPECT_EQ(counting::Count(1, counting::kPrepare), 1);   // prepared first,
  EXPECT_EQ(counting::Count(1, counting::kRollback), 1);  // then rolled back
  EXPECT_EQ(counting::Count(1, counting::kCommit), 0);
  EXPECT_EQ(counting::Count(2, counting::kRollback), 0);  // the server rolled it back itself
}

// A branch that only read answers its prepare as read-only and is finished by that, so XA allows
// it no commit call. Resource manager 1 still gets its own.
TEST_F(PgTwoPhase, ReadOnlyBranchDropsOutOfPhaseTwo) {
  EXPECT_EQ(Transfer(5, 1, nullptr, "SELECT sum(balance) FROM accounts"), TRAN_STATE_COMMIT_COMPLETE);
  EXPECT_EQ(a.Number("SELECT balance FROM accounts WHERE id = 5"), 999);
  EXPECT_EQ(counting::Count(2, counting::kPrepare), 1);
  EXPECT_EQ(counting::Count(2, counting::kCommit), 0);
  EXPECT_EQ(counting::Count(1, counting::kCommit), 1);
}

TEST_F(PgTwoPhase, FailedStatementRollsTheTransactionBack) {
  // The empty string selects the default UPDATE for kit_b. That statement succeeds, and its
  // balance must still return to 1000.
  EXPECT_EQ(Transfer(6, 1, nullptr, "", "UPDATE accounts SET balance = balance / 0"), TRAN_STATE_ABORT_COMPLETE);
  EXPECT_EQ(b.Number("SELECT balance FROM accounts WHERE id = 6"), 1000);
  EXPECT_EQ(counting::Count(1, counting::kPrepare), 0);  // known rollback-only before any prepare
}

TEST_F(PgTwoPhase, SixteenThreadsTransferAndEachCommitsOnce) {
  std::atomic<int> committed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &committed] {
      // The comparison adds 1 or 0. Each thread uses its own account, so the threads do not wait
      // for each other's row locks.
      for (int n = 0; n < kTransfers; ++n) committed += Transfer(t, n) == TRAN_STATE_COMMIT_COMPLETE;
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(committed, kThreads * kTransfers);
  for (pgtest::Db* db : {&a, &b}) {
    // 16 threads times 200 transfers gives 3200 rows in each database, one per pair of thread and
    // n.
    EXPECT_EQ(db->Number("SELECT count(*) FROM transfers"), kThreads * kTransfers);
    EXPECT_EQ(db->Number("SELECT count(DISTINCT (thread, n)) FROM transfers"), kThreads * kTransfers);
  }
  // Each account moves by 1 for each of 200 transfers, ending at 800 in kit_a and 1200 in kit_b. A
  // lost or repeated transfer would take its account out of the count of 16.
  EXPECT_EQ(a.Number("SELECT count(*) FROM accounts WHERE balance = " + std::to_string(1000 - kTransfers)), kThreads);
  EXPECT_EQ(b.Number("SELECT count(*) FROM accounts WHERE balance = " + std::to_string(1000 + kTransfers)), kThreads);
  EXPECT_EQ(counting::Count(1, counting::kCommit), kThreads * kTransfers);
}

}  // namespace
