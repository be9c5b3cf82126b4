// The protocol manager over real connections of two managers in one
// process: dispatch by kind, newest first with fall-through, unknown kinds,
// the broken-connection notice to kind-8 protocols, protocols that change
// the list while they run, statistics, and a listener that dies.
#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <condition_variable>
#include <functional>

#include "conn_test_support.h"
#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/bigendian.h"
#include "gx/engine_stop.h"
#include "gx/protmgr.h"
#include "gx/thread.h"
#include "prot_messages.h"
#include "prot_module.h"
#include "prot_mgr.h"
#include "run_conn.h"

namespace gx::conn::test {
namespace {

// A protocol whose answer to each message is a function of the message.
class TestProt final : public IGXProt {
 public:
  using Handler = std::function<HRESULT(IGXConn*, unsigned long type, const std::string& text)>;
  explicit TestProt(Handler handler = nullptr) : m_handler(std::move(handler)) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXProt) {
      *out = this;
      AddRef();
      return GX_OK;
    }
    return GXE_NOINTERFACE;
  }
  unsigned long AddRef() override { return ++m_ref; }
  unsigned long Release() override {
    unsigned long n = --m_ref;
    if (n == 0) delete this;  // a receive thread may still hold it when the test ends
    return n;
  }
  HRESULT OnRecvBuffer(IGXConn* conn, unsigned long, unsigned long type, unsigned long, IGXBuffer* buffer,
                       unsigned long) override {
    std::string text = TextOf(buffer);
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      m_seen.push_back({type, text});
    }
    return m_handler ? m_handler(conn, type, text) : GX_OK;
  }
  std::vector<std::pair<unsigned long, std::string>> Seen() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_seen;
  }
  size_t Count() { return Seen().size(); }

 private:
  std::atomic<unsigned long> m_ref{1};
  Handler m_handler;
  std::mutex m_mutex;
  std::vector<std::pair<unsigned long, std::string>> m_seen;
};

// Keeps a protocol for the rest of the run: a receive thread may still hold
// it when its test ends.
TestProt& Keep(TestProt* protocol) {
  static auto* kept = new std::vector<GXPtr<TestProt>>();
  kept->push_back(GXPtr<TestProt>::Adopt(protocol));
  return *protocol;
}

// A side with the protocol manager module started in its context.
struct ProtSide : Side {
  ProtSide() {
    GXCreateModuleThread(threads.put());
    context->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
    context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
    context->SetObject(GX_CONNMGR_NAME, 0, 0, 0, static_cast<IGXConnMgr*>(manager.get()), 0, 0, 0);
    module = GXPtr<GXProtMgrModule>::Adopt(new GXProtMgrModule());
    module->Init(context.get());
    GXContextGetObject(context.get(), GX_PROTMGR_NAME, IID_IGXProtMgr, protocols.put_void());
  }
  ~ProtSide() {
    for (unsigned long cookie : cookies) protocols->DelProt(cookie);  // they live on the test's stack
    module->Uninit(context.get());  // leaves the connection manager's notices
    manager->Shutdown();
  }
  unsigned long Add(TestProt& p, unsigned long kind) {
    unsigned long cookie = 0;
    EXPECT_EQ(protocols->AddProt(&p, kind, 0, 0, &cookie), GX_OK);
    cookies.push_back(cookie);
    return cookie;
  }
  GXPtr<IGXModuleThread> threads;
  GXPtr<GXProtMgrModule> module;
  GXPtr<IGXProtMgr> protocols;
  std::vector<unsigned long> cookies;
};

void SendKind(IGXConn* conn, unsigned long kind, unsigned long subtype, const std::string& text) {
  ASSERT_EQ(conn->SendBuffer(GXCONN_ONEWAY, GXProtType(kind, subtype), 0, BufferOf(text).get(), 0), GX_OK);
}

