/*
 * Rewrites SQL text into the form Oracle takes: parameter markers become :1, :2 and so on, and an
 * ODBC call escape becomes a PL/SQL block. The escape has to be converted first, because the block
 * keeps its markers for the numbering that follows. The scans step over quoted texts and comments,
 * so a marker or brace inside one is left alone.
 */
#include "orcl_sql_text.h"

#include <cctype>
#include <cstring>

#include "driver_kit/param_markers.h"
#include "gx/ptr.h"
#include "gx/value.h"

namespace {

constexpr HRESULT GXE_ORCL_ESCAPE = 0x80240001;
constexpr size_t kMarkerTextMax = 127;

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '?' || c == '_'; }

// The end of a quoted text or a comment that starts at `i`, or `i` when none
// starts there.
size_t SkipLiteral(const std::string& t, size_t i) { return GXSkipSqlLiteral(t, i); }

}  // namespace

size_t GXORCLSkipQuoted(const std::string& text, size_t i) { return SkipLiteral(text, i); }

HRESULT ResolveORCLParams(std::string* text, IGXValList** markers) {
  if (!text) return GXE_POINTER;
  std::string& t = *text;
  GXPtr<IGXValList> list;
  unsigned long n = 0;
  for (size_t i = 0; i < t.size();) {
    // An end different from i means that a literal was skipped.
    if (const size_t end = SkipLiteral(t, i); end != i) {
      i = end;
      continue;
    }
    const char c = t[i];
    // The first closing brace outside a literal ends the scan; later markers stay as written.
    if (c == '}') break;
    // A marker character directly before = is left alone, which keeps the PL/SQL assignment :=
    // intact.
    if ((c != ':' && c != '?' && c != '&') || (i + 1 < t.size() && t[i + 1] == '=')) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < t.size() && IsNameChar(t[end])) ++end;
    if (!list) {
      if (!markers) return GXE_CF_POINTER;
      list = GXPtr<IGXValList>::Adopt(GXCreateValList());
      if (!list) return GXE_OUTOFMEMORY;
    }
    // Numbers go by occurrence, not by name: ":a + :a" becomes ":1 + :2", with ":a" listed under
    // both keys.
    const std::string key = std::to_string(++n);
    // The listed text is cut to 127 characters, but the whole marker is replaced in the statement.
    const std::string marker = t.substr(i, std::min(end - i, kMarkerTextMax));
    if (GXSetValListString(list.get(), key.c_str(), marker.c_str()) != GX_OK) return GXE_OUTOFMEMORY;
    const std::string numbered = ":" + key;
    t.replace(i, end - i, numbered);
    // Moves past the new marker, which would otherwise be found and numbered again.
    i += numbered.size();
  }
  // Without any marker the caller's list stays untouched.
  if (list) {
    if (*markers) (*markers)->Release();
    *markers = list.detach();
  }
  return GX_OK;
}

HRESULT orcl2::ResolveORCLParams(std::string* text, IGXValList** params) {
  if (!text || !params) return GXE_POINTER;
  // Unlike the function above, this one replaces the caller's list even when there is no marker,
  // and numbers only question marks.
  if (*params) (*params)->Release();
  *params = GXCreateValList();
  if (!*params) return GXE_OUTOFMEMORY;
  std::string& t = *text;
  unsigned long n = 0;
  for (size_t i = 0; i < t.size();) {
    if (const size_t end = SkipLiteral(t, i); end != i) {
      i = end;
      continue;
    }
    if (t[i] != '?') {
      ++i;
      continue;
    }
    const std::string key = std::to_string(++n);
    if (GXSetValListString(*params, key.c_str(), "?") != GX_OK) {
      (*params)->Release();
      *params = nullptr;
      return GXE_OUTOFMEMORY;
    }
    t.replace(i, 1, ":" + key);
    i += key.size() + 1;
  }
  return GX_OK;
}

HRESULT ODBCToORCLQuery(std::string* text) {
  if (!text) return GXE_POINTER;
  const std::string& t = *text;
  size_t i = 0;
  while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
  // Text that does not start with a brace is no escape and passes unchanged.
  if (i == t.size() || t[i] != '{') return GX_OK;
  auto skipBlanks = [&](size_t k) {
    while (k < t.size() && std::isspace(static_cast<unsigned char>(t[k]))) ++k;
    return k;
  };
  // Built apart from the text, so a failure leaves the input as it was. "{? = call f(?)}" becomes
  // "BEGIN ? :=  f(?);END;".
  std::string block = "BEGIN ";
  size_t p = skipBlanks(i + 1);
  if (p < t.size() && (t[p] == ':' || t[p] == '?')) {  // a return marker
    const size_t eq = t.find('=', p);
    if (eq == std::string::npos) return GXE_ORCL_ESCAPE;
    block.append(t, p, eq - p);
    block.append(":= ");
    p = skipBlanks(eq + 1);
  }
  if (t.size() - p < 4 || strncasecmp(t.c_str() + p, "call", 4) != 0) return GXE_ORCL_ESCAPE;
  p += 4;
  // The call's text up to the escape's closing brace (not one in a quoted text).
  size_t close = std::string::npos;
  for (size_t k = p; k < t.size() && close == std::string::npos;) {
    if (const size_t end = SkipLiteral(t, k); end != k) {
      k = end;
      continue;
    }
    if (t[k] == '}') close = k;
    ++k;
  }
  // Only blanks may follow the closing brace.
  if (close == std::string::npos || skipBlanks(close + 1) != t.size()) return GXE_ORCL_ESCAPE;
  block.append(t, p, close - p);
  block.append(";END;");
  *text = std::move(block);
  return GX_OK;
}
