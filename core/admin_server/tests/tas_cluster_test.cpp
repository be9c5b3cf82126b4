// The peer table over a scripted group (its table of servers and the
// messages it delivers), and the peers' instance lists over a scripted
// peer in this process: which servers become peers, what the receiver
// takes and passes over, what leaving the cluster sends and ends, and how
// a peer's answer fills its cache once or disables it.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "conn_mgr.h"
#include "engine_process.h"
#include "gx/admin_wire.h"
#include "gx/bigendian.h"
#include "gx/context_functions.h"
#include "gx/eventmgr.h"
#include "tas_cluster.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {
namespace {

using gx::engine::test::WaitFor;
using namespace std::chrono_literals;

// Tests the peer table and the peers' instance lists without a real cluster. JoinCluster registers
// with a FakeGroup, whose GetNextBuffer holds the receiver's thread until a test delivers a
// message or the client is removed; the results are read through ListPeers. For instance lists,
// EnumReply builds reply bytes that go either straight into GXTAS::TakeInstances or over a
// loopback connection from a ScriptedPeer. All of them work on the process-wide g_tas, so each
// test must leave the cluster or take its connection manager away again.
constexpr uint32_t kOwnHost = 0x0A000001;
constexpr uint32_t kOwnPort = 10817;

// A joined group as scripted: its servers (host, port, state) and a queue
// of messages for the one client.
class FakeGroup final : public IGXGMSGroup {
 public:
  struct Server {
    uint32_t host, port, state;
  };
  struct Message {
    uint32_t host, port, type;
  };
  struct Sent {
    uint32_t mask, type;
    std::vector<uint8_t> payload;
    std::chrono::steady_clock::time_point at;
  };

  HRESULT QueryInterface(const GUID&, void** out) override {
    *out = nullptr;
    return GXE_NOINTERFACE;
  }
  unsigned long AddRef() override { return ++m_refs; }
  unsigned long Release() override { return --m_refs; }  // lives on the test's stack

  HRESULT Send(uint32_t mask, uint32_t type, const uint8_t* bytes, uint32_t length, const uint32_t*,
               uint32_t) override {
    std::lock_guard<std::mutex> hold(m_mutex);
    // The time is kept for the heartbeat test, which measures the gap between two announcements.
    sent.push_back({mask, type, std::vector<uint8_t>(bytes, bytes + length), std::chrono::steady_clock::now()});
    return GX_OK;
  }
  HRESULT SendBuffer(uint32_t, uint32_t, IGXBuffer*, const uint32_t*, uint32_t) override { return GXE_NOTAVAILABLE; }
  HRESULT RegisterClient(uint32_t mask, uint32_t* id) override {
    // The mask and the fixed id 5 form the registration; RemoveClient has to bring back both.
    registeredMask = mask;
    *id = 5;
    return GX_OK;
  }
  HRESULT RemoveClient(uint32_t mask, uint32_t id) override {
    std::lock_guard<std::mutex> hold(m_mutex);
    // A different mask or id leaves this false, and the receiver then stays blocked in
    // GetNextBuffer. A match wakes it and makes that call return GX_GMS_EMPTY.
    removed = mask == registeredMask && id == 5;
    m_wake.notify_all();
    return GX_OK;
  }
  HRESULT GetNextBuffer(uint32_t id, uint32_t, IGXBuffer** buffer, uint32_t* host, uint32_t* port, uint32_t* mask,
                        uint32_t* type) override {
    std::unique_lock<std::mutex> hold(m_mutex);
    ++asked;  // the receiver is back: the message it took before is handled
    m_wake.notify_all();
    // Removal wins over waiting messages: once removed is set, whatever is still queued is not
    // delivered.
    m_wake.wait(hold, [&] { return removed || !m_queue.empty(); });
    if (removed || id != 5) return GX_GMS_EMPTY;
    // A message is only its sender and type: the buffer comes back null and the mask is the
    // constant 2, the one the receiver test expects to be registered.
    const Message m = m_queue.front();
    m_queue.pop_front();
    *buffer = nullptr;
    *host = m.host, *port = m.port, *mask = 2, *type = m.type;
    ++taken;
    return GX_OK;
  }
  HRESULT LookupServer(uint32_t host, uint32_t port, uint32_t* state, uint32_t* heard) override {
    for (const Server& s : servers)
      if (s.host == host && s.port == port) {
        *state = s.state, *heard = 0;
        return GX_OK;
      }
    return GXE_NOTAVAILABLE;
  }
  HRESULT EnumServers(uint32_t* cursor, uint32_t* host, uint32_t* port) override {
    // The cursor is the index of the next server and moves on with each call. Past the last server
    // the call still returns GX_OK, and host 0 with port 0 marks the end.
    const uint32_t at = (*cursor)++;
    *host = at < servers.size() ? servers[at].host : 0;
    *port = at < servers.size() ? servers[at].port : 0;
    return GX_OK;
  }

