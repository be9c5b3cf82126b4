// The Orders page written in Java end to end: the example's three engines
// (engine 0 the front door with the unit binder, engine 1 of ID 3000, engine
// 2 of ID 1000, the Java engine) over the demo database reached through
// unixODBC and the SQLite ODBC driver; OrdersJava, run in engine 2's VM over
// the JDBC-style data access, beside Orders2, the C++ page of the same data
// source on engine 1; and the two examples of docs/java-applogics.md, taken
// from the guide's text, compiled with javac and run on the same engines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "engine_process.h"
#include "example_conf.h"
#include "example_engines.h"
#include "http_test_client.h"

namespace {

using namespace gx::engine::test;

bool Has(const std::string& body, const std::string& text) { return body.find(text) != std::string::npos; }

// A page without the line that names the engine that rendered it.
std::string WithoutEngine(const std::string& body) {
  const size_t at = body.find("<p>Rendered by engine ");
  if (at == std::string::npos) return body;
  return body.substr(0, at) + body.substr(body.find('\n', at) + 1);
}

class OrdersJavaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gx::example::test::MakeDemoDatabase(m_dir));
    std::string more;
    ASSERT_NO_FATAL_FAILURE(more = MoreSettings());
    gx::example::test::ExampleSettings settings{Log(0), Log(1), FreePort(), FreePort(), Log(2), FreePort()};
    std::ofstream(m_dir.File("gx.conf")) << gx::example::test::ExampleConf(settings) << more;
    ASSERT_TRUE(gx::example::test::StartExampleEngines(m_dir, m_engines)) << Dump();
    m_port = gx::example::test::FrontDoorPort(Log(0));
  }

  // What a test adds to the example's configuration.
  virtual std::string MoreSettings() { return ""; }


  std::string Log(size_t e) const { return m_dir.File("engine" + std::to_string(e) + ".log"); }
  std::string Dump() {
    std::string text;
    for (size_t e = 0; e < 3; ++e)
      text += "--- engine " + std::to_string(e) + ":\n" + m_engines[e].Console() + "\n" + ReadFile(Log(e)) + "\n";
    return text;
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

TEST_F(OrdersJavaTest, TheJavaPageIsTheCppPageOfTheSameDataSource) {
  struct Case {
    const char* query;  // the same for both pages
    std::vector<const char*> has, hasNot;
  } cases[] = {
      {"?dsn=demo", {"<h2>Ann Baker (", "<li>#101: 2 &times; tea</li>", "<h2>O&#39;Brien (", "Customer: all"}, {}},
      {"?dsn=demo&customer=O%27Brien", {"#104: 3 &times; jam", "Customer: O&#39;Brien"}, {"Ann Baker"}},
      {"?dsn=demo&customer=nobody", {"Customer: nobody"}, {"<h2>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    HttpResponse java = Get(std::string("/OrdersJava") + c.query);
    ASSERT_EQ(java.status, 200) << java.body << "\n" << Dump();
    HttpResponse cpp = Get(std::string("/Orders2") + c.query);
    ASSERT_EQ(cpp.status, 200) << cpp.body;
    EXPECT_EQ(WithoutEngine(java.body), WithoutEngine(cpp.body));
    for (const char* text : c.has) EXPECT_TRUE(Has(java.body, text)) << text << "\n" << java.body;
    for (const char* text : c.hasNot) EXPECT_FALSE(Has(java.body, text)) << text << "\n" << java.body;
    EXPECT_TRUE(Has(java.body, "Data access: JDBC-style, driver ODBC")) << java.body;
    EXPECT_TRUE(Has(cpp.body, "Rendered by engine 1 (ID 3000).")) << cpp.body;
  }
  // Refused input, the client's fault: an error page and a record on the
  // Java engine, which goes on serving.
  EXPECT_EQ(Get("/OrdersJava?dsn=elsewhere").status, 400);
  EXPECT_TRUE(Has(ReadFile(Log(2)), "OrdersJava: the data source \"elsewhere\" is not this page's")) << ReadFile(Log(2));
  EXPECT_EQ(Get("/OrdersJava?customer=" + std::string(201, 'a')).status, 400);
  EXPECT_EQ(Get("/OrdersJava?customer=" + std::string(200, 'a')).status, 200) << "200 bytes are a name";
  EXPECT_EQ(Get("/OrdersJava").status, 200);
}

// The guide's Java code blocks that begin with "// file: <path>", each
// written to that path below `dir`; the paths in their order.
std::vector<std::string> ExtractGuideExamples(const std::string& guide, const std::string& dir) {
  std::vector<std::string> files;
  const std::regex block("```java\n// file: ([A-Za-z0-9_/]+\\.java)\n([\\s\\S]*?)```");
  for (std::sregex_iterator it(guide.begin(), guide.end(), block), end; it != end; ++it) {
    const std::string path = dir + "/" + (*it)[1].str();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "// file: " << (*it)[1].str() << "\n" << (*it)[2].str();
    files.push_back(path);
  }
  return files;
}

class GuideExamplesTest : public OrdersJavaTest {
 protected:
  // The examples compiled into guide.jar, on the Java engine's class path,
  // and registered as the guide registers them.
  std::string MoreSettings() override {
    const std::string source = m_dir.File("guide-src"), classes = m_dir.File("guide-classes");
    const std::vector<std::string> files = ExtractGuideExamples(ReadFile(GX_GUIDE_FILE), source);
    EXPECT_EQ(files.size(), 2u) << "the guide's two examples";
    std::string command = std::string(GX_JAVAC) + " -cp " + GX_GUIDE_CLASS_PATH + " -d " + classes;
    for (const std::string& f : files) command += " " + f;
    command += " 2>&1 && " + std::string(GX_JAR) + " cf " + m_dir.File("guide.jar") + " -C " + classes + " .";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const std::string classImp = "[SOFTWARE\\Brevanta\\Application Server\\ClassImp\\";
    return "[SOFTWARE\\Brevanta\\Application Server\\4.0\\CCS0\\JAVA]\nClassPath = \"" + m_dir.File("guide.jar") +
           "\"\n" + classImp + "{7E11A0C1-5A3E-4B1D-9C00-00000000A0C1}\\1.0]\nName = \"Greeting\"\n" +
           "JavaClass = \"guide.Greeting\"\nType = 1000\n" + classImp +
           "{7E11A0C2-5A3E-4B1D-9C00-00000000A0C2}\\1.0]\nName = \"CustomerCount\"\n" +
           "JavaClass = \"guide.CustomerCount\"\nType = 1000\n";
  }
};

TEST_F(GuideExamplesTest, TheGuidesExamplesRunAsTheGuideSays) {
  const struct {
    const char* target;
    const char* page;
  } cases[] = {
      {"/Greeting?name=Ann&rows=3", "<p>Hello, Ann!</p><p>rows: 3</p>\n"},
      {"/Greeting?name=%3Cb%3E%20%C3%A9", "<p>Hello, &lt;b> \xC3\xA9!</p><p>rows: none</p>\n"},
      {"/CustomerCount?city=Leeds", "<p>1 customers</p>\n"},
      {"/CustomerCount", "<p>4 customers</p>\n"},
  };
  for (const auto& c : cases) {
    HttpResponse page = Get(c.target);
    EXPECT_EQ(page.status, 200) << c.target << "\n" << page.body << "\n" << Dump();
    EXPECT_EQ(page.body, c.page) << c.target;
  }
  // The guide's class path stands below the instance, where every engine
  // reads it: the front door still hands the pages on and starts no VM.
  EXPECT_FALSE(Has(ReadFile("/proc/" + std::to_string(m_engines[0].Pid()) + "/maps"), "libjvm.so"))
      << "the front door started a Java VM";
}

}  // namespace
