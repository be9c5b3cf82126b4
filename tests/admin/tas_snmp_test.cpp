// The SNMP subagent of tas_core in this process over fake engines, against
// net-snmp's snmpd and snmptrapd of each test's own (free loopback ports):
// walks, reads and their failures, SETs and what reaches the engines, the
// life of an engine row, the status traps, and the session's life.
#include <cstdio>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "bas_mib.h"
#include "snmp_agents.h"
#include "snmp_subagent.h"
#include "stored_secret.h"
#include "tas_engines_support.h"

namespace gx::tas::test {
namespace {

const std::string kE3 = ".1.3.6.1.4.1.32473.3";

std::vector<uint32_t> Numbers(const std::string& oid) {
  std::vector<uint32_t> n;
  std::istringstream in(oid);
  std::string part;
  while (std::getline(in, part, '.'))
    if (!part.empty()) n.push_back(static_cast<uint32_t>(std::stoul(part)));
  return n;
}

class SnmpTest : public TasEnginesTest {
 protected:
  void SetUp() override {
    TasEnginesTest::SetUp();
    Engines(FAKE_ENGINE_PATH);
    // snmpd and snmptrapd too.
    setenv("PATH", (std::string(getenv("PATH")) + ":/usr/sbin:/sbin").c_str(), 1);
    std::string error;
    ASSERT_TRUE(m_agents.Start(error)) << error;
  }
  void TearDown() override {
    StopSnmpSubAgent();
    TasEnginesTest::TearDown();
  }
  void BeforeInstances() override {
    if (!m_subagentFirst) return;
    StartSnmpSubAgent();
    if (pSnmpSubAgent) pSnmpSubAgent->Startup();
  }

  // Engine 0 (txs, the main engine), engines 1 and 2 (tcs), with the
  // subagent connected before they start.
  bool Start(std::vector<std::pair<std::string, unsigned long>> admin = {},
             const std::vector<std::string>& modes = {"", "", ""}, const std::string& more = "") {
    admin.push_back({"SmuxPort", static_cast<unsigned long>(m_agents.smux_port)});
    std::vector<EngineEntry> engines;
    for (unsigned n = 0; n < modes.size(); ++n) engines.push_back({n, n == 0 ? 0u : 3000u, 0, 0, modes[n]});
    if (!Activate(Conf(engines, "0", admin, more))) return false;
    for (const EngineEntry& e : engines)
      if (!WaitFor(
              [&] {
                GXPtr<GXEng> g = Engine(e.number);
                return g && g->Connected();
              },
              30s))
        return false;
    return m_subagentFirst ? Registered(engines.size()) : true;
  }
  // The subagent has rows with engines for `n` engines (a session that
  // snmpd refuses while it still holds the last one is tried again each
  // interval, which takes longer under load).
  bool Registered(size_t n, std::chrono::seconds limit = 20s) {
    return WaitFor(
        [&] {
          std::lock_guard<RankedLock> hold(gEngMtx);
          size_t rows = 0;
          if (pSnmpSubAgent)
            for (auto& [port, tes] : pSnmpSubAgent->Instances())
              for (auto& [p, row] : tes.engines) rows += row.engine && row.status == kEngEnabled;
          return rows == n;
        },
        20s);
  }

