// The transaction service in process over the real kit: two PostgreSQL
// databases and a scripted resource manager, the event manager on a
// driven clock. Outcomes with the listener's, the resource's and the
// data-access module's calls in order; the Part's edge cases; time-outs
// and the kit's alarm; a phase 2 that waits for a resource manager.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "gx/clock.h"
#include "gx/context_functions.h"
#include "gx/eventmgr.h"
#include "gx/thread.h"
#include "kit_calls.h"
#include "pg_databases.h"
#include "pg_xa.h"
#include "scripted_switch.h"
#include "txkit/test.h"
#include "txn_service.h"

namespace {

// Runs one transaction service, set up once for the whole program, through commits, rollbacks,
// time-outs and delayed commits. The listener, the resource and the data-access module write each
// call they get into a shared list, which the tests compare with the expected order. Deadlines
// move only when a test advances the driven clock, but the alarm work runs on real threads, so its
// results are polled for. The fixture resets rows, script, vote, list and time-out before each
// test, because the service and its databases carry over from one to the next.
std::mutex g_eventsMutex;
std::vector<std::string> g_events;
// Locked because calls can arrive from the service's alarm threads as well as from the test's own.
void Note(const std::string& e) {
  std::lock_guard lock(g_eventsMutex);
  g_events.push_back(e);
}
// Returns a copy taken under the lock, so the caller can compare it while further calls are being
// recorded.
std::vector<std::string> Events() {
  std::lock_guard lock(g_eventsMutex);
  return g_events;
}

// The comma expressions record the call and then yield GX_OK. The outcome arrives as a number in a
// char and is written as the text 1 or 0.
class Listener final : public GXObjectBase<IGXTxnListener, IID_IGXTxnListener> {
 public:
  HRESULT BeforeCompletion(unsigned long) override { return Note("L.before"), GX_OK; }
  HRESULT AfterCompletion(unsigned long, char c) override { return Note(std::string("L.after:") + (c ? "1" : "0")), GX_OK; }
  HRESULT AfterFinish(unsigned long) override { return Note("L.finish"), GX_OK; }
};

std::atomic<char> g_vote{1};
// The vote goes out through `ok` while the call itself returns GX_OK, so a refused commit is due
// to the vote and not to a failed call.
class Resource final : public GXObjectBase<IGXTxnResource, IID_IGXTxnResource> {
 public:
  HRESULT BeforeCompletion(unsigned long, char* ok) override {
    Note("R.before");
    *ok = g_vote;
    return GX_OK;
  }
  HRESULT AfterCompletion(unsigned long, char c) override { return Note(std::string("R.after:") + (c ? "1" : "0")), GX_OK; }
  HRESULT AfterFinish(unsigned long) override { return Note("R.finish"), GX_OK; }
};

// Its use here is to show when TxnCompletion is called. Connections, drivers and registrations are
// refused, as the tests need none from it.
class Data2 final : public GXObjectBase<IGXData2Module, IID_IGXData2Module> {
 public:
  HRESULT Init(IGXObject*) override { return GX_OK; }
  HRESULT Uninit(IGXObject*) override { return GX_OK; }
  HRESULT CreateConn(unsigned long, unsigned long, IGXValList*, IGXDBConnection**) override { return GXE_NOTAVAILABLE; }
  HRESULT CreateJDBCDriver(IGXContext*, IGXDBDriver**) override { return GXE_NOTAVAILABLE; }
  HRESULT RegisterResource(const char*, const char*, unsigned long, unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT CreateGblConn(unsigned long, unsigned long, IGXValList*, const char*, IGXDBConnection**) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT GetDrivers(IGXValList**) override { return GXE_NOTAVAILABLE; }
  HRESULT GetDataSources(unsigned long, unsigned long, IGXValList**) override { return GXE_NOTAVAILABLE; }
  HRESULT TxnCompletion(unsigned long) override { return Note("data2.completion"), GX_OK; }
};

std::shared_ptr<GXManualClock> g_clock;
// Borrowed from the Service environment below, which holds the reference.
GXTxnMgr* g_service = nullptr;
odbctest::PgServer& g_pg = odbctest::PgServer::Get();

class Service : public ::testing::Environment {
  void SetUp() override {
    for (const char* name : {"svc_a", "svc_b"}) {
      pgtest::CreateDatabase(name);
      pgtest::Db db(name);
      db.Run("CREATE TABLE accounts (id int PRIMARY KEY, balance int NOT NULL)");
      db.Run("CREATE TABLE parent (id int PRIMARY KEY)");
      // The foreign key is deferred, so a child row without a parent is accepted by the INSERT and
      // rejected only when the transaction prepares. That gives the tests a branch that fails in
      // phase 1.
      db.Run("CREATE TABLE child (id int PRIMARY KEY, parent int REFERENCES parent DEFERRABLE INITIALLY DEFERRED)");
      db.Run("INSERT INTO accounts VALUES (1, 1000)");
    }
    g_clock = std::make_shared<GXManualClock>();
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateEventMgr(events.put(), g_clock);
    GXCreateModuleThread(threads.put());
    // The services go into the context before Init is given it, so they are there to be found.
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    context->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
    auto data2 = GXPtr<Data2>::Adopt(new Data2());
    context->SetObject(GX_DATA2_MODULE_NAME, 0, 0, 0, data2.get(), 0, 0, 0);
    std::string path;
    ASSERT_TRUE(GXLoadKit(GX_TXN_LIB_DIR, &path)) << path;
    service = GXPtr<GXTxnMgr>::Adopt(new GXTxnMgr());
    // 300 is the default time-out in seconds, and 1 is how many seconds a commit waits for phase 2
    // before it returns.
    ASSERT_EQ(service->Init(context.get(), 300, 1), GX_OK);
    g_service = service.get();
    unsigned long rmid = 0;
    // The order of registration fixes the ids that the tests use as plain numbers: svc_a is 1,
    // svc_b is 2 and the scripted one is 3.
    ASSERT_EQ(tmxa_RegisterRMI(pgtest::ConnInfo("svc_a").c_str(), "", &pgxa_switch, 0, &rmid), 0u);
    ASSERT_EQ(tmxa_RegisterRMI(pgtest::ConnInfo("svc_b").c_str(), "", &pgxa_switch, 0, &rmid), 0u);
    ASSERT_EQ(tmxa_RegisterRMI("scripted", "", scripted::StaticSwitch(), 0, &rmid), 0u);
    ASSERT_EQ(tmxa_Init(), 0u);
    ASSERT_EQ(tmxa_OpenRMIs(), 0u);
    ASSERT_EQ(service->FinishInit(), GX_OK);
    auto listener = GXPtr<Listener>::Adopt(new Listener());
    auto resource = GXPtr<Resource>::Adopt(new Resource());
    // The listener is registered ahead of the resource; the expected lists have their calls in
    // that same order.
    service->RegisterListener(listener.get());
    service->RegisterResource(resource.get());
  }
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  GXPtr<IGXModuleThread> threads;
  GXPtr<GXTxnMgr> service;
};
// Runs during static initialisation, so the environment is known before the tests start.
// GoogleTest takes ownership of the object.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new Service);

// Runs on the connection that the resource manager itself uses, so the statement belongs to the
// global transaction. The fixture's a and b are separate sessions and see the change only after it
// commits.
bool OnBranch(int rmid, const std::string& sql) { return pgtest::RunOn(pgxa_connection(rmid), sql); }

// Tries 500 times with 10 ms between, about 5 s of real time; the driven clock plays no part in
// it.
template <typename F>
bool Eventually(F condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class TxnService : public ::testing::Test {
 protected:
  void SetUp() override {
    scripted::Reset();
    txkit_test_reset();
    g_vote = 1;
    std::lock_guard lock(g_eventsMutex);
    g_events.clear();
    for (pgtest::Db* db : {&a, &b}) db->Run("UPDATE accounts SET balance = 1000; DELETE FROM child; DELETE FROM parent");
    // The time-out stays with the thread from one test to the next, so a short one set earlier has
    // to be replaced.
    g_service->SetTimeOut(300);
  }
  void TearDown() override {
    // A transaction left prepared would keep its row locks and block the UPDATE in the next SetUp.
    a.RollbackPrepared();
    b.RollbackPrepared();
  }
  pgtest::Db a{"svc_a"}, b{"svc_b"};
};

TEST_F(TxnService, OutcomesAndWhoIsToldInOrder) {
  const std::vector<std::string> committed = {"L.before", "R.before", "L.after:1", "R.after:1",
                                              "data2.completion", "L.finish", "R.finish"};
  // A requested rollback asks nobody beforehand, so there are no "before" calls. A refused commit
  // does have them, because the refusal comes after the question was put.
  const std::vector<std::string> rolledBack = {"L.after:0", "R.after:0", "data2.completion", "L.finish", "R.finish"};
  const std::vector<std::string> refused = {"L.before", "R.before", "L.after:0", "R.after:0",
                                            "data2.completion", "L.finish", "R.finish"};
  struct Case {
    const char* name;
    bool rollback;
    std::string second;  // the statement on the second database
    char vote;
    int heuristic;  // XA code the scripted RM answers at commit, 0 none
    HRESULT want;
    std::vector<std::string> events;
    long balanceA;
  } cases[] = {
      {"commit", false, "UPDATE accounts SET balance = balance + 10", 1, 0, 0, committed, 990},
      {"rollback", true, "UPDATE accounts SET balance = balance + 10", 1, 0, 0, rolledBack, 1000},
      {"deferred constraint fails a prepare", false, "INSERT INTO child VALUES (1, 42)", 1, 0, 2, refused, 1000},
      {"the resource votes no", false, "UPDATE accounts SET balance = balance + 10", 0, 0, 2, refused, 1000},
      {"a heuristic outcome", false, "UPDATE accounts SET balance = balance + 10", 1, XA_HEURMIX, 4, committed, 990},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GoogleTest calls SetUp and TearDown once per test, not per row, so they are called here to
    // give each case fresh balances and an empty list.
    SetUp();
    g_vote = c.vote;
    // Answers for resource manager 3, the scripted one. In the heuristic case Commit returns 4,
    // yet the databases have committed (1000 - 10 = 990) and the listeners are told so.
    if (c.heuristic) scripted::Answer(3, "commit", c.heuristic);
    ASSERT_EQ(g_service->Begin(), GX_OK);
    EXPECT_TRUE(OnBranch(1, "UPDATE accounts SET balance = balance - 10"));
    EXPECT_TRUE(OnBranch(2, c.second));
    EXPECT_EQ(c.rollback ? g_service->Rollback() : g_service->Commit(), c.want);
    EXPECT_EQ(Events(), c.events);
    EXPECT_EQ(a.Number("SELECT balance FROM accounts"), c.balanceA);
    // Starts at 9 so that the 0 below proves that the call wrote it: the thread has no transaction
    // after either outcome.
    unsigned long tid = 9;
    g_service->GetTid(&tid);
    EXPECT_EQ(tid, 0u);
    TearDown();
  }
}

TEST_F(TxnService, EdgeCases) {
  unsigned long status = 0, tid = 0;
  // Without a transaction on the thread, these calls give 1 and the thread's status is 5.
  EXPECT_EQ(g_service->Commit(), 1u);
  EXPECT_EQ(g_service->Rollback(), 1u);
  EXPECT_EQ(g_service->SetRollbackOnly(), 1u);
  g_service->GetStatus(&status);
  EXPECT_EQ(status, 5u);
  // A tid that the service does not know has status 0, and the next check shows that it counts as
  // rolled back.
  g_service->GetTidStatus(0xFFFFFF, &status);
  EXPECT_EQ(status, 0u);
  char rolledBack = 0;
  EXPECT_EQ(g_service->CheckIfRolledBack(0xFFFFFF, &rolledBack), GX_OK);
  EXPECT_EQ(rolledBack, 1);
  EXPECT_EQ(g_service->RollbackTid(0), 5u);
  EXPECT_EQ(g_service->SetTimeOut(0x80000001ul), 5u);

  ASSERT_EQ(g_service->Begin(), GX_OK);
  EXPECT_EQ(g_service->Begin(), 1u);  // one at a time
  g_service->GetTid(&tid);
  EXPECT_NE(tid, 0u);
  g_service->GetStatus(&status);
  EXPECT_EQ(status, 1u);
  tagGXGlobalTid global{};
  g_service->GetGlobalTid(tid, &global);
  EXPECT_EQ(global.length, 16u);
  unsigned long threads = 0;
  g_service->GetGlobConnCount(&threads);
  EXPECT_GE(threads, 1u);
  EXPECT_EQ(g_service->Commit(), GX_OK);
  // The thread has let go of the transaction, but its outcome can still be asked for by tid.
  g_service->GetTidStatus(tid, &status);
  EXPECT_EQ(status, 2u);

  // A resource manager that refuses the branch: the kit ends the
  // transaction inside Begin, which gives 5 and leaves the thread without one.
  scripted::Answer(3, "start", XAER_RMERR);
  EXPECT_EQ(g_service->Begin(), 5u);
  g_service->GetTid(&tid);
  EXPECT_EQ(tid, 0u);
  EXPECT_EQ(g_service->Begin(), GX_OK);  // and the next one works
  EXPECT_EQ(g_service->Rollback(), GX_OK);
}

TEST_F(TxnService, TimeOutsAbortOnTheDrivenClock) {
  ASSERT_EQ(g_service->SetTimeOut(1), GX_OK);
  ASSERT_EQ(g_service->Begin(), GX_OK);
  // 1100 ms is just past the 1 s time-out, so the transaction is gone before Commit is called, and
  // Commit answers 2.
  g_clock->Advance(std::chrono::milliseconds(1100));  // returns once the alarm has run
  EXPECT_EQ(g_service->Commit(), 2u);

  g_service->SetTimeOut(0);  // nothing armed
  ASSERT_EQ(g_service->Begin(), GX_OK);
  // 400 s is also more than the default of 300, so this shows that 0 means no time-out and does
  // not fall back to the default.
  g_clock->Advance(std::chrono::seconds(400));
  EXPECT_EQ(g_service->Commit(), GX_OK);

  // An arrival uses the default (300 s), whatever the thread's own.
  g_service->SetTimeOut(1);
  tran_tid_t imported = 0;
  // Begun straight in the kit, so the service first hears of this transaction through
  // HandleTxnArrival, as it would for one from another process.
  ASSERT_EQ(GXKit().tran_Begin(0, &imported), 0u);
  ASSERT_EQ(g_service->HandleTxnArrival(imported), GX_OK);
  ASSERT_EQ(g_service->HandleTxnArrival(imported), GX_OK);  // known: nothing more
  g_clock->Advance(std::chrono::seconds(2));
  unsigned long status = 0;
  g_service->GetTidStatus(imported, &status);
  EXPECT_EQ(status, 1u) << "still active after 2 s";
  // Brings the total to 302 s, past the default of 300. The earlier 2 s had already passed the
  // thread's own limit of 1 s without effect.
  g_clock->Advance(std::chrono::seconds(300));
  EXPECT_TRUE(Eventually([&] {
    g_service->GetTidStatus(imported, &status);
    return status == 9 || status == 8;
  }));
  GXKit().tran_End(imported);
}

// Transactions begun out of deadline order share one alarm: each is
// aborted on its own deadline (to the millisecond of the driven clock), not
// before, and one committed meanwhile is never aborted.
TEST_F(TxnService, EachTimeOutAbortsOnItsOwnDeadline) {
  // The deadlines are begin plus time-out: 5000, 2100, 3200, 2300 and 4400 ms. The first to begin
  // is the last to expire, so the shared alarm has to be moved forward when the second begins.
  // Begin times must rise from row to row, since the clock only goes forward.
  struct Txn {
    unsigned long timeout;  // seconds
    long beginMs;           // when it begins on the driven clock
    bool commits;           // committed at 1 s
    unsigned long tid = 0;
  } txns[] = {{5, 0, false}, {2, 100, false}, {3, 200, false}, {2, 300, true}, {4, 400, false}};
  long clockMs = 0;
  // Times are counted from the start of this test; the clock is moved by the difference, so a
  // target must not lie before the last one.
  auto advanceTo = [&](long ms) {
    g_clock->Advance(std::chrono::milliseconds(ms - clockMs));
    clockMs = ms;
  };
  auto active = [&](const Txn& t) {
    unsigned long status = 0;
    g_service->GetTidStatus(t.tid, &status);
    return status == 1;
  };
  for (Txn& t : txns) {
    advanceTo(t.beginMs);
    ASSERT_EQ(g_service->SetTimeOut(t.timeout), GX_OK);
    ASSERT_EQ(g_service->Begin(), GX_OK);
    ASSERT_EQ(g_service->GetTid(&t.tid), GX_OK);
    // Frees the thread, which can hold one transaction at a time, for the next Begin. The
    // transaction stays active without it.
    ASSERT_EQ(g_service->Disassociate(), GX_OK);
  }
  // 1000 ms lies after the last begin (400) and before the first deadline (2100), so the commit
  // happens while all five are active.
  advanceTo(1000);
  for (Txn& t : txns) {
    if (!t.commits) continue;
    ASSERT_EQ(g_service->Associate(t.tid), GX_OK);
    EXPECT_EQ(g_service->Commit(), GX_OK);
  }
  std::vector<const Txn*> byDeadline;
  for (const Txn& t : txns)
    if (!t.commits) byDeadline.push_back(&t);
  std::sort(byDeadline.begin(), byDeadline.end(), [](const Txn* x, const Txn* y) {
    return x->beginMs + 1000 * static_cast<long>(x->timeout) < y->beginMs + 1000 * static_cast<long>(y->timeout);
  });
  for (const Txn* t : byDeadline) {
    const long deadline = t->beginMs + 1000 * static_cast<long>(t->timeout);
    SCOPED_TRACE("deadline " + std::to_string(deadline));
    // For the deadline of 2100 the clock stops at 2099, where the transaction must still be
    // active, and then at 2100, where it must not be. Those due at 3200, 4400 and 5000 have to be
    // untouched at that point.
    advanceTo(deadline - 1);
    EXPECT_TRUE(active(*t)) << "aborted early";
    advanceTo(deadline);  // returns once the alarm has run
    EXPECT_TRUE(Eventually([&] { return !active(*t); }));
    for (const Txn* later : byDeadline)
      if (later->beginMs + 1000 * static_cast<long>(later->timeout) > deadline) {
        EXPECT_TRUE(active(*later)) << "a later deadline aborted too";
      }
  }
  for (const Txn& t : txns) {
    if (t.commits) continue;
    // Commit works on the thread's own transaction, so each one is taken up again first. The call
    // reports the time-out and ends the association, which leaves the thread free for the next.
    ASSERT_EQ(g_service->Associate(t.tid), GX_OK);
    EXPECT_EQ(g_service->Commit(), 2u) << "timed out";
  }
}

TEST_F(TxnService, TheKitsAlarmRunsOnAlarmThreads) {
  const unsigned long before = g_service->TicksReceived();
  g_service->SetTranAlarm(999999);  // armed as 0 s
  g_clock->Advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(Eventually([&] { return g_service->TicksReceived() == before + 1; }));
  g_service->TimerInvoked();
  g_service->TimerInvoked();  // two more ticks: two more tran_Alarm calls
  // One tick from the armed alarm and two made by hand give before + 3; the five that follow bring
  // it to before + 8.
  EXPECT_TRUE(Eventually([&] { return g_service->TicksHandled() == before + 3; }));
  for (int i = 0; i < 5; ++i) g_service->TimerInvoked();
  // The idle count is part of the polled condition because a thread becomes idle, or leaves, only
  // after its tick has been counted. No more than four stay idle.
  EXPECT_TRUE(Eventually([&] { return g_service->TicksHandled() == before + 8 && g_service->IdleAlarmThreads() <= 4; }));
  EXPECT_LE(g_service->IdleAlarmThreads(), 4u);
}

TEST_F(TxnService, APhaseTwoThatWaitsReturnsTheDecidedOutcome) {
  scripted::Answer(3, "commit", XAER_RMFAIL);  // phase 2 waits for the next alarm
  ASSERT_EQ(g_service->Begin(), GX_OK);
  EXPECT_TRUE(OnBranch(1, "UPDATE accounts SET balance = balance - 10"));
  // Measured on the real clock, since the driven one stands still during Commit. The bound of 5 s
  // leaves room above the wait of 1 s.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(g_service->Commit(), GX_OK);  // within CommitWaitSeconds (1)
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  auto finished = [] {
    auto e = Events();
    return std::count(e.begin(), e.end(), "L.finish") == 1;
  };
  // Commit has returned the decided outcome, but the transaction is not finished while resource
  // manager 3 has yet to commit.
  EXPECT_FALSE(finished());
  g_clock->Advance(std::chrono::seconds(2));  // the kit's alarm: tran_Alarm retries the commit
  // The retry runs on an alarm thread, so its end is polled for. The count has to be exactly one:
  // a second finish call would fail the test.
  EXPECT_TRUE(Eventually(finished));
  EXPECT_EQ(a.Number("SELECT balance FROM accounts"), 990);
}

}  // namespace
