// GetServerToExecOn: which server runs a request, with the weighted choice
// steered, hop limits and sticky clients.
#include <cstdio>

#include "gx/binder.h"
#include "loadb_test_support.h"

namespace loadbtest {
namespace {

GXPtr<IGXValList> Input(std::initializer_list<std::pair<const char*, uint32_t>> values) { return Report(values); }

// Sixteen hex digits and the final zero: eight for the masked host, four for the masked port and
// four fixed ones. The port is cut to 16 bits after masking, since more digits would shift the
// layout.
std::string StickyToken(uint32_t host, uint16_t port) {
  char text[17];
  std::snprintf(text, sizeof text, "%08x%04x%04x", host ^ GX_STICKY_HOST_MASK,
                static_cast<unsigned>((port ^ GX_STICKY_PORT_MASK) & 0xFFFF), 0x1234u);
  return text;
}

class ChoiceTest : public ::testing::Test {
 protected:
  // Has to come first in each test: b is null until then, and the configuration must be written
  // before the Balancer that reads it is built.
  void Start(const std::string& loadb = "") {
    config.Write(LoadBConfig::Section("LOADB", {loadb}));
    b = std::make_unique<Balancer>();
  }
  // The component on servers 1..n (equal, so the last listed is first).
  void List(const GUID& id, uint16_t n) {
    for (uint16_t port = n; port >= 1; --port) ASSERT_EQ(b->Agent(id, Listing(port).get()), GX_OK);
  }
  // Lists the component on this server. GX_LOADB_FIRST makes the entry its own, and the average
  // time of 12 is what the hop limit test expects back in outcome.avg.
  void ListHere(const GUID& id) {
    auto own = Report({{GX_LOADB_HOST, kLoopback}, {GX_LOADB_PORT, kOwnPort}, {GX_LOADB_GLOBAL, 1},
                       {GX_LOADB_FIRST, 1}, {GX_LOADB_AVGTIME, 12}, {GX_LOADB_MAXTIME, 34}, {GX_LOADB_CACHED, 0}});
    ASSERT_EQ(b->Agent(id, own.get()), GX_OK);
  }
  LoadBConfig config;
  std::unique_ptr<Balancer> b;
};

TEST_F(ChoiceTest, UnknownComponentsAndNoLBRunWhereTheyAre) {
  Start();
  SteeredChoice pick(1);
  List(kComponent, 2);
  auto outcome = b->Choose(ComponentId(9), nullptr, 0, 0);
  EXPECT_EQ(outcome.result, GX_OK);
  EXPECT_EQ(outcome.remote, 0);
  EXPECT_EQ(outcome.avg, 0u);
  EXPECT_EQ(outcome.host, 0u) << "host and port as given";
  // The value is 0 and load balancing is off all the same: it is enough that the entry is in the
  // list.
  auto noLB = Input({{GX_LOADB_NOLB, 0}});
  outcome = b->Choose(kComponent, noLB.get(), 5, 6);
  EXPECT_EQ(outcome.result, GX_OK);
  EXPECT_EQ(outcome.remote, 0);
  EXPECT_EQ(outcome.host, 5u);
  EXPECT_EQ(outcome.port, 6);
}

TEST_F(ChoiceTest, TheWeightedPickOverAtMostSixtyFourAvailableServers) {
  Start("AgentMaxHop = 2");
  // With 1 the pick falls on the first candidate, with 0 on the last, so the tests can name the
  // port they expect.
  SteeredChoice pick(1);
  List(kComponent, 70);
  auto input = Input({});
  auto outcome = b->Choose(kComponent, input.get());
  EXPECT_EQ(outcome.result, GX_OK);
  EXPECT_EQ(outcome.port, 1) << "the first of the list";
  EXPECT_EQ(outcome.remote, 1);
  // Choose writes into the request's own list, so the next server sees how far the request has
  // come.
  EXPECT_EQ(GXGetValListInt(input.get(), GX_LOADB_HOPS), 1) << "the hop is counted";
  EXPECT_EQ(SteeredChoice::LastN(), 64u) << "the 65th server is never a candidate";

  SteeredChoice::Pick() = 0;  // the last candidate
  EXPECT_EQ(b->Choose(kComponent).port, 64);
  // Servers out of service are passed over: the 65th is a candidate now.
  b->lb->Servers().Find(kLoopback, 3)->state = 0;
  // Without server 3 the candidates are 1, 2 and 4 to 65, which makes 64 again, and the last of
  // them is 65.
  EXPECT_EQ(b->Choose(kComponent).port, 65);
}

TEST_F(ChoiceTest, AFailedServerIsTakenOutOfServiceAndWithoutServersNothingRuns) {
  Start();
  SteeredChoice pick(1);
  List(kComponent, 2);
  // The host and port passed in name the server that just failed: it is taken out of service
  // before the choice is made, so the pick moves on to port 2.
  auto outcome = b->Choose(kComponent, nullptr, kLoopback, 1);
  EXPECT_EQ(outcome.result, GX_OK);
  EXPECT_EQ(outcome.port, 2);
  EXPECT_FALSE(b->lb->Servers().Find(kLoopback, 1)->Available()) << "for every component";
  outcome = b->Choose(kComponent, nullptr, kLoopback, 2);
  // Port 1 is still out from the call before, so losing port 2 leaves no server at all.
  EXPECT_EQ(outcome.result, GXE_CF_FAIL);
  EXPECT_EQ(b->Logged(GXMSG_LOADB_NOSERVER), 1u);
}

TEST_F(ChoiceTest, TheHopLimitRunsTheOwnEntryOrRefuses) {
  Start();  // AgentMaxHop 1
  SteeredChoice pick(1);
  List(kComponent, 2);
  // Reported after the other two with equal load, so this server's entry goes to the front of the
  // list.
  ListHere(kComponent);
  List(ComponentId(2), 2);  // not run here
  // hops counts the moves already made, against a limit of 1: with 0 the request may move on, with
  // 1 it must run here, with 2 it is refused even where an own entry exists. That refusal still
  // fills in the own entry's host, port and average time. A host of 0 leaves host and port
  // unchecked.
  struct Case {
    GUID id;
    uint32_t hops;
    HRESULT result;
    uint32_t host;
    uint16_t port;
    char remote;
    unsigned long avg;
  } cases[] = {
      {kComponent, 0, GX_OK, kLoopback, kOwnPort, 0, 12},  // the own entry stands first
      {kComponent, 1, GX_OK, kLoopback, kOwnPort, 0, 12},  // arrived: runs here
      {kComponent, 2, GXE_CF_FAIL, kLoopback, kOwnPort, 0, 12},
      {ComponentId(2), 0, GX_OK, kLoopback, 1, 1, 0},
      {ComponentId(2), 1, GXE_CF_FAIL, 0, 0, 0, 0},  // no own entry
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hops << " " << (&c - cases));
    auto input = Input({{GX_LOADB_HOPS, c.hops}});
    auto outcome = b->Choose(c.id, input.get());
    EXPECT_EQ(outcome.result, c.result);
    if (c.host) {
      EXPECT_EQ(outcome.host, c.host);
      EXPECT_EQ(outcome.port, c.port);
    }
    EXPECT_EQ(outcome.remote, c.remote);
    EXPECT_EQ(outcome.avg, c.avg);
  }
}

TEST_F(ChoiceTest, StickyClientsFollowTheirServerUnlessTheRequestHoppedOrTheServerIsOut) {
  // A limit of 3 keeps the hop limit out of the way, since the requests below come with at most
  // one hop.
  Start("AgentMaxHop = 3");
  SteeredChoice pick(1);
  List(kComponent, 3);
  ListHere(kComponent);
  // One server's report marks the whole component as sticky: the token for port 2 is followed
  // below although only port 1 reported it.
  auto sticky = Report({{GX_LOADB_HOST, kLoopback}, {GX_LOADB_PORT, 1}, {GX_LOADB_STICKY, 1},
                        {GX_LOADB_IMPLTYPE, 3000}, {GX_LOADB_CACHED, 0}});
  ASSERT_EQ(b->Agent(kComponent, sticky.get()), GX_OK);
  // A stickyPort of 0 sends no token. The list is read again after the choice, because Choose may
  // remove the token, add the sticky mark and raise the hop count.
  auto choose = [&](uint32_t hops, uint16_t stickyPort) {
    auto input = Input({{GX_LOADB_HOPS, hops}});
    if (stickyPort) GXSetValListString(input.get(), GX_REQ_CST, StickyToken(kLoopback, stickyPort).c_str());
    auto outcome = b->Choose(kComponent, input.get());
    const char* left = nullptr;
    const bool kept = GXGetValListString(input.get(), GX_REQ_CST, &left) == GX_OK;
    return std::tuple{outcome, kept, GXGetValListInt(input.get(), GX_REQ_STICKY),
                      GXGetValListInt(input.get(), GX_LOADB_HOPS)};
  };

  auto [fresh, kept0, mark, hops0] = choose(0, 0);
  EXPECT_EQ(fresh.port, kOwnPort);
  EXPECT_EQ(mark, 1) << "GX_sticky is added";
  auto [toTwo, kept1, mark1, hops1] = choose(0, 2);
  EXPECT_EQ(toTwo.port, 2) << "followed";
  EXPECT_EQ(toTwo.remote, 1);
  EXPECT_EQ(hops1, 1);
  auto [here, kept2, mark2, hops2] = choose(1, kOwnPort);
  EXPECT_EQ(here.port, kOwnPort) << "this server is followed after hops";
  EXPECT_TRUE(kept2);
  // The request stays on this server, so no hop is added to the one it came with.
  EXPECT_EQ(hops2, 1);
  auto [dropped, kept3, mark3, hops3] = choose(1, 2);
  EXPECT_FALSE(kept3) << "another server is dropped once the request hopped";
  EXPECT_EQ(dropped.port, kOwnPort) << "the choice stands";
  EXPECT_EQ(hops3, 1) << "and the hop count with it";
  // Changes only the server's state; its entry for the component stays listed, so the next choice
  // has to look at the state before it follows the token.
  b->lb->Servers().Find(kLoopback, 2)->state = 0;
  auto [out, kept4, mark4, hops4] = choose(0, 2);
  EXPECT_EQ(out.port, kOwnPort) << "a server out of service is not followed";
  auto [unknown, kept5, mark5, hops5] = choose(0, 4444);
  EXPECT_EQ(unknown.port, kOwnPort) << "nor one nobody knows";
}

TEST_F(ChoiceTest, DisabledOrInactiveBalancersChooseNothing) {
  // The component comes from the class definitions, which every Initialize reads.
  const std::string classDef = std::string("[") + kClassDef + kComponentText + "\\GDS]\n127.0.0.1:1 = 1\n";
  for (const char* setting : {"", "Disable = 1", "RoundRobin = 1", "AgentMaxHop = 0", "CPU-Usage = 0"}) {
    SCOPED_TRACE(setting);
    config.Write(classDef + LoadBConfig::Section("LOADB", {setting}));
    b = std::make_unique<Balancer>();
    // In the LOADB section this text only picks the case; the weights that matter stand in the two
    // subsections written here. The Balancer exists already, so it needs another Initialize to
    // read them.
    if (std::string(setting) == "CPU-Usage = 0") {
      // No weight of either kind in use.
      config.Write(classDef + LoadBConfig::Section("LOADB\\ServerLoadFactors",
                                                   {"CPU-Usage = 0", "Mem-Usage = 0", "Disk-Usage = 0",
                                                    "Exec-Reqs = 0", "Response-Time = 100"}) +
                   LoadBConfig::Section("LOADB\\AgentLoadFactors",
                                        {"ServerLoad = 100", "AgentCached = 0", "AvgExecTime = 0", "Hits = 0",
                                         "LastExecTime = 0", "ResponseTime = 0"}));
      ASSERT_EQ(b->lb->Initialize(), GX_OK);
    }
    SteeredChoice pick(1);
    auto outcome = b->Choose(kComponent);
    EXPECT_EQ(outcome.result, GX_OK);
    // The empty setting is the control: there the component goes to the other server, so the 0 of
    // the other cases comes from their setting and not from a missing entry.
    EXPECT_EQ(outcome.remote, setting[0] ? 0 : 1) << b->LogText();
    EXPECT_EQ(b->EntryPorts(kComponent), (std::vector<uint16_t>{1})) << "the lists are loaded all the same";
  }
  // Each pass replaces b, so this looks at the last Balancer only, the one with Response-Time at
  // 100.
  EXPECT_EQ(b->Logged(GXMSG_LOADB_RESPONSETIME), 0u);
}

}  // namespace
}  // namespace loadbtest
