// The session cookies a reply sets from the AppLogic's output values: only
// session names that are tokens and ids of the session form go out, so no
// value can add a header or a cookie attribute.
#include "http/session_cookie.h"

#include <gtest/gtest.h>

#include "gx/ptr.h"

namespace gx::engine {
namespace {

TEST(SessionCookieTest, OnlySessionIdsOfTheirFormBecomeCookies) {
  struct Case {
    const char* name;
    std::string value;
    const char* header;  // null: no cookie
  };
  const Case cases[] = {
      {"gx_session_id_shop", "0123456789abcdef0123456789abcdef",
       "Set-Cookie: gx_session_id_shop=0123456789abcdef0123456789abcdef; Path=/; HttpOnly; SameSite=Lax"},
      {"gx_session_id_a.b-c", "my.id_1", "Set-Cookie: gx_session_id_a.b-c=my.id_1; Path=/; HttpOnly; SameSite=Lax"},
      {"gx_session_id_shop", "x; Domain=evil", nullptr},
      {"gx_session_id_shop", "x\r\nSet-Cookie: y=1", nullptr},
      {"gx_session_id_shop", "", nullptr},
      {"gx_session_id_shop", std::string(100, 'a'), nullptr},
      {"gx_session_id_", "abc", nullptr},
      {"gx_session_id_a b", "abc", nullptr},
      {"engine", "3", nullptr},
  };
  for (const Case& c : cases) {
    auto output = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(output.get(), c.name, c.value.c_str());
    std::vector<std::string> headers = SessionCookieHeaders(output.get());
    if (c.header) {
      ASSERT_EQ(headers.size(), 1u) << c.name << " " << c.value;
      EXPECT_EQ(headers[0], c.header);
    } else {
      EXPECT_TRUE(headers.empty()) << c.name << " " << c.value;
    }
  }
  EXPECT_TRUE(SessionCookieHeaders(nullptr).empty());
}

// Behind TLS (HTTP\ReachedOverTLS) the browser is told to send the cookie
// over TLS only.
TEST(SessionCookieTest, CookiesAreSecureWhenTheFrontDoorIsReachedOverTls) {
  auto output = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(output.get(), "gx_session_id_shop", "abc");
  EXPECT_EQ(SessionCookieHeaders(output.get(), true),
            std::vector<std::string>{"Set-Cookie: gx_session_id_shop=abc; Path=/; HttpOnly; SameSite=Lax; Secure"});
}

}  // namespace
}  // namespace gx::engine
