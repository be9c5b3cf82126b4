// The front door answers a result cache hit from the parsed request, before
// any request is made, only where the steps ahead of it would leave it alone
// and its fields say all the criteria name; everything else takes the whole
// road. Each case's reply is compared with the same request taken the whole
// road (a field named like a header, which the front door cannot vouch for
// and the request's reading drops, so that the cache key stays the same),
// and the request manager's count of requests made tells the two apart.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine_process.h"
#include "example_conf.h"
#include "http_test_client.h"

namespace {

using namespace gx::engine::test;

constexpr char kProbeIds[][40] = {"{7E11A0F2-5A3E-4B1D-9C00-0000000000F2}", "{7E11A0F3-5A3E-4B1D-9C00-0000000000F3}"};
constexpr const char* kProbeNames[] = {"CacheProbe", "RequestsMade"};

class CachedAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gx::example::test::ExampleSettings settings{LogFile(), m_dir.File("engine1.log"), FreePort(), FreePort()};
    std::ofstream conf(m_dir.File("gx.conf"));
    conf << gx::example::test::ExampleConf(settings);
    for (int i = 0; i < 2; ++i)
      conf << "[" << kClassImpRoot << kProbeIds[i] << "\\1.0]\nName = \"" << kProbeNames[i]
           << "\"\nLibrary = \"libgxtest_cacheprobe.so\"\nApplication = \"ProbeApp\"\nType = 1\n";
    conf.close();
    m_engine.Start(m_dir.Path(),
                   {"GX_CONF=" + m_dir.File("gx.conf"), std::string("PATH=") + GX_ENGINE_BIN_DIR + ":/usr/bin:/bin"},
                   "gxengine", {});
    std::string listening;
    WaitFor(
        [&] {
          const std::vector<std::string> log = Lines(ReadFile(LogFile()));
          const int line = LineWith(log, {"0x80400014", " port "});
          if (LineWith(log, {"0x8040000F"}) >= 0 && line >= 0) listening = log[line];
          return !m_engine.Running() || !listening.empty();
        },
        kGenerousWait);
    ASSERT_TRUE(m_engine.Running() && !listening.empty()) << m_engine.Console() << ReadFile(LogFile());
    m_port = static_cast<uint16_t>(std::stoul(listening.substr(listening.rfind(" port ") + 6)));
  }

  std::string LogFile() const { return m_dir.File("engine.log"); }

  HttpResponse Send(const std::string& method, const std::string& target, const std::string& headers = "",
                    const std::string& body = "") {
    TestHttpClient client(m_port);
    client.Send(HttpRequestText(method, target, headers, body));
    return client.Read(method == "HEAD");
  }

  int Made() {
    HttpResponse r = Send("GET", "/RequestsMade");
    EXPECT_EQ(r.body.rfind("made=", 0), 0u) << r.status << " " << r.body;
    return r.body.rfind("made=", 0) == 0 ? std::stoi(r.body.substr(5)) : -1;
  }

  TempDir m_dir;
  EngineProcess m_engine;
  uint16_t m_port = 0;
};

// Status, headers but the date, and body, as one text.
std::string Reply(const HttpResponse& r) {
  std::string text = std::to_string(r.status) + "\n";
  for (const auto& [name, value] : r.headers)
    if (name != "date") text += name + ": " + value + "\n";
  return text + "\n" + r.body;
}

TEST_F(CachedAheadTest, AHitIsAnsweredAheadOnlyWhenItsFieldsSayAllAndTheRepliesAreTheSame) {
  const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
  struct Case {
    const char* what;
    const char* fill;  // a GET that runs the probe and stores its result
    const char* method;
    const char* target;
    std::string headers;
    std::string body;
    bool ahead;  // answered before a request was made
  } cases[] = {
      {"criteria on query fields", "/CacheProbe?by=name,rows&name=a1&rows=2", "GET",
       "/CacheProbe?by=name,rows&name=a1&rows=2", "", "", true},
      {"the same as HEAD", "/CacheProbe?by=name&name=a2", "HEAD", "/CacheProbe?by=name&name=a2", "", "", true},
      {"other order, a field the criteria do not name, encoded alike", "/CacheProbe?by=name&name=a+3", "GET",
       "/x/CacheProbe?extra=1&name=a%203&by=name", "", "", true},
      {"criteria on a header", "/CacheProbe?by=name,HTTP_X_LANG&name=b1", "GET",
       "/CacheProbe?by=name,HTTP_X_LANG&name=b1", "", "", false},
      {"criteria on a session cookie", "/CacheProbe?by=name,gx_session_id_ProbeApp&name=b2", "GET",
       "/CacheProbe?by=name,gx_session_id_ProbeApp&name=b2", "Cookie: gx_session_id_ProbeApp=s1\r\n", "", false},
      {"a POST of the same fields", "/CacheProbe?by=name&name=b3", "POST", "/CacheProbe", form, "by=name&name=b3",
       false},
      {"a field given twice", "/CacheProbe?by=name&name=b4", "GET", "/CacheProbe?by=name&name=b4&name=b4", "", "",
       false},
      {"a page of its own content type", "/CacheProbe?by=name&name=a5&type=text/plain", "GET",
       "/CacheProbe?by=name&name=a5&type=text/plain", "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The header and the cookie the criteria may name, on the fill as on the case.
    const std::string fillHeaders = std::string(c.headers == form ? "" : c.headers) + "X-Lang: de\r\n";
    const HttpResponse filled = Send("GET", c.fill, fillHeaders);
    ASSERT_EQ(filled.status, 200) << filled.body << ReadFile(LogFile());
    const int before = Made();
    const std::string headers = c.headers + "X-Lang: de\r\n";
    const HttpResponse reply = Send(c.method, c.target, headers, c.body);
    const int made = Made() - before - 1;  // RequestsMade is a request of its own
    EXPECT_EQ(made, c.ahead ? 0 : 1);
    EXPECT_EQ(reply.status, 200);
    if (c.method != std::string("HEAD")) {
      EXPECT_EQ(reply.body, filled.body) << "the stored result";
    }
    EXPECT_EQ(reply.Header("content-type"), filled.Header("content-type")) << "the page's own type";
    // The whole road, the cache key unchanged: a field the reading drops.
    const std::string whole = std::string(c.target) + (std::string(c.target).find('?') == std::string::npos ? "?" : "&") +
                              "HTTP_X_WHOLE=1";
    const int beforeWhole = Made();
    const HttpResponse same = Send(c.method, whole, headers, c.body);
    EXPECT_EQ(Made() - beforeWhole - 1, 1) << "the whole road makes the request";
    EXPECT_EQ(Reply(reply), Reply(same));
  }
}

// An expired result is not answered ahead: the request is made and the
// AppLogic runs again, and the new result is answered ahead after.
TEST_F(CachedAheadTest, AnExpiredResultRunsTheAppLogicAgain) {
  const std::string target = "/CacheProbe?by=name&ttl=1&name=c1";
  const HttpResponse first = Send("GET", target);
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(Send("GET", target).body, first.body);
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  const int before = Made();
  const HttpResponse again = Send("GET", target);
  EXPECT_EQ(Made() - before - 1, 1);
  EXPECT_NE(again.body, first.body) << "a run of its own";
  const int beforeHit = Made();
  EXPECT_EQ(Send("GET", target).body, again.body);
  EXPECT_EQ(Made() - beforeHit - 1, 0);
}

}  // namespace
