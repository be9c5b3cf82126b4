// The synchronisers' transport in one process: the registration of the
// configured sync servers against scripted peers, the sends and their
// refusals, the retried sends to the Primary on the test's clock, and the
// dispatcher's checks of what arrives.
#include <algorithm>
#include <map>
#include <future>
#include <thread>

#include "dsync_broken.h"
#include "dsync_fake_peers.h"
#include "dsync_test_support.h"
#include "dsync_wire.h"
#include "gx/protmgr.h"

using namespace dsynctest;

// Backups with connections, as the Primary keeps those that joined it.
struct GXDSyncTestAccess {
  static void AddBackup(GXDSyncModule* module, uint32_t host, IGXConn* conn, uint16_t rank) {
    module->m_moduleLock.Lock(1);
    module->AddSecondary(host, 9000, conn, rank, false);
    module->m_moduleLock.Unlock(1);
  }
};

namespace {

constexpr uint32_t kSelf = 0x0A000001;  // 10.0.0.1:9000, this engine
constexpr uint32_t kPort = 9000;
constexpr uint32_t kPeerA = 0x0A000002, kPeerB = 0x0A000003, kPeerC = 0x0A000004, kPeerD = 0x0A000005;

std::string Dotted(uint32_t host) {
  return std::to_string(host >> 24) + "." + std::to_string((host >> 16) & 0xFF) + "." +
         std::to_string((host >> 8) & 0xFF) + "." + std::to_string(host & 0xFF);
}
std::string Server(uint32_t host, uint32_t port = kPort) { return Dotted(host) + ":" + std::to_string(port); }

// The Primary's answer that hands out /n holding k=`value`, with the change
// count `count` when one is given.
GXPtr<IGXBuffer> Contents(const char* value, const uint32_t* count = nullptr) {
  GXDSWriter w;
  GXDSNodeData d;
  d.status = 1;
  d.hasContents = true;
  d.path = "/n";
  d.attrs = List({{"k", value}});
  d.options = GXDSYNC_OPT_DISTRIB;
  d.hasVersion = count != nullptr;
  d.version = count ? *count : 0;
  EXPECT_EQ(GXDSEncode(w, d), GX_OK);
  return Buffer(w.Data());
}

// The configuration of this engine in cluster C1 with these sync servers
// (name, rank) and these values of the cluster's key.
std::string ClusterConfig(const std::vector<std::pair<std::string, int>>& servers, const std::string& values = "") {
  std::string text = "[" GX_GDS_SERVER_ROOT "\\CCS0\\ENG\\0]\nHost = \"" + Dotted(kSelf) +
                     "\"\nPort = " + std::to_string(kPort) + "\n[" GX_GDS_SERVER_ROOT
                     "\\CCS0\\ClusterName]\nC1 = 0\n[SOFTWARE\\Brevanta\\Application Server\\Clusters\\C1]\n" +
                     values + "[SOFTWARE\\Brevanta\\Application Server\\Clusters\\C1\\SyncServers]\n";
  for (const auto& [name, rank] : servers) text += name + " = " + std::to_string(rank) + "\n";
  return text;
}

struct Transport : DSyncFixture {
  Transport() { peers = GXPtr<FakePeers>::Adopt(new FakePeers(events.get(), clock)); }
  // The fixture's LOCAL module goes; a new one starts on this configuration
  // with the scripted peers as its connection manager.
  void Start(const std::string& text) {
    root.reset();
    module->Uninit(nullptr);
    context->RemoveObject(GX_MODULEDSYNC_NAME);
    context->RemoveObject(GX_DSYNCPROT_NAME);
    module.reset();
    config.Write(text);
    context->SetObject(GX_CONNMGR_NAME, 0, 0, 0, static_cast<IGXConnMgr*>(peers.get()), 0, 0, 0);
    module = GXPtr<GXDSyncModule>::Adopt(new GXDSyncModule());
    module->SetClock(clock);
    ASSERT_EQ(module->Init(context.get()), GX_OK);
    ASSERT_EQ(module->Startup(), GX_OK);
  }
  size_t Logged(unsigned long id) { return log->RecordsOf(id).size(); }
  // A secondary joined to peer A, the Primary, scripted with `primary`.
  void StartMember(PeerScript primary, const std::string& values) {
    peers = GXPtr<FakePeers>::Adopt(new FakePeers(events.get(), clock));
    peers->Script(kPeerA, kPort, primary);
    Start(ClusterConfig({{Server(kPeerA), 1}, {Server(kSelf), 2}}, values));
    ASSERT_EQ(module->ConnectPrimary(), GX_OK);
  }
  static PeerScript PrimaryScript() { return PeerScript{true, StatusReply(GXDSYNC_MODE_PRIMARY, 1), 1, 0}; }
  GXPtr<FakePeers> peers;
};

}  // namespace

TEST_F(Transport, RegistrationDecidesTheRole) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> servers;
    std::map<uint32_t, PeerScript> scripts;
    uint32_t mode;           // after Startup
    uint32_t primaryHost;    // 0: this engine
    std::vector<unsigned long> logged;
  };
  const PeerScript primary{true, StatusReply(GXDSYNC_MODE_PRIMARY, 1), 1, 0};
  const PeerScript down{false, {}, 0, 0};
  const PeerScript shortReply{true, {0, 0, 0, 1}, 0, 0};
  const Case cases[] = {
      {"listed first: Primary", {{Server(kSelf), 1}, {Server(kPeerA), 2}}, {{kPeerA, down}},
       GXDSYNC_MODE_PRIMARY, 0, {GXMSG_DSYNC_PRIMARY}},
      {"a Primary listed before: secondary, joined", {{Server(kPeerA), 1}, {Server(kSelf), 2}}, {{kPeerA, primary}},
       GXDSYNC_MODE_SECONDARY, kPeerA, {GXMSG_DSYNC_SECONDARY}},
      {"a Primary found later demotes this one", {{Server(kSelf), 1}, {Server(kPeerA), 2}}, {{kPeerA, primary}},
       GXDSYNC_MODE_SECONDARY, kPeerA, {GXMSG_DSYNC_PRIMARY, GXMSG_DSYNC_DEMOTED}},
      {"unreachable and short replies register nothing", {{Server(kPeerA), 1}, {Server(kPeerB), 1}, {Server(kSelf), 2}},
       {{kPeerA, down}, {kPeerB, shortReply}}, GXDSYNC_MODE_PRIMARY, 0,
       {GXMSG_DSYNC_REGISTER_FAILED, GXMSG_DSYNC_PRIMARY}},
      {"bad names are skipped", {{"nocolon", 1}, {"10.0.0.9:0", 1}, {"10.0.0.9:65536", 1}, {"10.0.0.9:x", 1},
                                 {"a-host-name-of-twenty:9000", 1}, {Server(kSelf), 2}},
       {}, GXDSYNC_MODE_PRIMARY, 0, {GXMSG_DSYNC_BAD_SERVER, GXMSG_DSYNC_PRIMARY}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    peers = GXPtr<FakePeers>::Adopt(new FakePeers(events.get(), clock));
    for (const auto& [host, script] : c.scripts) peers->Script(host, kPort, script);
    log->Clear();
    Start(ClusterConfig(c.servers));
    EXPECT_EQ(module->Mode() & ~GXDSYNC_MODE_BACKUP, c.mode);
    uint32_t host = 1, port = 1;
    module->GetPrimary(&host, &port);
    EXPECT_EQ(host, c.primaryHost);
    for (unsigned long id : c.logged) EXPECT_GE(Logged(id), 1u) << std::hex << id;
    // The Primary is connected to itself; a secondary joined its Primary
    // (which accepts) at Startup.
    EXPECT_TRUE(module->Connected());
  }
  // Five bad names, five records.
  EXPECT_EQ(Logged(GXMSG_DSYNC_BAD_SERVER), 5u);
}

