// What the front door does for sticky clients and redirects: the tokens it
// writes, the redirect texts it reads, the engine front door it sends a
// client to, and the hop count a redirected request carries back in.
#include "http/sticky_redirect.h"

#include <gtest/gtest.h>

#include <cctype>

#include <filesystem>
#include <cstring>
#include <fstream>

#include "gx/binder.h"
#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "gx/ptr.h"

namespace gx::engine {
namespace {

TEST(StickyRedirectTest, TokensNameTheTableIndexThroughTheMask) {
  for (uint32_t index : {0u, 1u, 7u, 33u}) {
    SCOPED_TRACE(index);
    const std::string token = MakeStickyToken(index);
    // Sixteen hex digits in three groups: eight for the host, four for the port and four for the
    // table index, each XORed with a mask of its own.
    ASSERT_EQ(token.size(), 16u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    // XOR with the same mask undoes itself, so the last four digits give the index back.
    EXPECT_EQ(std::stoul(token.substr(12), nullptr, 16) ^ GX_STICKY_TOKEN_MASK, index);
  }
  // The first groups name this server's main engine for the load balancer.
  const std::string token = MakeStickyToken(1);
  EXPECT_EQ(std::stoul(token.substr(0, 8), nullptr, 16) ^ GX_STICKY_HOST_MASK, GXGetMainEngineHost());
  EXPECT_EQ(std::stoul(token.substr(8, 4), nullptr, 16) ^ GX_STICKY_PORT_MASK, GXGetMainEnginePort());

  // The same list is used before and after GX_REQ_ENG is set, so that value alone makes the
  // difference between no cookie and a cookie.
  auto input = GXPtr<IGXValList>::Adopt(GXCreateValList());
  EXPECT_EQ(StickyCookieHeader(input.get(), IID_INULL), "") << "no new sticky client, no cookie";
  GXVALUE eng{};
  eng.ulVal = 2;
  GXSetValList(input.get(), GX_REQ_ENG, GXVT_UI4, eng);
  const std::string header = StickyCookieHeader(input.get(), IID_INULL);
  ASSERT_EQ(header.rfind("Set-Cookie: GX_cst=", 0), 0u) << header;
  // The token in the middle is left out of the comparison: the attributes are 8 + 10 + 14 = 32
  // characters at the end, and "; Secure" adds 8 for the 40 below.
  EXPECT_EQ(header.substr(header.size() - 32), "; Path=/; HttpOnly; SameSite=Lax");
  const std::string secure = StickyCookieHeader(input.get(), IID_INULL, true);
  EXPECT_EQ(secure.substr(secure.size() - 40), "; Path=/; HttpOnly; SameSite=Lax; Secure");
}

TEST(StickyRedirectTest, TheClientsCookiesGoInOnlyWhenTheyAreTokens) {
  struct Case {
    const char* cookie;
    const char* cst;
    const char* jst;
  } cases[] = {
      {"GX_cst=0123456789abcdef", "0123456789abcdef", nullptr},
      {"a=1; GX_jst=0123456789ABCDEF; GX_cst=short", nullptr, "0123456789ABCDEF"},
      {"GX_cst=0123456789abcdeg", nullptr, nullptr},
      {"GX_eng=1", nullptr, nullptr},
      // The first cookie of a name decides, as for the request text's.
      {"GX_cst=0123456789abcdef; GX_cst=fedcba9876543210", "0123456789abcdef", nullptr},
      {"GX_cst=short; GX_cst=fedcba9876543210", nullptr, nullptr},
      {"GX_cst=0123456789abcdef\nGX_cst=fedcba9876543210", "0123456789abcdef", nullptr},  // two headers
  };
  // A newline in the case text stands for a header boundary. The loop cuts off one Cookie header
  // at each newline and the push after it adds the rest, so the last case gives two headers and
  // the others one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cookie);
    HttpRequest request;
    std::string headers = c.cookie;
    for (size_t at; (at = headers.find('\n')) != std::string::npos; headers.erase(0, at + 1))
      request.headers.push_back({"Cookie", headers.substr(0, at)});
    request.headers.push_back({"Cookie", headers});
    auto input = GXPtr<IGXValList>::Adopt(GXCreateValList());
    AddStickyValues(request, input.get());
    // Set in every case, even where no cookie of the client was accepted.
    EXPECT_EQ(GXGetValListInt(input.get(), GX_REQ_STICKY), 1);
    for (auto [name, want] : {std::pair{GX_REQ_CST, c.cst}, std::pair{GX_REQ_JST, c.jst}}) {
      const char* got = nullptr;
      GXGetValListString(input.get(), name, &got);
      // A null `want` matches only a null `got`, so a refused token has to leave no string at all;
      // an empty one would fail. In the "short" case this also shows that a bad first cookie is
      // not made up for by a good second one.
      EXPECT_STREQ(got, want) << name;
    }
    uint16_t type = 0;
    GXVALUE v{};
    EXPECT_NE(GXGetValList(input.get(), GX_REQ_ENG, &type, &v), GX_OK) << "a client never sets GX_eng";
  }
}

TEST(StickyRedirectTest, RedirectTextsAndHopFields) {
  struct Case {
    std::string text;
    bool parses;
    uint32_t host;
    uint16_t port;
    int32_t hops;
  } texts[] = {
      {"2130706433;9002;3;", true, 0x7F000001, 9002, 3},
      {std::string("2130706433;9002;3;\0", 19), true, 0x7F000001, 9002, 3},  // as sent, with its NUL
      {"-1062731510;80;0;", true, 0xC0A8010A, 80, 0},
      {"2130706433;9002;3", false, 0, 0, 0},
      {"2130706433;70000;3;", false, 0, 0, 0},
      {"0;9002;3;", false, 0, 0, 0},
      {"x;9002;3;", false, 0, 0, 0},
      {"2130706433;9002;3;extra", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  // The host is a signed 32-bit decimal: -1062731510 is 0xC0A8010A, or 192.168.1.10. Each field
  // needs its closing semicolon, the port must fit 16 bits (70000 does not), host 0 is refused,
  // and nothing but a NUL may follow. That case gives its length, 19, because a std::string made
  // from the bare literal would end before the NUL.
  for (const Case& c : texts) {
    SCOPED_TRACE(c.text);
    auto target = ParseRedirect(c.text);
    ASSERT_EQ(target.has_value(), c.parses);
    if (!target) continue;
    EXPECT_EQ(target->host, c.host);
    EXPECT_EQ(target->port, c.port);
    EXPECT_EQ(target->hops, c.hops);
  }
  // Without a key: the bare count of the last field.
  struct Hops {
    const char* query;
    int32_t hops;  // -1: none
  } queries[] = {
      {"RAVovevHops=2", 2}, {"a=1&RAVovevHops=4", 4}, {"a=1&RAVovevHops=4&b=2", -1}, {"RAVovevHopsX=4", -1},
      {"RAVovevHops=-1", -1}, {"RAVovevHops=", -1}, {"", -1}, {"a=RAVovevHops=3", -1}, {"RAVovevHops=2.ab", -1},
  };
  // Only a last field with exactly this name counts, so "&b=2" after it or "a=" before it gives
  // none. With an empty key a count with a digest, as in "2.ab", is refused as well.
  for (const Hops& q : queries) {
    SCOPED_TRACE(q.query);
    auto hops = HopsOfQuery("/x", q.query, {});
    EXPECT_EQ(hops.value_or(-1), q.hops);
  }
}

TEST(StickyRedirectTest, TheLocationIsTheFrontDoorOfTheEngineWithThatHostAndPort) {
  std::string dir = (std::filesystem::temp_directory_path() / "redirect_test_XXXXXX").string();
  // mkdtemp writes the final name over the X's in place, so `dir` is the real directory from here
  // on.
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the configuration is pointed at it. Engine 1 has an HTTP port and no address, engine 2
  // has both, and engine 3 has no HTTP section.
  std::ofstream(dir + "/gx.conf") << "[" GX_GDS_SERVER_ROOT "\\CCS0\\ENG\\1]\nHost = \"127.0.0.1\"\nPort = 9001\n"
                                  << "[" GX_GDS_SERVER_ROOT "\\CCS0\\ENG\\1\\HTTP]\nPort = 18081\n"
                                  << "[" GX_GDS_SERVER_ROOT "\\CCS0\\ENG\\2]\nHost = \"127.0.0.1\"\nPort = 9002\n"
                                  << "[" GX_GDS_SERVER_ROOT "\\CCS0\\ENG\\2\\HTTP]\nAddress = \"127.0.0.2\"\nPort = 18082\n"
                                  << "[" GX_GDS_SERVER_ROOT "\\CCS0\\ENG\\3]\nHost = \"127.0.0.1\"\nPort = 9003\n";
  GXGDSSetConfigFile((dir + "/gx.conf").c_str());
  GXGDSRefresh();
  GXSetEngineIdentity("CCS0", 0);
  HttpRequest request;
  request.path = "/cgi-bin/gx.cgi/AppLogic+Hello";
  request.query = "a=1";
  struct Case {
    uint16_t port;
    const char* location;  // null: none
  } cases[] = {
      {9001, "http://127.0.0.1:18081/cgi-bin/gx.cgi/AppLogic+Hello?a=1&RAVovevHops=2"},
      {9002, "http://127.0.0.2:18082/cgi-bin/gx.cgi/AppLogic+Hello?a=1&RAVovevHops=2"},
      {9003, nullptr},  // no front door of its own
      {9009, nullptr},  // no such engine
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    auto location = RedirectLocation({0x7F000001, c.port, 2}, request, {});
    EXPECT_EQ(location.value_or("<none>"), c.location ? c.location : "<none>");
  }
  // With no query the hop field follows the "?" directly, without an "&", and a count of 0 is
  // still written.
  request.query.clear();
  EXPECT_EQ(RedirectLocation({0x7F000001, 9001, 0}, request, {}).value_or(""),
            "http://127.0.0.1:18081/cgi-bin/gx.cgi/AppLogic+Hello?RAVovevHops=0");

  // With the installation's key the count carries a digest that only a
  // holder of the key can make: the receiving front door takes the count of
  // its own redirect and nothing a client changed.
  const std::vector<uint8_t> key(32, 0x42), otherKey(32, 0x43);
  const std::string front = "http://127.0.0.1:18081";
  request.query = "a=1&RAVovevHops=1.00&b=2";  // an earlier redirect's field is left out
  const std::string location = RedirectLocation({0x7F000001, 9001, 2}, request, key).value_or("");
  // The old field goes from the middle and the new one comes last, after a=1 and b=2 in their
  // order. The digest after the dot is not compared here; reading it back below checks it.
  ASSERT_EQ(location.rfind(front + request.path + "?a=1&b=2&RAVovevHops=2.", 0), 0u) << location;
  const std::string query = location.substr(location.find('?') + 1);
  EXPECT_EQ(HopsOfQuery(request.path, query, key).value_or(-1), 2) << "its own redirect";
  // Works on a copy, so each forgery differs from the good query in one place. `from` must occur
  // in the query: replace throws on the npos of a failed find.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string q = query;
    return q.replace(q.find(from), from.size(), to);
  };
  // The first dot in the query is the one after the count, as a=1&b=2 has none.
  const std::string digest = query.substr(query.find('.') + 1);
  struct Forged {
    const char* what;
    std::string path, query;
    const std::vector<uint8_t>* key;
  } forged[] = {
      {"a lower count", request.path, replaced("RAVovevHops=2.", "RAVovevHops=0."), &key},
      {"another field before it", request.path, replaced("b=2", "b=3"), &key},
      {"a field added after it", request.path, query + "&c=1", &key},
      {"another path", "/cgi-bin/gx.cgi/AppLogic+Other", query, &key},
      {"a shortened digest", request.path, query.substr(0, query.size() - 2), &key},
      {"upper-case digits", request.path, replaced(digest, [&] {
                                             std::string d = digest;
                                             for (char& c : d) c = static_cast<char>(std::toupper(c));
                                             return d;
                                           }()),
       &key},
      {"a bare count", request.path, "a=1&b=2&RAVovevHops=0", &key},
      {"another installation's key", request.path, query, &otherKey},
  };
  // Each row changes one thing in a query that was accepted above. Together they show that the
  // digest covers the path, the fields before the count and the count itself, that it must be
  // whole and in lower case, and that with a key a bare count is no longer enough.
  for (const Forged& f : forged) {
    SCOPED_TRACE(f.what);
    EXPECT_FALSE(HopsOfQuery(f.path, f.query, *f.key).has_value()) << f.query;
  }
  // The configuration lets go of the file before its directory is removed.
  GXGDSSetConfigFile(nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace gx::engine
