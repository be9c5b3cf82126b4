// A joined group against the independent peer: what it drops, learns and
// delivers, how its clients wait, its sizes, its echo and its joins.
#include "gms_test_support.h"

using namespace gmstest;

namespace {

constexpr uint32_t kServerType = 0x05010001;

// A world with group "T" joined under own port 7001. The peer's datagrams name other ports, so
// they count as coming from other members. The group is declared after the world and is therefore
// released before the module and the context go.
class GroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port = FreeUdpPort();
    group = world.Join(port);
    ASSERT_TRUE(group);
  }
  // The peer sends from 127.0.0.1 to the group's unicast port.
  void PeerSend(uint32_t ownPort, uint32_t mask, uint32_t type, const std::string& payloadHex,
                const std::string& options = "", const std::string& keyFile = "") {
    // Returns when the peer process has ended, so the datagram has been sent but perhaps not yet
    // handled; tests poll for its effect. The quotes keep an empty payload as an argument of its
    // own.
    Peer("send " + (keyFile.empty() ? world.keyFile : keyFile) + " 127.0.0.1 " + std::to_string(port) + " " +
         std::to_string(ownPort) + " " + std::to_string(mask) + " " + std::to_string(type) + " '" + payloadHex +
         "' " + options);
  }
  uint32_t Client(uint32_t mask) {
    uint32_t id = 0;
    EXPECT_EQ(group->RegisterClient(mask, &id), GX_OK);
    return id;
  }

  GMSWorld world;
  uint16_t port = 0;
  GXPtr<IGXGMSGroup> group;
};

