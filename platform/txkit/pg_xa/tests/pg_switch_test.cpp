// The PostgreSQL switch driven by hand, as a transaction manager drives it,
// against the tests' server.
#include <unistd.h>

#include <thread>

#include "pg_databases.h"
#include "pg_xa.h"

namespace {

// Drives branches through the entries of pgxa_switch and checks both the code each step answers
// and what the server then holds. Branch work runs on the session that pgxa_connection gives the
// calling thread, while the fixture's db is a separate session that sees only committed rows and
// the list of prepared gids. The tests share one database, so the fixture empties the tables
// before each test and rolls back leftover prepared transactions after it.
odbctest::PgServer& g_pg = odbctest::PgServer::Get();
xa_switch_t& sw = pgxa_switch;
constexpr int kRm = 1;
constexpr int kRecoveringRm = 2;  // the same database as a restarted process would open it

// n must be 0 to 9, because it becomes a single character: Xid(1) has the gtrid "tes1" and the
// bqual "b". Tests reuse the same ids, which works only once the earlier branch is finished.
XID Xid(int n) {
  XID x{};
  x.formatID = 0x1234;
  x.gtrid_length = 4;
  x.bqual_length = 1;
  x.data[0] = 't';
  x.data[1] = 'e';
  x.data[2] = 's';
  x.data[3] = static_cast<char>('0' + n);
  x.data[4] = 'b';
  return x;
}

// Returns a fresh string, so the pointer from Info().data() is valid only within the statement
// that makes the call.
std::string Info() { return pgtest::ConnInfo("switch_db"); }

class PgSwitch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pgtest::CreateDatabase("switch_db");
    pgtest::Db db("switch_db");
    db.Run("CREATE TABLE t (id int PRIMARY KEY, v int)");
    // The deferred foreign key lets a row with a missing parent be inserted without error; the
    // check fails only at prepare or commit.
    db.Run("CREATE TABLE c (id int PRIMARY KEY, p int REFERENCES t DEFERRABLE INITIALLY DEFERRED)");
  }
  void SetUp() override {
    ASSERT_EQ(sw.xa_open_entry(Info().data(), kRm, TMNOFLAGS), XA_OK);
    db.Run("DELETE FROM c; DELETE FROM t");
  }
  void TearDown() override {
    // Prepared transactions outlive the session that made them, so closing the resource manager
    // would not remove them.
    db.RollbackPrepared();
    // Close answers XAER_PROTO while the thread holds a branch, so a test must end its branches
    // before it returns.
    EXPECT_EQ(sw.xa_close_entry(const_cast<char*>(""), kRm, TMNOFLAGS), XA_OK);
  }
  // Starts `x` on this thread and runs `sql` in it; the branch stays active.
  void Work(XID& x, const std::string& sql) {
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(sw.xa_start_entry(&x, kRm, TMNOFLAGS), XA_OK);
    ASSERT_TRUE(pgtest::RunOn(pgxa_connection(kRm), sql)) << sql;
  }
  pgtest::Db db{"switch_db"};
};

TEST_F(PgSwitch, OpenRefusesBadStrings) {
  std::string tooLong(257, 'x');
  // The timeout bounds the wait if the connection attempt gets no answer. The string itself is
  // well formed, hence XAER_RMERR and not XAER_INVAL.
  std::string unreachable = "host=127.0.0.1 port=1 dbname=x connect_timeout=2";
  std::string other = pgtest::ConnInfo("postgres");
  EXPECT_EQ(sw.xa_open_entry(tooLong.data(), 7, TMNOFLAGS), XAER_INVAL);
  EXPECT_EQ(sw.xa_open_entry(nullptr, 7, TMNOFLAGS), XAER_INVAL);
  EXPECT_EQ(sw.xa_open_entry(unreachable.data(), 8, TMNOFLAGS), XAER_RMERR);
  EXPECT_EQ(sw.xa_open_entry(other.data(), kRm, TMNOFLAGS), XAER_INVAL);  // rm 1 is another database
  EXPECT_EQ(sw.xa_open_entry(Info().data(), kRm, TMASYNC), XAER_ASYNC);
}

