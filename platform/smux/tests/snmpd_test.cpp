// The kit against net-snmp's snmpd: the test MIB registered as an SMUX
// subagent and queried with the real clients.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>
#include <thread>

#include "snmp_agents.h"
#include "subagent.h"

namespace smuxtest {
namespace {

const std::string kGroup = ".1.3.6.1.4.1.32473.9";
const std::string kLevel = kGroup + ".1.0";
const std::string kLabel = kGroup + ".2.0";
const std::string kValue = kGroup + ".5.1.2";   // .row
const std::string kName = kGroup + ".5.1.3";

// The walk of the test MIB as snmpwalk prints it.
const char* const kWalk =
    ".1.3.6.1.4.1.32473.9.1.0 = INTEGER: 7\n"
    ".1.3.6.1.4.1.32473.9.2.0 = STRING: \"kit\"\n"
    ".1.3.6.1.4.1.32473.9.5.1.2.10 = INTEGER: 100\n"
    ".1.3.6.1.4.1.32473.9.5.1.2.20 = INTEGER: 200\n"
    ".1.3.6.1.4.1.32473.9.5.1.2.30 = INTEGER: 300\n"
    ".1.3.6.1.4.1.32473.9.5.1.3.10 = STRING: \"ten\"\n"
    ".1.3.6.1.4.1.32473.9.5.1.3.20 = STRING: \"twenty\"\n"
    ".1.3.6.1.4.1.32473.9.5.1.3.30 = STRING: \"thirty\"\n";

template <typename Condition>
bool Eventually(Condition condition, int timeout_ms = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class SnmpdTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    agents = new SnmpAgents;
    std::string error;
    started = agents->Start(error);
    if (!started) std::fprintf(stderr, "%s\n", error.c_str());
  }
  static void TearDownTestSuite() {
    delete agents;
    agents = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(started);
    sub = std::make_unique<Subagent>(agents->smux_port);
    ASSERT_TRUE(sub->Open()) << agents->SnmpdLog();
    sub->StartPolling();
  }
  int Run(const std::string& tool, const std::string& args, std::string& out) {
    return agents->Run(tool, args, out);
  }
  // snmpset with the write community; its exit status.
  int Set(const std::string& args, std::string& out) { return Run("snmpset -v2c -c private", args, out); }

