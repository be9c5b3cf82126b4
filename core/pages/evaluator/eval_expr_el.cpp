#include "eval_expr_el.h"

#include <cstring>

#include "eval_arg_text.h"
#include "eval_func.h"
#include "eval_mgr.h"
#include "gx/iids.h"

GXEvalExprEl::~GXEvalExprEl() {
  if (IGXBuffer* b = m_token.load(std::memory_order_acquire)) b->Release();
}

HRESULT GXEvalExprEl::Exec(GXEvalMgr* evaluator, IGXObject* data, IGXObject* inputs,
                           tagGXVAL* result, IGXNLSEnvironment* nls) {
  if (!result) return GXE_POINTER;
  GXVALClear(result);
  if (!HasSpan()) return GXE_EVAL_NOSPAN;
  switch (m_kind) {
    case kToken:
      return ExecToken(result);
    case kCall:
      return ExecCall(evaluator, data, inputs, result, nls);
  }
  return GXE_NOTAVAILABLE;
}

IGXBuffer* GXEvalExprEl::TokenBuffer() {
  if (IGXBuffer* b = m_token.load(std::memory_order_acquire)) return b;
  std::lock_guard<std::mutex> lock(m_tokenMutex);
  if (IGXBuffer* b = m_token.load(std::memory_order_relaxed)) return b;
  IGXBuffer* b = GXCreateBuffer();
  if (!b) return nullptr;
  const std::string_view text = Text();
  if (b->Alloc(text.size() + 1) != GX_OK || !b->GetAddress()) {
    b->Release();
    return nullptr;
  }
  std::memcpy(b->GetAddress(), text.data(), text.size());  // Alloc zeroed the terminator
  m_token.store(b, std::memory_order_release);
  return b;
}

HRESULT GXEvalExprEl::ExecArg(GXEvalMgr* evaluator, IGXObject* data, IGXObject* inputs, tagGXVAL* result,
                              bool* lent, IGXNLSEnvironment* nls) {
  *lent = false;
  if (m_kind != kToken || !HasSpan()) return Exec(evaluator, data, inputs, result, nls);
  IGXBuffer* b = TokenBuffer();
  if (!b) return GXE_OUTOFMEMORY;
  result->vt = GXVT_UNKNOWN;
  result->punkVal = b;
  *lent = true;
  return GX_OK;
}

HRESULT GXEvalExprEl::ExecToken(tagGXVAL* result) {
  IGXBuffer* b = TokenBuffer();
  if (!b) return GXE_OUTOFMEMORY;
  b->AddRef();
  result->vt = GXVT_UNKNOWN;
  result->punkVal = b;
  return GX_OK;
}

namespace {

// The evaluated arguments of one call, cleared when the call is done. A
// token argument is its node's own buffer, lent without a reference of its
// own: the node keeps it while the caller holds the expression, and the
// function only reads its arguments. That spares every evaluation of a
// shared cached expression two updates of a shared count per token. The
// lent tokens' characters are recorded beside them, so the function reads
// them without asking the buffer objects.
struct ArgValues {
  tagGXVAL values[GXEvalExprEl::kMaxArgs] = {};
  bool lent[GXEvalExprEl::kMaxArgs] = {};
  gx::eval::ArgChars texts[GXEvalExprEl::kMaxArgs] = {};
  unsigned long count = 0;
  ~ArgValues() {
    for (unsigned long i = 0; i < count; ++i)
      if (!lent[i]) GXVALClear(&values[i]);
  }
};

}  // namespace

HRESULT GXEvalExprEl::ExecCall(GXEvalMgr* evaluator, IGXObject* data, IGXObject* inputs,
                               tagGXVAL* result, IGXNLSEnvironment* nls) {
  if (!evaluator) return GXE_POINTER;
  ArgValues args;
  for (const std::unique_ptr<GXEvalExprEl>& child : m_children) {
    if (args.count == kMaxArgs) break;
    tagGXVAL& value = args.values[args.count];
    HRESULT hr = child->ExecArg(evaluator, data, inputs, &value, &args.lent[args.count], nls);
    if (hr == GX_OK && args.lent[args.count]) {
      // A lent token's buffer holds the token's text and a NUL.
      auto* b = static_cast<IGXBuffer*>(value.punkVal);
      args.texts[args.count] = {std::string_view(reinterpret_cast<const char*>(b->GetAddress()), b->GetSize() - 1),
                                true};
    }
    ++args.count;
    if (hr != GX_OK) return hr;
  }
  const std::string_view name = Text();
  GXEvalFunc* func = evaluator->FindFunc(name.data(), name.size());
  if (!func) return GXE_NOTAVAILABLE;
  gx::eval::LentArgTexts lent{args.values, args.texts, args.count};
  gx::eval::LentArgScope scope(lent);
  return func->Exec(args.values, args.count, evaluator, data, inputs, result, nls);
}