TEST(ProtMgrTest, MessagesReachTheirKindNewestFirstAndFallThroughWhenDeclined) {
  ProtSide a, b;
  TestProt& older = Keep(new TestProt());
  TestProt& newer = Keep(new TestProt([](IGXConn*, unsigned long type, const std::string&) {
    return (type & 1) ? GXE_PROT_NOTMINE : GX_OK;  // declines odd subtypes
  }));
  TestProt& admin = Keep(new TestProt());
  EXPECT_EQ(b.Add(older, 6), 1u);
  EXPECT_EQ(b.Add(newer, 6), 2u);
  EXPECT_EQ(b.Add(admin, 4), 3u);
  uint16_t port = b.Listen();
  GXPtr<IGXConn> toB = a.Connect(port);
  SendKind(toB.get(), 6, 2, "even");
  SendKind(toB.get(), 6, 3, "odd");
  SendKind(toB.get(), 4, 1, "admin");
  ASSERT_TRUE(WaitFor([&] { return admin.Count() == 1; }));
  EXPECT_EQ(newer.Count(), 2u);
  ASSERT_EQ(older.Seen().size(), 1u);
  EXPECT_EQ(older.Seen()[0].second, "odd");
  EXPECT_EQ(b.protocols->DelProt(99), GX_OK);  // unknown cookie: still 0, still logged
  EXPECT_EQ(b.log->RecordsOf(GXMSG_PROT_REMOVED).size(), 1u);
}

TEST(ProtMgrTest, BothWaysOverTheOneConnectionEachEngineMade) {
  ProtSide a, b;
  TestProt& atA = Keep(new TestProt());
  TestProt& atB = Keep(new TestProt());
  a.Add(atA, 9);
  b.Add(atB, 9);
  uint16_t port = b.Listen();
  GXPtr<IGXConn> toB = a.Connect(port);
  SendKind(toB.get(), 9, 1, "to B");
  ASSERT_TRUE(WaitFor([&] { return atB.Count() == 1; }));
  GXPtr<IGXConn> fromA = b.notices.Conn(0);
  SendKind(fromA.get(), 9, 1, "to A");
  ASSERT_TRUE(WaitFor([&] { return atA.Count() == 1; }));
  EXPECT_EQ(atA.Seen()[0].second, "to A");
}

TEST(ProtMgrTest, AnUnknownKindIsLoggedEachTimeAndTheNextMessageStillArrives) {
  ProtSide a, b;
  TestProt& known = Keep(new TestProt());
  b.Add(known, 6);
  uint16_t port = b.Listen();
  GXPtr<IGXConn> toB = a.Connect(port);
  SendKind(toB.get(), 7, 1, "nobody");
  SendKind(toB.get(), 12, 1, "nobody either");
  SendKind(toB.get(), 6, 1, "somebody");
  ASSERT_TRUE(WaitFor([&] { return known.Count() == 1; }));
  EXPECT_EQ(b.log->RecordsOf(GXMSG_PROT_NO_PROTOCOL).size(), 2u);
  // A peer that keeps sending them fills the log no further than a few
  // records a minute.
  for (int i = 0; i < 200; ++i) SendKind(toB.get(), 7, 1, "flood");
  SendKind(toB.get(), 6, 1, "after the flood");
  ASSERT_TRUE(WaitFor([&] { return known.Count() == 2; }));
  EXPECT_EQ(b.log->RecordsOf(GXMSG_PROT_NO_PROTOCOL).size(), 10u);
}

TEST(ProtMgrTest, AFailingProtocolIsLoggedAndTheConnectionGoesOn) {
  ProtSide a, b;
  TestProt& failing = Keep(new TestProt([](IGXConn*, unsigned long, const std::string& text) {
    return text == "bad" ? GXE_NOTAVAILABLE : GX_OK;
  }));
  b.Add(failing, 6);
  uint16_t port = b.Listen();
  GXPtr<IGXConn> toB = a.Connect(port);
  SendKind(toB.get(), 6, 1, "bad");
  SendKind(toB.get(), 6, 1, "good");
  ASSERT_TRUE(WaitFor([&] { return failing.Count() == 2; }));
  EXPECT_EQ(b.log->RecordsOf(GXMSG_PROT_FAILED).size(), 1u);
}