  static SnmpAgents* agents;
  static bool started;
  std::unique_ptr<Subagent> sub;
};
SnmpAgents* SnmpdTest::agents = nullptr;
bool SnmpdTest::started = false;

TEST_F(SnmpdTest, GetOfAScalarAndATableCell) {
  std::string out;
  EXPECT_EQ(Run("snmpget -v2c -c public", kLevel + " " + kValue + ".20 " + kName + ".30", out), 0) << out;
  EXPECT_EQ(out,
            kLevel + " = INTEGER: 7\n" + kValue + ".20 = INTEGER: 200\n" + kName + ".30 = STRING: \"thirty\"\n");

  // Unknown instances: a row that does not exist, a scalar instance other
  // than .0, an index of the wrong length, an object the group lacks.
  for (const std::string& oid : {kValue + ".40", kGroup + ".1.1", kValue + ".10.1", kGroup + ".5.1.9.10"}) {
    Run("snmpget -v2c -c public", oid, out);
    EXPECT_NE(out.find("No Such"), std::string::npos) << oid << ": " << out;
  }
  // SNMPv1 sees the subagent's own answer: noSuchName.
  EXPECT_NE(Run("snmpget -v1 -c public", kValue + ".40", out), 0);
  EXPECT_NE(out.find("noSuchName"), std::string::npos) << out;
}

TEST_F(SnmpdTest, WalksGiveIncreasingOidsAndEnd) {
  std::string out;
  EXPECT_EQ(Run("snmpwalk -v2c -c public", kGroup, out), 0) << out;
  EXPECT_EQ(out, kWalk);
  EXPECT_EQ(Run("snmpbulkwalk -v2c -c public", kGroup, out), 0) << out;
  EXPECT_EQ(out, kWalk);
  // From inside the table, and from an index that is not a row.
  EXPECT_EQ(Run("snmpgetnext -v2c -c public", kValue + ".15 " + kValue + ".30 " + kGroup + ".5", out), 0);
  EXPECT_EQ(out, kValue + ".20 = INTEGER: 200\n" + kName + ".10 = STRING: \"ten\"\n" + kValue +
                     ".10 = INTEGER: 100\n");
}

TEST_F(SnmpdTest, SetIsAppliedOnceAfterTheCommit) {
  std::string out;
  EXPECT_EQ(Set(kLevel + " i 42 " + kValue + ".10 i 5", out), 0) << out;
  EXPECT_TRUE(Eventually([&] { return sub->mib.level == 42 && sub->mib.rows.at(10).value == 5; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(sub->mib.level_sets, 1);
  EXPECT_EQ(sub->mib.rows.at(10).sets, 1);
  EXPECT_EQ(Run("snmpget -v2c -c public", kLevel, out), 0);
  EXPECT_EQ(out, kLevel + " = INTEGER: 42\n");
}

TEST_F(SnmpdTest, RefusedSetsApplyNothing) {
  struct Case {
    std::string args;
    std::string reason;
  };
  const Case cases[] = {
      {kLevel + " i 101", "badValue"},                       // out of 0..100
      {kLevel + " i 50 " + kValue + ".10 i 13", "badValue"}, // the row's test refuses 13
      {kValue + ".20 i 99", "badValue"},                     // a test status SNMPv1 lacks
      {kLevel + " s text", "badValue"},                      // wrong type
      {kLabel + " s x", "noSuchName"},                       // read-only
      {kValue + ".40 i 1", "noSuchName"},                    // no such row
      {kGroup + ".7.0 i 1", "noSuchName"},                   // no such object
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_NE(Set(c.args, out), 0) << c.args;
    EXPECT_NE(out.find(c.reason), std::string::npos) << c.args << ": " << out;
  }
  // A later good SET commits only itself: nothing refused was kept.
  std::string out;
  EXPECT_EQ(Set(kValue + ".30 i 31", out), 0) << out;
  EXPECT_TRUE(Eventually([&] { return sub->mib.rows.at(30).sets == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(sub->mib.level, 7);
  EXPECT_EQ(sub->mib.level_sets, 0);
  EXPECT_EQ(sub->mib.rows.at(10).sets, 0);
  EXPECT_EQ(sub->mib.rows.at(20).sets, 0);
}

TEST_F(SnmpdTest, TrapReachesTheTrapReceiver) {
  const size_t from = agents->TrapLog().size();
  sub->mib.trap_row = 20;
  ASSERT_EQ(mgmt_trap(sub->session, &sub->mib.trap), 0);
  ASSERT_TRUE(agents->WaitForLog("trapd", kName + ".20", 5000, from)) << agents->TrapLog();
  const std::string log = agents->TrapLog().substr(from);
  EXPECT_NE(log.find(".1.3.6.1.4.1.32473 Enterprise Specific Trap (0)"), std::string::npos) << log;
  EXPECT_NE(log.find(kValue + ".20 = INTEGER: 200\t" + kName + ".20 = STRING: \"twenty\""), std::string::npos)
      << log;

  // A trap whose row cannot be located is not sent.
  sub->mib.trap_row = 40;
  EXPECT_NE(mgmt_trap(sub->session, &sub->mib.trap), 0);
}

std::mutex g_log_lock;
std::vector<std::string> g_log;
void Capture(const char* line) {
  std::lock_guard<std::mutex> hold(g_log_lock);
  g_log.emplace_back(line);
}

TEST_F(SnmpdTest, PasswordOfAPeer) {
  // Wrong passwords first, while nobody holds the identity: snmpd answers
  // the Open with a Close and the session ends.
  g_log.clear();
  mgmt_set_log(Capture);
  for (const char* password : {"wrong", ""}) {
    mgmt_session* s = mgmt_init_env(nullptr, "1.3.6.1.4.1.32473.3", "kit test", password, 0, agents->smux_port);
    if (s) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      int r = 0;
      while (r >= 0 && std::chrono::steady_clock::now() < deadline) r = mgmt_poll(s, 100);
      EXPECT_LT(r, 0) << "password \"" << password << "\"";
      EXPECT_EQ(mgmt_new_instance(s, &sub->mib.scalars, &sub->mib), nullptr);
      mgmt_term_env(s);
    }
  }
  {
    std::lock_guard<std::mutex> hold(g_log_lock);
    mgmt_set_log(nullptr);
    ASSERT_EQ(g_log.size(), 2u);
    for (const std::string& line : g_log)  // authenticationFailure
      EXPECT_NE(line.find("a Close from the master agent (reason 5)"), std::string::npos) << line;
  }
  // The right one: the session serves a group of its own (the test MIB is
  // the fixture's already), made before the subagent and so dropped after it.
  mgmt_group other = sub->mib.scalars;
  other.base = {1, 3, 6, 1, 4, 1, 32473, 10};
  Subagent right(agents->smux_port, "1.3.6.1.4.1.32473.3", "secret");
  ASSERT_TRUE(right.Open({&other})) << agents->SnmpdLog();
  right.StartPolling();
  std::string out;
  EXPECT_EQ(Run("snmpget -v2c -c public", ".1.3.6.1.4.1.32473.10.1.0", out), 0);
  EXPECT_EQ(out, ".1.3.6.1.4.1.32473.10.1.0 = INTEGER: 7\n");
}

TEST(SnmpdStop, PollEndsWhenSnmpdStops) {
  SnmpAgents agents;
  std::string error;
  ASSERT_TRUE(agents.Start(error)) << error;
  Subagent sub(agents.smux_port);
  ASSERT_TRUE(sub.Open());
  EXPECT_EQ(mgmt_poll(sub.session, 50), 0);
  agents.StopSnmpd();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int r = 0;
  while (r >= 0 && std::chrono::steady_clock::now() < deadline) r = mgmt_poll(sub.session, 100);
  EXPECT_LT(r, 0);
  EXPECT_LT(mgmt_poll(sub.session, 0), 0);
  EXPECT_NE(mgmt_trap(sub.session, &sub.mib.trap), 0);
  EXPECT_EQ(mgmt_new_instance(sub.session, &sub.mib.scalars, &sub.mib), nullptr);
}

TEST(SnmpdStop, NoMasterAgentGivesNoSession) {
  EXPECT_EQ(mgmt_init_env("127.0.0.1", nullptr, "kit test", nullptr, 0, FreePort()), nullptr);
}

}  // namespace
}  // namespace smuxtest