  std::string Tes(unsigned column) { return kE3 + ".10.1." + std::to_string(column) + "." + std::to_string(PortOf(0)); }
  std::string Eng(unsigned column, uint32_t port) {
    return kE3 + ".21.1." + std::to_string(column) + "." + std::to_string(PortOf(0)) + "." + std::to_string(port);
  }
  std::string EngOf(unsigned column, unsigned number) { return Eng(column, PortOf(number)); }
  // snmpget's answer for one OID: the text after " = ", or the whole output
  // when it failed.
  std::string Get(const std::string& oid) {
    std::string out;
    const int status = m_agents.Run("snmpget -v2c -c public", oid, out);
    const size_t at = out.find(" = ");
    if (status != 0 || at == std::string::npos) return "failed: " + out;
    std::string value = out.substr(at + 3);
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  // snmpset of one value; its exit status (0 success), the output in `out`.
  int Set(const std::string& oid, const std::string& type, const std::string& value, std::string* out = nullptr) {
    std::string text;
    const int status = m_agents.Run("snmpset -v2c -c private", oid + " " + type + " " + value, text);
    if (out) *out = text;
    return status;
  }
  std::vector<std::string> Received(unsigned number, uint16_t command, const char* exe = nullptr) {
    const std::string tag = ": module " + std::to_string(command) + " ";
    std::vector<std::string> payloads;
    for (const std::string& line : gx::engine::test::Lines(EngineLog(exe           ? exe
                                                                     : number == 0 ? "txs"
                                                                                   : "tcs",
                                                                     number))) {
      const size_t at = line.find(tag);
      if (at != std::string::npos) payloads.push_back(line.substr(at + tag.size()));
    }
    return payloads;
  }
  // The trap variable of `column` for the engine with `state`, as snmptrapd
  // prints it.
  std::string TrapLine(uint32_t port, unsigned state) {
    return kE3 + ".22.1.4." + std::to_string(PortOf(0)) + "." + std::to_string(port) +
           " = INTEGER: " + std::to_string(state);
  }
  bool TrapSeen(uint32_t port, unsigned state) { return m_agents.WaitForLog("trapd", TrapLine(port, state), 15000); }

  smuxtest::SnmpAgents m_agents;
  bool m_subagentFirst = true;
};

TEST_F(SnmpTest, WalkGoesUpAndShowsEveryRow) {
  ASSERT_TRUE(Start()) << Log();
  // A refused SET on a port the instance lacks leaves a hidden row behind.
  const uint16_t unknown = static_cast<uint16_t>(FreePort());
  EXPECT_NE(Set(Eng(3, unknown), "i", "1000"), 0);

  std::string out;
  ASSERT_EQ(m_agents.Run("snmpwalk -v2c -c public", kE3, out), 0) << out;
  std::vector<std::string> lines = gx::engine::test::Lines(out);
  ASSERT_EQ(lines.size(), 4u + 62u + 48u * 3u) << out;
  std::vector<uint32_t> previous;
  for (const std::string& line : lines) {
    const std::vector<uint32_t> oid = Numbers(line.substr(0, line.find(' ')));
    EXPECT_LT(previous, oid) << line;
    previous = oid;
    EXPECT_EQ(line.find(kE3 + ".21.1.1."), std::string::npos) << "basEngTesPort is not accessible: " << line;
    EXPECT_EQ(line.find(kE3 + ".22."), std::string::npos) << "trap variables are not walked: " << line;
    EXPECT_EQ(line.find("." + std::to_string(unknown) + " = "), std::string::npos) << "hidden: " << line;
  }
  EXPECT_EQ(lines[0].substr(0, lines[0].find(' ')), kE3 + ".1.0");
  EXPECT_EQ(lines[4], Tes(1) + " = INTEGER: " + std::to_string(PortOf(0)));

  // The values: each from its engine, or the row's own.
  struct Case {
    std::string oid, value;
  };
  const Case cases[] = {
      {Tes(2), "INTEGER: 100"},           // main engine's 11/10: 10 x 10 + 0
      {Tes(5), "Gauge32: 10"},            // main engine's statistic 18/10
      {Tes(29), "INTEGER: 301"},          // engine 1's 27/30: the first not of type 0
      {EngOf(13, 2), "Counter32: 2020"},  // engine 2's 11/20
      {EngOf(10, 1), "INTEGER: 101"},
      {EngOf(2, 1), "INTEGER: " + std::to_string(PortOf(1))},
      {EngOf(3, 1), "INTEGER: 3000"},
      {EngOf(4, 2), "INTEGER: 2"},
      {EngOf(5, 0), "STRING: \"txs\""},
      {EngOf(7, 0), "INTEGER: 1"},
      {kE3 + ".2.0", "INTEGER: " + std::to_string(g_tas.settings.maxRestarts)},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(c.oid), c.value) << c.oid;
  // Not there for a GET: the index column, a trap variable, a hidden row.
  for (const std::string& oid :
       {EngOf(1, 0), kE3 + ".22.1.4." + std::to_string(PortOf(0)) + "." + std::to_string(PortOf(0)), Eng(7, unknown),
        Tes(2) + "9"})
    EXPECT_NE(Get(oid).find("No Such"), std::string::npos) << oid << ": " << Get(oid);
}

TEST_F(SnmpTest, ReadsOfALostEngineFailAndGetStatsAgrees) {
  // Engine 2 answers every module command with a failure: it has none of
  // the values, and a walk passes over them.
  ASSERT_TRUE(Start({{"EngineMaxRestarts", 0}}, {"", "", "fail-module"})) << Log();
  const auto began = std::chrono::steady_clock::now();
  const std::string total = EngOf(13, 1);
  EXPECT_EQ(Get(total), "Counter32: 1020");
  EXPECT_NE(Get(EngOf(13, 2)).find("No Such Instance"), std::string::npos);
  std::string out;
  EXPECT_EQ(m_agents.Run("snmpwalk -v2c -c public", kE3 + ".21.1.13", out), 0);
  const std::string zero = EngOf(13, 0) + " = Counter32: 20\n", one = total + " = Counter32: 1020\n";
  EXPECT_EQ(out, PortOf(0) < PortOf(1) ? zero + one : one + zero) << "in port order";
  EXPECT_EQ(Count({Id(MSG_TAS_SNMP_NO_STATISTIC)}), 0u) << "a value an engine lacks is no failure";
  // The engine is asked for each value it lacks once while its answer
  // stands (5 s), however many walks pass it: once when the walks end
  // within that, as they do on an idle machine; a loaded one may take
  // longer, and each further 5 s may ask again.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(m_agents.Run("snmpbulkwalk -v2c -c public", kE3 + ".21", out), 0);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
  const std::vector<std::string> asked = Received(2, 140);
  std::map<std::string, size_t> times;
  for (const std::string& value : asked) ++times[value];
  const size_t most = 1 + static_cast<size_t>(took / std::chrono::seconds(5));
  for (const auto& [value, n] : times)
    EXPECT_LE(n, most) << value << " was asked " << n << " times in the " << took.count()
                       << " ms of the reads; the engine's answer that it lacks it stands 5 s";
  EXPECT_LE(times.size(), 40u);
  // Read just before the loss, so that the value would still stand when
  // the engine is found gone.
  EXPECT_EQ(Get(total), "Counter32: 1020");
  ::kill(-Engine(1)->LaunchPid(), SIGKILL);
  ASSERT_TRUE(WaitFor([&] { return !Engine(1)->Connected(); }, 10s));
  const std::string lost = Get(total);
  EXPECT_EQ(lost.find("Counter32"), std::string::npos) << "a failing read is no value: " << lost;
  // The others answer on, and say what GETSTATS of module 11 says.
  EXPECT_EQ(Get(EngOf(13, 0)), "Counter32: 20");
  uint32_t value = 0;
  ASSERT_EQ(Engine(0)->GetStatistics(11, 20, value), GX_OK);
  EXPECT_EQ(Get(EngOf(13, 0)), "Counter32: " + std::to_string(value));
}

TEST_F(SnmpTest, AWalkShowsTheSameRowsWhenItRunsAgain) {
  // Engine 1 has its settings but no statistics: its statistic 11/10
  // (basEngReqRate) is missing, its setting 11/10 (basEngMinThread) is not.
  ASSERT_TRUE(Start({}, {"", "fail-stats", ""})) << Log();
  std::string first, second;
  ASSERT_EQ(m_agents.Run("snmpwalk -v2c -c public", kE3 + ".21", first), 0) << first;
  ASSERT_EQ(m_agents.Run("snmpwalk -v2c -c public", kE3 + ".21", second), 0) << second;
  EXPECT_EQ(first, second);
  EXPECT_NE(first.find(EngOf(10, 1) + " = INTEGER: 101"), std::string::npos) << first;
  EXPECT_EQ(first.find(EngOf(12, 1) + " = "), std::string::npos) << first;
  EXPECT_NE(second.find(EngOf(10, 1) + " = INTEGER: 101"), std::string::npos) << second;
}

TEST_F(SnmpTest, ARowsCountersAreAskedTogetherAndStandAShortWhile) {
  ASSERT_TRUE(Start()) << Log();
  // Each counter is asked alone the first time (module 11's 10 and 20).
  EXPECT_EQ(Get(EngOf(13, 1)), "Counter32: 1020");
  EXPECT_EQ(Get(EngOf(12, 1)), "Gauge32: 1010");
  ASSERT_TRUE(WaitFor([&] { return Received(1, 140).size() == 2; }, 5s)) << Received(1, 140).size();
  // Later, one request for both; the second value of it stands.
  std::this_thread::sleep_for(400ms);
  std::string out;
  EXPECT_EQ(m_agents.Run("snmpget -v2c -c public", EngOf(12, 1) + " " + EngOf(13, 1), out), 0) << out;
  EXPECT_NE(out.find("Gauge32: 1010"), std::string::npos) << out;
  EXPECT_NE(out.find("Counter32: 1020"), std::string::npos) << out;
  ASSERT_TRUE(WaitFor([&] { return Received(1, 140).size() == 3; }, 5s)) << Received(1, 140).size();
  std::this_thread::sleep_for(100ms);
  ASSERT_EQ(Received(1, 140).size(), 3u);
  EXPECT_TRUE(Received(1, 140).at(2).ends_with("0002000a0014")) << Received(1, 140).at(2);
  // A SET of the row drops them: the next read asks again.
  EXPECT_EQ(m_agents.Run("snmpget -v2c -c public", EngOf(13, 1), out), 0) << out;
  EXPECT_EQ(Set(EngOf(10, 1), "i", "8"), 0);
  EXPECT_EQ(Get(EngOf(13, 1)), "Counter32: 1020");
  EXPECT_TRUE(WaitFor([&] { return Received(1, 140).size() >= 4; }, 5s)) << Received(1, 140).size();
  // So does the time: a read after it asks again.
  const size_t asked = Received(1, 140).size();
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(Get(EngOf(13, 1)), "Counter32: 1020");
  EXPECT_TRUE(WaitFor([&] { return Received(1, 140).size() == asked + 1; }, 5s)) << Received(1, 140).size();
}

TEST_F(SnmpTest, SetsReachTheirEnginesAndBadOnesAreRefused) {
  ASSERT_TRUE(Start()) << Log();
  // A scalar: running at once and stored below Admin.
  EXPECT_EQ(Set(kE3 + ".2.0", "i", "4"), 0);
  EXPECT_TRUE(WaitFor([&] { return ReadSetting(g_tas.settings.maxRestarts) == 4; }, 5s));
  unsigned long stored = 0;
  GXGDSGetKeyValueLong(g_tas.keyAdmin.get(), "EngineMaxRestarts", &stored);
  EXPECT_EQ(stored, 4u);

  // basTesMinThread 512 reaches every engine: 11/10, tag 40, 512.
  EXPECT_EQ(Set(Tes(2), "i", "512"), 0);
  for (unsigned n = 0; n < 3; ++n) {
    EXPECT_TRUE(WaitFor([&] { return Received(n, 100).size() == 1; }, 5s)) << n;
    EXPECT_TRUE(Received(n, 100).at(0).ends_with("000a000100000a2800000200")) << Received(n, 100).at(0);
  }
  // basTesODBCCacheMaxConns: only the first engine not of type 0 (27/30).
  EXPECT_EQ(Set(Tes(29), "i", "7"), 0);
  EXPECT_TRUE(WaitFor([&] { return Received(1, 100).size() == 2; }, 5s));
  EXPECT_NE(Received(1, 100).at(1).find("001b3c"), std::string::npos) << Received(1, 100).at(1);
  EXPECT_TRUE(Received(1, 100).at(1).ends_with("001e2800000007"));

  // Refused before anything reaches an engine.
  struct Case {
    std::string oid, type, value;
  };
  const Case refused[] = {
      {Tes(2), "i", "0"},       {Tes(2), "i", "513"},    {Tes(9), "i", "101"},     {Tes(2), "s", "text"},
      {Tes(5), "u", "1"},       {Tes(1), "i", "1"},      {kE3 + ".3.0", "i", "2"}, {kE3 + ".1.0", "i", "-1"},
      {EngOf(2, 1), "i", "5"},  {EngOf(3, 1), "i", "0"}, {EngOf(6, 1), "i", "2"},  {EngOf(13, 1), "c", "1"},
      {EngOf(7, 1), "i", "7"},  {EngOf(7, 1), "i", "3"}, {EngOf(7, 1), "i", "4"},  {EngOf(7, 1), "i", "5"},
      {Tes(2) + "1", "i", "5"},
      // The engine's own thread columns take basTesMaxThread's 1..512, and
      // a writable count no negative number.
      {EngOf(10, 1), "i", "0"}, {EngOf(10, 1), "i", "513"}, {EngOf(11, 1), "i", "2147483647"},
      {Tes(29), "i", "-1"},
  };
  for (const Case& c : refused) EXPECT_NE(Set(c.oid, c.type, c.value), 0) << c.oid << " " << c.value;
  std::this_thread::sleep_for(300ms);
  for (unsigned n = 0; n < 3; ++n) EXPECT_EQ(Received(n, 100).size(), n == 1 ? 2u : 1u) << n;
  EXPECT_EQ(ReadSetting(g_tas.settings.autoStart), 1u);
  EXPECT_EQ(Count({Id(MSG_TAS_SNMP_ROW_EXISTS)}), 1u) << Log();
}

TEST_F(SnmpTest, AnEngineRowIsMadeAddedDisabledAndRemoved) {
  // A Java engine gets a transaction log volume.
  std::ofstream(m_dir.File("bin/logVol")) << "volume template";
  ASSERT_TRUE(Start({}, {"", "", ""},
                    "[" + std::string(kRoot) + "\\CCS0\\TXNMGR]\nDirectoryRoot = \"" + m_dir.File("txn") + "\"\n"))
      << Log();
  const uint16_t port = static_cast<uint16_t>(FreePort());
  const std::string status = Eng(7, port);
  EXPECT_NE(Set(Eng(3, port), "i", "1000"), 0) << "a hidden row takes no type";
  EXPECT_EQ(Set(status, "i", "5"), 0);
  EXPECT_EQ(Get(status), "INTEGER: 3");
  EXPECT_NE(Set(Eng(3, port), "i", "7"), 0) << "no kind of engine";
  EXPECT_EQ(Set(Eng(3, port), "i", "1000"), 0);
  EXPECT_EQ(Get(Eng(3, port)), "INTEGER: 1000");
  EXPECT_EQ(Set(status, "i", "1"), 0);
  // The instance added and started it; its own registration fills the row.
  EXPECT_TRUE(WaitFor([&] { return Get(Eng(5, port)) == "STRING: \"tjs\""; }, 30s)) << Log();
  EXPECT_EQ(Get(Eng(4, port)), "INTEGER: 3");
  GXPtr<GXEng> added = Engine(3);
  ASSERT_TRUE(added);
  EXPECT_EQ(added->Port(), port);
  EXPECT_EQ(added->Type(), 1000u);
  EXPECT_TRUE(WaitFor([&] { return added->Connected(); }, 30s));

  EXPECT_NE(Set(status, "i", "1"), 0) << "enabled already";
  EXPECT_NE(Set(Eng(3, port), "i", "0"), 0) << "the type of a running engine";
  // The instance's main engine is never removed, and its row stays.
  EXPECT_NE(Set(EngOf(7, 0), "i", "6"), 0);
  EXPECT_EQ(Get(EngOf(7, 0)), "INTEGER: 1");

  GXPtr<GXEng> one = Engine(1);
  ASSERT_TRUE(one);
  EXPECT_EQ(Set(EngOf(7, 1), "i", "2"), 0);
  EXPECT_TRUE(WaitFor([&] { return !one->Enabled(); }, 10s));
  EXPECT_EQ(Get(EngOf(7, 1)), "INTEGER: 2");
  EXPECT_EQ(Set(EngOf(7, 1), "i", "1"), 0);
  EXPECT_TRUE(WaitFor([&] { return one->Enabled(); }, 10s));

  EXPECT_EQ(Set(status, "i", "6"), 0);
  EXPECT_TRUE(WaitFor([&] { return !Engine(3); }, 30s));
  EXPECT_NE(Get(status).find("No Such"), std::string::npos);
}

TEST_F(SnmpTest, TheServersOwnStopSendsTheStopTrapOfEachEngine) {
  ASSERT_TRUE(Start()) << Log();
  for (unsigned n = 0; n < 3; ++n) ASSERT_TRUE(TrapSeen(PortOf(n), 0)) << n << "\n" << m_agents.TrapLog();
  // What the server's shutdown does before the subagent ends.
  pSnmpSubAgent->TrapShutdown();
  for (unsigned n = 0; n < 3; ++n) EXPECT_TRUE(TrapSeen(PortOf(n), 1)) << n << "\n" << m_agents.TrapLog();
}

TEST_F(SnmpTest, StatusTrapsOfStartStopLossAndLastRestart) {
  ASSERT_TRUE(Start({{"EngineMaxRestarts", 0}})) << Log();
  for (unsigned n = 0; n < 3; ++n) EXPECT_TRUE(TrapSeen(PortOf(n), 0)) << n << "\n" << m_agents.TrapLog();
  const std::string log = m_agents.TrapLog();
  EXPECT_NE(log.find(kE3 + ".22.1.1." + std::to_string(PortOf(0)) + "." + std::to_string(PortOf(2)) +
                     " = IpAddress: 127.0.0.1"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(kE3 + ".22.1 Enterprise Specific Trap (0)"), std::string::npos) << log;

  char text[64];
  Engine(2)->RunStatus(kRunStop, text, sizeof text);
  EXPECT_TRUE(TrapSeen(PortOf(2), 1)) << m_agents.TrapLog();
  EXPECT_EQ(Get(EngOf(7, 2)), "INTEGER: 1") << "a stopped engine keeps its row";

  // EngineMaxRestarts 0: the first crash is past the limit.
  ::kill(-Engine(1)->LaunchPid(), SIGKILL);
  EXPECT_TRUE(TrapSeen(PortOf(1), 2)) << m_agents.TrapLog();
  EXPECT_TRUE(TrapSeen(PortOf(1), 3)) << m_agents.TrapLog();
}

TEST_F(SnmpTest, ASlowEngineAnswersGenErrAndTheSessionLivesOn) {
  ASSERT_TRUE(Start({{"SnmpEngineTimeoutMs", 300}}, {"", "stall-stats", ""})) << Log();
  const auto before = std::chrono::steady_clock::now();
  const std::string slow = Get(EngOf(13, 1));
  EXPECT_EQ(slow.find("Counter32"), std::string::npos) << slow;
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2500ms);
  EXPECT_EQ(Get(EngOf(13, 2)), "Counter32: 2020");
  EXPECT_TRUE(pSnmpSubAgent->Connected());
}

TEST_F(SnmpTest, TheSessionOpensLateAndAgainAfterTheMasterAgentRestarts) {
  m_agents.StopSnmpd();
  // The identity and password of a peer, the password stored in the form
  // tasctl encipher prints.
  m_adminTexts = {{"SmuxIdentity", "1.3.6.1.4.1.32473.3"}};
  m_subagentFirst = false;
  ASSERT_TRUE(Start({{"SnmpConnectInterval", 1}})) << Log();
  std::string stored;
  {
    FILE* tool = popen(("TASCTL_SECRET=secret " + std::string(TASCTL_PATH) + " encipher").c_str(), "r");
    ASSERT_NE(tool, nullptr);
    char line[512] = {};
    if (fgets(line, sizeof line, tool)) stored = line;
    ASSERT_EQ(pclose(tool), 0);
  }
  while (!stored.empty() && stored.back() == '\n') stored.pop_back();
  ASSERT_EQ(stored.rfind("v1:", 0), 0u) << stored;
  char clear[gx::conn::kStoredSecretArea] = {};
  ASSERT_EQ(tavodecipherstring(stored.c_str(), clear, sizeof clear), GX_OK);
  EXPECT_STREQ(clear, "secret");
  g_tas.settings.smuxPassword = stored;
  ASSERT_TRUE(StartSnmpSubAgent());
  EXPECT_FALSE(pSnmpSubAgent->Connected());
  ASSERT_EQ(pSnmpSubAgent->Startup(), GX_OK);
  const unsigned sessions = pSnmpSubAgent->Sessions();

  std::string error;
  ASSERT_TRUE(m_agents.StartSnmpd(error)) << error;
  ASSERT_TRUE(Registered(3, 60s)) << Log() << m_agents.SnmpdLog();
  EXPECT_EQ(pSnmpSubAgent->Sessions(), sessions + 1);
  EXPECT_EQ(Get(EngOf(4, 2)), "INTEGER: 2");
  EXPECT_EQ(Log().find("secret"), std::string::npos);

  m_agents.StopSnmpd();
  ASSERT_TRUE(m_agents.StartSnmpd(error)) << error;
  EXPECT_TRUE(WaitFor([&] { return pSnmpSubAgent->Sessions() == sessions + 2; }, 60s)) << Log() << m_agents.SnmpdLog();
  EXPECT_TRUE(WaitFor([&] { return Get(EngOf(4, 2)) == "INTEGER: 2"; }, 10s));
  EXPECT_EQ(Count({Id(MSG_TAS_SNMP_ENDED)}), 1u);
  g_tas.settings.smuxPassword.clear();
}

TEST_F(SnmpTest, WithoutRetriesOrWhenDisabledThereIsNoSession) {
  m_agents.StopSnmpd();
  m_subagentFirst = false;
  ASSERT_TRUE(Start({{"SnmpConnectInterval", 0}})) << Log();
  ASSERT_TRUE(StartSnmpSubAgent());
  ASSERT_EQ(pSnmpSubAgent->Startup(), GX_OK);
  std::string error;
  ASSERT_TRUE(m_agents.StartSnmpd(error)) << error;
  std::this_thread::sleep_for(2500ms);
  EXPECT_FALSE(pSnmpSubAgent->Connected());
  EXPECT_EQ(Count({Id(MSG_TAS_SNMP_NO_MASTER)}), 1u) << Log();

  g_tas.settings.disableSnmp = 1;
  EXPECT_FALSE(StartSnmpSubAgent());
  g_tas.settings.disableSnmp = 0;
  EXPECT_FALSE(pSnmpSubAgent->Connected());
}

}  // namespace
}  // namespace gx::tas::test
