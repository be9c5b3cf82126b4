// The load comparison, the order of the server table and of a component's
// entries, and how reports are folded into them.
#include "loadb_test_support.h"

namespace loadbtest {
namespace {

// A positive result means that a is better off than b. For the CPU, 110 against 100 passes 1210 >
// 1000 one way and fails 1100 > 1100 the other way, so the full 35 stays; 105 against 100 passes
// both, 1155 > 1000 and 1100 > 1050, and 35 - 35 is 0. The edge differs for paging, where exactly
// a tenth apart, 100 against 110, still counts as equal.
TEST(LoadCompareTest, EachFigureCountsOnlyBeyondTenPercent) {
  GXLoadBWeights w;  // 35 35 25 5
  // The figures stand in the order CPU, disk, paging, requests, unlike the weights: a paging
  // difference is worth 35 and a disk difference 25.
  struct Case {
    GXLoadFigures a, b;
    int64_t diff;
  } cases[] = {
      {{110, 0, 0, 0}, {100, 0, 0, 0}, 35},    // 11·110 > 10·100, 11·100 = 10·110
      {{100, 0, 0, 0}, {110, 0, 0, 0}, -35},
      {{105, 0, 0, 0}, {100, 0, 0, 0}, 0},     // within 10 %: both tests fire and cancel
      {{0, 0, 100, 0}, {0, 0, 110, 0}, 0},     // 11·100 = 10·110: paging does not count
      {{0, 0, 100, 0}, {0, 0, 111, 0}, 35},    // less paging is better
      {{0, 20, 0, 0}, {0, 10, 0, 0}, -25},     // more disk operations is worse
      {{0, 0, 0, 1}, {0, 0, 0, 3}, 5},         // fewer requests is better
      {{50, 10, 10, 1}, {50, 10, 10, 1}, 0},
      {{0xFFFFFFFF, 0, 0, 0}, {0x80000000, 0, 0, 0}, 35},  // no wrap in the products
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.cpuFree << "/" << c.a.diskOps << "/" << c.a.memPaging << " vs "
                                    << c.b.cpuFree << "/" << c.b.diskOps << "/" << c.b.memPaging);
    EXPECT_EQ(GXLoadDiff(c.a, c.b, w), c.diff);
  }
}

std::vector<uint16_t> ServerPorts(GXLoadB& lb) {
  std::vector<uint16_t> ports;
  for (GXLoadBServerDB* s : lb.Servers().InOrder()) ports.push_back(s->port);
  return ports;
}

TEST(ServerTableTest, RunsFromTheMostLoadedToTheLeastAfterEachReport) {
  LoadBConfig config;
  Balancer b;
  ASSERT_EQ(ServerPorts(*b.lb.get()), (std::vector<uint16_t>{kOwnPort})) << "only this server at first";
  EXPECT_EQ(b.lb->OwnServer()->cpuFree, 100u);
  auto report = [&](uint16_t port, uint32_t cpuFree) {
    auto r = Report({{GX_LOADB_CPUFREE, cpuFree}});
    ASSERT_EQ(b.lb->AddServerInfo(kLoopback, port, r.get()), GX_OK);
  };
  report(1, 50);
  report(2, 10);
  report(3, 90);
  // Ports by free CPU: 2 has 10, 1 has 50, 3 has 90 and this server 100. 90 and 100 are far enough
  // apart to count, since 11·90 = 990 does not exceed 10·100.
  EXPECT_EQ(ServerPorts(*b.lb.get()), (std::vector<uint16_t>{2, 1, 3, kOwnPort}));
  report(2, 95);  // idle now: behind every server more loaded, and behind this one, its equal
  // 95 is within the tolerance of both 90 and 100, though those two differ from each other.
  // Equality does not carry over from pair to pair, so the order depends on which server reported
  // last as well as on the figures.
  EXPECT_EQ(ServerPorts(*b.lb.get()), (std::vector<uint16_t>{1, 3, kOwnPort, 2}));
  report(4, 50);  // equal to server 1: it goes behind it
  EXPECT_EQ(ServerPorts(*b.lb.get()), (std::vector<uint16_t>{1, 4, 3, kOwnPort, 2}));
  GXLoadBServerDB* s2 = b.lb->Servers().Find(kLoopback, 2);
  ASSERT_NE(s2, nullptr);
  EXPECT_EQ(s2->state, 1);
  EXPECT_TRUE(s2->announced);
  EXPECT_FALSE(b.lb->ServerInfoSent()) << "a newly announced server asks for this server's figures";
}

TEST(EntryOrderTest, EqualEntriesPutTheNewOneInFrontAndTheFiguresDecide) {
  LoadBConfig config;
  Balancer b;
  for (uint16_t port : {1, 2, 3}) ASSERT_EQ(b.Agent(kComponent, Listing(port).get()), GX_OK);
  // Equal entries go the other way round from equal servers: in the server table the newcomer goes
  // behind its equals, here it goes in front.
  EXPECT_EQ(b.EntryPorts(kComponent), (std::vector<uint16_t>{3, 2, 1})) << "ServerLoad counts for equal servers";

  // Server 2 becomes busy: its entry goes behind the others at its next report.
  auto busy = Report({{GX_LOADB_CPUFREE, 0}, {GX_LOADB_EXECREQS, 50}});
  ASSERT_EQ(b.lb->AddServerInfo(kLoopback, 2, busy.get()), GX_OK);
  ASSERT_EQ(b.Agent(kComponent, Listing(2).get()), GX_OK);
  EXPECT_EQ(b.EntryPorts(kComponent), (std::vector<uint16_t>{3, 1, 2}));

  // A cached result on server 1 outweighs server 3's newer report.
  auto cached = Report({{GX_LOADB_HOST, kLoopback}, {GX_LOADB_PORT, 1}, {GX_LOADB_CACHED, 1}});
  ASSERT_EQ(b.Agent(kComponent, cached.get()), GX_OK);
  EXPECT_EQ(b.EntryPorts(kComponent), (std::vector<uint16_t>{1, 3, 2}));

  // The own entry ("RAVovevFirst") goes to the head whatever its figures.
  auto own = Report({{GX_LOADB_HOST, kLoopback}, {GX_LOADB_PORT, kOwnPort}, {GX_LOADB_FIRST, 1},
                     {GX_LOADB_AVGTIME, 5000}, {GX_LOADB_CACHED, 0}});
  ASSERT_EQ(b.Agent(kComponent, own.get()), GX_OK);
  EXPECT_EQ(b.EntryPorts(kComponent).front(), kOwnPort);
  EXPECT_EQ(b.Record(kComponent)->Local()->server, b.lb->OwnServer());
}

TEST(FoldingTest, SingleExecutionsAverageStatisticsReplaceAndBothKeysMeanStatistics) {
  LoadBConfig config;
  Balancer b;
  ASSERT_EQ(b.Agent(kComponent, Listing(1).get()), GX_OK);
  GXLoadBServerDB* server = b.lb->Servers().Find(kLoopback, 1);
  RAVovevData* entry = b.Record(kComponent)->EntryOf(server);
  // The pointer is used through all the steps, so reports must be folded into this entry in place.
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->hits, 0u) << "a listing without times";

