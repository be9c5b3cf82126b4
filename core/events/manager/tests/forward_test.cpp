// Calls between engines (kind 11) in one process: a forwarding manager
// (engine 1, "ID" 3000) whose connection manager hands out a connection that
// delivers each request to the main engine's manager (engine 0) and carries
// its replies back. The main engine's answers, the forwarding side's reading
// of them, bad requests, senders that are no engine of the instance, and a
// main engine that cannot be reached or does not answer.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "ae_forward.h"
#include "gx/bigendian.h"
#include "gx/connmgr.h"
#include "manager_test_support.h"

namespace aetest {
namespace {

using namespace std::chrono_literals;
using gx::ae2::GXAppEventMgr;

constexpr uint32_t kLoopback = 0x7F000001;
constexpr uint16_t kMainPort = 9100, kForwardingPort = 9101;

std::string Engines(const std::string& extra = "") {
  return std::string("[") + kInstance + "\\ENG\\1]\nHost = \"127.0.0.1\"\nPort = 9101\nID = 3000\n" + extra;
}

// A connection whose requests go straight to the main engine's protocol face
// and whose replies wait for GetNextBuffer.
class LoopConn final : public IGXConn {
 public:
  struct Reply {
    unsigned long first;
    std::string bytes;
  };

  LoopConn(IGXEventMgr* events, IGXProt* main) : m_events(events), m_main(main) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  // Who the peer proved to be (a tool when `engine` is false).
  void ProvedAs(bool engine, uint32_t host = kLoopback, uint16_t port = kForwardingPort) {
    m_engine = engine;
    m_host = host;
    m_port = port;
  }
  // Requests are taken and never answered.
  void Silent() { m_silent = true; }
  int Forgotten() const { return m_forgotten; }

  // A request of raw bytes, as a peer could send it: its replies.
  std::vector<Reply> Raw(unsigned long subtype, const std::string& bytes) {
    GXPtr<IGXBuffer> buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    buffer->Alloc(static_cast<unsigned long>(bytes.size()));
    if (!bytes.empty()) std::memcpy(buffer->GetAddress(), bytes.data(), bytes.size());
    const unsigned long key = 1000 + m_nextKey++;
    m_main->OnRecvBuffer(this, 0, gx::ae::ForwardType(11, subtype), key, buffer.get(), 0);
    std::unique_lock<std::mutex> hold(m_mutex);
    m_changed.wait_for(hold, 5s, [&] {
      auto it = m_replies.find(key);
      return it != m_replies.end() && !it->second.empty() && it->second.back().first == GXCONN_LAST_REPLY;
    });
    std::deque<Reply> got = std::move(m_replies[key]);
    m_replies.erase(key);
    return {got.begin(), got.end()};
  }