TEST(ProtMgrTest, EveryBrokenConnectionGivesEachKind8ProtocolOneNotice) {
  ProtSide b;
  TestProt& sync = Keep(new TestProt());
  TestProt& other = Keep(new TestProt());
  b.Add(sync, 8);
  b.Add(other, 6);
  uint16_t port = b.Listen();
  {
    ProtSide a1, a2;
    a1.Connect(port);
    a2.Connect(port);
    ASSERT_TRUE(WaitFor([&] { return b.notices.Count(GXCONN_NOTIFY_CONN) == 2; }));
  }  // both peers go away
  ASSERT_TRUE(WaitFor([&] { return sync.Count() == 2; }));
  for (auto& [type, text] : sync.Seen()) EXPECT_EQ(type, GXPROT_CONN_BROKEN);
  EXPECT_EQ(other.Count(), 0u);
  EXPECT_EQ(b.log->RecordsOf(GXMSG_PROT_RECV_FAILED).size(), 2u);
}

TEST(ProtMgrTest, AProtocolMayChangeTheListWhileItRuns) {
  ProtSide a, b;
  TestProt& late = Keep(new TestProt());
  std::atomic<unsigned long> lateCookie{0};
  TestProt& changer = Keep(new TestProt([&](IGXConn*, unsigned long, const std::string& text) {
    unsigned long cookie = 0;
    if (text == "add") {
      b.protocols->AddProt(&late, 5, 0, 0, &cookie);
      lateCookie = cookie;
    }
    if (text == "remove") b.protocols->DelProt(lateCookie);
    return GX_OK;
  }));
  b.Add(changer, 6);
  uint16_t port = b.Listen();
  GXPtr<IGXConn> toB = a.Connect(port);
  SendKind(toB.get(), 6, 1, "add");
  SendKind(toB.get(), 5, 1, "for late");
  SendKind(toB.get(), 6, 1, "remove");
  SendKind(toB.get(), 5, 1, "nobody");
  ASSERT_TRUE(WaitFor([&] { return b.log->RecordsOf(GXMSG_PROT_NO_PROTOCOL).size() == 1; }));
  EXPECT_EQ(late.Count(), 1u);
}

TEST(ProtMgrTest, StatisticsGiveTheNumberOfProtocols) {
  ProtSide b;
  TestProt& p1 = Keep(new TestProt());
  TestProt& p2 = Keep(new TestProt());
  b.Add(p1, 4);
  b.Add(p2, 6);
  GXPtr<IGXAdmin> admin = b.protocols.as<IGXAdmin>(IID_IGXAdmin);
  ASSERT_TRUE(admin);
  auto in = GXPtr<IGXValList>::Adopt(GXCreateValList());
  auto out = GXPtr<IGXValList>::Adopt(GXCreateValList());
  auto inbuf = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  auto outbuf = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  uint16_t ids[] = {10};
  ASSERT_EQ(GXAdminWriteStatsRequest(inbuf.get(), ids), GX_OK);
  outbuf->Alloc(4);
  GXAdminSetBuffer(in.get(), GXADMIN_INBUF, inbuf.get());
  GXAdminSetBuffer(in.get(), GXADMIN_OUTBUF, outbuf.get());
  EXPECT_EQ(static_cast<GXAdmin*>(admin.get())->ExecuteCmd(140, 0, in.get(), out.get(), b.context.get()), GX_OK);
  EXPECT_EQ(be::get32(outbuf->GetAddress()), 2u);
  uint16_t other[] = {11};
  GXAdminWriteStatsRequest(inbuf.get(), other);
  EXPECT_EQ(static_cast<GXAdmin*>(admin.get())->ExecuteCmd(140, 0, in.get(), out.get(), b.context.get()),
            GXE_NOTAVAILABLE);
}