  void Deliver(uint32_t host, uint32_t port, uint32_t type) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_queue.push_back({host, port, type});
    m_wake.notify_all();
  }
  size_t Taken() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return taken;
  }
  // Waits until the receiver has handled every message delivered so far:
  // it has taken them all and come back for the next.
  bool WaitHandled(std::chrono::seconds limit) {
    std::unique_lock<std::mutex> hold(m_mutex);
    // An empty queue alone would not do, as the last message may still be in work. After three
    // messages taken, asked is 3 while the third is handled and becomes 4 when the receiver calls
    // again. Before its first call both counts are 0, so the wait also covers a receiver that has
    // not started yet.
    return m_wake.wait_for(hold, limit, [&] { return m_queue.empty() && asked == taken + 1; });
  }
  std::vector<Sent> SentNow() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return sent;
  }

  std::vector<Server> servers;
  uint32_t registeredMask = 0;
  bool removed = false;

 private:
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Message> m_queue;
  std::vector<Sent> sent;
  size_t taken = 0;
  size_t asked = 0;
  std::atomic<unsigned long> m_refs{1};  // the receiver's thread and the test's hold it
};

class TasClusterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_tas.adminHost = kOwnHost;
    g_tas.settings.port = kOwnPort;
    g_tas.settings.replyTimeoutSeconds = 3;
  }
  // Runs after a failed ASSERT too, while the group member still exists for the calls that leaving
  // the cluster makes on it. Tests that have already called ShutGlobal get here a second time, so
  // it has to bear being repeated.
  void TearDown() override { ShutGlobal(); }

  static bool Has(uint32_t host, uint32_t port) {
    for (const PeerState& p : ListPeers())
      if (p.address == host && p.port == port) return true;
    return false;
  }
  // A peer that is not in the table reads as false as well, so a false result means enabled only
  // if the peer is known to be listed.
  static bool DisabledAt(uint32_t host, uint32_t port) {
    for (const PeerState& p : ListPeers())
      if (p.address == host && p.port == port) return p.disabled;
    return false;
  }
  // EnumTAS tries every peer; without a connection manager none can be
  // reached, so none is listed and each is disabled.
  static void DisableAll() {
    uint16_t count = 0;
    GXTAS* peers[kPeerSlots] = {};
    EXPECT_EQ(EnumTAS(peers, &count, kPeerSlots), GX_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(EnumTAS(nullptr, &count, kPeerSlots), GXE_POINTER);
  }
  FakeGroup group;
};

