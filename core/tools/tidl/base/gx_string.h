// The compiler's string: growable text over std::string with the operations
// the model and the generators use (concatenation, comparison with or without
// regard to case, searches, substrings).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "base/pool.h"

namespace tidl {

class GXString {
 public:
  TIDL_POOLED_CLASS
  GXString() = default;
  GXString(const char* text) : m_text(text ? text : "") {}  // NOLINT: implicit by design
  GXString(std::string text) : m_text(std::move(text)) {}   // NOLINT
  explicit GXString(char c) : m_text(1, c) {}

  GXString& operator=(const char* text) {
    m_text = text ? text : "";
    return *this;
  }

  // The text as a C string, valid while the string lives unchanged.
  operator const char*() const { return m_text.c_str(); }  // NOLINT
  const char* c_str() const { return m_text.c_str(); }
  const std::string& str() const { return m_text; }
  std::string& str() { return m_text; }
  unsigned length() const { return static_cast<unsigned>(m_text.size()); }
  bool empty() const { return m_text.empty(); }

  GXString& concat(const char* text) {
    if (text) m_text += text;
    return *this;
  }
  GXString& concat(const GXString& text) {
    m_text += text.m_text;
    return *this;
  }
  GXString& concat(std::string_view text) {
    m_text += text;
    return *this;
  }
  GXString& concat(char c) {
    m_text += c;
    return *this;
  }
  // Numbers are appended in decimal.
  GXString& concat(long n) {
    m_text += std::to_string(n);
    return *this;
  }
  GXString& concat(int n) { return concat(static_cast<long>(n)); }
  GXString& concat(unsigned n) {
    m_text += std::to_string(n);
    return *this;
  }
  GXString& concat(unsigned long n) {
    m_text += std::to_string(n);
    return *this;
  }

  // True for equal texts: caseSensitive 1 compares letter for letter, 0
  // ignores case. A null argument equals exactly the empty string.
  bool equals(const char* other, char caseSensitive) const;
  bool equals(const GXString& other, char caseSensitive) const { return equals(other.c_str(), caseSensitive); }

  // Position of the first occurrence, -1 when there is none.
  int indexOf(int c) const;
  int indexOf(const char* text) const;
  int indexOf(const GXString& text) const { return indexOf(text.c_str()); }
  // -1 when there is no c at or after `from`, otherwise the distance from
  // `from` to it: callers add `from` themselves.
  int indexOf(int c, unsigned from) const;
  // Position of the last occurrence, -1 when there is none.
  int lastIndexOf(int c) const;
  int lastIndexOf(const char* text) const;

  // The characters from `from` to the end, or up to `to` exclusive; positions
  // past the end are clipped, so an inverted or outside range is empty.
  std::string substring(unsigned from) const;
  std::string substring(unsigned from, unsigned to) const;

  bool startsWith(const char* text) const;
  bool endsWith(const char* text) const;
  // The character at `at`, or '\0' past the end.
  char charAt(unsigned at) const { return at < m_text.size() ? m_text[at] : '\0'; }

  friend bool operator==(const GXString& a, const GXString& b) { return a.m_text == b.m_text; }

 private:
  std::string m_text;
};

inline std::ostream& operator<<(std::ostream& out, const GXString& s) { return out << s.str(); }

// The System V ELF hash of a text; a null text hashes to 0.
uint32_t GXELFHash(const char* text);

}  // namespace tidl
