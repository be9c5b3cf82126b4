// libgxctxa's sybase_xa_switch: two threads open the resource manager, each
// finds its own connection through cs_objects, prepares its branch; another
// thread recovers both, commits one and rolls back the other; calls out of
// order.
#include <set>
#include <thread>

#include "ct_fixture.h"
#include "gxct_ext.h"
#include "xa.h"

// Drives distributed transactions through the switch's entry points, as a transaction manager
// would, and checks return codes and committed rows. Open registers a connection under a name for
// the calling thread, Registered looks it up again, and SQL run on it between start and end
// belongs to the branch. Prepared branches can then be completed from a different thread. The
// fixture opens resource manager 1 on the main thread and closes it there, while Seen looks from a
// fresh connection and so finds only committed rows.
extern "C" struct xa_switch_t sybase_xa_switch;

using namespace ct_test;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// The data holds the global part followed directly by the one-byte branch part 'b'; only the two
// lengths tell where one ends. For "tx-a" that is "tx-ab" with lengths 4 and 1.
XID MakeXid(const char* gtrid) {
  XID x{};
  x.formatID = 3;
  x.gtrid_length = static_cast<long>(std::strlen(gtrid));
  x.bqual_length = 1;
  std::memcpy(x.data, gtrid, static_cast<size_t>(x.gtrid_length));
  x.data[x.gtrid_length] = 'b';
  return x;
}

int Open(const std::string& info, int rmid = 1) {
  return sybase_xa_switch.xa_open_entry(const_cast<char*>(info.c_str()), rmid, TMNOFLAGS);
}

// The connection the switch registered for `name` and the calling thread,
// found as the driver finds it.
CS_CONNECTION* Registered(const char* name) {
  CS_CONTEXT* ctx = nullptr;
  if (cs_ctx_global(CS_VERSION_110, &ctx) != CS_SUCCEED) return nullptr;
  CS_THREAD functions{};
  // Fetches the thread functions installed in the context, so the lookup key is built with the
  // same thread id function that the context holds. The answer therefore depends on the calling
  // thread.
  cs_config(ctx, CS_GET, CS_THREAD_RESOURCE, &functions, CS_UNUSED, nullptr);
  char thread[8];
  CS_INT length = 0;
  functions.thread_id(thread, sizeof thread, &length);
  CS_OBJNAME n{};
  n.object_type = CS_CONNECTNAME;
  std::strcpy(n.last_name, name);
  n.lnlen = CS_NULLTERM;
  n.thread = thread;
  n.threadlen = length;
  CS_OBJDATA data{};
  // The call can succeed without finding an entry, so actuallyexists is checked too before the
  // connection is used.
  if (cs_objects(ctx, CS_GET, &n, &data) != CS_SUCCEED || !data.actuallyexists) return nullptr;
  return data.connection;
}

class XaTest : public CtTest {
 protected:
  void SetUp() override {
    CtTest::SetUp();
    ASSERT_EQ(gxct_add_login(server_dir_.c_str(), "sb", "secret", "other"), CS_SUCCEED);
    // Each login creates its own table t and the workers below use one login each, so a row shows
    // which branch was committed.
    for (const char* user : {"sa", "sb"}) {
      CS_CONNECTION* con = Connect(user);
      ASSERT_NE(con, nullptr);
      Run(con, "create table t (who varchar(10))");
      ct_close(con, CS_UNUSED);
      ct_con_drop(con);
    }
    ASSERT_EQ(Open("-Usa -Psecret -Ssrv1 -Nsales"), XA_OK);  // this thread completes the branches
  }
  void TearDown() override {
    EXPECT_EQ(sybase_xa_switch.xa_close_entry(const_cast<char*>(""), 1, TMNOFLAGS), XA_OK);
    CtTest::TearDown();
  }
  Rows Seen(const char* user) {
    CS_CONNECTION* con = Connect(user);
    Rows rows = Query(con, "select who from t order by who");
    ct_close(con, CS_UNUSED);
    ct_con_drop(con);
    return rows;
  }
};

}  // namespace

