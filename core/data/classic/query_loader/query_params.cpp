/*
 * Rewrites a section's SQL in one pass, copying characters through and swapping ":name" parameters
 * for values from the caller's list. The scan tracks which kind of literal it is in and passes
 * that context with a finished name to Replace, which fetches the value as text and chooses the
 * quoting. The result grows in the caller's string, so after a failure it holds part of a
 * statement.
 */
#include "query_params.h"

#include <cctype>
#include <cstdio>

#include "gx/nls.h"
#include "gx/queryloader.h"
#include "gx/value.h"

namespace {

constexpr size_t kValueMax = 0xFFFF;

// In international mode bytes from 0x80 up belong to a name, so a multibyte UTF-8 name is taken
// whole.
bool NameChar(char c, bool international) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || (international && u >= 0x80);
}

// A value's text, and whether it is a number; false when there is none.
bool ValueText(IGXValList* values, const std::string& token, std::string& text, bool& number) {
  if (!values) return false;
  tagGXVAL v{};
  if (values->GetValByRef(token.c_str(), &v) != GX_OK && values->GetValByRef(token.c_str() + 1, &v) != GX_OK)
    return false;
  char digits[32];
  number = true;
  switch (v.vt & GXVT_TYPEMASK) {
    case GXVT_I2: std::snprintf(digits, sizeof digits, "%d", v.iVal); break;
    case GXVT_UI2: std::snprintf(digits, sizeof digits, "%u", v.uiVal); break;
    case GXVT_I4: std::snprintf(digits, sizeof digits, "%d", v.lVal); break;
    case GXVT_UI4: std::snprintf(digits, sizeof digits, "%u", v.ulVal); break;
    case GXVT_STR:
      if (!v.pstrVal) return false;
      text = v.pstrVal;
      number = false;
      return true;
    default: return false;
  }
  text = digits;
  return true;
}

void AppendDoubled(std::string& out, std::string_view text, char quote) {
  for (char c : text) {
    if (c == quote) out += quote;
    out += c;
  }
}

// A value outside any literal: a literal of its own.
void AppendLiteral(std::string& out, std::string_view text) {
  out += '\'';
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
    // Already a literal: its inner quotes doubled, a pair already doubled kept.
    std::string_view inner = text.substr(1, text.size() - 2);
    // An inner O'Brien gets its quote doubled, while O''Brien passes unchanged: after writing two
    // quotes the loop skips the second of a pair. Three quotes in a row become four.
    for (size_t i = 0; i < inner.size(); ++i) {
      out += inner[i];
      if (inner[i] != '\'') continue;
      out += '\'';
      if (i + 1 < inner.size() && inner[i + 1] == '\'') ++i;
    }
  } else {
    AppendDoubled(out, text, '\'');
  }
  out += '\'';
}

HRESULT Replace(const std::string& token, IGXValList* values, int context, std::string& out) {
  if (token.size() - 1 > GX_LQ_PARAM_NAME_MAX) return GXE_VAL_INVALID;
  std::string text;
  bool number = false;
  if (token.size() == 1 || !ValueText(values, token, text, number)) {
    out += token;
    return GX_OK;
  }
  if (text.size() > kValueMax) return GXE_VAL_INVALID;
  if (number)
    out += text;
  else if (context == 1)
    AppendDoubled(out, text, '\'');
  else if (context == 2)
    AppendDoubled(out, text, '"');
  else
    AppendLiteral(out, text);
  return GX_OK;
}

}  // namespace

HRESULT GXReplaceQueryParams(std::string_view sql, IGXValList* values, std::string& out) {
  out.clear();
  out.reserve(sql.size() + sql.size() / 2);
  const bool international = GXIsInternational();
  int context = 0;  // 0 none, 1 inside '...', 2 inside "..."
  std::string token;
  bool inParam = false;
  // The loop runs one step past the end, so a parameter that closes the text is still replaced.
  for (size_t i = 0; i <= sql.size(); ++i) {
    char c = i < sql.size() ? sql[i] : '\0';
    if (c == '\n' || c == '\r') c = ' ';
    if (inParam) {
      if (i < sql.size() && NameChar(c, international)) {
        // The name is refused once it is too long; no need to keep more of it.
        if (token.size() <= GX_LQ_PARAM_NAME_MAX + 1) token += c;
        continue;
      }
      inParam = false;
      // The character that ended the name is not consumed here; it goes on below, where it may
      // close a literal or start the next parameter.
      if (HRESULT hr = Replace(token, values, context, out); hr != GX_OK) return hr;
    }
    if (i == sql.size()) break;
    // A doubled quote inside a literal toggles the context twice and leaves it as it was.
    if (c == '\'' && context != 2) context = context == 1 ? 0 : 1;
    if (c == '"' && context != 1) context = context == 2 ? 0 : 2;
    // A colon inside a literal counts too: '10:30' yields the name ":30", written back when the
    // list has no such value.
    if (c == ':') {
      inParam = true;
      token = ":";
      continue;
    }
    out += c;
  }
  return GX_OK;
}