// The join at Startup: a Primary that answers CONNECT with a status other
// than 0 takes this engine. When it refuses or stays silent (for
// SyncReplyTimeoutSeconds, then the request is given up), the backups are
// tried in turn; with none left this engine keeps its tree alone (LOCAL).
TEST_F(Transport, AMemberJoinsThePrimaryOrABackupOrGoesLocal) {
  struct Case {
    const char* name;
    PeerScript primary;
    bool withBackup;  // a backup B, listed after the Primary, accepts
    uint32_t mode;
    uint32_t primaryHost;  // after Startup
    bool noReplyLogged;
  };
  const std::vector<uint8_t> primaryStatus = StatusReply(GXDSYNC_MODE_PRIMARY, 1);
  const Case cases[] = {
      {"accepts", {true, primaryStatus, 1, 0, false}, false, GXDSYNC_MODE_SECONDARY, kPeerA, false},
      {"refuses", {true, primaryStatus, 0, 0, false}, false, GXDSYNC_MODE_LOCAL, 0, false},
      {"silent", {true, primaryStatus, 1, 0, true}, false, GXDSYNC_MODE_LOCAL, 0, true},
      {"refuses; the backup accepts", {true, primaryStatus, 0, 0, false}, true, GXDSYNC_MODE_SECONDARY, kPeerB,
       false},
      {"silent; the backup accepts", {true, primaryStatus, 1, 0, true}, true, GXDSYNC_MODE_SECONDARY, kPeerB, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    peers = GXPtr<FakePeers>::Adopt(new FakePeers(events.get(), clock));
    peers->Script(kPeerA, kPort, c.primary);
    std::vector<std::pair<std::string, int>> servers{{Server(kPeerA), 1}};
    if (c.withBackup) {
      peers->Script(kPeerB, kPort, {true, StatusReply(GXDSYNC_MODE_SECONDARY | GXDSYNC_MODE_BACKUP, 2), 1, 0, false});
      servers.push_back({Server(kPeerB), 2});
    }
    servers.push_back({Server(kSelf), 3});
    log->Clear();
    Start(ClusterConfig(servers, "SyncReplyTimeoutSeconds = 2\n"));
    EXPECT_EQ(module->Mode(), c.mode);
    EXPECT_EQ(module->Connected(), c.mode != GXDSYNC_MODE_LOCAL);
    uint32_t host = 1, port = 1;
    module->GetPrimary(&host, &port);
    EXPECT_EQ(host, c.primaryHost);
    EXPECT_EQ(Logged(GXMSG_DSYNC_NO_PRIMARY), c.mode == GXDSYNC_MODE_LOCAL ? 1u : 0u);
    if (c.noReplyLogged) {
      EXPECT_EQ(peers->LastWaitMs(), 2000u) << "the reply wait is bounded";
    }
    EXPECT_EQ(Logged(GXMSG_DSYNC_NO_REPLY), c.noReplyLogged ? 1u : 0u);
    EXPECT_EQ(peers->Forgotten(), c.noReplyLogged ? 1 : 0);
    // A joined member's later sends need no second join.
    if (module->Connected()) {
      EXPECT_EQ(module->ConnectPrimary(), GX_OK);
    }
  }
}

TEST_F(Transport, TheFirstListedEngineSendsNothingAndAnswersItsStatus) {
  Start(ClusterConfig({{Server(kSelf), 7}}));
  EXPECT_EQ(module->Mode(), static_cast<uint32_t>(GXDSYNC_MODE_PRIMARY));
  EXPECT_TRUE(peers->SentList().empty());
  EXPECT_EQ(peers->Connects(), 0u);
  // Its status, to an engine and to a tool alike.
  for (uint16_t declared : {uint16_t{kPort}, uint16_t{0}}) {
    auto conn = GXPtr<ArrivalConn>::Adopt(new ArrivalConn(kPeerA, declared));
    ASSERT_EQ(module->OnRecvBuffer(conn.get(), 0, 0x08010000 | GXDSYNC_MSG_SENDSTATUS, 42, Buffer({}).get(), 0),
              GX_OK);
    ASSERT_EQ(conn->replies.size(), 1u);
    EXPECT_EQ(conn->replies[0].first, static_cast<unsigned long>(GXCONN_LAST_REPLY));
    EXPECT_EQ(conn->replies[0].key, 42u);
    EXPECT_EQ(conn->replies[0].bytes, StatusReply(GXDSYNC_MODE_PRIMARY, 7));
  }
}

TEST_F(Transport, SecondariesAndBackupsGoInRankOrderEqualRanksInArrival) {
  const PeerScript secondary{true, StatusReply(0, 0), 0, 0};
  const PeerScript backup{true, StatusReply(GXDSYNC_MODE_BACKUP, 0), 0, 0};
  for (uint32_t host : {kPeerA, kPeerB, kPeerC}) peers->Script(host, kPort, secondary);
  peers->Script(kPeerD, kPort, backup);
  peers->Script(kPeerD, kPort + 1, backup);
  Start(ClusterConfig({{Server(kSelf), 1}, {Server(kPeerA), 3}, {Server(kPeerB), 2}, {Server(kPeerD), 5},
                       {Server(kPeerC), 2}, {Server(kPeerD, kPort + 1), 4}},
                      "MaxBackups = 1\n"));
  std::vector<std::pair<uint32_t, uint32_t>> order;
  for (const auto& m : module->Secondaries()) order.push_back({m.host, m.rank});
  EXPECT_EQ(order, (std::vector<std::pair<uint32_t, uint32_t>>{{kPeerB, 2}, {kPeerC, 2}, {kPeerA, 3}}));
  order.clear();
  for (const auto& m : module->Backups()) order.push_back({m.port, m.rank});
  EXPECT_EQ(order, (std::vector<std::pair<uint32_t, uint32_t>>{{kPort + 1, 4}, {kPort, 5}}));
  EXPECT_EQ(module->MaxBackups(), 1u);
  EXPECT_EQ(module->IsConnected(kPeerB, kPort), 1);
  EXPECT_EQ(module->IsConnected(kPeerB, kPort + 1), 0);
}

TEST_F(Transport, SendsThatCannotGoAreRefusedWithoutTheNetwork) {
  peers->Script(kPeerA, kPort, PeerScript{});
  Start(ClusterConfig({{Server(kSelf), 1}}));
  GXPtr<IGXConn> conn;
  // Port 0: an argument error, nothing tried, the buffer still the caller's.
  auto buffer = Buffer({1});
  EXPECT_EQ(module->SendMsg(kPeerA, 0, conn.put(), buffer.get(), GXDSYNC_MSG_NODE_FLUSH, nullptr), GXE_POINTER);
  EXPECT_EQ(peers->Connects(), 0u);
  // A broken peer: refused at once.
  module->BrokenConns().InsertBrokenConn(kPeerA, kPort);
  buffer->AddRef();
  EXPECT_EQ(module->SendMsg(kPeerA, kPort, conn.put(), buffer.get(), GXDSYNC_MSG_NODE_FLUSH, nullptr),
            GXE_NOTAVAILABLE);
  EXPECT_EQ(peers->Connects(), 0u);
  // An unreachable one is marked broken.
  buffer->AddRef();
  EXPECT_EQ(module->SendMsg(kPeerB, kPort, conn.put(), buffer.get(), GXDSYNC_MSG_NODE_FLUSH, nullptr),
            GXE_NOTAVAILABLE);
  EXPECT_EQ(peers->Connects(), 1u);
  EXPECT_EQ(module->BrokenConns().IsConnBroken(kPeerB, kPort), 1);
  // The Primary sends nothing to a Primary: at once.
  GXPtr<IGXEvent> event;
  IGXBuffer* inOut = Buffer({1}).detach();
  EXPECT_EQ(module->SendRecvP(conn.put(), &inOut, GXDSYNC_MSG_GETDATA, event.put()), GXE_NOTAVAILABLE);
  EXPECT_EQ(module->SendMsgP(buffer.get(), 0x08010000 | GXDSYNC_MSG_NODE_FLUSH), GXE_NOTAVAILABLE);
  EXPECT_EQ(peers->Connects(), 1u);
}

TEST_F(Transport, SendsToThePrimaryInLocalModeAreRefusedAtOnce) {
  ASSERT_EQ(module->Mode(), static_cast<uint32_t>(GXDSYNC_MODE_LOCAL));  // the fixture's engine
  auto buffer = Buffer({1});
  EXPECT_EQ(module->SendMsgP(buffer.get(), 0x08010000 | GXDSYNC_MSG_NODE_FLUSH), GXE_NOTAVAILABLE);
  GXPtr<IGXConn> conn;
  GXPtr<IGXEvent> event;
  IGXBuffer* inOut = Buffer({1}).detach();
  EXPECT_EQ(module->SendRecvP(conn.put(), &inOut, GXDSYNC_MSG_GETDATA, event.put()), GXE_NOTAVAILABLE);
  EXPECT_EQ(peers->Connects(), 0u);
}

// The retried send to the Primary on the test's clock: the pauses between
// the attempts, and where SyncRetryLimitSeconds ends them.
TEST_F(Transport, SendMsgPPausesLongerAfterEachFailure) {
  struct Case {
    const char* values;
    int failures;
    std::vector<long> pauses;  // seconds between attempts
    HRESULT result;
  };
  const Case cases[] = {
      {"", 3, {1, 2, 3}, GX_OK},
      {"SyncRetryLimitSeconds = 5\n", 1000, {1, 2, 2}, GXE_NOTAVAILABLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    peers = GXPtr<FakePeers>::Adopt(new FakePeers(events.get(), clock));
    peers->Script(kPeerA, kPort, PeerScript{true, StatusReply(GXDSYNC_MODE_PRIMARY, 1), 1, c.failures});
    Start(ClusterConfig({{Server(kPeerA), 1}, {Server(kSelf), 2}}, c.values));
    ASSERT_EQ(module->ConnectPrimary(), GX_OK);
    size_t sleepers = 0;
    while (clock->AwaitSleepers(sleepers + 1, std::chrono::milliseconds(50))) ++sleepers;
    auto oneWay = [&] {
      size_t n = 0;
      for (const auto& s : peers->SentList()) n += !s.request;
      return n;
    };
    auto buffer = Buffer({'/', 0});
    auto sent = std::async(std::launch::async,
                           [&] { return module->SendMsgP(buffer.get(), 0x08010000 | GXDSYNC_MSG_NODE_FLUSH); });
    for (size_t attempt = 1; attempt <= c.pauses.size(); ++attempt) {
      ASSERT_TRUE(Eventually([&] { return oneWay() == attempt; })) << attempt;
      ASSERT_TRUE(clock->AwaitSleepers(sleepers + 1, kLiveness)) << attempt;
      const long pause = c.pauses[attempt - 1];
      if (pause > 1) {
        Advance(pause - 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(oneWay(), attempt) << "attempt " << attempt + 1 << " came before its pause ended";
      }
      Advance(1);
    }
    ASSERT_EQ(sent.wait_for(kLiveness), std::future_status::ready);
    EXPECT_EQ(sent.get(), c.result);
    EXPECT_EQ(oneWay(), c.pauses.size() + 1);
  }
}

// A member's write whose NODE_FLUSH the Primary did not take (out of reach
// past SyncRetryLimitSeconds) fails, and the change is owed: the flush goes
// again before the write token leaves, and when it cannot go then either
// the copy gives up both tokens; a token never goes back without the change.
TEST_F(Transport, AWriteThatCouldNotReachThePrimaryGoesBeforeItsToken) {
  struct Case {
    const char* name;
    int failuresAtReturn;
    std::vector<uint32_t> sentAtReturn;  // the one-way sends' and flushes' subtypes, failed ones too
    uint16_t bits;                       // the copy's afterwards
  };
  const Case cases[] = {
      {"reached at the return", 0, {GXDSYNC_MSG_NODE_FLUSH, GXDSYNC_MSG_WRTOKEN_RLNQSHD}, GXDSYNC_STATUS_RDTOKEN},
      {"out of reach at the return", 1000,
       {GXDSYNC_MSG_NODE_FLUSH, GXDSYNC_MSG_NODE_FLUSH, GXDSYNC_MSG_WRTOKEN_RLNQSHD}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(StartMember(PrimaryScript(), "SyncRetryLimitSeconds = 1\n"));
    size_t sleepers = 0;
    while (clock->AwaitSleepers(sleepers + 1, std::chrono::milliseconds(50))) ++sleepers;
    // Runs `call` while the clock moves on for each pause it sleeps.
    auto advancing = [&](auto call) {
      auto done = std::async(std::launch::async, call);
      const auto end = std::chrono::steady_clock::now() + kLiveness;
      while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready &&
             std::chrono::steady_clock::now() < end)
        if (clock->AwaitSleepers(sleepers + 1, std::chrono::milliseconds(10))) Advance(1);
      EXPECT_EQ(done.wait_for(kLiveness), std::future_status::ready);
      return done.get();
    };
    // This engine's copy holds both tokens.
    ASSERT_EQ(module->RestoreNodeData("/n", Contents("old").get(), GXDSYNC_STATUS_RDTOKEN | GXDSYNC_STATUS_WRTOKEN),
              GX_OK);
    GXPtr<IGXDSyncNode> made;
    ASSERT_EQ(module->GetNode("/n", made.put()), GX_OK);
    auto* node = static_cast<GXDSyncNode*>(made.get());
    // The Primary out of reach: the write fails, its change stays here, owed.
    peers->Script(kPeerA, kPort, PeerScript{true, StatusReply(GXDSYNC_MODE_PRIMARY, 1), 1, 1000});
    EXPECT_EQ(advancing([&] { return made->SetData(List({{"k", "new"}}).get(), 0); }), GXE_NOTAVAILABLE);
    EXPECT_EQ(node->flushOwed, 1);
    EXPECT_EQ(node->status.load(), GXDSYNC_STATUS_RDTOKEN | GXDSYNC_STATUS_WRTOKEN);
    const size_t before = peers->SentList().size();
    peers->Script(kPeerA, kPort, PeerScript{true, StatusReply(GXDSYNC_MODE_PRIMARY, 1), 1, c.failuresAtReturn});
    advancing([&] { return module->SendWrToken("/n"); });
    std::vector<uint32_t> sent;
    const auto list = peers->SentList();
    for (size_t i = before; i < list.size(); ++i)
      if (!list[i].request || list[i].subtype == GXDSYNC_MSG_NODE_FLUSH) sent.push_back(list[i].subtype);
    EXPECT_EQ(sent, c.sentAtReturn);
    EXPECT_EQ(node->status.load(), c.bits);
    EXPECT_EQ(node->flushOwed, 0);
    made.reset();
  }
}

// A member's write follows the Primary's answer to its flush: taken and held,
// the write is done and the copy's change count is one more; taken without
// the backups' confirmation, the write fails, the count moves on and the
// change is owed (it goes again, on the Primary's value); answered by an
// engine that is no longer the Primary, the change is owed as if no answer
// came (it goes to the Primary found next); refused (the copy is older than
// the Primary's value, or another engine writes), the write fails and the
// copy gives up both tokens, owing nothing: the next write asks for the
// token and the current value.
TEST_F(Transport, AMembersCopyFollowsThePrimarysAnswerToItsFlush) {
  struct Case {
    const char* name;
    uint32_t answer;
    HRESULT result;
    uint32_t count;  // the copy's afterwards (it was made on 7)
    uint16_t bits;
    uint8_t owed;
  };
  constexpr uint16_t kBoth = GXDSYNC_STATUS_RDTOKEN | GXDSYNC_STATUS_WRTOKEN;
  const Case cases[] = {
      {"taken and held", kFlushHeld, GX_OK, 8, kBoth, 0},
      {"taken, not confirmed", kFlushUnconfirmed, GXE_NOTAVAILABLE, 8, kBoth, 1},
      {"not looked at: the engine is not the Primary", kFlushNotPrimary, GXE_NOTAVAILABLE, 7, kBoth, 1},
      {"refused", kFlushRefused, GXE_NOTAVAILABLE, 7, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PeerScript primary = PrimaryScript();
    primary.flushAnswer = c.answer;
    ASSERT_NO_FATAL_FAILURE(StartMember(primary, ""));
    const uint32_t madeOn = 7;
    ASSERT_EQ(module->RestoreNodeData("/n", Contents("old", &madeOn).get(), kBoth), GX_OK);
    GXPtr<IGXDSyncNode> made;
    ASSERT_EQ(module->GetNode("/n", made.put()), GX_OK);
    auto* node = static_cast<GXDSyncNode*>(made.get());
    EXPECT_EQ(node->version.load(), 7u) << "the copy holds the count it came with";
    EXPECT_EQ(made->SetData(List({{"k", "new"}}).get(), 0), c.result);
    EXPECT_EQ(node->version.load(), c.count);
    EXPECT_EQ(node->status.load(), c.bits);
    EXPECT_EQ(node->flushOwed.load(), c.owed);
    made.reset();
  }
}

// A member reads its copy while its read token is within its lease (half of
// SyncReplyTimeoutSeconds, 30 s here): the Primary may take the token of a
// reader that did not answer its reclaim in time without telling it, so a
// copy past its lease is fetched again (GETDATA) instead of read, and with
// no answer the read fails rather than serve the old value. A copy this
// engine holds the write token of is read as before.
TEST_F(Transport, AMembersReadTokenIsTrustedOnlyForItsLease) {
  struct Case {
    const char* name;
    uint16_t bits;
    long after;    // seconds after the grant
    bool fetched;  // a GETDATA went to the Primary
  };
  constexpr uint16_t kRead = GXDSYNC_STATUS_RDTOKEN, kBoth = GXDSYNC_STATUS_RDTOKEN | GXDSYNC_STATUS_WRTOKEN;
  const Case cases[] = {
      {"within the lease: read here", kRead, 29, false},
      {"past the lease: fetched again", kRead, 30, true},
      {"past the lease, written here: read here", kBoth, 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(StartMember(PrimaryScript(), "SyncRetryLimitSeconds = 1\n"));
    ASSERT_EQ(module->RestoreNodeData("/n", Contents("old").get(), c.bits), GX_OK);
    GXPtr<IGXDSyncNode> made;
    ASSERT_EQ(module->GetNode("/n", made.put()), GX_OK);
    Advance(c.after);
    auto fetches = [&] {
      const auto list = peers->SentList();
      return std::count_if(list.begin(), list.end(),
                           [](const FakePeers::Sent& s) { return s.subtype == GXDSYNC_MSG_GETDATA; });
    };
    GXPtr<IGXValList> got;
    const HRESULT hr = made->GetData(nullptr, got.put());
    EXPECT_EQ(fetches(), c.fetched ? 1 : 0);
    // The scripted Primary sends no contents: a fetch fails the read.
    EXPECT_EQ(hr, c.fetched ? GXE_NOTAVAILABLE : GX_OK);
    if (!c.fetched) EXPECT_EQ(Text(got.get(), "k"), "old");
    made.reset();
  }
}

// What arrives: the frame's checks and the sender rules.
TEST_F(Transport, TheDispatcherChecksWhatArrivesAndWhoSentIt) {
  Start(ClusterConfig({{Server(kPeerA), 1}, {Server(kSelf), 2}}));
  // peer A is not scripted: this engine is the Primary, and A is no member.
  ASSERT_EQ(module->Mode(), static_cast<uint32_t>(GXDSYNC_MODE_PRIMARY));
  auto named = [](uint32_t host, uint32_t port, std::vector<uint8_t> rest) {
    std::vector<uint8_t> bytes;
    Put32(&bytes, host);
    Put32(&bytes, port);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
  };
  struct Case {
    const char* name;
    uint16_t declaredPort;  // 0: a connection without an engine
    unsigned long type;
    std::vector<uint8_t> payload;
    bool nullBuffer;
    HRESULT result;
    int replies;          // status replies sent
    uint32_t status;      // their status
    bool refused;         // a sender rule was broken
  };
  const std::vector<uint8_t> connect = named(kPeerA, kPort, {0, 0, 0, 0});
  const Case cases[] = {
      {"a short CONNECT", kPort, 0x08010001, {0, 0, 0, 1}, false, GX_OK, 1, 0, true},
      {"a CONNECT naming another engine", kPort, 0x08010001, named(kPeerB, kPort, {0, 0, 0, 0}), false, GX_OK, 1, 0,
       true},
      {"a request of a tool other than SENDSTATUS", 0, 0x08010005, named(kPeerA, kPort, {'/', 0}), false, GX_OK, 1, 0,
       true},
      {"a GETDATA of a node the tree does not hold", kPort, 0x08010005, named(kPeerA, kPort, {'/', 'x', 0}), false,
       GX_OK, 1, 0, false},
      {"NODE_REMOVED at the Primary: no Primary sent it", kPort, 0x0801000E, {'/', 0}, false, GX_OK, 0, 0, true},
      {"FLUSH from an engine the Primary does not list", kPort, 0x0801001B, {'/', 0}, false, GX_OK, 1, 0, true},
      {"CONNECT at the Primary: the engine joins, status 1", kPort, 0x08010001, connect, false, GX_OK, 1, 1, false},
      {"FLUSH from an engine the Primary lists (it does not decode)", kPort, 0x0801001B, {'/', 0}, false, GX_OK, 1, 0,
       false},
      {"subtypes 2, 6, 15 and above 31 are ignored", 0, 0x08010002, {}, false, GX_OK, 0, 0, false},
      {"", 0, 0x08010006, {}, false, GX_OK, 0, 0, false},
      {"", 0, 0x0801000F, {}, false, GX_OK, 0, 0, false},
      {"", 0, 0x08010020, {}, false, GX_OK, 0, 0, false},
      {"", 0, 0x08010028, {}, false, GX_OK, 0, 0, false},
      {"another kind", kPort, 0x05010004, {}, false, GX_OK, 0, 0, false},
      {"no buffer", kPort, 0x08010004, {}, true, GXE_POINTER, 0, 0, false},
      {"a broken connection needs no buffer", kPort, GXPROT_CONN_BROKEN, {}, true, GX_OK, 0, 0, false},
  };
  std::vector<GXPtr<ArrivalConn>> kept;  // each case a connection of its own
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.type & 0xFFFF));
    log->Clear();
    auto conn = GXPtr<ArrivalConn>::Adopt(new ArrivalConn(kPeerA, c.declaredPort));
    kept.push_back(conn);
    auto payload = Buffer(c.payload);
    EXPECT_EQ(module->OnRecvBuffer(conn.get(), 0, c.type, 9, c.nullBuffer ? nullptr : payload.get(), 0), c.result);
    ASSERT_EQ(conn->replies.size(), static_cast<size_t>(c.replies));
    for (const auto& reply : conn->replies) {
      ASSERT_EQ(reply.bytes.size(), 4u);
      EXPECT_EQ(gx::be::get32(reply.bytes.data()), c.status);
      EXPECT_EQ(reply.key, 9u);
    }
    EXPECT_EQ(Logged(GXMSG_DSYNC_BAD_SENDER), c.refused ? 1u : 0u);
    const bool nullRefused = c.nullBuffer && c.result != GX_OK, otherKind = (c.type >> 24) == 5;
    EXPECT_EQ(Logged(GXMSG_DSYNC_NULL_ARGUMENT), nullRefused ? 1u : 0u);
    EXPECT_EQ(Logged(GXMSG_DSYNC_WRONG_KIND), otherKind ? 1u : 0u);
    // The same breach on the same connection is logged once.
    if (c.refused) {
      module->OnRecvBuffer(conn.get(), 0, c.type, 10, payload.get(), 0);
      EXPECT_EQ(Logged(GXMSG_DSYNC_BAD_SENDER), 1u);
    }
  }
}

// A writer's flush carries the whole list, so the Primary takes it only from
// the writer and only when it was made on the Primary's current value (its
// change count): a flush made on an older copy (the writer's token taken
// while it did not answer, or its change re-sent after a fail-over) is
// refused, answered 0 and logged, and the value stays; a flush of an
// earlier build, without a count, is taken from the writer as before.
TEST_F(Transport, ThePrimaryRefusesAFlushMadeOnAnOlderCopy) {
  Start(ClusterConfig({{Server(kSelf), 1}}));
  ASSERT_EQ(module->Mode(), static_cast<uint32_t>(GXDSYNC_MODE_PRIMARY));
  IGXDSyncNode* r = nullptr;
  ASSERT_EQ(module->GetRootNode(nullptr, &r), GX_OK);
  root = GXPtr<IGXDSyncNode>::Adopt(r);
  GXPtr<IGXDSyncNode> made = Child(root.get(), "n", List({{"k", "first"}}).get());
  ASSERT_EQ(made->SetData(List({{"k", "own"}}).get(), 0), GX_OK);
  auto* node = static_cast<GXDSyncNode*>(made.get());
  // Peers A and B join; A gets the write token and the value with its count.
  std::map<uint32_t, GXPtr<ArrivalConn>> conns;
  for (uint32_t host : {kPeerA, kPeerB}) {
    conns[host] = GXPtr<ArrivalConn>::Adopt(new ArrivalConn(host, kPort));
    std::vector<uint8_t> join;
    for (uint32_t v : {host, kPort, 0u}) Put32(&join, v);
    ASSERT_EQ(module->OnRecvBuffer(conns[host].get(), 0, 0x08010001, 7, Buffer(join).get(), 0), GX_OK);
  }
  GXDSWriter ask;
  GXDSEncode(ask, GXDSPathRequest{kPeerA, kPort, "/n"});
  ASSERT_EQ(module->OnRecvBuffer(conns[kPeerA].get(), 0, 0x08010008, 8, Buffer(ask.Data()).get(), 0), GX_OK);
  ASSERT_EQ(conns[kPeerA]->replies.size(), 2u);
  const std::vector<uint8_t>& grant = conns[kPeerA]->replies.back().bytes;
  GXDSCursor grantIn(grant.data(), grant.size());
  GXDSNodeData granted;
  ASSERT_TRUE(GXDSDecode(grantIn, &granted));
  ASSERT_TRUE(granted.hasVersion);
  EXPECT_EQ(Text(granted.attrs.get(), "k"), "own");
  const uint32_t base = granted.version;
  EXPECT_EQ(base, node->version.load()) << "the grant carries the Primary's count";

  struct Case {
    const char* name;
    uint32_t from;
    bool counted;
    uint32_t count;  // the count the flush was made on
    const char* value;
    uint32_t answer;
    const char* after;  // the Primary's value then
    bool logged;        // 0x802A0040
  };
  const Case cases[] = {
      {"made on the current value: taken", kPeerA, true, base, "a1", kFlushHeld, "a1", false},
      {"made on the value before it: refused", kPeerA, true, base, "stale", kFlushRefused, "a1", true},
      {"a count ahead of the Primary's: refused", kPeerA, true, base + 5, "ahead", kFlushRefused, "a1", true},
      {"on the current value again: taken", kPeerA, true, base + 1, "a2", kFlushHeld, "a2", false},
      {"no count (an earlier build): taken from the writer", kPeerA, false, 0, "a3", kFlushHeld, "a3", false},
      {"current, from an engine that is not the writer: refused", kPeerB, true, base + 3, "b", kFlushRefused, "a3",
       false},
  };
  unsigned long id = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log->Clear();
    GXPtr<IGXBuffer> flush;
    const GXDSAttriListMsg message = c.counted ? GXDSAttriListMsg("/n", List({{"k", c.value}}).get(), c.count)
                                               : GXDSAttriListMsg("/n", List({{"k", c.value}}).get());
    ASSERT_EQ(message.Pack(flush.put()), GX_OK);
    ArrivalConn* conn = conns[c.from].get();
    const size_t before = conn->replies.size();
    ASSERT_EQ(module->OnRecvBuffer(conn, 0, 0x0801001B, ++id, flush.get(), 0), GX_OK);
    ASSERT_EQ(conn->replies.size(), before + 1);
    EXPECT_EQ(gx::be::get32(conn->replies.back().bytes.data()), c.answer);
    EXPECT_EQ(Text(node->getAttrList().get(), "k"), c.after);
    EXPECT_EQ(Logged(GXMSG_DSYNC_STALE_FLUSH), c.logged ? 1u : 0u);
  }
  EXPECT_EQ(node->version.load(), base + 3) << "one count per change taken";
  made.reset();
}

// The Primary's side of the join: sync servers go to the secondary list in
// rank order, the first while backups are missing is nominated (told so, and
// moved to the backups); other engines go to the head of the client list. The
// nominated engine turns BACKUP when its Primary says so.
TEST_F(Transport, ThePrimaryKeepsItsMembersAndNominatesABackup) {
  Start(ClusterConfig({{Server(kSelf), 1}}, "MaxBackups = 1\n"));
  ASSERT_EQ(module->Mode(), static_cast<uint32_t>(GXDSYNC_MODE_PRIMARY));
  using Members = std::vector<uint32_t>;
  auto hosts = [](const std::vector<GXDSyncModule::Member>& list) {
    Members out;
    for (const auto& m : list) out.push_back(m.host);
    return out;
  };
  struct Case {
    const char* name;
    uint32_t host;
    uint32_t mode;  // the joining engine's
    uint16_t rank;
    bool nominated;
    Members backups, secondaries, clients;  // after the join
  };
  const Case cases[] = {
      {"the first sync server becomes the backup", kPeerC, GXDSYNC_MODE_SECONDARY, 5, true, {kPeerC}, {}, {}},
      {"MaxBackups reached: a secondary", kPeerB, GXDSYNC_MODE_SECONDARY, 3, false, {kPeerC}, {kPeerB}, {}},
      {"equal ranks keep their arrival order", kPeerD, GXDSYNC_MODE_SECONDARY, 3, false, {kPeerC}, {kPeerB, kPeerD},
       {}},
      {"a lower rank goes first", kPeerA, GXDSYNC_MODE_SECONDARY, 1, false, {kPeerC}, {kPeerA, kPeerB, kPeerD}, {}},
      {"a client", 0x0A000010, 0, 0, false, {kPeerC}, {kPeerA, kPeerB, kPeerD}, {0x0A000010}},
      {"a later client goes to the head", 0x0A000011, 0, 0, false, {kPeerC}, {kPeerA, kPeerB, kPeerD},
       {0x0A000011, 0x0A000010}},
      {"a client joining again is listed once", 0x0A000010, 0, 0, false, {kPeerC}, {kPeerA, kPeerB, kPeerD},
       {0x0A000011, 0x0A000010}},
  };
  std::vector<GXPtr<ArrivalConn>> kept;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto conn = GXPtr<ArrivalConn>::Adopt(new ArrivalConn(c.host, kPort));
    kept.push_back(conn);
    std::vector<uint8_t> bytes;
    Put32(&bytes, c.host);
    Put32(&bytes, kPort);
    Put32(&bytes, c.mode);
    if (c.mode & GXDSYNC_MODE_SECONDARY) bytes.insert(bytes.end(), {static_cast<uint8_t>(c.rank >> 8),
                                                                    static_cast<uint8_t>(c.rank)});
    auto payload = Buffer(bytes);
    EXPECT_EQ(module->OnRecvBuffer(conn.get(), 0, 0x08010001, 7, payload.get(), 0), GX_OK);
    ASSERT_EQ(conn->replies.size(), 1u);
    EXPECT_EQ(gx::be::get32(conn->replies[0].bytes.data()), 1u);
    // The nominated engine is told, gets the secondary, backup and client
    // lists and the tree; every newcomer is sent the backup list.
    const std::vector<unsigned long> nominate{0x08010012, 0x08010016, 0x08010015, 0x08010017, 0x08010018, 0x08010015};
    EXPECT_EQ(conn->oneWayTypes, c.nominated ? nominate : std::vector<unsigned long>{0x08010015});
    EXPECT_EQ(hosts(module->Backups()), c.backups);
    EXPECT_EQ(hosts(module->Secondaries()), c.secondaries);
    EXPECT_EQ(hosts(module->Clients()), c.clients);
    EXPECT_EQ(module->IsConnected(c.host, kPort), 1);
  }
  // The backup was sent the new secondary list at each secondary's join and
  // the new client list at each client's.
  const std::vector<unsigned long>& toBackup = kept[0]->oneWayTypes;
  EXPECT_EQ(std::count(toBackup.begin(), toBackup.end(), 0x08010016ul), 1 + 3);
  EXPECT_EQ(std::count(toBackup.begin(), toBackup.end(), 0x08010017ul), 1 + 3);

  // At a secondary: the nomination from its Primary makes it a backup; the
  // same message from another engine is refused.
  peers = GXPtr<FakePeers>::Adopt(new FakePeers(events.get(), clock));
  peers->Script(kPeerA, kPort, {true, StatusReply(GXDSYNC_MODE_PRIMARY, 1), 1, 0, false});
  Start(ClusterConfig({{Server(kPeerA), 1}, {Server(kSelf), 2}}, "MaxBackups = 1\n"));
  ASSERT_EQ(module->Mode(), static_cast<uint32_t>(GXDSYNC_MODE_SECONDARY));
  for (uint32_t from : {kPeerB, kPeerA}) {
    log->Clear();
    auto conn = GXPtr<ArrivalConn>::Adopt(new ArrivalConn(from, kPort));
    std::vector<uint8_t> bytes;
    Put32(&bytes, from);
    Put32(&bytes, kPort);
    auto payload = Buffer(bytes);
    EXPECT_EQ(module->OnRecvBuffer(conn.get(), 0, 0x08010012, 0, payload.get(), 0), GX_OK);
    const bool primary = from == kPeerA;
    EXPECT_EQ(module->Mode(), primary ? static_cast<uint32_t>(GXDSYNC_MODE_SECONDARY | GXDSYNC_MODE_BACKUP)
                                      : static_cast<uint32_t>(GXDSYNC_MODE_SECONDARY));
    EXPECT_EQ(Logged(GXMSG_DSYNC_NOMINATED), primary ? 1u : 0u);
    EXPECT_EQ(Logged(GXMSG_DSYNC_BAD_SENDER), primary ? 0u : 1u);
  }
}

