// The HTTP front door in a real engine process: gxengine with the request
// manager module and a test step module (test_http_step_module.cpp), clients
// over loopback sockets.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine_process.h"
#include "http_test_applogics.h"
#include "http_test_client.h"

namespace gx::engine {
namespace {

using namespace gx::engine::test;

constexpr char kRequestManagerId[] = "{CE021A00-8B5D-11CF-970C-0020AFED9A65}";

struct FrontDoorLimits {
  bool withSteps = true;  // the test step module registers the HTTP step list
  unsigned long maxConnections = 32;
  unsigned long maxHeaderBytes = 2048;
  unsigned long maxBodyBytes = 4096;
  unsigned long idleTimeoutSeconds = 30;
  unsigned long headerTimeoutSeconds = 10;
  unsigned long maxConnectionsPerAddress = 0;  // 0: three quarters of maxConnections
  // More than one loop, so clients are dealt out and the limits hold across loops.
  unsigned long eventLoops = 3;
  unsigned long port = 0;  // 0: any free port (tests run side by side)
  std::string charset = "";  // NLS on with this operating character set; empty: NLS off
};

std::vector<std::string> BodyLines(const HttpResponse& response) { return Lines(response.body); }

bool HasLine(const HttpResponse& response, const std::string& line) {
  for (const std::string& l : BodyLines(response))
    if (l == line) return true;
  return false;
}

// Lines of an Echo reply that begin with the text.
std::vector<std::string> LinesStarting(const HttpResponse& response, const std::string& start) {
  std::vector<std::string> found;
  for (const std::string& line : BodyLines(response))
    if (line.rfind(start, 0) == 0) found.push_back(line);
  return found;
}

// The request id an Echo reply ends with.
std::string EchoRequestId(const HttpResponse& response) {
  std::vector<std::string> lines = LinesStarting(response, "request=");
  return lines.empty() ? "" : lines.back().substr(8);
}

class HttpFrontDoorTest : public ::testing::Test {
 protected:
  std::string Instance() const { return std::string(kServerRoot) + "TEST"; }
  std::string LogFile() const { return m_dir.File("engine.log"); }

  void WriteConf(const FrontDoorLimits& limits) {
    ConfText conf;
    conf.Key(Instance())
        .Key(Instance() + "\\ENG")
        .Text("Main", "0")
        .Key(Instance() + "\\ENG\\0")
        .Text("Host", "127.0.0.1")
        .Number("Port", 0)
        .Number("ID", 3000)
        .Key(Instance() + "\\ENGINE")
        .Text("LogFile", LogFile())
        .Text("LibraryDir", GX_TEST_LIB_DIR)
        .Text("ModuleRegistry", GX_MODULE_REGISTRY_FILE)
        .Key(Instance() + "\\MODULES")
        .Text("1", kRequestManagerId);
    if (limits.withSteps) conf.Text("2", kHttpStepsModuleId);
    conf.Key(Instance() + "\\HTTP")
        .Text("Address", "127.0.0.1")
        .Number("Port", limits.port)
        .Number("MaxConnections", limits.maxConnections)
        .Number("MaxHeaderBytes", limits.maxHeaderBytes)
        .Number("MaxBodyBytes", limits.maxBodyBytes)
        .Number("IdleTimeoutSeconds", limits.idleTimeoutSeconds)
        .Number("HeaderTimeoutSeconds", limits.headerTimeoutSeconds)
        .Number("MaxConnectionsPerAddress", limits.maxConnectionsPerAddress)
        .Number("EventLoops", limits.eventLoops);
    if (!limits.charset.empty())
      conf.Key(Instance() + "\\NLS").Number("International", 1).Text("Locale", "C.UTF-8").Text("Charset", limits.charset);
    for (const TestAppLogic& logic : kTestAppLogics)
      conf.Key(kClassImpRoot + std::string(logic.classId) + "\\1.0")
          .Text("Name", logic.name)
          .Text("Application", "TestApp");
    conf.WriteTo(m_dir.File("gx.conf"));
  }

  void LaunchEngine(const FrontDoorLimits& limits) {
    WriteConf(limits);
    m_engine.Start(m_dir.Path(),
                   {"GX_CONF=" + m_dir.File("gx.conf"),
                    std::string("PATH=") + GX_ENGINE_BIN_DIR + ":/usr/bin:/bin"},
                   "gxengine", {"-cset", "TEST", "-eng", "0"});
  }

  // Starts the engine and waits until its front door listens.
  void StartEngine(const FrontDoorLimits& limits = {}) {
    LaunchEngine(limits);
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
    ASSERT_TRUE(up && m_engine.Running() && !listening.empty()) << "console:\n"
                                                                << m_engine.Console() << "\nlog:\n"
                                                                << ReadFile(LogFile());
    m_port = static_cast<uint16_t>(std::stoul(listening.substr(listening.rfind(" port ") + 6)));
  }

  std::unique_ptr<TestHttpClient> Client() { return std::make_unique<TestHttpClient>(m_port); }

