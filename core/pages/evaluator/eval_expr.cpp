/*
 * Builds a counted expression by parsing a private copy of the text into an implicit root call,
 * and evaluates it by running that root.
 */
#include "eval_expr.h"

#include <new>

#include "expr_parser.h"

namespace {
// The name of the implicit call around every expression.
constexpr char kRootName[] = "fmt";
}  // namespace

// sizeof kRootName is 4 with the terminator, so the end pointer is kRootName + 2, the final "t":
// spans include their last character.
GXEvalExpr::GXEvalExpr(const char* text)
    : GXHashEl(GXHashKey(text)),
      m_text(text),
      m_root(std::make_unique<GXEvalExprEl>(kRootName, kRootName + sizeof kRootName - 2)) {
  m_root->MakeCall();
}

HRESULT GXEvalExpr::Create(const char* text, GXEvalExpr** out) {
  if (!text || !out) return GXE_POINTER;
  *out = nullptr;
  GXEvalExpr* expr = nullptr;
  try {
    expr = new GXEvalExpr(text);
    // Parses the member copy, not `text`, because the nodes keep pointers into what is parsed.
    GXEvalParser parser(expr->m_text.c_str());
    if (HRESULT hr = parser.ParseArgs(*expr->m_root); hr != GX_OK) {
      expr->DecRef();
      return hr;
    }
  } catch (const std::bad_alloc&) {
    if (expr) expr->DecRef();
    return GXE_OUTOFMEMORY;
  }
  *out = expr;
  return GX_OK;
}

unsigned long GXEvalExpr::DecRef() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXEvalExpr::Exec(GXEvalMgr* evaluator, IGXObject* data, IGXObject* inputs,
                         tagGXVAL* result, IGXNLSEnvironment* nls) {
  if (!m_root) return GXE_NOTAVAILABLE;
  return m_root->Exec(evaluator, data, inputs, result, nls);
}