// The Primary, and an engine whose join failed (LOCAL), make, lock, find and
// remove nodes of every kind themselves. (A member asks its Primary: see the
// cluster tests.)
TEST_F(Transport, ThePrimaryAndALocalEngineKeepAWorkingTree) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> servers;
    PeerScript primary;  // peer A's script
    uint32_t mode;
  };
  const std::vector<uint8_t> primaryStatus = StatusReply(GXDSYNC_MODE_PRIMARY, 1);
  const Case cases[] = {
      {"the Primary", {{Server(kSelf), 1}}, {}, GXDSYNC_MODE_PRIMARY},
      {"a secondary whose Primary refused it", {{Server(kPeerA), 1}, {Server(kSelf), 2}},
       {true, primaryStatus, 0, 0, false}, GXDSYNC_MODE_LOCAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    peers = GXPtr<FakePeers>::Adopt(new FakePeers(events.get(), clock));
    peers->Script(kPeerA, kPort, c.primary);
    Start(ClusterConfig(c.servers));
    ASSERT_EQ(module->Mode(), c.mode);
    IGXDSyncNode* r = nullptr;
    ASSERT_EQ(module->GetRootNode(nullptr, &r), GX_OK);
    root = GXPtr<IGXDSyncNode>::Adopt(r);
    for (uint16_t options : {GXDSYNC_OPT_DISTRIB, GXDSYNC_OPT_CLUSTER, GXDSYNC_OPT_LOCAL}) {
      SCOPED_TRACE(options);
      IGXDSyncNode* out = nullptr;
      ASSERT_EQ(root->CreateChildNode("n", nullptr, 0, options, &out), GX_OK);
      auto node = GXPtr<IGXDSyncNode>::Adopt(out);
      EXPECT_EQ(node->Lock(1, nullptr, 0), GX_OK);
      EXPECT_EQ(node->Unlock(1, nullptr, 0), GX_OK);
      IGXDSyncNode* found = nullptr;
      ASSERT_EQ(root->GetNode("n", 0, &found), GX_OK);
      GXPtr<IGXDSyncNode>::Adopt(found);
      EXPECT_EQ(node->RemoveNode(), GX_OK);
      EXPECT_EQ(root->GetNode("n", 0, &found), GXE_NOTAVAILABLE);
    }
  }
}

