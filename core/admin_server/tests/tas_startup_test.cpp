// The administration server's start-up as a process: what stops it from
// serving, what it logs, which settings it writes back, and that SIGINT and
// SIGTERM both end it with status 0.
#include "tas_test_support.h"

namespace gx::tas::test {
namespace {

// Starts a server process of its own for each case, with its own directory, port and log, and
// judges it by message codes in the log, by gx.conf as the server leaves it and by the exit
// status. With() builds the settings of a table row from the defaults and one change. Settings are
// written before the process starts, and 0x801F001E in the log is the sign that it listens.
template <class Change>
TasOptions With(Change change) {
  TasOptions options;
  change(options);
  return options;
}

TEST(TasStartupTest, StartUpTable) {
  std::vector<std::string> many;
  // Names the one configured instance 33 times, 66 arguments in all.
  for (int i = 0; i < 33; ++i) many.insert(many.end(), {"-cset", "CCS0"});
  struct Case {
    const char* what;
    TasOptions options;
    std::vector<std::string> args;
    const char* logged;
    bool listens;
  } cases[] = {
      {"no BasePath", With([](TasOptions& o) { o.basePath = false; }), {}, "0x801F005B", false},
      {"Host 127.0.0.1", With([](TasOptions& o) { o.host = "127.0.0.1"; }), {}, "0x801F008A", false},
      {"Host localhost", {}, {}, "0x801F001E", true},
      {"no Port", With([](TasOptions& o) { o.port = false; }), {}, "port 10817", false},
      {"33 instances named", {}, many, "0x801F0070", true},
      {"a trailing -cset", {}, {"-cset"}, "0x801F001E", true},
      {"no instance", With([](TasOptions& o) { o.instance = false; }), {}, "0x801F006F", false},
      {"an instance that is not configured", {}, {"/CSET", "CCS9"}, "0x801F0043", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TasRun run;
    run.Write(c.options);
    // StartListening would not do here: it passes no arguments and waits for 0x801F001E, which
    // some rows must not log.
    run.Start(c.args);
    EXPECT_TRUE(run.WaitLogged(c.logged)) << run.Log();
    if (c.listens) {
      EXPECT_TRUE(run.WaitLogged("0x801F001E")) << run.Log();
      gx::tas::client::TasClient client;
      EXPECT_EQ(client.Connect(kLoopback, run.Port()), GX_OK);
    } else if (c.options.port) {
      // The row without a Port skips this check: the server then turns to the fixed port 10817,
      // which another process on the host may hold, so the test claims neither outcome.
      EXPECT_EQ(run.Log().find("0x801F001E"), std::string::npos) << run.Log();
    }
    EXPECT_EQ(run.Stop(), 0) << run.Log();
    if (!c.options.port) {
      EXPECT_EQ(ReadFile(run.Dir().File("gx.conf")).find("Port = 10817"), std::string::npos)
          << "the default port is not written back";
    }
  }
}

TEST(TasStartupTest, WrittenValuesAreStoredAndSigtermStopsInOrder) {
  TasRun run;
  ASSERT_TRUE(run.StartListening()) << run.Log();
  const std::string conf = ReadFile(run.Dir().File("gx.conf"));
  // Write() puts none of these names into gx.conf, so finding them shows that the server stored
  // them, and did so before it logged that it listens. RedirectLogBaseDir is matched without its
  // value.
  for (const char* written : {"DisableEntWideAdminFromHere = 0", "AutoStart = 1", "EngineConnRetries = 10",
                              "EngineMaxRestarts = 10", "NotifyEngineMaxRestarts = 0", "HeartbeatInterval = 10",
                              "Notify TXS crashed = 0", "RedirectLogBaseDir = "})
    EXPECT_NE(conf.find(written), std::string::npos) << written << "\n" << conf;
  EXPECT_EQ(conf.find("SnmpConnectInterval"), std::string::npos) << "a value not written back";
  struct stat st {};
  EXPECT_EQ(stat((run.Dir().Path() + "/logs").c_str(), &st), 0) << "the log directory is made";
  EXPECT_EQ(run.Stop(SIGTERM), 0) << run.Log();
  EXPECT_NE(run.Log().find("0x801F001F"), std::string::npos);
}

TEST(TasStartupTest, TheLogGoesToTheLogFile) {
  TasRun run;
  TasOptions options;
  options.adminTexts = {{"LogFile", run.Dir().File("tas.log")}};
  run.Write(options);
  run.Start();
  // StartListening watches the console, where this code must not appear, so the test polls the log
  // file itself.
  ASSERT_TRUE(WaitFor([&] { return ReadFile(run.Dir().File("tas.log")).find("0x801F001E") != std::string::npos; },
                      std::chrono::seconds(30)))
      << run.Log();
  EXPECT_EQ(run.Stop(), 0);
  EXPECT_NE(ReadFile(run.Dir().File("tas.log")).find("0x801F001F"), std::string::npos);
  EXPECT_EQ(run.Log().find("0x801F001E"), std::string::npos) << "not on stderr too";
}

}  // namespace
}  // namespace gx::tas::test
