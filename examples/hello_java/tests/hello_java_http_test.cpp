// The sample application's Java engine end to end: the example's three
// engines (engine 0 the front door with the unit binder, engine 1 of ID 3000,
// engine 2 of ID 1000) on its gx.conf, the HelloJava page asked of engine 0
// and run by engine 2's Java VM. Hello is moved to Type 3000 here, so that
// the native page of the same template runs on the C++ engine beside it.
// Java classes that fail in each way a class can (the test classes of
// jbexectest.jar) and the pages of hellojavatest.jar that end their engine
// or outlive the reply time-out are added to the class table; both jars are
// on the engines' class path through JAVA\ClassPath.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine_process.h"
#include "example_conf.h"
#include "example_engines.h"
#include "http_test_client.h"

namespace {

using namespace gx::engine::test;

constexpr char kClassImp[] = "SOFTWARE\\Brevanta\\Application Server\\ClassImp\\";
constexpr char kHelloHeader[] = "{7E11A001-5A3E-4B1D-9C00-00000000A001}\\1.0]";
const std::string kReplyTimeout = "ReplyTimeoutSeconds = ";

bool Has(const std::string& body, const std::string& text) { return body.find(text) != std::string::npos; }

// The page without its run number, which differs between runs.
std::string WithoutRun(const std::string& body) {
  return std::regex_replace(body, std::regex("run [0-9]+ of"), "run N of");
}

// Type 1000 classes of the test jar, one for each way a Java class fails.
struct FailingClass {
  const char* id;
  const char* name;       // in the URL
  const char* javaClass;  // binary name
};
constexpr FailingClass kFailing[] = {
    {"{7E11A0F1-5A3E-4B1D-9C00-00000000A0F1}", "JavaThrows", "gxexectest.Thrower"},
    {"{7E11A0F2-5A3E-4B1D-9C00-00000000A0F2}", "JavaMissing", "gxexectest.Missing"},
    {"{7E11A0F3-5A3E-4B1D-9C00-00000000A0F3}", "JavaNotALogic", "gxexectest.NotALogic"},
    {"{7E11A0F4-5A3E-4B1D-9C00-00000000A0F4}", "JavaNoDefault", "gxexectest.NoDefault"},
    {"{7E11A0F5-5A3E-4B1D-9C00-00000000A0F5}", "JavaHalts", "gxdemotest.HaltsItsEngine"},
    {"{7E11A0F6-5A3E-4B1D-9C00-00000000A0F6}", "JavaSleeps", "gxdemotest.SleepsPastTheReply"},
};

std::string FailingClasses() {
  std::string text;
  for (const FailingClass& c : kFailing)
    text += std::string("[") + kClassImp + c.id + "\\1.0]\nName = \"" + c.name + "\"\nJavaClass = \"" +
            c.javaClass + "\"\nType = 1000\n";
  return text;
}

// The example's configuration with Hello's Type 1 made 3000.
std::string HelloOnTheCppEngine(std::string conf) {
  const size_t header = conf.find(kHelloHeader);
  const size_t type = header == std::string::npos ? header : conf.find("Type = 1\n", header);
  if (type != std::string::npos) conf.replace(type, 9, "Type = 3000\n");
  return conf;
}

bool Maps(pid_t pid, const char* library) {
  return Has(ReadFile("/proc/" + std::to_string(pid) + "/maps"), library);
}

class JavaEngineTest : public ::testing::Test {
 protected:
  // The example's engines: n of them (3: with the Java engine; 1: engine 0
  // alone), `more` added to the configuration and `java` to the Java
  // settings (beside the class path of the test classes) of the engine that
  // runs the Java classes: engine 2, or engine 0 when alone. They are the
  // engine's own, as an instance's Java settings would make every engine,
  // the front door too, a Java engine.
  // `replyTimeout` (seconds, 0: the example's) replaces REQP\ReplyTimeoutSeconds.
  void StartEngines(size_t n, const std::string& more, const std::string& java = "", int replyTimeout = 0) {
    gx::example::test::ExampleSettings settings{Log(0), Log(1), FreePort(), FreePort(), Log(2),
                                                n == 3 ? FreePort() : uint16_t{0}};
    std::string conf = HelloOnTheCppEngine(gx::example::test::ExampleConf(settings));
    if (replyTimeout > 0) {
      const size_t at = conf.find(kReplyTimeout);
      ASSERT_NE(at, std::string::npos);
      conf.replace(at, conf.find('\n', at) - at, kReplyTimeout + std::to_string(replyTimeout));
    }
    std::ofstream(m_dir.File("gx.conf")) << conf << FailingClasses() << more
                                         << "[SOFTWARE\\Brevanta\\Application Server\\4.0\\CCS0\\ENG\\" << (n == 3 ? 2 : 0)
                                         << "\\JAVA]\nClassPath = \""
                                         << GX_TEST_CLASS_PATH << "\"\n"
                                         << java;
    for (size_t e = n; e-- > 0;) {
      const std::string dir = m_dir.File("engine" + std::to_string(e));
      std::filesystem::create_directories(dir);
      m_engines[e].Start(dir,
                         {"GX_CONF=" + m_dir.File("gx.conf"),
                          std::string("PATH=") + GX_ENGINE_BIN_DIR + ":/usr/bin:/bin"},
                         "gxengine", {"-cset", "CCS0", "-eng", std::to_string(e)});
      ASSERT_TRUE(Up(e, e == 0 ? "0x80400014" : "0x80400020")) << Dump();
    }
    const std::vector<std::string> log = Lines(ReadFile(Log(0)));
    const std::string& listening = log[LineWith(log, {"0x80400014", " port "})];
    m_port = static_cast<uint16_t>(std::stoul(listening.substr(listening.rfind(" port ") + 6)));
  }