// With MaxBackups 1 and three backups listed, a send to the backups reaches
// the first of them only.
TEST_F(Transport, SendsToTheBackupsReachAsManyAsMaxBackupsFromTheHead) {
  Start(ClusterConfig({{Server(kSelf), 1}}, "MaxBackups = 1\n"));
  std::vector<GXPtr<ArrivalConn>> backups;
  for (uint32_t host : {kPeerA, kPeerB, kPeerC}) {
    backups.push_back(GXPtr<ArrivalConn>::Adopt(new ArrivalConn(host, kPort)));
    GXDSyncTestAccess::AddBackup(module.get(), host, backups.back().get(), 1);
  }
  module->SendToBackups(Buffer({1, 2, 3}).get(), GXDSYNC_MSG_NEW_SEC_LIST);
  EXPECT_EQ(backups[0]->oneWay, 1);
  EXPECT_EQ(backups[1]->oneWay, 0);
  EXPECT_EQ(backups[2]->oneWay, 0);
}

namespace {

// A connection whose tree bundles cannot be sent, and that counts its closes.
class NoBundleConn final : public StubConn {
 public:
  NoBundleConn(uint32_t host, uint16_t port) : m_host(host), m_port(port) {}
  HRESULT Send(unsigned long, unsigned long, unsigned long, const uint8_t*, unsigned long, unsigned long) override {
    return GX_OK;
  }
  HRESULT SendBuffer(unsigned long, unsigned long type, unsigned long, IGXBuffer*, unsigned long) override {
    return (type & 0xFFFF) == GXDSYNC_MSG_MEM_BUNDLE ? GXE_CONN_CLOSED : GX_OK;
  }
  HRESULT GetPeerEngine(unsigned long* host, unsigned short* port) override {
    *host = m_host;
    *port = m_port;
    return GX_OK;
  }
  HRESULT Close() override {
    ++closed;
    return GX_OK;
  }
  int closed = 0;