TEST_F(TasClusterTest, TheTableFollowsTheServersTheGroupListsAsPresent) {
  group.servers = {{kOwnHost, kOwnPort, 3}, {0x7F000001, kOwnPort, 1}, {0x0A000002, 7000, 1},
                   {0x0A000003, 7000, 2} /* departed */, {0x0A000001, 7001, 1} /* another port of this host */};
  // Two of the five servers above become peers, which leaves 48 of the 50 slots. Of these 52
  // servers, n = 47 (0x0B00002F) takes the last slot and n = 48 (0x0B000030) finds none.
  for (uint32_t n = 0; n < 52; ++n) group.servers.push_back({0x0B000000 + n, 9000, 1});
  ASSERT_TRUE(JoinCluster(&group, 0));
  std::vector<PeerState> peers = ListPeers();
  ASSERT_EQ(peers.size(), kPeerSlots);
  EXPECT_FALSE(Has(kOwnHost, kOwnPort)) << "never this server";
  EXPECT_FALSE(Has(0x7F000001, kOwnPort)) << "nor its loopback address";
  EXPECT_FALSE(Has(0x0A000003, 7000)) << "departed";
  EXPECT_TRUE(Has(0x0A000002, 7000));
  EXPECT_TRUE(Has(0x0A000001, 7001));
  EXPECT_TRUE(Has(0x0B00002F, 9000)) << "the 48th of them takes the last slot";
  EXPECT_FALSE(Has(0x0B000030, 9000)) << "the table is full";

  // The group forgets some; one peer was disabled and is listed again.
  DisableAll();
  EXPECT_TRUE(DisabledAt(0x0A000002, 7000));
  // The reload has to do three things at once: drop the peers no longer listed, enable the one
  // that stays, and add 0x0B000030, which had no room before.
  group.servers = {{0x0A000002, 7000, 1}, {0x0B000030, 9000, 1}};
  EXPECT_EQ(LoadTASDB(), GX_OK);
  peers = ListPeers();
  ASSERT_EQ(peers.size(), 2u);
  EXPECT_FALSE(DisabledAt(0x0A000002, 7000)) << "heard of again";
  EXPECT_TRUE(Has(0x0B000030, 9000));
}

TEST_F(TasClusterTest, TheReceiverTakesAnnouncementsAndDeparturesOnly) {
  ASSERT_TRUE(JoinCluster(&group, 0));
  EXPECT_EQ(group.registeredMask, 2u);
  std::vector<FakeGroup::Sent> sent = group.SentNow();
  ASSERT_EQ(sent.size(), 1u) << "one announcement, no heartbeat";
  EXPECT_EQ(sent[0].mask, 3u);
  EXPECT_EQ(sent[0].type, kClusterAnnouncement);
  EXPECT_EQ(sent[0].payload, std::vector<uint8_t>{0});

  size_t delivered = 0;
  // Waits after each message, so the table is settled before the next check reads it. The ASSERT
  // leaves only this lambda; the test itself goes on after a timeout.
  auto deliver = [&](uint32_t host, uint32_t port, uint32_t type) {
    group.Deliver(host, port, type);
    ++delivered;
    ASSERT_TRUE(group.WaitHandled(10s));
    EXPECT_EQ(group.Taken(), delivered);
  };
  deliver(0x0A000002, 7000, 0x07010002);
  EXPECT_TRUE(Has(0x0A000002, 7000));
  deliver(0x0A000009, 7000, 0x07010001);  // a departure of a server not in the table
  deliver(0x0A000003, 7000, 0x05010002);  // another kind
  deliver(0x0A000004, 7000, 0x07010003);  // another subtype
  deliver(0x0A000005, 7000, 0x07FF0002);  // the second byte is not looked at
  deliver(kOwnHost, kOwnPort, 0x07010002);
  sent = group.SentNow();
  std::vector<PeerState> peers = ListPeers();
  // Of the six messages, only the first and 0x07FF0002 added a peer: the top byte must be 07 and
  // the low half 0002, and the sender must not be this server.
  ASSERT_EQ(peers.size(), 2u);
  EXPECT_TRUE(Has(0x0A000005, 7000));

  DisableAll();
  deliver(0x0A000002, 7000, 0x07010002);
  EXPECT_FALSE(DisabledAt(0x0A000002, 7000)) << "an announcement enables it again";
  EXPECT_EQ(ListPeers().size(), 2u) << "the same peer";
  deliver(0x0A000002, 7000, 0x07010001);
  EXPECT_FALSE(Has(0x0A000002, 7000));
  // One peer, 0x0A000005, is left at this point, so 49 of these 51 fit. n = 48 fills the 50th
  // slot, and n = 49 (0x0C000031) is the first to be turned away.
  for (uint32_t n = 0; n < 51; ++n) deliver(0x0C000000 + n, 1, 0x07010002);
  EXPECT_EQ(ListPeers().size(), kPeerSlots);
  EXPECT_FALSE(Has(0x0C000031, 1)) << "a 51st peer is ignored";

  ShutGlobal();
  EXPECT_TRUE(group.removed);
  sent = group.SentNow();
  // The announcement of the join and the departure are all that was sent: neither the peers'
  // messages nor the full table made this server answer.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].type, kClusterDeparture);
  EXPECT_EQ(sent[1].mask, 3u);
  EXPECT_TRUE(ListPeers().empty());
  AddTAS(0x0A000002, 7000);
  EXPECT_TRUE(ListPeers().empty()) << "nothing is added once the cluster is left";
}

