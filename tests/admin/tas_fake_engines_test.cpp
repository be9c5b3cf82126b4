// The administration server's engines over the fake engine: the main
// engine's place and its notices, stops that are answered, ignored or leave
// the port held, the process monitor's restarts, the run-state operations
// and the configurations that fail activation.
#include <future>

#include "tas_engines_support.h"

namespace gx::tas::test {
namespace {

class FakeEnginesTest : public TasEnginesTest {
 protected:
  void SetUp() override {
    TasEnginesTest::SetUp();
    Engines(FAKE_ENGINE_PATH);
  }
  // Engine 0 (txs, the main engine) and engine 1 (tcs).
  std::vector<EngineEntry> Two(const std::string& mode0 = "", const std::string& mode1 = "") {
    return {{0, 0, 0, 0, mode0}, {1, 3000, 0, 0, mode1}};
  }
  // Waits until the engine is connected and watched again with a pid other
  // than `before`.
  bool BackWithNewPid(GXEng* engine, pid_t before) {
    return WaitFor(
        [&] {
          return engine->Connected() && engine->LaunchPid() > 0 && engine->LaunchPid() != before &&
                 g_tas.monitor->Watches(engine);
        },
        30s);
  }
  bool Watched(GXEng* engine) {
    return WaitFor([&] { return g_tas.monitor->Watches(engine) && engine->Connected(); }, 30s);
  }
  std::string Notices(const char* exe, unsigned number) {
    std::string notices;
    for (const std::string& line : gx::engine::test::Lines(EngineLog(exe, number))) {
      const size_t at = line.find(": notice ");
      if (at != std::string::npos) notices += line.substr(at + 9, 3) + " ";
    }
    return notices;
  }
};

TEST_F(FakeEnginesTest, ActivationPutsTheMainEngineFirstAndItHearsOfTheOthers) {
  // Keys 0 and 1, "Main" 1: engine 1 moves to slot 0.
  std::vector<EngineEntry> engines = {{0, 3000}, {1, 0}, {2, 3000}};
  ASSERT_TRUE(Activate(Conf(engines, "1", {}))) << Log();
  GXCmdTarget* targets[4] = {};
  uint16_t count = 0;
  ASSERT_EQ(Instance()->EnumEngines(targets, &count, 4, kAllEngines | kAnyState), GX_OK);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(static_cast<GXEng*>(targets[0])->Number(), 1u);
  EXPECT_TRUE(static_cast<GXEng*>(targets[0])->IsMain());
  for (uint16_t i = 0; i < count; ++i) targets[i]->Release();
  EXPECT_EQ(Instance()->MainPort(), PortOf(1));
  EXPECT_EQ(Instance()->MainAddress(), 0x7F000001u);
  for (unsigned n : {0u, 1u, 2u}) {
    GXPtr<GXEng> engine = Engine(n);
    ASSERT_TRUE(engine);
    EXPECT_TRUE(engine->Connected()) << n;
    EXPECT_GT(engine->LaunchPid(), 0) << n;
    EXPECT_EQ(StatField(engine->LaunchPid(), 3), engine->LaunchPid()) << "a process group of its own";
    EXPECT_EQ(engine->MainPort(), PortOf(1));
    EXPECT_TRUE(Watched(engine.get())) << n;
  }
  // The main engine (txs) hears "use" for each other engine: once from the
  // notices after its own connect (only enabled ones), once from each
  // engine's own connect.
  EXPECT_TRUE(WaitFor([&] { return Notices("txs", 1) == "530 530 530 530 "; }, 10s)) << EngineLog("txs", 1);
  // Filters: 2 ends after the main engine; 4 takes the others.
  count = 0;
  Instance()->EnumEngines(targets, &count, 4, kMainEngine);
  EXPECT_EQ(count, 1);
  targets[0]->Release();
  count = 0;
  Instance()->EnumEngines(targets, &count, 4, kOtherEngines);
  EXPECT_EQ(count, 2);
  for (uint16_t i = 0; i < count; ++i) targets[i]->Release();
  count = 1;  // a full array stays as it is
  Instance()->EnumEngines(targets, &count, 1, kAllEngines | kAnyState);
  EXPECT_EQ(count, 1);
}

TEST_F(FakeEnginesTest, StopsThatAreAnsweredIgnoredOrLeaveThePortHeld) {
  // Engine 1 ignores the stop and has a child; engine 2 answers but its
  // child keeps the port.
  std::vector<EngineEntry> engines = {{0, 0}, {1, 3000, 0, 0, "ignore-stop child"}, {2, 3000, 0, 0, "child"}};
  ASSERT_TRUE(Activate(Conf(engines, "0", {{"EngineConnRetries", 6}, {"EngineBackoffStepMs", 150}}))) << Log();
  GXPtr<GXEng> ignoring = Engine(1), keeping = Engine(2);
  ASSERT_TRUE(ignoring && keeping);
  ASSERT_TRUE(WaitFor([&] { return EngineLog("tcs", 1).find(": child ") != std::string::npos; }, 10s));
  ASSERT_TRUE(WaitFor([&] { return EngineLog("tcs", 2).find(": child ") != std::string::npos; }, 10s));
  auto childOf = [&](unsigned n) {
    const std::string log = EngineLog("tcs", n);
    return static_cast<pid_t>(std::atoi(log.c_str() + log.find(": child ") + 8));
  };
  const pid_t ignoringPid = ignoring->LaunchPid(), ignoringChild = childOf(1);
  const pid_t keepingPid = keeping->LaunchPid(), keepingChild = childOf(2);

  char text[64];
  ASSERT_EQ(ignoring->RunStatus(kRunStop, text, sizeof text), GX_OK);
  EXPECT_EQ(std::string(text), GXMsgText(g_tas.msgDB.get(), MSG_TAS_TEXT_ENGINE_STOPPED));
  EXPECT_TRUE(WaitFor([&] { return !Alive(ignoringPid) && !Alive(ignoringChild); }, 10s))
      << "the unanswered stop kills the group, its child too";
  EXPECT_EQ(ignoring->LaunchPid(), 0);
  EXPECT_FALSE(ignoring->Connected());

  ASSERT_EQ(keeping->RunStatus(kRunStop, text, sizeof text), GX_OK);
  EXPECT_TRUE(WaitFor([&] { return !Alive(keepingPid); }, 10s)) << "it ended by itself";
  EXPECT_TRUE(Alive(keepingChild)) << "an answered stop kills nothing";
  EXPECT_EQ(Count({Id(MSG_TAS_ENGINE_PORT_KEPT), " 2 "}), 1u) << Log();
  EXPECT_TRUE(gx::tas::PortAccepts(0x7F000001, PortOf(2))) << "the child still holds the port";
  // Without a connection a stop changes nothing.
  ASSERT_EQ(keeping->RunStatus(kRunStop, text, sizeof text), GX_OK);
  EXPECT_EQ(std::string(text), GXMsgText(g_tas.msgDB.get(), MSG_TAS_TEXT_ENGINE_NOT_CONNECTED));
  ::kill(keepingChild, SIGKILL);
}

TEST_F(FakeEnginesTest, ACrashedEngineComesBackUntilItsLimitAndAStartResetsTheCount) {
  ASSERT_TRUE(Activate(Conf(Two(), "0", {{"EngineMaxRestarts", 2}}))) << Log();
  GXPtr<GXEng> engine = Engine(1);
  ASSERT_TRUE(engine && Watched(engine.get()));
  for (uint32_t crash = 1; crash <= 2; ++crash) {
    const pid_t before = engine->LaunchPid();
    ::kill(before, SIGKILL);
    ASSERT_TRUE(BackWithNewPid(engine.get(), before)) << crash << "\n" << Log();
    EXPECT_EQ(engine->RestartCount(), crash);
    EXPECT_NE(engine->CrashTime()[0], 0) << "the crash time is set";
  }
  EXPECT_EQ(Count({Id(MSG_TAS_ENGINE_CRASH_RESTART)}), 2u);
  // Around each restart the main engine was told to drop it, then to use it.
  EXPECT_TRUE(WaitFor([&] { return Notices("txs", 0).find("540 530 540 530") != std::string::npos; }, 10s))
      << Notices("txs", 0);
  // The third crash passes the limit: it stays down and unwatched.
  const pid_t third = engine->LaunchPid();
  ::kill(third, SIGKILL);
  ASSERT_TRUE(WaitLogged(Id(MSG_TAS_ENGINE_RESTARTS_EXCEEDED))) << Log();
  EXPECT_TRUE(WaitFor([&] { return !g_tas.monitor->Watches(engine.get()); }, 10s));
  EXPECT_FALSE(engine->Connected());
  EXPECT_FALSE(Alive(third));
  // A start by command brings it back with the count reset.
  char text[64];
  ASSERT_EQ(Instance()->RunStatus(kRunStart, text, sizeof text), GX_OK);
  EXPECT_EQ(std::string(text), GXMsgText(g_tas.msgDB.get(), MSG_TAS_TEXT_INSTANCE_STARTED));
  EXPECT_TRUE(engine->Connected());
  EXPECT_EQ(engine->RestartCount(), 0u);
  EXPECT_TRUE(Watched(engine.get()));
}

TEST_F(FakeEnginesTest, AMainEngineCrashRestartsTheOthersUncounted) {
  std::vector<EngineEntry> engines = {{0, 0}, {1, 3000}, {2, 3000, 0, 1}};  // engine 2 disabled
  ASSERT_TRUE(Activate(Conf(engines, "0", {}))) << Log();
  GXPtr<GXEng> main = Engine(0), other = Engine(1), disabled = Engine(2);
  ASSERT_TRUE(Watched(main.get()) && Watched(other.get()));
  EXPECT_FALSE(disabled->Connected());
  const pid_t mainPid = main->LaunchPid(), otherPid = other->LaunchPid();
  ::kill(mainPid, SIGKILL);
  ASSERT_TRUE(BackWithNewPid(main.get(), mainPid)) << Log();
  ASSERT_TRUE(BackWithNewPid(other.get(), otherPid)) << Log();
  EXPECT_EQ(main->RestartCount(), 1u);
  EXPECT_EQ(other->RestartCount(), 0u) << "not counted";
  EXPECT_EQ(Count({Id(MSG_TAS_ENGINE_RESTART), " 1 "}), 1u) << Log();
  EXPECT_FALSE(disabled->Connected()) << "a disabled engine stays as it is";
}

TEST_F(FakeEnginesTest, TwoLossesAreRestartedOneAfterTheOther) {
  std::vector<EngineEntry> engines = {{0, 0}, {1, 3000}, {2, 3000}};
  ASSERT_TRUE(Activate(Conf(engines, "0", {{"EngineRestartDelayMs", 600}}))) << Log();
  GXPtr<GXEng> one = Engine(1), two = Engine(2);
  ASSERT_TRUE(Watched(one.get()) && Watched(two.get()));
  const pid_t onePid = one->LaunchPid(), twoPid = two->LaunchPid();
  const auto killed = std::chrono::steady_clock::now();
  ::kill(onePid, SIGKILL);
  ::kill(twoPid, SIGKILL);
  ASSERT_TRUE(BackWithNewPid(one.get(), onePid)) << Log();
  ASSERT_TRUE(BackWithNewPid(two.get(), twoPid)) << Log();
  // The monitor waits out the delay of each loss in turn.
  EXPECT_GE(std::chrono::steady_clock::now() - killed, 1200ms);
  EXPECT_EQ(Count({Id(MSG_TAS_ENGINE_CRASH_RESTART)}), 2u);
}

TEST_F(FakeEnginesTest, StaleLossesRepliesAndAStopDuringTheDelay) {
  ASSERT_TRUE(Activate(Conf(Two("", "answer-watch"), "0", {{"EngineRestartDelayMs", 1500}}))) << Log();
  GXPtr<GXEng> main = Engine(0), answering = Engine(1);
  ASSERT_TRUE(main && answering);
  // The engine that answers the watch request is no longer watched, and
  // the answer's first word is logged.
  ASSERT_TRUE(WaitLogged(Id(MSG_TAS_MONITOR_REPLY))) << Log();
  EXPECT_TRUE(WaitFor([&] { return !g_tas.monitor->Watches(answering.get()); }, 10s));
  EXPECT_TRUE(answering->Connected());
  // A loss older than the last connect is ignored (the main engine is in
  // slot 0 of the monitor: it was added first).
  ASSERT_TRUE(Watched(main.get()));
  const pid_t mainPid = main->LaunchPid();
  auto stale = std::make_unique<GXMonEventMsg>();
  stale->kind = MonEvent::kLost;
  stale->slot = 0;
  stale->time = main->ConnectTime() - 1;
  g_tas.monitor->Post(std::move(stale));
  std::this_thread::sleep_for(2500ms);
  EXPECT_EQ(main->LaunchPid(), mainPid);
  EXPECT_EQ(Count({Id(MSG_TAS_ENGINE_CRASH_RESTART)}), 0u);
  // A stop of the monitor during the delay returns after the restart.
  ::kill(mainPid, SIGKILL);
  std::this_thread::sleep_for(500ms);
  ASSERT_EQ(g_tas.monitor->Stop(), GX_OK);
  EXPECT_EQ(Count({Id(MSG_TAS_ENGINE_CRASH_RESTART)}), 1u) << Log();
  EXPECT_TRUE(main->Connected());
  EXPECT_NE(main->LaunchPid(), mainPid);
}

TEST_F(FakeEnginesTest, AServerStopDoesNotWaitOutTheRestartDelayOfALostEngine) {
  // The engines of a stopping server end together (a TERM to its process
  // group, say): the monitor is inside the restart delay of the first loss
  // when the stop comes, and the stop must not wait out one delay per loss.
  ASSERT_TRUE(Activate(Conf(Two(), "0", {{"EngineRestartDelayMs", 120000}}))) << Log();
  GXPtr<GXEng> main = Engine(0), other = Engine(1);
  ASSERT_TRUE(Watched(main.get()) && Watched(other.get()));
  ::kill(main->LaunchPid(), SIGKILL);
  ::kill(other->LaunchPid(), SIGKILL);
  // During the delay the status of a killed engine no longer says running.
  const std::string notConnected = GXMsgText(g_tas.msgDB.get(), MSG_TAS_TEXT_STATUS_NOT_CONNECTED).substr(0, 63);
  for (GXEng* engine : {main.get(), other.get()})
    EXPECT_TRUE(WaitFor(
        [&] {
          char text[64] = "";
          return engine->RunStatus(kRunStatusOnly, text, sizeof text) == GX_OK && text == notConnected;
        },
        30s))
        << "engine " << engine->Number() << " still reported running after its kill";
  auto shut = std::async(std::launch::async, [this] { Shut(); });
  ASSERT_EQ(shut.wait_for(60s), std::future_status::ready)
      << "the stop still waits in the monitor's restart delay of 120 s\n"
      << Log();
  EXPECT_EQ(Count({Id(MSG_TAS_ENGINE_CRASH_RESTART)}), 0u) << "nothing is restarted once the server stops";
}

TEST_F(FakeEnginesTest, RunStateOperationsAndTheirTexts) {
  ASSERT_TRUE(Activate(Conf(Two(), "0", {}))) << Log();
  GXPtr<GXEng> engine = Engine(1);
  ASSERT_TRUE(engine && Watched(engine.get()));
  struct Step {
    GXEng* target;  // null: the instance
    uint8_t operation;
    unsigned long text;
    bool connected, enabled;
  };
  const Step steps[] = {
      {engine.get(), kRunStatusOnly, MSG_TAS_TEXT_STATUS_RUNNING, true, true},
      {engine.get(), kRunEnable, MSG_TAS_TEXT_ALREADY_ENABLED, true, true},
      {engine.get(), kRunDisable, MSG_TAS_TEXT_DISABLED, true, false},
      {engine.get(), kRunStatusOnly, MSG_TAS_TEXT_STATUS_DISABLED, true, false},
      {engine.get(), kRunDisable, MSG_TAS_TEXT_ALREADY_DISABLED, true, false},
      {engine.get(), kRunEnable, MSG_TAS_TEXT_ENABLED, true, true},
      {engine.get(), kRunStart, MSG_TAS_TEXT_ENGINE_CONNECTED, true, true},
      {engine.get(), kRunStop, MSG_TAS_TEXT_ENGINE_STOPPED, false, true},
      {engine.get(), kRunStatusOnly, MSG_TAS_TEXT_STATUS_NOT_CONNECTED, false, true},
      {engine.get(), kRunStopToo, MSG_TAS_TEXT_ENGINE_NOT_CONNECTED, false, true},
      {engine.get(), kRunStart, MSG_TAS_TEXT_ENGINE_STARTED, true, true},
      {engine.get(), kRunRestart, MSG_TAS_TEXT_ENGINE_RESTARTED, true, true},
      {engine.get(), 80, 0, true, true},
      {nullptr, kRunStatusOnly, MSG_TAS_TEXT_INSTANCE_RUNNING, true, true},
      {nullptr, kRunDisable, MSG_TAS_TEXT_INSTANCE_DISABLED, true, false},
      {nullptr, kRunEnable, MSG_TAS_TEXT_INSTANCE_ENABLED, true, true},
      {nullptr, kRunRestart, MSG_TAS_TEXT_INSTANCE_RESTARTED, true, true},
      {nullptr, kRunStop, MSG_TAS_TEXT_INSTANCE_STOPPED, false, true},
      {nullptr, kRunStatusOnly, MSG_TAS_TEXT_INSTANCE_RESTARTED, false, true},
      {nullptr, kRunStart, MSG_TAS_TEXT_INSTANCE_STARTED, true, true},
      {nullptr, 80, 0, true, true},
  };
  for (const Step& s : steps) {
    char text[64] = "unchanged";
    const HRESULT hr = s.target ? s.target->RunStatus(s.operation, text, sizeof text)
                                : Instance()->RunStatus(s.operation, text, sizeof text);
    const std::string where = std::string(s.target ? "engine" : "instance") + " " + std::to_string(s.operation);
    EXPECT_EQ(hr, GX_OK) << where;
    EXPECT_EQ(std::string(text), s.text ? GXMsgText(g_tas.msgDB.get(), s.text).substr(0, 63) : "") << where;
    EXPECT_EQ(engine->Connected(), s.connected) << where;
    EXPECT_EQ(engine->Enabled(), s.enabled) << where;
  }
  EXPECT_EQ(Count({Id(MSG_TAS_UNKNOWN_OPERATION)}), 2u);
  // Disable and enable are written to the engine's key.
  EXPECT_NE(ReadFile(m_conf).find("Disable = 0"), std::string::npos);
}

TEST_F(FakeEnginesTest, AutoStartOffAttachesARunningEngineAndLeavesTheRestAlone) {
  const std::string conf = Conf(Two(), "0", {{"AutoStart", 0}});
  // Engine 1 runs already, started by hand from the same configuration.
  std::ofstream(m_dir.File("gx.conf")) << conf;
  gx::engine::test::EngineProcess running;
  running.Start(m_dir.Path(), {"GX_CONF=" + m_dir.File("gx.conf")}, FAKE_ENGINE_PATH, {"-cset", "CCS0", "-eng", "1"});
  ASSERT_TRUE(WaitFor([&] { return gx::tas::PortAccepts(0x7F000001, PortOf(1)); }, 10s));
  ASSERT_TRUE(Activate(conf)) << Log();
  GXPtr<GXEng> main = Engine(0), attached = Engine(1);
  EXPECT_TRUE(attached->Connected());
  EXPECT_EQ(attached->LaunchPid(), 0) << "attached, not launched";
  EXPECT_TRUE(Watched(attached.get()));
  EXPECT_FALSE(main->Connected());
  EXPECT_EQ(Count({Id(MSG_TAS_ENGINE_RUNNING), " 0 "}), 1u) << Log();
  EXPECT_EQ(Count({Id(MSG_TAS_ENGINE_NOT_STARTED), " 0 "}), 1u) << Log();
  EXPECT_EQ(Count({Id(MSG_TAS_ENGINE_RUNNING), " 1 "}), 1u) << Log();
  EXPECT_FALSE(gx::tas::PortAccepts(0x7F000001, PortOf(0)));
  // Deactivation leaves the running engine running.
  EXPECT_EQ(Instance()->DeActivate(), GX_OK);
  Shut();
  EXPECT_TRUE(running.Running());
}

TEST_F(FakeEnginesTest, ConfigurationsThatFailActivation) {
  struct Case {
    const char* what;
    std::vector<EngineEntry> engines;
    std::string main;
    unsigned long logged;
    std::string with;
  };
  std::vector<Case> cases;
  for (const char* value : {"Disable", "Host", "Port", "ID"}) {
    EngineEntry entry{0, 0, 0, 1};
    entry.without = value;
    cases.push_back({value, {entry}, "0", MSG_TAS_ENGINE_VALUE, value});
  }
  cases.push_back({"no main engine", {{1, 0, 0, 1}}, "", MSG_TAS_NO_MAIN_ENGINE, " 0 "});
  std::vector<EngineEntry> many;
  for (unsigned n = 0; n < 65; ++n) many.push_back({n, 3000, static_cast<uint16_t>(40000 + n), 1});
  cases.push_back({"65 engines", many, "0", MSG_TAS_TOO_MANY_ENGINES, "64"});
  for (const Case& c : cases) {
    const size_t before = Count({Id(c.logged), c.with}), init = Count({Id(MSG_TAS_ENGINE_INIT)});
    EXPECT_FALSE(Activate(Conf(c.engines, c.main, {}))) << c.what;
    EXPECT_EQ(Count({Id(c.logged), c.with}), before + 1) << c.what << "\n" << Log();
    if (c.logged == MSG_TAS_ENGINE_VALUE) {
      EXPECT_EQ(Count({Id(MSG_TAS_ENGINE_INIT)}), init + 1) << c.what;
    }
    Shut();
  }
  // An unknown type fails that engine's launch, not the activation.
  ASSERT_TRUE(Activate(Conf({{0, 2000}}, "0", {}))) << Log();
  EXPECT_EQ(Count({Id(MSG_TAS_ENGINE_TYPE), " 2000 "}), 1u) << Log();
  EXPECT_EQ(Count({Id(MSG_TAS_ENGINE_NOT_STARTED)}), 1u);
  EXPECT_FALSE(Engine(0)->Connected());
}

TEST_F(FakeEnginesTest, ALogFileThatCannotBeOpenedStartsNoEngine) {
  std::string conf = Conf(Two(), "0", {});
  const std::string logs = "RedirectLogBaseDir = \"" + m_dir.File("logs") + "\"";
  conf.replace(conf.find(logs), logs.size(), "RedirectLogBaseDir = \"" + m_dir.File("no/such/dir") + "\"");
  ASSERT_TRUE(Activate(conf)) << Log();
  EXPECT_EQ(Count({Id(MSG_TAS_NO_LAUNCH)}), 2u) << Log();
  EXPECT_EQ(Count({Id(MSG_TAS_ENGINE_NOT_STARTED)}), 2u);
  EXPECT_EQ(Engine(0)->LaunchPid(), -1);
  EXPECT_FALSE(gx::tas::PortAccepts(0x7F000001, PortOf(0)));
}

}  // namespace
}  // namespace gx::tas::test
