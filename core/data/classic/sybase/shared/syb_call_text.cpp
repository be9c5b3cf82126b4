/*
 * Rewrites SQL text for Sybase in two independent ways. The marker functions share one scanner
 * that copies quoted texts and comments unread, numbers each marker from 1, and lets a small
 * callback choose the replacement. The call escape is edited in a working copy and then either
 * becomes a statement to send or is split into a procedure name and arguments for
 * ResolveParamList. In both ways the caller's text is replaced only once the work has succeeded.
 */
#include "syb_call_text.h"

#include <algorithm>
#include <cctype>

#include "driver_kit/param_markers.h"
#include "gx/ptr.h"

namespace {

constexpr HRESULT GXE_INVALIDARG_DA = 0x80240001;

bool MarkerChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '?'; }

// The offset of the next `c` at or after `from` outside quoted texts.
size_t FindOutsideQuotes(const std::string& text, size_t from, char c) {
  // Holds the quote character that is open, or 0. A doubled quote closes and reopens at once, so
  // 'it''s' is passed over whole.
  char quote = 0;
  for (size_t i = from; i < text.size(); ++i) {
    const char ch = text[i];
    if (quote) {
      if (ch == quote) quote = 0;
    } else if (ch == '\'' || ch == '"') {
      quote = ch;
    } else if (ch == c) {
      return i;
    }
  }
  return std::string::npos;
}

// The markers of `text` in the order they stand: "?", or ":" with a name
// (a lone ':' stays); quoted texts and comments are not read. Each is
// listed as written under "1", "2" ... and replaced by `replace(number)`.
template <class Replace>
HRESULT RewriteMarkers(std::string* text, IGXValList** markers, Replace replace) {
  if (!text) return GXE_CF_POINTER;
  const std::string& in = *text;
  std::string out;
  out.reserve(in.size());
  GXPtr<IGXValList> list;
  int count = 0;
  for (size_t i = 0; i < in.size();) {
    // An end equal to i means no quoted text or comment starts here.
    if (const size_t end = GXSkipSqlLiteral(in, i); end != i) {
      out.append(in, i, end - i);
      i = end;
      continue;
    }
    const char c = in[i];
    const bool marker = c == '?' || (c == ':' && i + 1 < in.size() && MarkerChar(in[i + 1]));
    if (!marker) {
      out += c;
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < in.size() && MarkerChar(in[end])) ++end;
    // Tested at the first marker and not on entry, so a text without markers succeeds with a null
    // out-pointer.
    if (!markers) return GXE_CF_POINTER;
    if (!list && !(list = GXPtr<IGXValList>::Adopt(GXCreateValList()))) return GXE_OUTOFMEMORY;
    ++count;
    // The listed marker is cut to 127 characters, but the whole of it is replaced in the text.
    GXSetValListString(list.get(), std::to_string(count).c_str(), in.substr(i, std::min<size_t>(end - i, 127)).c_str());
    out += replace(count);
    i = end;
  }
  // Both outputs are set here, after the last failure exit. With "@P" numbering, "select :a, ?"
  // becomes "select @P1, @P2" and the list holds "1" = ":a" and "2" = "?".
  if (list) *markers = list.detach();
  *text = std::move(out);
  return GX_OK;
}

}  // namespace

HRESULT ResolveSYBParams(std::string* text, IGXValList** markers) {
  return RewriteMarkers(text, markers, [](int) { return std::string("?"); });
}

HRESULT ResolveSYBProcParams(std::string* text, IGXValList** markers) {
  return RewriteMarkers(text, markers, [](int n) { return "@P" + std::to_string(n); });
}

HRESULT ResolveSYBCallableStatement(std::string* text, IGXValList** markers, IGXValList** literals, bool forExec,
                                    uint16_t positions[GX_SYB_MAX_MARKERS + 1], std::string* returnName) {
  if (!text) return GXE_CF_POINTER;
  const size_t brace = FindOutsideQuotes(*text, 0, '{');
  if (brace == std::string::npos) return GX_OK;
  std::string work = *text;
  // The brace becomes a blank, so "{call p(1)}" ends as " exec p 1" when it is to be sent.
  work[brace] = ' ';
  size_t i = brace + 1;
  while (i < work.size() && work[i] == ' ') ++i;
  long countStart = 0;
  if (i < work.size() && work[i] == ':') {
    size_t end = i;
    while (end < work.size() && work[end] != ' ' && work[end] != '=') ++end;
    // The name keeps its colon and is cut to 31 characters.
    if (returnName) *returnName = work.substr(i, std::min<size_t>(end - i, 31));
  } else if (i < work.size() && work[i] == '?') {
    if (returnName) *returnName = "1";
    // The return marker has taken number 1, so the splitter is told that one is already counted.
    countStart = 1;
  }
  const size_t call = work.find("call", i);
  if (call == std::string::npos) return GX_OK;  // no call: the text stays
  // Both words have four letters, so offsets into the text stay valid.
  work.replace(call, 4, "exec");
  size_t name = call + 4;
  while (name < work.size() && work[name] == ' ') ++name;
  const size_t open = work.find('(', name), close = work.find('}', name);
  // A "(" behind the closing brace belongs to later text and does not open an argument list.
  const bool withArguments = open != std::string::npos && (close == std::string::npos || open < close);
  const size_t nameEnd = withArguments ? open : close;
  if (nameEnd == std::string::npos) return GXE_INVALIDARG_DA;
  if (forExec) {
    if (withArguments) {
      work[open] = ' ';
      const size_t paren = work.find(')', open);
      if (paren != std::string::npos) work.resize(paren);
    } else {
      work.resize(close);
    }
    *text = work.substr(brace);
    return GX_OK;
  }
  // The blanks between the name and "(" or "}" must go, or they would become part of the procedure
  // name.
  std::string procedure = work.substr(name, nameEnd - name);
  while (!procedure.empty() && procedure.back() == ' ') procedure.pop_back();
  if (withArguments)
    if (HRESULT hr = ResolveParamList(std::string_view(work).substr(open + 1), countStart, markers, literals, positions);
        hr != GX_OK)
      return hr;
  *text = procedure;
  return GX_OK;
}