  auto run = [&](std::initializer_list<std::pair<const char*, uint32_t>> keys) {
    auto r = Report(keys);
    GXSetValListInt(r.get(), GX_LOADB_HOST, static_cast<int32_t>(kLoopback));
    GXVALUE v{};
    v.uiVal = 1;
    GXSetValList(r.get(), GX_LOADB_PORT, GXVT_UI2, v);
    return b.Agent(kComponent, r.get());
  };
  // The arrays behind the key lists live as long as steps, because it is initialized in place with
  // braces; a Step copied out of this test would refer to dead ones.
  struct Step {
    std::initializer_list<std::pair<const char*, uint32_t>> keys;
    uint32_t hits, avg, max;
  };
  // The steps build on one another. Times 100 and 200 average to 150, a third time of 31 gives 331
  // / 3 = 110, and then a report with hits replaces all three figures. The last step has both
  // kinds of key: hits and average come from the statistics, while the maximum is the single time
  // 70 and not the 999.
  const Step steps[] = {
      {{{GX_LOADB_EXECTIME, 100}, {GX_LOADB_CACHED, 0}}, 1, 100, 100},
      {{{GX_LOADB_EXECTIME, 200}, {GX_LOADB_CACHED, 0}}, 2, 150, 200},
      {{{GX_LOADB_EXECTIME, 31}, {GX_LOADB_CACHED, 0}}, 3, 110, 200},  // (150·2 + 31) / 3, in integers
      {{{GX_LOADB_HITS, 10}, {GX_LOADB_AVGTIME, 50}, {GX_LOADB_MAXTIME, 90}, {GX_LOADB_CACHED, 0}}, 10, 50, 90},
      {{{GX_LOADB_HITS, 4}, {GX_LOADB_AVGTIME, 20}, {GX_LOADB_EXECTIME, 70}, {GX_LOADB_MAXTIME, 999}}, 4, 20, 70},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.hits);
    // The result is left unchecked: the last step has no RAVovevCached, and its figures are
    // expected to be stored all the same.
    run(s.keys);
    EXPECT_EQ(entry->hits, s.hits);
    EXPECT_EQ(entry->avgTime, s.avg);
    EXPECT_EQ(entry->maxTime, s.max);
  }
  EXPECT_NE(run({{GX_LOADB_HITS, 1}}), GX_OK) << "a report without RAVovevCached says so";
  EXPECT_GT(entry->reportTime, 0);
}

