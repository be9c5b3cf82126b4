// The XA switch xaosw: branches on two threads with their own logins
// (sqlld2 finds each its own), prepare, recover, commit and roll back from
// another thread, one-phase commit, read-only branches, and calls out of
// order.
#include "oci_test_support.h"

#include "xa.h"

#include <cstring>
#include <fstream>
#include <set>
#include <thread>

using namespace oci_test;

namespace {

// Puts both parts of the identifier side by side in data without terminators; the lengths alone
// separate them. "tx-a" and "b1" give lengths 4 and 2 and the bytes "tx-ab1". Together the parts
// must fit in data, which is not checked here.
XID make_xid(const char* gtrid, const char* bqual = "b1") {
  XID x{};
  x.formatID = 7;
  x.gtrid_length = static_cast<long>(std::strlen(gtrid));
  x.bqual_length = static_cast<long>(std::strlen(bqual));
  std::memcpy(x.data, gtrid, static_cast<size_t>(x.gtrid_length));
  std::memcpy(x.data + x.gtrid_length, bqual, static_cast<size_t>(x.bqual_length));
  return x;
}

std::string gtrid_of(const XID& x) { return std::string(x.data, static_cast<size_t>(x.gtrid_length)); }

// The alias after SqlNet selects the database to log on to; the name after DB is the one later
// passed to sqlld2 to find that login.
std::string open_string(const char* alias, const char* db) {
  return std::string("GXOCI_XA+Acc=P/scott/tiger+SqlNet=") + alias + "+SesTm=60+DB=" + db;
}

int xa_open(const std::string& info, int rmid = 1) { return xaosw.xa_open_entry(const_cast<char*>(info.c_str()), rmid, TMNOFLAGS); }
int xa_close(int rmid = 1) { return xaosw.xa_close_entry(const_cast<char*>(""), rmid, TMNOFLAGS); }

// Runs one statement on a logged-on data area; returns its return code.
int run_on(lda_def* lda, const char* sql) {
  cda_def c{};
  // The calls answer negative codes, turned positive here. Each step runs only if the one before
  // it succeeded, and the cursor is closed in either case without its result replacing the
  // statement's.
  int rc = -oopen(&c, lda, nullptr, -1, -1, nullptr, -1);
  if (rc == 0) rc = -oparse(&c, sql, -1, 0, 1);
  if (rc == 0) rc = -oexec(&c);
  oclose(&c);
  return rc;
}

// Two databases, each with a table t, and an ordinary session s on main that stands outside the
// branches and so shows what has been committed.
class Xa : public ::testing::Test {
 protected:
  void SetUp() override {
    // a second database, "b", beside the fixture's "main"
    ASSERT_EQ(gxoci_test::add_user(db.dir() + "/b.db", "scott", "tiger"), 0);
    // Opened for appending, so the aliases already in the file stay.
    std::ofstream(db.dir() + "/aliases.conf", std::ios::app) << "b = b.db\n";
    ASSERT_EQ(s.result(), 0);
    ASSERT_EQ(s.run("CREATE TABLE t (who VARCHAR2(10))"), 0);
    Session b("scott/tiger@b");
    ASSERT_EQ(b.run("CREATE TABLE t (who VARCHAR2(10))"), 0);
    ASSERT_EQ(xa_open(open_string("main", "sales")), XA_OK);  // this thread completes the branches
  }
  // Closing is refused while the thread has an active branch, so a test must end its branches
  // before it returns.
  void TearDown() override { EXPECT_EQ(xa_close(), XA_OK); }

  TestDatabase db;
  Session s;
};

}  // namespace