  // One request on a connection of its own.
  HttpResponse Exchange(const std::string& bytes) {
    TestHttpClient client(m_port);
    client.Send(bytes);
    return client.Read();
  }
  HttpResponse Get(const std::string& target) { return Exchange(HttpRequestText("GET", target)); }

  TempDir m_dir;
  EngineProcess m_engine;
  uint16_t m_port = 0;
};

// --- Serving -------------------------------------------------------------------

// An engine that should serve HTTP and cannot listen stops with a status
// that says so, instead of reporting itself running.
TEST_F(HttpFrontDoorTest, AnEngineWhosePortIsTakenStops) {
  const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(taken, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(taken, 1), 0);
  socklen_t length = sizeof address;
  ::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length);
  FrontDoorLimits limits;
  limits.port = ntohs(address.sin_port);
  LaunchEngine(limits);
  EXPECT_EQ(m_engine.WaitForExit(), 1);
  ::close(taken);
  const std::vector<std::string> log = Lines(ReadFile(LogFile()));
  EXPECT_GE(LineWith(log, {"0x80400015"}), 0) << ReadFile(LogFile());
  EXPECT_GE(LineWith(log, {"0x8040001F"}), 0);
  EXPECT_LT(LineWith(log, {"0x8040000F"}), 0) << "never reported running";
}

TEST_F(HttpFrontDoorTest, ServesAppLogicsByNameOrClassIdOnOneKeepAliveConnection) {
  StartEngine();
  TestHttpClient client(m_port);
  std::vector<std::string> ids;

  client.Send(HttpRequestText(
      "GET", "/Echo?color=red&color=blue",
      "X-Test: yes\r\nCookie: gx_session_id_TestApp=s1; GX_jst=00000001000200ab; other=z\r\n"));
  HttpResponse get = client.Read();
  ASSERT_EQ(get.status, 200) << get.body;
  EXPECT_EQ(get.Header("content-length"), std::to_string(get.body.size()));
  EXPECT_EQ(get.Header("connection"), "");
  for (const std::string& line :
       {std::string("AppLogic=") + kEchoAppLogic.classId, std::string("REQUEST_METHOD=GET"),
        std::string("PATH_INFO=/Echo"), std::string("QUERY_STRING=color=red&color=blue"),
        std::string("SERVER_NAME=test.example"), std::string("REMOTE_ADDR=127.0.0.1"),
        std::string("HTTP_X_TEST=yes"), std::string("gx_session_id_TestApp=s1"),
        std::string("GX_jst=00000001000200ab"), std::string("color=red;blue"),
        std::string("GX_stream@")})
    EXPECT_TRUE(HasLine(get, line)) << line << "\n" << get.body;
  EXPECT_EQ(LinesStarting(get, "GX_reqstart#").size(), 1u) << get.body;
  EXPECT_TRUE(LinesStarting(get, "other=").empty());
  ids.push_back(EchoRequestId(get));

  client.Send(HttpRequestText("POST", std::string("/shop/") + kEchoAppLogic.classId,
                              "Content-Type: application/x-www-form-urlencoded\r\n",
                              "a=1&b=two+words"));
  HttpResponse form = client.Read();
  ASSERT_EQ(form.status, 200);
  for (const char* line : {"a=1", "b=two words", "CONTENT_LENGTH=15", "REQUEST_METHOD=POST"})
    EXPECT_TRUE(HasLine(form, line)) << line << "\n" << form.body;
  ids.push_back(EchoRequestId(form));

  client.Send(
      HttpRequestText("POST", "/Echo", "Content-Type: application/json\r\n", "{\"k\":\"v\"}"));
  HttpResponse json = client.Read();
  EXPECT_TRUE(HasLine(json, "REQUEST_BODY%9:{\"k\":\"v\"}")) << json.body;
  ids.push_back(EchoRequestId(json));

  client.Send(HttpRequestText("HEAD", "/Echo"));
  HttpResponse head = client.Read(true);
  EXPECT_EQ(head.status, 200);
  EXPECT_GT(std::stoul(head.Header("content-length")), 0u);

  client.Send(HttpRequestText("GET", "/Big?size=300000"));
  HttpResponse big = client.Read();
  EXPECT_EQ(big.status, 200);
  EXPECT_EQ(big.body, std::string(300000, 'x'));

  // Every request that ended was killed: the manager's table keeps none.
  std::string list;
  for (const std::string& id : ids) list += (list.empty() ? "" : ",") + id;
  client.Send(HttpRequestText("GET", "/Gone?ids=" + list));
  EXPECT_EQ(client.Read().body, "gone");
}

TEST_F(HttpFrontDoorTest, ReadsPipelinedChunkedAndExpectContinueRequestsAndHttp10Clients) {
  StartEngine();
  TestHttpClient client(m_port);
  client.Send(HttpRequestText("GET", "/Echo?n=1") + HttpRequestText("GET", "/Echo?n=2"));
  EXPECT_TRUE(HasLine(client.Read(), "n=1"));
  EXPECT_TRUE(HasLine(client.Read(), "n=2"));

  client.Send(
      "POST /Echo HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\n\r\n"
      "4;ext=1\r\na=1&\r\n3\r\nb=2\r\n0\r\nX-Trailer: t\r\n\r\n");
  HttpResponse chunked = client.Read();
  EXPECT_TRUE(HasLine(chunked, "a=1") && HasLine(chunked, "b=2")) << chunked.body;

  client.Send(
      "POST /Echo HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 3\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\n\r\n");
  EXPECT_EQ(client.Read().status, 100);
  client.Send("c=3");
  EXPECT_TRUE(HasLine(client.Read(), "c=3"));

  TestHttpClient old(m_port);
  old.Send("GET /Echo HTTP/1.0\r\nConnection: keep-alive\r\n\r\n");
  HttpResponse kept = old.Read();
  EXPECT_EQ(kept.status, 200);
  EXPECT_EQ(kept.Header("connection"), "keep-alive");
  old.Send("GET /Echo HTTP/1.0\r\n\r\n");
  EXPECT_EQ(old.Read().Header("connection"), "close");
  EXPECT_TRUE(old.ClosedByPeer());
}

// The thread that ends a request writes what the socket takes of its reply;
// the rest goes out from the loop once the client reads, and the connection
// then serves the next requests (pipelined ones too) in order.
TEST_F(HttpFrontDoorTest, AReplyLargerThanTheSocketTakesArrivesWholeAndTheConnectionGoesOn) {
  StartEngine();
  TestHttpClient client(m_port);
  constexpr size_t kSize = 16 * 1024 * 1024;
  client.Send(HttpRequestText("GET", "/Big?size=" + std::to_string(kSize)) +
              HttpRequestText("GET", "/Echo?n=after"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the socket fills up
  HttpResponse big = client.Read();
  EXPECT_EQ(big.status, 200);
  EXPECT_EQ(big.body.size(), kSize);
  EXPECT_EQ(big.body.find_first_not_of('x'), std::string::npos);
  EXPECT_TRUE(HasLine(client.Read(), "n=after"));
  client.Send(HttpRequestText("GET", "/Echo?n=again"));
  EXPECT_TRUE(HasLine(client.Read(), "n=again"));
}

TEST_F(HttpFrontDoorTest, UnknownAppLogicsGet404AndAFailedRequestAnEscaped500Or400) {
  StartEngine();
  for (const char* target : {"/NoSuch", "/", "/shop/", "/{00000000-0000-0000-0000-000000000000}",
                             "/{5A3E00FF-1111-2222-3344-5566778899FF}", "/echo"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(Get(target).status, 404);
  }
  const HttpResponse markup = Get("/%3Cscript%3Ealert(1)%3C%2Fscript%3E");
  EXPECT_EQ(markup.status, 404);
  EXPECT_NE(markup.body.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos)
      << markup.body;
  EXPECT_EQ(markup.body.find("<script>"), std::string::npos);

  TestHttpClient client(m_port);
  client.Send(HttpRequestText("GET", "/Fail"));
  const HttpResponse failed = client.Read();
  EXPECT_EQ(failed.status, 500);
  EXPECT_NE(failed.body.find("&lt;b&gt;bad &amp; &quot;worse&quot;&lt;/b&gt; (0x8024000D)"),
            std::string::npos)
      << failed.body;
  EXPECT_EQ(failed.body.find("<b>"), std::string::npos);
  client.Send(HttpRequestText("GET", "/Echo"));  // the connection goes on
  EXPECT_EQ(client.Read().status, 200);

  // The AppLogic's recorded code decides: input it refused (0x80240006) is
  // the client's fault, any other failure the server's.
  const struct {
    const char* code;
    int status;
  } codes[] = {{"80240006", 400}, {"80240002", 500}, {"80240008", 500}};
  for (const auto& c : codes) {
    SCOPED_TRACE(c.code);
    const HttpResponse refused = Get(std::string("/Fail?code=") + c.code + "&text=%3Ci%3Etoo%20long%3C%2Fi%3E");
    EXPECT_EQ(refused.status, c.status);
    EXPECT_NE(refused.body.find(std::string("&lt;i&gt;too long&lt;/i&gt; (0x") + c.code + ")"), std::string::npos)
        << refused.body;
    EXPECT_EQ(refused.body.find("<i>"), std::string::npos);
  }
}

// A page is sent as the type its AppLogic gave, or as HTML in the engine's
// operating character set when its NLS settings are on; a type that could
// end the header line is not sent.
TEST_F(HttpFrontDoorTest, APageCarriesItsContentTypeAndTheNlsCharset) {
  const std::string tooLong = "text/" + std::string(123, 'x');
  const struct {
    const char* charset;  // NLS settings: off when empty
    std::string target;
    const char* type;
  } cases[] = {
      {"", "/Echo", "text/html"},
      {"", "/Echo?type=application/json", "application/json"},
      {"", "/Echo?type=text/plain%3B%20charset%3Dutf-8", "text/plain; charset=utf-8"},
      {"", "/Echo?type=text/plain%0D%0AX-Injected:%201", "text/html"},
      {"", "/Echo?type=" + tooLong, "text/html"},
      {"", "/Echo?type=text/" + std::string(122, 'x'), nullptr},  // 127 characters: sent
      {"ISO-8859-1", "/Echo", "text/html; charset=ISO-8859-1"},
      {"ISO-8859-1", "/Echo?type=application/json", "application/json"},
      {"ISO-8859-1", "/Echo?type=text/html%09", "text/html; charset=ISO-8859-1"},
  };
  std::string running;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target.substr(0, 60));
    if (running != c.charset || !m_engine.Running()) {
      if (m_engine.Running()) {
        m_engine.Signal(SIGTERM);
        m_engine.WaitForExit();
        std::filesystem::remove(LogFile());  // the next engine's records alone
      }
      FrontDoorLimits limits;
      limits.charset = c.charset;
      ASSERT_NO_FATAL_FAILURE(StartEngine(limits));
      running = c.charset;
    }
    const HttpResponse page = Get(c.target);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.Header("content-type"), c.type ? c.type : c.target.substr(11)) << page.body;
    EXPECT_EQ(page.Header("x-injected"), "");
  }
  // The front door's own pages stay plain HTML.
  EXPECT_EQ(Get("/NoSuch").Header("content-type"), "text/html");
}

TEST_F(HttpFrontDoorTest, WithoutTheHttpStepListRequestsGet503AndTheProblemIsLoggedOnce) {
  FrontDoorLimits limits;
  limits.withSteps = false;
  StartEngine(limits);
  for (int i = 0; i < 3; ++i) {
    const HttpResponse response = Get("/Echo");
    EXPECT_EQ(response.status, 503);
    EXPECT_NE(response.body.find("0x8024000D"), std::string::npos) << response.body;
  }
  const std::vector<std::string> log = Lines(ReadFile(LogFile()));
  EXPECT_GE(LineWith(log, {"0x8040001C", "GXRequest_StepList_HTTP"}), 0);
  size_t failures = 0;
  for (const std::string& line : log) failures += line.find("0x8040001A") != std::string::npos;
  EXPECT_EQ(failures, 1u);
  EXPECT_GE(LineWith(log, {"0x8040001A", kEchoAppLogic.classId, "GXRequest_StepList_HTTP"}), 0);
}

// --- Client bytes and control values -----------------------------------------

TEST_F(HttpFrontDoorTest, AValueHoldingTheTokenHeaderCannotSetAControlValue) {
  StartEngine();
  const std::string forged = "%0A%5BTHDR%5DEGX_jst%3Dforged%0A%5BTHDR%5DVGX_port%3D9%0A";
  HttpResponse echo = Exchange(HttpRequestText(
      "POST", "/Echo?x=a" + forged + "&GX_cst=direct&GX_reqstart=1",
      "X-Evil: v[THDR]EGX_sticky=1\r\nCookie: gx_session_id_TestApp=[THDR]EGX_host=1\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\n",
      "y=b" + forged));
  ASSERT_EQ(echo.status, 200);
  for (const char* control : {"GX_jst", "GX_cst", "GX_port", "GX_host", "GX_sticky"})
    EXPECT_TRUE(LinesStarting(echo, control).empty()) << control << "\n" << echo.body;
  // The forged text arrives whole, as bytes, under the field's own name.
  EXPECT_EQ(LinesStarting(echo, "x%").size(), 1u) << echo.body;
  EXPECT_EQ(LinesStarting(echo, "y%").size(), 1u);
  EXPECT_EQ(LinesStarting(echo, "HTTP_X_EVIL%").size(), 1u);
  const std::vector<std::string> start = LinesStarting(echo, "GX_reqstart");
  ASSERT_EQ(start.size(), 1u);
  EXPECT_NE(start[0], "GX_reqstart#1");
  EXPECT_EQ(LinesStarting(echo, "GX_stream").size(), 1u);

  // A field whose name would end or begin a token name is refused.
  EXPECT_EQ(Get("/Echo?a%3Db=1").status, 400);
  EXPECT_EQ(Get("/Echo?x%5BTHDR%5DEGX_jst=1").status, 400);
}

// --- Bad input and limits ------------------------------------------------------

// A client's field of a name of the connector's environment never sets,
// joins or replaces a value, from the query or from a form body, whether or
// not the front door wrote one of that name this time.
TEST_F(HttpFrontDoorTest, ForgedEnvironmentFieldsLeaveTheConnectorsValues) {
  StartEngine();
  const struct {
    const char* name;
    std::string kept;  // the Echo line the connector's value gives ("": none at all)
  } cases[] = {
      {"HTTP_AUTHORIZATION", ""},  // no such header was sent
      {"HTTP_USER_AGENT", ""},
      {"gx_session_id_OtherApp", ""},  // a link cannot fix a session id
      {"REQUEST_BODY", ""},
      {"CONTENT_TYPE", "CONTENT_TYPE=application/x-www-form-urlencoded"},
      {"REMOTE_ADDR", "REMOTE_ADDR=127.0.0.1"},
      {"SERVER_NAME", "SERVER_NAME=test.example"},
      {"REQUEST_METHOD", "REQUEST_METHOD=POST"},
      {"PATH_INFO", "PATH_INFO=/Echo"},
      {"HTTP_X_TEST", "HTTP_X_TEST=yes"},
      {"AppLogic", std::string("AppLogic=") + kEchoAppLogic.classId},
      {"gx_session_id_TestApp", "gx_session_id_TestApp=s1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string field = std::string(c.name) + "=10.9.9.9";
    const HttpResponse echo = Exchange(HttpRequestText(
        "POST", "/Echo?" + field,
        "X-Test: yes\r\nCookie: gx_session_id_TestApp=s1\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\n",
        field));
    ASSERT_EQ(echo.status, 200) << echo.body;
    const std::vector<std::string> expected = c.kept.empty() ? std::vector<std::string>{} : std::vector{c.kept};
    EXPECT_EQ(LinesStarting(echo, std::string(c.name) + "="), expected) << echo.body;
  }
}

// Methods no AppLogic serves, in any case, and a head cut by a bare CR are
// answered at once; the engine serves the next client.
TEST_F(HttpFrontDoorTest, OtherMethodsGet501AndABareCrGets400AtOnce) {
  StartEngine();
  const struct {
    std::string bytes;
    int status;
  } cases[] = {
      {"TRACE /Echo HTTP/1.1\r\nHost: h\r\n\r\n", 501},
      {"CONNECT h:443 HTTP/1.1\r\nHost: h\r\n\r\n", 501},
      {"get /Echo HTTP/1.1\r\nHost: h\r\n\r\n", 501},
      {"DELETE /Echo HTTP/1.1\r\nHost: h\r\n\r\n", 501},
      {"GET /Echo HTTP/1.1\r\nHost: h\rX-A: b", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const auto began = std::chrono::steady_clock::now();
    const HttpResponse answer = Exchange(c.bytes);
    EXPECT_EQ(answer.status, c.status) << answer.body;
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10)) << "not the time-out";
  }
  EXPECT_EQ(Get("/Echo").status, 200);
}

TEST_F(HttpFrontDoorTest, MalformedAndOversizedRequestsGetTheirStatusWhileOthersAreServed) {
  StartEngine();  // MaxHeaderBytes 2048, MaxBodyBytes 4096
  const std::string host = "Host: h\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    int status;
  } cases[] = {
      {"not a request line", "GARBAGE\r\n\r\n", 400},
      {"a malformed version", "GET /Echo HTTP/1.x\r\n" + host + "\r\n", 400},
      {"HTTP/2", "GET /Echo HTTP/2.0\r\n" + host + "\r\n", 505},
      {"no Host", "GET /Echo HTTP/1.1\r\n\r\n", 400},
      {"a header without a colon", "GET /Echo HTTP/1.1\r\n" + host + "Broken\r\n\r\n", 400},
      {"a folded header", "GET /Echo HTTP/1.1\r\n" + host + "X-A: 1\r\n more\r\n\r\n", 400},
      {"a NUL in a value", "GET /Echo HTTP/1.1\r\n" + host + std::string("X-A: \0\r\n\r\n", 10),
       400},
      {"a bad length", "POST /Echo HTTP/1.1\r\n" + host + "Content-Length: 3x\r\n\r\nabc", 400},
      {"a length and chunked",
       "POST /Echo HTTP/1.1\r\n" + host + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n",
       400},
      {"an unknown coding", "POST /Echo HTTP/1.1\r\n" + host + "Transfer-Encoding: gzip\r\n\r\n",
       501},
      {"a bad chunk", "POST /Echo HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\nzz\r\n",
       400},
      {"an unknown expectation", "GET /Echo HTTP/1.1\r\n" + host + "Expect: magic\r\n\r\n", 417},
      {"a long request line", "GET /" + std::string(3000, 'a') + " HTTP/1.1\r\n" + host + "\r\n",
       414},
      {"long headers",
       "GET /Echo HTTP/1.1\r\n" + host + "X-A: " + std::string(3000, 'a') + "\r\n\r\n", 431},
      {"more header lines than MaxHeaders (100), in few bytes",
       [&] {
         std::string many = "GET /Echo HTTP/1.1\r\n" + host;
         for (int i = 0; i < 100; ++i) many += "X" + std::to_string(i) + ":\r\n";
         return many + "\r\n";
       }(),
       431},
      {"a long body announced", "POST /Echo HTTP/1.1\r\n" + host + "Content-Length: 5000\r\n\r\n",
       413},
      {"a long body sent",
       "POST /Echo HTTP/1.1\r\n" + host + "Content-Length: 4097\r\n\r\n" + std::string(4097, 'b'),
       413},
      {"long chunks",
       "POST /Echo HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n1001\r\n" +
           std::string(4097, 'c'),
       413},
  };
  // A slow request runs all along, and a keep-alive client is served
  // between the bad ones.
  TestHttpClient held(m_port);
  held.Send(HttpRequestText("GET", "/Hold"));
  TestHttpClient good(m_port);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestHttpClient bad(m_port);
    bad.Send(c.bytes);
    const HttpResponse response = bad.Read();
    EXPECT_EQ(response.status, c.status) << response.body;
    EXPECT_EQ(response.Header("connection"), "close");
    EXPECT_TRUE(bad.ClosedByPeer());