// The heartbeat at the shortest interval, one minute: an announcement each
// time it comes due, over the event manager of this server's context.
TEST_F(TasClusterTest, TheHeartbeatAnnouncesThisServerEachInterval) {
  auto context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  GXPtr<IGXEventMgr> events;
  ASSERT_EQ(GXCreateEventMgr(events.put()), GX_OK);
  context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
  // Set before the join, because the heartbeat gets its event manager through this context.
  g_tas.context = context;
  ASSERT_TRUE(JoinCluster(&group, 1));
  auto announcements = [&] {
    std::vector<FakeGroup::Sent> found;
    // Type, mask and payload must all match, so a heartbeat that differs from the first
    // announcement in one of them is not counted.
    for (const FakeGroup::Sent& s : group.SentNow())
      if (s.type == kClusterAnnouncement && s.mask == 3 && s.payload == std::vector<uint8_t>{0}) found.push_back(s);
    return found;
  };
  ASSERT_EQ(announcements().size(), 1u) << "the first at the join";
  ASSERT_TRUE(WaitFor([&] { return announcements().size() >= 2; }, 100s));
  std::vector<FakeGroup::Sent> sent = announcements();
  const auto gap = std::chrono::duration_cast<std::chrono::seconds>(sent[1].at - sent[0].at);
  // The cast to seconds cuts off the fraction: a gap of 59.9 s counts as 59, which a timer firing
  // a moment early may give.
  EXPECT_GE(gap.count(), 59) << "not before the interval";
  EXPECT_LE(gap.count(), 75);
  // The cluster is left while the context is still in place, since the heartbeat runs on the event
  // manager it holds.
  ShutGlobal();
  EXPECT_EQ(group.SentNow().back().type, kClusterDeparture);
  g_tas.context.reset();
}

// ENUMTES replies: prefix, count, entries of address, port and properties.
struct Entry {
  uint32_t address, port;
  std::vector<std::pair<std::string, std::string>> texts = {};  // tag 10
  size_t numbers = 0;                                      // tag 40
};
// By default the count written is the number of entries; a count of 3 over two entries makes a
// reply that promises more than it holds. Numbers are written high byte first, so port 5001
// becomes 00 00 13 89. An entry with the single text ClusterName = c takes 10 bytes for address,
// port and property count, then 12 for the name with its zero, 1 for the tag and 2 for the value:
// 25 in all.
std::vector<uint8_t> EnumReply(const std::vector<Entry>& entries, int count = -1, uint16_t status = 0) {
  std::vector<uint8_t> reply(GXOutPrefixSize(nullptr));
  unsigned char* cursor = reply.data();
  // The prefix is written through a raw pointer into the vector, so it must be finished before the
  // first push_back, which may move the storage.
  GXSetOutPrefix(&cursor, status, nullptr);
  auto u16 = [&](uint16_t v) { reply.push_back(v >> 8), reply.push_back(v & 0xFF); };
  auto u32 = [&](uint32_t v) { u16(v >> 16), u16(v & 0xFFFF); };
  auto text = [&](const std::string& t) { reply.insert(reply.end(), t.begin(), t.end()), reply.push_back(0); };
  u16(static_cast<uint16_t>(count < 0 ? entries.size() : count));
  for (const Entry& e : entries) {
    u32(e.address), u32(e.port);
    u16(static_cast<uint16_t>(e.texts.size() + e.numbers));
    for (const auto& [name, value] : e.texts) text(name), reply.push_back(10), text(value);
    for (size_t n = 0; n < e.numbers; ++n) text("N"), reply.push_back(40), u32(7);
  }
  return reply;
}