TEST(FoldingTest, ReportsAboutUnknownServersMakeThemAvailable) {
  LoadBConfig config;
  Balancer b;
  b.lb->SetServerInfoSent(true);
  ASSERT_EQ(b.Agent(kComponent, Listing(7).get()), GX_OK);
  GXLoadBServerDB* server = b.lb->Servers().Find(kLoopback, 7);
  ASSERT_NE(server, nullptr);
  EXPECT_TRUE(server->Available());
  EXPECT_FALSE(b.lb->ServerInfoSent());

  // Taken out of service by a failed request, it comes back with its next report.
  EXPECT_EQ(b.Choose(kComponent, nullptr, kLoopback, 7).result, GXE_CF_FAIL);
  // The call above passes server 7 as the one that failed. It was the component's single entry, so
  // no other server is left to choose.
  EXPECT_FALSE(server->Available());
  EXPECT_FALSE(server->announced);
  ASSERT_EQ(b.Agent(kComponent, Listing(7).get()), GX_OK);
  EXPECT_TRUE(server->Available());
}

TEST(FoldingTest, BadReportsChangeNothing) {
  LoadBConfig config;
  Balancer b;
  ASSERT_EQ(b.Agent(kComponent, Listing(1).get()), GX_OK);
  const size_t servers = b.lb->Servers().Size();

  // Both reports carry RAVovevGlobal 1, so the missing host or port is all that keeps them from
  // listing an entry.
  auto noHost = Report({{GX_LOADB_PORT, 2}, {GX_LOADB_GLOBAL, 1}});
  auto noPort = Report({{GX_LOADB_HOST, kLoopback}, {GX_LOADB_GLOBAL, 1}});
  EXPECT_NE(b.Agent(kComponent, noHost.get()), GX_OK);
  EXPECT_NE(b.Agent(kComponent, noPort.get()), GX_OK);
  GXPtr<IGXObject> notAList = GXPtr<IGXObject>::Adopt(GXCreateBuffer());
  EXPECT_NE(b.Agent(kComponent, notAList.get()), GX_OK);
  EXPECT_NE(b.lb->AddServerInfo(kLoopback, 2, notAList.get()), GX_OK);
  EXPECT_EQ(b.Logged(GXMSG_LOADB_NOTALIST), 2u);
  // A report from another server carries no RAVovevGlobal: it makes no component.
  auto stray = Report({{GX_LOADB_HOST, kLoopback}, {GX_LOADB_PORT, 3}, {GX_LOADB_CACHED, 0}});
  EXPECT_EQ(b.Agent(ComponentId(2), stray.get()), GX_OK);
  EXPECT_EQ(b.Record(ComponentId(2)), nullptr);
  // Neither server 2 nor server 3 was added, though the stray report returned GX_OK.
  EXPECT_EQ(b.lb->Servers().Size(), servers);
  EXPECT_EQ(b.EntryPorts(kComponent), (std::vector<uint16_t>{1}));

  // RAVovevGlobal 0 removes the component with its entries.
  ASSERT_EQ(b.Agent(kComponent, Listing(1, 0).get()), GX_OK);
  EXPECT_EQ(b.Record(kComponent), nullptr);
  EXPECT_TRUE(b.lb->Servers().Find(kLoopback, 1)->entries.empty());
}

TEST(ReportQueueTest, QueuesWhileTheDaemonRunsAndDropsBeyondItsBound) {
  LoadBConfig config;
  Balancer b;
  GUID id = kComponent;
  EXPECT_EQ(b.lb->EnqueAgentInfo(&id, 1, 10, kLoopback, 1), GX_OK);
  EXPECT_EQ(b.lb->Queue().Size(), 0u) << "no daemon, no queue";
  b.lb->SetDaemonRegistered(true);
  EXPECT_EQ(b.lb->EnqueAgentInfo(&id, 1, 10, 0, 0), GX_OK);
  EXPECT_EQ(b.lb->Queue().Size(), 0u) << "a report without host";
  // The loop index is sent as the execution time, so the queued reports can be told apart
  // afterwards.
  for (size_t i = 0; i < GXLoadBReportQueue::kMaxQueued + 5; ++i)
    EXPECT_EQ(b.lb->EnqueAgentInfo(&id, 0, static_cast<unsigned long>(i), kLoopback, 1), GX_OK);
  EXPECT_EQ(b.lb->Queue().Size(), GXLoadBReportQueue::kMaxQueued);
  EXPECT_EQ(b.lb->Queue().TakeDropped(), 5u);
  std::vector<RAVovevDataQ> taken = b.lb->Queue().TakeAll();
  ASSERT_EQ(taken.size(), GXLoadBReportQueue::kMaxQueued);
  // The newest kept report has time kMaxQueued - 1, so a full queue turns new reports away and
  // keeps the older ones: times 0 to kMaxQueued - 1 stay, and the five after them are counted as
  // dropped.
  EXPECT_EQ(taken.front().execTime, GXLoadBReportQueue::kMaxQueued - 1) << "newest first";
  EXPECT_EQ(b.lb->Queue().Size(), 0u);
}

}  // namespace
}  // namespace loadbtest