    good.Send(HttpRequestText("GET", "/Echo"));
    EXPECT_EQ(good.Read().status, 200);
  }
  EXPECT_EQ(Get("/Release").status, 200);
  const HttpResponse slow = held.Read();
  EXPECT_EQ(slow.status, 200);
  EXPECT_EQ(slow.body, "held");
}

TEST_F(HttpFrontDoorTest, ASlowAppLogicHoldsUpOnlyItsOwnClientAndAGoneClientsRequestIsStillKilled) {
  StartEngine();
  TestHttpClient slow(m_port);
  slow.Send(HttpRequestText("GET", "/Hold"));
  {
    TestHttpClient leaving(m_port);
    leaving.Send(HttpRequestText("GET", "/Hold"));
    // Both run once a later request sees them held ...
    EXPECT_TRUE(WaitFor([&] { return Get("/Gone").body == "live 2"; }, kGenerousWait));
  }  // ... and this client goes away before its reply.

  for (int i = 0; i < 3; ++i) EXPECT_EQ(Get("/Echo").status, 200);
  EXPECT_EQ(Get("/Release").body, "released");
  EXPECT_EQ(slow.Read().body, "held");
  // The request of the client that left ends and is killed all the same.
  EXPECT_TRUE(WaitFor([&] { return Get("/Gone").body == "gone"; }, kGenerousWait));
}