TEST(TasPeerInstancesTest, AReplyFillsTheCacheOnlyWhenItCanBeReadWhole) {
  constexpr uint32_t peer = 0x0A000002;
  std::vector<Entry> many;
  for (uint32_t n = 1; n <= 33; ++n) many.push_back({peer, 5000 + n, {}, 1});
  std::vector<uint8_t> cut = EnumReply({{peer, 5001, {{"ClusterName", "c"}}}});
  // Everything before the missing byte is well formed, so only a reader that checks the end of the
  // reply while looking for the zero can refuse it.
  cut.pop_back();  // the text's zero
  // readable and ports are separate results: a reply with a failure status is read correctly and
  // still yields no instances. In the unreadable rows nothing is kept, not even the two whole
  // entries that precede the missing third.
  const struct {
    const char* what;
    std::vector<uint8_t> reply;
    bool readable;
    std::vector<uint32_t> ports;
  } cases[] = {
      {"two of its own, one of another host, one without a port",
       EnumReply({{peer, 5001, {{"ClusterName", "c"}}, 2}, {0x0A000003, 5002}, {peer, 5003}, {peer, 0}}), true,
       {5001, 5003}},
      {"more entries counted than there are", EnumReply({{peer, 5001}, {peer, 5002}}, 3), false, {}},
      {"a text without its zero", cut, false, {}},
      {"no whole prefix", {0, 0}, false, {}},
      {"a failure status", EnumReply({{peer, 5001}}, -1, 1), true, {}},
      {"33 entries: 32 kept", EnumReply(many), true, {}},
  };
  for (const auto& c : cases) {
    // A new object for each row, so that no ports cached by an earlier row can show up in this
    // one.
    GXTAS* tas = new GXTAS(peer, 7000);
    EXPECT_EQ(tas->TakeInstances(c.reply.data(), c.reply.size()), c.readable) << c.what;
    std::vector<uint32_t> expected = c.ports;
    // This row is recognised by its label starting with 33; with another wording the expected list
    // would stay empty and the row would fail. The entries have ports 5001 to 5033, and the last
    // is the one dropped.
    if (std::string(c.what).rfind("33", 0) == 0)
      for (uint32_t n = 1; n <= 32; ++n) expected.push_back(5000 + n);
    EXPECT_EQ(tas->CachedPorts(), expected) << c.what;
    tas->Release();
  }
}