TEST_F(Xa, TwoThreadsPrepareTheirOwnBranchesForAnotherToComplete) {
  struct Worker {
    const char* alias;
    const char* db_name;
    const char* gtrid;
    uint64_t login = 0;
    // Results in call order: open, start, sqlld2, insert, end, prepare. The threads only store
    // them; the checks run in the main thread after the joins.
    int rc[6] = {};
    std::string seen;
  } workers[] = {{"main", "sales", "tx-a", 0, {}, {}}, {"b", "stock", "tx-b", 0, {}, {}}};
  auto work = [](Worker& w) {
    XID xid = make_xid(w.gtrid);
    // Both threads open resource manager 1, but with different databases. The open counts for the
    // calling thread, so each one gets its own login.
    w.rc[0] = xa_open(open_string(w.alias, w.db_name));
    w.rc[1] = xaosw.xa_start_entry(&xid, 1, TMNOFLAGS);
    lda_def lda{};
    int32_t length = -1;
    w.rc[2] = sqlld2(&lda, w.db_name, &length);
    w.login = lda.handle;
    const std::string insert = std::string("INSERT INTO t VALUES ('") + w.gtrid + "')";
    w.rc[3] = run_on(&lda, insert.c_str());
    w.rc[4] = xaosw.xa_end_entry(&xid, 1, TMSUCCESS);
    w.rc[5] = xaosw.xa_prepare_entry(&xid, 1, TMNOFLAGS);
    // the thread's next branch gets a login of its own
    lda_def next{};
    sqlld2(&next, w.db_name, nullptr);
    // The prepared branch still holds the first login until someone completes it, so sqlld2 must
    // hand out a different handle.
    w.seen = next.handle != w.login && next.rc == 0 ? "new login" : "same login";
    xa_close();
  };
  std::thread a(work, std::ref(workers[0])), b(work, std::ref(workers[1]));
  a.join();
  b.join();
  for (const Worker& w : workers) {
    SCOPED_TRACE(w.gtrid);
    for (int rc : w.rc) EXPECT_EQ(rc, 0);
    EXPECT_EQ(w.seen, "new login");
  }
  EXPECT_NE(workers[0].login, workers[1].login);
  EXPECT_EQ(s.value("SELECT count(*) FROM t"), "0");  // nothing committed yet

  XID found[4];
  // This thread opened only main, yet the scan also lists the branch prepared in the second
  // database. The exact count is asserted first because the next line reads two entries.
  ASSERT_EQ(xaosw.xa_recover_entry(found, 4, 1, TMSTARTRSCAN | TMENDRSCAN), 2);
  // A set, so the order in which the branches are listed does not matter.
  std::set<std::string> listed = {gtrid_of(found[0]), gtrid_of(found[1])};
  EXPECT_EQ(listed, (std::set<std::string>{"tx-a", "tx-b"}));
  XID a_xid = make_xid("tx-a"), b_xid = make_xid("tx-b");
  EXPECT_EQ(xaosw.xa_commit_entry(&a_xid, 1, TMNOFLAGS), XA_OK);
  EXPECT_EQ(xaosw.xa_rollback_entry(&b_xid, 1, TMNOFLAGS), XA_OK);
  EXPECT_EQ(s.value("SELECT who FROM t"), "tx-a");
  Session other("scott/tiger@b");
  EXPECT_EQ(other.value("SELECT count(*) FROM t"), "0");
  EXPECT_EQ(xaosw.xa_recover_entry(found, 4, 1, TMSTARTRSCAN | TMENDRSCAN), 0);
  // A completed branch is forgotten, so a second commit no longer finds it.
  EXPECT_EQ(xaosw.xa_commit_entry(&a_xid, 1, TMNOFLAGS), XAER_NOTA);
}