TEST_F(PgSwitch, PreparedBranchCommitsInPhaseTwo) {
  XID x = Xid(1);
  Work(x, "INSERT INTO t VALUES (1, 10)");
  EXPECT_EQ(sw.xa_end_entry(&x, kRm, TMSUCCESS), XA_OK);
  // The connection belongs to the active branch, so after the end this thread has none.
  EXPECT_EQ(pgxa_connection(kRm), nullptr);
  EXPECT_EQ(sw.xa_prepare_entry(&x, kRm, TMNOFLAGS), XA_OK);
  // The gid is the format 0x1234 in eight digits, then "tes1" as 74 65 73 31 and "b" as 62.
  EXPECT_EQ(db.Prepared(), std::vector<std::string>{"gx:00001234:74657331:62"});
  EXPECT_EQ(db.Number("SELECT count(*) FROM t"), 0);
  EXPECT_EQ(sw.xa_commit_entry(&x, kRm, TMNOFLAGS), XA_OK);
  EXPECT_EQ(db.Number("SELECT v FROM t WHERE id = 1"), 10);
  EXPECT_TRUE(db.Prepared().empty());
  // The first commit finished the branch, so its id is unknown now.
  EXPECT_EQ(sw.xa_commit_entry(&x, kRm, TMNOFLAGS), XAER_NOTA);
}

