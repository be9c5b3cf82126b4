// What the daemon measures and what the balancer makes of other servers'
// messages: the counters over statistics files of the test's own, the load
// update's re-sort, received server, component and leaving messages, and
// the component broadcast with nobody to send to.
#include <chrono>
#include <thread>

#include "gx/bigendian.h"
#include "gx/eventmgr.h"
#include "loadb_test_support.h"

using namespace loadbtest;

namespace {

// A directory standing in for /proc.
class FakeProc {
 public:
  FakeProc() {
    std::string pattern = (std::filesystem::temp_directory_path() / "loadb_proc_XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp";
    dir = pattern;
  }
  ~FakeProc() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Cpu(uint64_t idle, uint64_t user) {
    std::ofstream(dir + "/stat") << "cpu  " << user << " 0 0 " << idle << " 0 0 0 0 0 0\ncpu0 1 2 3 4\nintr 5\n";
  }
  void Disk(uint64_t sda, uint64_t sda1) {
    std::ofstream(dir + "/diskstats") << "   8       0 sda " << sda << " 0 0 0 " << sda << " 0 0 0 0 0 0\n"
                                      << "   8       1 sda1 " << sda1 << " 0 0 0 0 0 0 0 0 0 0\n";
  }
  void Memory(uint64_t in, uint64_t out) {
    std::ofstream(dir + "/vmstat") << "nr_free_pages 1\npgpgin " << in << "\npgpgout " << out << "\npswpin 0\n";
  }
  std::string dir;
};

TEST(SampleTest, CountersFoldTheirSamples) {
  LoadBConfig config;
  Balancer b;
  FakeProc proc;
  b.lb->SetStatsRoot(proc.dir);
  GXLoadBPerfCntr& cpu = b.lb->Counter(GXLoadBCounterKind::kCpu);
  // Free and busy ticks since the last sample, and the running figure after it.
  struct Step {
    uint64_t idle, user;
    uint32_t running;
    bool empty;  // EmptyCntr after this step
  } steps[] = {
      {1000, 1000, 50, true},     // from boot: half free
      {1000, 1000, 0, true},      // no time passed: 0 %, not a division by zero
      {2000, 1001, 100, false},   // 100 % (1000 free, 1 busy)
      {2050, 1051, 75, false},    // 50 %: (100 + 50) / 2
      {2075, 1126, 50, true},     // 25 %: (75 + 25) / 2
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.idle << "/" << s.user);
    proc.Cpu(s.idle, s.user);
    cpu.Sample(15);
    if (s.empty) {
      EXPECT_EQ(cpu.EmptyCntr(), s.running);
    }
  }

  // Disk and memory: the first sample is only the baseline; partitions
  // count in their disk.
  GXLoadBPerfCntr& disk = b.lb->Counter(GXLoadBCounterKind::kDisk);
  proc.Disk(1000000, 999999);
  disk.Sample(5);
  EXPECT_EQ(disk.EmptyCntr(), 0u) << "the counts since boot are no load";
  proc.Disk(1000000 + 250, 999999 + 250);
  disk.Sample(5);
  EXPECT_EQ(disk.EmptyCntr(), 100u) << "250 reads and 250 writes in 5 s";
  GXLoadBPerfCntr& memory = b.lb->Counter(GXLoadBCounterKind::kMemory);
  proc.Memory(500, 500);
  memory.Sample(10);
  proc.Memory(700, 800);
  memory.Sample(10);
  EXPECT_EQ(memory.EmptyCntr(), 50u);