TEST_F(Xa, OnePhaseReadOnlyAndRollbackOnlyBranches) {
  lda_def lda{};
  XID one = make_xid("one");
  ASSERT_EQ(xaosw.xa_start_entry(&one, 1, TMNOFLAGS), XA_OK);
  ASSERT_EQ(sqlld2(&lda, "sales", nullptr), 0);
  ASSERT_EQ(run_on(&lda, "INSERT INTO t VALUES ('one')"), 0);
  // the branch's end decides: no commit, rollback or DDL inside it
  EXPECT_EQ(ocom(&lda), -2089);
  EXPECT_EQ(run_on(&lda, "CREATE TABLE u (a NUMBER)"), 2089);
  EXPECT_EQ(ologof(&lda), -1010);  // the switch's login
  ASSERT_EQ(xaosw.xa_end_entry(&one, 1, TMSUCCESS), XA_OK);
  // A one-phase commit goes straight from the ended branch to the commit, with no prepare between
  // them.
  EXPECT_EQ(xaosw.xa_commit_entry(&one, 1, TMONEPHASE), XA_OK);
  EXPECT_EQ(s.value("SELECT who FROM t"), "one");

  XID reader = make_xid("reader");
  ASSERT_EQ(xaosw.xa_start_entry(&reader, 1, TMNOFLAGS), XA_OK);
  ASSERT_EQ(sqlld2(&lda, "sales", nullptr), 0);
  // The branch does nothing but read, so prepare answers XA_RDONLY and leaves no second phase to
  // run.
  ASSERT_EQ(run_on(&lda, "SELECT who FROM t"), 0);
  ASSERT_EQ(xaosw.xa_end_entry(&reader, 1, TMSUCCESS), XA_OK);
  EXPECT_EQ(xaosw.xa_prepare_entry(&reader, 1, TMNOFLAGS), XA_RDONLY);  // and it is over
  EXPECT_EQ(xaosw.xa_commit_entry(&reader, 1, TMNOFLAGS), XAER_NOTA);

  XID failed = make_xid("failed");
  ASSERT_EQ(xaosw.xa_start_entry(&failed, 1, TMNOFLAGS), XA_OK);
  ASSERT_EQ(sqlld2(&lda, "sales", nullptr), 0);
  ASSERT_EQ(run_on(&lda, "INSERT INTO t VALUES ('failed')"), 0);
  // Ending with TMFAIL succeeds, but the branch can then only roll back: prepare reports
  // XA_RBROLLBACK and the count below stays at 1.
  ASSERT_EQ(xaosw.xa_end_entry(&failed, 1, TMFAIL), XA_OK);
  EXPECT_EQ(xaosw.xa_prepare_entry(&failed, 1, TMNOFLAGS), XA_RBROLLBACK);
  EXPECT_EQ(s.value("SELECT count(*) FROM t"), "1");

  // suspended and resumed, then joined after its end
  XID paused = make_xid("paused");
  ASSERT_EQ(xaosw.xa_start_entry(&paused, 1, TMNOFLAGS), XA_OK);
  ASSERT_EQ(xaosw.xa_end_entry(&paused, 1, TMSUSPEND), XA_OK);
  // A suspended branch has to be resumed; joining is for one whose end was already given, as
  // further down.
  EXPECT_EQ(xaosw.xa_start_entry(&paused, 1, TMJOIN), XAER_PROTO);
  ASSERT_EQ(xaosw.xa_start_entry(&paused, 1, TMRESUME), XA_OK);
  ASSERT_EQ(sqlld2(&lda, "sales", nullptr), 0);
  ASSERT_EQ(run_on(&lda, "INSERT INTO t VALUES ('paused')"), 0);
  ASSERT_EQ(xaosw.xa_end_entry(&paused, 1, TMSUCCESS), XA_OK);
  ASSERT_EQ(xaosw.xa_start_entry(&paused, 1, TMJOIN), XA_OK);
  ASSERT_EQ(xaosw.xa_end_entry(&paused, 1, TMSUCCESS), XA_OK);
  EXPECT_EQ(xaosw.xa_prepare_entry(&paused, 1, TMNOFLAGS), XA_OK);
  EXPECT_EQ(xaosw.xa_commit_entry(&paused, 1, TMNOFLAGS), XA_OK);
  // The rows are one and paused; the failed branch added none.
  EXPECT_EQ(s.value("SELECT count(*) FROM t"), "2");
}