// A peer in this process: a client listener whose requests are answered
// with `reply` and counted.
struct ScriptedPeer {
  ScriptedPeer() {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateEventMgr(events.put());
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    env = std::make_shared<gx::conn::ConnEnvironment>();
    env->SetContext(context);
    env->key.assign(32, 0x5A);
    manager = GXPtr<gx::conn::GXConnMgr>::Adopt(new gx::conn::GXConnMgr(env));
    // Port 0 lets the system pick a free port, which is read back from the acceptor for the tests
    // to connect to.
    manager->MakeClientAccept(0x7F000001, 0, listener.put());
    port = static_cast<gx::conn::GXConnAcceptor*>(listener.get())->Port();
    // The thread holds its own reference to the listener and ends when Accept fails. Each
    // connection gets a further thread, so a new peer object is served even if the connection of
    // an earlier one is still open.
    std::thread([this, l = listener] {
      for (;;) {
        GXPtr<IGXConn> conn;
        if (l->Accept(conn.put()) != GX_OK) return;
        std::thread([this, conn] {
          for (;;) {
            unsigned long first, type, key;
            GXPtr<IGXBuffer> message;
            if (conn->RecvBuffer(&first, &type, &key, message.put()) != GX_OK) return;
            std::vector<uint8_t> answer;
            {
              std::lock_guard<std::mutex> hold(mutex);
              // Counted before the answer goes out, so a caller that has its reply already finds
              // its request in Asked.
              ++asked;
              lastType = type;
              // The scope is the byte at offset 24; a message of 24 bytes or fewer has none and
              // leaves the former value.
              if (message && message->GetSize() > 24) lastScope = static_cast<uint8_t*>(message->GetAddress())[24];
              answer = reply;
            }
            // The reply carries the key of its request, by which the asking side can match the
            // two.
            conn->Send(GXCONN_LAST_REPLY, 0, key, answer.data(), static_cast<unsigned long>(answer.size()), 0);
          }
        }).detach();
      }
    }).detach();
    // GXTAS is given only an address and a port, and reaches the listener through this global
    // manager.
    g_tas.connMgr = GXPtr<IGXConnMgr>::Share(manager.get());
  }
  ~ScriptedPeer() {
    // The global must not outlive this object: the cluster tests count on having no connection
    // manager, so that every peer is out of reach.
    g_tas.connMgr.reset();
    listener->Close();
    manager->Shutdown();
    env->SetContext({});
  }
  int Asked() {
    std::lock_guard<std::mutex> hold(mutex);
    return asked;
  }
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  std::shared_ptr<gx::conn::ConnEnvironment> env;
  GXPtr<gx::conn::GXConnMgr> manager;
  GXPtr<IGXConnAccept> listener;
  uint16_t port = 0;
  std::mutex mutex;
  std::vector<uint8_t> reply;
  int asked = 0;
  unsigned long lastType = 0;
  uint8_t lastScope = 0;
};

TEST(TasPeerInstancesTest, APeerIsAskedOnceAndOneThatAnswersGarbageIsDisabled) {
  // Set here because this test does not use the fixture, whose SetUp does it for the others.
  g_tas.settings.replyTimeoutSeconds = 3;
  ScriptedPeer scripted;
  constexpr uint32_t host = 0x7F000001;
  scripted.reply = EnumReply({{host, 5001}, {host, 5002}});
  GXTAS* peer = new GXTAS(host, scripted.port);
  EXPECT_FALSE(peer->IsTESMember(0x0A000009, 5001)) << "another host: not asked";
  EXPECT_EQ(scripted.Asked(), 0);
  EXPECT_TRUE(peer->IsTESMember(host, 5002));
  EXPECT_EQ(scripted.lastType, 0x0401001Eu);
  EXPECT_EQ(scripted.lastScope, 20) << "its own instances only";
  EXPECT_TRUE(peer->IsTESMember(host, 5001));
  // A port that is missing from the filled cache is answered from the cache too, without a second
  // request.
  EXPECT_FALSE(peer->IsTESMember(host, 5003));
  EXPECT_EQ(scripted.Asked(), 1) << "the cache is filled once";
  peer->Release();

  scripted.reply = {0, 0, 9, 'x'};  // a prefix whose text runs past the reply
  peer = new GXTAS(host, scripted.port);
  EXPECT_FALSE(peer->IsTESMember(host, 5001));
  EXPECT_TRUE(peer->Disabled());
  EXPECT_FALSE(peer->IsAlive()) << "not contacted while disabled";
  // One request from the first peer and one that got the garbage; IsAlive on the disabled peer
  // added none.
  EXPECT_EQ(scripted.Asked(), 2);
  // The garbage filled no cache, so after this call the next question goes out to the peer again
  // and finds the corrected reply.
  peer->Enable();
  scripted.reply = EnumReply({{host, 5001}});
  EXPECT_TRUE(peer->IsTESMember(host, 5001)) << "enabled again, it is asked again";
  peer->Release();
}

}  // namespace
}  // namespace gx::tas