// A protocol that hands receiving off and then runs long (waits for a gate)
// holds up neither later messages nor other kinds, which stay in order; the
// hand-off is refused where it cannot be; threads that ran are reused; the
// connection's thread limit refuses, and the messages still flow.
TEST(ProtMgrTest, AProtocolThatHandsReceivingOffRunsLongWithoutHoldingUpTheConnection) {
  ProtSide a, b;
  GXPtr<IGXProtHandOff> handOff = b.protocols.as<IGXProtHandOff>(IID_IGXProtHandOff);
  ASSERT_TRUE(handOff);
  // Shared with receive threads that may outlive the test by a moment.
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int running = 0;
    std::vector<HRESULT> results;  // of each hold's HandOff
    std::vector<std::thread::id> ranOn;
  };
  auto state = std::make_shared<State>();
  GXPtr<IGXConn> toB = a.Connect(b.Listen());
  IGXConn* notTheirs = toB.get();  // A's end: never the connection B's threads receive on
  IGXProtHandOff* face = handOff.get();
  TestProt& hold = Keep(new TestProt([state, notTheirs, face](IGXConn* conn, unsigned long, const std::string&) {
    EXPECT_EQ(face->HandOff(notTheirs), GXE_NOTAVAILABLE) << "not this thread's connection";
    HRESULT hr = face->HandOff(conn);
    std::unique_lock<std::mutex> lock(state->mutex);
    state->results.push_back(hr);
    state->ranOn.push_back(std::this_thread::get_id());
    state->changed.notify_all();
    if (hr != GX_OK) return GX_OK;  // refused: it must not block
    EXPECT_EQ(face->HandOff(conn), GXE_NOTAVAILABLE) << "handed off already";
    ++state->running;
    state->changed.notify_all();
    state->changed.wait(lock, [&] { return state->open; });
    --state->running;
    state->changed.notify_all();
    return GX_OK;
  }));
  TestProt& plain = Keep(new TestProt());
  b.Add(hold, 6);
  b.Add(plain, 9);
  EXPECT_EQ(handOff->HandOff(toB.get()), GXE_NOTAVAILABLE) << "outside a dispatch";

  int plainsSent = 0;
  // Each hold is sent once the one before was dispatched: a hold that
  // arrives while more messages wait is refused (see the burst test).
  auto round = [&](int holds, int plains) {
    for (int i = 0; i < holds; ++i) {
      size_t before = 0;
      {
        std::lock_guard<std::mutex> lock(state->mutex);
        before = state->results.size();
      }
      SendKind(toB.get(), 6, 1, "hold");
      std::unique_lock<std::mutex> lock(state->mutex);
      ASSERT_TRUE(state->changed.wait_for(lock, 10s, [&] { return state->results.size() > before; }));
    }
    for (int i = 0; i < plains; ++i) SendKind(toB.get(), 9, 1, std::to_string(plainsSent++));
  };
  auto awaitRunning = [&](int n) {
    std::unique_lock<std::mutex> lock(state->mutex);
    return state->changed.wait_for(lock, 10s, [&] { return state->running == n; });
  };
  auto release = [&](bool open) {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->open = open;
    state->changed.notify_all();
  };
  round(3, 5);
  ASSERT_TRUE(WaitFor([&] { return plain.Count() == 5; })) << "later messages pass the running ones";
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(plain.Seen()[i].second, std::to_string(i)) << "in order";
  EXPECT_TRUE(awaitRunning(3));
  release(true);
  EXPECT_TRUE(awaitRunning(0));
  release(false);
  round(3, 0);
  EXPECT_TRUE(awaitRunning(3));
  {
    // Three holds ran and one thread received: the next three run on those
    // four (the receiving one among them), not on new threads.
    std::lock_guard<std::mutex> lock(state->mutex);
    std::vector<std::thread::id> threads = state->ranOn;
    std::sort(threads.begin(), threads.end());
    EXPECT_EQ(std::unique(threads.begin(), threads.end()) - threads.begin(), 4) << "threads that ran are reused";
  }
  // Up to the limit: the connection has kMaxConnThreads threads; the holds
  // beyond are refused (and do not block), and plain messages still flow.
  round(static_cast<int>(kMaxConnThreads), 1);
  ASSERT_TRUE(WaitFor([&] { return plain.Count() == 6; }));
  EXPECT_TRUE(awaitRunning(static_cast<int>(kMaxConnThreads) - 1));
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    EXPECT_EQ(std::count(state->results.begin(), state->results.end(), GXE_NOTAVAILABLE), 4) << "beyond the limit";
  }
  release(true);
  EXPECT_TRUE(awaitRunning(0));
}

