// Reading HTTP/1.x requests: what a well-formed request becomes, which
// status each kind of malformed or oversized request gets, and that the
// result does not depend on how the bytes are split into reads.
#include "http/http_request_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gx::engine {
namespace {

// The head may take 512 bytes and the body 64. The tables below lean on both numbers: 600
// characters overrun the head, a body of 64 bytes passes and one of 65 does not.
constexpr HttpLimits kLimits{512, 64};

struct Parsed {
  HttpRequestParser::Status status;
  HttpRequest request;
  size_t consumed = 0;
  int failure = 0;
};

// Gives the parser the whole input in a single call. The request is taken only on kComplete, so
// after any other status it stays a default one and only status, failure and consumed tell
// something.
Parsed ParseAll(const std::string& bytes, HttpLimits limits = kLimits) {
  HttpRequestParser parser(limits);
  Parsed out;
  out.status = parser.Parse(bytes);
  out.failure = parser.FailureStatus();
  out.consumed = parser.Consumed();
  if (out.status == HttpRequestParser::Status::kComplete) out.request = parser.TakeRequest();
  return out;
}

// The same bytes given one at a time, as a slow client sends them.
Parsed ParseByteByByte(const std::string& bytes) {
  // One parser serves all the calls, and each call gets the whole prefix from the first byte, not
  // just the new byte: for "GET" it sees "G", "GE", "GET". The input must not be empty, as the
  // status is set only inside the loop.
  HttpRequestParser parser(kLimits);
  Parsed out;
  for (size_t n = 1; n <= bytes.size(); ++n) {
    out.status = parser.Parse(std::string_view(bytes).substr(0, n));
    // The first verdict ends the feeding, as it would on a connection. A request taken as complete
    // too early therefore shows up as a consumed count below the size of the input.
    if (out.status != HttpRequestParser::Status::kNeedMore) break;
  }
  out.failure = parser.FailureStatus();
  out.consumed = parser.Consumed();
  if (out.status == HttpRequestParser::Status::kComplete) out.request = parser.TakeRequest();
  return out;
}

struct GoodCase {
  const char* what;
  std::string bytes;
  std::string method, path, query, body;
  int minor;
  bool keepAlive;
};

// Each row gives the bytes, then the method, path, query and body expected, the minor version and
// whether the connection is kept. In the chunked row the size "A " is hexadecimal 10 with a space
// after it, so the body is 3 + 10 = 13 bytes, without the extension or the trailer. A length
// repeated with the same value counts as one length.
const GoodCase kGood[] = {
    {"origin form with query", "GET /shop/Echo?a=1&b=2 HTTP/1.1\r\nHost: h\r\n\r\n", "GET",
     "/shop/Echo", "a=1&b=2", "", 1, true},
    {"absolute form", "GET http://h:80/Echo?x HTTP/1.1\r\nHost: h\r\n\r\n", "GET", "/Echo", "x", "",
     1, true},
    {"absolute form without path", "GET https://h?x=1 HTTP/1.1\r\nHost: h\r\n\r\n", "GET", "/",
     "x=1", "", 1, true},
    {"bare LF lines and leading empty lines",
     "\r\n\nPOST /E HTTP/1.1\nHost: h\nContent-Length: 3\n\nabc", "POST", "/E", "", "abc", 1, true},
    {"close asked for", "GET / HTTP/1.1\r\nHost: h\r\nConnection: Keep-Alive, close\r\n\r\n", "GET",
     "/", "", "", 1, false},
    {"HTTP/1.0 closes by default", "GET / HTTP/1.0\r\n\r\n", "GET", "/", "", "", 0, false},
    {"HTTP/1.0 asking for keep-alive", "GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", "GET",
     "/", "", "", 0, true},
    {"repeated equal lengths",
     "POST /E HTTP/1.1\r\nHost: h\r\nContent-Length: 2, 2\r\nContent-Length: 2\r\n\r\nok", "POST",
     "/E", "", "ok", 1, true},
    {"chunked with extension and trailer",
     "POST /E HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: Chunked\r\n\r\n"
     "3;name=v\r\nabc\r\nA \r\n0123456789\r\n0\r\nX-Trailer: t\r\n\r\n",
     "POST", "/E", "", "abc0123456789", 1, true},
    {"a body up to the limit",
     "POST /E HTTP/1.1\r\nHost: h\r\nContent-Length: 64\r\n\r\n" + std::string(64, 'b'), "POST",
     "/E", "", std::string(64, 'b'), 1, true},
};

TEST(HttpRequestParserTest, ReadsWellFormedRequestsAlikeInOnePieceAndByteByByte) {
  for (const GoodCase& c : kGood) {
    SCOPED_TRACE(c.what);
    for (const Parsed& p : {ParseAll(c.bytes), ParseByteByByte(c.bytes)}) {
      // Stops the test here, since without kComplete there is no request to compare; the failure
      // status is printed as the reason.
      ASSERT_EQ(p.status, HttpRequestParser::Status::kComplete) << p.failure;
      EXPECT_EQ(p.request.method, c.method);
      EXPECT_EQ(p.request.path, c.path);
      EXPECT_EQ(p.request.query, c.query);
      EXPECT_EQ(p.request.body, c.body);
      EXPECT_EQ(p.request.minorVersion, c.minor);
      EXPECT_EQ(p.request.keepAlive, c.keepAlive);
      // Everything counts as consumed, including the empty lines before a request and the trailer
      // after the last chunk; otherwise the next request on the connection would start in the
      // wrong place.
      EXPECT_EQ(p.consumed, c.bytes.size());
    }
  }
}

TEST(HttpRequestParserTest, KeepsHeadersInOrderAndFindsThemIgnoringCase) {
  // The blanks around "h" and the tab before "2" are not part of the values. The two spellings of
  // X-A stay separate entries, at indexes 1 and 2 behind Host at 0, and are not merged.
  Parsed p =
      ParseAll("GET / HTTP/1.1\r\nHost:  h \r\nX-A: 1\r\nx-a:\t2\r\nExpect: 100-Continue\r\n\r\n");
  ASSERT_EQ(p.status, HttpRequestParser::Status::kComplete);
  ASSERT_EQ(p.request.headers.size(), 4u);
  EXPECT_EQ(p.request.headers[1].name, "X-A");
  EXPECT_EQ(p.request.headers[2].value, "2");
  ASSERT_NE(p.request.Header("HOST"), nullptr);
  EXPECT_EQ(*p.request.Header("HOST"), "h");
  EXPECT_TRUE(p.request.expectContinue);
}

TEST(HttpRequestParserTest, StopsAtTheEndOfOneRequestSoTheNextCanBeRead) {
  const std::string first = "POST /a HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\n\r\nxy";
  const std::string second = "GET /b HTTP/1.1\r\nHost: h\r\n\r\n";
  HttpRequestParser parser(kLimits);
  // Kept in a named string because the second Parse gets a view into it.
  const std::string both = first + second;
  ASSERT_EQ(parser.Parse(both), HttpRequestParser::Status::kComplete);
  EXPECT_EQ(parser.Consumed(), first.size());
  EXPECT_EQ(parser.TakeRequest().body, "xy");
  // The parser is reused for the next request only after Reset, and the caller skips the consumed
  // bytes itself: the first request is 50 bytes long, so the second Parse starts at offset 50.
  parser.Reset();
  ASSERT_EQ(parser.Parse(std::string_view(both).substr(first.size())),
            HttpRequestParser::Status::kComplete);
  EXPECT_EQ(parser.Request().path, "/b");
}

TEST(HttpRequestParserTest, TellsWhenTheHeadIsInWhileTheBodyIsStillToCome) {
  HttpRequestParser parser(kLimits);
  const std::string head =
      "POST / HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n";
  // The status alone can't tell a missing body from a missing head; HeadComplete does, and the
  // request can then be read before it is complete. That lets a server answer the expectation
  // while the client still holds back its body.
  EXPECT_EQ(parser.Parse(head), HttpRequestParser::Status::kNeedMore);
  EXPECT_TRUE(parser.HeadComplete());
  EXPECT_TRUE(parser.Request().expectContinue);
  // No Reset in between: the same request goes on, with the head given again in front of the body.
  EXPECT_EQ(parser.Parse(head + "body"), HttpRequestParser::Status::kComplete);
}

struct BadCase {
  const char* what;
  std::string bytes;
  int status;
};

// Must stay defined ahead of kBad, whose rows append it while they are initialised. It is in
// nearly every row so that the missing Host, itself a 400, doesn't stand in for the error the row
// is about.
const std::string kHost = "Host: h\r\n";

// Each row should be wrong in one way, so that its status can come from nothing else. Rows marked
// "still coming" or "at once" have no proper end: the parser must refuse them on what it has
// instead of asking for more. The NUL row passes its length, 12, because the literal would
// otherwise end at the NUL. In "chunks over the limit" the size 40 is hexadecimal 64 and fills the
// body limit exactly, so the next chunk of 1 is what gets the 413.
const BadCase kBad[] = {
    {"not a request line", "GARBAGE\r\n\r\n", 400},
    {"a bare CR before the request line", "\rGET / HTTP/1.1\r\n" + kHost + "\r\n", 400},
    {"two spaces", "GET  / HTTP/1.1\r\n" + kHost + "\r\n", 400},
    {"a space in the target", "GET /a b HTTP/1.1\r\n" + kHost + "\r\n", 400},
    {"a control character in the target", "GET /a\x01 HTTP/1.1\r\n" + kHost + "\r\n", 400},
    {"a target neither a path nor a URL", "GET Echo HTTP/1.1\r\n" + kHost + "\r\n", 400},
    {"a method that is not a token", "G(T / HTTP/1.1\r\n" + kHost + "\r\n", 400},
    {"a malformed version", "GET / HTTP/1.x\r\n" + kHost + "\r\n", 400},
    {"another major version", "GET / HTTP/2.0\r\n" + kHost + "\r\n", 505},
    {"no Host in HTTP/1.1", "GET / HTTP/1.1\r\n\r\n", 400},
    {"two Hosts", "GET / HTTP/1.1\r\n" + kHost + kHost + "\r\n", 400},
    {"a header without a colon", "GET / HTTP/1.1\r\n" + kHost + "Broken\r\n\r\n", 400},
    {"a space before the colon", "GET / HTTP/1.1\r\nHost : h\r\n\r\n", 400},
    {"a folded header", "GET / HTTP/1.1\r\n" + kHost + "X-A: 1\r\n  more\r\n\r\n", 400},
    {"a NUL in a value", "GET / HTTP/1.1\r\n" + kHost + std::string("X-A: a\0b\r\n\r\n", 12), 400},
    {"a bare CR", "GET / HTTP/1.1\r\n" + kHost + "X-A: a\rb\r\n\r\n", 400},
    {"lines ended by a CR alone, at once", "GET / HTTP/1.1\r" + std::string("Host: h\r\r"), 400},
    {"a head ending in a bare CR, at once", "GET / HTTP/1.1\r\n" + kHost + "\rX", 400},
    {"a method served by no AppLogic", "TRACE / HTTP/1.1\r\n" + kHost + "\r\n", 501},
    {"CONNECT", "CONNECT h:443 HTTP/1.1\r\n" + kHost + "\r\n", 501},
    {"method names are case-sensitive", "get / HTTP/1.1\r\n" + kHost + "\r\n", 501},
    {"OPTIONS", "OPTIONS * HTTP/1.1\r\n" + kHost + "\r\n", 501},
    {"PUT", "PUT /E HTTP/1.1\r\n" + kHost + "Content-Length: 0\r\n\r\n", 501},
    {"a length that is no number", "POST / HTTP/1.1\r\n" + kHost + "Content-Length: 1x\r\n\r\n",
     400},
    {"a negative length", "POST / HTTP/1.1\r\n" + kHost + "Content-Length: -1\r\n\r\n", 400},
    {"two different lengths",
     "POST / HTTP/1.1\r\n" + kHost + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400},
    {"a length and chunked",
     "POST / HTTP/1.1\r\n" + kHost + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n",
     400},
    {"a coding other than chunked",
     "POST / HTTP/1.1\r\n" + kHost + "Transfer-Encoding: gzip\r\n\r\n", 501},
    {"chunked below another coding",
     "POST / HTTP/1.1\r\n" + kHost + "Transfer-Encoding: chunked, gzip\r\n\r\n", 501},
    {"a chunk size that is no number",
     "POST / HTTP/1.1\r\n" + kHost + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
    {"chunk data longer than its size",
     "POST / HTTP/1.1\r\n" + kHost + "Transfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n",
     400},
    {"an unknown expectation", "GET / HTTP/1.1\r\n" + kHost + "Expect: magic\r\n\r\n", 417},
    {"a request line over the limit",
     "GET /" + std::string(600, 'a') + " HTTP/1.1\r\n" + kHost + "\r\n", 414},
    {"a request line over the limit, still coming", "GET /" + std::string(600, 'a'), 414},
    {"headers over the limit",
     "GET / HTTP/1.1\r\n" + kHost + "X-A: " + std::string(600, 'a') + "\r\n\r\n", 431},
    {"headers over the limit, still coming",
     "GET / HTTP/1.1\r\n" + kHost + "X-A: " + std::string(600, 'a'), 431},
    {"a length over the limit, before the body",
     "POST / HTTP/1.1\r\n" + kHost + "Content-Length: 65\r\n\r\n", 413},
    {"a huge length",
     "POST / HTTP/1.1\r\n" + kHost + "Content-Length: 99999999999999999999999\r\n\r\n", 413},
    {"chunks over the limit",
     "POST / HTTP/1.1\r\n" + kHost + "Transfer-Encoding: chunked\r\n\r\n40\r\n" +
         std::string(64, 'a') + "\r\n1\r\n",
     413},
    {"a chunk size beyond 64 bits",
     "POST / HTTP/1.1\r\n" + kHost + "Transfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFFFF\r\n",
     413},
};

TEST(HttpRequestParserTest, GivesEachMalformedOrOversizedRequestItsStatus) {
  for (const BadCase& c : kBad) {
    SCOPED_TRACE(c.what);
    // Byte by byte, the error is met on the shortest prefix that shows it, yet the status must be
    // the one the whole input gets.
    for (const Parsed& p : {ParseAll(c.bytes), ParseByteByByte(c.bytes)}) {
      EXPECT_EQ(p.status, HttpRequestParser::Status::kFailed);
      EXPECT_EQ(p.failure, c.status);
    }
  }
}

// MaxHeaders counts header lines, whatever their bytes: a head of many tiny
// lines is refused however much room MaxHeaderBytes leaves.
TEST(HttpRequestParserTest, HeaderLinesBeyondTheCountLimitGet431) {
  // The head gets 1 MiB here, so that the third number, 100 header lines, is reached first.
  const HttpLimits limits{1 << 20, 64, 100};
  const auto head = [](int lines) {
    std::string bytes = "GET / HTTP/1.1\r\n" + kHost;
    // Host is the first line, so the loop starts at 1 and adds lines - 1 more: head(100) is Host
    // and X-1 to X-99.
    for (int i = 1; i < lines; ++i) bytes += "X-" + std::to_string(i) + ": v\r\n";
    return bytes + "\r\n";
  };
  // The row with 101 lines shows the count limit by itself, as its head is only about 900 bytes.
  // The one with 100000 lines is over 1 MiB as well, and either limit gives 431.
  const struct {
    int lines;
    HttpRequestParser::Status status;
    int failure;
  } cases[] = {
      {100, HttpRequestParser::Status::kComplete, 0},
      {101, HttpRequestParser::Status::kFailed, 431},
      {100000, HttpRequestParser::Status::kFailed, 431},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    const Parsed p = ParseAll(head(c.lines), limits);
    EXPECT_EQ(p.status, c.status);
    EXPECT_EQ(p.failure, c.failure);
    if (c.failure == 0) {
      EXPECT_EQ(p.request.headers.size(), 100u);
    }
  }
}

TEST(HttpRequestParserTest, EndlessEmptyLinesBeforeARequestAreRefused) {
  // A few empty lines before a request are accepted, as a row of kGood shows. These 2000 pass the
  // 512 bytes allowed for the head, and the status is 400, not the 414 or 431 of an oversized
  // request line or header.
  EXPECT_EQ(ParseAll(std::string(2000, '\n')).failure, 400);
}

}  // namespace
}  // namespace gx::engine
