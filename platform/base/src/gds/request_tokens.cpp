/*
 * Each call to Next finds a header from the cursor on, reads the kind letter and hands the rest to
 * the reader for that kind, which fills in name and value and moves the cursor past what it took.
 * Both are views into the text, which must outlive them. The first failure is kept, and every
 * later call returns false.
 */
#include "request_tokens.h"

#include <charconv>
#include <cstdint>

namespace gx::gds {
namespace {

constexpr std::string_view kHeader = "[THDR]";
constexpr size_t npos = std::string_view::npos;

}  // namespace

bool RequestTokens::Next(RequestToken* token) {
  if (m_done) return false;
  size_t header = m_text.find(kHeader, m_cursor);
  size_t kindAt = header == npos ? npos : header + kHeader.size();
  bool ok = false;
  if (kindAt != npos && kindAt < m_text.size()) {
    token->kind = m_text[kindAt];
    switch (token->kind) {
      case 'E':
      case 'F': ok = Text(kindAt + 1, token); break;
      case 'V': ok = Number(kindAt + 1, token); break;
      case 'B': ok = Bytes(kindAt + 1, token); break;
      default: break;
    }
  }
  m_done = !ok;
  return ok;
}

bool RequestTokens::Text(size_t nameStart, RequestToken* token) {
  size_t eq = m_text.find('=', nameStart);
  if (eq == npos) return false;
  size_t next = m_text.find(kHeader, eq + 1);
  size_t end = next == npos ? m_text.size() : next;
  token->name = m_text.substr(nameStart, eq - nameStart);
  token->value = m_text.substr(eq + 1, end - eq - 1);
  // For "[THDR]EA=xy\n" the value runs from 9 to 12 and loses the newline, leaving "xy".
  if (!token->value.empty()) token->value.remove_suffix(1);
  // Left on the next header, not behind it, since Next searches for it.
  m_cursor = end;
  return true;
}

bool RequestTokens::Number(size_t nameStart, RequestToken* token) {
  size_t eq = m_text.find('=', nameStart);
  size_t newline = eq == npos ? npos : m_text.find('\n', eq + 1);
  if (newline == npos) return false;
  token->name = m_text.substr(nameStart, eq - nameStart);
  token->value = m_text.substr(eq + 1, newline - eq - 1);
  m_cursor = newline + 1;
  return true;
}

bool RequestTokens::Bytes(size_t nameStart, RequestToken* token) {
  size_t eq = m_text.find('=', nameStart);
  size_t eq2 = eq == npos ? npos : m_text.find('=', eq + 1);
  if (eq2 == npos) return false;
  uint64_t length = 0;  // the leading digits, as the reader's decimal conversion takes them
  std::from_chars(m_text.data() + eq + 1, m_text.data() + eq2, length);
  size_t start = eq2 + 1;
  // Compared by subtraction, as start + length could wrap; start is at most the size.
  // "[THDR]BA=3=x=y" has start 11 and size 14, so the value is "x=y".
  if (length > m_text.size() - start) return false;
  token->name = m_text.substr(nameStart, eq - nameStart);
  token->value = m_text.substr(start, static_cast<size_t>(length));
  m_cursor = start + static_cast<size_t>(length);
  return true;
}

}  // namespace gx::gds
