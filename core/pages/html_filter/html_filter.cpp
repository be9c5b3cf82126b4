// GXHTMLFilter: the header block, cookies and the small text helpers. The
// body rewriting is in html_body_rewriter.cpp.
#include "html_filter.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "html_body_rewriter.h"

namespace {

constexpr const char kCookiePrefix[] = "GXHC_";

// Returns -1 for a character that is not a hexadecimal digit, including the terminating NUL, which
// url_decode relies on.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Skips a line end of "\r\n", "\r" or "\n".
size_t PastLineEnd(const char* text, size_t at, size_t end) {
  // Takes at most one line end, so in "\r\n\r\n" the second pair is left for ProcessHeader to
  // recognise as the blank line.
  if (at < end && text[at] == '\r') ++at;
  if (at < end && text[at] == '\n') ++at;
  return at;
}

}  // namespace

int GXHTMLFilter::stream_write(char*, int) { return 0; }

void GXHTMLFilter::log(int n) { std::printf("Log: %d\n", n); }

int GXHTMLFilter::ProcessHeaderCallback(char*, char*) { return 0; }

int GXHTMLFilter::SetReply(char* reply) {
  m_reply = reply;
  return 0;
}

// Takes one header line per round. For "A: b\r\n\r\nxyz" with length 11 the next line starts at 6
// with a line end, so the body starts at 8 and the result is 3.
int GXHTMLFilter::ProcessHeader(int length) {
  if (!m_reply || length <= 0) return 0;
  const char* text = m_reply;
  const size_t end = static_cast<size_t>(length);
  size_t line = 0;
  while (line < end) {
    size_t lineEnd = line;
    while (lineEnd < end && !IsLineEnd(text[lineEnd])) ++lineEnd;
    const char* colon = static_cast<const char*>(std::memchr(text + line, ':', lineEnd - line));
    if (!colon) return 0;
    // Name and value are copies, so the callback gets writable texts while the reply stays
    // unchanged. What it writes into them is what the cookie check below sees.
    std::string name(text + line, colon - (text + line));
    size_t valueStart = colon - text + 1;
    while (valueStart < lineEnd && (text[valueStart] == ' ' || text[valueStart] == '\t')) ++valueStart;
    std::string value(text + valueStart, lineEnd - valueStart);
    if (ProcessHeaderCallback(name.data(), value.data()) != 0) return -1;
    if (!off1 && !off2 && name == "Set-Cookie") TakeCookie(value);
    line = PastLineEnd(text, lineEnd, end);
    if (line < end && IsLineEnd(text[line])) {
      m_headerDone = true;
      const size_t body = PastLineEnd(text, line, end);
      // Leaves m_reply at the first body byte, so ProcessBody can follow directly with the
      // returned length.
      m_reply += body;
      return static_cast<int>(end - body);
    }
  }
  return 0;
}

void GXHTMLFilter::TakeCookie(const std::string& value) {
  m_cookiesSeen = true;
  // For "a=1; path=/" the name is "a" and the value "1". Attributes after the ';' are not carried,
  // and a value without '=' adds no cookie.
  const size_t equals = value.find('=');
  if (equals == std::string::npos) return;
  size_t valueEnd = value.find(';', equals + 1);
  if (valueEnd == std::string::npos) valueEnd = value.size();
  m_cookies.Set(std::string_view(value).substr(0, equals),
                std::string_view(value).substr(equals + 1, valueEnd - equals - 1));
}

char* GXHTMLFilter::ExtractCookie(char* name, char* value) {
  if (!name || std::strncmp(name, kCookiePrefix, sizeof kCookiePrefix - 1) != 0) return name;
  char* cookie = name + sizeof kCookiePrefix - 1;
  // A null value counts as empty, because a string_view cannot be built from a null pointer.
  m_cookies.Set(cookie, value ? value : "");
  return cookie;
}

// Runs once, so a body handed over in several pieces gets the same texts throughout, even if a
// cookie is added in between.
void GXHTMLFilter::FreezeTexts() {
  if (m_frozen) return;
  m_frozen = true;
  m_hidden = m_cookies.Hidden();
  // Replaces the leading '&' by '?'. The substr(1) needs a non-empty text, which holds because
  // ProcessBody comes here only when there are cookies.
  m_query = "?" + m_cookies.Parameters().substr(1);
  m_queryJoin = m_query + "&";
}

int GXHTMLFilter::ProcessBody(int length) {
  if (!m_reply || length <= 0) return 0;
  if (PassThrough()) {
    stream_write(m_reply, length);
  } else {
    FreezeTexts();
    GXHTMLBodyRewriter(*this, m_reply, static_cast<size_t>(length)).Run();
  }
  // Moves past this piece, so the next call goes on where it ended without another SetReply.
  m_reply += length;
  return 0;
}

int GXHTMLFilter::url_decode(char* text) {
  if (!text) return 0;
  char* out = text;
  for (const char* in = text; *in; ++in) {
    // Decoding in place works because out never gets ahead of in. If the text ends after '%', the
    // first digit test fails on the NUL and in[2] is not read. "%41+b" becomes "A b", with length
    // 3.
    if (*in == '+') {
      *out++ = ' ';
    } else if (*in == '%' && HexValue(in[1]) >= 0 && HexValue(in[2]) >= 0) {
      *out++ = static_cast<char>(HexValue(in[1]) * 16 + HexValue(in[2]));
      in += 2;
    } else {
      *out++ = *in;
    }
  }
  *out = '\0';
  return static_cast<int>(out - text);
}

void GXHTMLFilter::strcvrt(char* text, char from, char to) {
  if (!text) return;
  for (; *text; ++text)
    if (*text == from) *text = to;
}
