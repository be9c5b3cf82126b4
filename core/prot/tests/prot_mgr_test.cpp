// The protocol manager over real connections of two managers in one
// process: dispatch by kind, newest first with fall-through, unknown kinds,
// the broken-connection notice to kind-8 protocols, protocols that change
// the list while they run, statistics, and a listener that dies.
#include <gtest/gtest.h>

#include <atomic>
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
  // The count starts at 1 for whoever made the object, and Keep adopts that reference without
  // adding another.
  unsigned long AddRef() override { return ++m_ref; }
  unsigned long Release() override {
    // The new count is kept in a local because the object may be gone by the time it is returned;
    // the atomic decrement lets exactly one thread see 0.
    unsigned long n = --m_ref;
    if (n == 0) delete this;  // a receive thread may still hold it when the test ends
    return n;
  }
  HRESULT OnRecvBuffer(IGXConn* conn, unsigned long, unsigned long type, unsigned long, IGXBuffer* buffer,
                       unsigned long) override {
    std::string text = TextOf(buffer);
    {
      // The message is recorded before the handler runs, so declined and failed messages count
      // too, and Count() can reach its value while the handler is still working. The mutex covers
      // only the recording, so a handler may take its time or read Seen() itself.
      std::lock_guard<std::mutex> hold(m_mutex);
      m_seen.push_back({type, text});
    }
    return m_handler ? m_handler(conn, type, text) : GX_OK;
  }
  // Gives a copy, so a test can walk the list while a receive thread goes on adding to it.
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
  // Allocated and never deleted, so no destructor at process exit takes the protocols away from
  // threads that still run.
  static auto* kept = new std::vector<GXPtr<TestProt>>();
  kept->push_back(GXPtr<TestProt>::Adopt(protocol));
  return *protocol;
}

// A side with the protocol manager module started in its context.
struct ProtSide : Side {
  // The thread module, the log and the connection manager are put in the context before the
  // module's Init, which starts it in that context. The protocol manager can be fetched only after
  // Init.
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
    context->RemoveObject(GX_PROTMGR_NAME);
    context->RemoveObject(GX_MODULEPROTMGR_NAME);
    context->RemoveObject(GX_CONNMGR_NAME);
  }
  // Uses EXPECT because the ASSERT macros return without a value and do not compile in a function
  // that gives one. The cookie is kept so that the destructor can take the protocol out again.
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

// A failed ASSERT here leaves only this helper; the calling test runs on and is marked as failed.
void SendKind(IGXConn* conn, unsigned long kind, unsigned long subtype, const std::string& text) {
  ASSERT_EQ(conn->SendBuffer(GXCONN_ONEWAY, GXProtType(kind, subtype), 0, BufferOf(text).get(), 0), GX_OK);
}

TEST(ProtMgrTest, MessagesReachTheirKindNewestFirstAndFallThroughWhenDeclined) {
  ProtSide a, b;
  TestProt& older = Keep(new TestProt());
  // Subtype 2 has its low bit clear and is taken here; subtype 3 has it set, is declined and goes
  // on to the older protocol of the same kind.
  TestProt& newer = Keep(new TestProt([](IGXConn*, unsigned long type, const std::string&) {
    return (type & 1) ? GXE_PROT_NOTMINE : GX_OK;  // declines odd subtypes
  }));
  TestProt& admin = Keep(new TestProt());
  // Cookies count up from 1 in the order of adding, across all kinds.
  EXPECT_EQ(b.Add(older, 6), 1u);
  EXPECT_EQ(b.Add(newer, 6), 2u);
  EXPECT_EQ(b.Add(admin, 4), 3u);
  uint16_t port = b.Listen();
  GXPtr<IGXConn> toB = a.Connect(port);
  SendKind(toB.get(), 6, 2, "even");
  SendKind(toB.get(), 6, 3, "odd");
  SendKind(toB.get(), 4, 1, "admin");
  // One connection's messages are dispatched in order, and the admin message was sent last. Once
  // it has arrived, both messages of kind 6 are done and their counts can be checked without
  // waiting.
  ASSERT_TRUE(WaitFor([&] { return admin.Count() == 1; }));
  // Two, not one: the declined "odd" was recorded before the handler turned it down.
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
  // This is B's end of the connection that A opened, so the answer travels back over it; A never
  // listens.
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
  // The known kind goes last as a marker: when it arrives, the two messages before it have been
  // dispatched and their log records written.
  SendKind(toB.get(), 6, 1, "somebody");
  ASSERT_TRUE(WaitFor([&] { return known.Count() == 1; }));
  EXPECT_EQ(b.log->RecordsOf(GXMSG_PROT_NO_PROTOCOL).size(), 2u);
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
  // The second message is dispatched only after the first one's result was dealt with, so the
  // record for "bad" is there by the time "good" is counted.
  ASSERT_TRUE(WaitFor([&] { return failing.Count() == 2; }));
  EXPECT_EQ(b.log->RecordsOf(GXMSG_PROT_FAILED).size(), 1u);
}

