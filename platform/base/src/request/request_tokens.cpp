// Walking the tokens of a raw request text.
#include "gx/request_tokens.h"

#include <cctype>
#include <cstdint>

namespace {

constexpr std::string_view kHeader = "[THDR]";
constexpr size_t npos = std::string_view::npos;

}  // namespace

long GXRequestTokenNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > int64_t{INT32_MAX} + 1) break;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  return static_cast<long>(value);
}

bool GXRequestTokens::Next(GXRequestToken* token) {
  if (m_done) return false;
  const size_t header = m_text.find(kHeader, m_cursor);
  const size_t kindAt = header == npos ? npos : header + kHeader.size();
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

bool GXRequestTokens::Text(size_t nameStart, GXRequestToken* token) {
  const size_t eq = m_text.find('=', nameStart);
  if (eq == npos) return false;
  const size_t next = m_text.find(kHeader, eq + 1);
  const size_t end = next == npos ? m_text.size() : next;
  token->name = m_text.substr(nameStart, eq - nameStart);
  token->value = m_text.substr(eq + 1, end - eq - 1);
  if (!token->value.empty()) token->value.remove_suffix(1);
  m_cursor = end;
  return true;
}

bool GXRequestTokens::Number(size_t nameStart, GXRequestToken* token) {
  const size_t eq = m_text.find('=', nameStart);
  const size_t newline = eq == npos ? npos : m_text.find('\n', eq + 1);
  if (newline == npos) return false;
  token->name = m_text.substr(nameStart, eq - nameStart);
  token->value = m_text.substr(eq + 1, newline - eq - 1);
  m_cursor = newline + 1;
  return true;
}

bool GXRequestTokens::Bytes(size_t nameStart, GXRequestToken* token) {
  const size_t eq = m_text.find('=', nameStart);
  const size_t eq2 = eq == npos ? npos : m_text.find('=', eq + 1);
  if (eq2 == npos) return false;
  const long length = GXRequestTokenNumber(m_text.substr(eq + 1, eq2 - eq - 1));
  const size_t start = eq2 + 1;
  if (length < 0 || static_cast<size_t>(length) > m_text.size() - start) return false;
  token->name = m_text.substr(nameStart, eq - nameStart);
  token->value = m_text.substr(start, static_cast<size_t>(length));
  m_cursor = start + static_cast<size_t>(length);
  return true;
}
