// The demo's two engines (gxengine as txs and tcs) under the administration
// server's objects: how they are launched, and engine 1 killed from outside
// coming back and rendering /Orders again; engine 1 disabled and enabled
// by RUNSTATUSENG, seen on /Orders.
#include <sqlite3.h>

#include "example_conf.h"
#include "http_test_client.h"
#include "tas_engines_support.h"
#include "tas_requests_support.h"

namespace gx::tas::test {
namespace {

class DemoEnginesTest : public TasEnginesTest {
 protected:
  void SetUp() override {
    TasEnginesTest::SetUp();
    Engines(std::string(GX_ENGINE_BIN_DIR) + "/gxengine");
    // The database and the data source "demo", as scripts/demo makes them.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_dir.File("orders.db").c_str(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db, ReadFile(std::string(GX_EXAMPLE_DIR) + "/data/orders.sql").c_str(), nullptr,
                                nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK);
    std::ofstream(m_dir.File("odbcinst.ini"))
        << "[SQLite3]\nDriver = /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
    std::ofstream(m_dir.File("odbc.ini"))
        << "[demo]\nDriver = SQLite3\nDatabase = " << m_dir.File("orders.db") << "\nNoCreat = 1\n";
    setenv("ODBCSYSINI", m_dir.Path().c_str(), 1);
    setenv("ODBCINI", m_dir.File("odbc.ini").c_str(), 1);
  }

  // The front door's HTTP port from engine 0's log.
  uint16_t HttpPort() {
    uint16_t port = 0;
    WaitFor(
        [&] {
          const auto log = gx::engine::test::Lines(ReadFile(m_dir.File("engine0.log")));
          const int at = gx::engine::test::LineWith(log, {"0x80400014", " port "});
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
    return WaitFor(
        [&] {
          gx::engine::test::TestHttpClient client(port);
          client.Send(gx::engine::test::HttpRequestText("GET", "/Orders"));
          auto page = client.Read();
          *body = page.body;
          return page.status == 200 &&
                 (page.body.find("Rendered by engine 1 (ID 3000).") != std::string::npos) == one;
        },
        30s);
  }
  static std::string CommandLine(pid_t pid) {
    std::string text = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
    for (char& c : text)
      if (c == '\0') c = ' ';
    return text;
  }
};

TEST_F(DemoEnginesTest, EnginesAreLaunchedWatchedAndRestartedAfterAKill) {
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
  ASSERT_TRUE(WaitFor([&] { return orders->Connected() && orders->LaunchPid() != before; }, 60s)) << Log();
  EXPECT_EQ(orders->RestartCount(), 1u);
  EXPECT_FALSE(Alive(before));
  EXPECT_TRUE(RenderedByEngineOne(port, &body)) << body;
  EXPECT_TRUE(WaitFor([&] { return g_tas.monitor->Watches(orders.get()); }, 10s));

  // The stop at the end is answered: nothing is killed.
  const pid_t frontPid = front->LaunchPid(), ordersPid = orders->LaunchPid();
  Shut();
  EXPECT_FALSE(Alive(frontPid));
  EXPECT_FALSE(Alive(ordersPid));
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
  const std::vector<uint8_t> id = Payload().u32(Instance()->MainAddress()).u32(Instance()->MainPort());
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
  EXPECT_EQ(orders->LaunchPid(), pid);
}

}  // namespace
}  // namespace gx::tas::test
