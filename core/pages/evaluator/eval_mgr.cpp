/*
 * Runs an expression against a data object and stores a result of the wanted type in the output's
 * value list. With GX_EVAL_USECACHE, Eval asks the thread's front cache, then the shared parse
 * cache, and parses anew only after both miss; StoreResult then converts and checks what Exec
 * gave. While t_borrowing is not 0, this thread's evaluation runs on an expression lent by a front
 * slot. Functions live in lists that are published whole, so lookups need no lock.
 */
#include "eval_mgr.h"

#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "eval_module.h"
#include "expr_front_cache.h"
#include "gx/iids.h"
#include "gx/log_args.h"

GXEvalMgr::GXEvalMgr(GXEvalModule* module) : m_module(GXPtr<GXEvalModule>::Share(module)) {}

// Each older list is a prefix of the current one, so walking the current list alone drops every
// reference AddFunc took, once.
GXEvalMgr::~GXEvalMgr() {
  if (const FuncList* funcs = m_funcs.load(std::memory_order_acquire))
    for (GXEvalFunc* f : *funcs) f->DecRef();
}

HRESULT GXEvalMgr::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEvalMgr, this},
                       {&IID_IGXEvalPlainNames, this}},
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
  bool borrowed = false;
  GXPtr<IGXNLSEnvironment> nls;
  tagGXVAL result{};
  // A borrowed expression is left alone here, as its reference belongs to the front slot; only one
  // that came from Parse is released.
  ~Evaluation() {
    GXVALClear(&result);
    if (expr && !borrowed) expr->DecRef();
  }
};

// Evaluations on this thread that borrow their expression from the front
// cache. While one runs, nested ones leave the front slots alone, so the
// borrowed expression keeps its slot's reference.
thread_local unsigned t_borrowing = 0;

struct BorrowScope {
  bool active;
  explicit BorrowScope(bool borrowed) : active(borrowed) { t_borrowing += active; }
  ~BorrowScope() { t_borrowing -= active; }
};

}  // namespace

HRESULT GXEvalMgr::Eval(const char* expression, unsigned long flags, unsigned long, unsigned short wantedType,
                        IGXObject* data, IGXObject* output, IGXObject*, unsigned long, unsigned long inputs,
                        unsigned long, unsigned long) {
  if (!data || !output) return GX_OK;
  if (!expression) return GXE_CF_POINTER;
  try {
    Evaluation e;
    HRESULT hr = ParseForEval(flags, expression, &e.expr, &e.borrowed);
    if (hr != GX_OK || !e.expr) {
      if (hr == GX_OK) hr = GXE_NOTAVAILABLE;
      LogParseFailure(hr, expression);
      return hr;
    }
    // Must be in force before Exec: with the count still 0, a nested evaluation could take front
    // slots and drop the expression in use.
    BorrowScope scope(e.borrowed);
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
      // The copy stops at the first zero byte or at the buffer's size, so the bytes need no
      // terminator: "ab\0cd" of size 5 gives "ab".
      std::string text = bytes ? std::string(bytes, strnlen(bytes, b->GetSize())) : std::string();
      tagGXVAL view{};
      view.vt = GXVT_STR;
      // `view` only points into `text`, so it is not cleared, and `text` must live until GXVALCopy
      // returns.
      view.pstrVal = text.data();
      GXVALClear(&result);
      if (HRESULT hr = GXVALCopy(&result, &view); hr != GX_OK) return hr;
    }
  }
  // Bits of result.vt outside the mask are ignored, but wantedType is compared whole, so it must
  // hold type bits only.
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
  if (flags & GX_EVAL_USECACHE) return ParseCached(text, t_borrowing == 0, out);
  return GXEvalExpr::Create(text, out);
}

HRESULT GXEvalMgr::ParseCached(const char* text, bool remember, GXEvalExpr** out) {
  GXEvalFrontCache& front = GXEvalFrontCache::OfThread();
  if (GXEvalExpr* hit = front.Find(m_cache, text)) {
    hit->AddRef();
    *out = hit;
    return GX_OK;
  }
  // If this reads 5 and an eviction makes it 6 before the lookup, the slot is recorded with 5 and
  // merely misses next time. Read afterwards, 6 could pass a dropped expression off as still
  // cached.
  const uint64_t generation = m_cache.Generation();  // read before the lookup
  GXEvalExpr* expr = m_cache.Find(text);
  if (!expr) {
    if (HRESULT hr = GXEvalExpr::Create(text, &expr); hr != GX_OK) return hr;
    // Add takes over the reference and may return another thread's expression for the same text,
    // so only its return value may be used from here on.
    expr = m_cache.Add(expr);
  }
  if (remember) front.Remember(m_cache, generation, expr);
  *out = expr;
  return GX_OK;
}

HRESULT GXEvalMgr::ParseForEval(unsigned long flags, const char* text, GXEvalExpr** out, bool* borrowed) {
  *borrowed = false;
  // A hit is lent without touching its reference count. While another borrow runs, Parse is used
  // instead; it may still hit a front slot, but adds a reference and remembers nothing.
  if ((flags & GX_EVAL_USECACHE) && t_borrowing == 0) {
    if (GXEvalExpr* hit = GXEvalFrontCache::OfThread().Find(m_cache, text)) {
      *out = hit;
      *borrowed = true;
      return GX_OK;
    }
  }
  return Parse(flags, 0, text, out);
}

GXEvalFunc* GXEvalMgr::GetFunc(const char* name, unsigned long length) {
  GXEvalFunc* f = FindFunc(name, length);
  if (f) f->AddRef();
  return f;
}

GXEvalFunc* GXEvalMgr::FindFunc(const char* name, unsigned long length) const {
  if (!name) return nullptr;
  const FuncList* funcs = m_funcs.load(std::memory_order_acquire);
  if (!funcs) return nullptr;
  // Walked from the end, so of several matches the one added last wins; a length of 0 matches the
  // newest function.
  for (auto it = funcs->rbegin(); it != funcs->rend(); ++it)
    if (std::strncmp((*it)->Name().c_str(), name, length) == 0) return *it;
  return nullptr;
}

HRESULT GXEvalMgr::AddFunc(const char*, GXEvalFunc* function) {
  if (!function) return GXE_POINTER;
  std::lock_guard<std::mutex> lock(m_funcLock);
  try {
    const FuncList* current = m_funcs.load(std::memory_order_relaxed);
    auto longer = std::make_unique<FuncList>(current ? *current : FuncList());
    longer->push_back(function);
    m_funcLists.reserve(m_funcLists.size() + 1);  // the push below cannot throw
    // The release store pairs with the acquire in FindFunc, so a reader sees the list filled.
    // Nothing that can throw may come between this and the push, or the unique_ptr would free a
    // list that readers already walk.
    m_funcs.store(longer.get(), std::memory_order_release);
    m_funcLists.push_back(std::move(longer));
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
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
  // Logged after Find has let go of the list's lock; `added` is true only with a new entry, so
  // `locale` is not null here.
  if (added && m_module) {
    GXPtr<IGXEventLog> log = m_module->EventLog();
    if (log) GXLogMsg(log.get(), m_module->MsgDB(), GXM_EVAL_LOCALEADDED, GX_SEV_INFO, 0, locale->Name());
  }
  return locale;
}
