/*
 * Scans a body for tags and copies it out in pieces, adding the filter's texts at the right
 * places. Run finds each '<', and AfterTag picks a handler that returns the position where the
 * scan resumes. Two positions are kept apart: the scan position, and m_written, up to which the
 * text has gone out. Handlers that change nothing just return, and their text leaves with the next
 * Flush, so insertions must be made in order from front to back.
 */
#include "html_body_rewriter.h"

#include <cctype>

#include "html_filter.h"

namespace {
// The cast is needed because isspace is undefined for negative values, which bytes above 127 are
// where char is signed.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool SameLetter(char a, char b) {
  return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}
constexpr int kOutputGone = 2;
}  // namespace

void GXHTMLBodyRewriter::Run() {
  size_t at = 0;
  while (!m_stopped && at < m_text.size()) {
    const size_t open = m_text.find('<', at);
    if (open == npos) break;
    at = AfterTag(open);
  }
  // Sends what follows the last insertion, or the whole body if there was none.
  Flush(m_text.size());
}

size_t GXHTMLBodyRewriter::AfterTag(size_t open) {
  const size_t name = open + 1;
  if (NameAt(name, "FORM")) return AfterForm(name);
  if (NameAt(name, "AREA") && name + 4 < m_text.size() && IsBlank(m_text[name + 4])) return AfterArea(name);
  if (NameAt(name, "FRAME") && name + 5 < m_text.size() && IsBlank(m_text[name + 5])) return AfterFrame(name);
  if (NameAt(name, "IMG")) return AfterAttribute(name, "IMG", "SRC");
  // Also reached for names that merely begin with A, such as ABBR. AfterAttribute wants a blank
  // right after the tag name and otherwise returns without a change.
  if (NameAt(name, "A")) return AfterAttribute(name, "A", "HREF");
  return name;
}

size_t GXHTMLBodyRewriter::AfterForm(size_t name) {
  const size_t close = m_text.find('>', name);
  if (close == npos) return m_text.size();  // the rest goes out unchanged
  // Writes through the '>' first, so that the hidden fields land inside the form.
  Flush(close + 1);
  WriteText(m_filter.m_hidden);
  return close + 1;
}

// <TAG blanks ATTRIBUTE blanks = value: the attribute must come first.
size_t GXHTMLBodyRewriter::AfterAttribute(size_t name, std::string_view tag, std::string_view attribute) {
  size_t at = name + tag.size();
  if (at >= m_text.size() || !IsBlank(m_text[at])) return name;
  at = SkipBlanks(at);
  if (!NameAt(at, attribute)) return name;
  at = SkipBlanks(at + attribute.size());
  if (at >= m_text.size() || m_text[at] != '=') return name;
  return RewriteValue(at);
}

// The first HREF outside double quotes before the tag's end; NOHREF does not count.
size_t GXHTMLBodyRewriter::AfterArea(size_t name) {
  bool quoted = false;
  for (size_t at = name + 4; at < m_text.size() && (quoted || m_text[at] != '>'); ++at) {
    // Quotes are tracked so that a '>' or the word HREF inside a quoted value, for example in ALT,
    // is not taken for the tag's end or the attribute.
    if (m_text[at] == '"') quoted = !quoted;
    if (quoted || !NameAt(at, "HREF")) continue;
    if (at >= 2 && SameLetter(m_text[at - 2], 'N') && SameLetter(m_text[at - 1], 'O')) continue;
    return RewriteValue(at + 4);
  }
  return name;
}

size_t GXHTMLBodyRewriter::AfterFrame(size_t name) {
  const size_t close = m_text.find('>', name);
  // Cut at the end only, not at the front, so that positions found in tag are also positions in
  // m_text.
  const std::string_view tag = m_text.substr(0, close == npos ? m_text.size() : close);
  size_t src = tag.find("SRC", name);
  const size_t lower = tag.find("src", name);
  // Takes whichever spelling comes first. If neither is there src ends up as npos and the tag is
  // left alone.
  if (src == npos || (lower != npos && lower < src)) src = lower;
  return src == npos ? name : RewriteValue(src + 3);
}

// A quoted value gains the parameters: before an existing query (joined by
// '&'), else at the end of the path. A fragment stays last, since browsers do
// not send it: the parameters go before a '#'.
size_t GXHTMLBodyRewriter::RewriteValue(size_t at) {
  while (at < m_text.size() && (IsBlank(m_text[at]) || m_text[at] == '=')) ++at;
  if (at >= m_text.size() || (m_text[at] != '"' && m_text[at] != '\'')) return at;
  const size_t closeQuote = m_text.find(m_text[at], at + 1);
  const size_t tagEnd = m_text.find('>', at + 1);
  if (closeQuote == npos) return tagEnd == npos ? m_text.size() : tagEnd + 1;
  // A '>' before the closing quote means the value is not closed within its tag, so it is left as
  // it is and the scan goes on after that '>'.
  if (tagEnd != npos && tagEnd < closeQuote) return tagEnd + 1;
  const std::string_view value = m_text.substr(at + 1, closeQuote - at - 1);
  const size_t fragment = value.find('#');
  // Searches only ahead of the fragment, since a '?' after '#' does not start a query.
  const size_t query = value.substr(0, fragment).find('?');
  if (query != npos) {
    Flush(at + 1 + query);
    WriteText(m_filter.m_queryJoin);
    // Skips the original '?', because m_queryJoin brings its own. With cookie a=1, "p.cgi?x=1"
    // becomes "p.cgi?GXHC_a=1&x=1".
    m_written = at + 1 + query + 1;
  } else {
    // Without a query, "p.html#top" becomes "p.html?GXHC_a=1#top".
    Flush(fragment == npos ? closeQuote : at + 1 + fragment);
    WriteText(m_filter.m_query);
  }
  // The closing quote is still unwritten and goes out with the next Flush. Resuming here also
  // keeps the scan out of the value.
  return closeQuote;
}

bool GXHTMLBodyRewriter::NameAt(size_t at, std::string_view name) const {
  if (at + name.size() > m_text.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (!SameLetter(m_text[at + i], name[i])) return false;
  return true;
}

size_t GXHTMLBodyRewriter::SkipBlanks(size_t at) const {
  while (at < m_text.size() && IsBlank(m_text[at])) ++at;
  return at;
}

void GXHTMLBodyRewriter::Flush(size_t to) {
  if (to > m_written) Write(m_body + m_written, to - m_written);
  // Moves forward only, so text that has already gone out is not written twice.
  m_written = to > m_written ? to : m_written;
}

void GXHTMLBodyRewriter::Write(const char* text, size_t length) {
  if (m_stopped || length == 0) return;
  // Once the output is gone later writes do nothing, and Run leaves its loop at the next check.
  if (m_filter.stream_write(const_cast<char*>(text), static_cast<int>(length)) == kOutputGone) m_stopped = true;
}

void GXHTMLBodyRewriter::WriteText(const std::string& text) {
  std::string copy = text;  // stream_write takes a writable text
  Write(copy.data(), copy.size());
}