 private:
  uint32_t m_host;
  uint16_t m_port;
};

std::vector<uint8_t> ConnectBytes(uint32_t host, uint32_t mode, uint16_t rank) {
  std::vector<uint8_t> bytes;
  Put32(&bytes, host);
  Put32(&bytes, kPort);
  Put32(&bytes, mode);
  if (mode & GXDSYNC_MODE_SECONDARY) bytes.insert(bytes.end(), {static_cast<uint8_t>(rank >> 8), static_cast<uint8_t>(rank)});
  return bytes;
}

}  // namespace

// No backup runs without the tree: a secondary whose MEM_BUNDLE cannot be
// sent is dropped (its connection closed, its record gone) and the next one
// that joins is nominated instead.
TEST_F(Transport, ABackupThatCannotGetTheTreeIsDropped) {
  Start(ClusterConfig({{Server(kSelf), 1}}, "MaxBackups = 1\n"));
  ASSERT_EQ(module->Mode(), static_cast<uint32_t>(GXDSYNC_MODE_PRIMARY));
  auto broken = GXPtr<NoBundleConn>::Adopt(new NoBundleConn(kPeerB, kPort));
  EXPECT_EQ(module->OnRecvBuffer(broken.get(), 0, 0x08010001, 1,
                                 Buffer(ConnectBytes(kPeerB, GXDSYNC_MODE_SECONDARY, 2)).get(), 0),
            GX_OK);
  EXPECT_EQ(broken->closed, 1);
  EXPECT_TRUE(module->Backups().empty());
  EXPECT_TRUE(module->Secondaries().empty());
  EXPECT_EQ(Logged(GXMSG_DSYNC_BACKUP_DROPPED), 1u);
  auto good = GXPtr<ArrivalConn>::Adopt(new ArrivalConn(kPeerC, kPort));
  EXPECT_EQ(module->OnRecvBuffer(good.get(), 0, 0x08010001, 2,
                                 Buffer(ConnectBytes(kPeerC, GXDSYNC_MODE_SECONDARY, 3)).get(), 0),
            GX_OK);
  ASSERT_EQ(module->Backups().size(), 1u);
  EXPECT_EQ(module->Backups()[0].host, kPeerC);
  EXPECT_EQ(std::count(good->oneWayTypes.begin(), good->oneWayTypes.end(), 0x08010018ul), 1);
}

