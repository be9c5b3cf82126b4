/*
 * Turns an expression text into a typed result in the caller's output list. Eval parses the text,
 * through the cache if the flags ask for it, runs the expression with this evaluator passed in,
 * and hands the value to StoreResult, which checks the type before storing it. The function list
 * has a reader-writer lock, and what Parse and GetFunc return carries a reference that the caller
 * must drop.
 */
#include "eval_mgr.h"

#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "eval_module.h"
#include "gx/iids.h"

GXEvalMgr::GXEvalMgr(GXEvalModule* module) : m_module(GXPtr<GXEvalModule>::Share(module)) {}

GXEvalMgr::~GXEvalMgr() {
  for (GXEvalFunc* f : m_funcs) f->DecRef();
}

HRESULT GXEvalMgr::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEvalMgr, this}},
                      GX_CFDLL_CODES);
}

unsigned long GXEvalMgr::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXEvalMgr::GetAdmin(IGXObject*, IGXObject** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  return GXE_CF_FAIL;
}

namespace {

// Owns what one evaluation holds: the expression's reference, the thread's
// environment and the result value.
struct Evaluation {
  GXEvalExpr* expr = nullptr;
  GXPtr<IGXNLSEnvironment> nls;
  tagGXVAL result{};
  // The body runs before the members are destroyed, so the value is cleared and the expression
  // dropped while the thread's environment is still held.
  ~Evaluation() {
    GXVALClear(&result);
    if (expr) expr->DecRef();
  }
};

}  // namespace

HRESULT GXEvalMgr::Eval(const char* expression, unsigned long flags, unsigned long, unsigned short wantedType,
                        IGXObject* data, IGXObject* output, IGXObject*, unsigned long, unsigned long inputs,
                        unsigned long, unsigned long) {
  // This test precedes the one for the expression: without a data or output object the call
  // succeeds and stores nothing, even for a null expression.
  if (!data || !output) return GX_OK;
  if (!expression) return GXE_CF_POINTER;
  try {
    Evaluation e;
    HRESULT hr = Parse(flags, 0, expression, &e.expr);
    if (hr != GX_OK || !e.expr) {
      if (hr == GX_OK) hr = GXE_NOTAVAILABLE;
      LogParseFailure(hr, expression);
      return hr;
    }
    e.nls = GXPtr<IGXNLSEnvironment>::Adopt(GXGetThreadNLSEnvironment());
    hr = e.expr->Exec(this, data, reinterpret_cast<IGXObject*>(inputs), &e.result, e.nls.get());
    if (hr == GX_OK) hr = StoreResult(e.result, wantedType, output, expression);
    return hr;
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;  // no exception leaves an interface
  }
}

HRESULT GXEvalMgr::StoreResult(tagGXVAL& result, unsigned short wantedType, IGXObject* output,
                               const char* expression) {
  if (wantedType == GXVT_STR && (result.vt & GXVT_TYPEMASK) == GXVT_UNKNOWN && result.punkVal) {
    GXPtr<IGXBuffer> b;
    if (result.punkVal->QueryInterface(IID_IGXBuffer, b.put_void()) == GX_OK && b) {
      const char* bytes = reinterpret_cast<const char*>(b->GetAddress());
      // The text is copied out first because clearing the result gives up its reference to the
      // buffer. Bytes after a NUL are lost: a buffer of 7 bytes holding abc, NUL, xyz becomes abc.
      std::string text = bytes ? std::string(bytes, strnlen(bytes, b->GetSize())) : std::string();
      tagGXVAL view{};
      view.vt = GXVT_STR;
      view.pstrVal = text.data();
      GXVALClear(&result);
      if (HRESULT hr = GXVALCopy(&result, &view); hr != GX_OK) return hr;
    }
  }
  // Checked after the conversion, so a buffer passes as text only when text was wanted; no other
  // type is converted.
  if ((result.vt & GXVT_TYPEMASK) != wantedType) {
    LogWrongType(expression);
    return GXE_NOTAVAILABLE;
  }
  GXPtr<IGXValList> list;
  if (HRESULT hr = output->QueryInterface(IID_IGXValList, list.put_void()); hr != GX_OK) return hr;
  if (!list) return GXE_NOINTERFACE;
  return list->SetVal(GX_EVAL_RESULT_KEY, &result);
}

HRESULT GXEvalMgr::Parse(unsigned long flags, unsigned long, const char* text, GXEvalExpr** out) {
  if (!out || !text) return GXE_POINTER;
  *out = nullptr;
  const bool cached = flags & GX_EVAL_USECACHE;
  if (cached) {
    if (GXEvalExpr* hit = m_cache.Find(text)) {
      *out = hit;
      return GX_OK;
    }
  }
  GXEvalExpr* expr = nullptr;
  // No cache lock is held here while parsing, so two threads may parse the same text; Add then
  // returns the one already cached, which need not be expr.
  if (HRESULT hr = GXEvalExpr::Create(text, &expr); hr != GX_OK) return hr;
  *out = cached ? m_cache.Add(expr) : expr;
  return GX_OK;
}

GXEvalFunc* GXEvalMgr::GetFunc(const char* name, unsigned long length) {
  if (!name) return nullptr;
  std::shared_lock<std::shared_mutex> lock(m_funcLock);
  for (auto it = m_funcs.rbegin(); it != m_funcs.rend(); ++it) {
    // Only length characters count: 6 characters at "locale(x)" find locale, while 4 at "fmtx" do
    // not find fmt. A length of 0 matches the newest function.
    if (std::strncmp((*it)->Name().c_str(), name, length) == 0) {
      (*it)->AddRef();
      return *it;
    }
  }
  return nullptr;
}

HRESULT GXEvalMgr::AddFunc(const char*, GXEvalFunc* function) {
  if (!function) return GXE_POINTER;
  std::unique_lock<std::shared_mutex> lock(m_funcLock);
  try {
    m_funcs.push_back(function);
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  // Taken only after the push succeeded, so a failed insertion leaves the count unchanged, and
  // under the lock, before GetFunc can see the entry.
  function->AddRef();
  return GX_OK;
}

const GXLocale* GXEvalMgr::Locale(IGXObject* inputs) {
  const char* name = nullptr;
  GXPtr<IGXValList> list;
  if (inputs && inputs->QueryInterface(IID_IGXValList, list.put_void()) == GX_OK && list)
    GXGetValListString(list.get(), "locale", &name);
  // The name is copied before the list could change it.
  const std::string wanted = name ? name : "";
  bool added = false;
  const GXLocale* locale = m_locales.Find(wanted.c_str(), &added);
  if (added && m_module) {
    GXPtr<IGXEventLog> log = m_module->EventLog();
    if (log) GXLogMsgEL(log.get(), m_module->MsgDB(), GXM_EVAL_LOCALEADDED, GX_SEV_INFO, 0, GX_MSGARG_STRING,
                        locale->Name().c_str(), GX_MSGARG_END);
  }
  return locale;
}
