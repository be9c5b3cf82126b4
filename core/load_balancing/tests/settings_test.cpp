// The settings read at Initialize with their rules, and the component
// table read from the class definitions.
#include "loadb_test_support.h"

namespace loadbtest {
namespace {

std::vector<std::string> LogLines(const Balancer& b, unsigned long id) {
  std::vector<std::string> lines;
  for (const GXLogRecord& r : b.log->RecordsOf(id)) lines.push_back(r.text);
  return lines;
}

// A zero takes the default, and an interval set shorter than the daemon's is raised to it. With a
// daemon interval of 10, the disk interval 5 becomes 10 and is logged, the CPU interval 0 becomes
// 15 and the 900 stays.
TEST(LoadBSettingsTest, IntervalsAreNeverZeroNorBelowTheDaemonInterval) {
  LoadBConfig config;
  config.Write(LoadBConfig::Section("LOADB", {"LoadBDaemonInterval = 10", "DskOpMonitorInterval = 5",
                                              "CPUPerfMonitorInterval = 0", "AgentBroadcastInterval = 900"}));
  Balancer b;
  // A reference into the balancer, not a copy: the values checked after the second Initialize are
  // read through it too.
  GXLoadBSettings& s = b.lb->Settings();
  EXPECT_EQ(s.daemonInterval, 10u);
  EXPECT_EQ(s.diskInterval, 10u);
  EXPECT_EQ(s.cpuInterval, 15u) << "0 is its default";
  EXPECT_EQ(s.agentBroadcastInterval, 900u);
  EXPECT_EQ(s.loadUpdateInterval, 60u);
  ASSERT_EQ(b.Logged(GXMSG_LOADB_BELOWDAEMON), 1u) << b.LogText();
  EXPECT_NE(LogLines(b, GXMSG_LOADB_BELOWDAEMON)[0].find("DiskOps"), std::string::npos);
  EXPECT_EQ(b.Logged(0x8012001B), 1u);

  config.Write(LoadBConfig::Section("LOADB", {"LoadBDaemonInterval = 0", "AgentMaxHop = 0"}));
  // Write refreshes the configuration store; the balancer takes the new values over when
  // Initialize reads them again. The log is still the same capture, so its counts run on from the
  // first pass.
  ASSERT_EQ(b.lb->Initialize(), GX_OK);
  EXPECT_EQ(s.daemonInterval, 5u);
  EXPECT_EQ(b.Logged(GXMSG_LOADB_ZERODAEMON), 1u);
  EXPECT_EQ(b.Logged(GXMSG_LOADB_ZEROHOPS), 1u);
  EXPECT_EQ(s.maxHops, 0u) << "the balancer stays inactive";
}

// A weight group that breaks a rule is expected back at its defaults as a whole: 40 + 40 + 20 + 0
// is kept, while a Response-Time of 10 on top makes 110 and gives 35, 35, 25, 5 and 0. 50 for the
// CPU with 50 for the response time does sum to 100 and is still refused, because Response-Time
// goes with no other server weight.
TEST(LoadBSettingsTest, WeightsMustSumToAHundredAndResponseTimeStandsAlone) {
  struct Case {
    std::vector<std::string> server, agent;
    uint32_t cpu, mem, disk, exec, response;
    uint32_t serverLoad, cached;
    // 0 expects an empty log; otherwise this id must appear once and be the log's single record.
    unsigned long logged;
    // serverFigures is expected false where the CPU, memory, disk and request weights are all 0,
    // componentFigures where the accepted agent group weighs just ServerLoad and ResponseTime.
    bool serverFigures, componentFigures;
  } cases[] = {
      {{"CPU-Usage = 40", "Mem-Usage = 40", "Disk-Usage = 20", "Exec-Reqs = 0"}, {}, 40, 40, 20, 0, 0, 40, 40, 0, true, true},
      {{"CPU-Usage = 40", "Mem-Usage = 40", "Disk-Usage = 20", "Exec-Reqs = 0", "Response-Time = 10"}, {},
       35, 35, 25, 5, 0, 40, 40, GXMSG_LOADB_SERVERWEIGHTS, true, true},
      {{"CPU-Usage = 0", "Mem-Usage = 0", "Disk-Usage = 0", "Exec-Reqs = 0", "Response-Time = 100"}, {},
       0, 0, 0, 0, 100, 40, 40, 0, false, true},
      {{"CPU-Usage = 50", "Mem-Usage = 0", "Disk-Usage = 0", "Exec-Reqs = 0", "Response-Time = 50"}, {},
       35, 35, 25, 5, 0, 40, 40, GXMSG_LOADB_RESPONSETIME, true, true},
      {{}, {"ServerLoad = 50", "AgentCached = 50", "AvgExecTime = 0", "Hits = 0", "LastExecTime = 0"},
       35, 35, 25, 5, 0, 50, 50, 0, true, true},
      {{}, {"ServerLoad = 50"}, 35, 35, 25, 5, 0, 40, 40, GXMSG_LOADB_AGENTWEIGHTS, true, true},
      // Agent ResponseTime with ServerLoad needs the server's Response-Time.
      {{}, {"ServerLoad = 50", "AgentCached = 0", "AvgExecTime = 0", "Hits = 0", "LastExecTime = 0", "ResponseTime = 50"},
       35, 35, 25, 5, 0, 40, 40, GXMSG_LOADB_RESPONSETIME, true, true},
      {{"CPU-Usage = 0", "Mem-Usage = 0", "Disk-Usage = 0", "Exec-Reqs = 0", "Response-Time = 100"},
       {"ServerLoad = 50", "AgentCached = 0", "AvgExecTime = 0", "Hits = 0", "LastExecTime = 0", "ResponseTime = 50"},
       0, 0, 0, 0, 100, 50, 0, 0, false, false},
  };
  LoadBConfig config;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    config.Write(LoadBConfig::Section("LOADB\\ServerLoadFactors", c.server) +
                 LoadBConfig::Section("LOADB\\AgentLoadFactors", c.agent));
    // A new balancer for each case reads the settings in ConstructorInit and starts with an empty
    // log, so the counts below belong to this case.
    Balancer b;
    const GXLoadBWeights& w = b.lb->Settings().weights;
    EXPECT_EQ(std::vector<uint32_t>({w.cpu, w.mem, w.disk, w.execReqs, w.responseTime}),
              std::vector<uint32_t>({c.cpu, c.mem, c.disk, c.exec, c.response}));
    EXPECT_EQ(w.serverLoad, c.serverLoad);
    EXPECT_EQ(w.cached, c.cached);
    EXPECT_EQ(b.log->Count(), c.logged ? 1u : 0u) << b.LogText();
    if (c.logged) {
      EXPECT_EQ(b.Logged(c.logged), 1u);
    }
    EXPECT_EQ(b.lb->Settings().serverFigures, c.serverFigures);
    EXPECT_EQ(b.lb->Settings().componentFigures, c.componentFigures);
  }
}

// Makes a balancer on a component list given as text. Load writes the whole configuration anew and
// builds the balancer after it, because the class definitions are read while the balancer is
// constructed.
class AgentDBTest : public ::testing::Test {
 protected:
  // One component with these GDS values (name = data), Type 3000.
  void Load(const std::vector<std::string>& values, const char* text = kComponentText) {
    std::string classes = std::string("[") + kClassDef + text + "\\GDS]\n";
    for (const std::string& v : values) classes += v + "\n";
    classes += std::string("[") + kClassImp + text + "\\1.0]\nType = 3000\n";
    config.Write(classes);
    b = std::make_unique<Balancer>();
  }
  LoadBConfig config;
  // Declared after config so that it is destroyed first: the balancer goes while the configuration
  // file and its setting still exist.
  std::unique_ptr<Balancer> b;
};

TEST_F(AgentDBTest, EnabledServersBecomeEntriesAndThisServerGoesFirst) {
  config.host = "10.0.0.9";
  Load({"10.0.0.1:9000 = 1", "10.0.0.2:9001 = 0", "10.0.0.3:9002 = 2147483649", "10.0.0.9:9000 = 1"});
  GXLoadBAgentDB* r = b->Record(kComponent);
  ASSERT_NE(r, nullptr) << b->LogText();
  EXPECT_EQ(b->EntryPorts(kComponent), (std::vector<uint16_t>{kOwnPort, 9002, 9000}));
  EXPECT_EQ(r->Local()->server, b->lb->OwnServer());
  EXPECT_EQ(b->lb->OwnServer()->host, 0x0A000009u);
  EXPECT_EQ(r->sticky, 1u) << "bit 31";
  EXPECT_EQ(r->implType, 3000u);
  EXPECT_EQ(r->kind, 1u);
  EXPECT_EQ(b->lb->Servers().Find(0x0A000002, 9001), nullptr) << "bit 0 clear";
  EXPECT_EQ(b->log->Count(), 0u) << b->LogText();

  // Local entries (127.0.0.1 with the own port) mixed with listed ones: logged,
  // and a local entry last leaves the component unbalanced.
  config.host = "127.0.0.1";
  // Load replaces the balancer, so r above points into one that is gone.
  Load({"10.0.0.1:9000 = 1", "127.0.0.1:9000 = 1"});
  EXPECT_EQ(b->Logged(GXMSG_LOADB_LOCALORDER), 1u);
  EXPECT_EQ(b->Record(kComponent), nullptr);
}

TEST_F(AgentDBTest, ComponentsOnlyHereOrWithBrokenValuesAreNotBalanced) {
  struct Case {
    std::vector<std::string> values;
    unsigned long logged;
  } cases[] = {
      {{"127.0.0.1:9000 = 1"}, 0},                          // only here: kind 0, no record
      {{"10.0.0.1:9000 = 1", "nocolon = 1"}, GXMSG_LOADB_NOCOLON},
      {{"10.0.0.1:70000 = 1"}, GXMSG_LOADB_NOCOLON},        // no port
      {{"server.example:9001 = 1"}, GXMSG_LOADB_BADADDRESS},  // names no address
      {{"10.0.0.1:9000 = 0"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    Load(c.values);
    EXPECT_EQ(b->Record(kComponent), nullptr) << b->LogText();
    EXPECT_EQ(b->lb->Servers().Size(), 1u);
    EXPECT_EQ(b->log->Count(), c.logged ? 1u : 0u) << b->LogText();
    if (c.logged) {
      EXPECT_EQ(b->Logged(c.logged), 1u);
    }
  }
}

TEST_F(AgentDBTest, AnyServerEntriesAndTheirOrder) {
  // "*" parses as no address: an any-server entry; with the own port it means this server.
  Load({"*:9000 = 1", "10.0.0.1:9000 = 1"});
  GXLoadBAgentDB* r = b->Record(kComponent);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(b->EntryPorts(kComponent), (std::vector<uint16_t>{kOwnPort, 9000}));
  EXPECT_EQ(b->Logged(GXMSG_LOADB_KINDORDER), 1u);
  EXPECT_EQ(r->kind, 1u) << "the kind of the last entry";

  // A reload drops what the lists no longer hold.
  config.Write("");
  ASSERT_EQ(b->lb->Initialize(), GX_OK);
  EXPECT_EQ(b->Record(kComponent), nullptr);
  // The server record itself stays in the table after the reload; what goes is the component's
  // entry hanging from it.
  EXPECT_TRUE(b->lb->Servers().Find(0x0A000001, 9000)->entries.empty());
  EXPECT_TRUE(b->lb->OwnServer()->entries.empty());
}

}  // namespace
}  // namespace loadbtest