// What the Primary sends a backup and what it refuses: a node bundle
// that decodes makes or changes the node; one that does not is logged once
// for its connection with the field, and changes nothing; a list from
// another engine is refused by the sender rule; a CONNECT that does not
// decode is answered status 0.
TEST_F(Transport, ABackupTakesWhatDecodesWholeAndNothingElse) {
  peers->Script(kPeerA, kPort, {true, StatusReply(GXDSYNC_MODE_PRIMARY, 1), 1, 0, false});
  Start(ClusterConfig({{Server(kPeerA), 1}, {Server(kSelf), 2}}, "MaxBackups = 1\n"));
  ASSERT_EQ(module->Mode(), static_cast<uint32_t>(GXDSYNC_MODE_SECONDARY));
  auto fromPrimary = GXPtr<ArrivalConn>::Adopt(new ArrivalConn(kPeerA, kPort));
  auto nodeBytes = [&](const char* value) {
    auto node = GXPtr<GXDSyncNode>::Adopt(new GXDSyncNode(module.get(), "/n", nullptr, GXDSYNC_OPT_DISTRIB, 0));
    auto* member = new GXDSyncAddr(kPeerA, kPort);
    node->SetMembers(member);
    GXPtr<IGXValList> attrs = List({{"k", value}});
    node->ReplaceAttrs(attrs.get());
    node->NodeLock().Lock(1);
    std::vector<uint8_t> bytes(node->GetNodeSize());
    EXPECT_EQ(node->PackNode(bytes.data()), GX_OK);
    node->NodeLock().Unlock(1);
    return bytes;
  };
  std::vector<uint8_t> first = nodeBytes("v1");
  EXPECT_EQ(module->OnRecvBuffer(fromPrimary.get(), 0, 0x0801001A, 0, Buffer(first).get(), 0), GX_OK);
  GXPtr<GXDSyncNode> copy = module->NodeLookup("/n", false);
  ASSERT_TRUE(copy);
  EXPECT_EQ(Text(copy->getAttrList().get(), "k"), "v1");
  EXPECT_EQ(copy->MemberAddresses().size(), 1u);

  std::vector<uint8_t> second = nodeBytes("v2");
  second.pop_back();  // the last byte of the attribute list is missing
  for (int round = 0; round < 2; ++round)
    EXPECT_EQ(module->OnRecvBuffer(fromPrimary.get(), 0, 0x0801001A, 0, Buffer(second).get(), 0), GX_OK);
  auto bad = log->RecordsOf(GXMSG_DSYNC_BAD_MESSAGE);
  ASSERT_EQ(bad.size(), 1u) << "once per connection and subtype";
  copy = module->NodeLookup("/n", false);
  EXPECT_EQ(Text(copy->getAttrList().get(), "k"), "v1") << "nothing of a refused node is applied";

  // A client list from an engine that is not the Primary: refused.
  auto other = GXPtr<ArrivalConn>::Adopt(new ArrivalConn(kPeerB, kPort));
  std::vector<uint8_t> clients;
  Put32(&clients, 1);
  Put32(&clients, kPeerD);
  Put32(&clients, kPort);
  EXPECT_EQ(module->OnRecvBuffer(other.get(), 0, 0x08010017, 0, Buffer(clients).get(), 0), GX_OK);
  EXPECT_TRUE(module->Clients().empty());
  EXPECT_EQ(module->OnRecvBuffer(fromPrimary.get(), 0, 0x08010017, 0, Buffer(clients).get(), 0), GX_OK);
  ASSERT_EQ(module->Clients().size(), 1u);
  EXPECT_EQ(module->Clients()[0].host, kPeerD);
  // A list whose count the bytes cannot hold changes nothing.
  std::vector<uint8_t> cut(clients.begin(), clients.end() - 1);
  EXPECT_EQ(module->OnRecvBuffer(fromPrimary.get(), 0, 0x08010017, 0, Buffer(cut).get(), 0), GX_OK);
  EXPECT_EQ(module->Clients().size(), 1u);

  // At the Primary: a CONNECT of a sync server without its rank.
  Start(ClusterConfig({{Server(kSelf), 1}}, "MaxBackups = 1\n"));
  log->Clear();
  auto joining = GXPtr<ArrivalConn>::Adopt(new ArrivalConn(kPeerB, kPort));
  std::vector<uint8_t> noRank = ConnectBytes(kPeerB, GXDSYNC_MODE_SECONDARY, 0);
  noRank.resize(12);
  EXPECT_EQ(module->OnRecvBuffer(joining.get(), 0, 0x08010001, 4, Buffer(noRank).get(), 0), GX_OK);
  ASSERT_EQ(joining->replies.size(), 1u);
  EXPECT_EQ(gx::be::get32(joining->replies[0].bytes.data()), 0u);
  EXPECT_EQ(Logged(GXMSG_DSYNC_BAD_MESSAGE), 1u);
  EXPECT_TRUE(module->Secondaries().empty());
}

