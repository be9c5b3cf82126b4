// GXHTMLBodyRewriter: one pass of GXHTMLFilter::ProcessBody over a body
// text. Text is written in pieces as the scan passes it; the filter's hidden
// fields follow every FORM tag, and its parameters are put into the quoted
// value of every A HREF, IMG SRC, AREA HREF and FRAME SRC. A tag that is cut
// off by the end of the text is written unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class GXHTMLFilter;

class GXHTMLBodyRewriter {
 public:
  GXHTMLBodyRewriter(GXHTMLFilter& filter, char* body, size_t length)
      : m_filter(filter), m_body(body), m_text(body, length) {}
  void Run();

 private:
  static constexpr size_t npos = std::string_view::npos;
  // Each returns where the scan goes on.
  size_t AfterTag(size_t open);
  size_t AfterForm(size_t name);
  size_t AfterAttribute(size_t name, std::string_view tag, std::string_view attribute);
  size_t AfterArea(size_t name);
  size_t AfterFrame(size_t name);
  size_t RewriteValue(size_t at);

  bool NameAt(size_t at, std::string_view name) const;
  size_t SkipBlanks(size_t at) const;
  // Writes the unwritten text up to `to`, then `extra`.
  void Flush(size_t to);
  void Write(const char* text, size_t length);
  void WriteText(const std::string& text);

  GXHTMLFilter& m_filter;
  char* m_body;
  std::string_view m_text;
  size_t m_written = 0;
  bool m_stopped = false;
};