  // A file that cannot be read counts 0 and is said.
  std::filesystem::remove(proc.dir + "/vmstat");
  memory.Sample(10);
  EXPECT_EQ(memory.EmptyCntr(), 0u);
  EXPECT_EQ(b.Logged(GXMSG_LOADB_STATREAD), 1u);
}

TEST(SampleTest, ALoadChangeOfTenKeepsTheOrderAndMoreReSorts) {
  LoadBConfig config;
  config.Write(LoadBConfig::Section("LOADB\\ServerLoadFactors",
                                    {"CPU-Usage = 10", "Mem-Usage = 0", "Disk-Usage = 85", "Exec-Reqs = 5"}));
  Balancer b;
  FakeProc proc;
  b.lb->SetStatsRoot(proc.dir);
  auto other = Report({{GX_LOADB_CPUFREE, 60}});
  ASSERT_EQ(b.lb->AddServerInfo(kLoopback, 2, other.get()), GX_OK);
  ASSERT_EQ(b.Agent(kComponent, Listing(2).get()), GX_OK);
  ASSERT_EQ(b.Agent(kComponent, Listing(kOwnPort, 1).get()), GX_OK);
  ASSERT_EQ(ServerPortsOf(b), (std::vector<uint16_t>{2, kOwnPort}));
  const std::vector<uint16_t> entries = b.EntryPorts(kComponent);

  // This server's CPU drops from 100 % free to 40 %: the figures count 10
  // (the CPU weight), so the tables keep their order.
  proc.Cpu(400, 600);
  b.lb->Counter(GXLoadBCounterKind::kCpu).Sample(15);
  ASSERT_EQ(b.lb->UpdateLoad(), GX_OK);
  EXPECT_EQ(b.lb->OwnServer()->cpuFree, 40u);
  EXPECT_EQ(ServerPortsOf(b), (std::vector<uint16_t>{2, kOwnPort}));
  EXPECT_EQ(b.EntryPorts(kComponent), entries);

  // Disk operations as well: 95 apart, and this server goes before the other.
  proc.Cpu(800, 1200);
  proc.Disk(0, 0);
  b.lb->Counter(GXLoadBCounterKind::kCpu).Sample(15);
  b.lb->Counter(GXLoadBCounterKind::kDisk).Sample(5);
  proc.Disk(5000, 0);
  b.lb->Counter(GXLoadBCounterKind::kDisk).Sample(5);
  ASSERT_EQ(b.lb->UpdateLoad(), GX_OK);
  EXPECT_EQ(b.lb->OwnServer()->diskOps, 2000u);
  EXPECT_EQ(ServerPortsOf(b), (std::vector<uint16_t>{kOwnPort, 2}));
  EXPECT_EQ(b.EntryPorts(kComponent), (std::vector<uint16_t>{2, kOwnPort}));
}

// A marshalled value list in a buffer.
GXPtr<IGXBuffer> Marshalled(IGXValList* list) {
  GXPtr<IGXMarshal> m;
  list->QueryInterface(IID_IGXMarshal, m.put_void());
  unsigned long size = 0;
  m->MarshalSize(&size);
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  buffer->Alloc(size);
  m->Marshal(buffer->GetAddress(), size);
  return buffer;
}

TEST(ExchangeTest, MessagesOfOtherServers) {
  LoadBConfig config;
  Balancer b;
  const uint32_t peer = 0x0A000002;  // 10.0.0.2
  ASSERT_EQ(b.Agent(kComponent, Report({{GX_LOADB_HOST, peer}, {GX_LOADB_PORT, 9000}, {GX_LOADB_GLOBAL, 1},
                                        {GX_LOADB_CACHED, 0}})
                                    .get()),
            GX_OK);
  auto server = [&](uint32_t host, uint16_t port, uint32_t cpuFree) {
    return Report({{GX_LOADB_HOST, host}, {GX_LOADB_PORT, port}, {GX_LOADB_CPUFREE, cpuFree}});
  };
  struct Case {
    const char* what;
    GXPtr<IGXValList> list;
    uint32_t type, sender;
    HRESULT result;
    uint32_t peerCpu;  // the peer's figure afterwards
  } cases[] = {
      {"from its own host", server(peer, 9000, 70), 0x05010001, peer, GX_OK, 70},
      {"a sender that cannot tell", server(peer, 9000, 60), 0x05010001, 0, GX_OK, 60},
      {"naming another host than its sender", server(peer, 9000, 5), 0x05010001, 0x0A000003, GX_OK, 60},
      {"naming this very server", server(kLoopback, kOwnPort, 1), 0x05010001, kLoopback, GX_OK, 60},
      {"another kind", server(peer, 9000, 5), 0x06010001, peer, GX_OK, 60},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(b.lb->ProcessExternalLoadMsg(Marshalled(c.list.get()).get(), c.type, c.sender), c.result);
    GXLoadBServerDB* r = b.lb->Servers().Find(peer, 9000);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->cpuFree, c.peerCpu);
  }
  EXPECT_EQ(b.lb->OwnServer()->cpuFree, 100u);

  // Bytes that are no value list: refused, nothing changed.
  auto junk = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  junk->Alloc(7);
  std::memset(junk->GetAddress(), 0xEE, 7);
  EXPECT_EQ(b.lb->ProcessExternalLoadMsg(junk.get(), 0x05010001, peer), GXE_CF_FAIL);
  auto empty = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  EXPECT_EQ(b.lb->ProcessExternalLoadMsg(empty.get(), 0x05010002, peer), GXE_CF_FAIL);
  EXPECT_EQ(b.lb->Servers().Size(), 2u);