TEST(ProtMgrTest, EveryBrokenConnectionGivesEachKind8ProtocolOneNotice) {
  // Declared outside the inner block so that it outlives both peers and sees their connections
  // break.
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
    // Both connections must be known to B before the peers go away; a peer that left earlier might
    // never be counted, and the wait for two notices would run out.
    ASSERT_TRUE(WaitFor([&] { return b.notices.Count(GXCONN_NOTIFY_CONN) == 2; }));
  }  // both peers go away
  ASSERT_TRUE(WaitFor([&] { return sync.Count() == 2; }));
  // The notice has no message behind it, so the whole type is compared, not only a kind.
  for (auto& [type, text] : sync.Seen()) EXPECT_EQ(type, GXPROT_CONN_BROKEN);
  EXPECT_EQ(other.Count(), 0u);
  EXPECT_EQ(b.log->RecordsOf(GXMSG_PROT_RECV_FAILED).size(), 2u);
}

TEST(ProtMgrTest, AProtocolMayChangeTheListWhileItRuns) {
  ProtSide a, b;
  TestProt& late = Keep(new TestProt());
  // Written while "add" is dispatched and read while "remove" is, both away from the test's own
  // thread.
  std::atomic<unsigned long> lateCookie{0};
  // Calls AddProt and DelProt from inside a dispatch. If the manager held a plain mutex on its
  // list while it calls a protocol, this handler would block itself and the test would time out.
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
  // Kind 5 is sent twice: the first message finds the protocol that "add" has just put in, the
  // second comes after "remove" and finds none.
  SendKind(toB.get(), 5, 1, "for late");
  SendKind(toB.get(), 6, 1, "remove");
  SendKind(toB.get(), 5, 1, "nobody");
  // No protocol sees the last message, so its log record is the only sign that all four were
  // dispatched.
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
  // Statistic 10 is the number of protocols, here the two added above.
  uint16_t ids[] = {10};
  ASSERT_EQ(GXAdminWriteStatsRequest(inbuf.get(), ids), GX_OK);
  // Room for one 32-bit value, which is read back below in big-endian order.
  outbuf->Alloc(4);
  GXAdminSetBuffer(in.get(), GXADMIN_INBUF, inbuf.get());
  // The output buffer travels in the input list too; the command fills it in place.
  GXAdminSetBuffer(in.get(), GXADMIN_OUTBUF, outbuf.get());
  EXPECT_EQ(static_cast<GXAdmin*>(admin.get())->ExecuteCmd(140, 0, in.get(), out.get(), b.context.get()), GX_OK);
  EXPECT_EQ(be::get32(outbuf->GetAddress()), 2u);
  uint16_t other[] = {11};
  // Writes a new request into the buffer the list already holds. Id 11 is not a statistic of this
  // manager, so the command fails.
  GXAdminWriteStatsRequest(inbuf.get(), other);
  EXPECT_EQ(static_cast<GXAdmin*>(admin.get())->ExecuteCmd(140, 0, in.get(), out.get(), b.context.get()),
            GXE_NOTAVAILABLE);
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
  // Does not delete at zero, because the listener lives on the test's stack.
  unsigned long Release() override { return --m_ref; }
  HRESULT Close() override { ++closes; return GX_OK; }
  // Fails at once on every call, with a code other than the GXE_CONN_CLOSED of a listener closed
  // on purpose.
  HRESULT Accept(IGXConn**) override { return GXE_CONN_LISTEN; }
  std::atomic<int> closes{0};

 private:
  std::atomic<unsigned long> m_ref{1};
};

// The value -1 means that no stop was asked for; atomic because the test polls it while another
// thread may set it.
std::atomic<int> g_stopStatus{-1};

TEST(ProtMgrTest, ADeadListenerStopsTheEngineWithStatusOne) {
  GXSetEngineStopHandler([](int status) { g_stopStatus = status; });
  ProtSide b;
  DeadListener listener;
  auto* manager = static_cast<GXProtMgr*>(b.protocols.get());
  // Hands the listener straight to the protocol manager, as if the connection manager had
  // announced it, so no real socket has to fail.
  ASSERT_EQ(manager->OnConnNotify(GXCONN_NOTIFY_LISTENER, &listener), GX_OK);
  ASSERT_TRUE(WaitFor([] { return g_stopStatus.load() == 1; }));
  EXPECT_EQ(listener.closes.load(), 1);
  EXPECT_EQ(b.log->RecordsOf(GXMSG_PROT_LISTENER_DEAD).size(), 1u);
  // one closed on purpose ends its thread quietly
  g_stopStatus = -1;
  GXPtr<IGXConnAccept> real;
  ASSERT_EQ(b.manager->MakeConnAccept(0, real.put()), GX_OK);
  real->Close();
  // That something does not happen cannot be waited for, so the accept thread gets a fixed time in
  // which a wrong stop would show.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(g_stopStatus.load(), -1);
  // The handler is process-wide; later tests must not write to this test's status.
  GXSetEngineStopHandler(nullptr);
}

}  // namespace
}  // namespace gx::conn::test
