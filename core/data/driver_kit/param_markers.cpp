/*
 * Rewrites an SQL text in one pass, copying it to a second string while each marker becomes "?"
 * and its spelling goes into a list. GXSkipSqlLiteral runs first at every position, so marker
 * characters inside quotes or comments are copied as they stand.
 */
#include "param_markers.h"

#include <algorithm>
#include <cctype>

#include "gx/ptr.h"

namespace {

bool NameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

size_t GXSkipSqlLiteral(const std::string& t, size_t i) {
  const char c = t[i];
  if (c == '\'' || c == '"') {
    for (size_t k = i + 1; k < t.size(); ++k)
      if (t[k] == c) {
        if (k + 1 < t.size() && t[k + 1] == c) ++k;  // a doubled quote
        else return k + 1;
      }
    // An unclosed quote or block comment spans the rest of the text.
    return t.size();
  }
  if (c == '-' && i + 1 < t.size() && t[i + 1] == '-') {
    const size_t end = t.find('\n', i);
    return end == std::string::npos ? t.size() : end;
  }
  if (c == '/' && i + 1 < t.size() && t[i + 1] == '*') {
    const size_t end = t.find("*/", i + 2);
    return end == std::string::npos ? t.size() : end + 2;
  }
  return i;
}

HRESULT ResolveODBCParams(std::string* text, IGXValList** names) {
  if (!names) return GXE_CF_POINTER;
  *names = nullptr;
  const std::string& in = *text;
  std::string out;
  out.reserve(in.size());
  GXPtr<IGXValList> list;
  int count = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    // A literal, quoted identifier or comment, as it stands.
    if (const size_t stop = GXSkipSqlLiteral(in, i); stop != i) {
      out.append(in, i, stop - i);
      i = stop - 1;
      continue;
    }
    if (c != ':' && c != '&' && c != '?') {
      out += c;
      continue;
    }
    // Otherwise the second ':' of "a::text" would start a marker, giving "a:?".
    if (c == ':' && i + 1 < in.size() && in[i + 1] == ':') {  // a cast (a::text), no marker
      out += "::";
      ++i;
      continue;
    }
    // Name characters after '?' belong to it as well: "?1" is one marker, listed as "?1".
    size_t end = i + 1;
    while (end < in.size() && NameChar(in[end])) ++end;
    if (c != '?' && end == i + 1) {  // a ':' or '&' without a name stays
      out += c;
      continue;
    }
    const std::string marker = in.substr(i, std::min<size_t>(end - i, GX_PARAM_MARKER_CHARS));
    // The list is made at the first marker; failing here leaves *text unchanged, since only `out`
    // was written.
    if (!list && !(list = GXPtr<IGXValList>::Adopt(GXCreateValList()))) return GXE_OUTOFMEMORY;
    GXSetValListString(list.get(), std::to_string(++count).c_str(), marker.c_str());
    out += '?';
    i = end - 1;
  }
  *text = std::move(out);
  *names = list.detach();
  return GX_OK;
}