  // A component message updates the peer's entry; how the component is
  // spread is not the peer's to say.
  auto component = Report({{GX_LOADB_HOST, peer}, {GX_LOADB_PORT, 9000}, {GX_LOADB_AVGTIME, 42},
                           {GX_LOADB_CACHED, 0}, {GX_LOADB_GLOBAL, 0}, {GX_LOADB_FIRST, 1}});
  GUID id = kComponent;
  GXVALUE v{};
  v.pguidVal = &id;
  GXSetValList(component.get(), GX_LOADB_CLASSID, GXVT_CLSID, v);
  EXPECT_EQ(b.lb->ProcessExternalLoadMsg(Marshalled(component.get()).get(), 0x05010002, peer), GX_OK);
  GXLoadBAgentDB* record = b.Record(kComponent);
  ASSERT_NE(record, nullptr) << "RAVovevGlobal 0 from a peer removes nothing";
  RAVovevData* entry = record->EntryOf(b.lb->Servers().Find(peer, 9000));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->avgTime, 42u);
  EXPECT_EQ(record->Local(), nullptr) << "nor does it make its entry this server's own";

  // The administration server's leaving message takes the server out.
  EXPECT_EQ(b.lb->ProcessExternalLoadMsg(
                Marshalled(Report({{GX_LOADB_HOST, peer}, {GX_LOADB_PORT, 9000}}).get()).get(), 0x07010001, 0),
            GX_OK);
  EXPECT_FALSE(b.lb->Servers().Find(peer, 9000)->Available());
  auto back = server(peer, 9000, 50);
  EXPECT_EQ(b.lb->ProcessExternalLoadMsg(Marshalled(back.get()).get(), 0x05010001, peer), GX_OK);
  EXPECT_TRUE(b.lb->Servers().Find(peer, 9000)->Available()) << "its next message brings it back";
}

TEST(ExchangeTest, ServerFiguresPlaceTheServersEntries) {
  LoadBConfig config;
  Balancer b;
  for (uint16_t port : {1, 2}) ASSERT_EQ(b.Agent(kComponent, Listing(port).get()), GX_OK);
  ASSERT_EQ(b.EntryPorts(kComponent), (std::vector<uint16_t>{2, 1}));
  // Each server's figures place its entry at once, before any component
  // report of it comes (a server that runs none of this server's components
  // never sends one).
  struct Step {
    uint16_t port;
    uint32_t cpuFree;
    std::vector<uint16_t> order;
  } steps[] = {{1, 90, {1, 2}}, {2, 95, {2, 1}}, {2, 92, {2, 1}}, {1, 10, {2, 1}}, {2, 5, {1, 2}}};
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.port << " at " << s.cpuFree);
    ASSERT_EQ(b.lb->AddServerInfo(kLoopback, s.port, Report({{GX_LOADB_CPUFREE, s.cpuFree}}).get()), GX_OK);
    EXPECT_EQ(b.EntryPorts(kComponent), s.order);
  }
}

TEST(ExchangeTest, TheDaemonRunsOnItsTimer) {
  LoadBConfig config;
  config.Write(LoadBConfig::Section("LOADB", {"Log = 2", "LoadBDaemonInterval = 1", "ServLoadUpdateInterval = 1"}));
  Balancer b(false);
  GXPtr<IGXEventMgr> events;
  ASSERT_EQ(GXCreateEventMgr(events.put()), GX_OK);
  b.lb->SetEventMgr(events.get());
  ASSERT_EQ(b.lb->ConstructorInit(), GX_OK);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (b.Logged(GXMSG_LOADB_LOADUPDATE) < 2 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_GE(b.Logged(GXMSG_LOADB_LOADUPDATE), 2u) << b.LogText();
  b.lb->StopDaemon();
  const size_t updates = b.Logged(GXMSG_LOADB_LOADUPDATE);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(b.Logged(GXMSG_LOADB_LOADUPDATE), updates) << "stopped";
}

TEST(ExchangeTest, AComponentWithNobodyToTellSendsNothing) {
  LoadBConfig config;
  config.Write(LoadBConfig::Section("LOADB", {"Log = 4"}));
  Balancer b;
  ASSERT_EQ(b.Agent(kComponent, Listing(2).get()), GX_OK);
  auto first = Report({{GX_LOADB_HOST, kLoopback}, {GX_LOADB_PORT, kOwnPort}, {GX_LOADB_FIRST, 1}, {GX_LOADB_CACHED, 0}});
  ASSERT_EQ(b.Agent(kComponent, first.get()), GX_OK);
  ASSERT_NE(b.Record(kComponent)->Local(), nullptr);
  b.lb->Servers().Find(kLoopback, 2)->state = 0;  // out of service
  EXPECT_EQ(b.lb->BroadcastAgentInfo(), GX_OK);
  EXPECT_EQ(b.Logged(GXMSG_LOADB_NOTARGET), 1u) << b.LogText();
  EXPECT_EQ(b.Logged(GXMSG_LOADB_AGENTSSENT), 0u);
}

}  // namespace