TEST_F(HttpFrontDoorTest, ClientsOverTheLimitGet503UntilOneLeaves) {
  FrontDoorLimits limits;
  limits.maxConnections = 2;
  limits.maxConnectionsPerAddress = 2;
  StartEngine(limits);
  auto first = Client();
  auto second = Client();
  for (auto* client : {first.get(), second.get()}) {  // both are served, then idle
    client->Send(HttpRequestText("GET", "/Echo"));
    ASSERT_EQ(client->Read().status, 200);
  }
  TestHttpClient third(m_port);
  const HttpResponse refused = third.Read();
  EXPECT_EQ(refused.status, 503);
  EXPECT_TRUE(third.ClosedByPeer());
  EXPECT_GE(LineWith(Lines(ReadFile(LogFile())), {"0x80400019", "2"}), 0);

  first->Close();
  EXPECT_TRUE(WaitFor([&] { return Get("/Echo").status == 200; }, kGenerousWait));
  second->Send(HttpRequestText("GET", "/Echo"));
  EXPECT_EQ(second->Read().status, 200);
}

TEST_F(HttpFrontDoorTest, IdleAndSlowClientsAreClosedAfterTheTimeOut) {
  FrontDoorLimits limits;
  limits.idleTimeoutSeconds = 1;
  StartEngine(limits);
  TestHttpClient idle(m_port);
  idle.Send(HttpRequestText("GET", "/Echo"));
  EXPECT_EQ(idle.Read().status, 200);
  TestHttpClient silent(m_port);
  TestHttpClient slow(m_port);
  slow.Send("GET /Echo HTTP/1.1\r\nHost: h\r\n");  // the blank line never comes

  EXPECT_TRUE(idle.ClosedByPeer());
  EXPECT_TRUE(silent.ClosedByPeer());
  const HttpResponse late = slow.Read();
  EXPECT_EQ(late.status, 408);
  EXPECT_TRUE(slow.ClosedByPeer());
  EXPECT_EQ(Get("/Echo").status, 200);
}