// A burst of messages that the connection holds already is not handed off
// one by one (each would wait for the next receiver to wake): the hand-off
// is refused while more messages wait, so the protocol queues the work,
// and granted for the last of the burst.
TEST(ProtMgrTest, AHandOffIsRefusedWhileMoreMessagesWaitOnTheConnection) {
  ProtSide a, b;
  GXPtr<IGXProtHandOff> handOff = b.protocols.as<IGXProtHandOff>(IID_IGXProtHandOff);
  ASSERT_TRUE(handOff);
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool blocked = false, unblock = false, open = false;
    std::vector<HRESULT> results;
  };
  auto state = std::make_shared<State>();
  IGXProtHandOff* face = handOff.get();
  // Holds B's receiving (no hand-off) until the burst is on the connection.
  TestProt& blocker = Keep(new TestProt([state](IGXConn*, unsigned long, const std::string&) {
    std::unique_lock<std::mutex> lock(state->mutex);
    state->blocked = true;
    state->changed.notify_all();
    state->changed.wait_for(lock, 10s, [&] { return state->unblock; });
    return GX_OK;
  }));
  TestProt& hold = Keep(new TestProt([state, face](IGXConn* conn, unsigned long, const std::string&) {
    HRESULT hr = face->HandOff(conn);
    std::unique_lock<std::mutex> lock(state->mutex);
    state->results.push_back(hr);
    state->changed.notify_all();
    if (hr == GX_OK) state->changed.wait_for(lock, 10s, [&] { return state->open; });
    return GX_OK;
  }));
  TestProt& plain = Keep(new TestProt());
  b.Add(blocker, 7);
  b.Add(hold, 6);
  b.Add(plain, 9);
  GXPtr<IGXConn> toB = a.Connect(b.Listen());
  constexpr size_t kBurst = 16;
  SendKind(toB.get(), 7, 1, "block");
  {
    std::unique_lock<std::mutex> lock(state->mutex);
    ASSERT_TRUE(state->changed.wait_for(lock, 10s, [&] { return state->blocked; }));
  }
  for (size_t i = 0; i < kBurst; ++i) SendKind(toB.get(), 6, 1, "hold");
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->unblock = true;
    state->changed.notify_all();
  }
  {
    std::unique_lock<std::mutex> lock(state->mutex);
    ASSERT_TRUE(state->changed.wait_for(lock, 10s, [&] { return state->results.size() == kBurst; }))
        << "the burst is dispatched without waiting for any of it";
    EXPECT_EQ(state->results.front(), GXE_NOTAVAILABLE) << "more were waiting";
    EXPECT_EQ(state->results.back(), GX_OK) << "nothing waited after the last";
  }
  SendKind(toB.get(), 9, 1, "after");
  EXPECT_TRUE(WaitFor([&] { return plain.Count() == 1; })) << "the connection receives on";
  std::lock_guard<std::mutex> lock(state->mutex);
  state->open = true;
  state->changed.notify_all();
}

