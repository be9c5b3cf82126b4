// Java AppLogics over the server's services in a running engine: one engine
// of ID 1000 (a Java engine by its ID) with its own front door, the
// evaluator, the synchroniser, the state tree, the sessions, the logins (libgxauth over a
// password file gxpasswd writes) and the first generation's application
// events, and the test pages of tests/java/gxsessiontest on its class path.
// JavaSession logs a user in to its caller's session and out again through
// AppLogic's session natives, the cookie bringing the caller back; JavaEval
// evaluates expressions through evalExpressionnative.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engines_test_support.h"
#include "http_test_client.h"

namespace gx::engines::test {
namespace {

inline constexpr char kAuthId[] = "{C70F2C00-ABEB-11D0-B4E5-00A024E006BE}";
inline constexpr char kAppEventsId[] = "{4E25D82D-170C-141A-F18D-0800208055C0}";
inline constexpr char kEvaluatorId[] = "{210DB000-6592-11CF-96FB-0020AFED9A65}";

struct JavaPage {
  const char* id;
  const char* name;
  const char* javaClass;
};
constexpr JavaPage kPages[] = {
    {"{5A3E0060-1111-2222-3344-5566778899A1}", "JavaSession", "gxsessiontest.JavaSession"},
    {"{5A3E0060-1111-2222-3344-5566778899A2}", "JavaEval", "gxsessiontest.JavaEval"},
};

// The pages, the password file and the Java engine's class path.
std::string Settings(const std::string& passwords) {
  std::string text = "[SOFTWARE\\Brevanta\\Application Server\\AUTH]\nPasswordFile = \"" + passwords + "\"\n" + "[" +
                     kServerRoot + kInstance + "\\ENG\\0\\JAVA]\nClassPath = \"" + GX_TEST_CLASS_PATH + "\"\n";
  for (const JavaPage& page : kPages)
    text += std::string("[") + kClassImpRoot + page.id + "\\1.0]\nName = \"" + page.name + "\"\nJavaClass = \"" +
            page.javaClass + "\"\nType = 1000\n";
  return text;
}

class JavaServicesEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string passwords = m_shared.File("users.passwd");
    const std::string add = "echo 'open sesame' | " + std::string(GX_ENGINE_BIN_DIR) + "/gxpasswd -f '" + passwords +
                            "' ann '' >/dev/null";
    ASSERT_EQ(std::system(add.c_str()), 0) << add;
    for (int attempt = 1; attempt <= kStartAttempts && !m_engines; ++attempt) {
      std::vector<std::string> modules = RemoteModules();
      modules.push_back(kEvaluatorId);
      for (const std::string& id : SessionModules()) modules.push_back(id);
      for (const char* id : {kAuthId, kAppEventsId}) modules.push_back(id);
      m_engines = std::make_unique<EngineSet>(
          std::vector<EngineSpec>{EngineSpec{1000, FreePort(), FreePort(), modules}}, EngineSet::RandomKey(),
          Settings(passwords));
      if (!m_engines->StartAll()) m_engines.reset();
    }
    ASSERT_TRUE(m_engines) << "the engine did not start";
  }
  HttpResponse Get(const std::string& target, const std::string& cookie = "") {
    TestHttpClient client(m_engines->Spec(0).httpPort);
    client.Send(HttpRequestText("GET", target, cookie.empty() ? "" : "Cookie: " + cookie + "\r\n"));
    return client.Read();
  }

  TempDir m_shared;
  std::unique_ptr<EngineSet> m_engines;
};

std::string CookieId(const HttpResponse& r) { return SessionCookieId(r, "shop"); }

TEST_F(JavaServicesEngineTest, AJavaPageLogsAUserInToItsCallersSessionAndOutAgain) {
  // The VM starts with the first page, which a loaded machine may take a while over.
  HttpResponse first = Get("/JavaSession");
  ASSERT_EQ(first.status, 200) << first.body << m_engines->Dump();
  const std::string id = CookieId(first);
  ASSERT_EQ(id.size(), 32u) << first.Header("set-cookie");
  EXPECT_EQ(first.body, "new visit cred none user none appevent yes\n");
  const std::string cookie = "gx_session_id_shop=" + id;

  const struct {
    const char* query;
    const char* page;
  } steps[] = {
      // A wrong password and an unknown user are refused alike (the
      // authenticator's 0x80420010) and leave no one logged in.
      {"?do=login&user=ann&password=guess", "found login 0x80420010 cred none user none appevent yes\n"},
      {"?do=login&user=nobody&password=open%20sesame", "found login 0x80420010 cred none user none appevent yes\n"},
      {"?do=login&user=ann&password=open%20sesame", "found login 0x00000000 cred yes user ann appevent yes\n"},
      // The login is the session's: the next request of its cookie finds it.
      {"", "found visit cred yes user ann appevent yes\n"},
      {"?do=logout", "found logout 0x00000000 cred none user none appevent yes\n"},
      {"", "found visit cred none user none appevent yes\n"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.query);
    HttpResponse r = Get(std::string("/JavaSession") + step.query, cookie);
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.body, step.page);
    EXPECT_EQ(r.Header("set-cookie"), "") << "the caller keeps its cookie";
  }
  // Another caller's session has no user of its own.
  HttpResponse other = Get("/JavaSession");
  EXPECT_NE(CookieId(other), id);
  EXPECT_EQ(other.body, "new visit cred none user none appevent yes\n");
}

// The expression language has names, formats and the calls "fmt" and
// "locale", and no arithmetic: "1+2" is a name, and a number comes back as
// its text, from a value list and from the request's fields.
TEST_F(JavaServicesEngineTest, EvalExpressionGivesANumberAsItsText) {
  HttpResponse page = Get("/JavaEval?rows=12&count=7&e=count|small|ratio,%20format(%23,%23%230.00)|rows|1%2B2");
  ASSERT_EQ(page.status, 200) << page.body << m_engines->Dump();
  EXPECT_EQ(page.body,
            "data count = 42\nfields count = 7\n"
            "data small = -7\nfields small = null\n"
            "data ratio, format(#,##0.00) = 1,234.57\nfields ratio, format(#,##0.00) = null\n"
            "data rows = null\nfields rows = 12\n"
            "data 1+2 = null\nfields 1+2 = null\n");
}

}  // namespace
}  // namespace gx::engines::test
