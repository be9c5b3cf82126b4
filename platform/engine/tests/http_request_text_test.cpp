// The request text the front door writes for the request reader: which
// tokens an HTTP request becomes, and that no byte a client sends can begin
// a token of its own. The texts are read back with the base library's token
// walker, the one the request reader and CrackRequestGuid use.
#include "http/http_request_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gx/class_table.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/request_tokens.h"
#include "gx/value.h"
#include "http/cookie_header.h"
#include "http/url_decoding.h"

namespace gx::engine {
namespace {

// The class id that requests in this file are written for; the tests expect it back as the value
// of the AppLogic token and as the GUID cracked from the text or from the tokens.
constexpr char kEchoId[] = "{5A3E0030-1111-2222-3344-556677889930}";

struct Token {
  char kind;
  std::string name;
  std::string value;
  // The kind is compared too, so a value that arrives as a 'B' token never equals the same name
  // and value under 'E' or 'F'.
  bool operator==(const Token& o) const {
    return kind == o.kind && name == o.name && value == o.value;
  }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Token's namespace; a
// failed comparison then shows "F color=red" instead of raw bytes.
void PrintTo(const Token& t, std::ostream* os) { *os << t.kind << " " << t.name << "=" << t.value; }

// Name and value are copied into strings of their own, so the result stays usable after the text
// is gone. Callers rely on that: in a range-for over Tokens(Write(request)) the text is a
// temporary that may be destroyed before the loop body runs.
std::vector<Token> Tokens(const std::string& text) {
  std::vector<Token> tokens;
  GXRequestTokens walker(text);
  GXRequestToken token;
  while (walker.Next(&token))
    tokens.push_back({token.kind, std::string(token.name), std::string(token.value)});
  return tokens;
}

GUID EchoId() {
  GUID id;
  GXStringToGUID(kEchoId, &id);
  return id;
}

// The first pair is the client's end and comes back as REMOTE_ADDR and REMOTE_PORT. The second is
// the server's; its port becomes SERVER_PORT, even when the Host header names another one (18080
// is expected below although Host says 8080).
const HttpEndpoints kEnds{{"10.0.0.7", 5555}, {"127.0.0.1", 18080}};

// The target is composed once, here. A test that changes path or query on the returned request
// leaves target at its old value.
HttpRequest GetRequest(const std::string& path, const std::string& query) {
  HttpRequest request;
  request.method = "GET";
  request.path = path;
  request.query = query;
  // The '?' is added only for a query that is not empty: "/Echo" with "" stays "/Echo".
  request.target = query.empty() ? path : path + "?" + query;
  request.headers = {{"Host", "h"}};
  return request;
}

// The tokens the buffer the front door hands over gives the reader.
std::vector<Token> HandedTokens(const RequestText& written) {
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateRequestTextBuffer(written.text, written.tokens));
  EXPECT_TRUE(buffer);
  // ASSERT macros return void and cannot be used in a function with a result, so the check is an
  // EXPECT followed by an empty list, which then fails the comparison with a text that has tokens.
  if (!buffer) return {};
  // The size is passed along because a text may hold NUL bytes, as the JSON body below does; a
  // comparison up to the first NUL would miss the rest.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer->GetAddress()), buffer->GetSize()), written.text);
  GXPtr<IGXRequestTokenList> list;
  EXPECT_EQ(buffer->QueryInterface(IID_IGXRequestTokenList, list.put_void()), GX_OK);
  if (!list) return {};
  size_t count = 0;
  const GXRequestToken* tokens = list->GetTokens(&count);
  std::vector<Token> handed;
  for (size_t i = 0; i < count; ++i)
    handed.push_back({tokens[i].kind, std::string(tokens[i].name), std::string(tokens[i].value)});
  return handed;
}

// Every text written here is also handed over with its tokens: they must
// be the ones the walker finds in the text, or the reader would read
// something else than the text says.
std::string Write(const HttpRequest& request) {
  RequestText written;
  std::string problem;
  EXPECT_TRUE(WriteRequestText(request, EchoId(), kEnds, &written, &problem)) << problem;
  EXPECT_EQ(HandedTokens(written), Tokens(written.text));
  return written.text;
}

TEST(HttpRequestTextTest, WritesTheEnvironmentHeadersCookiesAndFormFields) {
  // "%68" is 'h': PATH_INFO is expected decoded as "/shop/Echo", while REQUEST_URI keeps the
  // escape as it was sent.
  HttpRequest request = GetRequest("/shop/Ec%68o", "color=red&color=blue&e=");
  request.method = "POST";
  // Repeats differ in case and are not adjacent. X-Forwarded-For joins with a comma to "1, 2", the
  // two Cookie headers with "; ". Of the two GX_jst cookies only the first, "0001", gets a token,
  // GX_cst loses its quotes, and "other" shows up in HTTP_COOKIE alone.
  request.headers = {{"Host", "example.com:8080"},
                     {"User-Agent", "t"},
                     {"X-Forwarded-For", "1"},
                     {"Cookie", "gx_session_id_Shop=s1; GX_jst=0001; other=x"},
                     {"x-forwarded-for", "2"},
                     {"Cookie", "GX_jst=second; GX_cst=\"c1\""},
                     {"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"},
                     {"Content-Length", "9"}};
  request.body = "a=1&b=x+y";
  const std::string text = Write(request);

  // The whole list is compared, so a surplus token or a changed order fails as well. Content-Type
  // and Content-Length appear without the HTTP_ prefix, and query fields come before body fields.
  const std::vector<Token> expected = {
      {'E', "AppLogic", kEchoId},
      {'E', "REQUEST_METHOD", "POST"},
      {'E', "REQUEST_URI", "/shop/Ec%68o?color=red&color=blue&e="},
      {'E', "PATH_INFO", "/shop/Echo"},
      {'E', "QUERY_STRING", "color=red&color=blue&e="},
      {'E', "SERVER_PROTOCOL", "HTTP/1.1"},
      {'E', "SERVER_NAME", "example.com"},
      {'E', "SERVER_PORT", "18080"},
      {'E', "REMOTE_ADDR", "10.0.0.7"},
      {'E', "REMOTE_PORT", "5555"},
      {'E', "CONTENT_TYPE", "application/x-www-form-urlencoded; charset=utf-8"},
      {'E', "CONTENT_LENGTH", "9"},
      {'E', "HTTP_HOST", "example.com:8080"},
      {'E', "HTTP_USER_AGENT", "t"},
      {'E', "HTTP_X_FORWARDED_FOR", "1, 2"},
      {'E', "HTTP_COOKIE",
       "gx_session_id_Shop=s1; GX_jst=0001; other=x; GX_jst=second; GX_cst=\"c1\""},
      {'E', "gx_session_id_Shop", "s1"},
      {'E', "GX_jst", "0001"},
      {'E', "GX_cst", "c1"},
      {'F', "color", "red"},
      {'F', "color", "blue"},
      {'F', "e", ""},
      {'F', "a", "1"},
      {'F', "b", "x y"},
  };
  EXPECT_EQ(Tokens(text), expected);

  GUID found = IID_INULL;
  ASSERT_TRUE(CrackRequestGuid(nullptr, text.data(), text.size(), &found));
  EXPECT_EQ(found, EchoId());
  // Write returns only the text, so the request is written again to get the tokens that go into
  // the buffer.
  RequestText written;
  std::string problem;
  ASSERT_TRUE(WriteRequestText(request, EchoId(), kEnds, &written, &problem));
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateRequestTextBuffer(written.text, written.tokens));
  GXPtr<IGXRequestTokenList> list;
  ASSERT_EQ(buffer->QueryInterface(IID_IGXRequestTokenList, list.put_void()), GX_OK);
  size_t count = 0;
  const GXRequestToken* tokens = list->GetTokens(&count);
  // Reset, or the id found in the text above would satisfy the check even if the token version
  // stored nothing.
  found = IID_INULL;
  ASSERT_TRUE(CrackRequestGuidOfTokens(tokens, count, &found));
  EXPECT_EQ(found, EchoId());
}

TEST(HttpRequestTextTest, OtherBodiesGoWholeIntoOneByteToken) {
  HttpRequest request = GetRequest("/Echo", "");
  request.method = "PUT";
  request.headers.push_back({"Content-Type", "application/json"});
  // The length is explicit because the literal holds a NUL: without it the string would end after
  // 13 bytes, before the closing quote and brace.
  request.body = std::string("{\"k\":\"[THDR]F\0\"}", 16);
  const std::vector<Token> tokens = Tokens(Write(request));
  ASSERT_FALSE(tokens.empty());
  EXPECT_EQ(tokens.back(), (Token{'B', "REQUEST_BODY", request.body}));
  // announced as the connector's, and nothing of the body before it
  EXPECT_EQ(tokens[tokens.size() - 2], (Token{'E', "REQUEST_BODY", "\n"}));
  // The query is empty, there is no cookie, and Content-Type gets no HTTP_ token, so the Host
  // header is the last token before the announcement.
  EXPECT_EQ(tokens[tokens.size() - 3].name, "HTTP_HOST");
}

// Every place where client bytes land in the text, given a value that
// would forge control values if it were written as text.
TEST(HttpRequestTextTest, ClientBytesHoldingTheTokenHeaderNeverBeginATokenOfTheirOwn) {
  // Two complete token beginnings, one for a cookie and one for a variable. The encoded form below
  // decodes to exactly these bytes; it serves the places that are percent-decoded, while the
  // header and cookie cases take the raw bytes.
  const std::string forged = "x\n[THDR]EGX_jst=forged\n[THDR]VGX_port=9\n";
  const std::string encoded = "x%0A%5BTHDR%5DEGX_jst%3Dforged%0A%5BTHDR%5DVGX_port%3D9%0A";
  struct Case {
    const char* where;
    std::function<void(HttpRequest&)> put;
    Token carrier;  // the token that must hold the bytes, whole
  } cases[] = {
      {"a query field", [&](HttpRequest& r) { r.query = "q=" + encoded; }, {'B', "q", forged}},
      {"a form body field",
       [&](HttpRequest& r) {
         r.method = "POST";
         r.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
         r.body = "f=" + encoded;
       },
       {'B', "f", forged}},
      {"a header",
       [&](HttpRequest& r) {
         r.headers.push_back({"X-Evil", forged});
       },
       {'B', "HTTP_X_EVIL", forged}},
      {"a session cookie",
       [&](HttpRequest& r) {
         r.headers.push_back({"Cookie", "gx_session_id_Shop=" + forged});
       },
       {'B', "gx_session_id_Shop", forged}},
      {"the path",
       [&](HttpRequest& r) { r.path = "/" + encoded; },
       {'B', "PATH_INFO", "/" + forged}},
      {"the raw query",
       [&](HttpRequest& r) { r.query = "q=[THDR]EGX_jst=forged"; },
       {'B', "QUERY_STRING", "q=[THDR]EGX_jst=forged"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    HttpRequest request = GetRequest("/Echo", "");
    c.put(request);
    const std::vector<Token> tokens = Tokens(Write(request));
    bool carried = false;
    for (const Token& t : tokens) {
      EXPECT_NE(t.name, "GX_jst");
      EXPECT_NE(t.name, "GX_port");
      // Outside a byte token the header must not occur even inside a value, since a walker reading
      // text would begin a new token there.
      EXPECT_TRUE(t.kind == 'B' || t.value.find("[THDR]") == std::string::npos);
      carried = carried || t == c.carrier;
    }
    // Without this, a writer that simply dropped the client's value would pass the checks in the
    // loop.
    EXPECT_TRUE(carried);
  }
}

// Names are judged after decoding. "a%3Db=1" splits into the name "a%3Db" and the value "1", but
// the decoded name "a=b" would read back as "a" with the value "b=1". A value with a token header
// can travel as bytes; a field with a NUL is refused outright.
TEST(HttpRequestTextTest, RefusesFieldsThatWouldEndOrBeginATokenNameOrBeCut) {
  struct Case {
    const char* what;
    std::string query;
    std::string body;
  } cases[] = {
      {"'=' in a query field name", "a%3Db=1", ""},
      {"a token header in a query field name", "x%5BTHDR%5DEGX_jst=1", ""},
      {"'=' in a body field name", "", "a%3Db=1"},
      // a NUL would cut the name or value where the reader stores it
      {"a NUL in a query field name", "ad%00min=1", ""},
      {"a NUL in a query field value", "user=ann%00x", ""},
      {"a NUL in a body field value", "", "user=ann%00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HttpRequest request = GetRequest("/Echo", c.query);
    if (!c.body.empty()) {
      request.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
      request.body = c.body;
    }
    // A marker that shows a refused request leaves the caller's text as it was, with no partial
    // result.
    std::string text = "untouched";
    std::string problem;
    EXPECT_FALSE(WriteRequestText(request, EchoId(), kEnds, &text, &problem));
    EXPECT_EQ(text, "untouched");
    EXPECT_FALSE(problem.empty());
  }
}

// Query and body fields count together; empty pieces ("&&") do not count.
TEST(HttpRequestTextTest, RefusesMoreFormFieldsThanTheLimit) {
  struct Case {
    std::string query;
    std::string body;
    bool accepted;
  } cases[] = {
      {"a=1&b=2", "c=3", true},
      {"a=1&&b=2&", "c=3&", true},
      {"a=1&b=2", "c=3&d=4", false},
      {"a=1&b=2&c=3&d", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query + " / " + c.body);
    HttpRequest request = GetRequest("/Echo", c.query);
    request.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
    request.body = c.body;
    std::string text, problem;
    // The last argument lowers the limit to 3. "a=1&&b=2&" counts two and "c=3&" one, which just
    // fits; in the last case the bare "d" counts as a fourth field although it has no '='.
    EXPECT_EQ(WriteRequestText(request, EchoId(), kEnds, &text, &problem, 3), c.accepted);
    EXPECT_EQ(problem.empty(), c.accepted);
  }
  // A megabyte of repeated fields is over the default.
  std::string body;
  // Each piece such as "c=0&" is 4 bytes, so the loop ends at 262144 fields.
  for (int i = 0; body.size() < 1048576; ++i) body += "c=" + std::to_string(i % 10) + "&";
  HttpRequest request = GetRequest("/Echo", "");
  request.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
  request.body = body;
  std::string text, problem;
  EXPECT_FALSE(WriteRequestText(request, EchoId(), kEnds, &text, &problem));
  EXPECT_NE(problem.find("10000"), std::string::npos) << problem;
}

// Past a few header names the front door finds them again through an
// index: repeats are joined there as they are among a few.
TEST(HttpRequestTextTest, RepeatedHeadersAreJoinedAmongManyAsAmongAFew) {
  for (int distinct : {3, 40}) {
    SCOPED_TRACE(distinct);
    HttpRequest request = GetRequest("/Echo", "");
    for (int i = 0; i < distinct; ++i) request.headers.push_back({"X-H" + std::to_string(i), "a"});
    request.headers.push_back({"x-h0", "b"});
    request.headers.push_back({"X-H" + std::to_string(distinct - 1), "c"});
    // The repeats of X-H0 are split by one of another name, so values must be gathered by name, in
    // order of arrival.
    request.headers.push_back({"x-h0", "d"});
    std::vector<Token> headers;
    for (const Token& t : Tokens(Write(request)))
      if (t.name.rfind("HTTP_X_H", 0) == 0) headers.push_back(t);
    // Six headers named X-H go in for 3 distinct names and three tokens come out. Each stands
    // where its name first appeared, which is why front and back are known below.
    ASSERT_EQ(headers.size(), static_cast<size_t>(distinct));
    EXPECT_EQ(headers.front(), (Token{'E', "HTTP_X_H0", "a, b, d"}));
    EXPECT_EQ(headers.back(), (Token{'E', "HTTP_X_H" + std::to_string(distinct - 1), "a, c"}));
  }
}

TEST(HttpRequestTextTest, PassesOnlyTheCookiesTheSystemReads) {
  HttpRequest request = GetRequest("/Echo", "");
  // Refused in turn: nothing after the prefix, a '(' in the name, the wrong case, and a GX_ name
  // that is not passed on.
  request.headers.push_back(
      {"Cookie",
       "gx_session_id_=e; gx_session_id_A(b=x; GX_JST=upper; GX_stream=s; gx_session_id_App=ok"});
  // Cookie tokens follow the headers.
  std::vector<std::string> names;
  bool afterHeaders = false;
  for (const Token& t : Tokens(Write(request))) {
    // Collecting comes before the flag is set, so HTTP_COOKIE itself stays out. The request has no
    // form fields, so whatever follows is a cookie token.
    if (afterHeaders) names.push_back(t.name);
    afterHeaders = afterHeaders || t.name == "HTTP_COOKIE";
  }
  EXPECT_EQ(names, std::vector<std::string>{"gx_session_id_App"});
}

TEST(UrlDecodingTest, DecodesPercentEscapesAndPlusWhereFormsUseIt) {
  struct Case {
    std::string in;
    bool plusIsSpace;
    std::string out;
  } cases[] = {
      {"a%20b+c", true, "a b c"}, {"a%20b+c", false, "a b+c"},
      {"%41%6a", true, "Aj"},     {"100%", true, "100%"},
      {"%g1%4", true, "%g1%4"},   {"%00x", true, std::string("\0x", 2)},
      {"ab%41cd+ef%42", true, "abAcd efB"}, {"/a%2Fb/c+d", false, "/a/b/c+d"},
      {"plain text", true, "plain text"},   {"", true, ""},
  };
  // Incomplete or non-hexadecimal escapes stay as written ("100%", "%g1%4"), and "%00" becomes a
  // real NUL byte, hence the expected string with a length.
  for (const Case& c : cases) EXPECT_EQ(PercentDecode(c.in, c.plusIsSpace), c.out) << c.in;
}

TEST(UrlDecodingTest, SplitsFormFieldsInOrder) {
  // Six pieces, of which the empty one is dropped. Splitting happens before decoding, so "x%3Dy"
  // yields the value "x=y"; a piece without '=' has an empty value, and one without a name is
  // kept.
  const std::vector<FormField> fields = ParseFormFields("a=1&&b&c=x%3Dy&=v&d=");
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[0].name + "|" + fields[0].value, "a|1");
  EXPECT_EQ(fields[1].name + "|" + fields[1].value, "b|");
  EXPECT_EQ(fields[2].name + "|" + fields[2].value, "c|x=y");
  EXPECT_EQ(fields[3].name + "|" + fields[3].value, "|v");
  EXPECT_EQ(fields[4].name + "|" + fields[4].value, "d|");
  EXPECT_TRUE(IsUrlEncodedForm(" Application/X-WWW-Form-Urlencoded ; charset=x"));
  EXPECT_FALSE(IsUrlEncodedForm("multipart/form-data; boundary=x"));
}

TEST(CookieHeaderTest, ReadsPairsAndSkipsMalformedPieces) {
  // Unlike form fields, a piece without '=' or without a name is dropped here. Blanks around name
  // and value and the quotes go away, while "c=" stays with an empty value.
  const std::vector<Cookie> cookies = ParseCookieHeader(" a=1;b = \"two\" ; broken; =x; c=");
  ASSERT_EQ(cookies.size(), 3u);
  EXPECT_EQ(cookies[0].name + "|" + cookies[0].value, "a|1");
  EXPECT_EQ(cookies[1].name + "|" + cookies[1].value, "b|two");
  EXPECT_EQ(cookies[2].name + "|" + cookies[2].value, "c|");
}

}  // namespace
}  // namespace gx::engine
