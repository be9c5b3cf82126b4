/*
 * Implements searching, slicing and comparing for a string class, with -1 for "not found", and a
 * separate hash function. Null arguments are accepted: equals treats null as an empty text, and
 * the searches find nothing.
 */
#include "base/gx_string.h"

#include <cstring>

namespace tidl {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int Position(std::string::size_type at) { return at == std::string::npos ? -1 : static_cast<int>(at); }

}  // namespace

bool GXString::equals(const char* other, char caseSensitive) const {
  std::string_view b = other ? other : "";
  if (b.size() != m_text.size()) return false;
  if (caseSensitive) return b == m_text;
  // Only the letters A to Z are folded, independent of the locale; other bytes must match exactly.
  for (size_t i = 0; i < b.size(); ++i) {
    if (Lower(b[i]) != Lower(m_text[i])) return false;
  }
  return true;
}

int GXString::indexOf(int c) const { return Position(m_text.find(static_cast<char>(c))); }

int GXString::indexOf(const char* text) const { return text ? Position(m_text.find(text)) : -1; }

int GXString::indexOf(int c, unsigned from) const {
  if (from >= m_text.size()) return -1;
  auto at = m_text.find(static_cast<char>(c), from);
  // The answer counts from `from`, not from the start: in "a,b,c", searching for a comma from 2
  // finds position 3 and answers 1.
  return at == std::string::npos ? -1 : static_cast<int>(at - from);
}

int GXString::lastIndexOf(int c) const { return Position(m_text.rfind(static_cast<char>(c))); }

int GXString::lastIndexOf(const char* text) const { return text ? Position(m_text.rfind(text)) : -1; }

std::string GXString::substring(unsigned from) const {
  return from < m_text.size() ? m_text.substr(from) : std::string();
}

std::string GXString::substring(unsigned from, unsigned to) const {
  // An end past the text is cut back, and a start at or after the end gives an empty string.
  if (to > m_text.size()) to = static_cast<unsigned>(m_text.size());
  return from < to ? m_text.substr(from, to - from) : std::string();
}

bool GXString::startsWith(const char* text) const { return text && std::string_view(m_text).starts_with(text); }

bool GXString::endsWith(const char* text) const { return text && std::string_view(m_text).ends_with(text); }

uint32_t GXELFHash(const char* text) {
  uint32_t h = 0;
  if (!text) return 0;
  for (auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    h = (h << 4) + *p;
    uint32_t g = h & 0xF0000000u;
    // Folds the top four bits back into bits 4 to 7 and then clears them, so the hash stays below
    // 0x10000000.
    if (g) h ^= g >> 24;
    h &= ~g;
  }
  return h;
}

}  // namespace tidl