  bool Up(size_t e, const char* record) { return gx::example::test::ExampleEngineUp(m_engines[e], Log(e), record); }


  std::string Log(size_t e) const { return m_dir.File("engine" + std::to_string(e) + ".log"); }
  // The runs a test page counted in engine e's working directory.
  std::string Runs(size_t e, const char* file) const {
    return ReadFile(m_dir.File("engine" + std::to_string(e)) + "/" + file);
  }
  std::string Dump() {
    std::string text;
    for (size_t e = 0; e < 3; ++e)
      text += "--- engine " + std::to_string(e) + " console:\n" + m_engines[e].Console() + "\n--- log:\n" +
              ReadFile(Log(e)) + "\n";
    return text;
  }
  // The lines of engine e's log that hold the text.
  size_t Records(size_t e, const std::string& text) {
    size_t count = 0;
    for (const std::string& line : Lines(ReadFile(Log(e)))) count += Has(line, text) ? 1 : 0;
    return count;
  }

  HttpResponse Get(const std::string& target) {
    TestHttpClient client(m_port);
    client.Send(HttpRequestText("GET", target));
    return client.Read();
  }

  TempDir m_dir;
  EngineProcess m_engines[3];
  uint16_t m_port = 0;
};

TEST_F(JavaEngineTest, TheJavaEngineRendersThePageOfTheNativeHello) {
  ASSERT_NO_FATAL_FAILURE(StartEngines(3, ""));
  HttpResponse page = Get("/HelloJava?name=Ann&rows=2");
  ASSERT_EQ(page.status, 200) << page.body << "\n" << Dump();
  EXPECT_EQ(page.Header("content-type").rfind("text/html", 0), 0u) << page.Header("content-type");
  for (const char* text : {"<h1>Hello, Ann!</h1>", "<p>2 rows:</p>", "<li>Row 1</li>", "<li>Row 2</li>", "run 1 of"})
    EXPECT_TRUE(Has(page.body, text)) << text << "\n" << page.body;
  EXPECT_FALSE(Has(page.body, "Row 3")) << page.body;
  // The native Hello on the C++ engine: the same page.
  HttpResponse native = Get("/Hello?name=Ann&rows=2");
  ASSERT_EQ(native.status, 200) << native.body;
  EXPECT_EQ(WithoutRun(page.body), WithoutRun(native.body));

  // A repeat comes from the result cache (the same run); another input runs
  // again, with its name escaped; input out of range is refused.
  EXPECT_EQ(Get("/HelloJava?name=Ann&rows=2").body, page.body);
  HttpResponse other = Get("/HelloJava?name=%3Cb%3E&rows=0");
  ASSERT_EQ(other.status, 200) << other.body;
  EXPECT_TRUE(Has(other.body, "Hello, &lt;b&gt;!")) << other.body;
  EXPECT_TRUE(Has(other.body, "run 2 of")) << other.body;
  EXPECT_FALSE(Has(other.body, "<li>")) << other.body;
  for (const char* bad : {"/HelloJava?rows=101", "/HelloJava?rows=-1", "/HelloJava?rows=x"}) {
    // The Java engine's own code and reason, not the front door's: input
    // the page refuses, the client's fault.
    HttpResponse refused = Get(bad);
    EXPECT_EQ(refused.status, 400) << bad;
    EXPECT_TRUE(Has(refused.body, "The AppLogic failed (0x80240006)")) << bad << "\n" << refused.body;
    EXPECT_FALSE(Has(refused.body, "0x8024000D")) << bad << "\n" << refused.body;
  }
  EXPECT_EQ(Records(2, "HelloJava: rows must be a whole number from 0 to 100"), 3u) << ReadFile(Log(2));
  EXPECT_EQ(Get("/HelloJava?name=Bo&rows=1").status, 200);

  // The Java engine ran it: only its process has a VM.
  EXPECT_TRUE(Maps(m_engines[2].Pid(), "libjvm.so"));
  EXPECT_FALSE(Maps(m_engines[1].Pid(), "libjvm.so")) << "the C++ engine serving Hello loads no VM";
  EXPECT_FALSE(Maps(m_engines[0].Pid(), "libjvm.so")) << "the front door hands Java classes on";
}

// Text beyond ASCII: the bytes the client sent come back from the Java page
// as they do from the native one (the engines' NLS settings make strings
// cross as UTF-8, the characters they encode), and both pages' content
// type names that character set.
TEST_F(JavaEngineTest, TheJavaPageShowsTheNativePagesBytesForTextBeyondAscii) {
  ASSERT_NO_FATAL_FAILURE(StartEngines(3, ""));
  const struct {
    const char* query;  // the name, URL-encoded
    const char* shown;  // in the heading, as UTF-8
  } cases[] = {
      {"caf%C3%A9", "caf\xC3\xA9"},
      {"%E2%82%AC5", "\xE2\x82\xAC" "5"},
      {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
      {"%C3%A9%E2%82%AC%F0%9F%98%80%3C", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80&lt;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    HttpResponse java = Get(std::string("/HelloJava?rows=1&name=") + c.query);
    ASSERT_EQ(java.status, 200) << java.body << "\n" << Dump();
    HttpResponse native = Get(std::string("/Hello?rows=1&name=") + c.query);
    ASSERT_EQ(native.status, 200) << native.body;
    EXPECT_EQ(WithoutRun(java.body), WithoutRun(native.body));
    EXPECT_TRUE(Has(java.body, std::string("<h1>Hello, ") + c.shown + "!</h1>")) << java.body;
    // Both say the character set their bytes are in: the demo's NLS one.
    EXPECT_EQ(java.Header("content-type"), "text/html; charset=UTF-8");
    EXPECT_EQ(native.Header("content-type"), "text/html; charset=UTF-8");
  }
}

TEST_F(JavaEngineTest, SixteenConcurrentRequestsOnOneJavaEngine) {
  ASSERT_NO_FATAL_FAILURE(StartEngines(3, ""));
  constexpr int kClients = 16;
  std::vector<HttpResponse> pages(kClients);
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i)
    clients.emplace_back([&, i] { pages[i] = Get("/HelloJava?rows=3&name=client" + std::to_string(i)); });
  for (std::thread& t : clients) t.join();
  for (int i = 0; i < kClients; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pages[i].status, 200) << pages[i].body;
    EXPECT_TRUE(Has(pages[i].body, "<h1>Hello, client" + std::to_string(i) + "!</h1>")) << pages[i].body;
    EXPECT_TRUE(Has(pages[i].body, "<li>Row 3</li>")) << pages[i].body;
  }
  // Each ran once: the run numbers are 1 to 16, each once.
  std::vector<bool> seen(kClients + 1, false);
  for (const HttpResponse& page : pages) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(page.body, m, std::regex("run ([0-9]+) of"))) << page.body;
    const int run = std::stoi(m[1]);
    ASSERT_TRUE(run >= 1 && run <= kClients && !seen[run]) << run;
    seen[run] = true;
  }
}

