/*
 * Turns expression text into a tree of nodes by recursive descent over one cursor that only moves
 * forward. ParseArgs loops over ParseArg, which adds a child for each token and passes it on to
 * ParseFmt or ParseCall; ParseCall goes back into ParseArgs for the nested list. The first failure
 * is handed straight up, and the nodes added until then stay in the tree.
 */
#include "expr_parser.h"

#include <cstring>
#include <memory>

#include "text_scan.h"

namespace {

using gx::eval::SkipWhiteSpace;

bool IsTokenEnd(char c) {
  return c == ' ' || c == ',' || c == '(' || c == ')' || c == '\t' || c == '\n';
}

// "f", "fo", ... "format": a leading part of the word introduces a format.
bool IsFormatWord(const char* start, size_t length) {
  static constexpr char kFormat[] = "format";
  return length > 0 && length < sizeof kFormat && std::strncmp(start, kFormat, length) == 0;
}

}  // namespace

HRESULT GXEvalParser::ParseArgs(GXEvalExprEl& call) {
  SkipWhiteSpace(m_p);
  if (!*m_p || *m_p == ')') return GX_OK;
  for (;;) {
    const char* before = m_p;
    if (HRESULT hr = ParseArg(call); hr != GX_OK) return hr;
    if (m_p == before) return GXE_EVAL_EMPTYARG;
    SkipWhiteSpace(m_p);
    if (!*m_p || *m_p == ')') return GX_OK;
    if (*m_p != ',') return GXE_EVAL_SEPARATOR;
    ++m_p;
    // No end check here: after a comma an argument must follow, so "qty," fails in ParseArg, while
    // a wholly empty list is accepted above.
    SkipWhiteSpace(m_p);
  }
}

HRESULT GXEvalParser::ParseArg(GXEvalExprEl& call) {
  SkipWhiteSpace(m_p);
  if (!*m_p || *m_p == ')' || *m_p == ',') return GXE_EVAL_EMPTYARG;
  const char* start = m_p;
  while (*m_p && !IsTokenEnd(*m_p)) ++m_p;
  const size_t length = static_cast<size_t>(m_p - start);
  // Spans include their last character, hence m_p - 1.
  auto owned = std::make_unique<GXEvalExprEl>(start, m_p - 1);
  GXEvalExprEl& node = *owned;
  call.AddChild(std::move(owned));
  SkipWhiteSpace(m_p);
  // Tested before the call, so "f(#,##0)" is read as pattern text and its comma separates nothing.
  if (IsFormatWord(start, length)) return ParseFmt(node);
  if (*m_p == '(') return ParseCall(node);
  return GX_OK;
}

HRESULT GXEvalParser::ParseFmt(GXEvalExprEl& node) {
  if (*m_p != '(') return GXE_EVAL_FORMATPAREN;
  const char* start = ++m_p;
  unsigned long level = 1;
  for (; *m_p; ++m_p) {
    if (*m_p == '\\') {
      if (!m_p[1]) {
        ++m_p;
        break;
      }
      ++m_p;  // the escaped character, whatever it is
    } else if (*m_p == '(') {
      ++level;
    } else if (*m_p == ')' && --level == 0) {
      break;
    }
  }
  if (!*m_p) return GXE_EVAL_UNCLOSED;
  const char* first = start;
  const char* last = m_p - 1;
  gx::eval::TrimSpaces(first, last);
  if (last < first) return GXE_EVAL_EMPTYFORMAT;
  // The pattern replaces the word as the node's span: "f(0.00)" leaves a node that reads "0.00".
  node.SetSpan(first, last);
  ++m_p;
  SkipWhiteSpace(m_p);
  return GX_OK;
}

HRESULT GXEvalParser::ParseCall(GXEvalExprEl& node) {
  ++m_p;
  if (++m_depth > GX_EVAL_MAX_DEPTH) return GXE_EVAL_TOODEEP;
  if (HRESULT hr = ParseArgs(node); hr != GX_OK) return hr;
  --m_depth;
  if (!*m_p) return GX_OK;  // unclosed at the end: the node stays a token
  if (*m_p != ')') return GXE_EVAL_UNCLOSED;
  ++m_p;
  node.MakeCall();
  SkipWhiteSpace(m_p);
  return GX_OK;
}