  HRESULT Close() override { return GX_OK; }
  HRESULT Send(unsigned long, unsigned long, unsigned long, const uint8_t*, unsigned long, unsigned long) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT SendBuffer(unsigned long first, unsigned long, unsigned long key, IGXBuffer* buffer,
                     unsigned long) override {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_replies[key].push_back({first, std::string(reinterpret_cast<const char*>(buffer->GetAddress()), buffer->GetSize())});
    m_changed.notify_all();
    return GX_OK;
  }
  HRESULT SendBufferRequest(unsigned long type, IGXBuffer* buffer, IGXEvent** event) override {
    m_events->CreateEvent(event);
    unsigned long key;
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      key = m_nextKey++;
      m_keys[*event] = key;
    }
    if (!m_silent) m_main->OnRecvBuffer(this, 0, type, key, buffer, 0);
    return GX_OK;
  }
  HRESULT SendBufferRequestCallback(unsigned long, IGXBuffer*, IGXConnCallback*, unsigned long) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT GetNextBuffer(IGXEvent* event, unsigned long wait, IGXBuffer** out, unsigned long* value) override {
    *out = nullptr;
    if (value) *value = 0;
    std::unique_lock<std::mutex> hold(m_mutex);
    auto found = m_keys.find(event);
    if (found == m_keys.end()) return GXE_CONN_UNKNOWN;
    std::deque<Reply>& queue = m_replies[found->second];
    auto ready = [&] { return !queue.empty(); };
    if (wait == 1) m_changed.wait(hold, ready);
    else if (!m_changed.wait_for(hold, std::chrono::milliseconds(wait), ready)) return GXE_CONN_TIMEOUT;
    Reply reply = std::move(queue.front());
    queue.pop_front();
    GXPtr<IGXBuffer> buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    buffer->Alloc(static_cast<unsigned long>(reply.bytes.size()));
    std::memcpy(buffer->GetAddress(), reply.bytes.data(), reply.bytes.size());
    *out = buffer.detach();
    return reply.first == GXCONN_LAST_REPLY ? GXCONN_S_LAST : GX_OK;
  }
  HRESULT RecvBuffer(unsigned long*, unsigned long*, unsigned long*, IGXBuffer**) override { return GXE_NOTAVAILABLE; }
  HRESULT CreateStream(unsigned long, unsigned long, IGXStream**) override { return GXE_NOTAVAILABLE; }
  HRESULT SendBufferWithEvent(unsigned long, unsigned long, unsigned long, unsigned long, IGXBuffer*,
                              IGXEvent**) override {
    return GXE_NOTAVAILABLE;
  }
  HRESULT ConnBreakDetection(unsigned long) override { return GX_OK; }
  HRESULT ForgetRequest(IGXEvent* event) override {
    std::lock_guard<std::mutex> hold(m_mutex);
    ++m_forgotten;
    return m_keys.erase(event) ? GX_OK : GXE_CONN_UNKNOWN;
  }
  HRESULT GetPeerEngine(unsigned long* host, unsigned short* port) override {
    *host = m_engine ? m_host : 0;
    *port = m_engine ? m_port : 0;
    return m_engine ? GX_OK : GXE_NOTAVAILABLE;
  }

 private:
  ~LoopConn() = default;
  GXBasic m_ref;
  IGXEventMgr* m_events;
  IGXProt* m_main;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::map<IGXEvent*, unsigned long> m_keys;
  std::map<unsigned long, std::deque<Reply>> m_replies;
  unsigned long m_nextKey = 1;
  bool m_silent = false, m_engine = true;
  uint32_t m_host = kLoopback;
  uint16_t m_port = kForwardingPort;
  int m_forgotten = 0;
};

// Hands out the loop connection for the main engine's address only.
class LoopConnMgr final : public IGXConnMgr {
 public:
  explicit LoopConnMgr(LoopConn* conn) : m_conn(GXPtr<LoopConn>::Share(conn)) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXConnMgr, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  void Unreachable() { m_unreachable = true; }
  unsigned long WithinMs() const { return m_withinMs; }

  HRESULT Shutdown() override { return GX_OK; }
  HRESULT MakeConnAccept(unsigned short, IGXConnAccept**) override { return GXE_NOTAVAILABLE; }
  HRESULT MakeConn(unsigned long address, unsigned short port, IGXConn** out, unsigned short* made) override {
    return MakeRequestConnWithin(address, port, 0, out, made);
  }
  HRESULT MakeRequestConnWithin(unsigned long address, unsigned short port, unsigned long withinMs, IGXConn** out,
                                unsigned short* made) override {
    *out = nullptr;
    m_withinMs = withinMs;
    if (m_unreachable || address != kLoopback || port != kMainPort) return GXE_CONN_UNREACHABLE;
    *out = GXPtr<LoopConn>(m_conn).detach();
    if (made) *made = 1;
    return GX_OK;
  }

 private:
  ~LoopConnMgr() = default;
  GXBasic m_ref;
  GXPtr<LoopConn> m_conn;
  bool m_unreachable = false;
  unsigned long m_withinMs = 0;
};

// The main engine (the world's manager) and a forwarding manager beside it.
struct TwoEngines {
  explicit TwoEngines(const std::string& eventsLines = "") : world(eventsLines, Engines()) {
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
      {"trigger values that are no value list", 2, "ping" + z + "\x01\x02\x03", GXE_NOTAVAILABLE},
      {"asynchronous trigger values that are no value list", 3, "ping" + z + "\xFF", GXE_NOTAVAILABLE},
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