TEST_F(PgSwitch, OutcomesOfEachEnding) {
  struct Case {
    const char* name;
    const char* sql;
    bool twoPhase;
    // One-phase cases skip prepare, so their prepare value is never compared.
    int end, prepare, commit;  // what each step answers (commit: after prepare, or one-phase)
    long rows;
  } cases[] = {
      {"one phase", "INSERT INTO t VALUES (2, 20)", false, XA_OK, XA_OK, XA_OK, 1},
      {"read-only", "SELECT * FROM t", true, XA_OK, XA_RDONLY, XAER_NOTA, 0},
      {"deferred check at prepare", "INSERT INTO c VALUES (1, 99)", true, XA_OK, XA_RBINTEGRITY, XAER_NOTA, 0},
      {"deferred check at one-phase commit", "INSERT INTO c VALUES (1, 99)", false, XA_OK, XA_OK, XA_RBINTEGRITY,
       0},
      {"a failed statement", "INSERT INTO t VALUES (1, 1), (1, 1)", true, XA_RBROLLBACK, XA_RBROLLBACK, XAER_NOTA, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db.Run("DELETE FROM c; DELETE FROM t");
    // The id is the same in each round: a branch left over from the previous case would make this
    // start fail with XAER_DUPID.
    XID x = Xid(2);
    ASSERT_EQ(sw.xa_start_entry(&x, kRm, TMNOFLAGS), XA_OK);
    // The result is ignored because the last case fails here on purpose, with a duplicate key;
    // that failure must then show up in the end and prepare codes.
    pgtest::RunOn(pgxa_connection(kRm), c.sql);
    EXPECT_EQ(sw.xa_end_entry(&x, kRm, TMSUCCESS), c.end);
    if (c.twoPhase) {
      EXPECT_EQ(sw.xa_prepare_entry(&x, kRm, TMNOFLAGS), c.prepare);
      EXPECT_EQ(sw.xa_commit_entry(&x, kRm, TMNOFLAGS), c.commit);
    } else {
      EXPECT_EQ(sw.xa_commit_entry(&x, kRm, TMONEPHASE), c.commit);
    }
    EXPECT_EQ(db.Number("SELECT count(*) FROM t") + db.Number("SELECT count(*) FROM c"), c.rows);
    EXPECT_TRUE(db.Prepared().empty());
  }
}

TEST_F(PgSwitch, RollbackBeforeAndAfterPrepare) {
  XID a = Xid(3), b = Xid(4);
  Work(a, "INSERT INTO t VALUES (3, 30)");
  EXPECT_EQ(sw.xa_end_entry(&a, kRm, TMFAIL), XA_RBROLLBACK);
  EXPECT_EQ(sw.xa_prepare_entry(&a, kRm, TMNOFLAGS), XA_RBROLLBACK);  // rollback-only: rolled back
  Work(b, "INSERT INTO t VALUES (4, 40)");
  EXPECT_EQ(sw.xa_end_entry(&b, kRm, TMSUCCESS), XA_OK);
  EXPECT_EQ(sw.xa_prepare_entry(&b, kRm, TMNOFLAGS), XA_OK);
  // b is already prepared, so this has to remove the prepared transaction on the server, which the
  // empty list below confirms.
  EXPECT_EQ(sw.xa_rollback_entry(&b, kRm, TMNOFLAGS), XA_OK);
  EXPECT_EQ(sw.xa_rollback_entry(&b, kRm, TMNOFLAGS), XAER_NOTA);
  EXPECT_EQ(db.Number("SELECT count(*) FROM t"), 0);
  EXPECT_TRUE(db.Prepared().empty());
}

TEST_F(PgSwitch, BranchMovesBetweenThreadsOneAtATime) {
  XID x = Xid(5);
  Work(x, "INSERT INTO t VALUES (5, 50)");
  // Kept to show later that the resuming thread gets this very session, not another one from the
  // pool.
  PGconn* conn = pgxa_connection(kRm);
  std::thread joiner([&] {
    ASSERT_EQ(sw.xa_open_entry(Info().data(), kRm, TMNOFLAGS), XA_OK);
    EXPECT_EQ(sw.xa_start_entry(&x, kRm, TMJOIN), XAER_PROTO);  // active on the first thread
    EXPECT_EQ(sw.xa_close_entry(const_cast<char*>(""), kRm, TMNOFLAGS), XA_OK);
  });
  // Each thread is joined before the next step, so x and the branch are never used by two threads
  // at once.
  joiner.join();
  // TMMIGRATE lets a thread other than the suspending one resume the branch.
  ASSERT_EQ(sw.xa_end_entry(&x, kRm, TMSUSPEND | TMMIGRATE), XA_OK);
  std::thread resumer([&] {
    ASSERT_EQ(sw.xa_open_entry(Info().data(), kRm, TMNOFLAGS), XA_OK);
    ASSERT_EQ(sw.xa_start_entry(&x, kRm, TMRESUME), XA_OK);
    EXPECT_EQ(pgxa_connection(kRm), conn);  // the branch's own session
    EXPECT_TRUE(pgtest::RunOn(pgxa_connection(kRm), "UPDATE t SET v = 51 WHERE id = 5"));
    EXPECT_EQ(sw.xa_close_entry(const_cast<char*>(""), kRm, TMNOFLAGS), XAER_PROTO);  // it holds a branch
    EXPECT_EQ(sw.xa_end_entry(&x, kRm, TMSUSPEND | TMMIGRATE), XA_OK);
    EXPECT_EQ(sw.xa_close_entry(const_cast<char*>(""), kRm, TMNOFLAGS), XA_OK);
  });
  resumer.join();
  // Ended from here, where it was suspended by another thread.
  EXPECT_EQ(sw.xa_end_entry(&x, kRm, TMSUCCESS), XA_OK);
  EXPECT_EQ(sw.xa_end_entry(&x, kRm, TMSUCCESS), XA_OK);  // that thread's association too
  EXPECT_EQ(sw.xa_prepare_entry(&x, kRm, TMNOFLAGS), XA_OK);
  EXPECT_EQ(sw.xa_commit_entry(&x, kRm, TMNOFLAGS), XA_OK);
  // 51 shows that the insert here and the update on the other thread were committed as one
  // transaction.
  EXPECT_EQ(db.Number("SELECT v FROM t WHERE id = 5"), 51);
}

TEST_F(PgSwitch, ProtocolErrors) {
  XID x = Xid(6), y = Xid(7), unknown = Xid(8);
  XID huge{};
  huge.formatID = 1;
  // Both lengths are within the XA limits, but 128 bytes in hex make a gid of 269 characters.
  huge.gtrid_length = 64;
  huge.bqual_length = 64;
  Work(x, "SELECT 1");
  EXPECT_EQ(sw.xa_start_entry(&y, kRm, TMNOFLAGS), XAER_PROTO);  // this thread holds x
  EXPECT_EQ(sw.xa_prepare_entry(&x, kRm, TMNOFLAGS), XAER_PROTO);  // still active
  EXPECT_EQ(sw.xa_commit_entry(&x, kRm, TMNOFLAGS), XAER_PROTO);   // not prepared
  EXPECT_EQ(sw.xa_end_entry(&unknown, kRm, TMSUCCESS), XAER_NOTA);
  // The contradictory flags are refused without ending the branch, so the plain end that follows
  // still succeeds.
  EXPECT_EQ(sw.xa_end_entry(&x, kRm, TMSUCCESS | TMFAIL), XAER_INVAL);
  EXPECT_EQ(sw.xa_end_entry(&x, kRm, TMSUCCESS), XA_OK);
  EXPECT_EQ(sw.xa_start_entry(&x, kRm, TMNOFLAGS), XAER_DUPID);
  EXPECT_EQ(sw.xa_start_entry(&x, kRm, TMRESUME), XAER_PROTO);  // ended, not suspended
  EXPECT_EQ(sw.xa_start_entry(&huge, kRm, TMNOFLAGS), XAER_INVAL);  // no gid holds it
  EXPECT_EQ(sw.xa_start_entry(&y, 99, TMNOFLAGS), XAER_PROTO);      // never opened
  EXPECT_EQ(sw.xa_commit_entry(&x, kRm, TMONEPHASE), XA_OK);
  EXPECT_EQ(sw.xa_forget_entry(&x, kRm, TMNOFLAGS), XAER_NOTA);
  EXPECT_EQ(sw.xa_recover_entry(nullptr, 1, kRm, TMSTARTRSCAN), XAER_INVAL);
  XID list[1];
  EXPECT_EQ(sw.xa_recover_entry(list, 1, kRm, TMNOFLAGS), XAER_PROTO);  // no scan started
}

TEST_F(PgSwitch, RecoveryScanListsThisSwitchsBranchesOnly) {
  XID a = Xid(1), b = Xid(2);
  for (XID* x : {&a, &b}) {
    Work(*x, "SELECT 1");
    // data[3] is a character, so to_string gives its code: '1' and '2' insert the ids 49 and 50.
    ASSERT_TRUE(pgtest::RunOn(pgxa_connection(kRm), "INSERT INTO t VALUES (" + std::to_string(x->data[3]) + ", 0)"));
    ASSERT_EQ(sw.xa_end_entry(x, kRm, TMSUCCESS), XA_OK);
    ASSERT_EQ(sw.xa_prepare_entry(x, kRm, TMNOFLAGS), XA_OK);
  }
  db.Run("BEGIN; INSERT INTO t VALUES (100, 0); PREPARE TRANSACTION 'someone else'");
  // A process that restarted knows nothing of them but what the server says.
  ASSERT_EQ(sw.xa_open_entry(Info().data(), kRecoveringRm, TMNOFLAGS), XA_OK);
  XID found[3];
  // The array has room for one id, so the scan must keep its place: the next call continues with
  // the second branch and returns 1, although it has room for two.
  ASSERT_EQ(sw.xa_recover_entry(found, 1, kRecoveringRm, TMSTARTRSCAN), 1);
  ASSERT_EQ(sw.xa_recover_entry(found + 1, 2, kRecoveringRm, TMENDRSCAN), 1);
  EXPECT_EQ(sw.xa_recover_entry(found, 1, kRecoveringRm, TMNOFLAGS), XAER_PROTO);  // the scan ended
  int seen = 0;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(found[i].formatID, 0x1234);
    // Sets one bit per branch, as the order of the scan is not fixed here: '1' gives 2 and '2'
    // gives 4, so 6 means both were found, and a repeated id would leave 2 or 4.
    seen |= 1 << (found[i].data[3] - '0');
    EXPECT_EQ(sw.xa_commit_entry(&found[i], kRecoveringRm, TMNOFLAGS), XA_OK);
  }
  EXPECT_EQ(seen, 6);
  EXPECT_EQ(db.Prepared(), std::vector<std::string>{"someone else"});
  // Rows 49 and 50 are committed; row 100 still belongs to the other prepared transaction and
  // stays invisible until TearDown rolls it back.
  EXPECT_EQ(db.Number("SELECT count(*) FROM t"), 2);
  // The first process's own records of them are stale now.
  EXPECT_EQ(sw.xa_commit_entry(&a, kRm, TMNOFLAGS), XAER_NOTA);
  // TearDown closes only kRm, so the test closes what it opened itself.
  EXPECT_EQ(sw.xa_close_entry(const_cast<char*>(""), kRecoveringRm, TMNOFLAGS), XA_OK);
}

