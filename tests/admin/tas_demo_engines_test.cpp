// The demo's two engines (gxengine as txs and tcs) under the administration
// server's objects: how they are launched, and engine 1 killed from outside
// coming back and rendering /Orders again; engine 1 disabled and enabled
// by RUNSTATUSENG, seen on /Orders; the engines' counters through SNMP.
#include <sqlite3.h>

#include "example_conf.h"
#include "snmp_agents.h"
#include "snmp_subagent.h"
#include "http_test_client.h"
#include "tas_engines_support.h"
#include "tas_requests_support.h"

namespace gx::tas::test {
namespace {

// Each test builds a configuration text from Common and ExampleConf and hands it to Activate, then
// checks the running engines from outside: by log file, /proc, HTTP, administration request or
// SNMP. TearDown is the base class's, so a test that stops early still gets its engines shut down.
class DemoEnginesTest : public TasEnginesTest {
 protected:
  void SetUp() override {
    // The base SetUp creates the bin directory that Engines puts its links into, so it has to run
    // first.
    TasEnginesTest::SetUp();
    Engines(std::string(GX_ENGINE_BIN_DIR) + "/gxengine");
    // The database and the data source "demo", as scripts/demo makes them.
    sqlite3* db = nullptr;
    // The directory belongs to this test alone, so the open creates an empty file and the script's
    // tables cannot collide with those of an earlier run.
    ASSERT_EQ(sqlite3_open(m_dir.File("orders.db").c_str(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db, ReadFile(std::string(GX_EXAMPLE_DIR) + "/data/orders.sql").c_str(), nullptr,
                                nullptr, nullptr);
    // The result is checked only after the close, so a failing script does not leave the handle
    // open.
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK);
    std::ofstream(m_dir.File("odbcinst.ini"))
        << "[SQLite3]\nDriver = /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
    // NoCreat keeps the driver from creating a missing database, so a wrong path shows up as an
    // error and not as an empty order list.
    std::ofstream(m_dir.File("odbc.ini"))
        << "[demo]\nDriver = SQLite3\nDatabase = " << m_dir.File("orders.db") << "\nNoCreat = 1\n";
    // ODBCSYSINI names the directory that holds odbcinst.ini, while ODBCINI names the file itself.
    // Both have to be in the environment before Activate starts the engines.
    setenv("ODBCSYSINI", m_dir.Path().c_str(), 1);
    setenv("ODBCINI", m_dir.File("odbc.ini").c_str(), 1);
  }

  // The front door's HTTP port from engine 0's log.
  uint16_t HttpPort() {
    // 0 means that no port was found. It is also what the caller gets after 30 seconds without the
    // log line, so callers check for it before they connect.
    uint16_t port = 0;
    WaitFor(
        [&] {
          const auto log = gx::engine::test::Lines(ReadFile(m_dir.File("engine0.log")));
          const int at = gx::engine::test::LineWith(log, {"0x80400014", " port "});
          // The last " port " in the line counts, and 6 is the length of that text: a line ending
          // in " port 8080" gives 8080.
          if (at >= 0) port = static_cast<uint16_t>(std::stoul(log[at].substr(log[at].rfind(" port ") + 6)));
          return port != 0;
        },
        30s);
    return port;
  }
  // /Orders until engine 1 renders it (engine 0 renders it itself while
  // engine 1 is out of its binder), or with `one` false until engine 1
  // does not.
  bool RenderedByEngineOne(uint16_t port, std::string* body, bool one = true) {
    // Status 200 is required whichever way `one` is set, so an error page is not taken for a page
    // rendered by engine 0. After a timeout `body` holds the last page read, which the tests
    // print.
    return WaitFor(
        [&] {
          // A new client for each attempt keeps a connection that failed or was closed from
          // spoiling the next one.
          gx::engine::test::TestHttpClient client(port);
          client.Send(gx::engine::test::HttpRequestText("GET", "/Orders"));
          auto page = client.Read();
          *body = page.body;
          return page.status == 200 &&
                 (page.body.find("Rendered by engine 1 (ID 3000).") != std::string::npos) == one;
        },
        30s);
  }
  // In /proc the arguments each end with a NUL, the last one too, so the text returned ends with a
  // space: "txs -cset CCS0 -eng 0 ". Comparisons must include that space.
  static std::string CommandLine(pid_t pid) {
    std::string text = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
    for (char& c : text)
      if (c == '\0') c = ' ';
    return text;
  }
};

TEST_F(DemoEnginesTest, EnginesAreLaunchedWatchedAndRestartedAfterAKill) {
  // HttpPort reads engine0.log in this directory, so the first path here has to keep that name.
  gx::example::test::ExampleSettings settings{m_dir.File("engine0.log"), m_dir.File("engine1.log"), FreePort(),
                                              FreePort()};
  ASSERT_TRUE(Activate(Common({}) + gx::example::test::ExampleConf(settings))) << Log();
  GXPtr<GXEng> front = Engine(0), orders = Engine(1);
  ASSERT_TRUE(front && orders);
  ASSERT_TRUE(front->Connected() && orders->Connected()) << Log();
  struct Launched {
    GXEng* engine;
    const char* exe;
  };
  for (const Launched& l : {Launched{front.get(), "txs"}, Launched{orders.get(), "tcs"}}) {
    const pid_t pid = l.engine->LaunchPid();
    const std::string number = std::to_string(l.engine->Number());
    EXPECT_EQ(CommandLine(pid), std::string(l.exe) + " -cset CCS0 -eng " + number + " ");
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd").string(), m_dir.Path())
        << "BasePath";
    // Field 3 after the command is the process group. When it equals the pid the engine leads its
    // own group, which is what the clean-up in the base class relies on when it kills by group.
    EXPECT_EQ(StatField(pid, 3), pid) << "a process group of its own";
    struct stat st {};
    EXPECT_EQ(::stat((m_dir.File("logs/") + l.exe + "_" + number + "_CCS0").c_str(), &st), 0) << l.exe;
    EXPECT_EQ(st.st_mode & 0777, 0640u);
  }
  const uint16_t port = HttpPort();
  ASSERT_NE(port, 0) << ReadFile(m_dir.File("engine0.log"));
  std::string body;
  EXPECT_TRUE(RenderedByEngineOne(port, &body)) << body;

  const pid_t before = orders->LaunchPid();
  ::kill(before, SIGKILL);
  // A changed pid is required as well as a connection, because straight after the kill the object
  // may still report the connection of the dead process.
  ASSERT_TRUE(WaitFor([&] { return orders->Connected() && orders->LaunchPid() != before; }, 60s)) << Log();
  EXPECT_EQ(orders->RestartCount(), 1u);
  EXPECT_FALSE(Alive(before));
  EXPECT_TRUE(RenderedByEngineOne(port, &body)) << body;
  // The new process has to be under watch again, or a second death would go unnoticed.
  EXPECT_TRUE(WaitFor([&] { return g_tas.monitor->Watches(orders.get()); }, 10s));

  // The stop at the end is answered: nothing is killed.
  const pid_t frontPid = front->LaunchPid(), ordersPid = orders->LaunchPid();
  // Shutting down here lets the test examine the log of the stop. The call in TearDown then
  // returns at once, since m_active is already false.
  Shut();
  EXPECT_FALSE(Alive(frontPid));
  EXPECT_FALSE(Alive(ordersPid));
  // Two orderly stops are the two engines running at the end. The one ending by signal is the
  // earlier kill, so a second would mean that the shutdown had to use force.
  EXPECT_EQ(Count({Id(MSG_TAS_ENGINE_STOPPED)}), 2u) << Log();
  EXPECT_EQ(Count({Id(MSG_TAS_ENGINE_ENDED_SIGNAL)}), 1u) << "only the engine the test killed\n" << Log();
}

TEST_F(DemoEnginesTest, ADisabledEngineRunsOnWithoutWorkUntilEnabled) {
  gx::example::test::ExampleSettings settings{m_dir.File("engine0.log"), m_dir.File("engine1.log"), FreePort(),
                                              FreePort()};
  ASSERT_TRUE(Activate(Common({}) + gx::example::test::ExampleConf(settings))) << Log();
  GXPtr<GXEng> orders = Engine(1);
  ASSERT_TRUE(orders && orders->Connected()) << Log();
  const uint16_t port = HttpPort();
  std::string body;
  ASSERT_TRUE(RenderedByEngineOne(port, &body)) << body;
  const pid_t pid = orders->LaunchPid();
  // An instance is named by its address and main port, four bytes each, in the requests below.
  const std::vector<uint8_t> id = Payload().u32(Instance()->MainAddress()).u32(Instance()->MainPort());
  // The request names one engine, number 1. Anything but exactly one text in the reply gives an
  // empty string, which makes the comparison with the expected message fail.
  auto run = [&](uint8_t operation) {
    uint16_t count = 0;
    const std::vector<std::string> texts =
        CountedTexts(CallAdmin(70, Payload().u8(operation).bytes(id).u16(1).u16(1)).data, &count);
    return texts.size() == 1 ? texts[0] : std::string();
  };
  EXPECT_EQ(run(kRunDisable), GXMsgText(g_tas.msgDB.get(), MSG_TAS_TEXT_DISABLED));
  EXPECT_TRUE(RenderedByEngineOne(port, &body, false)) << "engine 0 renders it\n" << body;
  EXPECT_EQ(run(kRunStatusOnly), GXMsgText(g_tas.msgDB.get(), MSG_TAS_TEXT_STATUS_DISABLED));
  EXPECT_TRUE(Alive(pid) && orders->Connected()) << "it runs on";
  EXPECT_EQ(run(kRunEnable), GXMsgText(g_tas.msgDB.get(), MSG_TAS_TEXT_ENABLED));
  EXPECT_TRUE(RenderedByEngineOne(port, &body)) << body;
  // The same pid as at the start shows that disabling and enabling did not restart the process.
  EXPECT_EQ(orders->LaunchPid(), pid);
}

TEST_F(DemoEnginesTest, StatisticsOfThreeEngines) {
  gx::example::test::ExampleSettings settings{m_dir.File("engine0.log"), m_dir.File("engine1.log"), FreePort(),
                                              FreePort()};
  // A third engine beside the demo's two, a C++ engine as engine 1 is.
  std::ostringstream third;
  const std::string engine2 = std::string(kRoot) + "\\CCS0\\ENG\\2";
  third << "[" << engine2 << "]\nHost = \"127.0.0.1\"\nPort = " << FreePort() << "\nID = 3000\nDisable = 0\n"
        << "[" << engine2 << "\\HTTP]\nEnabled = 0\n[" << engine2 << "\\ENGINE]\nLogFile = \""
        << m_dir.File("engine2.log") << "\"\n";
  // The 2000 replaces the 200 that Common would set, which leaves time to question engine 2 after
  // its kill before a replacement is due.
  ASSERT_TRUE(Activate(Common({{"EngineRestartDelayMs", 2000}}) + gx::example::test::ExampleConf(settings) +
                       third.str()))
      << Log();
  for (unsigned n = 0; n < 3; ++n)
    ASSERT_TRUE(WaitFor([&] { return Engine(n) && Engine(n)->Connected(); }, 30s)) << n << Log();
  const uint16_t port = HttpPort();
  ASSERT_NE(port, 0);
  const int hits = 3;
  for (int i = 0; i < hits; ++i) {
    gx::engine::test::TestHttpClient client(port);
    client.Send(gx::engine::test::HttpRequestText("GET", "/Orders"));
    ASSERT_EQ(client.Read().status, 200);
  }
  // Requests created (module 11, statistic 20) of every engine, in engine
  // order, each part with the instance and the engine's number.
  const uint32_t address = Instance()->MainAddress(), main = Instance()->MainPort();
  const std::vector<uint8_t> id = Payload().u32(address).u32(main);
  const AdminReply reply = CallAdmin(140, Payload().u16(11).u8(40).bytes(id).u16(1).u16(20));
  ASSERT_EQ(reply.status, 0) << reply.text;
  // The reply is a two-byte count and 14 bytes per engine: address 4, main port 4, engine number
  // 2, value 4. Three engines make 2 + 42 = 44 bytes.
  ASSERT_EQ(reply.data.size(), 2u + 3 * 14) << Log();
  EXPECT_EQ(gx::be::get16(reply.data.data()), 3);
  for (unsigned n = 0; n < 3; ++n) {
    const uint8_t* part = reply.data.data() + 2 + 14 * n;
    EXPECT_EQ(gx::be::get32(part), address);
    EXPECT_EQ(gx::be::get32(part + 4), main);
    EXPECT_EQ(gx::be::get16(part + 8), n);
    // The pages were requested through engine 0's HTTP port, so only its count has a known lower
    // bound.
    if (n == 0) {
      EXPECT_GE(gx::be::get32(part + 10), static_cast<uint32_t>(hits));
    }
  }
  EXPECT_EQ(CallAdmin(140, Payload().u16(11).u8(20).bytes(id).u16(1).u16(20)).text,
            GXMsgText(g_tas.msgDB.get(), MSG_TAS_TARGET_CODE, 20ul, "GETSTATS"));
  uint32_t created = 0;
  EXPECT_EQ(Engine(0)->GetStatistics(11, 20, created), GX_OK);
  EXPECT_GE(created, static_cast<uint32_t>(hits));

  // Engine 2 killed: its statistic fails, the value stays as it was.
  GXPtr<GXEng> two = Engine(2);
  ::kill(two->LaunchPid(), SIGKILL);
  // An arbitrary start value, so that a failed call writing 0 or anything else into the result
  // would be seen.
  uint32_t value = 12345;
  EXPECT_NE(two->GetStatistics(11, 20, value), GX_OK);
  EXPECT_EQ(value, 12345u);
  // Every engine stopped: success with count 0.
  CallAdmin(70, Payload().u8(kRunStop).bytes(id).u16(0));
  const AdminReply none = CallAdmin(140, Payload().u16(11).u8(40).bytes(id).u16(1).u16(20));
  EXPECT_EQ(none.status, 0) << none.text;
  EXPECT_EQ(none.data, Payload().u16(0).get());
}

TEST_F(DemoEnginesTest, SnmpShowsTheEnginesCountersAndDisablesOne) {
  // Engines has replaced PATH in SetUp, so the system directories are added here, before the
  // agents start. They go at the end, which keeps the links to the engines first in the search.
  setenv("PATH", (std::string(getenv("PATH")) + ":/usr/sbin:/sbin").c_str(), 1);  // snmpd
  smuxtest::SnmpAgents agents("smuxpeer .0.0\n");
  std::string error;
  ASSERT_TRUE(agents.Start(error)) << error;
  gx::example::test::ExampleSettings settings{m_dir.File("engine0.log"), m_dir.File("engine1.log"), FreePort(),
                                              FreePort()};
  // The agents run already because their port goes into this configuration. The restart delay of
  // 10 seconds outlasts the 8 second wait at the end of the test, so the killed engine is not back
  // with a counter during it.
  ASSERT_TRUE(Activate(Common({{"EngineRestartDelayMs", 10000},
                               {"SmuxPort", static_cast<unsigned long>(agents.smux_port)}}) +
                       gx::example::test::ExampleConf(settings)))
      << Log();
  // The destructor stops the subagent even when a failed ASSERT leaves the test early. Being
  // declared after `agents`, it runs before they are destroyed.
  struct Stop {
    ~Stop() { StopSnmpSubAgent(); }
  } stop;
  // A late session registers the engines that run.
  ASSERT_TRUE(StartSnmpSubAgent());
  ASSERT_EQ(pSnmpSubAgent->Startup(), GX_OK);
  const uint32_t main = Instance()->MainPort();
  // A row is indexed by the instance's main port and then the engine's own port, not by the
  // engine's number.
  auto oid = [&](unsigned column, unsigned engine) {
    return ".1.3.6.1.4.1.32473.3.21.1." + std::to_string(column) + "." + std::to_string(main) + "." +
           std::to_string(Engine(engine)->Port());
  };
  // Only the part behind " = " is returned, with its type and the newline at the end. Output
  // without that mark, such as an error, comes back whole.
  auto get = [&](const std::string& name) {
    std::string out;
    agents.Run("snmpget -v2c -c public", name, out);
    return out.substr(out.find(" = ") == std::string::npos ? 0 : out.find(" = ") + 3);
  };
  ASSERT_TRUE(WaitFor([&] { return get(oid(5, 1)) == "STRING: \"tcs\"\n"; }, 20s)) << Log();

  const uint16_t port = HttpPort();
  std::string body;
  ASSERT_TRUE(RenderedByEngineOne(port, &body)) << body;
  for (int i = 0; i < 3; ++i) {
    gx::engine::test::TestHttpClient client(port);
    client.Send(gx::engine::test::HttpRequestText("GET", "/Orders"));
    ASSERT_EQ(client.Read().status, 200);
  }
  // basEngTotalReq is module 11's statistic 20, as GETSTATS reads it; each
  // read is one more request of the engine's, so the next read is one more.
  const std::vector<uint8_t> id = Payload().u32(Instance()->MainAddress()).u32(main);
  // Target code 60 takes an engine number after the instance, here 0, where 40 covers the whole
  // instance. The value follows the count (2) and the engine's identity (10), hence offset 12.
  const AdminReply reply = CallAdmin(140, Payload().u16(11).u8(60).bytes(id).u16(0).u16(1).u16(20));
  ASSERT_EQ(reply.data.size(), 2u + 14) << reply.text;
  const uint32_t total = gx::be::get32(reply.data.data() + 12);
  EXPECT_GE(total, 3u);
  // The match is exact: a total of 9 must read as 10 here. Any further request to engine 0 placed
  // between the two reads would break it.
  EXPECT_EQ(get(oid(13, 0)), "Counter32: " + std::to_string(total + 1) + "\n");
  // The whole table walks through, the values the engines do not serve
  // passed over, both engines in it.
  std::string walk;
  EXPECT_EQ(agents.Run("snmpwalk -v2c -c public", ".1.3.6.1.4.1.32473.3.21", walk), 0) << walk;
  EXPECT_NE(walk.find(oid(13, 1) + " = Counter32: "), std::string::npos) << walk;
  EXPECT_NE(walk.find(oid(5, 0) + " = STRING: \"txs\""), std::string::npos) << walk;

  // basEngStatus 2 and 1 disable and enable engine 1, seen on /Orders.
  std::string out;
  // Writing goes through the community "private", while the reads above use "public".
  EXPECT_EQ(agents.Run("snmpset -v2c -c private", oid(7, 1) + " i 2", out), 0) << out;
  EXPECT_TRUE(RenderedByEngineOne(port, &body, false)) << "engine 0 renders it\n" << body;
  EXPECT_EQ(agents.Run("snmpset -v2c -c private", oid(7, 1) + " i 1", out), 0) << out;
  EXPECT_TRUE(RenderedByEngineOne(port, &body)) << body;

  // Engine 1 killed: its counter answers no value, not 0.
  GXPtr<GXEng> orders = Engine(1);
  ::kill(orders->LaunchPid(), SIGKILL);
  EXPECT_TRUE(WaitFor([&] { return get(oid(13, 1)).find("Counter32") == std::string::npos; }, 8s));
}

}  // namespace
}  // namespace gx::tas::test