// A hand-off wakes nobody at once: a dispatch that ends quickly keeps
// receiving on its thread (no switch of receivers per message), while one
// that runs long has an idle thread take receiving over, and later
// messages still arrive while it runs.
TEST(ProtMgrTest, AQuickDispatchTakesItsHandOffBackAndALongOneGivesReceivingAway) {
  ProtSide a, b;
  GXPtr<IGXProtHandOff> handOff = b.protocols.as<IGXProtHandOff>(IID_IGXProtHandOff);
  ASSERT_TRUE(handOff);
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int holding = 0;
    std::vector<std::pair<HRESULT, std::thread::id>> quick;
    std::vector<std::thread::id> plain;
  };
  auto state = std::make_shared<State>();
  IGXProtHandOff* face = handOff.get();
  TestProt& hold = Keep(new TestProt([state, face](IGXConn* conn, unsigned long, const std::string&) {
    HRESULT hr = face->HandOff(conn);
    std::unique_lock<std::mutex> lock(state->mutex);
    ++state->holding;
    state->changed.notify_all();
    if (hr == GX_OK) state->changed.wait_for(lock, 10s, [&] { return state->open; });
    --state->holding;
    state->changed.notify_all();
    return GX_OK;
  }));
  TestProt& quick = Keep(new TestProt([state, face](IGXConn* conn, unsigned long, const std::string&) {
    HRESULT hr = face->HandOff(conn);
    std::lock_guard<std::mutex> lock(state->mutex);
    state->quick.push_back({hr, std::this_thread::get_id()});
    state->changed.notify_all();
    return GX_OK;
  }));
  TestProt& plain = Keep(new TestProt([state](IGXConn*, unsigned long, const std::string&) {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->plain.push_back(std::this_thread::get_id());
    state->changed.notify_all();
    return GX_OK;
  }));
  b.Add(hold, 6);
  b.Add(quick, 7);
  b.Add(plain, 9);
  GXPtr<IGXConn> toB = a.Connect(b.Listen());
  auto await = [&](auto done) {
    std::unique_lock<std::mutex> lock(state->mutex);
    return state->changed.wait_for(lock, 10s, [&] { return done(*state); });
  };
  // Two holds at once leave the connection with idle threads once they end.
  SendKind(toB.get(), 6, 1, "hold");
  ASSERT_TRUE(await([](State& s) { return s.holding == 1; }));
  SendKind(toB.get(), 6, 1, "hold");
  ASSERT_TRUE(await([](State& s) { return s.holding == 2; }));
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->open = true;
    state->changed.notify_all();
  }
  ASSERT_TRUE(await([](State& s) { return s.holding == 0; }));
  constexpr size_t kRounds = 10;
  for (size_t i = 0; i < kRounds; ++i) {
    SendKind(toB.get(), 7, 1, "quick");
    ASSERT_TRUE(await([&](State& s) { return s.quick.size() == i + 1; }));
    SendKind(toB.get(), 9, 1, "plain");
    ASSERT_TRUE(await([&](State& s) { return s.plain.size() == i + 1; }));
  }
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    for (size_t i = 0; i < kRounds; ++i) {
      EXPECT_EQ(state->quick[i].first, GX_OK);
      EXPECT_EQ(state->quick[i].second, state->plain[i]) << "the quick dispatch's thread received on, round " << i;
    }
    state->open = false;
  }
  // A long one: an idle thread takes receiving over and the next message
  // arrives while it still runs.
  SendKind(toB.get(), 6, 1, "hold");
  ASSERT_TRUE(await([](State& s) { return s.holding == 1; }));
  SendKind(toB.get(), 9, 1, "plain");
  EXPECT_TRUE(await([&](State& s) { return s.plain.size() == kRounds + 1; }));
  std::lock_guard<std::mutex> lock(state->mutex);
  state->open = true;
  state->changed.notify_all();
}

// What a test's holding protocol shares with the test, and with receive
// threads that may outlive it by a moment: a hold hands receiving off and,
// when that was granted, waits for the gate to open.
struct Holds {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int holding = 0;
  std::vector<HRESULT> results;  // of each hold's HandOff

  static TestProt& Protocol(const std::shared_ptr<Holds>& holds, IGXProtHandOff* face) {
    return Keep(new TestProt([holds, face](IGXConn* conn, unsigned long, const std::string&) {
      HRESULT hr = face->HandOff(conn);
      std::unique_lock<std::mutex> lock(holds->mutex);
      holds->results.push_back(hr);
      ++holds->holding;
      holds->changed.notify_all();
      if (hr == GX_OK) holds->changed.wait_for(lock, 10s, [&] { return holds->open; });
      --holds->holding;
      holds->changed.notify_all();
      return GX_OK;
    }));
  }
  bool AwaitHolding(int n) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, 10s, [&] { return holding == n; });
  }
  void Gate(bool opened) {
    std::lock_guard<std::mutex> lock(mutex);
    open = opened;
    changed.notify_all();
  }
};

