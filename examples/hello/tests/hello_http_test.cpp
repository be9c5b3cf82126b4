// The sample application end to end: gxengine on the example's gx.conf (copied
// into a temporary directory with a free port and its own log) with the real
// request manager, step, cache, template and evaluator modules, talked to
// over HTTP on loopback.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine_process.h"
#include "example_conf.h"
#include "http_test_client.h"

namespace {

using namespace gx::engine::test;

class HelloApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gx::example::test::ExampleSettings settings{LogFile(), m_dir.File("engine1.log"), FreePort(),
                                                FreePort()};
    std::ofstream(m_dir.File("gx.conf")) << gx::example::test::ExampleConf(settings);
    m_engine.Start(m_dir.Path(),
                   {"GX_CONF=" + m_dir.File("gx.conf"),
                    std::string("PATH=") + GX_ENGINE_BIN_DIR + ":/usr/bin:/bin"},
                   "gxengine", {});
    std::string listening;
    const bool up = WaitFor(
        [&] {
          const std::vector<std::string> log = Lines(ReadFile(LogFile()));
          const int running = LineWith(log, {"0x8040000F"});
          const int line = LineWith(log, {"0x80400014", " port "});
          if (running >= 0 && line >= 0) listening = log[line];
          return !m_engine.Running() || !listening.empty();
        },
        kGenerousWait);
    ASSERT_TRUE(up && m_engine.Running() && !listening.empty())
        << "console:\n" << m_engine.Console() << "\nlog:\n" << ReadFile(LogFile());
    m_port = static_cast<uint16_t>(std::stoul(listening.substr(listening.rfind(" port ") + 6)));
  }

  std::string LogFile() const { return m_dir.File("engine.log"); }

  HttpResponse Get(const std::string& target) {
    TestHttpClient client(m_port);
    client.Send(HttpRequestText("GET", target));
    return client.Read();
  }

  // How often Hello has run, as HelloRuns reports it; -1 when it does not.
  int Runs() {
    HttpResponse r = Get("/HelloRuns");
    if (r.status != 200 || r.body.rfind("runs=", 0) != 0) return -1;
    return std::stoi(r.body.substr(5));
  }

  TempDir m_dir;
  EngineProcess m_engine;
  uint16_t m_port = 0;
};

bool Has(const std::string& body, const std::string& text) { return body.find(text) != std::string::npos; }

TEST_F(HelloApplicationTest, RendersCellAndRowsAndAnswersARepeatFromTheCache) {
  HttpResponse first = Get("/Hello?name=Ann&rows=2");
  ASSERT_EQ(first.status, 200) << first.body << "\nlog:\n" << ReadFile(LogFile());
  // The page's text is in the demo's NLS character set, and says so.
  EXPECT_EQ(first.Header("content-type"), "text/html; charset=UTF-8");
  for (const char* text : {"<h1>Hello, Ann!</h1>", "<p>2 rows:</p>", "<li>Row 1</li>", "<li>Row 2</li>",
                           "run 1 of"})
    EXPECT_TRUE(Has(first.body, text)) << text << "\n" << first.body;
  EXPECT_FALSE(Has(first.body, "Row 3")) << first.body;
  EXPECT_FALSE(Has(first.body, "<gx")) << first.body;
  EXPECT_EQ(Runs(), 1);

  // The same input again: the cached bytes, and the AppLogic did not run.
  HttpResponse repeat = Get("/shop/Hello?name=Ann&rows=2");
  ASSERT_EQ(repeat.status, 200) << repeat.body;
  EXPECT_EQ(repeat.body, first.body);
  EXPECT_EQ(repeat.Header("content-type"), "text/html; charset=UTF-8");
  EXPECT_EQ(Runs(), 1);

  // Another input is another cache key: a second run, with its name escaped.
  HttpResponse other = Get("/Hello?name=%3Cb%3E&rows=0");
  ASSERT_EQ(other.status, 200) << other.body;
  EXPECT_TRUE(Has(other.body, "Hello, &lt;b&gt;!")) << other.body;
  EXPECT_TRUE(Has(other.body, "run 2 of")) << other.body;
  EXPECT_FALSE(Has(other.body, "<li>")) << other.body;
  EXPECT_EQ(Runs(), 2);
}

TEST_F(HelloApplicationTest, UnknownAndFailingAppLogicsGetTheirErrorPages) {
  struct Case {
    const char* target;
    int status;
    const char* text;  // in the page
  };
  const Case cases[] = {
      {"/NoSuchAppLogic", 404, ""},
      // Input the page refuses is the client's fault.
      {"/Hello?name=x&rows=abc", 400, "rows must be a whole number from 0 to 100"},
      {"/Hello?name=x&rows=101", 400, "rows must be a whole number from 0 to 100"},
      {"/Hello?name=x&rows=-1", 400, "rows must be a whole number from 0 to 100"},
  };
  for (const Case& c : cases) {
    HttpResponse r = Get(c.target);
    EXPECT_EQ(r.status, c.status) << c.target << "\n" << r.body;
    EXPECT_TRUE(Has(r.body, c.text)) << c.target << "\n" << r.body;
  }
  // A failed run is not cached: the same bad request runs (and fails) again.
  const int before = Runs();
  EXPECT_EQ(Get("/Hello?name=x&rows=abc").status, 400);
  EXPECT_EQ(Runs(), before + 1);
  // The engine still serves after the failures.
  EXPECT_EQ(Get("/Hello?name=y&rows=1").status, 200);
}

TEST_F(HelloApplicationTest, SigtermStopsTheEngine) {
  ASSERT_EQ(Get("/Hello?name=Ann&rows=1").status, 200);
  m_engine.Signal(SIGTERM);
  EXPECT_EQ(m_engine.WaitForExit(), 0) << m_engine.Console();
  TestHttpClient client;
  EXPECT_FALSE(client.Connect(m_port));
}

}  // namespace
