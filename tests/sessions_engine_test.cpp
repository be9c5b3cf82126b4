// Sessions in a running engine over HTTP: the synchroniser, the state tree
// and the sessions loaded with the request pipeline, and the test AppLogic
// SessionVisit (session_applogic.cpp) that makes and reads a session of
// "shop". A new caller gets the cookie gx_session_id_shop with a 32-digit
// id; the cookie brings it back to its session; a forged or guessed cookie
// finds no session and no session is made under it.
#include <gtest/gtest.h>

#include <string>

#include "engines_test_support.h"
#include "http_test_client.h"

namespace gx::engines::test {
namespace {

inline constexpr char kSessionVisitText[] = "{5A3E0060-1111-2222-3344-556677889964}";

std::string ClassTable() {
  return std::string("[") + kClassImpRoot + kSessionVisitText +
         "\\1.0]\nName = \"SessionVisit\"\nLibrary = \"libgxtest_sessions.so\"\nApplication = \"shop\"\nType = "
         "3000\n";
}

class SessionsEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int attempt = 1; attempt <= kStartAttempts && !m_engines; ++attempt) {
      std::vector<std::string> modules = RemoteModules();
      for (const std::string& id : SessionModules()) modules.push_back(id);
      m_engines = std::make_unique<EngineSet>(std::vector<EngineSpec>{EngineSpec{0, FreePort(), FreePort(), modules}},
                                              EngineSet::RandomKey(), ClassTable());
      if (!m_engines->StartAll()) m_engines.reset();
    }
    ASSERT_TRUE(m_engines) << "the engine did not start";
  }
  HttpResponse Visit(const std::string& cookie = "") {
    TestHttpClient client(m_engines->Spec(0).httpPort);
    client.Send(HttpRequestText("GET", "/SessionVisit", cookie.empty() ? "" : "Cookie: " + cookie + "\r\n"));
    return client.Read();
  }
  std::unique_ptr<EngineSet> m_engines;
};

std::string CookieId(const HttpResponse& r) { return SessionCookieId(r, "shop"); }

TEST_F(SessionsEngineTest, ACookieBringsACallerBackToItsSessionAndAForgedOneFindsNone) {
  HttpResponse first = Visit();
  ASSERT_EQ(first.status, 200) << first.body << m_engines->Dump();
  const std::string id = CookieId(first);
  ASSERT_EQ(id.size(), 32u) << first.Header("set-cookie");
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
  EXPECT_NE(first.Header("set-cookie").find("; Path=/; HttpOnly; SameSite=Lax"), std::string::npos);
  EXPECT_EQ(first.body, "new " + id + " 1\n");

  HttpResponse again = Visit("gx_session_id_shop=" + id);
  EXPECT_EQ(again.body, "found " + id + " 2\n") << m_engines->Dump();
  EXPECT_EQ(again.Header("set-cookie"), "") << "the caller keeps its cookie";

  // Forged and guessed ids find nothing, and the session made instead has
  // an id of its own; the forged one is never adopted.
  for (const std::string& forged :
       {std::string("0123456789abcdef0123456789abcdef"), std::string("attacker"), std::string("..%2f..%2fx")}) {
    for (int round = 0; round < 2; ++round) {
      HttpResponse r = Visit("gx_session_id_shop=" + forged);
      const std::string made = CookieId(r);
      EXPECT_EQ(made.size(), 32u) << forged << " " << r.body;
      EXPECT_NE(made, forged);
      EXPECT_EQ(r.body, "new " + made + " 1\n") << forged;
    }
  }
  EXPECT_EQ(Visit("gx_session_id_shop=" + id).body, "found " + id + " 3\n");
}

}  // namespace
}  // namespace gx::engines::test
