// GXHTMLFilter: cookies taken from the header block, and the rewrite of
// forms, links, images, areas and frames, with hostile cookie values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "html_filter.h"

namespace {

// Collects what the filter writes; `goneAfter` writes make the stream report 2.
class CapturingFilter : public GXHTMLFilter {
 public:
  // Writes count from 0 and the counter moves on even for a failing call: with `goneAfter` 1 the
  // first write is kept, the second returns 2 and its text is lost, and a third would succeed
  // again. The default -1 never matches.
  int stream_write(char* text, int length) override {
    if (writes++ == goneAfter) return 2;
    out.append(text, length);
    return 0;
  }
  // The header is recorded before the refusal is decided, so a refused one still shows up in
  // `headers`.
  int ProcessHeaderCallback(char* name, char* value) override {
    headers.push_back(std::string(name) + "|" + value);
    return std::string(name) == refuse ? 1 : 0;
  }
  std::string out;
  std::vector<std::string> headers;
  std::string refuse;
  int writes = 0;
  int goneAfter = -1;
};

// Runs a whole reply (headers, blank line, body) through a filter.
std::string Filter(CapturingFilter& f, const std::string& reply) {
  // SetReply takes a writable pointer, so the filter works on this copy. It must outlive
  // ProcessBody and the comparison below.
  std::vector<char> text(reply.begin(), reply.end());
  text.push_back('\0');
  f.SetReply(text.data());
  // The size leaves out the terminator added above; the result is the body length that ProcessBody
  // needs.
  const int body = f.ProcessHeader(static_cast<int>(reply.size()));
  EXPECT_GE(body, 0);
  f.ProcessBody(body);
  // Built from a bare pointer, the string ends at the first NUL, so a terminator left inside the
  // text would show up as a difference.
  EXPECT_EQ(std::string(text.data()), reply) << "the reply text is left as it was";
  return f.out;
}

// The "\r\n" added here is the blank line, so `headers` must end its own last line. The filter is
// new for each call, which keeps cookies of one case out of the next.
std::string Filter(const std::string& headers, const std::string& body) {
  CapturingFilter f;
  return Filter(f, headers + "\r\n" + body);
}

const std::string kOneCookie = "Content-Type: text/html\r\nSet-Cookie: id=42; path=/\r\n";
const std::string kHidden42 = "<INPUT NAME=\"GXHC_id\" TYPE=\"HIDDEN\" VALUE=\"42\" ></INPUT>";

TEST(HTMLFilter, RewriteTable) {
  struct Case {
    const char* body;
    const char* expected;
  };
  // A cookie pair goes straight after the "?", ahead of an existing query and before any "#":
  // "p?x=1#t" becomes "p?GXHC_id=42&x=1#t". Tags cut off by the end of the body come out as they
  // went in.
  const std::vector<Case> cases = {
      {"<a href=\"next.html\">n</a>", "<a href=\"next.html?GXHC_id=42\">n</a>"},
      {"<A HREF = 'q?x=1'>", "<A HREF = 'q?GXHC_id=42&x=1'>"},
      {"<a href=next.html>", "<a href=next.html>"},
      {"<a name=\"n\" href=\"x\">", "<a name=\"n\" href=\"x\">"},
      {"<a href=\"p.html#t\">", "<a href=\"p.html?GXHC_id=42#t\">"},
      {"<a href=\"p?x=1#t\">", "<a href=\"p?GXHC_id=42&x=1#t\">"},
      {"<img src=\"i.gif\">", "<img src=\"i.gif?GXHC_id=42\">"},
      {"<area nohref>", "<area nohref>"},
      {"<area shape=\"rect\" href=\"m.html\">", "<area shape=\"rect\" href=\"m.html?GXHC_id=42\">"},
      {"<area alt=\"href\" nohref href = \"m.html\">", "<area alt=\"href\" nohref href = \"m.html?GXHC_id=42\">"},
      {"<frame name=f src=\"f.html\">", "<frame name=f src=\"f.html?GXHC_id=42\">"},
      {"<form method=post>x</form>", "<form method=post>" "<INPUT NAME=\"GXHC_id\" TYPE=\"HIDDEN\" VALUE=\"42\" ></INPUT>" "x</form>"},
      {"<form", "<form"},
      {"<a href=\"cut", "<a href=\"cut"},
      {"<a href=\"x>y\">", "<a href=\"x>y\">"},
      {"<abbr href=\"x\">", "<abbr href=\"x\">"},
      {"text only", "text only"},
  };
  for (const Case& c : cases) EXPECT_EQ(Filter(kOneCookie, c.body), c.expected) << c.body;
}

TEST(HTMLFilter, HeaderBlockAndCookieReplacement) {
  CapturingFilter f;
  const std::string body = "<a href=\"x\">";
  const std::string out = Filter(f,
                                 "Set-Cookie: a=1\r\nSet-Cookie: ab=7\r\nSet-Cookie: a=2; expires=never\r\n"
                                 "Set-Cookie: novalue\r\nX-Other:   spaced\r\n\r\n" + body);
  // The callback sees each header in order with its whole value, attributes included, and without
  // the leading spaces. "novalue" is reported too, but having no "=" it adds nothing to the link.
  EXPECT_EQ(f.headers, (std::vector<std::string>{"Set-Cookie|a=1", "Set-Cookie|ab=7", "Set-Cookie|a=2; expires=never",
                                                 "Set-Cookie|novalue", "X-Other|spaced"}));
  // "a" set again replaces only its own entries; "ab" keeps both of its.
  EXPECT_EQ(out, "<a href=\"x?GXHC_ab=7&GXHC_a=2\">");
  // The hidden fields are checked apart from the link text. In both, the second "a" takes its
  // place at the end, so "ab" now comes first.
  CapturingFilter form;
  EXPECT_EQ(Filter(form, "Set-Cookie: a=1\r\nSet-Cookie: ab=7\r\nSet-Cookie: a=2\r\n\r\n<form>"),
            "<form><INPUT NAME=\"GXHC_ab\" TYPE=\"HIDDEN\" VALUE=\"7\" ></INPUT>"
            "<INPUT NAME=\"GXHC_a\" TYPE=\"HIDDEN\" VALUE=\"2\" ></INPUT>");
}

TEST(HTMLFilter, RepliesWithoutCookiesOrSwitchedOffPassThrough) {
  const std::string body = "<form><a href=\"x\"><img src='y'>";
  EXPECT_EQ(Filter("Content-Type: text/html\r\n", body), body);
  CapturingFilter off;
  // The reply does carry a cookie, so only this switch can explain the unchanged body.
  off.off2 = 1;
  EXPECT_EQ(Filter(off, kOneCookie + "\r\n" + body), body);
}

TEST(HTMLFilter, HeaderResults) {
  CapturingFilter refused;
  refused.refuse = "X-Stop";
  std::string reply = "A: 1\r\nX-Stop: 2\r\n\r\nbody";
  refused.SetReply(reply.data());
  EXPECT_EQ(refused.ProcessHeader(static_cast<int>(reply.size())), -1);
  CapturingFilter cut;
  // Assigning to `reply` overwrites or frees the text the previous filter points into, so each
  // filter must be finished with before this step.
  reply = "Set-Cookie: id=42\r\nno colon here\r\n\r\nbody";
  cut.SetReply(reply.data());
  // A line without a colon gives 0, which differs from the -1 of a refused header, even though a
  // blank line and a body follow.
  EXPECT_EQ(cut.ProcessHeader(static_cast<int>(reply.size())), 0);
  CapturingFilter whole;
  reply = "A: 1\r\n\r\nbody";
  whole.SetReply(reply.data());
  // The 4 is the length of "body".
  EXPECT_EQ(whole.ProcessHeader(static_cast<int>(reply.size())), 4);
}

// Cookie values are the server's, but may echo client input: in a hidden
// field they are HTML-escaped, in a link URL-encoded, so that neither can
// end its attribute or add markup.
TEST(HTMLFilter, HostileCookieValuesAreEscaped) {
  CapturingFilter f;
  // Name and value part at the first "=", so the later one in "y=1" belongs to the value and
  // appears as %3D in the link.
  const std::string out = Filter(f,
                                 "Set-Cookie: n\"><b>=v\"><script>x</script>&y=1\r\n\r\n"
                                 "<form><a href=\"p\">");
  EXPECT_EQ(out,
            "<form><INPUT NAME=\"GXHC_n&quot;&gt;&lt;b&gt;\" TYPE=\"HIDDEN\" "
            "VALUE=\"v&quot;&gt;&lt;script&gt;x&lt;/script&gt;&amp;y=1\" ></INPUT>"
            "<a href=\"p?GXHC_n%22%3E%3Cb%3E=v%22%3E%3Cscript%3Ex%3C%2Fscript%3E%26y%3D1\">");
  // The same hostile name set again still replaces its entries.
  CapturingFilter again;
  // Replacement has to find the name in both of its written forms, `a&quot;b` in the field and
  // a%22b in the link.
  const std::string twice = Filter(again, "Set-Cookie: a\"b=1\r\nSet-Cookie: a\"b=2\r\n\r\n<form><a href=\"p\">");
  EXPECT_EQ(twice,
            "<form><INPUT NAME=\"GXHC_a&quot;b\" TYPE=\"HIDDEN\" VALUE=\"2\" ></INPUT><a href=\"p?GXHC_a%22b=2\">");
}

TEST(HTMLFilter, ExtractCookieCarriesRequestCookiesOn) {
  CapturingFilter f;
  char name[] = "GXHC_sid";
  char value[] = "a b&c";
  EXPECT_STREQ(f.ExtractCookie(name, value), "sid");
  char plain[] = "other";
  // EXPECT_EQ on two char pointers compares addresses: a name without the prefix must come back as
  // the very same pointer.
  EXPECT_EQ(f.ExtractCookie(plain, value), plain);
  std::string body = "<a href=\"x\"><form>";
  f.SetReply(body.data());
  // ProcessHeader is not called here, so the pair in the output can only come from ExtractCookie.
  f.ProcessBody(static_cast<int>(body.size()));
  EXPECT_EQ(f.out, "<a href=\"x?GXHC_sid=a%20b%26c\"><form>"
                   "<INPUT NAME=\"GXHC_sid\" TYPE=\"HIDDEN\" VALUE=\"a b&amp;c\" ></INPUT>");
}

TEST(HTMLFilter, OutputGoneStopsWriting) {
  CapturingFilter f;
  f.goneAfter = 1;
  Filter(f, kOneCookie + "\r\nbefore <a href=\"x\"> after <form> more");
  EXPECT_EQ(f.out, "before <a href=\"x");
  // The refused write is the second and last: after a 2 the filter must not try again, although
  // more text and a form follow.
  EXPECT_EQ(f.writes, 2);
}

TEST(HTMLFilter, CookiesBeyondTheRoomAreDropped) {
  std::string headers;
  // Each pair takes 208 bytes ("GXHC_c0=" and 200 characters). Four with three "&" make 835; a
  // fifth would bring it to 1044, over 1024.
  const std::string big(200, 'v');
  for (int i = 0; i < 20; ++i) headers += "Set-Cookie: c" + std::to_string(i) + "=" + big + "\r\n";
  CapturingFilter f;
  const std::string out = Filter(f, headers + "\r\n<a href=\"p\">");
  EXPECT_NE(out.find("GXHC_c3="), std::string::npos);
  EXPECT_EQ(out.find("GXHC_c4="), std::string::npos);  // the link text holds 1024 bytes
  EXPECT_LE(out.size(), std::string("<a href=\"p\">").size() + 1024);
}

TEST(HTMLFilter, UrlDecodeAndCharacterReplacement) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {Case{"a+b%2Fc", "a b/c"}, Case{"%41%6a", "Aj"}, Case{"100%", "100%"}, Case{"%zz%4", "%zz%4"},
                        Case{"", ""}}) {
    // Decoding happens in place, so the literal is copied first. The string's own size stays as it
    // was, which is why the result is compared as a C string.
    std::string text = c.in;
    EXPECT_EQ(GXHTMLFilter::url_decode(text.data()), static_cast<int>(std::strlen(c.out))) << c.in;
    EXPECT_STREQ(text.c_str(), c.out) << c.in;
  }
  char text[] = "a.b.c";
  GXHTMLFilter::strcvrt(text, '.', '/');
  EXPECT_STREQ(text, "a/b/c");
}

}  // namespace