TEST_F(Xa, CallsOutOfOrderUnknownBranchesAndBadArguments) {
  XID x = make_xid("x"), unknown = make_xid("nobody");
  struct Case {
    const char* name;
    // A plain function pointer, which the lambdas fit because they capture nothing.
    int (*call)(XID*);
    int want;
  } before_start[] = {
      {"end without start", [](XID* id) { return xaosw.xa_end_entry(id, 1, TMSUCCESS); }, XAER_NOTA},
      {"prepare unknown", [](XID* id) { return xaosw.xa_prepare_entry(id, 1, TMNOFLAGS); }, XAER_NOTA},
      {"commit unknown", [](XID* id) { return xaosw.xa_commit_entry(id, 1, TMNOFLAGS); }, XAER_NOTA},
      {"rollback unknown", [](XID* id) { return xaosw.xa_rollback_entry(id, 1, TMNOFLAGS); }, XAER_NOTA},
      {"forget", [](XID* id) { return xaosw.xa_forget_entry(id, 1, TMNOFLAGS); }, XAER_NOTA},
      {"start on a resource manager not opened", [](XID* id) { return xaosw.xa_start_entry(id, 9, TMNOFLAGS); },
       XAER_PROTO},
      {"resume what was never suspended", [](XID* id) { return xaosw.xa_start_entry(id, 1, TMRESUME); }, XAER_NOTA},
  };
  // Runs while this thread has no branch at all, so the answers come from the unknown identifier
  // or the unopened resource manager and not from active work.
  for (const auto& c : before_start) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(&unknown), c.want);
  }
  ASSERT_EQ(xaosw.xa_start_entry(&x, 1, TMNOFLAGS), XA_OK);
  EXPECT_EQ(xaosw.xa_start_entry(&unknown, 1, TMNOFLAGS), XAER_PROTO);  // the thread works in x
  EXPECT_EQ(xaosw.xa_prepare_entry(&x, 1, TMNOFLAGS), XAER_PROTO);      // still active
  EXPECT_EQ(xaosw.xa_commit_entry(&x, 1, TMONEPHASE), XAER_PROTO);
  EXPECT_EQ(xaosw.xa_rollback_entry(&x, 1, TMNOFLAGS), XAER_PROTO);
  EXPECT_EQ(xa_close(), XAER_PROTO);
  // The two flags exclude each other. The refused call leaves the branch active, which is why the
  // next end still succeeds.
  EXPECT_EQ(xaosw.xa_end_entry(&x, 1, TMSUCCESS | TMFAIL), XAER_INVAL);
  ASSERT_EQ(xaosw.xa_end_entry(&x, 1, TMSUCCESS), XA_OK);
  EXPECT_EQ(xaosw.xa_end_entry(&x, 1, TMSUCCESS), XAER_PROTO);
  // The branch has ended but is not completed, so its identifier is still taken and a plain start
  // would be a duplicate.
  EXPECT_EQ(xaosw.xa_start_entry(&x, 1, TMNOFLAGS), XAER_DUPID);
  EXPECT_EQ(xaosw.xa_commit_entry(&x, 1, TMNOFLAGS), XAER_PROTO);  // two phases need a prepare
  // A rollback, unlike the two-phase commit before it, is accepted without a prepare. It also
  // finishes x, so nothing is left for the teardown to trip over.
  EXPECT_EQ(xaosw.xa_rollback_entry(&x, 1, TMNOFLAGS), XA_OK);

  XID bad = make_xid("x");
  // A global identifier is 1 to 64 bytes long; 0 and 65 lie just outside either end.
  bad.gtrid_length = 0;
  EXPECT_EQ(xaosw.xa_start_entry(&bad, 1, TMNOFLAGS), XAER_INVAL);
  bad.gtrid_length = 65;
  EXPECT_EQ(xaosw.xa_start_entry(&bad, 1, TMNOFLAGS), XAER_INVAL);
  EXPECT_EQ(xaosw.xa_start_entry(nullptr, 1, TMNOFLAGS), XAER_INVAL);
  EXPECT_EQ(xaosw.xa_recover_entry(nullptr, 2, 1, TMSTARTRSCAN), XAER_INVAL);
  XID out[1];
  EXPECT_EQ(xaosw.xa_recover_entry(out, 1, 1, TMNOFLAGS), XAER_INVAL);  // no scan open
  // Malformed strings: no account, an account without its leading P, one lacking a password, and a
  // field with an empty name. They use resource manager 5, so the one opened by the fixture is not
  // involved.
  for (const char* info : {"GXOCI_XA+SqlNet=main", "Acc=scott/tiger", "Acc=P/scott", "+=x+Acc=P/scott/tiger"})
    EXPECT_EQ(xaosw.xa_open_entry(const_cast<char*>(info), 5, TMNOFLAGS), XAER_INVAL) << info;
  EXPECT_EQ(xaosw.xa_open_entry(nullptr, 5, TMNOFLAGS), XAER_INVAL);
  // The string is well formed but the logon fails, which is reported as XAER_RMERR and not as a
  // bad argument.
  EXPECT_EQ(xaosw.xa_open_entry(const_cast<char*>("Acc=P/scott/wrong+SqlNet=main"), 5, TMNOFLAGS), XAER_RMERR);

  lda_def lda{};
  // A name that no open string gave finds no login. The call returns the code negated, while the
  // data area holds it positive.
  EXPECT_EQ(sqlld2(&lda, "nowhere", nullptr), -1012);
  EXPECT_EQ(lda.rc, 1012);
  EXPECT_EQ(oopen(nullptr, &lda, nullptr, -1, -1, nullptr, -1), -1001);
}