// A full front door closes the client whose request head has been on its
// way the longest for a newcomer: 10,000 clients that send nothing, from 50
// addresses, and clients trickling a head at a byte a second from 5 more,
// never keep a normal client out for more than a second, and each silent
// one is closed after HeaderTimeoutSeconds even when nobody needs its place.
TEST_F(HttpFrontDoorTest, SilentAndTricklingClientsFromManyAddressesCannotKeepANormalClientOut) {
  FrontDoorLimits limits;
  limits.maxConnections = 1024;
  limits.headerTimeoutSeconds = 2;
  StartEngine(limits);
  auto addressOf = [](int network, int n) {
    return "127.0." + std::to_string(network) + "." + std::to_string(1 + n);
  };
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    std::vector<std::unique_ptr<TestHttpClient>> slow;
    for (int i = 0; i < 100; ++i) {
      slow.push_back(std::make_unique<TestHttpClient>());
      slow.back()->Connect(m_port, addressOf(2, i % 5).c_str());
    }
    const std::string head = "GET /Echo HTTP/1.1\r\nHost: slow\r\nX-Pad: " + std::string(200, 'p');
    for (size_t at = 0; !stop && at < head.size(); ++at) {
      for (auto& client : slow) client->Send(head.substr(at, 1));
      for (int tick = 0; tick < 10 && !stop; ++tick) std::this_thread::sleep_for(100ms);
    }
  });
  auto servedAtOnce = [&](const std::string& when) {
    TestHttpClient normal;
    ASSERT_TRUE(normal.Connect(m_port, "127.0.0.1")) << when;
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(normal.Send(HttpRequestText("GET", "/Echo"))) << when;
    const HttpResponse r = normal.Read(false, 1s);
    EXPECT_EQ(r.status, 200) << when << " after " << std::chrono::duration_cast<std::chrono::milliseconds>(
                                                         std::chrono::steady_clock::now() - began).count() << " ms";
  };
  std::vector<std::unique_ptr<TestHttpClient>> silent;
  for (int batch = 0; batch < 20; ++batch) {
    for (int i = 0; i < 500; ++i) {
      silent.push_back(std::make_unique<TestHttpClient>());
      silent.back()->Connect(m_port, addressOf(1, (batch * 500 + i) % 50).c_str());
    }
    servedAtOnce("after " + std::to_string(silent.size()) + " silent clients");
  }
  // Nobody needs their places now: the last ones are closed by the head deadline.
  EXPECT_TRUE(silent.back()->ClosedByPeer());
  servedAtOnce("at the end");
  stop = true;
  trickle.join();
}

