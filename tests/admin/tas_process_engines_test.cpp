// The program tas over fake engines: SIGINT stops the engines it started
// and exits 0; killed with SIGKILL it leaves them running, and the next tas
// attaches them without a launch. tasctl lists, stops, adds and removes
// engines of the running tas. An engine that stops answering holds up
// only the requests that wait for it, for no longer than the reply time.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "module_payloads.h"
#include "password_update.h"
#include "tas_client.h"
#include "tas_engines_support.h"

namespace gx::tas::test {
namespace {

// Runs the real tas as a child process, so the tests judge it from outside: by its console, its
// exit code, the logs of the fake engines and whether their pids are alive.
class TasProcessTest : public TasEnginesTest {
 protected:
  void SetUp() override {
    TasEnginesTest::SetUp();
    Engines(FAKE_ENGINE_PATH);
    // Engine 0 has type 0 and engine 1 type 3000. The stream is a temporary, closed at the end of
    // the statement, so the file is complete before StartTas. A test that must know the port
    // writes the file again before it starts tas.
    std::ofstream(m_dir.File("gx.conf"))
        << Conf({{0, 0}, {1, 3000}}, "0", {{"Port", FreePort()}});
  }
  // The test's own bin directory comes first in PATH, so a program there is found before a system
  // one of the same name.
  void StartTas(gx::engine::test::EngineProcess& tas) {
    tas.Start(m_dir.Path(),
              {"GX_CONF=" + m_dir.File("gx.conf"), "PATH=" + m_dir.File("bin") + ":/usr/bin:/bin"}, TAS_PATH,
              {"-cset", "CCS0"});
  }
  // The pid a fake printed first in its log.
  pid_t FakePid(const char* exe, unsigned number) {
    const std::string log = EngineLog(exe, number);
    // "fake " has five characters, so the number starts at + 5, and atoi stops at the first
    // character that is no digit. The first match counts, also when a log holds several. Without a
    // match the result is 0, which callers must not take for a pid.
    const size_t at = log.find("fake ");
    return at == std::string::npos ? 0 : static_cast<pid_t>(std::atoi(log.c_str() + at + 5));
  }
  static bool WaitConsole(gx::engine::test::EngineProcess& tas, const std::string& text) {
    return WaitFor([&] { return tas.Console().find(text) != std::string::npos; }, 30s);
  }
};

TEST_F(TasProcessTest, SigintStopsTheEnginesAndSigkillLeavesThemForTheNextTas) {
  {
    gx::engine::test::EngineProcess tas;
    StartTas(tas);
    ASSERT_TRUE(WaitConsole(tas, "0x801F001E")) << tas.Console();
    const pid_t zero = FakePid("txs", 0), one = FakePid("tcs", 1);
    ASSERT_TRUE(Alive(zero) && Alive(one)) << tas.Console();
    tas.Signal(SIGINT);
    EXPECT_EQ(tas.WaitForExit(), 0) << tas.Console();
    for (auto [exe, n] : {std::pair{"txs", 0u}, std::pair{"tcs", 1u}})
      EXPECT_NE(EngineLog(exe, n).find(": stop 20 engine " + std::to_string(n)), std::string::npos) << exe;
    // Polled, because the exit of tas does not prove that the engines' processes have gone too.
    EXPECT_TRUE(WaitFor([&] { return !Alive(zero) && !Alive(one); }, 10s)) << "they ended on the stop";
  }
  // FakePid takes the first match in a log, so the logs of the first run must not be left to
  // supply its old pids.
  std::filesystem::remove_all(m_dir.File("logs"));
  pid_t zero = 0, one = 0;
  {
    gx::engine::test::EngineProcess tas;
    StartTas(tas);
    ASSERT_TRUE(WaitConsole(tas, "0x801F001E")) << tas.Console();
    zero = FakePid("txs", 0), one = FakePid("tcs", 1);
    // Noted before SIGKILL: from then on no tas is left to stop these engines if an assertion ends
    // the test early.
    m_toKill = {zero, one};
    // SIGKILL cannot be caught, so tas runs none of its shutdown code and sends no stop to its
    // engines.
    tas.Signal(SIGKILL);
    tas.WaitForExit();
  }
  EXPECT_TRUE(Alive(zero) && Alive(one)) << "their own process groups outlive tas";
  gx::engine::test::EngineProcess next;
  StartTas(next);
  ASSERT_TRUE(WaitConsole(next, "0x801F001E")) << next.Console();
  EXPECT_EQ(FakePid("txs", 0), zero) << "no second launch";
  // The spaces around each number keep it from matching inside a longer one, such as the 1 in
  // 3001.
  for (const char* n : {" 0 ", " 1 "}) {
    const auto lines = gx::engine::test::Lines(next.Console());
    EXPECT_GE(gx::engine::test::LineWith(lines, {"0x801F006E", n}), 0) << n << next.Console();
  }
  EXPECT_EQ(next.Console().find("0x801F0052"), std::string::npos) << "nothing launched";
}

TEST_F(TasProcessTest, TasctlListsStopsAddsAndRemovesEngines) {
  std::string problem;
  ASSERT_TRUE(gx::auth::SetUserPassword(m_dir.File("tas.passwd"), "admin", "admin secret", 3, &problem)) << problem;
  const uint16_t adminPort = FreePort();
  std::ofstream(m_dir.File("gx.conf"))
      << Conf({{0, 0}, {1, 3000}}, "0", {{"Port", adminPort}},
              "[SOFTWARE\\Brevanta\\Application Server\\AUTH]\nPasswordFile = \"" + m_dir.File("tas.passwd") + "\"\n");
  gx::engine::test::EngineProcess tas;
  StartTas(tas);
  ASSERT_TRUE(WaitConsole(tas, "0x801F001E")) << tas.Console();
  const std::string instance = "127.0.0.1:" + std::to_string(PortOf(0));
  int status = 0;
  // The shell runs the command, so an argument with a semicolon or backslash needs its own quotes.
  // The password is set in the environment of this one command. With 2>&1 the errors land in the
  // same text, so an exact comparison also proves that none were printed.
  auto tasctl = [&](const std::string& args, int* status = nullptr) {
    const std::string command = "TASCTL_PASSWORD='admin secret' " + std::string(TASCTL_PATH) + " -s localhost:" +
                                std::to_string(adminPort) + " " + args + " 2>&1";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
    const int rc = pipe ? pclose(pipe) : -1;
    // pclose returns a wait status, not an exit code. A failed popen or an end by a signal gives
    // -1, which matches none of the codes expected below.
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
  };
  EXPECT_EQ(tasctl("instances"), instance + " \n");
  EXPECT_EQ(tasctl("engines " + instance),
            "0 executive " + std::to_string(PortOf(0)) + "\n1 cpp " + std::to_string(PortOf(1)) + "\n");
  // Module commands, this server's settings, whole branches.
  EXPECT_EQ(tasctl("stats " + instance + " 11 all 20 30"), "engine 0: 20=20 30=30\nengine 1: 20=1020 30=1030\n");
  // The fake derives a setting from its id and engine number: 5 x 10 + 1 = 51 for engine 1.
  // Statistics are 1000 x engine + id, hence 1020 above.
  EXPECT_EQ(tasctl("params " + instance + " 11 1 5"), "5=51\n");
  // Each value is written id:tag=value, so 20:40=4 gives setting 20 the value 4 under tag 40.
  EXPECT_EQ(tasctl("set " + instance + " 31 main -running 20:40=4 40:10=/x/logs"), "status 0\n");
  EXPECT_EQ(tasctl("params " + instance + " 31 main 20 40"), "20=4\n40=/x/logs\n");
  // The stored value still names the logs directory, which shows that -running changed the running
  // one alone.
  EXPECT_EQ(tasctl("params " + instance + " 31 main -stored 40"), "40=" + m_dir.File("logs") + "\n");
  EXPECT_EQ(tasctl("set " + instance + " 31 main -running 40:10=" + m_dir.File("logs")), "status 0\n");
  // The quotes keep the shell from taking the backslash. X\Y becomes the subkey Y of X, so the
  // mget below prints N on X itself and Name under [Y].
  EXPECT_EQ(tasctl("mset " + instance + " 't:X\\Y!Name!z' n:X!N!5"), "The configuration values were written\n");
  EXPECT_EQ(tasctl("mget " + instance + " X"), "0 N = 5\n0.0 [Y]\n0.0 Name = z\n");
  EXPECT_EQ(tasctl("mget " + instance + " Nope", &status), "The configuration key does not exist\n");
  // Exit status 1 means that the request failed, 2 that the command line was wrong and the usage
  // was printed.
  EXPECT_EQ(status, 1);
  EXPECT_EQ(tasctl("stats " + instance + " 11 everything 20", &status).find("usage"), 0u);
  EXPECT_EQ(status, 2);
  // help lists the commands with their arguments; an unknown one gets the usage.
  EXPECT_NE(tasctl("help", &status).find("\n  stats INST MODULE TARGET ID..."), std::string::npos);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(tasctl("frobnicate", &status).find("usage"), 0u);
  EXPECT_EQ(status, 2);
  // The alert settings and the crash records.
  EXPECT_EQ(tasctl("notify-set tcs,rsx 'a@x; b@y' mail.example"), "status 0\n");
  EXPECT_EQ(tasctl("notify"), "events: tcsrsx\nrecipients: a@x; b@y\nserver: mail.example\nscript: \n");
  std::string engineRecord = "engine 1:";
  // The record has 25 bytes, nine ee and then sixteen 00. Engine 0 gets no line.
  for (int n = 0; n < 25; ++n) engineRecord += n < 9 ? " ee" : " 00";
  EXPECT_EQ(tasctl("crashes " + instance), engineRecord + "\n");
  const pid_t one = FakePid("tcs", 1);
  EXPECT_NE(tasctl("stop " + instance + " 1"), "");
  EXPECT_TRUE(WaitFor([&] { return !Alive(one); }, 10s));
  const uint16_t added = FreePort();
  // The printed 2 is the new engine's number, the next after 0 and 1.
  EXPECT_EQ(tasctl("add " + instance + " " + std::to_string(added) + " cpp Weight=7"), "2\n");
  // FakePid gives 0 until the engine has written its log, so the pid is tested before Alive is
  // asked about it.
  EXPECT_TRUE(WaitFor([&] { return FakePid("tcs", 2) > 0 && Alive(FakePid("tcs", 2)); }, 10s));
  const pid_t two = FakePid("tcs", 2);
  m_toKill = {FakePid("txs", 0), two};
  tasctl("remove " + instance + " 2", &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(WaitFor([&] { return !Alive(two); }, 10s));
  tasctl("remove " + instance + " 0", &status);
  EXPECT_EQ(status, 1) << "the main engine stays";
  EXPECT_NE(tasctl("reinit all -m 11"), "");
  EXPECT_NE(EngineLog("txs", 0).find("reinit engine 0 modules 11,"), std::string::npos);
  EXPECT_EQ(tasctl("engines 127.0.0.1:1", &status), "status 1\ntasctl: the server refused the request\n");
  // Every failure says why and exits 1.
  const struct {
    std::string args, why;
  } failures[] = {
      {"stop 127.0.0.1:1", "tasctl: "},
      {"stop " + instance + " 9", "tasctl: no engine of that number"},
      {"stats 127.0.0.1:1 11 all 20", "tasctl: "},
      {"params " + instance + " 11 all 5", "tasctl: "},
      {"size " + m_dir.File("none"), "tasctl: "},
      {"get /etc/passwd " + m_dir.File("copy"), "The path is not allowed"},
      {"put " + m_dir.File("gx.conf") + " " + m_dir.Path() + "-outside", "The path is not allowed"},
  };
  // Each run writes status again, so no case can pass on the result of the one before.
  for (const auto& f : failures) {
    const std::string out = tasctl(f.args, &status);
    EXPECT_EQ(status, 1) << f.args << ": " << out;
    EXPECT_NE(out.find(f.why), std::string::npos) << f.args << ": " << out;
  }
  // This path begins with the test directory's own path but lies beside it, so comparing leading
  // characters alone would not tell the two apart.
  EXPECT_FALSE(std::filesystem::exists(m_dir.Path() + "-outside"));
  tas.Signal(SIGINT);
  EXPECT_EQ(tas.WaitForExit(), 0) << tas.Console();
}

TEST_F(TasProcessTest, AStoppedEngineHoldsUpNoOtherRequest) {
  std::string problem;
  ASSERT_TRUE(gx::auth::SetUserPassword(m_dir.File("tas.passwd"), "admin", "admin secret", 3, &problem)) << problem;
  const uint16_t adminPort = FreePort();
  std::ofstream(m_dir.File("gx.conf"))
      << Conf({{0, 0}, {1, 3000}}, "0", {{"Port", adminPort}, {"LogRequests", 1}},
              "[SOFTWARE\\Brevanta\\Application Server\\AUTH]\nPasswordFile = \"" + m_dir.File("tas.passwd") +
                  "\"\n");
  gx::engine::test::EngineProcess tas;
  StartTas(tas);
  ASSERT_TRUE(WaitConsole(tas, "0x801F001E")) << tas.Console();
  const pid_t one = FakePid("tcs", 1);
  ASSERT_TRUE(Alive(one));
  m_toKill = {FakePid("txs", 0), one};
  // A stopped process keeps its connections open, so tas meets silence here and not a closed
  // connection.
  ASSERT_EQ(::kill(one, SIGSTOP), 0);
  namespace c = gx::tas::client;
  const std::vector<uint8_t> stats = c::StatisticsPayload(11, {{0x7F000001, PortOf(0)}, 60, 1}, {20});

  // This client waits 1000 ms, less than the 3 s reply wait, so a refusal that first waited for
  // the engine would fail the call.
  c::TasClient stranger(16u << 20, 1000);
  ASSERT_EQ(stranger.Connect(0x7F000001, adminPort), GX_OK);
  c::Reply refused;
  ASSERT_EQ(stranger.Call(140, stats, &refused), GX_OK) << "refused at once, without waiting for the engine";
  // GX_OK from Call says only that a reply came; the refusal itself is in the reply's status and
  // text.
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.text, "Access denied for the command GETSTATS");

  // The reply wait of 3 s (the test's ReplyTimeoutSeconds) bounds the
  // logged-in request: its client waits a little longer for the reply.
  c::TasClient admin(16u << 20, 10000);
  ASSERT_EQ(admin.Connect(0x7F000001, adminPort), GX_OK);
  ASSERT_EQ(admin.Login("admin", "admin secret"), GX_OK);
  // A second connection is needed because admin's is busy in the other thread until its reply
  // comes.
  c::TasClient other(16u << 20, 10000);
  ASSERT_EQ(other.Connect(0x7F000001, adminPort), GX_OK);
  ASSERT_EQ(other.Login("admin", "admin secret"), GX_OK);
  HRESULT waited = GXE_CONN_CLOSED;
  // Atomic because it is read while the thread still runs; waited and late are read only after the
  // join, if at all.
  std::atomic<bool> answered{false};
  c::Reply late;
  std::thread ask([&] {
    waited = admin.Call(140, stats, &late);
    answered = true;
  });
  EXPECT_TRUE(WaitConsole(tas, "GETSTATS request from")) << "the request waits for the engine";
  // Served while the engine's request still waits (it waits 3 s), and
  // within a second.
  const auto asked = std::chrono::steady_clock::now();
  c::Reply platform;
  ASSERT_EQ(other.Call(400, {}, &platform), GX_OK);
  EXPECT_EQ(platform.status, 0);
  EXPECT_FALSE(answered) << "GETPLATFORM waited for the stopped engine's request";
  // The time only goes into the test report; what is checked is that answered was still false.
  RecordProperty("getplatform_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                        std::chrono::steady_clock::now() - asked)
                                                        .count()));
  ask.join();
  EXPECT_EQ(waited, GX_OK) << "the stopped engine's request ends within its bound";
  ::kill(one, SIGCONT);
  // The engine has to be running again by now, since a stopped process cannot act on a stop
  // request.
  tas.Signal(SIGINT);
  EXPECT_EQ(tas.WaitForExit(), 0) << tas.Console();
}

}  // namespace
}  // namespace gx::tas::test