// The connections of one manager that run long dispatches at the same time
// after handing off without a wake: each has an idle thread take receiving
// over, so a later message arrives on every one of them while all of the
// long dispatches still run.
TEST(ProtMgrTest, LongDispatchesOnSeveralConnectionsAtOnceEachGiveReceivingAway) {
  constexpr int kConns = 3;
  ProtSide b, a[kConns];
  GXPtr<IGXProtHandOff> face = b.protocols.as<IGXProtHandOff>(IID_IGXProtHandOff);
  auto holds = std::make_shared<Holds>();
  TestProt& plain = Keep(new TestProt());
  b.Add(Holds::Protocol(holds, face.get()), 6);
  b.Add(plain, 9);
  const uint16_t port = b.Listen();
  GXPtr<IGXConn> to[kConns];
  for (int i = 0; i < kConns; ++i) to[i] = a[i].Connect(port);
  // A hold that ran leaves an idle thread on each connection.
  for (int i = 0; i < kConns; ++i) {
    SendKind(to[i].get(), 6, 1, "hold");
    ASSERT_TRUE(holds->AwaitHolding(i + 1));
  }
  holds->Gate(true);
  ASSERT_TRUE(holds->AwaitHolding(0));
  holds->Gate(false);
  // Now each connection's hold hands off to its idle thread, lazily.
  for (int i = 0; i < kConns; ++i) SendKind(to[i].get(), 6, 1, "hold");
  ASSERT_TRUE(holds->AwaitHolding(kConns));
  for (int i = 0; i < kConns; ++i) SendKind(to[i].get(), 9, 1, std::to_string(i));
  EXPECT_TRUE(WaitFor([&] { return plain.Count() == static_cast<size_t>(kConns); }))
      << "every connection receives on while its long dispatch runs";
  {
    std::lock_guard<std::mutex> lock(holds->mutex);
    EXPECT_EQ(holds->holding, kConns);
    EXPECT_EQ(std::count(holds->results.begin(), holds->results.end(), GX_OK), 2 * kConns);
  }
  holds->Gate(true);
  EXPECT_TRUE(holds->AwaitHolding(0));
}

// A listener whose socket failed for good.
class DeadListener final : public IGXConnAccept {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXConnAccept) {
      *out = this;
      AddRef();
      return GX_OK;
    }
    return GXE_NOINTERFACE;
  }
  unsigned long AddRef() override { return ++m_ref; }
  unsigned long Release() override { return --m_ref; }
  HRESULT Close() override { ++closes; return GX_OK; }
  HRESULT Accept(IGXConn**) override { return GXE_CONN_LISTEN; }
  std::atomic<int> closes{0};

 private:
  std::atomic<unsigned long> m_ref{1};
};

std::atomic<int> g_stopStatus{-1};

TEST(ProtMgrTest, ADeadListenerStopsTheEngineWithStatusOne) {
  GXSetEngineStopHandler([](int status) { g_stopStatus = status; });
  ProtSide b;
  DeadListener listener;
  auto* manager = static_cast<GXProtMgr*>(b.protocols.get());
  ASSERT_EQ(manager->OnConnNotify(GXCONN_NOTIFY_LISTENER, &listener), GX_OK);
  ASSERT_TRUE(WaitFor([] { return g_stopStatus.load() == 1; }));
  EXPECT_EQ(listener.closes.load(), 1);
  EXPECT_EQ(b.log->RecordsOf(GXMSG_PROT_LISTENER_DEAD).size(), 1u);
  // one closed on purpose ends its thread quietly
  g_stopStatus = -1;
  GXPtr<IGXConnAccept> real;
  ASSERT_EQ(b.manager->MakeConnAccept(0, real.put()), GX_OK);
  real->Close();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(g_stopStatus.load(), -1);
  GXSetEngineStopHandler(nullptr);
}

}  // namespace
}  // namespace gx::conn::test