// Every served subtype decodes its payload whole before anything of it is
// applied. At a secondary, each from its Primary (so that the sender rules
// pass): a payload that does not decode is logged once per connection and
// subtype with its field, and answered status 0 when the sender waits; a
// returned token and a child change are dropped unread there (only the
// Primary takes them).
TEST_F(Transport, EveryServedSubtypeRefusesAPayloadThatDoesNotDecode) {
  StartMember(PrimaryScript(), "");
  ASSERT_EQ(module->Mode(), static_cast<uint32_t>(GXDSYNC_MODE_SECONDARY));
  std::vector<uint8_t> named;  // the Primary names itself
  Put32(&named, kPeerA);
  Put32(&named, kPort);
  auto plus = [](std::vector<uint8_t> bytes, std::vector<uint8_t> rest) {
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
  };
  struct Case {
    uint32_t subtype;
    std::vector<uint8_t> payload;
    const char* field;  // nullptr: dropped without a word
    bool answered;      // status 0 goes back
  };
  const Case cases[] = {
      {GXDSYNC_MSG_CONNECT, named, "mode word", true},
      {GXDSYNC_MSG_GETDATA, named, "path", true},
      {GXDSYNC_MSG_CREATE_CHILDNODE, named, "path", true},
      {GXDSYNC_MSG_GET_WRTOKEN, named, "path", true},
      {GXDSYNC_MSG_RECLAIM_WRTOKEN, {}, "host", false},
      {GXDSYNC_MSG_WRTOKEN_RLNQSHD, {0}, nullptr, false},
      {GXDSYNC_MSG_RECLAIM_RDTOKEN, {0, 0}, "host", false},
      {GXDSYNC_MSG_RDTOKEN_RLNQSHD, {0}, nullptr, false},
      {GXDSYNC_MSG_REMOVE_NODE, named, "path", true},
      {GXDSYNC_MSG_NODE_REMOVED, {'/'}, "path", false},
      {GXDSYNC_MSG_PROMOTION_POLL, plus(named, {0}), "trailing bytes", false},
      {GXDSYNC_MSG_PROMOTION_VOTE, {0, 0, 0}, "agree", false},
      {GXDSYNC_MSG_NOMINATE_BACKUP, plus(named, {0}), "trailing bytes", false},
      {GXDSYNC_MSG_NEW_PRIMARY, plus(named, {0}), "trailing bytes", false},
      {GXDSYNC_MSG_GOT_NEW_PRIMARY, plus(named, {0}), "trailing bytes", false},
      {GXDSYNC_MSG_NEW_BACKUP_LIST, {0, 0, 0, 5}, "member count", false},
      {GXDSYNC_MSG_NEW_SEC_LIST, {0, 0, 0, 5}, "member count", false},
      {GXDSYNC_MSG_NEW_CLIENT_LIST, {0, 0, 0, 5}, "member count", false},
      {GXDSYNC_MSG_MEM_BUNDLE, {0, 0}, "bundle offset", false},
      {GXDSYNC_MSG_PERS_BUNDLE, {0, 0}, "index size", false},
      {GXDSYNC_MSG_NODE_BUNDLE, {}, "path", true},
      {GXDSYNC_MSG_NODE_FLUSH, {'/', 0}, "attribute list", true},
      {GXDSYNC_MSG_NEW_PERS_GEN_NUM, {0}, "generation", false},
      {GXDSYNC_MSG_UPDATE_ACCSTIME, {'/', 0, 0, 0}, "access offset", false},
      {GXDSYNC_MSG_ADD_CHILD, {'/'}, nullptr, false},
      {GXDSYNC_MSG_DEL_CHILD, {'/'}, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("subtype " + std::to_string(c.subtype));
    log->Clear();
    auto conn = GXPtr<ArrivalConn>::Adopt(new ArrivalConn(kPeerA, kPort));
    for (int round = 0; round < 2; ++round)
      EXPECT_EQ(module->OnRecvBuffer(conn.get(), 0, GXDSyncMessageType(c.subtype), 9, Buffer(c.payload).get(), 0),
                GX_OK);
    EXPECT_EQ(Logged(GXMSG_DSYNC_BAD_SENDER), 0u);
    auto bad = log->RecordsOf(GXMSG_DSYNC_BAD_MESSAGE);
    if (c.field) {
      ASSERT_EQ(bad.size(), 1u) << "once per connection and subtype";
      EXPECT_NE(bad[0].text.find(std::string("the field \"") + c.field + "\""), std::string::npos) << bad[0].text;
    } else {
      EXPECT_TRUE(bad.empty());
    }
    ASSERT_EQ(conn->replies.size(), c.answered ? 2u : 0u);
    for (const auto& reply : conn->replies) EXPECT_EQ(gx::be::get32(reply.bytes.data()), 0u);
  }
  EXPECT_EQ(module->Mode(), static_cast<uint32_t>(GXDSYNC_MODE_SECONDARY)) << "no nomination was taken";
  EXPECT_TRUE(module->Clients().empty());
  EXPECT_TRUE(module->Backups().empty());
}