// The room a 100 MB body took (the connection's input, the request text,
// the request's copies) is given back once the request ends, also when the
// handler thread lets the request's input go seconds after the reply.
TEST_F(HttpFrontDoorTest, TheRoomOfALargeBodyIsGivenBackAfterTheRequest) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer keeps freed memory in its quarantine, so the engine's resident size "
                  "stays high after the body is freed";
#endif
  FrontDoorLimits limits;
  limits.maxBodyBytes = 128u << 20;
  StartEngine(limits);
  ASSERT_EQ(Get("/Big?size=2").status, 200);
  const std::string body(100u << 20, 'b');
  for (const char* target : {"/Big?size=2", "/Big?size=2&keep=2500"}) {
    SCOPED_TRACE(target);
    const long before = m_engine.ResidentKib();
    ASSERT_GT(before, 0);
    TestHttpClient client(m_port);
    ASSERT_TRUE(client.Send(HttpRequestText("POST", target, "Content-Type: application/octet-stream\r\n", body)));
    ASSERT_EQ(client.Read().status, 200);
    long now = 0;
    EXPECT_TRUE(WaitFor([&] { return (now = m_engine.ResidentKib()) < before + 32 * 1024; }, 15s))
        << "resident " << now << " KiB, before the body " << before << " KiB";
    client.Send(HttpRequestText("GET", "/Big?size=2"));
    EXPECT_EQ(client.Read().status, 200) << "the connection goes on";
  }
}

