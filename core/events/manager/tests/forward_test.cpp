// Calls between engines (kind 11) in one process: a forwarding manager
// (engine 1, "ID" 3000) whose connection manager hands out a connection that
// delivers each request to the main engine's manager (engine 0) and carries
// its replies back. The main engine's answers, the forwarding side's reading
// of them, bad requests, senders that are no engine of the instance, and a
// main engine that cannot be reached or does not answer.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ae_forward.h"
#include "gx/bigendian.h"
#include "gx/connmgr.h"
#include "gx/protmgr.h"
#include "loop_conn.h"
#include "manager_test_support.h"

namespace aetest {
namespace {

using namespace std::chrono_literals;
using gx::ae2::GXAppEventMgr;

std::string Engines(const std::string& extra = "") {
  return std::string("[") + kInstance + "\\ENG\\1]\nHost = \"127.0.0.1\"\nPort = 9101\nID = 3000\n" + extra;
}

// The main engine's protocol manager, as far as its event managers use it:
// it takes their protocol and hands receiving off to another thread when
// asked (or refuses to), counting the hand-offs.
class HandOffProtMgr final : public IGXProtMgr, public IGXProtHandOff {
 public:
  explicit HandOffProtMgr(bool allows) : m_allows(allows) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, static_cast<IGXProtMgr*>(this)},
                         {&IID_IGXObject, static_cast<IGXProtMgr*>(this)},
                         {&IID_IGXProtMgr, static_cast<IGXProtMgr*>(this)},
                         {&IID_IGXProtHandOff, static_cast<IGXProtHandOff*>(this)}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT AddProt(IGXProt*, unsigned long, unsigned long, unsigned long, unsigned long* cookie) override {
    *cookie = 1;
    return GX_OK;
  }
  HRESULT DelProt(unsigned long) override { return GX_OK; }
  HRESULT HandOff(IGXConn*) override {
    ++handOffs;
    return m_allows ? GX_OK : GXE_NOTAVAILABLE;
  }
  std::atomic<int> handOffs{0};

 private:
  ~HandOffProtMgr() = default;
  GXBasic m_ref;
  bool m_allows;
};

// The main engine (the world's manager) and a forwarding manager beside it;
// with `protocols`, the main engine's protocol manager.
struct TwoEngines {
  explicit TwoEngines(const std::string& eventsLines = "", IGXProtMgr* protocols = nullptr)
      : world(eventsLines, Engines()) {
    if (protocols) world.context->SetObject(GX_PROTMGR_NAME, 0, 0, 0, protocols, 0, 0, 0);
    world.Start();
    conn = GXPtr<LoopConn>::Adopt(new LoopConn(world.events.get(), world.manager->Protocol()));
    connections = GXPtr<LoopConnMgr>::Adopt(new LoopConnMgr(conn.get()));
    GXSetEngineIdentity("CCS0", 1);
    GXPtr<IGXObject> made;
    world.module->CreateAppEventMgr(made.put());
    forwarding = GXPtr<GXAppEventMgr>::Share(static_cast<GXAppEventMgr*>(static_cast<IGXAppEventMgr*>(made.get())));
    forwarding->Init();
    GXSetEngineIdentity("CCS0", 0);
    forwarding->SetConnMgr(static_cast<IGXConnMgr*>(connections.get()));
  }
  ~TwoEngines() { forwarding->Shutdown(); }

