/*
 * Wraps diagnostics for an 80-column console and keeps the generators' tab indentation.
 * prettyPrint uses width to cut its text into blank runs, words and newlines, and the print
 * helpers advance the text pointer as they write. The column is held in the current Session, which
 * carries it from one call to the next.
 */
#include "diag/pretty_print.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>

#include "driver/session.h"

namespace tidl {
namespace {

constexpr int kLineWidth = 80;

bool IsWhite(char c) { return c == ' ' || c == '\t'; }

}  // namespace

const char* GXsprintf(const char* format, ...) {
  static char buffer[256];
  buffer[0] = '\0';
  if (!format) return buffer;
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

int whiteWidth(const char* p) {
  int n = 0;
  while (p && IsWhite(p[n])) ++n;
  return n;
}

int tokenWidth(const char* p) {
  int n = 0;
  while (p && p[n] && p[n] != '\n' && !IsWhite(p[n])) ++n;
  return n;
}

// The flags are set but not cleared, so the caller must zero them before each call, as prettyPrint
// does on every turn of its loop.
int width(const char* p, char* isNewline, char* isEnd) {
  if (!p || !isNewline || !isEnd) return 0;
  if (*p == '\0') {
    *isEnd = 1;
    return 0;
  }
  if (*p == '\n') {
    *isNewline = 1;
    return 0;
  }
  return IsWhite(*p) ? whiteWidth(p) : tokenWidth(p);
}

int printToken(const char** p, int n) {
  if (!p || !*p) return 0;
  int skipped = 0;
  while (IsWhite(**p)) {
    ++*p;
    ++skipped;
  }
  // Skipped blanks count against n: for a run of three blanks and n 3 nothing is printed and 0
  // comes back, so prettyPrint's column stays 0.
  int count = n - skipped;
  if (count < 1) return 0;
  for (int i = 0; i < count && **p; ++i) std::cout.put(*(*p)++);
  return count;
}

int printWhite(const char** p, int n) {
  if (!p || !*p) return 0;
  int count = 0;
  while (count < n && IsWhite(**p)) {
    std::cout.put(*(*p)++);
    ++count;
  }
  return count;
}

int printWidth(const char** p, int n, char withWhite) {
  if (!withWhite) return printToken(p, n);
  int white = printWhite(p, n);
  return white + printToken(p, n - white);
}

void prettyPrint(char newMessage, const char* text) {
  if (!text) return;
  int& column = Session::Current().printColumn;
  if (newMessage) column = 0;
  for (;;) {
    char isNewline = 0;
    char isEnd = 0;
    int w = width(text, &isNewline, &isEnd);
    if (isEnd) break;
    if (isNewline) {
      std::cout << std::endl;
      ++text;
      column = 0;
    } else if (column == 0) {
      column = printToken(&text, w);  // a blank run at the start of a line is dropped
    } else if (column + w >= kLineWidth) {
      // From column 75 a word of 4 still fits and ends at 79, while a word of 5 would reach 80 and
      // moves down. A blank run that hits the limit is swallowed by the break.
      std::cout << std::endl;
      column = printToken(&text, w);
    } else {
      printWidth(&text, w, 1);
      column += w;
    }
  }
  std::cout << std::flush;
}

GXString C_Indent::m_className{"C_Indent"};

C_Indent::~C_Indent() { m_tabs.clear(); }
GXString* C_Indent::GetClassName() { return &m_className; }
// Null is allowed: C_YaccToken::Fail, reached from Raise and Lower on a bad level, uses m_name
// instead.
GXString* C_Indent::GetName() { return nullptr; }

void C_Indent::Raise() {
  TIDL_ASSERT(m_tabs.size() < kMaxLevels, 0);
  m_tabs.push_back('\t');
}

void C_Indent::Lower() {
  TIDL_ASSERT(!m_tabs.empty(), 0);
  m_tabs.pop_back();
}

}  // namespace tidl