// One address cannot take every place: past MaxConnectionsPerAddress its
// new clients get 503 while another address is still served, and a place
// that comes free is taken again.
TEST_F(HttpFrontDoorTest, OneAddressOverItsLimitGets503WhileOthersAreServed) {
  FrontDoorLimits limits;
  limits.maxConnections = 8;  // three quarters of it: 6 for each address
  StartEngine(limits);
  TestHttpClient admitted[6], third, elsewhere;
  TestHttpClient& first = admitted[0];
  for (TestHttpClient& client : admitted) {
    ASSERT_TRUE(client.Connect(m_port, "127.0.0.1"));
    client.Send(HttpRequestText("GET", "/Echo"));
    ASSERT_EQ(client.Read().status, 200);
  }
  ASSERT_TRUE(third.Connect(m_port, "127.0.0.1"));
  const HttpResponse refused = third.Read();
  EXPECT_EQ(refused.status, 503);
  EXPECT_NE(refused.body.find("Your address"), std::string::npos) << refused.body;
  EXPECT_TRUE(third.ClosedByPeer());
  ASSERT_TRUE(elsewhere.Connect(m_port, "127.0.0.2"));
  elsewhere.Send(HttpRequestText("GET", "/Echo"));
  EXPECT_EQ(elsewhere.Read().status, 200);
  EXPECT_GE(LineWith(Lines(ReadFile(LogFile())), {"0x80400027", "127.0.0.1"}), 0);

  first.Close();
  EXPECT_TRUE(WaitFor(
      [&] {
        TestHttpClient again;
        if (!again.Connect(m_port, "127.0.0.1")) return false;
        again.Send(HttpRequestText("GET", "/Echo"));
        return again.Read().status == 200;
      },
      kGenerousWait));
}