// Each failing class: an error page and one record on the Java engine,
// however often it is asked for, and the engine serves the next request.
TEST_F(JavaEngineTest, FailingJavaClassesGetErrorPagesAndOneRecordEach) {
  ASSERT_NO_FATAL_FAILURE(StartEngines(3, ""));
  struct Expected {
    const char* name;
    const char* record;  // in the Java engine's log
  } cases[] = {
      {"JavaThrows", "Java AppLogic gxexectest.Thrower (run): java.lang.IllegalStateException: no stock"},
      {"JavaMissing", "gxexectest.Missing"},
      {"JavaNotALogic", "gxexectest.NotALogic"},
      {"JavaNoDefault", "gxexectest.NoDefault"},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 2; ++i) {
      HttpResponse r = Get(std::string("/") + c.name);
      EXPECT_GE(r.status, 500) << r.body;
      EXPECT_EQ(Get("/HelloJava?name=after&rows=1").status, 200);
    }
    EXPECT_EQ(Records(2, c.record), 1u) << ReadFile(Log(2));
  }
  EXPECT_TRUE(Has(ReadFile(Log(2)), "the class does not load")) << ReadFile(Log(2));
  EXPECT_TRUE(Has(ReadFile(Log(2)), "the class is no AppLogic")) << ReadFile(Log(2));
  EXPECT_TRUE(Has(ReadFile(Log(2)), "no constructor without arguments")) << ReadFile(Log(2));
}