TEST_F(XaTest, TwoThreadsPrepareTheirBranchesForAnotherToComplete) {
  struct Worker {
    const char* user;
    const char* name;
    const char* gtrid;
    CS_CONNECTION* found = nullptr;
    int rc[4] = {};
    std::vector<CS_INT> insert;
  } workers[] = {{"sa", "sales", "tx-a", nullptr, {}, {}}, {"sb", "stock", "tx-b", nullptr, {}, {}}};
  auto work = [this](Worker& w) {
    XID xid = MakeXid(w.gtrid);
    // Here the password follows -P after a space, while SetUp writes it joined; both forms must be
    // accepted.
    w.rc[0] = Open(std::string("-U") + w.user + " -P secret -Ssrv1 -N" + w.name);
    w.rc[1] = sybase_xa_switch.xa_start_entry(&xid, 1, TMNOFLAGS);
    w.found = Registered(w.name);
    if (w.found) w.insert = Run(w.found, std::string("insert into t values ('") + w.gtrid + "')");
    w.rc[2] = sybase_xa_switch.xa_end_entry(&xid, 1, TMSUCCESS);
    // Once prepared, the branch must outlive this thread's close on the next line, as the main
    // thread completes it later.
    w.rc[3] = sybase_xa_switch.xa_prepare_entry(&xid, 1, TMNOFLAGS);
    sybase_xa_switch.xa_close_entry(const_cast<char*>(""), 1, TMNOFLAGS);
  };
  // std::thread copies its arguments, so std::ref is needed for the results to land in workers.
  std::thread a(work, std::ref(workers[0])), b(work, std::ref(workers[1]));
  a.join();
  b.join();
  for (const Worker& w : workers) {
    SCOPED_TRACE(w.gtrid);
    for (int rc : w.rc) EXPECT_EQ(rc, XA_OK);
    EXPECT_NE(w.found, nullptr);
    EXPECT_EQ(w.insert, (std::vector<CS_INT>{CS_CMD_SUCCEED, CS_CMD_DONE}));
  }
  EXPECT_NE(workers[0].found, workers[1].found);
  EXPECT_EQ(Registered("sales"), Registered("sales"));  // this thread's own, not theirs
  EXPECT_NE(Registered("sales"), workers[0].found);

  XID found[4];
  // Both scan flags make this one complete scan; four slots leave room to notice an unexpected
  // third branch.
  ASSERT_EQ(sybase_xa_switch.xa_recover_entry(found, 4, 1, TMSTARTRSCAN | TMENDRSCAN), 2);
  // The first four bytes are the global part. A set is compared, so the order of the listing does
  // not matter.
  std::set<std::string> listed = {std::string(found[0].data, 4), std::string(found[1].data, 4)};
  EXPECT_EQ(listed, (std::set<std::string>{"tx-a", "tx-b"}));
  XID a_xid = MakeXid("tx-a"), b_xid = MakeXid("tx-b");
  EXPECT_EQ(sybase_xa_switch.xa_commit_entry(&a_xid, 1, TMNOFLAGS), XA_OK);
  EXPECT_EQ(sybase_xa_switch.xa_rollback_entry(&b_xid, 1, TMNOFLAGS), XA_OK);
  EXPECT_EQ(Seen("sa"), (Rows{{"tx-a"}}));
  EXPECT_EQ(Seen("sb"), Rows{});
  // Completed branches must no longer be listed.
  EXPECT_EQ(sybase_xa_switch.xa_recover_entry(found, 4, 1, TMSTARTRSCAN | TMENDRSCAN), 0);
}

TEST_F(XaTest, OnePhaseAndCallsOutOfOrder) {
  XID x = MakeXid("one"), unknown = MakeXid("none");
  EXPECT_EQ(sybase_xa_switch.xa_end_entry(&unknown, 1, TMSUCCESS), XAER_NOTA);
  EXPECT_EQ(sybase_xa_switch.xa_commit_entry(&unknown, 1, TMONEPHASE), XAER_NOTA);
  EXPECT_EQ(sybase_xa_switch.xa_start_entry(&x, 7, TMNOFLAGS), XAER_PROTO);  // resource manager 7 not open
  ASSERT_EQ(sybase_xa_switch.xa_start_entry(&x, 1, TMNOFLAGS), XA_OK);
  // While x is active on this thread, a second branch cannot start, and x itself cannot be
  // prepared until it has ended.
  EXPECT_EQ(sybase_xa_switch.xa_start_entry(&unknown, 1, TMNOFLAGS), XAER_PROTO);
  EXPECT_EQ(sybase_xa_switch.xa_prepare_entry(&x, 1, TMNOFLAGS), XAER_PROTO);
  CS_CONNECTION* con = Registered("sales");
  ASSERT_NE(con, nullptr);
  Run(con, "insert into t values ('one')");
  EXPECT_EQ(Seen("sa"), Rows{});
  ASSERT_EQ(sybase_xa_switch.xa_end_entry(&x, 1, TMSUCCESS), XA_OK);
  // After its end the branch is still known, so a plain start with the same id is a duplicate.
  EXPECT_EQ(sybase_xa_switch.xa_start_entry(&x, 1, TMNOFLAGS), XAER_DUPID);
  // The refused commit must leave the branch intact, because the one-phase commit after it still
  // has to succeed.
  EXPECT_EQ(sybase_xa_switch.xa_commit_entry(&x, 1, TMNOFLAGS), XAER_PROTO);  // not prepared
  EXPECT_EQ(sybase_xa_switch.xa_commit_entry(&x, 1, TMONEPHASE), XA_OK);
  EXPECT_EQ(Seen("sa"), (Rows{{"one"}}));
  // In turn: no user, no connection name, -N without a value, -U without a value.
  for (const char* info : {"-Psecret -Nx", "-Usa -Psecret", "-Usa -N", "-U"})
    EXPECT_EQ(sybase_xa_switch.xa_open_entry(const_cast<char*>(info), 5, TMNOFLAGS), XAER_INVAL) << info;
  // This string is well formed but the login fails, which is a resource manager error and not an
  // invalid argument.
  EXPECT_EQ(sybase_xa_switch.xa_open_entry(const_cast<char*>("-Usa -Pwrong -Ssrv1 -Nx"), 5, TMNOFLAGS), XAER_RMERR);
  // The one-phase commit has already finished x, so there is nothing left to forget.
  EXPECT_EQ(sybase_xa_switch.xa_forget_entry(&x, 1, TMNOFLAGS), XAER_NOTA);
}