  EventsWorld world;
  GXPtr<LoopConn> conn;
  GXPtr<LoopConnMgr> connections;
  GXPtr<GXAppEventMgr> forwarding;
};

std::string Name(IGXAppEventObj* event) {
  char name[200] = "";
  if (event) event->GetName(name, sizeof name);
  return name;
}

HRESULT ResultOf(const LoopConn::Reply& reply) {
  return reply.bytes.size() >= 4 ? static_cast<HRESULT>(gx::be::get32(reinterpret_cast<const uint8_t*>(reply.bytes.data())))
                                 : GX_OK;
}

TEST(AppEventForwarding, EveryCallOfTheForwardingEngineRunsOnTheMainEngine) {
  TwoEngines two;
  GXAppEventMgr& f = *two.forwarding.get();
  EXPECT_FALSE(f.IsMain());

  // Register: stored and kept on the main engine only.
  ASSERT_EQ(f.RegisterEvent(MakeEvent({"nightly", 0, 1, "3:0:0 */*/*", {Req(kPingId)}}).get()), GX_OK);
  EXPECT_EQ(two.world.Stored("nightly", "Enable"), "#0");
  GXPtr<IGXAppEventObj> kept;
  ASSERT_EQ(two.world.manager->GetEvent("nightly", kept.put()), GX_OK);

  // Get: a copy of the main engine's event.
  GXPtr<IGXAppEventObj> got;
  ASSERT_EQ(f.GetEvent("nightly", got.put()), GX_OK);
  EXPECT_EQ(Name(got.get()), "nightly");
  GXPtr<IGXValList> attributes;
  got->GetAttributes(attributes.put());
  EXPECT_EQ(Entries(attributes.get()), "ActionMode=#1 Enable=#0 Time=3:0:0 */*/*");

  // An unknown name: its code, no object, nothing logged on the main engine.
  GXPtr<IGXAppEventObj> none;
  EXPECT_EQ(f.GetEvent("nothing", none.put()), GXE_AE2_UNKNOWN);
  EXPECT_FALSE(none);
  EXPECT_EQ(two.world.Logged(GXE_AE2_UNKNOWN), 0u);

  // Enable and disable write through to the main engine's definition.
  EXPECT_EQ(f.EnableEvent("nightly"), GX_OK);
  EXPECT_EQ(two.world.Stored("nightly", "Enable"), "#1");
  EXPECT_EQ(f.DisableEvent("nightly"), GX_OK);
  EXPECT_EQ(two.world.Stored("nightly", "Enable"), "#0");
  EXPECT_EQ(f.EnableEvent("nothing"), GXE_AE2_UNKNOWN);

  // Enumerations of 3 events and, after the deletions, of none.
  ASSERT_EQ(f.RegisterEvent(MakeEvent({"second", 1, -1, "", {Req(kPingId)}}).get()), GX_OK);
  ASSERT_EQ(f.RegisterEvent(MakeEvent({"third", 1, -1, "", {Req(kPingId)}}).get()), GX_OK);
  for (size_t expected : {3u, 0u}) {
    SCOPED_TRACE(expected);
    GXPtr<IGXEnumObject> all;
    ASSERT_EQ(f.EnumEvents(all.put()), GX_OK);
    EXPECT_EQ(all->EnumCount(), expected);
    std::vector<std::string> names;
    GXPtr<IGXObject> next;
    all->EnumReset();
    while (all->EnumNext(next.put()) == GX_OK) {
      GXPtr<IGXAppEventObj> event = next.as<IGXAppEventObj>(IID_IGXAppEventObj);
      names.push_back(Name(event.get()));
      next.reset();
    }
    std::sort(names.begin(), names.end());
    if (expected == 3) {
      EXPECT_EQ(names, (std::vector<std::string>{"nightly", "second", "third"}));
      for (const char* name : {"nightly", "second", "third"}) EXPECT_EQ(f.DeleteEvent(name), GX_OK);
    }
  }
  EXPECT_EQ(two.world.Stored("nightly", "Enable"), "-");
  EXPECT_EQ(f.DeleteEvent("nightly"), GXE_AE2_UNKNOWN);
}

TEST(AppEventForwarding, ForwardedTriggers) {
  TwoEngines two("Workers = 2");
  GXAppEventMgr& f = *two.forwarding.get();
  ASSERT_EQ(f.RegisterEvent(MakeEvent({"ping", 1, -1, "", {Req(kPingId)}}).get()), GX_OK);
  ASSERT_EQ(f.RegisterEvent(MakeEvent({"fails", 1, -1, "", {Req(kFailId)}}).get()), GX_OK);
  ASSERT_EQ(f.RegisterEvent(MakeEvent({"off", 0, -1, "", {Req(kPingId)}}).get()), GX_OK);
  two.world.requests->FailWith("Fail", 0x80161234);

  // Unknown: its code, logged once on the main engine.
  EXPECT_EQ(f.TriggerEvent("nothing", nullptr, 1), GXE_AE2_UNKNOWN);
  EXPECT_EQ(two.world.Logged(GXE_AE2_UNKNOWN), 1u);
  EXPECT_EQ(f.TriggerEvent("off", nullptr, 0), GXE_AE2_DISABLED);

  // Synchronous: the action's result, with the caller's values as its input.
  GXPtr<IGXValList> values = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(values.get(), "who", "forwarder");
  EXPECT_EQ(f.TriggerEvent("ping", values.get(), 1), GX_OK);
  ASSERT_EQ(two.world.requests->Calls().size(), 1u);
  EXPECT_EQ(two.world.requests->Calls()[0].input, "who=forwarder");
  EXPECT_EQ(f.TriggerEvent("fails", nullptr, 1), static_cast<HRESULT>(0x80161234));

  // Asynchronous: answered while the action is still held.
  two.world.requests->Hold();
  EXPECT_EQ(f.TriggerEvent("ping", values.get(), 0), GX_OK);
  EXPECT_TRUE(two.world.requests->AwaitCalls(3));
  EXPECT_EQ(two.world.requests->InFlight(), 1);
  two.world.requests->ReleaseAll();
}

// A synchronous trigger from another engine runs on the thread that
// received it once the protocol manager handed receiving off, holding the
// place of an idle worker: with one worker, an asynchronous trigger queued
// meanwhile waits for that place (and its caller for the take), and another
// forwarded one goes to the queue.
TEST(AppEventForwarding, ASynchronousTriggerRunsWhereItWasReceivedInPlaceOfAnIdleWorker) {
  for (bool allows : {true, false}) {
    SCOPED_TRACE(allows ? "hand-off given" : "hand-off refused");
    auto protocols = GXPtr<HandOffProtMgr>::Adopt(new HandOffProtMgr(allows));
    TwoEngines two("Workers = 1", protocols.get());
    GXAppEventMgr& f = *two.forwarding.get();
    ASSERT_EQ(f.RegisterEvent(MakeEvent({"ping", 1, -1, "", {Req(kPingId)}}).get()), GX_OK);
    std::mutex mutex;
    std::vector<std::thread::id> ranOn;
    two.world.requests->During("Ping", [&] {
      std::lock_guard<std::mutex> hold(mutex);
      ranOn.push_back(std::this_thread::get_id());
    });
    EXPECT_EQ(f.TriggerEvent("ping", nullptr, 1), GX_OK);
    ASSERT_EQ(ranOn.size(), 1u);
    EXPECT_EQ(ranOn[0] == std::this_thread::get_id(), allows) << "the receiving thread (here, the caller's)";
    EXPECT_EQ(protocols->handOffs, 1);
    if (!allows) continue;

    // The one worker's place is taken while a trigger runs here.
    two.world.requests->Hold();
    std::thread first([&] { EXPECT_EQ(f.TriggerEvent("ping", nullptr, 1), GX_OK); });
    ASSERT_TRUE(two.world.requests->AwaitCalls(2));
    std::atomic<bool> queuedAnswered{false};
    std::thread queued([&] {
      EXPECT_EQ(f.TriggerEvent("ping", nullptr, 0), GX_OK);
      queuedAnswered = true;
    });
    for (int i = 0; i < 500 && two.world.manager->QueuedTriggers() == 0; ++i) std::this_thread::sleep_for(10ms);
    std::thread second([&] { EXPECT_EQ(f.TriggerEvent("ping", nullptr, 1), GX_OK); });
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(two.world.requests->Calls().size(), 2u) << "nothing else ran beside it";
    EXPECT_FALSE(queuedAnswered) << "answered before a worker took it";
    two.world.requests->ReleaseAll();
    first.join();
    queued.join();
    second.join();
    EXPECT_TRUE(two.world.requests->AwaitCalls(4));
    EXPECT_EQ(two.world.requests->MaxInFlight(), 1);
    EXPECT_EQ(protocols->handOffs, 2) << "the second forwarded trigger found no idle worker";
  }
}

// Requests a peer may send: each answered with one last reply and its code,
// nothing registered and nothing run.
TEST(AppEventForwarding, BadRequestsAreAnsweredAndChangeNothing) {
  TwoEngines two;
  ASSERT_EQ(two.world.manager->RegisterEvent(MakeEvent({"ping", 1, -1, "", {Req(kPingId)}}).get()), GX_OK);
  std::string event;
  {
    GXPtr<GXAppEventObj> made = GXPtr<GXAppEventObj>::Adopt(
        static_cast<GXAppEventObj*>(MakeEvent({"fresh", 1, -1, "", {Req(kPingId)}}).detach()));
    unsigned long size = 0;
    made->MarshalSize(&size);
    event.resize(size);
    made->Marshal(reinterpret_cast<uint8_t*>(event.data()), size);
  }
  const std::string z(1, '\0');
  struct {
    const char* what;
    unsigned long subtype;
    std::string bytes;
    HRESULT result;
  } cases[] = {
      {"a name without its zero", 6, "ping", GXE_NOTAVAILABLE},
      {"an empty request", 4, "", GXE_NOTAVAILABLE},
      {"an event cut short", 1, "fresh" + z + event.substr(0, event.size() - 3), GXE_NOTAVAILABLE},
      {"an event whose attribute length runs past it", 1,
       "fresh" + z + event.substr(0, 6) + std::string("\x7F\xFF\xFF\xFF", 4) + event.substr(10), GXE_NOTAVAILABLE},
      {"an unknown subtype", 9, "ping" + z, GX_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<LoopConn::Reply> replies = two.conn->Raw(c.subtype, c.bytes);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].first, GXCONN_LAST_REPLY);
    EXPECT_EQ(replies[0].bytes.size(), 4u);
    EXPECT_EQ(ResultOf(replies[0]), c.result);
  }
  GXPtr<IGXAppEventObj> fresh;
  EXPECT_EQ(two.world.manager->GetEvent("fresh", fresh.put()), GXE_AE2_UNKNOWN);
  EXPECT_EQ(two.world.Stored("fresh", "Enable"), "-");
  EXPECT_EQ(two.world.requests->Calls().size(), 0u);