TEST_F(PgSwitch, LostSessionFailsThePrepareAndTheBranchIsGone) {
  XID x = Xid(9);
  Work(x, "INSERT INTO t VALUES (9, 90)");
  // Must be read before the end, after which pgxa_connection returns null.
  const int pid = PQbackendPID(pgxa_connection(kRm));
  ASSERT_EQ(sw.xa_end_entry(&x, kRm, TMSUCCESS), XA_OK);
  db.Run("SELECT pg_terminate_backend(" + std::to_string(pid) + ")");
  // pg_terminate_backend only sends a signal, so this polls until the backend has gone, for 500
  // waits of 10 ms, about 5 seconds, at most.
  for (int i = 0; i < 500 && db.Number("SELECT count(*) FROM pg_stat_activity WHERE pid = " + std::to_string(pid));
       ++i)
    usleep(10000);
  EXPECT_EQ(sw.xa_prepare_entry(&x, kRm, TMNOFLAGS), XAER_RMFAIL);
  // The failed prepare already dropped the branch, so there is nothing left to roll back.
  EXPECT_EQ(sw.xa_rollback_entry(&x, kRm, TMNOFLAGS), XAER_NOTA);
  EXPECT_EQ(db.Number("SELECT count(*) FROM t"), 0);
  // The pool gives the next branch a working session.
  XID y = Xid(0);
  Work(y, "INSERT INTO t VALUES (10, 100)");
  EXPECT_EQ(sw.xa_end_entry(&y, kRm, TMSUCCESS), XA_OK);
  EXPECT_EQ(sw.xa_commit_entry(&y, kRm, TMONEPHASE), XA_OK);
  EXPECT_EQ(db.Number("SELECT count(*) FROM t"), 1);
}

}  // namespace