TEST_F(JavaEngineTest, SigtermStopsTheJavaEngine) {
  ASSERT_NO_FATAL_FAILURE(StartEngines(3, ""));
  ASSERT_EQ(Get("/HelloJava?name=Ann&rows=1").status, 200) << Dump();
  m_engines[2].Signal(SIGTERM);
  EXPECT_EQ(m_engines[2].WaitForExit(), 0) << m_engines[2].Console();
  // The front door goes on: Hello runs on the C++ engine.
  EXPECT_EQ(Get("/Hello?name=Ann&rows=1").status, 200);
}

// The Java pages a user met: one ends its engine's VM (and the engine), one
// takes longer than REQP\ReplyTimeoutSeconds (5 s here). The clients get
// 502 and 504; each page ran once, on the Java engine, never on engine 0,
// which starts no VM: with the Java engine gone, a Java page gets 503 with
// the reason, and the native pages are served.
TEST_F(JavaEngineTest, AJavaPageThatEndsItsEngineOrIsTooSlowRunsOnceAndTheFrontDoorStartsNoVm) {
  ASSERT_NO_FATAL_FAILURE(StartEngines(3, "", "", 5));
  // The VM starts with the first page, which a loaded machine may take
  // longer than the reply time-out over: asked again until it is served.
  ASSERT_TRUE(WaitFor([&] { return Get("/HelloJava?name=first&rows=1").status == 200; }, std::chrono::seconds(60)))
      << Dump();

  HttpResponse slow = Get("/JavaSleeps");
  EXPECT_EQ(slow.status, 504) << slow.body;
  // The Java engine is marked down until it proves its key again.
  ASSERT_TRUE(WaitFor([&] { return Get("/HelloJava?name=again&rows=1").status == 200; }, std::chrono::seconds(60)))
      << Dump();

  HttpResponse crashed = Get("/JavaHalts");
  EXPECT_EQ(crashed.status, 502) << crashed.body;
  EXPECT_EQ(m_engines[2].WaitForExit(), 9) << "the page ended the Java engine";

  HttpResponse none = Get("/HelloJava?name=after&rows=1");
  EXPECT_EQ(none.status, 503) << none.body;
  EXPECT_TRUE(Has(none.body, "No Java engine can take this AppLogic now")) << none.body;
  EXPECT_TRUE(Has(none.body, "0x80040023")) << none.body;
  EXPECT_EQ(Get("/Hello?name=Ann&rows=1").status, 200) << "the native pages are served";

  EXPECT_EQ(Runs(2, "ran-sleeps"), "r");
  EXPECT_EQ(Runs(2, "ran-halts"), "r");
  EXPECT_EQ(Runs(0, "ran-sleeps"), "") << "engine 0 ran the slow page again";
  EXPECT_EQ(Runs(0, "ran-halts"), "") << "engine 0 ran the crashing page again";
  EXPECT_TRUE(m_engines[0].Running());
  EXPECT_FALSE(Maps(m_engines[0].Pid(), "libjvm.so")) << "the front door hands Java classes on";
  EXPECT_EQ(Records(0, "0x8040002E"), 1u) << "the front door says once why it runs no Java class\n"
                                          << ReadFile(Log(0));
}

// A VM that cannot start: engine 0 alone runs the Java classes itself, and
// an option the VM refuses leaves every Java class failing with one record,
// while the native pages are served.
TEST_F(JavaEngineTest, AVmThatDoesNotStartFailsTheJavaClassesOnly) {
  ASSERT_NO_FATAL_FAILURE(
      StartEngines(1, "", "Options = \"-Xnosuchoption\"\n"));
  for (int i = 0; i < 2; ++i) {
    for (const char* java : {"/HelloJava", "/JavaThrows"}) EXPECT_GE(Get(java).status, 500) << java;
    EXPECT_EQ(Get("/HelloRuns").status, 200);
  }
  EXPECT_EQ(Records(0, "the Java VM did not start"), 1u) << ReadFile(Log(0));
  EXPECT_TRUE(m_engines[0].Running());
}

}  // namespace