  // The whole event registers, and an enumeration ends with its last reply.
  EXPECT_EQ(ResultOf(two.conn->Raw(1, "fresh" + z + event)[0]), GX_OK);
  std::vector<LoopConn::Reply> all = two.conn->Raw(8, z);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].first, GXCONN_MORE_REPLY);
  EXPECT_EQ(all[1].first, GXCONN_LAST_REPLY);
}

// Trigger values that do not read as a value list are left out: the
// trigger runs without them, and the main engine logs it.
TEST(AppEventForwarding, TriggerValuesThatCannotBeReadAreLeftOut) {
  TwoEngines two("Workers = 2");
  ASSERT_EQ(two.world.manager->RegisterEvent(MakeEvent({"ping", 1, 1, "", {Req(kPingId)}}).get()), GX_OK);
  const std::string z(1, '\0');
  struct {
    const char* what;
    unsigned long subtype;
    std::string values;
  } cases[] = {
      {"synchronous", 2, "\x01\x02\x03"},
      {"asynchronous", 3, "\xFF"},
  };
  size_t made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<LoopConn::Reply> replies = two.conn->Raw(c.subtype, "ping" + z + c.values);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(ResultOf(replies[0]), GX_OK);
    ASSERT_TRUE(two.world.requests->AwaitCalls(++made));
    EXPECT_EQ(two.world.requests->Calls().back().input, "");
    EXPECT_EQ(two.world.Logged(GXE_AE2_BADVALUES), made);
  }
}