TEST_F(GroupTest, DropsWhatIsNotProvenAndNew) {
  const uint32_t client = Client(4);
  struct Case {
    const char* what;
    std::string options;
    bool otherKey;
    size_t unproven, badSum;
  } cases[] = {
      {"a bad sum", "--bad-sum", false, 0, 1},
      {"no digest", "--no-digest", false, 1, 0},
      {"a wrong key", "", true, 1, 0},
      {"sent a minute ago", "--age 60", false, 1, 0},
      {"sent twice: the second is a replay", "--repeat 2", false, 1, 0},
      {"sent again from another address", "--also-from 127.0.0.3", false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counts below are for one case, so the records of the case before must go.
    world.log->Clear();
    PeerSend(7100, 4, kServerType, "aabb", c.options, c.otherKey ? world.otherKeyFile : "");
    // In these two cases the peer sends the datagram twice: the first copy is good and reaches the
    // client, the second is refused.
    const size_t accepted = c.options == "--repeat 2" || c.options.rfind("--also-from", 0) == 0 ? 1 : 0;
    ASSERT_TRUE(WaitFor([&] {
      return world.Logged(GXMSG_GMS_UNPROVEN) >= c.unproven && world.Logged(GXMSG_GMS_CHECKSUM) >= c.badSum;
    }));
    // The wait above ends as soon as enough records are there. The pause gives surplus records and
    // deliveries time to show, so that the exact counts below mean something.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(world.Logged(GXMSG_GMS_UNPROVEN), c.unproven);
    EXPECT_EQ(world.Logged(GXMSG_GMS_CHECKSUM), c.badSum);
    size_t taken = 0;
    while (Take(group.get(), client).result == GX_OK) ++taken;
    EXPECT_EQ(taken, accepted);
  }
  // A good one still comes through after all of that.
  PeerSend(7100, 4, kServerType, "cc");
  Taken t;
  ASSERT_TRUE(WaitFor([&] { return (t = Take(group.get(), client)).result == GX_OK; }));
  EXPECT_EQ(t.payload, std::vector<uint8_t>{0xcc});
  EXPECT_EQ(t.host, kLoopback);
  EXPECT_EQ(t.port, 7100u);
  EXPECT_EQ(t.classMask, 4u);
  EXPECT_EQ(t.type, kServerType);
}

TEST_F(GroupTest, LearnsProvenSendersAndTheirLeaving) {
  // Class mask 0 addresses no client, yet the sender is learnt: learning does not depend on
  // delivery.
  PeerSend(7200, 0, kServerType, "");
  uint32_t state = 0, heard = 0;
  ASSERT_TRUE(WaitFor([&] { return group->LookupServer(kLoopback, 7200, &state, &heard) == GX_OK; }));
  EXPECT_EQ(state, GX_GMS_AVAILABLE | GX_GMS_LEARNT);
  EXPECT_GT(heard, 0u);
  EXPECT_EQ(world.Logged(GXMSG_GMS_LEARNT), 1u);
  unsigned long type = 0, size = 0;
  GXPtr<IGXGDSKey> servers;
  // The learnt server is also stored in the configuration under its host:port. It is polled for
  // because it may appear there later than in the table.
  EXPECT_TRUE(WaitFor([&] {
    return GXGDSOpenKey((std::string(kInstanceKey) + "\\GMS\\T\\SERVERS").c_str(), servers.put()) == GX_OK &&
           servers->GetValue("127.0.0.1:7200", &type, nullptr, &size) == GX_OK;
  }));

  // Port 0 learns nothing.
  PeerSend(0, 0, kServerType, "");
  PeerSend(7201, 0, kServerType, "");  // sent after it: once this one is learnt, the other was handled
  ASSERT_TRUE(WaitFor([&] { return group->LookupServer(kLoopback, 7201, &state, &heard) == GX_OK; }));
  EXPECT_EQ(group->LookupServer(kLoopback, 0, &state, &heard), GXE_NOTAVAILABLE);

  // Leaving: class bit 0 and subtype 1.
  PeerSend(7200, 1, 0x0A000001, "");
  // Waits for the log record, because the lookup succeeds both before and after the server leaves
  // and could not show that the message was handled.
  ASSERT_TRUE(WaitFor([&] { return world.Logged(GXMSG_GMS_LEAVING) == 1; }));
  ASSERT_EQ(group->LookupServer(kLoopback, 7200, &state, &heard), GX_OK);
  EXPECT_EQ(state, GX_GMS_LEARNT);

  // The enumeration gives both, then 0:0.
  uint32_t cursor = 0, host = 0, p = 0;
  std::vector<uint32_t> ports;
  for (;;) {
    ASSERT_EQ(group->EnumServers(&cursor, &host, &p), GX_OK);
    if (!host) break;
    ports.push_back(p);
  }
  // Insertion order: 7200 keeps its place although it has left, since leaving clears only its
  // availability.
  EXPECT_EQ(ports, (std::vector<uint32_t>{7200, 7201}));
  EXPECT_EQ(p, 0u);
}

TEST_F(GroupTest, DeliversToEveryClientOfEachClass) {
  // The client called both is registered for two classes and the datagram carries both bits (4 | 8
  // = 12), so it gets the message twice, once for each class.
  const uint32_t first = Client(4), second = Client(4), both = Client(4 | 8);
  EXPECT_EQ(group->RemoveClient(4, first), GX_OK);
  PeerSend(7300, 4 | 8, kServerType, "0102");
  ASSERT_TRUE(WaitFor([&] { return Take(group.get(), second).result == GX_OK; }));
  EXPECT_EQ(Take(group.get(), first).result, GX_GMS_EMPTY);  // removed: an unknown client
  EXPECT_EQ(world.Logged(GXMSG_GMS_NOCLIENT), 1u);
  std::vector<uint8_t> payloads;
  Taken t;
  ASSERT_TRUE(WaitFor([&] { return (t = Take(group.get(), both)).result == GX_OK; }));
  const uint32_t firstMask = t.classMask;
  ASSERT_TRUE(WaitFor([&] { return (t = Take(group.get(), both)).result == GX_OK; }));
  // Each copy carries the datagram's whole mask, not the single class it was delivered for.
  EXPECT_EQ(firstMask, 12u);
  EXPECT_EQ(t.payload, (std::vector<uint8_t>{1, 2}));
  // Empty after two reads, so there was no third copy.
  EXPECT_EQ(Take(group.get(), both).result, GX_GMS_EMPTY);
}

TEST_F(GroupTest, ReadersWaitOneAtATime) {
  const uint32_t client = Client(4);
  EXPECT_EQ(Take(group.get(), client, GX_GMS_NOWAIT).result, GX_GMS_EMPTY);
  Taken waited;
  std::thread reader([&] { waited = Take(group.get(), client, GX_GMS_WAIT); });
  // The interface does not show the waiters, so the test reaches the core through the concrete
  // class, which is what the module hands out.
  auto& core = static_cast<gx::gms::GXGMSGroup*>(group.get())->Core();
  // Without this the main thread could become the first waiter itself and block for good, as the
  // message is sent only afterwards.
  ASSERT_TRUE(WaitFor([&] { return core.Clients().HasWaiter(client); }));
  // A second waiter is turned away at once rather than queued behind the first.
  EXPECT_EQ(Take(group.get(), client, GX_GMS_WAIT).result, GXMSG_GMS_SECONDWAITER);
  PeerSend(7400, 4, kServerType, "07");
  // The join must come before waited is read, since the other thread writes it.
  reader.join();
  EXPECT_EQ(waited.result, GX_OK);
  EXPECT_EQ(waited.payload, std::vector<uint8_t>{7});

  // A waiting reader ends when its client is removed.
  std::thread gone([&] { waited = Take(group.get(), client, GX_GMS_WAIT); });
  // Removing the client before the reader waits would also give GX_GMS_EMPTY, but only as for an
  // unknown client, and would prove nothing about waking it.
  ASSERT_TRUE(WaitFor([&] { return core.Clients().HasWaiter(client); }));
  group->RemoveClient(4, client);
  gone.join();
  EXPECT_EQ(waited.result, GX_GMS_EMPTY);
}

TEST_F(GroupTest, PayloadsUpToTheLimitArriveWhole) {
  // To the peer, which reads and proves the datagram by itself.
  const uint16_t peerPort = port;
  // The peer listens on another loopback address but on the group's own port number, because Send
  // takes only hosts and the group sends to its unicast port there.
  PeerRun listener("recv " + world.keyFile + " 127.0.0.2 " + std::to_string(peerPort) + " 5");
  // A datagram sent before the socket is bound would be lost.
  ASSERT_EQ(listener.Line(), "ready") << "the peer did not bind its socket";
  std::vector<uint8_t> payload(GX_GMS_MAX_PAYLOAD);
  // As 7 is odd, the pattern repeats only every 256 bytes, so lost or shifted bytes show.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 7);
  const uint32_t peer = 0x7F000002;
  ASSERT_EQ(group->Send(4, kServerType, payload.data(), static_cast<uint32_t>(payload.size()), &peer, 1), GX_OK);
  // Rest returns once the listener has ended. Its line gives the mask, the type, the group's own
  // port and the payload in hex.
  EXPECT_EQ(listener.Rest(), "4 " + std::to_string(kServerType) + " 7001 " + Hex(payload));

  // One byte more is refused and said.
  payload.push_back(0);
  // 985 bytes, one over the limit: the call fails as a whole and nothing is cut to fit.
  EXPECT_EQ(group->Send(4, kServerType, payload.data(), static_cast<uint32_t>(payload.size()), &peer, 1),
            GXE_NOTAVAILABLE);
  EXPECT_EQ(world.Logged(GXMSG_GMS_TOOLONG), 1u);

  // From the peer: 984 bytes reach the client whole.
  const uint32_t client = Client(4);
  payload.pop_back();
  PeerSend(7500, 4, kServerType, Hex(payload));
  Taken t;
  ASSERT_TRUE(WaitFor([&] { return (t = Take(group.get(), client)).result == GX_OK; }));
  EXPECT_EQ(t.payload, payload);
}

TEST_F(GroupTest, EchoAndJoins) {
  EXPECT_EQ(Peer("echo 127.0.0.1 " + std::to_string(world.echoPort)), "4241535f4543484f00");
  // A request with any other text than the expected one gets no answer.
  EXPECT_EQ(Peer("echo 127.0.0.1 " + std::to_string(world.echoPort) + " NOT_ECHO"), "none");

  GXPtr<IGXGMSGroup> again = world.Join(port);
  // Joining again with equal values gives the same object, not a second group.
  EXPECT_EQ(again.get(), group.get());
  GXPtr<IGXGMSGroup> fifth = world.Join(port, 0, 0, 7001, 99);
  // 99 goes to the parameter that the module leaves out of its comparison, so the join still
  // matches.
  EXPECT_EQ(fifth.get(), group.get());
  GXPtr<IGXGMSGroup> other;
  // Own port 7002 differs from the first join's 7001, so the join is refused and logged, and the
  // existing group stays as it was.
  EXPECT_EQ(world.module->JoinGMSGroup("T", 0, 0, port, 0, 0, kLoopback, 7002, other.put()), GXE_NOTAVAILABLE);
  EXPECT_FALSE(other);
  EXPECT_EQ(world.Logged(GXMSG_GMS_OTHERVALUES), 1u);
  GXPtr<IGXGMSGroup> looked;
  EXPECT_EQ(world.module->LookupGMSGroup("T", looked.put()), GX_OK);
  EXPECT_EQ(looked.get(), group.get());
  EXPECT_EQ(world.module->LookupGMSGroup("U", looked.put()), GXE_NOTAVAILABLE);
  // Name and out pointer are both given, so this result is the one Setup returns for unicast port
  // 0, passed on by the join.
  EXPECT_EQ(world.module->JoinGMSGroup("U", 0, 0, 0, 0, 0, kLoopback, 7001, other.put()), GXE_POINTER);
}

TEST(GroupMulticastTest, OwnDatagramsComeBackAndAreDropped) {
  // Run by ctest as gms_group_multicast_test, inside tests/netns_run.
  if (std::string why = MulticastRefused(); !why.empty()) GTEST_SKIP() << why;
  GMSWorld world;
  const uint16_t mport = FreeUdpPort();
  const uint32_t address = 0xEF0A0B0C;  // 239.10.11.12
  GXPtr<IGXGMSGroup> group = world.Join(FreeUdpPort(), address, mport);
  ASSERT_TRUE(group);
  uint32_t client = 0;
  ASSERT_EQ(group->RegisterClient(4, &client), GX_OK);
  // The peer joins the same multicast group and port as a second listener, to show that the
  // datagram really went out; the empty client below could otherwise mean that nothing was sent.
  PeerRun listener("recv " + world.keyFile + " 0.0.0.0 " + std::to_string(mport) +
                   " 5 --group 239.10.11.12 --interface 127.0.0.1");
  ASSERT_EQ(listener.Line(), "ready") << "the peer did not join the group";
  const uint8_t payload[] = {0x42};
  // No hosts are named, so the datagram goes to the multicast address.
  ASSERT_EQ(group->Send(4, kServerType, payload, 1, nullptr, 0), GX_OK);
  EXPECT_EQ(listener.Rest(), "4 " + std::to_string(kServerType) + " 7001 42");  // it went out to the group
  // That nothing arrives cannot be polled for, so the test allows a fixed time.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Take(group.get(), client).result, GX_GMS_EMPTY);  // and came back only to be dropped
  uint32_t state = 0, heard = 0;
  // The member does not learn itself as a server from its own datagram.
  EXPECT_EQ(group->LookupServer(kLoopback, 7001, &state, &heard), GXE_NOTAVAILABLE);

  // Another member's multicast datagram is taken.
  Peer("send " + world.keyFile + " 239.10.11.12 " + std::to_string(mport) + " 7600 4 " +
       std::to_string(kServerType) + " 43 --from 127.0.0.1");
  Taken t;
  // Shows that the drop above was for the member's own address and not for multicast as such.
  ASSERT_TRUE(WaitFor([&] { return (t = Take(group.get(), client)).result == GX_OK; }));
  EXPECT_EQ(t.payload, std::vector<uint8_t>{0x43});
  EXPECT_EQ(t.port, 7600u);
}

TEST(GroupKeyTest, WithoutAKeyNothingIsSentOrTaken) {
  GMSWorld world;
  // Comes before the join, which is where the refused key is logged.
  std::filesystem::permissions(world.keyFile, std::filesystem::perms::all);  // readable by all: refused
  const uint16_t port = FreeUdpPort();
  GXPtr<IGXGMSGroup> group = world.Join(port);
  // The join itself succeeds without a usable key; only the traffic is refused.
  ASSERT_TRUE(group);
  EXPECT_EQ(world.Logged(GXMSG_GMS_NOKEY), 1u);
  const uint32_t host = kLoopback;
  // Null bytes with length 0 pass the group's pointer check, so the refusal comes from the core.
  EXPECT_EQ(group->Send(4, kServerType, nullptr, 0, &host, 1), GXE_NOTAVAILABLE);
}

}  // namespace
