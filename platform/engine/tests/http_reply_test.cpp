// The replies the front door writes: framing and connection headers, and
// error pages that cannot carry markup from the text they show.
#include "http/http_reply.h"

#include <gtest/gtest.h>

#include <string>

#include "gx/html_escape.h"

namespace gx::engine {
namespace {

// The cut includes the blank line, so the length of the result is the offset where the body
// starts. In a reply with no blank line, npos + 4 wraps round to 3 and three characters come back,
// which fails the status line check.
std::string HeadOf(const std::string& reply) { return reply.substr(0, reply.find("\r\n\r\n") + 4); }

TEST(HttpReplyTest, FramesTheBodyAndSaysWhenTheConnectionEnds) {
  struct Case {
    const char* what;
    HttpReply reply;
    std::string connection;  // the Connection header line, or "" for none
    bool bodySent;
  } cases[] = {
      {"kept", {200, "text/html", "hello", false, false, false, {}}, "", true},
      {"closing", {200, "text/html", "hello", true, false, false, {}}, "Connection: close\r\n", true},
      {"HTTP/1.0 kept",
       {200, "text/html", "hello", false, true, false, {}},
       "Connection: keep-alive\r\n",
       true},
      {"HEAD", {200, "text/html", "hello", false, false, true, {}}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = FormatReply(c.reply);
    const std::string head = HeadOf(bytes);
    EXPECT_EQ(head.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    // The leading CRLF ties the name to the start of a line. The length is 5, for "hello", in the
    // HEAD row too, although that reply carries no body.
    EXPECT_NE(head.find("\r\nContent-Length: 5\r\n"), std::string::npos);
    EXPECT_NE(head.find("\r\nContent-Type: text/html\r\n"), std::string::npos);
    EXPECT_NE(head.find("\r\nDate: "), std::string::npos);
    // A row that expects no Connection line must have none at all, whatever its value.
    EXPECT_EQ(head.find("Connection:") == std::string::npos, c.connection.empty());
    if (!c.connection.empty()) {
      EXPECT_NE(head.find(c.connection), std::string::npos);
    }
    EXPECT_EQ(bytes.substr(head.size()), c.bodySent ? "hello" : "");
  }
}

TEST(HttpReplyTest, ErrorPagesNameTheStatusAndEscapeTheirDetail) {
  const HttpReply reply = ErrorReply(500, "<script>alert('x')</script> & \"more\"\x01");
  EXPECT_EQ(reply.status, 500);
  EXPECT_NE(reply.body.find("<title>500 Internal Server Error</title>"), std::string::npos);
  // The \x01 that ends the detail comes out as &#xFFFD;, the replacement character.
  EXPECT_NE(reply.body.find(
                "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;more&quot;&#xFFFD;"),
            std::string::npos);
  EXPECT_EQ(reply.body.find("<script>"), std::string::npos);
  for (int status : {400, 404, 408, 413, 414, 417, 431, 501, 503, 505})
    EXPECT_NE(StatusText(status), "Unknown") << status;
}

TEST(HtmlEscapeTest, LeavesPlainTextAndLineEndsAlone) {
  EXPECT_EQ(GXEscapeHtml("plain text\twith\r\nlines", true), "plain text\twith\r\nlines");
  // The explicit length of 3 keeps what follows the NUL; from the literal alone the string would
  // end after "a".
  EXPECT_EQ(GXEscapeHtml(std::string("a\0b", 3), true), "a&#xFFFD;b");
}

}  // namespace
}  // namespace gx::engine