// A forwarded asynchronous trigger is answered when a worker takes it, not
// when it is queued: while the one worker is busy its caller waits, and
// beyond MaxQueuedTriggers waiting ones a caller is refused at once.
TEST(AppEventForwarding, AnAsynchronousTriggerIsAnsweredWhenAWorkerTakesIt) {
  TwoEngines two("Workers = 1\nMaxQueuedTriggers = 2");
  GXAppEventMgr& f = *two.forwarding.get();
  ASSERT_EQ(f.RegisterEvent(MakeEvent({"slow", 1, 1, "", {Req(kPingId)}}).get()), GX_OK);
  two.world.requests->Hold();
  EXPECT_EQ(f.TriggerEvent("slow", nullptr, 0), GX_OK) << "the idle worker takes it";
  ASSERT_TRUE(two.world.requests->AwaitCalls(1));
  std::atomic<int> answered{0};
  std::vector<std::thread> waiting;
  for (int i = 0; i < 2; ++i)
    waiting.emplace_back([&] {
      EXPECT_EQ(f.TriggerEvent("slow", nullptr, 0), GX_OK);
      ++answered;
    });
  for (int i = 0; i < 500 && two.world.manager->QueuedTriggers() < 2; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(two.world.manager->QueuedTriggers(), 2u);
  EXPECT_EQ(f.TriggerEvent("slow", nullptr, 0), GXE_NOTAVAILABLE) << "beyond the bound";
  EXPECT_EQ(answered, 0) << "answered while queued";
  two.world.requests->ReleaseAll();
  for (std::thread& t : waiting) t.join();
  EXPECT_EQ(answered, 2);
  EXPECT_TRUE(two.world.requests->AwaitCalls(3));
}

TEST(AppEventForwarding, OnlyEnginesOfThisInstanceAreServed) {
  TwoEngines two;
  struct {
    const char* what;
    bool engine;
    uint32_t host;
    uint16_t port;
    size_t logged;  // refusals logged so far
  } cases[] = {
      {"an engine this instance does not list", true, 0x0A000001, 9100, 1},
      {"the same one again: not logged again", true, 0x0A000001, 9100, 1},
      {"an engine's address on another port", true, kLoopback, 9999, 2},
      {"a tool, which proves the key but is no engine", false, 0, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    two.conn->ProvedAs(c.engine, c.host, c.port);
    EXPECT_EQ(two.forwarding->RegisterEvent(MakeEvent({"intruder", 1, -1, "", {Req(kPingId)}}).get()),
              GXE_NOTAVAILABLE);
    EXPECT_EQ(two.world.Logged(gx::ae2::kForwardKind.refusedPeer), c.logged);
    EXPECT_EQ(two.world.Stored("intruder", "Enable"), "-");
  }
  EXPECT_NE(two.world.LogText().find("10.0.0.1:9100"), std::string::npos) << two.world.LogText();
  two.conn->ProvedAs(true);
  EXPECT_EQ(two.forwarding->RegisterEvent(MakeEvent({"intruder", 1, -1, "", {Req(kPingId)}}).get()), GX_OK);
}

TEST(AppEventForwarding, AMainEngineThatCannotBeReached) {
  TwoEngines two("ForwardTimeoutSeconds = 2");
  two.connections->Unreachable();
  EXPECT_EQ(two.forwarding->EnableEvent("any"), static_cast<HRESULT>(0x8067001E));
  ASSERT_EQ(two.world.Logged(0x8067001E), 1u);
  EXPECT_NE(two.world.log->RecordsOf(0x8067001E)[0].text.find("127.0.0.1:9100"), std::string::npos)
      << two.world.LogText();
  EXPECT_EQ(two.connections->WithinMs(), 2000u) << "the connection is given the same bound";
}

TEST(AppEventForwarding, AMainEngineThatDoesNotAnswerFailsTheCallInTime) {
  TwoEngines silent("ForwardTimeoutSeconds = 2");
  silent.conn->Silent();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(silent.forwarding->TriggerEvent("any", nullptr, 1), GXE_CONN_TIMEOUT);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_EQ(silent.conn->Forgotten(), 1) << "the request is given up";
  EXPECT_EQ(silent.world.Logged(0x8067001F), 1u);
}

}  // namespace
}  // namespace aetest