// Half-sent requests from one address hold at most three quarters of its
// places: 600 of them from 127.0.0.1, then 20 good requests from there, one
// after the other, are all served at once; the oldest half-sent requests
// were the first to go.
TEST_F(HttpFrontDoorTest, HalfSentRequestsCannotKeepAGoodRequestOfTheirAddressOut) {
  FrontDoorLimits limits;
  limits.maxConnections = 1024;  // 768 places an address, 576 of them for half-sent heads
  // Only the half-sent limit may end the oldest heads here: a loaded machine
  // can take longer than the head deadline to open 600 connections, and a 408
  // for the oldest would hide whether the limit chose it.
  limits.headerTimeoutSeconds = 600;
  limits.idleTimeoutSeconds = 600;
  StartEngine(limits);
  std::vector<std::unique_ptr<TestHttpClient>> halfSent;
  for (int i = 0; i < 600; ++i) {
    halfSent.push_back(std::make_unique<TestHttpClient>());
    ASSERT_TRUE(halfSent.back()->Connect(m_port, "127.0.0.1")) << i;
    halfSent.back()->Send("GET /Echo HTTP/1.1\r\nHost: h\r\n");  // the blank line never comes
  }
  for (int i = 0; i < 20; ++i) {
    TestHttpClient good;
    ASSERT_TRUE(good.Connect(m_port, "127.0.0.1")) << i;
    ASSERT_TRUE(good.Send(HttpRequestText("GET", "/Echo"))) << i;
    EXPECT_EQ(good.Read().status, 200) << "good request " << i;
  }
  EXPECT_TRUE(halfSent.front()->ClosedByPeer()) << "the oldest half-sent request went first";
  EXPECT_EQ(LineWith(Lines(ReadFile(LogFile())), {"0x80400027"}), -1) << "no client of the address was refused";
}

// Half-sent requests accepted in one turn of the loop (the engine held still
// while they connected) began at the same moment; the first accepted is
// still the oldest and the first to go for a newcomer of their address.
TEST_F(HttpFrontDoorTest, HalfSentRequestsAcceptedTogetherGoInTheOrderTheyCame) {
  FrontDoorLimits limits;  // 24 places an address, 18 of them for half-sent heads
  limits.eventLoops = 1;
  limits.headerTimeoutSeconds = 600;  // only the newcomer may end a head here
  limits.idleTimeoutSeconds = 600;
  StartEngine(limits);
  m_engine.Signal(SIGSTOP);
  std::vector<std::unique_ptr<TestHttpClient>> halfSent;
  for (int i = 0; i < 18; ++i) {
    halfSent.push_back(std::make_unique<TestHttpClient>());
    EXPECT_TRUE(halfSent.back()->Connect(m_port, "127.0.0.1")) << i;
    halfSent.back()->Send("GET /Echo HTTP/1.1\r\nHost: h\r\n");  // the blank line never comes
  }
  m_engine.Signal(SIGCONT);
  TestHttpClient good;
  ASSERT_TRUE(good.Connect(m_port, "127.0.0.1"));
  ASSERT_TRUE(good.Send(HttpRequestText("GET", "/Echo")));
  EXPECT_EQ(good.Read().status, 200);
  EXPECT_TRUE(halfSent.front()->ClosedByPeer()) << "the first half-sent request accepted went first";
}

// A head must be in within HeaderTimeoutSeconds of its first byte, however
// slowly its lines come; a body may take the longer IdleTimeoutSeconds.
TEST_F(HttpFrontDoorTest, AHeadTrickledInPastItsDeadlineGets408AndAnUnhurriedBodyDoesNot) {
  FrontDoorLimits limits;
  limits.headerTimeoutSeconds = 1;
  limits.idleTimeoutSeconds = 20;
  StartEngine(limits);
  TestHttpClient trickle(m_port), body(m_port);
  body.Send("POST /Echo HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\n\r\nab");
  trickle.Send("GET /Echo HTTP/1.1\r\n");
  const auto began = std::chrono::steady_clock::now();
  for (int i = 0; i < 8 && trickle.Send("X-Slow: " + std::to_string(i) + "\r\n"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const HttpResponse late = trickle.Read();
  EXPECT_EQ(late.status, 408);
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(15)) << "not the idle time";
  body.Send("cd");
  const HttpResponse served = body.Read();
  EXPECT_EQ(served.status, 200);
}

// --- Stop ------------------------------------------------------------------------

TEST_F(HttpFrontDoorTest, SigtermStopsTheEngineWithClientsConnectedAndARequestRunning) {
  StartEngine();
  TestHttpClient idle(m_port);
  idle.Send(HttpRequestText("GET", "/Echo"));
  EXPECT_EQ(idle.Read().status, 200);
  TestHttpClient held(m_port);
  held.Send(HttpRequestText("GET", "/Hold"));
  EXPECT_TRUE(WaitFor([&] { return Get("/Gone").body == "live 1"; }, kGenerousWait));

  m_engine.Signal(SIGTERM);
  EXPECT_EQ(m_engine.WaitForExit(), 0) << m_engine.Console();
  EXPECT_TRUE(idle.ClosedByPeer());
  EXPECT_TRUE(held.ClosedByPeer());
  const std::vector<std::string> log = Lines(ReadFile(LogFile()));
  const int stopped = LineWith(log, {"0x80400017"});
  EXPECT_GE(stopped, 0);
  EXPECT_LT(stopped, LineWith(log, {"0x8040000A"}));
  EXPECT_FALSE(TestHttpClient().Connect(m_port));
}

}  // namespace
}  // namespace gx::engine
